#pragma once
// Boxes against the triangles of a static mesh by separating axes and clipping, in place of
// Bullet's general convex test (GJK) for every triangle a box's bounds reach. Private to
// engine_physics.

#include <btBulletDynamicsCommon.h>

#include <cstdint>

namespace engine::detail {

struct BoxTriangleContact {
    btVector3 pointOnTriangle;  // world
    btVector3 normal;           // world, unit, from the triangle toward the box
    btScalar distance;          // along normal, negative when they overlap
};

// The contacts of a box (half extents, world pose) and a triangle (world corners) closer than
// `threshold`; returns how many it wrote (at most 8).
int32_t boxTriangleContacts(const btVector3& halfExtents, const btTransform& boxPose, const btVector3 corners[3],
                            btScalar threshold, BoxTriangleContact out[8]);

// Makes `dispatcher` use the algorithm for box-versus-triangle pairs.
void registerBoxTriangle(btCollisionDispatcher& dispatcher);

}  // namespace engine::detail
