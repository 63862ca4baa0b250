#pragma once
// The grid of track objects: 16 cells per row over the same square as the node grid. Loading a
// road graph creates it empty; the track objects fill it as they are placed. An object is filed
// under the cell of its position when it is added and stays there (moving objects are not
// re-filed); the search gives the objects of the 3 × 3 cells around a position.
//
//   space.addRaceObject(obstacle);
//   std::vector<GameRaceObjectBase*> near;           // kept by the caller, reused
//   space.findRaceObjects(carPosition, near);        // allocates nothing once near has grown

#include "race/track/GameRaceObjectBase.h"

#include "engine/core/Types.h"

#include <cstdint>
#include <map>
#include <vector>

class GameRaceObjectSpaceCell {
public:
    std::vector<GameRaceObjectBase*> m_raceObjects;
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

    // Appends the object to the cell of its position, creating the cell. Nothing (false) for
    // a null object or a position off the grid.
    bool addRaceObject(GameRaceObjectBase* raceObject);
    // Removes the first occurrence of the object from the cell of its current position, when
    // that cell exists; false when it was not there.
    bool removeRaceObject(GameRaceObjectBase* raceObject);
    // Clears `out`, then appends the objects of the 3 × 3 cells around the position's cell:
    // columns cx − 1 to cx + 1 in the outer loop, rows cz − 1 to cz + 1 in the inner, each
    // cell's objects in insertion order. The neighbours' keys are plain index arithmetic, so
    // from column 0 the search also reads the last column of the row before, and from the last
    // column the first column of the row after. Nothing from a position off the grid.
    void findRaceObjects(const engine::Vector3& position, std::vector<GameRaceObjectBase*>& out) const;
    // The same in a new list.
    std::vector<GameRaceObjectBase*> findRaceObjects(const engine::Vector3& position) const;

    int32_t cellSize() const { return m_cellSize; }
    int32_t cellWidth() const { return m_cellWidth; }
    const std::map<int64_t, GameRaceObjectSpaceCell>& cells() const { return m_cells; }

private:
    int32_t m_cellSize = 0;
    int32_t m_cellWidth = kCellWidth;
    std::map<int64_t, GameRaceObjectSpaceCell> m_cells;
};
