/*
 * Builds a binary tree of bounding boxes over a list of boxes, and a second kind of tree that also
 * keeps a mesh's triangles ready for ray tests. Nodes lie in one array, a parent directly before
 * its first child and holding the index of its second; the bounds and the refit depend on that
 * layout. The boxes are not moved: m_order lists their indices leaf by leaf, and a leaf covers a
 * run of it. build comes first, and refit then needs the same number of boxes in the same order.
 */
#include "engine/physics/detail/RayTree.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

RaySegment::RaySegment(const btVector3& a, const btVector3& b) : from(a), to(b) {
    // The segment runs over fractions 0 to 1, so (face - start) * inverse is the fraction at which
    // it crosses a face. Going from x = 2 to x = 6 gives an inverse of 0.25, and a face at x = 3
    // is crossed at 0.25.
    const btVector3 d = b - a;
    for (int k = 0; k < 3; ++k) {
        start[k] = a[k];
        // An axis the segment does not move along: a huge factor in place of an infinite one,
        // so a start on a slab's face gives 0, never 0 × ∞.
        inverse[k] = d[k] != 0.0f ? 1.0f / d[k] : 1.0e30f;
    }
}

// A leaf takes the union of its items' boxes, an inner node that of its two children, so the
// children's bounds must be up to date before the parent's turn.
void RayTree::setBounds(Node& n, std::span<const Box3> boxes) const {
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    if (n.count > 0) {
        for (int32_t i = 0; i < n.count; ++i) {
            const Box3& b = boxes[static_cast<size_t>(m_order[static_cast<size_t>(n.first + i)])];
            lo.setMin(b.lo);
            hi.setMax(b.hi);
        }
    } else {
        // The first child is found by address, so n must be an element of m_nodes and not a copy.
        const Node& a = *(&n + 1);
        const Node& b = m_nodes[static_cast<size_t>(n.first)];
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(a.lo[k], b.lo[k]);
            hi[k] = std::max(a.hi[k], b.hi[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        n.lo[k] = lo[k];
        n.hi[k] = hi[k];
    }
}

namespace {

// Half the surface of the box, which is enough for comparing costs: a 1 by 2 by 3 box gives 2 + 6
// + 3 = 11.
btScalar area(const btVector3& lo, const btVector3& hi) {
    const btVector3 d = hi - lo;
    return d.x() * d.y() + d.y() * d.z() + d.z() * d.x();
}

// The bin of an offset along the split axis; 0 for anything not a number.
int binOf(btScalar offset, btScalar scale, int bins) {
    const btScalar f = offset * scale;
    // The centre farthest along the axis gives f = 12 for 12 bins and is clamped into bin 11.
    // Clamping before the cast also keeps a huge value from overflowing the int.
    return f > 0.0f ? static_cast<int>(std::min(f, static_cast<btScalar>(bins - 1))) : 0;
}

}  // namespace

int32_t RayTree::buildRange(int32_t first, int32_t count, std::span<const Box3> boxes, int32_t leafSize, int32_t depth) {
    // An index is kept instead of a reference, because the recursive calls append to m_nodes and
    // may move it.
    const int32_t index = static_cast<int32_t>(m_nodes.size());
    m_nodes.emplace_back();
    if (count <= leafSize) {
        Node& n = m_nodes[static_cast<size_t>(index)];
        n.first = first;
        n.count = count;
        setBounds(n, boxes);
        return index;
    }
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (int32_t i = first; i < first + count; ++i) {
        const btVector3& c = m_centres[static_cast<size_t>(m_order[static_cast<size_t>(i)])];
        lo.setMin(c);
        hi.setMax(c);
    }
    const btVector3 spread = hi - lo;
    auto begin = m_order.begin() + first;
    int32_t half = 0;
    // The split of least surface cost over binned centres, along any axis; halves at the median
    // when no split separates the items or the tree grows deep.
    constexpr int kBins = 12;
    int bestAxis = -1;
    int bestBin = 0;
    btScalar bestCost = BT_LARGE_FLOAT;
    if (depth < kMaxDepth / 2) {
        for (int axis = 0; axis < 3; ++axis) {
            // Without spread the scale below would divide by zero. The negated test also skips a
            // spread that is not a number.
            if (!(spread[axis] > 0.0f)) continue;
            int32_t counts[kBins] = {};
            btVector3 binLo[kBins];
            btVector3 binHi[kBins];
            for (int k = 0; k < kBins; ++k) {
                binLo[k] = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
                binHi[k] = btVector3(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
            }
            const btScalar scale = static_cast<btScalar>(kBins) / spread[axis];
            for (int32_t i = first; i < first + count; ++i) {
                const int32_t item = m_order[static_cast<size_t>(i)];
                const int k = binOf(m_centres[static_cast<size_t>(item)][axis] - lo[axis], scale, kBins);
                ++counts[k];
                binLo[k].setMin(boxes[static_cast<size_t>(item)].lo);
                binHi[k].setMax(boxes[static_cast<size_t>(item)].hi);
            }
            // Entry k describes bins k to 11, the right side of a split before bin k; the sweep
            // from the left below then has both sides' areas at hand.
            btScalar rightArea[kBins];
            int32_t rightCount[kBins];
            btVector3 rLo = binLo[kBins - 1];
            btVector3 rHi = binHi[kBins - 1];
            int32_t rCount = 0;
            for (int k = kBins - 1; k > 0; --k) {
                rLo.setMin(binLo[k]);
                rHi.setMax(binHi[k]);
                rCount += counts[k];
                rightArea[k] = rCount > 0 ? area(rLo, rHi) : 0.0f;
                rightCount[k] = rCount;
            }
            btVector3 lLo = binLo[0];
            btVector3 lHi = binHi[0];
            int32_t lCount = 0;
            for (int k = 1; k < kBins; ++k) {
                lLo.setMin(binLo[k - 1]);
                lHi.setMax(binHi[k - 1]);
                lCount += counts[k - 1];
                if (lCount == 0 || rightCount[k] == 0) continue;
                const btScalar cost = area(lLo, lHi) * static_cast<btScalar>(lCount) + rightArea[k] * static_cast<btScalar>(rightCount[k]);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = axis;
                    bestBin = k;
                }
            }
        }
    }
    if (bestAxis >= 0) {
        // The same scale and binning as in the count, so the items fall on the sides the cost was
        // worked out for.
        const btScalar scale = static_cast<btScalar>(kBins) / spread[bestAxis];
        const auto middle = std::partition(begin, begin + count, [&](int32_t item) {
            const int k = binOf(m_centres[static_cast<size_t>(item)][bestAxis] - lo[bestAxis], scale, kBins);
            return k < bestBin;
        });
        half = static_cast<int32_t>(middle - begin);
    }
    if (half <= 0 || half >= count) {
        const int axis = spread.x() >= spread.y() ? (spread.x() >= spread.z() ? 0 : 2) : (spread.y() >= spread.z() ? 1 : 2);
        // Halving by count works even when all centres coincide. Ties go by item index, which
        // keeps the order strict.
        half = count / 2;
        std::nth_element(begin, begin + half, begin + count, [&](int32_t a, int32_t b) {
            const float ca = m_centres[static_cast<size_t>(a)][axis];
            const float cb = m_centres[static_cast<size_t>(b)][axis];
            return ca < cb || (ca == cb && a < b);
        });
    }
    // Built straight after its parent was appended, so it lands at index + 1, where setBounds
    // looks for the first child.
    buildRange(first, half, boxes, leafSize, depth + 1);
    const int32_t second = buildRange(first + half, count - half, boxes, leafSize, depth + 1);
    Node& n = m_nodes[static_cast<size_t>(index)];
    n.first = second;
    n.count = 0;
    setBounds(n, boxes);
    return index;
}

void RayTree::build(std::span<const Box3> boxes, int32_t leafSize) {
    m_nodes.clear();
    m_order.clear();
    m_centres.clear();
    if (boxes.empty()) return;
    const int32_t count = static_cast<int32_t>(boxes.size());
    m_order.reserve(boxes.size());
    m_centres.reserve(boxes.size());
    for (int32_t i = 0; i < count; ++i) {
        m_order.push_back(i);
        const Box3& b = boxes[static_cast<size_t>(i)];
        m_centres.push_back((b.lo + b.hi) * 0.5f);
    }
    // An estimate to limit growth: 10 items with leaves of 4 reserve room for 6 nodes.
    m_nodes.reserve(static_cast<size_t>(2 * (count / std::max(leafSize, 1) + 1)));
    buildRange(0, count, boxes, std::max(leafSize, 1), 0);
}

// Recomputes the bounds but leaves the shape of the tree alone, so casts visit more nodes the
// further items have moved from where they were at build.
void RayTree::refit(std::span<const Box3> boxes) {
    // Children come after their parent: the last node first.
    for (size_t i = m_nodes.size(); i-- > 0;) setBounds(m_nodes[i], boxes);
}

// ---------------------------------------------------------------------------------------------

void MeshRayTree::build(std::span<const btScalar> vertices, std::span<const int32_t> indices) {
    // Indices left over after the last whole triangle are dropped. The rest are not range-checked
    // here; World::buildShape does that beforehand.
    const size_t count = indices.size() / 3;
    std::vector<Triangle> triangles(count);
    std::vector<Box3> boxes(count);
    for (size_t t = 0; t < count; ++t) {
        Triangle& tri = triangles[t];
        for (int k = 0; k < 3; ++k) {
            const size_t v = static_cast<size_t>(indices[t * 3 + static_cast<size_t>(k)]) * 3;
            tri.v[k] = btVector3(vertices[v], vertices[v + 1], vertices[v + 2]);
        }
        btVector3 lo = tri.v[0];
        btVector3 hi = tri.v[0];
        for (int k = 1; k < 3; ++k) {
            lo.setMin(tri.v[k]);
            hi.setMax(tri.v[k]);
        }
        // The hit test accepts points a little outside the edges (its tolerance grows with the
        // triangle) and the hit point carries rounding: the box is padded for both.
        const btVector3 extent = hi - lo;
        const float size = std::max({extent.x(), extent.y(), extent.z()});
        const float magnitude = std::max({std::fabs(lo.x()), std::fabs(lo.y()), std::fabs(lo.z()), std::fabs(hi.x()),
                                          std::fabs(hi.y()), std::fabs(hi.z())});
        // A triangle 10 units across with coordinates up to 100 is padded by about 0.01 + 0.001.
        const float pad = size * 1.0e-3f + magnitude * 1.0e-5f + 1.0e-6f;
        boxes[t] = {lo - btVector3(pad, pad, pad), hi + btVector3(pad, pad, pad)};
    }
    m_tree.build(boxes, 4);
    m_triangles.clear();
    m_triangles.reserve(count);
    // Triangles are stored in leaf order, so a leaf's run of them can be read directly.
    for (int32_t item : m_tree.order()) {
        Triangle tri = triangles[static_cast<size_t>(item)];
        // The normal keeps its length, twice the triangle's area, and the tolerance scales with
        // its square: legs of 2 give a length of 4 and a tolerance of -0.0016.
        tri.normal = (tri.v[1] - tri.v[0]).cross(tri.v[2] - tri.v[0]);
        tri.offset = tri.v[0].dot(tri.normal);
        tri.edgeTolerance = tri.normal.length2() * -0.0001f;
        m_triangles.push_back(tri);
    }
}

}  // namespace engine::detail
