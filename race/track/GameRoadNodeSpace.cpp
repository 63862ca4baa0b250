/*
 * Finds the road node for a world position. The position gives a cell index, the index a cell, and
 * the cell picks among its own node ids; the answer is then buffered per car suid. m_dicCells
 * points into the m_cells vector, so it has to be rebuilt whenever that vector changes. Until
 * initialize has stored the paths, findNode returns null.
 */
#include "race/track/GameRoadNodeSpace.h"

#include "race/track/GameRoadPaths.h"
#include "race/track/RoadGrid.h"

#include "data/GameSettings.h"

#include <cmath>
#include <limits>

void GameRoadNodeSpaceCell::setPosition(int32_t cellSize, int32_t cellWidth) {
    int64_t column = 0;
    int64_t row = 0;
    // Index 35 with 16 cells per row is column 3, row 2; at cell size 100 its centre is (350,
    // 250).
    getCoord(m_index, cellWidth, column, row);
    const int64_t half = cellSize / 2;
    m_position = engine::Vector3(static_cast<float>(cellSize * column + half), 0.0f,
                                 static_cast<float>(cellSize * row + half));
}

void GameRoadNodeSpaceCell::getCoord(int64_t index, int32_t cellWidth, int64_t& index_x, int64_t& index_z) {
    if (cellWidth == 0) {
        index_x = 0;
        index_z = 0;
        return;
    }
    index_z = index / cellWidth;
    index_x = index - index_z * cellWidth;
}

// Nearness is measured from the cell's centre, not from the car, whose height alone takes part.
// That makes the answer independent of where in the cell the car is, which suits the per-car
// buffer. On a tie the earlier id wins.
const GameRoadPathNode* GameRoadNodeSpaceCell::findNode(const GameRoadPaths& paths, int32_t carSuid, float carPositionY,
                                                        bool isAutoSteerExceptionPathCheck) const {
    const float band = GameSettings::instance().race().road.layerHeightSpacing;
    const GameRoadPathNode* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const int32_t id : m_nodeIds) {
        const GameRoadPathNode* node = paths.findNode(id);
        if (!node) continue;
        if (isAutoSteerExceptionPathCheck && paths.isAutoSteerExceptionPath(carSuid, node->pathId())) continue;
        // Keeps apart roads that cross above one another; a difference equal to the band still
        // counts as the same level.
        if (std::fabs(node->position().y - carPositionY) > band) continue;
        const float dx = node->position().x - m_position.x;
        const float dz = node->position().z - m_position.z;
        const float distance = dx * dx + dz * dz;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = node;
        }
    }
    return best;
}

void GameRoadNodeSpace::initialize(const GameRoadPaths& paths) {
    m_paths = &paths;
    m_dicCells.clear();
    // The buffers hold nodes of the previous graph and must not outlive it.
    m_findNodeBuffers.clear();
    m_dicCells.reserve(m_cells.size());
    for (GameRoadNodeSpaceCell& cell : m_cells) {
        cell.initialize(m_cellSize, m_cellWidth);
        // When two cells share an index, the later one is the one found.
        m_dicCells[cell.m_index] = &cell;
    }
}

bool GameRoadNodeSpace::getCoord(const engine::Vector3& position, int32_t& index_x, int32_t& index_z) const {
    return road_grid::getCoord(position, m_cellSize, m_cellWidth, index_x, index_z);
}

int64_t GameRoadNodeSpace::calcCellIndex(const engine::Vector3& position) const {
    return road_grid::calcCellIndex(position, m_cellSize, m_cellWidth);
}

void GameRoadNodeSpace::addCell(const GameRoadNodeSpaceCell& cell) {
    m_cells.push_back(cell);
    // The vector may have moved its cells: map them again.
    m_dicCells.clear();
    for (GameRoadNodeSpaceCell& each : m_cells) {
        each.initialize(m_cellSize, m_cellWidth);
        m_dicCells[each.m_index] = &each;
    }
}

const GameRoadNodeSpaceCell* GameRoadNodeSpace::findCell(int64_t index) const {
    const auto it = m_dicCells.find(index);
    return it == m_dicCells.end() ? nullptr : it->second;
}

GameRoadNodeSpace::FindNodeBuffer* GameRoadNodeSpace::getFindNodeBuffer(int32_t carSuid) {
    // A negative suid means a search without a buffer.
    if (carSuid < 0) return nullptr;
    return &m_findNodeBuffers[carSuid];
}

const GameRoadPathNode* GameRoadNodeSpace::findNode(const engine::Vector3& position, int32_t carSuid,
                                                    bool isAutoSteerExceptionPathCheck) {
    FindNodeBuffer* buffer = getFindNodeBuffer(carSuid);
    const int64_t index = calcCellIndex(position);
    if (index < 0) return nullptr;
    // While the car stays in the same cell, the stored node is returned with no new height or path
    // check. A stored null is not reused, so a failed search is tried again on the next call.
    if (buffer && buffer->node && buffer->cellIndex == index) return buffer->node;
    const GameRoadNodeSpaceCell* cell = findCell(index);
    if (!cell || !m_paths) return nullptr;
    const GameRoadPathNode* node = cell->findNode(*m_paths, carSuid, position.y, isAutoSteerExceptionPathCheck);
    // A search from off the grid or from an index without a cell returns earlier and leaves the
    // buffer as it was.
    if (buffer) {
        buffer->cellIndex = index;
        buffer->node = node;
    }
    return node;
}
