#pragma once
// The daily missions (key DailyMission): each day the active rows whose minimum level the
// player has reached are grouped by mission id and one row of each group is drawn.

#include "data/Table.h"

#include "foundation/IdValue.h"

#include <cstdint>

class DailyMissionRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_userLevelMin = toInt(cells, i);
        m_idValue2 = toIdValueD2(cells, i);
        m_rewardId = toInt(cells, i);
        m_isActive = toBool(cells, i);
    }

    int32_t userLevelMin() const { return m_userLevelMin; }
    const KorvaneHelper::IdValueD2& idValue2() const { return m_idValue2; }
    int32_t rewardId() const { return m_rewardId; }
    bool isActive() const { return m_isActive; }

    int32_t m_userLevelMin = 0;           // lowest player level the row is drawn for
    KorvaneHelper::IdValueD2 m_idValue2;  // three cells: mission id, value01, value02
    int32_t m_rewardId = 0;
    bool m_isActive = false;

    KH_FIELDS_WITH_BASE(DailyMissionRow, TableRow, m_userLevelMin, m_idValue2, m_rewardId, m_isActive)
};

class DailyMissionTable : public Table<DailyMissionRow> {};
