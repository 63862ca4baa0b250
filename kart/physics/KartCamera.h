#pragma once
// The follow camera: once per physics step (after the step's simulation, so the kart's pose and
// the camera's come from one step) it places its object behind one kart, or in front of it
// while the look-back button is held, smoothed by two nodes of its own ("Kart Camera Smoother"
// and its child "Kart Camera Rotator"). Distance and height react to the kart's velocity; when
// geometry on `castMask` blocks the view from the point above the kart, the camera is pulled
// in at once and eases back out at the smoothing rate.
//
//   auto* follow = cameraObject->addComponent<KartCamera>();   // next to an engine::Camera
//   follow->Initialize(kart);
//
// The view casts skip the followed kart's own body. Readings kept on purpose:
// - the smoothing of rotations takes the shorter arc (q and -q are one rotation);
// - `localDir` turned toward its opposite turns about the smoothed up axis;
// - a degenerate facing (the view line along world up) keeps the last rotation;
// - a view line of zero length counts as unblocked.

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"

namespace engine {
class Camera;
class RigidBody;
class Transform;
}

namespace DrovaneKartPhysics {

class Kart;

class KartCamera : public engine::Component {
public:
    ~KartCamera() override;

    engine::Camera* cam = nullptr;
    engine::Ref<Kart> targetKart;
    engine::Ref<engine::RigidBody> targetBody;
    engine::Vector3 targetPos{0.0f};
    engine::Quaternion targetRot{1.0f, 0.0f, 0.0f, 0.0f};
    float targetFov = 0.0f;
    float distance = 2.0f;
    float initialDist = 6.0f;
    float height = 0.0f;
    float initialHeight = 2.0f;
    float maxVelDist = 1.0f;
    engine::Ref<engine::Transform> tempRot;
    engine::Ref<engine::Transform> smoothObj;
    engine::Vector3 localDir{0.0f, 0.0f, -1.0f};
    engine::Vector3 highPoint{0.0f};
    engine::LayerMask castMask{1u};
    float castDist = 0.0f;
    engine::Vector3 smoothVel{0.0f};
    float smoothRate = 10.0f;
    float inputDeadZone = 0.1f;
    float RotationX = 10.0f;
    engine::Vector3 smoothOffsetEuler{0.0f};

    // Binds the camera to a kart (nothing more for none): creates the smoothing nodes when
    // missing and puts the smoother on the kart's rotator.
    virtual void Initialize(Kart* kart);
    // The follow step: computes the target pose and moves the camera's object there. Nothing
    // without a camera, a kart or its body. Run once per physics step, after the simulation.
    virtual void FixedUpdate();
    // Snaps the smoothing (velocity, rotation and orbit direction) to the kart's present state,
    // then places the camera as the follow step does.
    void setImmediatelyTransform();

protected:
    void awake() override;
    void onEnable() override;
    void onDestroy() override;

    // The pose the follow step moves to; false (nothing done) without a camera, kart or body.
    bool computeTargetPose();

private:
    engine::Routine coFollow();
    engine::Vector3 orbitDirection() const;
    bool lookingBack() const;
    void applyPose();

    engine::RoutineHandle m_follow;
};

}  // namespace DrovaneKartPhysics
