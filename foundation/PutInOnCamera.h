#pragma once
// Turns a camera rig so that a target stays inside a share of the camera's view: once the
// target leaves the allowed cone, the rig turns by how far it is outside, every frame, until
// the target is back inside.
//
//   auto* keep = rig->addComponent<KorvaneHelper::PutInOnCamera>();   // set before it starts
//   keep->setOnCamera(camera); keep->setTarget(car); keep->setRotationObject(rig);
//   keep->m_type = KorvaneHelper::PutInOnCamera::eType::All;

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

#include <cstdint>

namespace KorvaneHelper {

class PutInOnCamera : public engine::Component {
public:
    enum class eType : int32_t { Width = 1, Height = 2, All = 3 };

    // ---- settings ----
    eType m_type = eType::Width;
    // The share of half the field of view that the target may leave the centre by.
    float m_fovScrollBound = 0.6f;
    // The turning gain.
    float m_moveAccel = 10.0f;

    void setOnCamera(engine::Camera* camera) { m_onCamera = camera; }
    engine::GameObject* target() const { return m_target.get(); }
    void setTarget(engine::GameObject* target) { m_target = target; }
    engine::GameObject* rotationObject() const { return m_rotationObject.get(); }
    void setRotationObject(engine::GameObject* object) { m_rotationObject = object; }
    // Half-angles in degrees the target may stray by, set at start.
    float boundVerticalFov() const { return m_boundVerticalFov; }
    float boundHorizontalFov() const { return m_boundHorizontalFov; }

protected:
    void start() override;
    void update() override;

private:
    // The turn of one frame: the angle beyond the bound times the capped gain.
    float turnBeyond(float angle, float bound) const;

    engine::Ref<engine::Camera> m_onCamera;
    engine::Ref<engine::GameObject> m_target;
    engine::Ref<engine::GameObject> m_rotationObject;
    float m_boundVerticalFov = 0.0f;
    float m_boundHorizontalFov = 0.0f;
};

}  // namespace KorvaneHelper
