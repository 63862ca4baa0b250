#pragma once
// Contact and trigger events. A component that implements PhysicsListener hears of the pairs
// its object's colliders are in, and, for a body, of the pairs of every collider of the body.
// Events are made at the end of every physics step by comparing the pairs touching now with
// those of the step before; both colliders of a pair hear of it, each as "this".
//
//   class Bumper : public engine::Component, public engine::PhysicsListener {
//       void onContactBegin(const engine::Contact& c) override { ... }
//   };

#include "engine/core/Object.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <span>
#include <string>

namespace engine {

class Collider;
class RigidBody;

// A collider as the events name it. Once the collider is gone its references test absent, but
// the instance id, layer and tag stay readable (an end event for a destroyed collider).
struct ColliderInfo {
    Ref<Collider> collider;
    Ref<RigidBody> body;  // empty for a static collider
    int32_t instanceId = 0;
    int32_t layer = 0;
    std::string tag;
};

struct ContactPoint {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};  // from the other collider toward this one
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
    float separation = 0.0f;  // negative when penetrating
};

struct Contact {
    Ref<Collider> thisCollider;
    const ColliderInfo* other = nullptr;
    // This body's velocity minus the other's at the first contact point, as they were when the
    // step that reports the contact began (a static collider's is zero).
    Vector3 relativeVelocity{0.0f};
    // Empty in an end event.
    std::span<const ContactPoint> points;
};

class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;
    virtual void onContactBegin(const Contact& contact) { (void)contact; }
    virtual void onContactStay(const Contact& contact) { (void)contact; }
    virtual void onContactEnd(const Contact& contact) { (void)contact; }
    virtual void onTriggerEnter(const ColliderInfo& other) { (void)other; }
    virtual void onTriggerStay(const ColliderInfo& other) { (void)other; }
    virtual void onTriggerExit(const ColliderInfo& other) { (void)other; }
};

}  // namespace engine
