/*
 * Mesh data lives in separate arrays that can be replaced one at a time, so their lengths may
 * disagree between calls; isValid() compares them before use. Replacing an array or recalculating
 * normals raises the version, while bounds change only through recalculateBounds() or clear().
 * Each mesh takes a fresh id when built and leaves it in a shared list when destroyed, which
 * takeReleasedIds() empties. The primitives write their arrays directly and finish by computing
 * their bounds.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// Ids count up from 1 and are not handed out again when a mesh goes, so a copy stored under an old
// id cannot be mistaken for a new mesh's.
std::atomic<uint64_t> g_nextMeshId{1};

std::vector<uint64_t>& releasedIds() {
    static std::vector<uint64_t> ids;
    return ids;
}

// Adds a face of four corners (clockwise seen from the front) with a flat normal.
void addFace(std::vector<Vector3>& v, std::vector<Vector3>& n, std::vector<Vector2>& uv, std::vector<uint32_t>& t,
             const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& normal) {
    // Taken before the corners are added, so the indices point at this face's own four. For a
    // second face base is 4, giving triangles 4, 5, 6 and 4, 6, 7.
    const auto base = static_cast<uint32_t>(v.size());
    v.insert(v.end(), {a, b, c, d});
    n.insert(n.end(), {normal, normal, normal, normal});
    uv.insert(uv.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

Mesh::Mesh() : Mesh(std::string()) {}
Mesh::Mesh(std::string name) : m_name(std::move(name)), m_id(g_nextMeshId.fetch_add(1)) {}
Mesh::~Mesh() { releasedIds().push_back(m_id); }

std::vector<uint64_t> Mesh::takeReleasedIds() {
    std::vector<uint64_t> out;
    // The swap leaves the shared list empty, so an id is reported only once.
    out.swap(releasedIds());
    return out;
}

void Mesh::setVertices(std::vector<Vector3> vertices) { m_vertices = std::move(vertices); touch(); }
void Mesh::setNormals(std::vector<Vector3> normals) { m_normals = std::move(normals); touch(); }
void Mesh::setUv(std::vector<Vector2> uv) { m_uv = std::move(uv); touch(); }
void Mesh::setColors(std::vector<Color> colors) { m_colors = std::move(colors); touch(); }
void Mesh::setTriangles(std::vector<uint32_t> triangles) { m_triangles = std::move(triangles); touch(); }

void Mesh::assignVertices(std::span<const Vector3> v) { m_vertices.assign(v.begin(), v.end()); touch(); }
void Mesh::assignUv(std::span<const Vector2> v) { m_uv.assign(v.begin(), v.end()); touch(); }
void Mesh::assignColors(std::span<const Color> v) { m_colors.assign(v.begin(), v.end()); touch(); }
void Mesh::assignTriangles(std::span<const uint32_t> v) { m_triangles.assign(v.begin(), v.end()); touch(); }

// Bounds are reset here because setting vertices does not touch them; otherwise an emptied mesh
// would keep its old box.
void Mesh::clear() {
    m_vertices.clear();
    m_normals.clear();
    m_uv.clear();
    m_colors.clear();
    m_triangles.clear();
    m_bounds = {};
    touch();
}

// Stops at the first problem found. Empty normals, uv or colours pass because they are optional,
// and a mesh with no data at all is valid. Indices must be below the vertex count: with 4
// vertices, index 4 fails.
bool Mesh::isValid(std::string* why) const {
    auto fail = [why](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    const size_t n = m_vertices.size();
    if (m_triangles.size() % 3 != 0) return fail("the triangle list has " + std::to_string(m_triangles.size()) + " indices, not a multiple of 3");
    for (uint32_t index : m_triangles) {
        if (index >= n) return fail("a triangle uses vertex " + std::to_string(index) + " of " + std::to_string(n));
    }
    if (!m_normals.empty() && m_normals.size() != n) return fail(std::to_string(m_normals.size()) + " normals for " + std::to_string(n) + " vertices");
    if (!m_uv.empty() && m_uv.size() != n) return fail(std::to_string(m_uv.size()) + " uv for " + std::to_string(n) + " vertices");
    if (!m_colors.empty() && m_colors.size() != n) return fail(std::to_string(m_colors.size()) + " colours for " + std::to_string(n) + " vertices");
    return true;
}

bool Mesh::checkForDrawing() const {
    std::string why;
    if (isValid(&why)) return true;
    // The reported version starts at 0 and the mesh's at 1, so the first failure is logged. Later
    // calls still return false but stay quiet until a change raises the version.
    if (m_reportedVersion != m_version) {
        m_reportedVersion = m_version;
        Log::error("Mesh \"" + m_name + "\" is not drawn: " + why);
    }
    return false;
}

void Mesh::recalculateNormals() {
    // The loop below indexes vertices without checks, so a bad index must be turned away first.
    if (!isValid()) return;
    // Into the mesh's own buffer: a mesh rewritten every frame allocates nothing.
    std::vector<Vector3>& normals = m_normals;
    normals.assign(m_vertices.size(), Vector3(0.0f));
    for (size_t i = 0; i + 2 < m_triangles.size(); i += 3) {
        const uint32_t a = m_triangles[i], b = m_triangles[i + 1], c = m_triangles[i + 2];
        // Left-handed: a clockwise triangle seen from the front has its normal toward the viewer.
        const Vector3 face = glm::cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
        // The cross product is left unnormalised: its length is twice the triangle's area, so
        // larger triangles weigh more in the sum. For (0,0,0), (0,1,0), (1,1,0) it is (0,0,-1).
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& normal : normals) {
        const float len = glm::length(normal);
        // A vertex used by no triangle, or only by ones without area, has length 0 and keeps a
        // zero normal instead of dividing by zero.
        normal = len > 0.0f ? normal / len : Vector3(0.0f);
    }
    touch();
}

void Mesh::recalculateBounds() {
    if (m_vertices.empty()) {
        m_bounds = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it. Corners at 2 and 6 on an axis give centre 4 and size 4.
    Vector3 lo = m_vertices.front(), hi = m_vertices.front();
    for (const Vector3& v : m_vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    m_bounds = Bounds{(lo + hi) * 0.5f, hi - lo};
}

// Corners are not shared between faces, as each needs its own normal and uv: 6 faces of 4 give 24
// vertices and 12 triangles.
std::shared_ptr<Mesh> Mesh::cube() {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;
    const float h = 0.5f;
    // Each face: corners clockwise as seen from outside.
    addFace(v, n, uv, t, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});  // front (-Z)
    addFace(v, n, uv, t, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});      // back (+Z)
    addFace(v, n, uv, t, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});  // left
    addFace(v, n, uv, t, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});      // right
    addFace(v, n, uv, t, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});      // top
    addFace(v, n, uv, t, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});  // bottom
    auto mesh = std::make_shared<Mesh>("Cube");
    mesh->m_vertices = std::move(v);
    mesh->m_normals = std::move(n);
    mesh->m_uv = std::move(uv);
    mesh->m_triangles = std::move(t);
    mesh->recalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::sphere(int32_t segments, int32_t rings) {
    // Fewer than 3 segments or 2 rings would enclose no volume, so smaller arguments, negative
    // ones included, are raised.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto mesh = std::make_shared<Mesh>("Sphere");
    const float pi = std::numbers::pi_v<float>;
    for (int32_t r = 0; r <= rings; ++r) {
        const float phi = pi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
        // The last column repeats the first one's position with u = 1 instead of 0, so the texture
        // does not run backwards across the seam. The defaults give 25 × 17 = 425 vertices.
        for (int32_t s = 0; s <= segments; ++s) {
            const float theta = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 dir(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            mesh->m_vertices.push_back(dir * 0.5f);
            mesh->m_normals.push_back(dir);
            mesh->m_uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments), 1.0f - static_cast<float>(r) / static_cast<float>(rings));
        }
    }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // Here a is on the upper ring and b straight below it. With 24 segments, r = 1 and s =
            // 2 give a = 27 and b = 52.
            const uint32_t a = r * stride + s, b = a + stride;
            // Clockwise seen from outside.
            mesh->m_triangles.insert(mesh->m_triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    mesh->recalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::cylinder(int32_t segments) {
    segments = std::max(segments, 3);
    auto mesh = std::make_shared<Mesh>("Cylinder");
    auto& v = mesh->m_vertices;
    auto& n = mesh->m_normals;
    auto& uv = mesh->m_uv;
    auto& t = mesh->m_triangles;
    const float pi = std::numbers::pi_v<float>;
    for (int32_t s = 0; s <= segments; ++s) {
        const float theta = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
        const Vector3 dir(std::cos(theta), 0.0f, std::sin(theta));
        // Side vertices go in as pairs, bottom then top, so step s owns indices 2s and 2s + 1. The
        // triangle loop relies on that order.
        v.push_back(dir * 0.5f + Vector3(0, -1, 0));
        v.push_back(dir * 0.5f + Vector3(0, 1, 0));
        n.push_back(dir);
        n.push_back(dir);
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        uv.emplace_back(u, 0.0f);
        uv.emplace_back(u, 1.0f);
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        const uint32_t a = 2 * s;
        t.insert(t.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? -1.0f : 1.0f;
        const Vector3 normal(0, y, 0);
        // Caps get vertices of their own because their normals point along Y, while the side's
        // point outwards. The centre comes first, and its rim follows from centre + 1.
        const auto centre = static_cast<uint32_t>(v.size());
        v.emplace_back(0, y, 0);
        n.push_back(normal);
        uv.emplace_back(0.5f, 0.5f);
        for (int32_t s = 0; s <= segments; ++s) {
            const float theta = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            v.emplace_back(0.5f * std::cos(theta), y, 0.5f * std::sin(theta));
            n.push_back(normal);
            uv.emplace_back(0.5f + 0.5f * std::cos(theta), 0.5f + 0.5f * std::sin(theta));
        }
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t a = centre + 1 + s;
            // The same rim order looks reversed from the other end, so the top cap swaps two
            // indices to face up while the bottom faces down.
            if (cap == 0) {
                t.insert(t.end(), {centre, a, a + 1});
            } else {
                t.insert(t.end(), {centre, a + 1, a});
            }
        }
    }
    mesh->recalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::plane(int32_t cells) {
    cells = std::max(cells, 1);
    auto mesh = std::make_shared<Mesh>("Plane");
    const auto stride = static_cast<uint32_t>(cells + 1);
    for (int32_t z = 0; z <= cells; ++z) {
        for (int32_t x = 0; x <= cells; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(cells);
            const float w = static_cast<float>(z) / static_cast<float>(cells);
            // Maps 0..1 to -5..5, so more cells make a finer grid but not a larger plane.
            mesh->m_vertices.emplace_back(10.0f * u - 5.0f, 0.0f, 10.0f * w - 5.0f);
            mesh->m_normals.emplace_back(0, 1, 0);
            mesh->m_uv.emplace_back(u, w);
        }
    }
    for (uint32_t z = 0; z < static_cast<uint32_t>(cells); ++z) {
        for (uint32_t x = 0; x < static_cast<uint32_t>(cells); ++x) {
            // With 10 cells the stride is 11, so z = 2 and x = 3 give a = 25 and b = 36, the
            // vertex one row further along +Z.
            const uint32_t a = z * stride + x, b = a + stride;
            mesh->m_triangles.insert(mesh->m_triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    }
    mesh->recalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::quad() {
    auto mesh = std::make_shared<Mesh>("Quad");
    mesh->m_vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    // All four corners share the normal toward -Z, matching the clockwise order of the triangles
    // below.
    mesh->m_normals.assign(4, Vector3(0, 0, -1));
    mesh->m_uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh->m_triangles = {0, 1, 2, 0, 2, 3};
    mesh->recalculateBounds();
    return mesh;
}

}  // namespace engine
