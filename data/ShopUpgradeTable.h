#pragma once
// The goods of the upgrade-material shop (key ShopUpgrade).

#include "data/Table.h"
#include "data/eCurrency.h"

#include <cstdint>

class ShopUpgradeRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_itemId = toInt(cells, i);
        m_count = toInt(cells, i);
        m_priceType = static_cast<eCurrency>(toInt(cells, i));
        m_priceValue = toInt(cells, i);
        m_iconSpriteId = toInt(cells, i);
    }

    int32_t itemId() const { return m_itemId; }
    int32_t count() const { return m_count; }
    eCurrency priceType() const { return m_priceType; }
    int32_t priceValue() const { return m_priceValue; }
    int32_t iconSpriteId() const { return m_iconSpriteId; }

    int32_t m_itemId = 0;  // the item sold
    int32_t m_count = 0;   // how many one purchase gives
    eCurrency m_priceType = eCurrency::None;
    int32_t m_priceValue = 0;
    int32_t m_iconSpriteId = 0;

    KH_FIELDS_WITH_BASE(ShopUpgradeRow, TableRow, m_itemId, m_count, m_priceType, m_priceValue, m_iconSpriteId)
};

class ShopUpgradeTable : public Table<ShopUpgradeRow> {
public:
    // The first row selling the item; none when none.
    const ShopUpgradeRow* findRowByItemId(int32_t itemId) const {
        return findRowLinq([&](const ShopUpgradeRow& row) { return row.m_itemId == itemId; });
    }
};
