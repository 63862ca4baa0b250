/*
 * Eases its object toward the target's position plus a stored offset on each update, unless
 * stopped or without a target. The offset is a snapshot taken in awake, in setTarget or on request
 * in resume, so later movement of the target opens the gap that tracking closes.
 */
#include "foundation/TrackingTarget.h"

#include "foundation/Logx.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace KorvaneHelper {

void TrackingTarget::awake() {
    m_oriRotation = transform()->rotation();
    m_oriPosition = transform()->position();
    setTargetOffset();
}

void TrackingTarget::setTargetOffset() {
    if (engine::GameObject* target = m_target.get()) {
        m_targetOffset = transform()->position() - target->transform()->position();
    }
}

void TrackingTarget::setTarget(engine::GameObject* target) {
    m_target = target;
    // Must come before the offset is taken, since setTargetOffset measures from the current
    // position.
    transform()->setPosition(m_oriPosition);
    setTargetOffset();
}

void TrackingTarget::resume(bool isSetTargetOffset) {
    engine::GameObject* target = m_target.get();
    m_isStop = false;
    if (!target) {
        Logx::warn("TrackingTarget resumes without a target");
        return;
    }
    if (isSetTargetOffset) setTargetOffset();
    // With a freshly taken offset this leaves the position as it was; with the old one it jumps
    // without easing.
    transform()->setPosition(target->transform()->position() + m_targetOffset);
    transform()->setRotation(m_oriRotation);
}

void TrackingTarget::update() {
    if (!m_isStop && m_target) tracking();
}

void TrackingTarget::tracking() {
    const engine::Vector3 p = transform()->position();
    const engine::Vector3 base = p - m_targetOffset;
    // The upper clamp keeps a long frame from overshooting. With speed 2 and a 0.1 second frame, t
    // is 0.2, so a gap of 10 shrinks to 8.
    const float t = std::clamp(engine::Time::smoothDeltaTime() * m_trackingSpeed, 0.0f, 1.0f);
    transform()->setPosition(base + (m_target->transform()->position() - base) * t + m_targetOffset);
}

}  // namespace KorvaneHelper
