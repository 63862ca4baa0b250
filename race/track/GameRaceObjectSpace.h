#pragma once
// The grid of track objects: 16 cells per row over the same square as the node grid. Loading a
// road graph creates it empty; the track objects fill it as they are placed.

#include "engine/core/Types.h"

#include <cstdint>
#include <map>
#include <vector>

class GameRaceObject;

class GameRaceObjectSpaceCell {
public:
    std::vector<GameRaceObject*> m_raceObjects;
};

class GameRaceObjectSpace {
public:
    static constexpr int32_t kCellWidth = 16;

    // Cell size = spaceSize / cellWidth (integer division); the cells are emptied.
    void initialize(int32_t spaceSize, int32_t cellWidth);

    // Column and row of a position (x and z over the cell size, truncated toward zero); false
    // when the position is off the grid.
    bool getCoord(const engine::Vector3& position, int32_t& index_x, int32_t& index_z) const;
    int64_t getCellIndex(int32_t index_x, int32_t index_z) const {
        return static_cast<int64_t>(index_x) + static_cast<int64_t>(index_z) * m_cellWidth;
    }
    // -1 off the grid.
    int64_t calcCellIndex(const engine::Vector3& position) const;

    int32_t cellSize() const { return m_cellSize; }
    int32_t cellWidth() const { return m_cellWidth; }
    const std::map<int64_t, GameRaceObjectSpaceCell>& cells() const { return m_cells; }

private:
    int32_t m_cellSize = 0;
    int32_t m_cellWidth = kCellWidth;
    std::map<int64_t, GameRaceObjectSpaceCell> m_cells;
};
