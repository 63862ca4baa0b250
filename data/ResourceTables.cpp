/*
 * Fills the folder, resource and pool rows from table cells; each parse lets the base row take its
 * cells first, then reads its own in column order.
 */
#include "data/ResourceTables.h"

void PathRow::parse(TableCells cells, int32_t& i) {
    TableRow::parse(cells, i);
    m_path = toString(cells, i);
}

void ResourceRow::parse(TableCells cells, int32_t& i) {
    TableRow::parse(cells, i);
    m_filename = toString(cells, i);
    m_pathId = toInt(cells, i);
    m_poolId = toInt(cells, i);
}

void PoolRow::parse(TableCells cells, int32_t& i) {
    TableRow::parse(cells, i);
    m_initCount = toInt(cells, i);
    m_maxCount = toInt(cells, i);
    m_isUI = toBool(cells, i);
    m_isAsync = toBool(cells, i);
    m_reallocateCount = toInt(cells, i);
    m_isPreload = toBool(cells, i);
}
