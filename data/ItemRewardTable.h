#pragma once
// Fixed rewards (key ItemReward): one item and a count, read by row id.

#include "data/Table.h"

#include <cstdint>

class ItemRewardRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_itemId = toInt(cells, i);
        m_itemCount = toInt(cells, i);
    }

    int32_t itemId() const { return m_itemId; }
    int32_t itemCount() const { return m_itemCount; }

    int32_t m_itemId = 0;
    int32_t m_itemCount = 0;

    KH_FIELDS_WITH_BASE(ItemRewardRow, TableRow, m_itemId, m_itemCount)
};

class ItemRewardTable : public Table<ItemRewardRow> {};
