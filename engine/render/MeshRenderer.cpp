/*
 * Finds a mesh's world-space box by moving the eight corners of its local box and enclosing them.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

Bounds MeshRenderer::worldBounds() const {
    if (!mesh) return Bounds{transform()->position(), Vector3(0.0f)};
    const Bounds& b = mesh->bounds();
    const Matrix4 m = transform()->localToWorldMatrix();
    Vector3 lo(0.0f), hi(0.0f);
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner = b.center + b.extents() * Vector3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        const Vector3 w = Vector3(m * Vector4(corner, 1.0f));
        // The first corner seeds both limits, so the zeros above never stretch the box to the
        // world origin.
        lo = i == 0 ? w : glm::min(lo, w);
        hi = i == 0 ? w : glm::max(hi, w);
    }
    return Bounds{(lo + hi) * 0.5f, hi - lo};
}

}  // namespace engine
