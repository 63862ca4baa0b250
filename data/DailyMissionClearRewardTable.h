#pragma once
// The reward for clearing all daily missions, by the count the player holds of an item
// (key DailyMissionClearReward).

#include "data/Table.h"

#include "foundation/MinMax.h"

#include <cstdint>

class DailyMissionClearRewardRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_targetCarItemId = toInt(cells, i);
        m_targetCarExp = toiMinMax(cells, ',', i);
        m_rewardId = toInt(cells, i);
    }

    int32_t targetCarItemId() const { return m_targetCarItemId; }
    int32_t rewardId() const { return m_rewardId; }

    // Whether the count lies in the range, both ends included; a maximum of -1 leaves the
    // range open upwards.
    bool isInTergetCarExp(int32_t cardCount) const {
        return m_targetCarExp.isIn(cardCount) || (m_targetCarExp.max == -1 && cardCount >= m_targetCarExp.min);
    }

    int32_t m_targetCarItemId = 0;         // the item whose held count is tested
    KorvaneHelper::iMinMax m_targetCarExp;  // "min,max"; max -1 for no upper end
    int32_t m_rewardId = 0;

    KH_FIELDS_WITH_BASE(DailyMissionClearRewardRow, TableRow, m_targetCarItemId, m_targetCarExp, m_rewardId)
};

class DailyMissionClearRewardTable : public Table<DailyMissionClearRewardRow> {
public:
    // The reward of the first row whose range holds the count; 0 when none does.
    int32_t findRewardId(int32_t cardCount) const {
        const DailyMissionClearRewardRow* row =
            findRowLinq([&](const DailyMissionClearRewardRow& r) { return r.isInTergetCarExp(cardCount); });
        return row ? row->m_rewardId : 0;
    }
};
