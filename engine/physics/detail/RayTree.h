#pragma once
// A compact bounding-volume tree for ray casts: over boxes (the world's resting objects) or over
// the triangles of one mesh (in the mesh's own space). Private to engine_physics.

#include <btBulletDynamicsCommon.h>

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
    float start[3];
    float inverse[3];
    explicit RaySegment(const btVector3& a, const btVector3& b);
    // Whether the segment (fractions 0 to 1) meets the box. Scalar: the per-axis products are
    // independent, and no horizontal reduction lengthens the chain a tree walk waits on.
    bool meets(const float* lo, const float* hi) const {
        const float x0 = (lo[0] - start[0]) * inverse[0];
        const float x1 = (hi[0] - start[0]) * inverse[0];
        const float y0 = (lo[1] - start[1]) * inverse[1];
        const float y1 = (hi[1] - start[1]) * inverse[1];
        const float z0 = (lo[2] - start[2]) * inverse[2];
        const float z1 = (hi[2] - start[2]) * inverse[2];
        const float nearT = std::max(std::max(std::min(x0, x1), std::min(y0, y1)), std::max(std::min(z0, z1), 0.0f));
        const float farT = std::min(std::min(std::max(x0, x1), std::max(y0, y1)), std::min(std::max(z0, z1), 1.0f));
        return nearT <= farT;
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
        if (m_nodes.empty() || !ray.meets(m_nodes[0].lo, m_nodes[0].hi)) return;
        // Both children of a node are tested together (the two tests overlap in the processor),
        // the first child's side walked first.
        int32_t stack[kMaxDepth];
        int32_t top = 0;
        int32_t at = 0;
        for (;;) {
            const Node& n = m_nodes[static_cast<size_t>(at)];
            if (n.count > 0) {
                for (int32_t i = 0; i < n.count; ++i) leaf(n.first + i);
            } else {
                const Node& a = m_nodes[static_cast<size_t>(at + 1)];
                const Node& b = m_nodes[static_cast<size_t>(n.first)];
                const bool hitA = ray.meets(a.lo, a.hi);
                const bool hitB = ray.meets(b.lo, b.hi);
                if (hitA) {
                    if (hitB) stack[top++] = n.first;
                    at = at + 1;
                    continue;
                }
                if (hitB) {
                    at = n.first;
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
