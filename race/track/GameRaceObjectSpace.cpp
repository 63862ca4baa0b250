/*
 * Files track objects in a sparse map of square cells, so that a search reads nine cells instead
 * of the whole track. Adding, removing and searching turn a position into a cell key with the same
 * cell size and row width, so initialize has to run first. The cells hold plain pointers and own
 * nothing: an object must be removed before it is destroyed.
 */
#include "race/track/GameRaceObjectSpace.h"

#include "race/track/RoadGrid.h"

#include <algorithm>

void GameRaceObjectSpace::initialize(int32_t spaceSize, int32_t cellWidth) {
    m_cellWidth = cellWidth;
    // The remainder is dropped: a space of 1000 over 16 cells gives 62, so a row spans 992.
    m_cellSize = cellWidth > 0 ? spaceSize / cellWidth : 0;
    m_cells.clear();
}

bool GameRaceObjectSpace::getCoord(const engine::Vector3& position, int32_t& index_x, int32_t& index_z) const {
    return road_grid::getCoord(position, m_cellSize, m_cellWidth, index_x, index_z);
}

int64_t GameRaceObjectSpace::calcCellIndex(const engine::Vector3& position) const {
    return road_grid::calcCellIndex(position, m_cellSize, m_cellWidth);
}

bool GameRaceObjectSpace::addRaceObject(GameRaceObjectBase* raceObject) {
    if (!raceObject) return false;
    const int64_t index = calcCellIndex(raceObject->raceObjectPosition());
    if (index < 0) return false;
    // Duplicates are not checked: an object added twice is found twice and needs two removals.
    m_cells[index].m_raceObjects.push_back(raceObject);
    return true;
}

bool GameRaceObjectSpace::removeRaceObject(GameRaceObjectBase* raceObject) {
    if (!raceObject) return false;
    const int64_t index = calcCellIndex(raceObject->raceObjectPosition());
    auto cell = index < 0 ? m_cells.end() : m_cells.find(index);
    if (cell == m_cells.end()) return false;
    auto& list = cell->second.m_raceObjects;
    auto at = std::find(list.begin(), list.end(), raceObject);
    if (at == list.end()) return false;
    // Erasing in place keeps the insertion order that searches report.
    list.erase(at);
    return true;
}

void GameRaceObjectSpace::findRaceObjects(const engine::Vector3& position, std::vector<GameRaceObjectBase*>& out) const {
    out.clear();
    int32_t cx = 0;
    int32_t cz = 0;
    if (!getCoord(position, cx, cz)) return;
    for (int32_t x = cx - 1; x <= cx + 1; ++x) {
        for (int32_t z = cz - 1; z <= cz + 1; ++z) {
            // With 16 cells per row, column 2 and row 3 start at keys 33, 49 and 65. Using find
            // avoids creating empty cells.
            const auto cell = m_cells.find(getCellIndex(x, z));
            if (cell == m_cells.end()) continue;
            out.insert(out.end(), cell->second.m_raceObjects.begin(), cell->second.m_raceObjects.end());
        }
    }
}

std::vector<GameRaceObjectBase*> GameRaceObjectSpace::findRaceObjects(const engine::Vector3& position) const {
    std::vector<GameRaceObjectBase*> out;
    findRaceObjects(position, out);
    return out;
}
