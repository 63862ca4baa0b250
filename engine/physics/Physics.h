#pragma once
// The physics world: one Bullet world behind this facade, stepped once per fixed step
// (Time::fixedDeltaTime of scaled time; none at time scale 0). Made on first use; torn down by
// Runtime::reset. See RigidBody.h, Collider.h and PhysicsEvents.h for the components.
//
//   engine::RaycastHit hits[2];
//   int n = engine::Physics::rayCastAll(from, down, hits, 1.5f, {.mask = groundMask, .skip = body});

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/RigidBody.h"

#include <cstdint>
#include <span>

namespace engine {

enum class QueryTriggers : int32_t { Ignore = 0, Collide };

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
    Ref<Collider> collider;
    Ref<RigidBody> body;  // the collider's body, empty for a static collider
};

struct CastOptions {
    LayerMask mask = LayerMask::everything();
    QueryTriggers triggers = QueryTriggers::Ignore;
    // The colliders of this body are skipped (a car casting past its own shapes).
    const RigidBody* skip = nullptr;
    // When set, only this collider can be hit (picking one object); the other options still
    // apply to it.
    const Collider* only = nullptr;
};

class Physics {
public:
    // (0, -9.81, 0) unless set.
    static Vector3 gravity();
    static void setGravity(const Vector3& gravity);

    // Whether colliders on layers a and b touch (all pairs do unless excluded). Excluded pairs
    // neither touch nor raise events. Changes count from the next step.
    static void setLayerCollision(int32_t a, int32_t b, bool collide);
    static bool layerCollision(int32_t a, int32_t b);

    // Casts report one hit per collider, nearest first (ties by collider instance id). A ray
    // that starts inside a convex collider does not hit it. `direction` need not be unit length.
    static bool rayCast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                        const CastOptions& options = {});
    // Fills `hits` with the nearest hits (at most its size); returns how many it wrote.
    static int32_t rayCastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> hits,
                              float maxDistance, const CastOptions& options = {});
    static bool lineCast(const Vector3& start, const Vector3& end, RaycastHit& hit, const CastOptions& options = {});

};

}  // namespace engine
