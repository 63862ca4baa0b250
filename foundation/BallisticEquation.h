#pragma once
// A simple ballistic mover for one transform, stepped by its owner once a frame: launched in
// the x-y plane at an angle, pushed along each velocity component by an acceleration that grows
// with time, falling under a fixed gravity of 9.8 (not the physics engine's), and turned about
// z to face its motion.
//
//   BallisticEquation shot;
//   shot.fire(muzzle, 12.0f, 0.0f, glm::radians(30.0f), nullptr);
//   ... every frame: shot.update(*bullet->transform());

#include "engine/core/Types.h"

#include <functional>

namespace engine {
class Transform;
}

namespace KorvaneHelper {

class BallisticEquation {
public:
    using UpdateCallback = std::function<void(float x, float y, float z)>;

    bool isFire() const { return m_isFire; }

    // Elapsed time 0 at `position`, firing; velocity (cos(radian)·v0, sin(radian)·v0), each
    // component's sign -1 when negative, else 1.
    void fire(const engine::Vector3& position, float v0, float accel, float radian, UpdateCallback updateCallback);
    // The signs from the current velocity.
    void setV0Sign();
    void stop() { m_isFire = false; }
    // One step of the frame time for the transform; nothing while not firing.
    void update(engine::Transform& transform);
    // The rotation about z that turns the x axis onto the motion in the x-y plane; no rotation
    // when the two positions are 0.00001 or less apart.
    static engine::Quaternion getRotation(const engine::Vector3& newPosition, const engine::Vector3& oldPosition);

    const engine::Vector2& velocity() const { return m_v0; }
    const engine::Vector2& velocitySign() const { return m_v0Sign; }
    float elapsedTime() const { return m_elapsedTime; }

private:
    bool m_isFire = false;
    float m_elapsedTime = 0.0f;
    engine::Vector3 m_oriPosition{0.0f};
    engine::Vector2 m_v0{0.0f};
    engine::Vector2 m_v0Sign{0.0f};
    float m_accel = 0.0f;
    float m_radian = 0.0f;
    UpdateCallback m_updateCallback;
};

}  // namespace KorvaneHelper
