#pragma once
// The race's motion blur while the player's car boosts: configures the render pipeline's
// motion-blur feature of the main camera's renderer and fades its speed scale in and out over
// 0.5 s. The fade runs on the shared routine host; destroying the controller stops it before
// the feature's shared settings are put back, so nothing writes them in the next scene. The
// blur stays data here: the pipeline draws nothing of it.
//
//   auto* blur = GameResourceHelper::instantiate(20006)->getComponent<GameMotionBlurController>();
//   blur->initialize();
//   blur->setActive(true);   // the boost starts

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>

namespace engine {
class Camera;
class MotionBlurFeature;
class GameObject;
class Transform;
}

class GameMotionBlurController final : public engine::Component {
public:
    float m_speedScaler = 0.4f;
    float initIntensity = 0.7f;
    int32_t initIterationsCount = 1;
    float initDepthShift = 1.0f;
    engine::Ref<engine::Camera> m_camera;
    engine::MotionBlurFeature* feature = nullptr;
    engine::RoutineHandle m_coUpdate;

    void initialize();
    void setActive(bool isActive);
    void startRun(float destSpeedScaler);
    void stopRun();

protected:
    void onDestroy() override;
};

engine::GameObject* buildGameMotionBlurController(engine::Transform* parent = nullptr);
