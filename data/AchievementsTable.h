#pragma once
// The achievements (key Achievements): a mission with its values and reward, and the
// achievement that follows once it is received.

#include "data/Table.h"

#include "foundation/IdValue.h"

#include <cstdint>

class AchievementsRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_idValue2 = toIdValueD2(cells, i);
        m_rewardId = toInt(cells, i);
        m_nextId = toInt(cells, i);
    }

    const KorvaneHelper::IdValueD2& idValue2() const { return m_idValue2; }
    int32_t rewardId() const { return m_rewardId; }
    int32_t nextId() const { return m_nextId; }

    KorvaneHelper::IdValueD2 m_idValue2;  // three cells: mission id, value01, value02
    int32_t m_rewardId = 0;
    int32_t m_nextId = 0;  // the achievement that follows once received, 0 for none

    KH_FIELDS_WITH_BASE(AchievementsRow, TableRow, m_idValue2, m_rewardId, m_nextId)
};

class AchievementsTable : public Table<AchievementsRow> {};
