#pragma once
// A triangle mesh: vertex positions with optional normals, texture coordinates and colours,
// and triangles as triples of vertex indices.
//
//   auto mesh = engine::Mesh::cube();                 // 1×1×1 around the origin
//   mesh->setVertices(v); mesh->setTriangles(t);
//   mesh->recalculateNormals(); mesh->recalculateBounds();
//
// A mesh whose triangles name a vertex it does not have, or whose uv or colour array is of
// another length than its vertices, is refused when drawn: an error, once per change, and
// no draw. Every change raises version(), for the driver's copy on the card.

#include "engine/core/Types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// An axis-aligned box: its centre and its full size.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 size{0.0f};

    Vector3 min() const { return center - size * 0.5f; }
    Vector3 max() const { return center + size * 0.5f; }
    Vector3 extents() const { return size * 0.5f; }
    bool operator==(const Bounds&) const = default;
};

class Mesh {
public:
    Mesh();
    explicit Mesh(std::string name);
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();

    const std::string& name() const { return m_name; }

    const std::vector<Vector3>& vertices() const { return m_vertices; }
    const std::vector<Vector3>& normals() const { return m_normals; }
    const std::vector<Vector2>& uv() const { return m_uv; }
    const std::vector<Color>& colors() const { return m_colors; }
    const std::vector<uint32_t>& triangles() const { return m_triangles; }
    int32_t vertexCount() const { return static_cast<int32_t>(m_vertices.size()); }
    int32_t triangleCount() const { return static_cast<int32_t>(m_triangles.size() / 3); }

    void setVertices(std::vector<Vector3> vertices);
    void setNormals(std::vector<Vector3> normals);
    void setUv(std::vector<Vector2> uv);
    void setColors(std::vector<Color> colors);
    void setTriangles(std::vector<uint32_t> triangles);
    void clear();
    // The same, copying into the buffers the mesh already has (no allocation once they are
    // large enough): for meshes rewritten often.
    void assignVertices(std::span<const Vector3> vertices);
    void assignUv(std::span<const Vector2> uv);
    void assignColors(std::span<const Color> colors);
    void assignTriangles(std::span<const uint32_t> triangles);

    // Smooth normals: each vertex gets the normalised sum of the area-weighted normals of the
    // triangles that use it (clockwise triangles face the viewer, left-handed). Nothing for an
    // invalid mesh.
    void recalculateNormals();
    // The box around the vertices (zero for no vertices).
    void recalculateBounds();
    const Bounds& bounds() const { return m_bounds; }

    // True when it can be drawn; otherwise `why` says what is wrong.
    bool isValid(std::string* why = nullptr) const;
    // As isValid, logging the reason once per version of the mesh.
    bool checkForDrawing() const;

    uint64_t meshId() const { return m_id; }
    uint64_t version() const { return m_version; }

    // Ids of meshes gone since the last call, for the driver to free their copies.
    static std::vector<uint64_t> takeReleasedIds();

    // Primitives, with normals, uv and bounds: a cube of side 1, a sphere of diameter 1, a
    // cylinder of diameter 1 and height 2, a plane of 10×10 facing up and a quad of 1×1
    // facing -Z (toward a camera that looks along +Z), all centred on the origin.
    static std::shared_ptr<Mesh> cube();
    static std::shared_ptr<Mesh> sphere(int32_t segments = 24, int32_t rings = 16);
    static std::shared_ptr<Mesh> cylinder(int32_t segments = 24);
    static std::shared_ptr<Mesh> plane(int32_t cells = 10);
    static std::shared_ptr<Mesh> quad();

private:
    void touch() { ++m_version; }

    std::string m_name;
    std::vector<Vector3> m_vertices;
    std::vector<Vector3> m_normals;
    std::vector<Vector2> m_uv;
    std::vector<Color> m_colors;
    std::vector<uint32_t> m_triangles;
    Bounds m_bounds;
    uint64_t m_id;
    uint64_t m_version = 1;
    mutable uint64_t m_reportedVersion = 0;
};

}  // namespace engine
