/*
 * Turns a wheel's contact data into the pose of its visual model and a sliding flag. The contact
 * point is kept in the wheel's own space, so it follows the node between physics steps. Each
 * frame, frameUpdate derives spin, steering and suspension travel from the kart's state, poses the
 * model if there is one, and sets the flag that TireMarkMaker reads.
 */
#include "kart/physics/KartWheel.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"
#include "kart/physics/Kart.h"

#include <algorithm>
#include <cmath>

namespace DrovaneKartPhysics {

using engine::Clamp01;
using engine::Vector3;

void KartWheel::awake() {
    tr = transform();
    if (!kartParent) {
        if (engine::Transform* root = tr->root()) kartParent = root->gameObject()->getComponent<Kart>();
    }
    // A wheel at x = 0 counts as the right side.
    flippedSideFactor = tr->localPosition().x <= -0.01f ? -1 : 1;
    engine::GameObject* go = gameObject();
    // Stops at the first maker found, and does not search when one was assigned beforehand.
    for (int i = 0; i < go->componentCount() && !tireMarkMaker; ++i) {
        tireMarkMaker = dynamic_cast<ITireMarkMaker*>(go->componentAt(i));
    }
}

void KartWheel::update() { frameUpdate(engine::Time::deltaTime()); }

Vector3 KartWheel::contactPoint() const { return transform()->transformPoint(localContactPoint); }
// Set for every wheel at every physics step: the node's matrix is affine, so its inverse is the
// inverse of its 3×3 part and the translation, cheaper than a general 4×4 inverse.
void KartWheel::setContactPoint(const Vector3& worldPoint) {
    const engine::Matrix4 m = transform()->localToWorldMatrix();
    localContactPoint = glm::inverse(glm::mat3(m)) * (worldPoint - Vector3(m[3]));
}

void KartWheel::SetSurface(const GroundSurfacePreset* surface) {
    surfaceProps = surface;
    surfaceFriction = surface ? surface->friction : 1.0f;
    surfaceSpeed = surface ? surface->speed : 1.0f;
}

void KartWheel::frameUpdate(float dt) {
    // A frozen wheel keeps its last pose and its last sliding value.
    if (!kartParent || m_isFreeze) return;
    const Kart& kart = *kartParent;
    engine::Transform* node = transform();
    const float f = static_cast<float>(flippedSideFactor);

    // 1. spin rate; a wheel without a positive radius does not spin
    if (kart.burnout) {
        rotationRate = driven ? burnoutRotateSpeed * f : 0.0f;
    } else if (radius > 0.0f) {
        // The factors reduce to about 50 * speed / radius: speed 3 on radius 0.3 gives 500,
        // negated on the left side.
        rotationRate = localVel.z / (2.0f * 3.14159265f * radius) * 314.15927f * f;
    } else {
        rotationRate = 0.0f;
    }
    // 2.
    rotAngle = std::fmod(rotAngle - rotationRate * dt * f, 360.0f);
    // fmod keeps the sign of its input, so -10 becomes 350 here. The side factor is in both the
    // rate and the step above, so it cancels and both sides turn alike.
    if (rotAngle < 0.0f) rotAngle += 360.0f;
    // 3.
    steerAngle = node->forward() * (-steerAmount * kart.visualSteer * f);
    // 4.
    extendDistance = grounded ? contactDistance
                              : extendDistance + (suspensionDistance - extendDistance) * Clamp01(airExtendRate * dt);
    // 5.
    if (engine::Transform* model = visualWheel.get()) {
        const Vector3 contact = grounded ? contactPoint() : node->transformPoint(Vector3(0.0f, -extendDistance, 0.0f));
        // e is the extended share of the suspension, taken as 1 when there is no suspension length
        // to divide by.
        const float e = suspensionDistance <= 0.0f ? 1.0f : Clamp01(glm::length(contact - node->position()) / suspensionDistance);
        // The hub sits one radius above the contact: suspension 1, radius 0.3 and e = 0.64 give a
        // travel of 0.34. The inner max keeps the upper bound at or above 0, as std::clamp
        // requires.
        const float travel = std::clamp(e * suspensionDistance - radius, 0.0f, std::max(suspensionDistance, 0.0f));
        model->setLocalPosition(Vector3(0.0f, -1.0f, 0.0f) * travel * Clamp01(maxExtension));
        const float a = glm::radians(rotAngle);
        // This direction points outward along the axle on both sides. Tilt vanishes at half
        // extension, and steerAngle is a vector along the node's forward axis that swings the
        // axle. The spin goes into the up vector below.
        const Vector3 fwd = node->right() * f + node->up() * compressionTiltAmount * (0.5f - e) + steerAngle;
        const Vector3 up = node->transformDirection(Vector3(0.0f, std::sin(a), std::cos(a)));
        model->setRotation(engine::Facing(fwd, up, model->rotation()));
    }
    // 6.
    const bool alwaysSlide = surfaceProps && surfaceProps->alwaysSlide && glm::length(localVel) >= kart.autoStopSpeed;
    // Needs ground contact plus one cause. Burnout counts for driven wheels alone, and an
    // alwaysSlide surface needs the speed to reach autoStopSpeed, so a parked kart leaves no
    // marks.
    sliding = grounded && ((kart.drifting && kart.driftDir != 0) || (driven && kart.burnout) || kart.spinningOut || alwaysSlide);
}

}  // namespace DrovaneKartPhysics
