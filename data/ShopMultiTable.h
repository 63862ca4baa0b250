#pragma once
// The goods of the league shop (key ShopMulti).

#include "data/Table.h"
#include "data/eCurrency.h"

#include <cstdint>

class ShopMultiRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_itemId = toInt(cells, i);
        m_itemCount = toInt(cells, i);
        m_itemPriceType = static_cast<eCurrency>(toInt(cells, i));
        m_itemPriceValue = toInt(cells, i);
        m_itemSpriteId = toInt(cells, i);
    }

    int32_t itemId() const { return m_itemId; }
    int32_t itemCount() const { return m_itemCount; }
    eCurrency itemPriceType() const { return m_itemPriceType; }
    int32_t itemPriceValue() const { return m_itemPriceValue; }
    int32_t itemSpriteId() const { return m_itemSpriteId; }

    int32_t m_itemId = 0;
    int32_t m_itemCount = 0;
    eCurrency m_itemPriceType = eCurrency::None;
    int32_t m_itemPriceValue = 0;
    int32_t m_itemSpriteId = 0;  // resource id of the good's picture

    KH_FIELDS_WITH_BASE(ShopMultiRow, TableRow, m_itemId, m_itemCount, m_itemPriceType, m_itemPriceValue,
                        m_itemSpriteId)
};

class ShopMultiTable : public Table<ShopMultiRow> {
public:
    // The first row with that id (the row a lookup by id gives, without the miss message);
    // none when none.
    const ShopMultiRow* findRow(int32_t id) const {
        return findRowLinq([&](const ShopMultiRow& row) { return row.m_id == id; });
    }
    // The first row selling the item; none when none.
    const ShopMultiRow* findRowByItemId(int32_t itemId) const {
        return findRowLinq([&](const ShopMultiRow& row) { return row.m_itemId == itemId; });
    }
};
