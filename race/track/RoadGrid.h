#pragma once
// The cell coordinates shared by the node grid and the track-object grid: x and z over the
// cell size, truncated toward zero (both sides of x = 0 share column 0, of z = 0 row 0). A
// column outside 0 to cellWidth − 1, a negative row, a row past the 32-bit range and a
// position that is not finite are off the grid.

#include "engine/core/Types.h"

#include <cmath>
#include <cstdint>

namespace road_grid {

inline bool getCoord(const engine::Vector3& position, int32_t cellSize, int32_t cellWidth, int32_t& index_x,
                     int32_t& index_z) {
    index_x = 0;
    index_z = 0;
    if (cellSize <= 0 || cellWidth <= 0) return false;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return false;
    // Truncated in float first, so that no quotient outside the integers' range is converted.
    const float column = std::trunc(position.x / static_cast<float>(cellSize));
    const float row = std::trunc(position.z / static_cast<float>(cellSize));
    if (column < 0.0f || column > static_cast<float>(cellWidth - 1)) return false;
    if (row < 0.0f || row >= 2147483648.0f) return false;
    index_x = static_cast<int32_t>(column);
    index_z = static_cast<int32_t>(row);
    return true;
}

// Column + row × cellWidth; -1 off the grid.
inline int64_t calcCellIndex(const engine::Vector3& position, int32_t cellSize, int32_t cellWidth) {
    int32_t column = 0;
    int32_t row = 0;
    if (!getCoord(position, cellSize, cellWidth, column, row)) return -1;
    return static_cast<int64_t>(column) + static_cast<int64_t>(row) * cellWidth;
}

}  // namespace road_grid
