#pragma once
// A bumpy rectangle of ground as a triangle mesh, centred on the origin: cellsX × cellsZ quads
// of two triangles each. The bumps are 0.3 high; `bumpLength` stretches them along the ground
// (1: about 9 units from crest to crest along x).

#include "engine/core/Types.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace physics_test {

struct TerrainMesh {
    std::vector<engine::Vector3> vertices;
    std::vector<int32_t> indices;
};

inline TerrainMesh makeTerrain(int cellsX, int cellsZ, float cellSize, float bumpLength = 1.0f) {
    TerrainMesh m;
    const float halfX = cellSize * static_cast<float>(cellsX) * 0.5f;
    const float halfZ = cellSize * static_cast<float>(cellsZ) * 0.5f;
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            const float px = -halfX + cellSize * static_cast<float>(x);
            const float pz = -halfZ + cellSize * static_cast<float>(z);
            m.vertices.emplace_back(px, 0.3f * std::sin(px * 0.7f / bumpLength) * std::cos(pz * 0.5f / bumpLength), pz);
        }
    }
    const int row = cellsX + 1;
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            const int i = z * row + x;
            m.indices.insert(m.indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    }
    return m;
}

}  // namespace physics_test
