/*
 * Turns drags and pinches into a goal rotation and distance, and eases the transforms towards
 * them. update() only records pointer positions and changes the distance; lateUpdate() turns the
 * recorded movement into yaw and pitch and moves the objects. Both meet in m_euler and
 * m_cameraDistance, which setRotation() and toRotation() also feed. initialize() has to run before
 * zooming is of use, as the distance starts at 0 and the camera would be eased onto its pivot.
 */
#include "foundation/Arcball.h"

#include "foundation/GraphicHelper.h"
#include "foundation/MathHelper.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace KorvaneHelper {

namespace {

engine::Vector3 atTouch(const engine::Touch& touch) { return {touch.position.x, touch.position.y, 0.0f}; }

// The rotation whose forward is `direction` with the world's up, looking straight up or down
// when the direction is vertical.
engine::Quaternion lookRotation(const engine::Vector3& direction) {
    engine::Quaternion q(1.0f, 0.0f, 0.0f, 0.0f);
    if (!engine::tryFacing(direction, engine::Vector3(0, 1, 0), q)) {
        // World up is parallel to a vertical direction and cannot fix the roll, so a Z axis serves
        // as up instead.
        engine::tryFacing(direction, engine::Vector3(0, 0, direction.y > 0.0f ? -1.0f : 1.0f), q);
    }
    return q;
}

}  // namespace

// The options are copied once, so later changes to m_touchOption have no effect on this component.
void Arcball::awake() { m_option = m_touchOption; }

engine::Transform* Arcball::turned() const {
    return m_rotationType == eRotation::Self ? transform() : transform()->parent();
}

void Arcball::initialize() {
    m_cameraDistance = m_defaultCameraDistance;
    transform()->setLocalPosition(engine::Vector3(0.0f, 0.0f, -m_cameraDistance));
    if (m_rotationType == eRotation::Parent) {
        if (engine::Transform* parent = transform()->parent()) {
            // m_euler holds yaw in x and pitch in y, hence the swap. The stored roll is not
            // applied.
            parent->setRotation(engine::eulerToQuaternion(engine::Vector3(m_euler.y, m_euler.x, 0.0f)));
        }
    }
}

void Arcball::setRotation(const engine::Vector3& targetPosition) {
    engine::Transform* t = turned();
    if (!t) return;
    const engine::Vector3 dir = MathHelper::getDir(targetPosition, t->position());
    if (dir == engine::Vector3(0.0f)) return;  // no direction to face: the rotation stays
    t->setRotation(lookRotation(dir));
    // The turn above is not clamped but the kept pitch is: turned to a pitch of 80 with bounds of
    // -70 to 70, the object is eased back to 70 by lateUpdate().
    setEuler(t->rotation());
}

void Arcball::toRotation(const engine::Vector3& targetPosition) {
    engine::Transform* t = turned();
    if (!t) return;
    const engine::Vector3 dir = MathHelper::getDir(targetPosition, t->position());
    if (dir == engine::Vector3(0.0f)) return;
    setEuler(lookRotation(dir));
}

void Arcball::setEuler(const engine::Quaternion& quat) {
    const engine::Vector3 e = engine::quaternionToEuler(quat);  // each in [0, 360)
    m_euler.x = e.y;
    m_euler.z = e.z;
    // Wrapped before clamping, because a slight tilt of -10 arrives as 350 and would otherwise be
    // cut to the upper bound.
    m_euler.y = m_eulerBound.clamp(MathHelper::wrapAngle(e.x));
}

void Arcball::zoomBy(float amount) {
    // The step grows with the distance, and a positive amount moves closer. At distance 2 with
    // sensitivity 2, an amount of 0.1 gives 2 + 2 * 0.1 * -0.6 = 1.88.
    m_cameraDistance += m_option.zoomSensitvity * amount * (m_cameraDistance * -0.3f);
    m_cameraDistance = m_zoomBound.clamp(m_cameraDistance);
}

void Arcball::update() {
    if (m_isPause || GraphicHelper::IsPointerOverGameObject()) return;
    updateTouch();
}

void Arcball::updateTouch() {
    const int32_t count = engine::Input::touchCount();
    if (count == 1) {
        const engine::Touch& touch = engine::Input::getTouch(0);
        if (touch.phase == engine::TouchPhase::Began) {
            // Both positions start equal, so a new touch causes no jump from where the last one
            // ended.
            m_lastMousePosition = m_mousePosition = atTouch(touch);
            m_touchFingerId = touch.fingerId;
            m_isDragging = true;
        } else if (touch.fingerId == m_touchFingerId && touch.phase == engine::TouchPhase::Moved) {
            if (!m_isDragging) {
                m_isDragging = true;
                m_lastMousePosition = m_mousePosition;
            }
            m_mousePosition = atTouch(touch);
        } else if (touch.phase == engine::TouchPhase::Ended) {
            m_isDragging = false;
        }
    } else if (count == 2) {
        // Forgets the dragging finger even when zoom is off, so the finger left after a pinch
        // turns nothing until a new touch begins.
        m_touchFingerId = -1;
        if (!m_isEnableZoom) return;
        const engine::Touch& a = engine::Input::getTouch(0);
        const engine::Touch& b = engine::Input::getTouch(1);
        const float d = glm::distance(a.position, b.position);
        if (a.phase == engine::TouchPhase::Began || b.phase == engine::TouchPhase::Began) {
            // A new finger sets the reference distance; without this the first move would zoom by
            // the difference from an earlier pinch.
            m_prevTouchDistance = d;
        } else if (a.phase == engine::TouchPhase::Moved || b.phase == engine::TouchPhase::Moved) {
            zoomBy(d - m_prevTouchDistance);
            m_prevTouchDistance = d;
        }
    }
}

void Arcball::updateMouse() {
    const engine::Vector2 p = engine::Input::mousePosition();
    const engine::Vector3 pointer(p.x, p.y, 0.0f);
    if (engine::Input::getMouseButtonDown(0)) {
        m_lastMousePosition = m_mousePosition = pointer;
        m_isDragging = true;
    } else if (engine::Input::getMouseButton(0)) {
        if (!m_isDragging) {
            m_isDragging = true;
            m_lastMousePosition = m_mousePosition;
        }
        m_mousePosition = pointer;
    } else if (engine::Input::getMouseButtonUp(0)) {
        m_isDragging = false;
    }
    const float wheel = engine::Input::getAxis("Mouse ScrollWheel");
    if (!MathHelper::isZero(wheel)) zoomBy(wheel);
}

void Arcball::lateUpdate() {
    // Pausing freezes the easing as well as the input.
    if (m_isPause) return;
    const float dt = engine::Time::deltaTime();
    if (m_isDragging) {
        const float dx = (m_lastMousePosition.x - m_mousePosition.x) * dt;
        const float dy = (m_lastMousePosition.y - m_mousePosition.y) * dt;
        if (!m_freeze.isHorizonal) {
            const float turn = dx * m_option.rotationSensitivity;
            // With a sensitivity of 4 and a frame of 0.02 s, a drag of 100 to the right gives dx =
            // -2 and turn = -8, so the parent's yaw rises by 8 while Self falls by 8.
            m_euler.x += m_rotationType == eRotation::Self ? turn : -turn;
        }
        if (!m_freeze.isVertical) m_euler.y = m_eulerBound.clamp(m_euler.y + dy * m_option.rotationSensitivity);
        // Marks the movement as used, so a finger held still adds no further turn.
        m_lastMousePosition = m_mousePosition;
    }
    if (engine::Transform* t = turned()) {
        const engine::Quaternion goal = engine::eulerToQuaternion(engine::Vector3(m_euler.y, m_euler.x, 0.0f));
        // Runs without a drag too, so the turn glides on after release. At 0.02 s and a dampening
        // of 10 it covers 0.2 of what remains; the cap keeps a long frame from overshooting.
        t->setRotation(engine::slerp(t->rotation(), goal, std::min(dt * m_option.rotationDampening, 1.0f)));
    }
    if (m_isEnableZoom) {
        const float z = transform()->localPosition().z;
        const float ease = std::clamp(dt * m_option.zoomDampening, 0.0f, 1.0f);
        // The goal is negative because the camera sits on the -Z side. From z = -2 towards a
        // distance of 1.5, an ease of 0.12 gives -1.94.
        transform()->setLocalPosition(engine::Vector3(0.0f, 0.0f, z + (-m_cameraDistance - z) * ease));
    }
}

}  // namespace KorvaneHelper
