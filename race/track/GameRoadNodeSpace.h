#pragma once
// The uniform grid that finds the road node a world position lies on. Each cell lists the
// nodes whose patch of road touches it; a query answers the cell's node nearest to the cell's
// centre within the height band of the race road settings (18 by default), and keeps the
// answer per car until the car enters another cell.
//
//   const GameRoadPathNode* node = space.findNode(carPosition, car.suid(), isComputerCar);
//
// Cell index = column + row × m_cellWidth, column and row being x and z over m_cellSize
// truncated toward zero (so both sides of x = 0 share column 0 and both sides of z = 0 row 0).
// A position whose column lies outside 0 to m_cellWidth − 1 or whose row is negative, and a
// position that is not finite, is off the grid: no node, rather than a cell of another row.

#include "race/track/GameRoadPathNode.h"

#include "foundation/Fields.h"

#include "engine/core/Types.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class GameRoadPaths;

class GameRoadNodeSpaceCell {
public:
    GameRoadNodeSpaceCell() = default;
    GameRoadNodeSpaceCell(int64_t index, const std::vector<int32_t>& nodeIds) : m_index(index), m_nodeIds(nodeIds) {}

    int64_t index() const { return m_index; }
    const std::vector<int32_t>& nodeIds() const { return m_nodeIds; }
    const engine::Vector3& position() const { return m_position; }

    // Both compute the cell's centre from its index (integer arithmetic, the half rounded down).
    void initialize(int32_t cellSize, int32_t cellWidth) { setPosition(cellSize, cellWidth); }
    void setPosition(int32_t cellSize, int32_t cellWidth);
    // Row = index / cellWidth truncated toward zero, column = index − row × cellWidth.
    static void getCoord(int64_t index, int32_t cellWidth, int64_t& index_x, int64_t& index_z);

    // Of the listed nodes within the height band (and, when asked, off the car's branches not
    // taken), the one nearest to the cell's centre in XZ; the first of equals wins.
    const GameRoadPathNode* findNode(const GameRoadPaths& paths, int32_t carSuid, float carPositionY,
                                     bool isAutoSteerExceptionPathCheck) const;

    int64_t m_index = 0;
    std::vector<int32_t> m_nodeIds;

    KH_FIELDS(GameRoadNodeSpaceCell, m_index, m_nodeIds)

private:
    engine::Vector3 m_position{0.0f};
};

class GameRoadNodeSpace {
public:
    // The last answer for one car.
    struct FindNodeBuffer {
        int64_t cellIndex = -1;
        const GameRoadPathNode* node = nullptr;
    };

    // Builds the cell map (cell centres computed) over the graph whose node ids the cells name.
    // The object must stay where it is from then on.
    void initialize(const GameRoadPaths& paths);

    const GameRoadPathNode* findNode(const engine::Vector3& position, int32_t carSuid,
                                     bool isAutoSteerExceptionPathCheck);

    // Column and row of a position; false (both left 0) when the position is off the grid.
    bool getCoord(const engine::Vector3& position, int32_t& index_x, int32_t& index_z) const;
    int64_t getCellIndex(int32_t index_x, int32_t index_z) const {
        return static_cast<int64_t>(index_x) + static_cast<int64_t>(index_z) * m_cellWidth;
    }
    // -1 for a position off the grid.
    int64_t calcCellIndex(const engine::Vector3& position) const;
    // m_cellWidth × m_cellSize: the edge of the grid's square.
    int32_t totalSize() const { return m_cellWidth * m_cellSize; }
    void addCell(const GameRoadNodeSpaceCell& cell);
    const GameRoadNodeSpaceCell* findCell(int64_t index) const;
    // Null for a suid below 0; otherwise the car's buffer, created on first use.
    FindNodeBuffer* getFindNodeBuffer(int32_t carSuid);

    int32_t cellWidth() const { return m_cellWidth; }
    int32_t cellSize() const { return m_cellSize; }
    const std::vector<GameRoadNodeSpaceCell>& cells() const { return m_cells; }

    int32_t m_cellWidth = 0;
    int32_t m_cellSize = 0;
    std::vector<GameRoadNodeSpaceCell> m_cells;

    KH_FIELDS(GameRoadNodeSpace, m_cellWidth, m_cellSize, m_cells)

private:
    const GameRoadPaths* m_paths = nullptr;
    std::unordered_map<int32_t, FindNodeBuffer> m_findNodeBuffers;
    std::unordered_map<int64_t, GameRoadNodeSpaceCell*> m_dicCells;
};
