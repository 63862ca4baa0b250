#pragma once
// An orbiting camera: dragging one finger turns it around its pivot, pinching two fingers
// changes its distance. The component sits on the camera; with `Parent` the parent (the pivot)
// is turned and the camera keeps its place on the parent's -Z axis.
//
//   auto* ball = camera->gameObject()->addComponent<KorvaneHelper::Arcball>();
//   ball->m_isEnableZoom = true;
//   ball->initialize();            // distance and pose; the owner calls it once
//
// Input is read every frame from the touches (the desktop mouse is finger 0), unless paused or
// the pointer is over the UI; the turning step eases the rotation after every frame's updates.

#include "foundation/MinMax.h"

#include "engine/core/Component.h"
#include "engine/core/Types.h"

#include <cstdint>

namespace KorvaneHelper {

class Arcball : public engine::Component {
public:
    enum class eRotation : int32_t { Self = 0, Parent = 1 };

    struct Option {
        float rotationSensitivity = 4.0f;
        float rotationDampening = 10.0f;
        float zoomSensitvity = 2.0f;
        float zoomDampening = 6.0f;
    };
    struct Freeze {
        bool isVertical = false;   // the pitch does not change
        bool isHorizonal = false;  // the yaw does not change
    };

    // ---- settings ----
    eRotation m_rotationType = eRotation::Parent;
    Option m_mouseOption;
    Option m_touchOption;
    float m_defaultCameraDistance = 2.0f;
    fMinMax m_zoomBound{1.5f, 3.0f};
    fMinMax m_eulerBound{-70.0f, 70.0f};
    bool m_isEnableZoom = false;
    Freeze m_freeze;

    bool isPause() const { return m_isPause; }
    void setIsPause(bool pause) { m_isPause = pause; }
    // x: yaw, y: pitch, z: roll, in degrees.
    const engine::Vector3& euler() const { return m_euler; }
    // The distance the camera eases to.
    float cameraDistance() const { return m_cameraDistance; }
    bool isDragging() const { return m_isDragging; }

    // Distance = the default; the own object at (0, 0, -distance); with `Parent`, the parent
    // turned to the current pitch and yaw.
    void initialize();
    // Turns the own object or the parent at once to face away from the target, and keeps that
    // as the rotation to hold. A target on the turned object's position changes nothing.
    void setRotation(const engine::Vector3& targetPosition);
    // The same rotation as the one to ease to, without turning anything now.
    void toRotation(const engine::Vector3& targetPosition);
    // Takes yaw and roll from the rotation's Euler angles and the wrapped pitch clamped into
    // m_eulerBound.
    void setEuler(const engine::Quaternion& quat);

    // One frame's input from the touches or from the mouse and wheel.
    void updateTouch();
    void updateMouse();

protected:
    void awake() override;
    void update() override;
    void lateUpdate() override;

private:
    // The object that turns: the own one or the parent (none without a parent).
    engine::Transform* turned() const;
    void zoomBy(float amount);

    engine::Vector3 m_euler{0.0f};
    float m_cameraDistance = 0.0f;
    engine::Vector3 m_lastMousePosition{0.0f};
    engine::Vector3 m_mousePosition{0.0f};
    bool m_isDragging = false;
    int32_t m_touchFingerId = -1;
    Option m_option;
    float m_prevTouchDistance = 0.0f;
    bool m_isPause = false;
};

}  // namespace KorvaneHelper
