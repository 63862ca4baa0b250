#pragma once
// Follows a target at a fixed offset, closing a share of the gap every frame; its rotation is
// left alone.
//
//   auto* follow = marker->addComponent<KorvaneHelper::TrackingTarget>();
//   follow->setTarget(car);        // back to the home position, offset taken from there

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Types.h"

namespace KorvaneHelper {

class TrackingTarget : public engine::Component {
public:
    // ---- settings ----
    // The target to follow, set in the scene data (before the object wakes).
    engine::Ref<engine::GameObject> m_target;
    // The share of the gap closed per second.
    float m_trackingSpeed = 1.0f;

    // With a target: offset = own position - target position.
    void setTargetOffset();
    // Takes the target, moves back to the home position and takes the offset from there.
    void setTarget(engine::GameObject* target);
    void stop() { m_isStop = true; }
    // Follows again: when asked, first takes the offset from the current position; jumps to
    // target + offset and takes the home rotation. Without a target it only clears the stop
    // (a warning).
    void resume(bool isSetTargetOffset);

    bool isStop() const { return m_isStop; }
    const engine::Vector3& targetOffset() const { return m_targetOffset; }

protected:
    void awake() override;
    void update() override;

private:
    void tracking();

    engine::Vector3 m_targetOffset{0.0f};
    engine::Quaternion m_oriRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 m_oriPosition{0.0f};
    bool m_isStop = false;
};

}  // namespace KorvaneHelper
