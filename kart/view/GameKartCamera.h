#pragma once
// The race camera behind the player's kart: the follow camera with a pause switch (the race
// intro), the three camera sets of the settings (countdown, racing, finish) applied at once or
// blended over `dataTranslateTime`, an impact shake, a continuous shake while boosting and in
// the start-rpm game, and the boost's widening of the field of view on this camera and the 3D
// HUD camera together.
//
//   camera->setCountDownData();                 // intro: snapped to the countdown set
//   camera->beginRacing();                      // blended to the racing set
//   camera->setBoosterEffect(true, hudCamera);  // widening and shake; hudCamera may be null
//
// One blend runs at a time: a new blend, or setCountDownData, replaces a running one from the
// values reached; a blend time of 0 or less applies the set at once. Shakes move the camera's
// local position once per physics step, after the follow step of that step; their draws come
// from the presentation generator.

#include "kart/IRaceCamera.h"
#include "kart/physics/KartCamera.h"

#include "data/GameSettings.h"

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Camera;
}

class GameKartCamera final : public DrovaneKartPhysics::KartCamera, public IRaceCamera {
public:
    using CameraData = GameSettings::Race::KartCamera::Data;

    float m_shakeWeight = 0.05f;
    float m_momentShakeTime = 0.5f;
    engine::RoutineHandle m_coShake;
    engine::RoutineHandle m_coBoosterEffect;
    bool m_isPause = false;
    float m_oriFov = 0.0f;

    bool isPause() const { return m_isPause; }
    void isPause(bool pause) { m_isPause = pause; }

    void Initialize(DrovaneKartPhysics::Kart* kart) override;
    void FixedUpdate() override;

    // Copies a camera set into the follow camera at once.
    void setSettingData(const CameraData& data);
    // The countdown set, snapped (stops a running blend).
    void setCountDownData();
    void beginRacing();
    void beginFinish();
    // Blends from the present values to `data` over `time` seconds of game time.
    void blendTo(const CameraData& data, float time);
    bool isBlending() const { return m_coBlend.isRunning(); }

    void momentShake(float mag) override;
    void startShake(float mag);
    void stopShake();
    void setBoosterEffect(bool isActive, engine::Camera* hudCamera);
    void endRacing(engine::Camera* hudCamera);

private:
    CameraData currentData() const;
    engine::Routine coBlend(CameraData target, float time);
    engine::Routine coShake(float mag, bool isMoment);
    void shake(float mag);
    void startFovChange(bool isActive, engine::Camera* hudCamera);

    engine::RoutineHandle m_coBlend;
    bool m_hasOriFov = false;
};
