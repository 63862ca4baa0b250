#pragma once
// A compact bounding-volume tree for ray casts: over boxes (the world's resting objects) or over
// the triangles of one mesh (in the mesh's own space). Private to engine_physics.

#include <btBulletDynamicsCommon.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace engine::detail {

struct Box3 {
    btVector3 lo;
    btVector3 hi;
};

// A segment from `from` to `to`, with what the slab tests need.
struct RaySegment {
    btVector3 from;
    btVector3 to;
    alignas(16) float start[4];
    alignas(16) float inverse[4];
    explicit RaySegment(const btVector3& a, const btVector3& b);
    // Whether the segment (fractions 0 to 1) meets the box. Reads four floats at each of lo and
    // hi (the fourth is ignored).
    bool meets(const float* lo, const float* hi) const {
#if defined(__SSE2__)
        const __m128 s = _mm_load_ps(start);
        const __m128 inv = _mm_load_ps(inverse);
        const __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(lo), s), inv);
        const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(hi), s), inv);
        // The fourth lane: 0 for the near bound, 1 for the far one.
        const __m128 keep = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
        const __m128 nearV = _mm_and_ps(_mm_min_ps(t0, t1), keep);
        const __m128 farV = _mm_or_ps(_mm_and_ps(_mm_max_ps(t0, t1), keep), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
        __m128 n = _mm_max_ps(nearV, _mm_shuffle_ps(nearV, nearV, _MM_SHUFFLE(1, 0, 3, 2)));
        n = _mm_max_ss(n, _mm_shuffle_ps(n, n, _MM_SHUFFLE(2, 3, 0, 1)));
        __m128 f = _mm_min_ps(farV, _mm_shuffle_ps(farV, farV, _MM_SHUFFLE(1, 0, 3, 2)));
        f = _mm_min_ss(f, _mm_shuffle_ps(f, f, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_comile_ss(n, f) != 0;
#else
        float nearT = 0.0f;
        float farT = 1.0f;
        for (int k = 0; k < 3; ++k) {
            const float t0 = (lo[k] - start[k]) * inverse[k];
            const float t1 = (hi[k] - start[k]) * inverse[k];
            nearT = std::max(nearT, std::min(t0, t1));
            farT = std::min(farT, std::max(t0, t1));
        }
        return nearT <= farT;
#endif
    }
};

class RayTree {
public:
    struct Node {
        float lo[3];
        int32_t first;  // leaf: first item in `order`; inner: index of the second child (the first follows)
        float hi[3];
        int32_t count;  // leaf: its item count; inner: 0
    };

    // Builds over `boxes` (item i is boxes[i]); keeps its storage for the next build.
    void build(std::span<const Box3> boxes, int32_t leafSize);
    // New bounds for the same items, the tree's shape kept.
    void refit(std::span<const Box3> boxes);
    bool empty() const { return m_nodes.empty(); }
    std::span<const int32_t> order() const { return m_order; }

    // Calls leaf(position) for every item whose box the segment meets, in a fixed order;
    // order()[position] is the item.
    template <class Leaf>
    void walk(const RaySegment& ray, Leaf&& leaf) const {
        if (m_nodes.empty()) return;
        int32_t stack[kMaxDepth];
        int32_t top = 0;
        int32_t at = 0;
        for (;;) {
            const Node& n = m_nodes[static_cast<size_t>(at)];
            if (ray.meets(n.lo, n.hi)) {
                if (n.count > 0) {
                    for (int32_t i = 0; i < n.count; ++i) leaf(n.first + i);
                } else {
                    stack[top++] = n.first;
                    at = at + 1;
                    continue;
                }
            }
            if (top == 0) return;
            at = stack[--top];
        }
    }

private:
    // Past half of this depth the splits halve the items: 64 levels hold any count that fits in
    // memory.
    static constexpr int32_t kMaxDepth = 64;
    int32_t buildRange(int32_t first, int32_t count, std::span<const Box3> boxes, int32_t leafSize, int32_t depth);
    void setBounds(Node& n, std::span<const Box3> boxes) const;

    std::vector<Node> m_nodes;
    std::vector<int32_t> m_order;
    std::vector<btVector3> m_centres;
};

// A static triangle mesh's triangles in tree order, for casts in the mesh's own space. The hit
// test is the one Bullet's triangle ray callback makes (both faces, the same edge tolerance, the
// normal turned toward the ray's start), so both paths report the same hits.
class MeshRayTree {
public:
    void build(std::span<const btScalar> vertices, std::span<const int32_t> indices);

    // Reports each triangle the segment crosses: hit(fraction, normal) with the unit normal in
    // the mesh's space. `limit` is the fraction beyond which hits are not wanted; hit returns
    // the new limit.
    template <class Hit>
    void cast(const btVector3& from, const btVector3& to, float limit, Hit&& hit) const {
        const RaySegment ray(from, to);
        m_tree.walk(ray, [&](int32_t t) {
            const Triangle& tri = m_triangles[static_cast<size_t>(t)];
            float fraction;
            btVector3 normal;
            if (crosses(tri, from, to, limit, fraction, normal)) limit = hit(fraction, normal);
        });
    }

private:
    struct Triangle {
        btVector3 v[3];
        // Computed once as the hit test computes them: the unnormalised normal, its plane's
        // offset and the edge tolerance.
        btVector3 normal;
        btScalar offset;
        btScalar edgeTolerance;
    };
    static bool crosses(const Triangle& tri, const btVector3& from, const btVector3& to, float limit, float& fraction,
                        btVector3& normal);

    RayTree m_tree;
    std::vector<Triangle> m_triangles;  // in the tree's order
};

inline bool MeshRayTree::crosses(const Triangle& tri, const btVector3& from, const btVector3& to, float limit, float& fraction,
                          btVector3& normal) {
    const btVector3& vert0 = tri.v[0];
    const btVector3& vert1 = tri.v[1];
    const btVector3& vert2 = tri.v[2];
    btVector3 triangleNormal = tri.normal;
    const btScalar distA = triangleNormal.dot(from) - tri.offset;
    const btScalar distB = triangleNormal.dot(to) - tri.offset;
    if (distA * distB >= 0.0f) return false;  // both ends on one side (or on the plane)
    const btScalar distance = distA / (distA - distB);
    if (!(distance < limit)) return false;
    const btScalar edgeTolerance = tri.edgeTolerance;
    btVector3 point;
    point.setInterpolate3(from, to, distance);
    const btVector3 v0p = vert0 - point;
    const btVector3 v1p = vert1 - point;
    if (v0p.cross(v1p).dot(triangleNormal) < edgeTolerance) return false;
    const btVector3 v2p = vert2 - point;
    if (v1p.cross(v2p).dot(triangleNormal) < edgeTolerance) return false;
    if (v2p.cross(v0p).dot(triangleNormal) < edgeTolerance) return false;
    triangleNormal.normalize();
    fraction = distance;
    normal = distA <= 0.0f ? -triangleNormal : triangleNormal;
    return true;
}

}  // namespace engine::detail
