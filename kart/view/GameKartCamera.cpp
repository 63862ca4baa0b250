/*
 * Changes the follow camera's tuning values, field of view and local position over time. Blend,
 * shake and field-of-view change each have their own routine handle, so they can overlap, while a
 * new one of the same kind first stops the old. Camera sets reach the follow camera through
 * setSettingData, either whole or as one mixed set per frame. Initialize has to record the
 * original field of view before a boost can return to it.
 */
#include "kart/view/GameKartCamera.h"

#include "kart/view/PresentationRandom.h"

#include "foundation/CoroutineHelper.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <algorithm>

using KorvaneHelper::CoroutineHelper;

namespace {
// A step that reaches the shake's length up to this much short of it counts as the last (the
// physics step is not a whole fraction of it in binary).
constexpr float kTimeSlack = 1e-4f;

const GameSettings::Race::KartCamera& settings() { return GameSettings::instance().race().kartCamera; }
}  // namespace

void GameKartCamera::Initialize(DrovaneKartPhysics::Kart* kart) {
    KartCamera::Initialize(kart);
    // Recorded once only: a second Initialize during a boost would otherwise take the widened view
    // for the original.
    if (kart && cam && !m_hasOriFov) {
        m_oriFov = cam->fieldOfView;
        m_hasOriFov = true;
    }
}

void GameKartCamera::FixedUpdate() {
    // The pause holds back just the follow step; blends and shakes are routines and carry on.
    if (!m_isPause) KartCamera::FixedUpdate();
}

void GameKartCamera::setSettingData(const CameraData& data) {
    initialDist = data.initialDist;
    initialHeight = data.initialHeight;
    smoothOffsetEuler = data.smoothOffsetEuler;
    maxVelDist = data.maxVelDist;
    smoothRate = data.smoothRate;
    RotationX = data.rotationX;
}

void GameKartCamera::setCountDownData() {
    // A blend left running would overwrite the countdown values on its next frame.
    stopRoutine(m_coBlend);
    m_coBlend = {};
    setSettingData(settings().countDownData);
    setImmediatelyTransform();
}

void GameKartCamera::beginRacing() { blendTo(settings().racingData, settings().dataTranslateTime); }

void GameKartCamera::beginFinish() { blendTo(settings().finishData, settings().dataTranslateTime); }

void GameKartCamera::blendTo(const CameraData& data, float time) {
    stopRoutine(m_coBlend);
    m_coBlend = {};
    // Written as a negation so that NaN is also applied at once. It also keeps coBlend from
    // dividing by zero.
    if (!(time > 0.0f)) {
        setSettingData(data);
        return;
    }
    m_coBlend = startRoutine(coBlend(data, time));
}

// Lists the same fields as setSettingData. A field added to the camera set must go into both and
// into the mix in coBlend, or blends will lose it.
GameKartCamera::CameraData GameKartCamera::currentData() const {
    CameraData data;
    data.initialDist = initialDist;
    data.initialHeight = initialHeight;
    data.smoothOffsetEuler = smoothOffsetEuler;
    data.maxVelDist = maxVelDist;
    data.smoothRate = smoothRate;
    data.rotationX = RotationX;
    return data;
}

// The target is taken by value because the routine outlives the call that passed it.
engine::Routine GameKartCamera::coBlend(CameraData target, float time) {
    const CameraData start = currentData();
    float elapsed = 0.0f;
    while (elapsed < time) {
        elapsed += engine::Time::deltaTime();
        // For a 0.5 s blend with 0.125 s elapsed, t is 0.25, so a distance going from 4 to 8
        // stands at 5. The clamp stops a long frame from overshooting.
        const float t = std::clamp(elapsed / time, 0.0f, 1.0f);
        if (t >= 1.0f) {
            // The last step copies the target itself, so no rounding from the mix remains.
            setSettingData(target);
            break;
        }
        const auto mix = [t](float a, float b) { return a + (b - a) * t; };
        CameraData now;
        now.initialDist = mix(start.initialDist, target.initialDist);
        now.initialHeight = mix(start.initialHeight, target.initialHeight);
        now.smoothOffsetEuler = engine::Vector3(mix(start.smoothOffsetEuler.x, target.smoothOffsetEuler.x),
                                                mix(start.smoothOffsetEuler.y, target.smoothOffsetEuler.y),
                                                mix(start.smoothOffsetEuler.z, target.smoothOffsetEuler.z));
        now.maxVelDist = mix(start.maxVelDist, target.maxVelDist);
        now.smoothRate = mix(start.smoothRate, target.smoothRate);
        now.rotationX = mix(start.rotationX, target.rotationX);
        setSettingData(now);
        co_await engine::wait::nextFrame();
    }
}

void GameKartCamera::momentShake(float mag) {
    stopShake();
    m_coShake = startRoutine(coShake(mag, true));
}

void GameKartCamera::startShake(float mag) {
    // An impact shake and a continuous one share a handle, so starting either ends the other.
    stopShake();
    m_coShake = startRoutine(coShake(mag, false));
}

void GameKartCamera::stopShake() {
    stopRoutine(m_coShake);
    m_coShake = {};
}

engine::Routine GameKartCamera::coShake(float mag, bool isMoment) {
    float elapsed = 0.0f;
    for (;;) {
        // After the follow step of the same physics step (the follow routine started first).
        co_await engine::wait::fixedStep();
        shake(mag);
        // A continuous shake never counts time and runs until stopShake.
        if (!isMoment) continue;
        elapsed += engine::Time::fixedDeltaTime();
        // With a 0.02 s step and a length of 0.5 s, 25 steps may add up to 0.499999; the slack
        // ends the shake there instead of adding a 26th.
        if (elapsed + kTimeSlack >= m_momentShakeTime) break;
    }
    m_coShake = {};
}

void GameKartCamera::shake(float mag) {
    engine::Transform* t = transform();
    const float a = t->right().x;
    const float b = t->up().y;
    const float dx = PresentationRandom::range(-a, a);
    const float dy = PresentationRandom::range(-b, b);
    // With the camera level and facing along z, both ranges are -1 to 1, so a magnitude of 1 and
    // the default weight move it by up to 0.05 on each axis.
    t->setLocalPosition(t->localPosition() + engine::Vector3(dx * m_shakeWeight * mag, dy * m_shakeWeight * mag, 0.0f));
}

void GameKartCamera::setBoosterEffect(bool isActive, engine::Camera* hudCamera) {
    // The callers stop the old change, as startFovChange does not; two at once would fight over
    // the same field of view.
    stopRoutine(m_coBoosterEffect);
    m_coBoosterEffect = {};
    // Runs in both directions, so switching the boost off also cuts short an impact shake.
    stopShake();
    startFovChange(isActive, hudCamera);
    if (isActive) startShake(1.0f);
}

void GameKartCamera::endRacing(engine::Camera* hudCamera) {
    stopRoutine(m_coBoosterEffect);
    m_coBoosterEffect = {};
    stopShake();
    startFovChange(false, hudCamera);
}

void GameKartCamera::startFovChange(bool isActive, engine::Camera* hudCamera) {
    if (!cam) return;
    const auto& effect = settings().boosterEffect;
    // The change starts from the present field of view, so a boost that ends halfway through
    // widening narrows from the value reached.
    const float target = isActive ? effect.targetFov : m_oriFov;
    const float duration = isActive ? effect.startChangeTime : effect.stopChangeTime;
    engine::Ref<engine::Camera> main(cam);
    engine::Ref<engine::Camera> hud(hudCamera);
    m_coBoosterEffect = startRoutine(CoroutineHelper::coChangeValue(
        cam->fieldOfView, target, CoroutineHelper::createTimeType(duration, false), [main, hud](float value, bool) {
            if (engine::Camera* c = main.get()) c->fieldOfView = value;
            // The HUD camera gets the main camera's value, not a change from its own, so the two
            // stay matched. Either may vanish midway and is then skipped.
            if (engine::Camera* h = hud.get()) h->fieldOfView = value;
        }));
}
