/*
 * Checks and normalises the arguments of physics queries and settings before handing them to the
 * world. The casts form a chain: lineCast turns its segment into a ray, rayCast asks for a single
 * hit, and rayCastAll does the shared work and calls the world. Layer exclusions live in a matrix
 * outside the world, which is only notified when an entry changes.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Log.h"
#include "engine/physics/detail/World.h"

#include <cmath>
#include <string>

namespace engine {
namespace {

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }

// Rays longer than this are cut to it: Bullet needs an end point.
constexpr float kMaxRayLength = 1.0e6f;

}  // namespace

Vector3 Physics::gravity() {
    return detail::World::instance().gravity();
}

void Physics::setGravity(const Vector3& gravity) {
    if (!finite(gravity)) {
        Log::error("Physics: gravity is not finite; ignored");
        return;
    }
    detail::World::instance().setGravity(gravity);
}

void Physics::setLayerCollision(int32_t a, int32_t b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::error("Physics: layer collision " + std::to_string(a) + ", " + std::to_string(b) + " refused (layers 0 to 31)");
        return;
    }
    auto& m = detail::layerMatrix();
    // An unchanged pair returns here, which spares the world a needless layerMatrixChanged.
    if (layerCollision(a, b) == collide) return;
    if (collide) {
        // The matrix stays symmetric: for layers 3 and 5, row 3 gets bit 5 and row 5 gets bit 3.
        // When a equals b, both lines set the same bit.
        m[static_cast<size_t>(a)] |= 1u << b;
        m[static_cast<size_t>(b)] |= 1u << a;
    } else {
        m[static_cast<size_t>(a)] &= ~(1u << b);
        m[static_cast<size_t>(b)] &= ~(1u << a);
    }
    if (auto* world = detail::World::existing()) world->layerMatrixChanged();
}

bool Physics::layerCollision(int32_t a, int32_t b) { return detail::World::layersCollide(a, b); }

int32_t Physics::rayCastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> hits,
                            float maxDistance, const CastOptions& options) {
    // Only NaN is refused for maxDistance; infinity is accepted and cut to kMaxRayLength below.
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance)) {
        Log::error("Physics: a ray cast with non-finite input is refused");
        return 0;
    }
    const float length = glm::length(direction);
    // A zero direction or a distance of zero or less is a quiet miss, without a log. Finite but
    // huge components can still overflow the length to infinity, hence the last test.
    if (!(length > 0.0f) || !(maxDistance > 0.0f) || !std::isfinite(length)) return 0;
    const float distance = std::min(maxDistance, kMaxRayLength);
    // The direction is scaled to unit length first, so (0, -2, 0) with distance 1.5 ends 1.5 below
    // the origin, not 3.
    const Vector3 end = origin + direction / length * distance;
    return detail::World::instance().rayCast(toBt(origin), toBt(end), distance, hits, options);
}

bool Physics::rayCast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      const CastOptions& options) {
    return rayCastAll(origin, direction, std::span<RaycastHit>(&hit, 1), maxDistance, options) > 0;
}

bool Physics::lineCast(const Vector3& start, const Vector3& end, RaycastHit& hit, const CastOptions& options) {
    if (!finite(start) || !finite(end)) {
        Log::error("Physics: a line cast with non-finite input is refused");
        return false;
    }
    const Vector3 d = end - start;
    const float length = glm::length(d);
    if (!(length > 0.0f)) return false;
    // d is passed unscaled because rayCastAll normalises it; length makes the ray stop at end.
    return rayCast(start, d, hit, length, options);
}

}  // namespace engine
