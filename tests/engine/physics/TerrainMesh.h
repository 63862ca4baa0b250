#pragma once
// A bumpy square of ground as a triangle mesh: cells × cells quads of two triangles each.

#include "engine/core/Types.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace physics_test {

struct TerrainMesh {
    std::vector<engine::Vector3> vertices;
    std::vector<int32_t> indices;
};

inline TerrainMesh makeTerrain(int cells, float size) {
    TerrainMesh m;
    const float step = size / static_cast<float>(cells);
    const float half = size * 0.5f;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            const float px = -half + step * static_cast<float>(x);
            const float pz = -half + step * static_cast<float>(z);
            m.vertices.emplace_back(px, 0.3f * std::sin(px * 0.7f) * std::cos(pz * 0.5f), pz);
        }
    }
    const int row = cells + 1;
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            const int i = z * row + x;
            m.indices.insert(m.indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    }
    return m;
}

}  // namespace physics_test
