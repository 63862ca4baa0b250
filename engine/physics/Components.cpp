/*
 * Carries settings and requests from the RigidBody and Collider components to the physics world.
 * Enabling a component registers it there, and disabling or destroying it takes it out; a non-null
 * m_state marks it as known to the world. Setters store the value in the component and, where the
 * world has to react, report it through bodyChanged or colliderChanged. Motion is read from the
 * live Bullet body when there is one, otherwise from the stored velocities and the node's
 * transform. Forces are not applied here but summed in m_pending.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/detail/World.h"

#include <cmath>
#include <string>

namespace engine {
namespace {

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns true when the value was refused, so callers leave at once and keep their old state. The
// owner may be null here; the log then shows an empty name.
bool refuseNonFinite(const Component* c, const char* what, const Vector3& v) {
    if (finite(v)) return false;
    Log::error(std::string("RigidBody '") + (c->gameObject() ? c->gameObject()->name() : std::string()) + "': " + what +
               " is not finite; ignored");
    return true;
}

bool refuseNonFinite(const Component* c, const char* what, float v) {
    // The two zeros are finite, so the outcome depends on v alone.
    return refuseNonFinite(c, what, Vector3(v, 0.0f, 0.0f));
}

Vector3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }

// Gives 1 for a free axis and 0 for a frozen one, to be multiplied into a velocity: (3, -2, 1)
// with FreezePositionY becomes (3, 0, 1).
Vector3 linearFreeAxes(RigidBodyConstraints c) {
    return {hasAny(c, RigidBodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            hasAny(c, RigidBodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            hasAny(c, RigidBodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
Vector3 angularFreeAxes(RigidBodyConstraints c) {
    return {hasAny(c, RigidBodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            hasAny(c, RigidBodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            hasAny(c, RigidBodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

}  // namespace

// ---- RigidBody ----

RigidBody::~RigidBody() {
    if (m_state) {
        // Asks for an existing world instead of calling instance(), which would make a new one
        // during teardown just to remove a body from it.
        if (auto* world = detail::World::existing()) world->removeBody(this);
    }
}

void RigidBody::onEnable() { detail::World::instance().addBody(this); }

void RigidBody::onDisable() {
    if (auto* world = detail::World::existing()) world->removeBody(this);
}

void RigidBody::setMass(float mass) {
    // Written as !(mass > 0) so that NaN, which fails every comparison, is refused together with
    // zero and negative values.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::error("RigidBody '" + gameObject()->name() + "': mass " + std::to_string(mass) +
                   " refused; it must be positive and finite");
        return;
    }
    m_mass = mass;
    if (m_state) detail::World::instance().bodyChanged(this);
}

void RigidBody::setDrag(float drag) {
    if (refuseNonFinite(this, "drag", drag)) return;
    // Negative drag is raised to 0, not refused. The finite check has to come first, because
    // std::max(NaN, 0.0f) returns NaN.
    m_drag = std::max(drag, 0.0f);
}

void RigidBody::setAngularDrag(float drag) {
    if (refuseNonFinite(this, "angular drag", drag)) return;
    m_angularDrag = std::max(drag, 0.0f);
}

void RigidBody::setUseGravity(bool use) {
    if (use == m_useGravity) return;
    m_useGravity = use;
    if (m_state) detail::World::instance().bodyChanged(this);
}

void RigidBody::setKinematic(bool kinematic) {
    if (kinematic == m_isKinematic) return;
    m_isKinematic = kinematic;
    if (m_state) detail::World::instance().bodyChanged(this);
}

void RigidBody::setConstraints(RigidBodyConstraints constraints) {
    if (constraints == m_constraints) return;
    m_constraints = constraints;
    // The stored velocities are masked as well as the live ones, so a body without a Bullet object
    // keeps no motion along a frozen axis.
    m_velocity *= linearFreeAxes(constraints);
    m_angularVelocity *= angularFreeAxes(constraints);
    if (m_state && m_state->rb) {
        btRigidBody* rb = m_state->rb.get();
        const btVector3 lf = toBt(linearFreeAxes(constraints));
        const btVector3 af = toBt(angularFreeAxes(constraints));
        rb->setLinearFactor(lf);
        rb->setAngularFactor(af);
        // Bullet's factors scale what later forces and impulses do but leave the present velocity
        // alone; without these two lines a moving body would keep drifting along an axis that was
        // just frozen.
        rb->setLinearVelocity(rb->getLinearVelocity() * lf);
        rb->setAngularVelocity(rb->getAngularVelocity() * af);
    }
}

void RigidBody::setContinuousCollision(bool continuous) {
    if (continuous == m_continuous) return;
    m_continuous = continuous;
    if (m_state) detail::World::instance().bodyChanged(this);
}

Vector3 RigidBody::velocity() const {
    if (m_state && m_state->rb) return toGlm(m_state->rb->getLinearVelocity());
    return m_velocity;
}

void RigidBody::setVelocity(const Vector3& velocity) {
    if (refuseNonFinite(this, "velocity", velocity)) return;
    const Vector3 v = velocity * linearFreeAxes(m_constraints);
    if (m_state && m_state->rb) {
        // A live kinematic body ignores the request, and the value is not kept in m_velocity for
        // later either.
        if (!m_state->kinematic) m_state->rb->setLinearVelocity(toBt(v));
        return;
    }
    m_velocity = v;
}

Vector3 RigidBody::angularVelocity() const {
    if (m_state && m_state->rb) return toGlm(m_state->rb->getAngularVelocity());
    return m_angularVelocity;
}

void RigidBody::setAngularVelocity(const Vector3& angularVelocity) {
    if (refuseNonFinite(this, "angular velocity", angularVelocity)) return;
    const Vector3 w = angularVelocity * angularFreeAxes(m_constraints);
    if (m_state && m_state->rb) {
        if (!m_state->kinematic) m_state->rb->setAngularVelocity(toBt(w));
        return;
    }
    m_angularVelocity = w;
}

// Adds the spin's share, angular velocity cross the arm from the body's position. With no linear
// velocity, a spin of (0, 1, 0) and an arm of (2, 0, 0), the point moves at (0, 0, -2).
Vector3 RigidBody::pointVelocity(const Vector3& worldPoint) const {
    return velocity() + glm::cross(angularVelocity(), worldPoint - position());
}

Vector3 RigidBody::position() const {
    if (m_state && m_state->rb) return toGlm(m_state->rb->getWorldTransform().getOrigin());
    return transform()->position();
}

Quaternion RigidBody::rotation() const {
    if (m_state && m_state->rb) {
        const btQuaternion q = m_state->rb->getWorldTransform().getRotation();
        // Quaternion's constructor takes w first, while Bullet orders its components x, y, z, w.
        return Quaternion(q.w(), q.x(), q.y(), q.z());
    }
    return transform()->rotation();
}

void RigidBody::addForce(const Vector3& force, ForceMode mode) {
    if (refuseNonFinite(this, "force", force)) return;
    // Requests to a kinematic body are dropped, not saved up, so it gets no stored push when it is
    // made dynamic again.
    if (m_isKinematic) return;
    // Each mode has its own sum, so calls with different modes can be mixed in any order between
    // two steps.
    switch (mode) {
        case ForceMode::Force: m_pending.force += force; break;
        case ForceMode::Acceleration: m_pending.acceleration += force; break;
        case ForceMode::Impulse: m_pending.impulse += force; break;
        case ForceMode::VelocityChange: m_pending.velocityChange += force; break;
    }
    m_pending.any = true;
}

void RigidBody::addExplosionForce(float force, const Vector3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (refuseNonFinite(this, "explosion", Vector3(force, radius, upwardsModifier)) ||
        refuseNonFinite(this, "explosion centre", centre)) {
        return;
    }
    const Vector3 body = position();
    const float distance = glm::length(body - centre);
    float strength = force;
    // Strength falls off linearly to nothing at the radius: force 100, radius 10 and distance 3
    // give 70. A radius of zero or less means full strength at any distance.
    if (radius > 0.0f) {
        if (distance >= radius) return;
        strength = force * (1.0f - distance / radius);
    }
    // Lowering the origin tilts the push upward, while the falloff above still uses the true
    // centre. With the centre at the origin, the body at (3, 0, 0) and a modifier of 4, d is (3,
    // 4, 0) and its length 5, so a strength of 70 becomes (42, 56, 0).
    const Vector3 from = centre - Vector3(0.0f, upwardsModifier, 0.0f);
    const Vector3 d = body - from;
    const float length = glm::length(d);
    if (!(length > 1e-6f)) return;  // the centre is the body's: no direction to push
    addForce(d / length * strength, mode);
}

// ---- Collider ----

Collider::~Collider() {
    if (m_state) {
        if (auto* world = detail::World::existing()) world->removeCollider(this);
    }
}

void Collider::onEnable() { detail::World::instance().addCollider(this); }

void Collider::onDisable() {
    if (auto* world = detail::World::existing()) world->removeCollider(this);
}

void Collider::shapeChanged() {
    if (m_state) detail::World::instance().colliderChanged(this, false);
}

void Collider::setTrigger(bool trigger) {
    if (trigger == m_isTrigger) return;
    m_isTrigger = trigger;
    // Passes true where shapeChanged passes false, which tells the world that the trigger role
    // changed and not just the geometry.
    if (m_state) detail::World::instance().colliderChanged(this, true);
}

void Collider::setCenter(const Vector3& center) {
    if (!finite(center)) {
        Log::error("Collider '" + gameObject()->name() + "': centre is not finite; ignored");
        return;
    }
    m_center = center;
    shapeChanged();
}

// Checks only that the numbers are finite; negative values are stored as given. The material is no
// part of the geometry, so no shape rebuild is requested.
void Collider::setMaterial(const PhysicsMaterial& material) {
    if (!std::isfinite(material.friction) || !std::isfinite(material.bounciness)) {
        Log::error("Collider '" + gameObject()->name() + "': material is not finite; ignored");
        return;
    }
    m_material = material;
}

RigidBody* Collider::attachedRigidBody() const {
    if (!m_state) return nullptr;
    // Pending changes in the world are settled before the link to the body is read, and m_state is
    // tested again afterwards instead of trusting the check above.
    detail::World::instance().flush();
    return m_state && m_state->body ? m_state->body->owner : nullptr;
}

namespace {
bool positiveFinite(const Component* c, const char* what, float v) {
    if (std::isfinite(v) && v > 0.0f) return true;
    Log::error(std::string("Collider '") + c->gameObject()->name() + "': " + what + " must be positive and finite; ignored");
    return false;
}
}  // namespace

void BoxCollider::setSize(const Vector3& size) {
    // The smallest edge stands for all three in the sign test. An infinite edge can hide behind
    // it, as in (1, inf, 2) where the minimum is 1, so finite checks the whole vector too.
    if (!positiveFinite(this, "size", std::min({size.x, size.y, size.z})) || !finite(size)) return;
    m_size = size;
    shapeChanged();
}

void SphereCollider::setRadius(float radius) {
    if (!positiveFinite(this, "radius", radius)) return;
    m_radius = radius;
    shapeChanged();
}

void CapsuleCollider::setRadius(float radius) {
    if (!positiveFinite(this, "radius", radius)) return;
    m_radius = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (!positiveFinite(this, "height", height)) return;
    m_height = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int32_t axis) {
    if (axis < 0 || axis > 2) {
        Log::error("CapsuleCollider '" + gameObject()->name() + "': direction " + std::to_string(axis) + " refused (0, 1 or 2)");
        return;
    }
    m_direction = axis;
    shapeChanged();
}

void MeshCollider::setConvex(bool convex) {
    if (convex == m_convex) return;
    m_convex = convex;
    shapeChanged();
}

void MeshCollider::setMesh(std::vector<Vector3> vertices, std::vector<int32_t> indices) {
    // Every vertex is checked before either member is touched, so a refused mesh leaves the old
    // vertices and indices together as a matching pair.
    for (const Vector3& v : vertices) {
        if (!finite(v)) {
            Log::error("MeshCollider '" + gameObject()->name() + "': a vertex is not finite; mesh refused");
            return;
        }
    }
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    shapeChanged();
}

}  // namespace engine
