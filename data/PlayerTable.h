#pragma once
// The player levels (key Player): one row per level, its id equal to the level.

#include "data/Table.h"

#include <cstdint>

class PlayerRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_level = toInt(cells, i);
        m_maxExp = toInt(cells, i);
        m_rewardId = toInt(cells, i);
        m_nextId = toInt(cells, i);
    }

    int32_t level() const { return m_level; }
    int32_t maxExp() const { return m_maxExp; }
    int32_t rewardId() const { return m_rewardId; }
    int32_t nextId() const { return m_nextId; }

    int32_t m_level = 0;
    int32_t m_maxExp = 0;    // experience needed to leave the level
    int32_t m_rewardId = 0;  // reward granted on reaching the level
    int32_t m_nextId = 0;    // the level that follows, 0 at the top

    KH_FIELDS_WITH_BASE(PlayerRow, TableRow, m_level, m_maxExp, m_rewardId, m_nextId)
};

class PlayerTable : public Table<PlayerRow> {
public:
    // The first row of that level; none when none.
    const PlayerRow* getRowByLevel(int32_t level) const {
        return findRowLinq([&](const PlayerRow& row) { return row.m_level == level; });
    }
};
