/*
 * Follows a kart with a camera that is placed once per fixed step. A routine calls FixedUpdate,
 * which computes a target pose and writes it to the camera's node only when that succeeded. Two
 * helper nodes do the geometry: a frame that trails the kart's rotation, and a child of it that
 * orbits at the wanted distance and height. The smoothed velocity, orbit direction and pull-in
 * carry over from step to step, so the order inside the computation matters. Initialize must have
 * run with a kart before a pose can be made.
 */
#include "kart/physics/KartCamera.h"

#include "kart/physics/InputManager.h"
#include "kart/physics/Kart.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace DrovaneKartPhysics {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kLengthEpsilon = 1e-5f;

// Spherical interpolation of a direction in the smoothed frame; toward its exact opposite it
// turns about that frame's up axis (the general form has no axis there).
Vector3 slerpAboutUp(const Vector3& from, const Vector3& to, float t) {
    // Halfway round has no single shortest path. From (0,0,-1) to (0,0,1) with t = 0.1 the
    // direction turns 18 degrees about the up axis, and the length is blended separately.
    const float la = glm::length(from);
    const float lb = glm::length(to);
    if (la > kLengthEpsilon && lb > kLengthEpsilon) {
        const Vector3 a = from / la;
        const Vector3 b = to / lb;
        if (glm::dot(a, b) < -0.99999f && glm::length(glm::cross(a, b)) < 1e-4f) {
            const float angle = glm::pi<float>() * std::clamp(t, 0.0f, 1.0f);
            return (glm::angleAxis(angle, Vector3(0, 1, 0)) * a) * (la + (lb - la) * t);
        }
    }
    return engine::slerp(from, to, t);
}

}  // namespace

KartCamera::~KartCamera() = default;

void KartCamera::awake() {
    cam = getComponent<engine::Camera>();
    Initialize(targetKart.get());
}

void KartCamera::onEnable() {
    // One loop at a time: a second one would advance the smoothing twice per step.
    if (!m_follow.isRunning()) m_follow = startRoutine(coFollow());
}

void KartCamera::onDestroy() {
    if (engine::Transform* t = tempRot.get()) engine::destroy(t->gameObject());
    if (engine::Transform* s = smoothObj.get()) engine::destroy(s->gameObject());
}

engine::Routine KartCamera::coFollow() {
    for (;;) {
        co_await engine::wait::fixedStep();
        if (enabled()) FixedUpdate();
    }
}

// May be called again for another kart: the helper nodes are reused and the smoothed values are
// kept, so the view glides over. Call setImmediatelyTransform afterwards for a cut.
void KartCamera::Initialize(Kart* kart) {
    targetKart = kart;
    if (!kart) return;
    if (!smoothObj) smoothObj = engine::GameObject::create("Kart Camera Smoother")->transform();
    // Starts the frame at the kart, so its rotation need not swing in from the new node's default.
    if (kart->rotator) smoothObj->setPositionAndRotation(kart->rotator->position(), kart->rotator->rotation());
    if (!tempRot) tempRot = engine::GameObject::create("Kart Camera Rotator")->transform();
    tempRot->setParent(smoothObj.get(), false);
    tempRot->setLocalPosition(Vector3(0.0f));
    tempRot->setLocalRotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // Read once here, so the kart's rigid body must be set by now; with none, computeTargetPose
    // gives false.
    targetBody = kart->rb;
}

void KartCamera::FixedUpdate() {
    if (computeTargetPose()) applyPose();
}

void KartCamera::setImmediatelyTransform() {
    Kart* kart = targetKart.get();
    if (!cam || !kart || !targetBody || !kart->rotator || !smoothObj || !tempRot) return;
    // Velocity, frame rotation and orbit direction are put on their targets first, so the
    // smoothing in the step below finds nothing left to catch up.
    smoothVel = kart->localVel;
    smoothObj->setRotation(kart->rotator->rotation() * engine::eulerToQuaternion(smoothOffsetEuler));
    localDir = orbitDirection();
    if (computeTargetPose()) applyPose();
}

bool KartCamera::lookingBack() const { return InputManager::lookBackButton; }

Vector3 KartCamera::orbitDirection() const {
    const engine::Vector2 s = InputManager::camRotInput;
    const float length = glm::length(s);
    float a = 0.0f;
    // A non-finite stick or one inside the dead zone gives angle 0, the place behind the kart. The
    // last test keeps a dead zone of 0 from dividing by zero.
    if (std::isfinite(length) && length >= inputDeadZone && length > 0.0f) {
        const engine::Vector2 n = s / length;
        a = std::atan2(n.x, n.y);
    }
    // Stick up gives (0,0,-1), behind the kart; stick right gives an angle of 90 degrees and
    // (-1,0,0), the kart's left side, looking right.
    return Vector3(-std::sin(a), 0.0f, -std::cos(a));
}

bool KartCamera::computeTargetPose() {
    Kart* kart = targetKart.get();
    engine::RigidBody* body = targetBody.get();
    if (!cam || !kart || !body || !kart->rotator || !smoothObj || !tempRot) return false;
    engine::Transform* rotator = kart->rotator;
    engine::Transform* smooth = smoothObj.get();
    engine::Transform* temp = tempRot.get();
    const float dt = engine::Time::fixedDeltaTime();
    // The share of the gap closed in this step: a rate of 10 with steps of 0.02 s closes a fifth.
    // The clamp keeps a high rate from overshooting.
    const float k = engine::Clamp01(smoothRate * dt);
    // The camera node's world rotation, kept when the facing below has no answer.
    const Quaternion lastTempRotation = temp->rotation();

    // 1-3: smoothed velocity, distance and height, the lean against a slide.
    smoothVel = smoothVel + (kart->localVel - smoothVel) * k;
    // Speed moves the camera away by a tenth of its value, up to maxVelDist: 20 adds 2 if the
    // limit allows. Below, rising lowers the camera and falling lifts it by the same rule.
    distance = initialDist + std::min(maxVelDist, 0.1f * glm::length(engine::Vector2(smoothVel.x, smoothVel.z)));
    height = initialHeight - std::clamp(0.1f * smoothVel.y, -maxVelDist, maxVelDist);
    const Quaternion rotatorRotation = rotator->rotation();
    const Vector3 lean = (rotatorRotation * Vector3(1, 0, 0)) * std::clamp(0.1f * smoothVel.x, -maxVelDist, maxVelDist);
    // 4: the smoothed frame turns toward the kart's (shorter arc).
    const Quaternion frameTarget = rotatorRotation * engine::eulerToQuaternion(smoothOffsetEuler);
    // Only the rotation trails; the position is taken afresh from the kart, shifted against its
    // sideways slide.
    smooth->setPositionAndRotation(rotator->position() - lean, engine::nlerp(smooth->rotation(), frameTarget, smoothRate * dt));

    // 5: the orbit direction.
    const bool back = lookingBack();
    if (back) {
        localDir = Vector3(0.0f, 0.0f, -1.0f);
    } else {
        // Covers a tenth of the remaining turn per step, whatever the step length, whereas looking
        // back switches at once.
        localDir = slerpAboutUp(localDir, orbitDirection(), 0.1f);
    }

    // 6-7: the camera's place and rotation in the smoothed frame.
    const float z = back ? -localDir.z : localDir.z;
    // While looking back localDir.z is -1 and z becomes 1, so the camera stands ahead of the kart;
    // step 11 then turns the view toward it.
    temp->setLocalPosition(Vector3(localDir.x * distance, 0.0f, z * distance) + Vector3(0.0f, height, 0.0f));
    Quaternion facing;
    if (engine::tryFacing(smooth->transformDirection(-localDir), Vector3(0, 1, 0), facing)) {
        temp->setRotation(facing * engine::eulerToQuaternion(Vector3(RotationX, 0.0f, 0.0f)));
    } else {
        // This was read before the parent frame moved, so the camera keeps its world rotation from
        // the last step.
        temp->setRotation(lastTempRotation);
    }

    // 8: the point above the kart the view is checked from.
    const engine::CastOptions options{.mask = castMask, .triggers = engine::QueryTriggers::Ignore, .skip = body};
    const Vector3 base = smooth->position();
    const Vector3 p = smooth->transformPoint(Vector3(0.0f, height, 0.0f));
    engine::RaycastHit hit;
    if (engine::Physics::lineCast(base, p, hit, options)) {
        // Stops short of the obstacle by the near plane distance, back toward the kart.
        highPoint = hit.point + engine::safeNormalize(base - p) * cam->nearClipPlane;
    } else {
        highPoint = p;
    }

    // 9-10: the pull-in when the view is blocked.
    const Vector3 camPoint = temp->position();
    const float viewLength = glm::length(camPoint - highPoint);
    if (viewLength > kLengthEpsilon && engine::Physics::lineCast(highPoint, camPoint, hit, options)) {
        // The share of the way from the camera to highPoint. A hit at 2 on a view of 8 gives 0.75,
        // which puts the camera exactly at the hit. Blocking acts at once, while a clear view
        // eases the share back to 0. The length test above guards this division.
        castDist = 1.0f - hit.distance / viewLength;
    } else {
        castDist = castDist + (0.0f - castDist) * k;
    }
    targetPos = camPoint + (highPoint - camPoint) * castDist;

    // 11: the view's rotation (turned round while looking back).
    const Quaternion tempRotation = temp->rotation();
    const Vector3 forward = tempRotation * Vector3(0, 0, 1);
    targetRot = engine::Facing(back ? -forward : forward, tempRotation * Vector3(0, 1, 0), targetRot);
    return true;
}

void KartCamera::applyPose() { transform()->setPositionAndRotation(targetPos, targetRot); }

}  // namespace DrovaneKartPhysics
