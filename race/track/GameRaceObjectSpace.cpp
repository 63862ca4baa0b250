#include "race/track/GameRaceObjectSpace.h"

#include "race/track/RoadGrid.h"

void GameRaceObjectSpace::initialize(int32_t spaceSize, int32_t cellWidth) {
    m_cellWidth = cellWidth;
    m_cellSize = cellWidth > 0 ? spaceSize / cellWidth : 0;
    m_cells.clear();
}

bool GameRaceObjectSpace::getCoord(const engine::Vector3& position, int32_t& index_x, int32_t& index_z) const {
    return road_grid::getCoord(position, m_cellSize, m_cellWidth, index_x, index_z);
}

int64_t GameRaceObjectSpace::calcCellIndex(const engine::Vector3& position) const {
    return road_grid::calcCellIndex(position, m_cellSize, m_cellWidth);
}
