#include "engine/physics/detail/BoxTriangle.h"

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>

namespace engine::detail {
namespace {

constexpr int32_t kMaxPolygon = 16;

// Keeps the part of a convex polygon where m·q <= d.
int32_t clip(const btVector3* in, int32_t count, const btVector3& m, btScalar d, btVector3* out) {
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const btVector3& a = in[i];
        const btVector3& b = in[(i + 1) % count];
        const btScalar da = m.dot(a) - d;
        const btScalar db = m.dot(b) - d;
        if (da <= 0.0f) out[n++] = a;
        if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) out[n++] = a + (b - a) * (da / (da - db));
    }
    return n;
}

// The closest points of segments p0-p1 and q0-q1.
void closestOnSegments(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1, btVector3& onP,
                       btVector3& onQ) {
    const btVector3 d1 = p1 - p0;
    const btVector3 d2 = q1 - q0;
    const btVector3 r = p0 - q0;
    const btScalar a = d1.length2();
    const btScalar e = d2.length2();
    const btScalar f = d2.dot(r);
    btScalar s = 0.0f;
    btScalar t = 0.0f;
    if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) {
    } else if (a <= SIMD_EPSILON) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const btScalar c = d1.dot(r);
        if (e <= SIMD_EPSILON) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denom = a * e - b * b;
            s = denom > 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
}

struct Axis {
    btVector3 normal;  // from the triangle toward the box
    btScalar separation = -BT_LARGE_FLOAT;
    int kind = -1;  // 0 the triangle's face, 1 a box face, 2 a box edge and a triangle edge
    int boxAxis = 0;
    int edge = 0;
};

// The box (centred at the origin, half extents h) and the triangle p along unit axis L:
// their gap (negative when the projections overlap) and the side the box is on.
void testAxis(const btVector3& L, const btVector3& h, const btVector3 p[3], Axis& out) {
    const btScalar r = std::fabs(L.x()) * h.x() + std::fabs(L.y()) * h.y() + std::fabs(L.z()) * h.z();
    const btScalar d0 = L.dot(p[0]);
    const btScalar d1 = L.dot(p[1]);
    const btScalar d2 = L.dot(p[2]);
    const btScalar lo = std::min({d0, d1, d2});
    const btScalar hi = std::max({d0, d1, d2});
    const btScalar below = lo - r;  // the box on L's negative side
    const btScalar above = -r - hi;  // on its positive side
    if (below > above) {
        out.separation = below;
        out.normal = -L;
    } else {
        out.separation = above;
        out.normal = L;
    }
}

}  // namespace

int32_t boxTriangleContacts(const btVector3& h, const btTransform& boxPose, const btVector3 corners[3], btScalar threshold,
                            BoxTriangleContact out[8]) {
    // In the box's space.
    btVector3 p[3];
    for (int i = 0; i < 3; ++i) p[i] = boxPose.invXform(corners[i]);
    btVector3 faceNormal = (p[1] - p[0]).cross(p[2] - p[0]);
    const btScalar area2 = faceNormal.length();
    const btScalar size = std::max({(p[1] - p[0]).length(), (p[2] - p[1]).length(), (p[0] - p[2]).length()});
    if (!(area2 > size * size * 1.0e-6f) || !std::isfinite(area2)) return 0;  // no face to meet
    faceNormal /= area2;

    // The triangle's face first; a box face or an edge pair replaces it only when clearly better
    // (by more than a resting overlap), so that resting contacts do not flip between axes and a
    // triangle beside the box reaching a sliver under it does not push the box sideways.
    constexpr btScalar kFaceBias = 0.02f;
    constexpr btScalar kEdgeBias = 0.03f;
    Axis best;
    testAxis(faceNormal, h, p, best);
    best.kind = 0;
    if (best.separation > threshold) return 0;
    // Tests one more axis: false when it separates them.
    auto consider = [&](const btVector3& L, int kind, int k, int j, btScalar bias) {
        Axis a;
        testAxis(L, h, p, a);
        if (a.separation > threshold) return false;
        if (a.separation > best.separation + bias) {
            best = a;
            best.kind = kind;
            best.boxAxis = k;
            best.edge = j;
        }
        return true;
    };
    for (int k = 0; k < 3; ++k) {
        btVector3 L(0, 0, 0);
        L[k] = 1.0f;
        if (!consider(L, 1, k, 0, kFaceBias)) return 0;
    }
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) {
            btVector3 e(0, 0, 0);
            e[k] = 1.0f;
            btVector3 L = e.cross(p[(j + 1) % 3] - p[j]);
            const btScalar length = L.length();
            if (!(length > 1.0e-5f * size)) continue;  // parallel: the face axes cover it
            if (!consider(L / length, 2, k, j, kEdgeBias)) return 0;
        }
    }

    // Apart or only touching along a box face or an edge pair: the triangle ends at the box's
    // side (the next triangle of the mesh carries the box); a contact here would stop the box
    // sliding over the seam.
    constexpr btScalar kTouching = 1.0e-3f;
    if (best.kind != 0 && best.separation > -kTouching) return 0;

    const btVector3& n = best.normal;
    struct Local {
        btVector3 onBox;
        btScalar distance;
    };
    Local found[kMaxPolygon];
    int32_t count = 0;
    if (best.kind == 0) {
        // The box face turned most against the triangle, clipped to the triangle's prism.
        const int k = n.absolute().maxAxis();
        const btScalar side = n[k] > 0.0f ? -1.0f : 1.0f;
        const int u = (k + 1) % 3;
        const int v = (k + 2) % 3;
        btVector3 poly[kMaxPolygon];
        btVector3 next[kMaxPolygon];
        const btScalar su[4] = {1, -1, -1, 1};
        const btScalar sv[4] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            poly[i][k] = side * h[k];
            poly[i][u] = su[i] * h[u];
            poly[i][v] = sv[i] * h[v];
            poly[i][3] = 0.0f;
        }
        int32_t m = 4;
        for (int j = 0; j < 3 && m > 0; ++j) {
            const btVector3& a = p[j];
            const btVector3& b = p[(j + 1) % 3];
            const btVector3& c = p[(j + 2) % 3];
            btVector3 outward = (b - a).cross(n);
            if (outward.dot(c - a) > 0.0f) outward = -outward;
            m = clip(poly, m, outward, outward.dot(a), next);
            std::copy(next, next + m, poly);
        }
        for (int32_t i = 0; i < m && count < kMaxPolygon; ++i) {
            const btScalar d = (poly[i] - p[0]).dot(n);
            if (d <= threshold) found[count++] = {poly[i], d};
        }
    } else if (best.kind == 1) {
        // The triangle clipped to the box face that faces it.
        const int k = best.boxAxis;
        const btScalar side = n[k] > 0.0f ? -1.0f : 1.0f;
        btVector3 poly[kMaxPolygon] = {p[0], p[1], p[2]};
        btVector3 next[kMaxPolygon];
        int32_t m = 3;
        for (int o = 1; o <= 2 && m > 0; ++o) {
            const int u = (k + o) % 3;
            btVector3 axis(0, 0, 0);
            axis[u] = 1.0f;
            m = clip(poly, m, axis, h[u], next);
            std::copy(next, next + m, poly);
            m = clip(poly, m, -axis, h[u], next);
            std::copy(next, next + m, poly);
        }
        for (int32_t i = 0; i < m && count < kMaxPolygon; ++i) {
            const btScalar d = side * poly[i][k] - h[k];
            if (d <= threshold) found[count++] = {poly[i] + n * d, d};
        }
    } else {
        // The box edge nearest the triangle along the axis against the triangle's edge.
        const int k = best.boxAxis;
        btVector3 c0;
        for (int i = 0; i < 3; ++i) c0[i] = n[i] > 0.0f ? -h[i] : h[i];
        c0[3] = 0.0f;
        btVector3 c1 = c0;
        c0[k] = -h[k];
        c1[k] = h[k];
        btVector3 onBox;
        btVector3 onTriangle;
        closestOnSegments(c0, c1, p[best.edge], p[(best.edge + 1) % 3], onBox, onTriangle);
        const btScalar d = (onBox - onTriangle).dot(n);
        if (d <= threshold) found[count++] = {onBox, d};
    }

    // The deepest first, then the rest while room lasts.
    const btVector3 worldNormal = boxPose.getBasis() * n;
    int32_t written = 0;
    for (int32_t i = 0; i < count && written < 8; ++i) {
        const btVector3 onBox = boxPose * found[i].onBox;
        out[written++] = {onBox - worldNormal * found[i].distance, worldNormal, found[i].distance};
    }
    return written;
}

namespace {

class BoxTriangleAlgorithm final : public btCollisionAlgorithm {
public:
    BoxTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btPersistentManifold* manifold)
        : btCollisionAlgorithm(ci), m_manifold(manifold) {}

    void processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo&, btManifoldResult* resultOut) override {
        if (!m_manifold) return;
        const auto* box = static_cast<const btBoxShape*>(body0Wrap->getCollisionShape());
        const auto* triangle = static_cast<const btTriangleShape*>(body1Wrap->getCollisionShape());
        resultOut->setPersistentManifold(m_manifold);
        const btTransform& meshPose = body1Wrap->getWorldTransform();
        const btVector3 corners[3] = {meshPose * triangle->m_vertices1[0], meshPose * triangle->m_vertices1[1],
                                      meshPose * triangle->m_vertices1[2]};
        BoxTriangleContact contacts[8];
        const int32_t n = boxTriangleContacts(box->getHalfExtentsWithMargin(), body0Wrap->getWorldTransform(), corners,
                                              m_manifold->getContactBreakingThreshold(), contacts);
        for (int32_t i = 0; i < n; ++i) {
            resultOut->addContactPoint(contacts[i].normal, contacts[i].pointOnTriangle, contacts[i].distance);
        }
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1.0f;
    }

    // The manifold is the mesh pair's, owned by the mesh algorithm.
    void getAllContactManifolds(btManifoldArray&) override {}

private:
    btPersistentManifold* m_manifold;
};

struct BoxTriangleCreate final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper*,
                                                   const btCollisionObjectWrapper*) override {
        void* room = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxTriangleAlgorithm));
        return new (room) BoxTriangleAlgorithm(ci, ci.m_manifold);
    }
};

}  // namespace

void registerBoxTriangle(btCollisionDispatcher& dispatcher) {
    static BoxTriangleCreate create;
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &create);
}

}  // namespace engine::detail
