/*
 * Puts a car from the pool in front of a small overlay camera and takes it away again. Initialize
 * joins the camera stack and remembers which camera it joined; loadCar then swaps the shown car
 * and may start a fade of the far plane. Dispose, onDisable and onDestroy all end in leaveStack
 * and disposeCar, which clear their references and so do nothing when a later path repeats them.
 */
#include "kart/view/Car3DRenderer.h"

#include "kart/view/GameMotionBlurController.h"

#include "kart/car/CarRenderOptimizer.h"
#include "kart/car/RacingCar.h"

#include "game/GameResourceHelper.h"
#include "game/GameSceneHelper.h"

#include "data/eLayer.h"

#include "foundation/CoroutineHelper.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/scene/Templates.h"

using KorvaneHelper::CoroutineHelper;
using KorvaneHelper::GraphicHelper;

void Car3DRenderer::initialize() {
    engine::Camera* camera = m_camera.get();
    GraphicHelper::addOverlayCameraToStack(camera, false);
    engine::Camera* main = engine::Camera::main();
    // The base is remembered only when the stack really holds this camera. Leaving the stack then
    // goes to that same base, even if another camera has become the main one since.
    if (camera && main && main->stackContains(camera)) m_stackBase = main;
}

void Car3DRenderer::loadCar(int32_t carId, bool isFadeIn) {
    // The old car goes first, so its layers are restored from its own record before the new car's
    // are written over it.
    disposeCar();
    RacingCarData data;
    data.id = carId;
    data.uuid.reset();
    data.localCar = nullptr;
    data.entityType = eEntity::RacingCar;
    data.scene = static_cast<int32_t>(eScene::Lobby);
    RacingCar* car = GameResourceHelper::loadRacingCar<RacingCar>(nullptr, data);
    if (!car) return;
    m_car = car;
    car->onStage();
    // Needs m_car to be set already, since the helper works on that reference and returns without
    // it.
    setEnableCarOptimizer(false);
    engine::GameObject* holder = m_carPosition.get();
    GraphicHelper::setParent(holder ? holder->transform() : nullptr, car->transform(), true, true, true);
    // If the previous car was destroyed elsewhere, restoreCarLayers returned early and left its
    // record behind; this drops those entries before the new ones are taken.
    m_carOldLayers.clear();
    GraphicHelper::setLayer(car->gameObject(), static_cast<int32_t>(eLayer::Car3DTexture), &m_carOldLayers);
    if (isFadeIn) fadeIn();
}

void Car3DRenderer::disposeCar() {
    RacingCar* car = m_car.get();
    if (!car) {
        m_car.reset();
        return;
    }
    // Both helpers look the car up through m_car, so they must run before the reset. The local
    // pointer then carries the car to its Dispose.
    restoreCarLayers();
    setEnableCarOptimizer(true);
    m_car.reset();
    static_cast<KorvaneHelper::Disposable*>(car)->Dispose();
}

void Car3DRenderer::restoreCarLayers() {
    RacingCar* car = m_car.get();
    // An empty record means there is nothing to give back, so the car's layers are left as they
    // are.
    if (!car || m_carOldLayers.empty()) return;
    GraphicHelper::setLayer(car->gameObject(), m_carOldLayers);
    m_carOldLayers.clear();
}

void Car3DRenderer::setEnableCarOptimizer(bool isActive) {
    RacingCar* car = m_car.get();
    if (!car) return;
    if (auto* optimizer = car->getComponent<CarRenderOptimizer>()) optimizer->setEnabled(isActive);
}

void Car3DRenderer::fadeIn() { setFadeInOut(0.0f, m_targetFarClip, m_fadeInTime); }

void Car3DRenderer::fadeOut() {
    engine::Camera* camera = m_camera.get();
    if (!camera) return;
    // Starting from the present far plane lets a fade-out take over a half-finished fade-in
    // without a jump. The end stays 0.1 beyond the near plane, 0.4 with the built camera's 0.3,
    // which keeps the view volume valid yet ends well before the car.
    setFadeInOut(camera->farClipPlane, camera->nearClipPlane + 0.1f, m_fadeOutTime);
}

void Car3DRenderer::setFadeInOut(float startFar, float destFar, float fadeTime) {
    // Two fades at once would both write the far plane, so the running one is stopped first. This
    // ends every routine of this component, so a new routine added here would be cut off by each
    // fade.
    stopAllRoutines();
    // On an inactive object no fade starts and the far plane keeps its last value.
    if (!gameObject()->activeInHierarchy()) return;
    // The callback holds a checked reference, because the camera can be destroyed while the fade
    // is still running.
    engine::Ref<engine::Camera> camera = m_camera;
    startRoutine(CoroutineHelper::coChangeValue(startFar, destFar, CoroutineHelper::createTimeType(fadeTime, false),
                                                [camera](float value, bool) {
                                                    if (engine::Camera* c = camera.get()) c->farClipPlane = value;
                                                }));
}

void Car3DRenderer::setActive(bool isActive) {
    gameObject()->setActive(isActive);
    // Must follow the activation: setFadeInOut starts nothing while the object is inactive in the
    // hierarchy.
    if (isActive) fadeIn();
}

void Car3DRenderer::leaveStack() {
    engine::Camera* camera = m_camera.get();
    if (engine::Camera* base = m_stackBase.get(); base && camera) base->removeOverlay(camera);
    m_stackBase.reset();
}

// Destroyed with its window: the car goes back to its pool before the window's tree is taken
// down (once the destruction has begun, the car could no longer leave the tree).
void Car3DRenderer::onDisable() {
    // Merely hiding the preview keeps its car and its place in the stack, so setActive(true) can
    // show the same car again.
    if (!gameObject()->isDestroyPending()) return;
    leaveStack();
    disposeCar();
}

void Car3DRenderer::onDestroy() {
    leaveStack();
    disposeCar();
}

void Car3DRenderer::Dispose(bool disposing) {
    Disposable::Dispose(disposing);
    // The stack entry and the car are given up before the object is destroyed, because the car
    // stands inside the tree that goes with it.
    if (!disposing) return;
    leaveStack();
    disposeCar();
    engine::destroy(gameObject());
}

engine::GameObject* buildCar3DRenderer(const char* name, float viewportX, float viewportY, float viewportWidth,
                                       float viewportHeight, engine::Transform* parent) {
    const auto layer = static_cast<int32_t>(eLayer::Car3DTexture);
    engine::GameObject* root = engine::Builder(name)
                                   .child(engine::Builder("Camera")
                                              .layer(layer)
                                              .position({0.0f, 1.3f, -5.0f})
                                              .euler({10.0f, 0.0f, 0.0f})
                                              .with<engine::Camera>([=](engine::Camera& c) {
                                                  c.renderType = engine::CameraRenderType::Overlay;
                                                  c.clearFlags = engine::CameraClearFlags::Depth;
                                                  // The camera draws just this layer, which is why
                                                  // loadCar moves the whole car onto it.
                                                  c.cullingMask = engine::LayerMask::of({layer});
                                                  c.fieldOfView = 40.0f;
                                                  c.nearClipPlane = 0.3f;
                                                  // The holder is about 5.2 units away (1.3 down, 5
                                                  // ahead), so a far plane of 20 leaves ample room for
                                                  // the car.
                                                  c.farClipPlane = 20.0f;
                                                  c.rect = {viewportX, viewportY, viewportWidth, viewportHeight};
                                              }))
                                   .child(engine::Builder("CarPosition").layer(layer).euler({0.0f, 150.0f, 0.0f}))
                                   .build(parent);
    // Placed far below the track, where no other camera looks.
    root->transform()->setPosition({0.0f, -500.0f, 0.0f});
    auto* renderer = root->addComponent<Car3DRenderer>();
    // The children are looked up by name, so these strings must match the names given to the
    // builders above.
    renderer->m_camera = root->transform()->find("Camera")->gameObject()->getComponent<engine::Camera>();
    renderer->m_carPosition = root->transform()->find("CarPosition")->gameObject();
    return root;
}

void registerViewTemplates() {
    const auto add = [](int32_t id, engine::TemplateBuilder builder) {
        const std::string path = GameResourceHelper::getResourcePath(id);
        if (!path.empty()) engine::Templates::add(path, std::move(builder));
    };
    add(20006, [](engine::Transform* parent) { return buildGameMotionBlurController(parent); });
    // The rectangle is x, y, width, height as fractions of the screen: this one spans 0.25 to 0.75
    // across and 0.3 to 0.9 up.
    add(20008, [](engine::Transform* parent) { return buildCar3DRenderer("PackageCarRenderer", 0.25f, 0.3f, 0.5f, 0.6f, parent); });
    // Sits in the left half, from 0.05 to 0.45 across and 0.25 to 0.75 up.
    add(20011, [](engine::Transform* parent) { return buildCar3DRenderer("MultiMatchCarRenderer", 0.05f, 0.25f, 0.4f, 0.5f, parent); });
}
