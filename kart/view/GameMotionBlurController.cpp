/*
 * Sets up the main camera's motion-blur feature and fades its speed scale. Initialize must find
 * the feature first; without it the fades and the cleanup do nothing. Each setActive call stops
 * the current fade and starts another on the shared routine host, whose handle is kept here so
 * that it can be stopped.
 */
#include "kart/view/GameMotionBlurController.h"

#include "foundation/CoroutineHelper.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"

using KorvaneHelper::CoroutineHelper;

void GameMotionBlurController::initialize() {
    engine::Camera* main = engine::Camera::main();
    m_camera = main;
    feature = main ? main->renderer().feature<engine::MotionBlurFeature>() : nullptr;
    if (!feature) return;
    feature->speedScaling = true;
    feature->depthAware = true;
    feature->blurRadius = initIntensity;
    feature->iterations = initIterationsCount;
    // The feature is configured with zero speed scale, so only a later setActive brings it up.
    feature->speedScale = 0.0f;
    feature->depthShift = initDepthShift;
}

void GameMotionBlurController::setActive(bool isActive) {
    // The new fade starts from the value reached: switched off at 0.2, it runs from 0.2 to 0 and
    // not from the full 0.4.
    stopRun();
    startRun(isActive ? m_speedScaler : 0.0f);
}

void GameMotionBlurController::startRun(float destSpeedScaler) {
    if (!feature) return;
    if (CoroutineHelper::isNullInstance()) return;
    CoroutineHelper* host = CoroutineHelper::instance();
    engine::MotionBlurFeature* blur = feature;
    m_coUpdate = host->changeValue(blur->speedScale, destSpeedScaler, CoroutineHelper::createTimeType(0.5f, false),
                                   [blur](float value, bool) { blur->speedScale = value; });
}

void GameMotionBlurController::stopRun() {
    if (m_coUpdate.isRunning()) {
        // The host may already be gone at shutdown; the handle is cleared either way.
        if (!CoroutineHelper::isNullInstance()) CoroutineHelper::instance()->stopRoutine(m_coUpdate);
    }
    m_coUpdate = {};
}

void GameMotionBlurController::onDestroy() {
    stopRun();
    if (!feature) return;
    feature->speedScaling = false;
    feature->depthAware = false;
    feature->blurRadius = initIntensity;
    feature->iterations = initIterationsCount;
    feature->depthShift = initDepthShift;
}

engine::GameObject* buildGameMotionBlurController(engine::Transform* parent) {
    engine::GameObject* go = parent ? engine::GameObject::create("GameMotionBlurController", parent)
                                    : engine::GameObject::create("GameMotionBlurController");
    go->addComponent<GameMotionBlurController>();
    return go;
}
