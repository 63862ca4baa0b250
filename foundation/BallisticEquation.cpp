/*
 * Moves one transform along a launched arc. fire() records the launch point and splits the speed
 * into x and y parts; each update() then works out the position afresh from that point and the
 * total elapsed time, so a move made by other code in between is overwritten. The old position
 * serves only to find the facing.
 */
#include "foundation/BallisticEquation.h"

#include "foundation/MathHelper.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace KorvaneHelper {

void BallisticEquation::fire(const engine::Vector3& position, float v0, float accel, float radian,
                             UpdateCallback updateCallback) {
    m_elapsedTime = 0.0f;
    m_oriPosition = position;
    m_isFire = true;
    m_accel = accel;
    m_radian = radian;
    m_v0 = engine::Vector2(std::cos(radian) * v0, std::sin(radian) * v0);
    setV0Sign();
    m_updateCallback = std::move(updateCallback);
}

void BallisticEquation::setV0Sign() {
    m_v0Sign = engine::Vector2(m_v0.x < 0.0f ? -1.0f : 1.0f, m_v0.y < 0.0f ? -1.0f : 1.0f);
}

void BallisticEquation::update(engine::Transform& transform) {
    if (!m_isFire) return;
    // Uses the time before this frame is added, so the first step after fire() adds nothing.
    m_v0 += m_v0Sign * (m_accel * m_elapsedTime);
    const engine::Vector3 oldPosition = transform.position();
    m_elapsedTime += engine::Time::deltaTime();
    const float t = m_elapsedTime;
    const engine::Vector3 newPosition(m_oriPosition.x + t * m_v0.x, m_oriPosition.y + t * m_v0.y - 4.9f * t * t,
                                      m_oriPosition.z);
    transform.setPosition(newPosition);
    transform.setRotation(getRotation(newPosition, oldPosition));
    if (m_updateCallback) m_updateCallback(newPosition.x, newPosition.y, newPosition.z);
}

engine::Quaternion BallisticEquation::getRotation(const engine::Vector3& newPosition,
                                                  const engine::Vector3& oldPosition) {
    const engine::Vector3 d = MathHelper::getDir(oldPosition, newPosition);
    if (d == engine::Vector3(0.0f)) return engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    // Rounding can push d.x just past 1, where acos gives NaN. acos covers 0 to 180 degrees, so
    // d.y picks the side: (0.6, -0.8) gives about -53.
    const float alpha = glm::degrees(std::acos(std::clamp(d.x, -1.0f, 1.0f)));  // angle to the x axis
    return engine::eulerToQuaternion(engine::Vector3(0.0f, 0.0f, d.y > 0.0f ? alpha : -alpha));
}

}  // namespace KorvaneHelper
