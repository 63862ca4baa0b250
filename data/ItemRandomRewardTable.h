#pragma once
// The random items (key ItemRandomReward): the row id is the random item's item id; opening
// one draws a card from its draw group.

#include "data/Table.h"

#include <cstdint>

// Kinds of random items.
enum class eRandomItem : int32_t { CarCard = 1, Parts = 2 };

class ItemRandomRewardRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_subType = static_cast<eRandomItem>(toInt(cells, i));
        m_itemRandGroupId = toInt(cells, i);
        m_gradeMiniCardIconId = toInt(cells, i);
    }

    eRandomItem subType() const { return m_subType; }
    int32_t itemRandGroupId() const { return m_itemRandGroupId; }
    int32_t gradeMiniCardIconId() const { return m_gradeMiniCardIconId; }

    eRandomItem m_subType{};
    int32_t m_itemRandGroupId = 0;  // the draw group
    int32_t m_gradeMiniCardIconId = 0;

    KH_FIELDS_WITH_BASE(ItemRandomRewardRow, TableRow, m_subType, m_itemRandGroupId, m_gradeMiniCardIconId)
};

class ItemRandomRewardTable : public Table<ItemRandomRewardRow> {};
