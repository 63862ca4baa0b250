#include "data/AIBattleSpeedTable.h"

#include <algorithm>

void AIBattleSpeedTable::loadDone() {
    m_rowsByType.clear();
    // Descending id whatever the file order, so that a table authored out of order still
    // walks from the farthest step down.
    std::vector<int32_t> ids = getSortIds();
    std::reverse(ids.begin(), ids.end());
    for (int32_t id : ids) {
        const TableEntry* entry = findEntry(id);
        if (!entry) continue;
        const auto* row = static_cast<const AIBattleSpeedRow*>(entry->row.get());
        m_rowsByType[row->m_type].rows.push_back(row);
    }
}

bool AIBattleSpeedTable::getSpeedPercent(AIBattleSpeedRow::eType type, float sqrtDistance, float& speedPercent) const {
    speedPercent = 0.0f;
    const auto it = m_rowsByType.find(type);
    if (it == m_rowsByType.end()) return false;
    for (const AIBattleSpeedRow* row : it->second.rows) {
        if (row->m_sqrtDistance <= sqrtDistance) {
            speedPercent = row->m_speedPercent;
            return true;
        }
    }
    return false;
}
