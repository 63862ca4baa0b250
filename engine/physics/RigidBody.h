#pragma once
// A rigid body: gives its object (and the colliders on it and below it) mass and motion. The
// physics step moves the body and writes its pose back to the node; a node moved by code
// teleports its body at the next step, keeping the velocity. Bodies never sleep.
//
// Drag, applied at the start of every step of length dt:
//   velocity        *= max(0, 1 - drag * dt)
//   angularVelocity *= max(0, 1 - angularDrag * dt)

#include "engine/core/Component.h"
#include "engine/core/Types.h"

#include <cstdint>

namespace engine {

namespace detail {
struct BodyState;
}

// How addForce's vector acts. All modes accumulate and act in the next step.
enum class ForceMode : int32_t {
    Force = 0,       // newtons, over the step: dv = F / mass * dt
    Acceleration,    // over the step, mass ignored: dv = a * dt
    Impulse,         // at once: dv = J / mass
    VelocityChange,  // at once, mass ignored: dv = v
};

// Freezes of the body's motion along world axes.
enum class RigidBodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidBodyConstraints operator|(RigidBodyConstraints a, RigidBodyConstraints b) {
    return static_cast<RigidBodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidBodyConstraints operator&(RigidBodyConstraints a, RigidBodyConstraints b) {
    return static_cast<RigidBodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool hasAny(RigidBodyConstraints set, RigidBodyConstraints flags) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flags)) != 0;
}

class RigidBody final : public Component {
public:
    RigidBody() = default;
    ~RigidBody() override;

    // Positive and finite; other values are refused with an error.
    float mass() const { return m_mass; }
    void setMass(float mass);
    float drag() const { return m_drag; }
    void setDrag(float drag);
    float angularDrag() const { return m_angularDrag; }
    void setAngularDrag(float drag);
    // World gravity on this body.
    bool useGravity() const { return m_useGravity; }
    void setUseGravity(bool use);
    // A kinematic body follows its node; its velocity is that of the node's motion. Forces
    // do not move it.
    bool isKinematic() const { return m_isKinematic; }
    void setKinematic(bool kinematic);
    RigidBodyConstraints constraints() const { return m_constraints; }
    void setConstraints(RigidBodyConstraints constraints);
    // Continuous collision keeps fast bodies from passing through thin colliders.
    bool continuousCollision() const { return m_continuous; }
    void setContinuousCollision(bool continuous);

    // In world axes; angular velocity in radians per second. Frozen axes read and stay 0.
    // Non-finite values are refused with an error.
    Vector3 velocity() const;
    void setVelocity(const Vector3& velocity);
    Vector3 angularVelocity() const;
    void setAngularVelocity(const Vector3& angularVelocity);
    // The velocity of the body's material at a world point.
    Vector3 pointVelocity(const Vector3& worldPoint) const;
    // The body's pose in the physics world (its node's after each step).
    Vector3 position() const;
    Quaternion rotation() const;

    void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // A push along the direction from `centre` (lowered by `upwardsModifier`) to the body's
    // position, of strength `force` falling linearly to 0 at `radius` from the centre (full
    // strength everywhere for radius 0), nothing beyond it.
    void addExplosionForce(float force, const Vector3& centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // ---- used by the physics world ----
    struct PendingForces {
        Vector3 force{0.0f};         // summed Force-mode vectors
        Vector3 acceleration{0.0f};  // summed Acceleration-mode vectors
        Vector3 impulse{0.0f};
        Vector3 velocityChange{0.0f};
        bool any = false;
    };
    PendingForces& pendingForces() { return m_pending; }
    detail::BodyState* state() const { return m_state; }
    void setState(detail::BodyState* state) { m_state = state; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    bool m_continuous = false;
    RigidBodyConstraints m_constraints = RigidBodyConstraints::None;
    Vector3 m_velocity{0.0f};         // kept while the body is out of the world
    Vector3 m_angularVelocity{0.0f};
    PendingForces m_pending;
    detail::BodyState* m_state = nullptr;
};

}  // namespace engine
