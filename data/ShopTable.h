#pragma once
// The goods of every shop category with their prices, stocks and cool times (key Shop).

#include "data/Table.h"
#include "data/eCurrency.h"
#include "data/eShopCategory.h"

#include "foundation/MinMax.h"

#include <cstdint>
#include <vector>

class ShopRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_shopCategory = static_cast<eShopCategory>(toInt(cells, i));
        m_descId = toInt(cells, i);
        m_itemId = toInt(cells, i);
        m_counts = toiMinMax(cells, ',', i);
        m_limitCount = toInt(cells, i);
        m_priceUpPercent = toInt(cells, i);
        m_uiSalePercent = toInt(cells, i);
        m_priceType = static_cast<eCurrency>(toInt(cells, i));
        m_priceValue = toInt(cells, i);
        m_coolTime = toInt(cells, i);
        m_userLevel = toInt(cells, i);
        m_isActive = toBool(cells, i);
        m_iconSpriteId = toInt(cells, i);
    }

    eShopCategory shopCategory() const { return m_shopCategory; }
    int32_t descId() const { return m_descId; }
    int32_t itemId() const { return m_itemId; }
    const KorvaneHelper::iMinMax& counts() const { return m_counts; }
    int32_t limitCount() const { return m_limitCount; }
    int32_t priceUpPercent() const { return m_priceUpPercent; }
    int32_t uiSalePercent() const { return m_uiSalePercent; }
    eCurrency priceType() const { return m_priceType; }
    int32_t priceValue() const { return m_priceValue; }
    int32_t coolTime() const { return m_coolTime; }
    int32_t userLevel() const { return m_userLevel; }
    bool isActive() const { return m_isActive; }
    int32_t iconSpriteId() const { return m_iconSpriteId; }

    eShopCategory m_shopCategory = eShopCategory::None;
    int32_t m_descId = 0;                // string id of the description
    int32_t m_itemId = 0;                // the item sold
    KorvaneHelper::iMinMax m_counts;     // one purchase gives a count drawn in [min, max]
    int32_t m_limitCount = 0;            // purchases per refresh (card packs: free packs); 0 or less unlimited
    int32_t m_priceUpPercent = 0;        // price increase per earlier purchase, in percent
    int32_t m_uiSalePercent = 0;         // the sale shown on the label
    eCurrency m_priceType = eCurrency::None;
    int32_t m_priceValue = 0;
    int32_t m_coolTime = 0;              // seconds before the next purchase; 0 or less none
    int32_t m_userLevel = 0;             // lowest player level offered to
    bool m_isActive = false;
    int32_t m_iconSpriteId = 0;

    KH_FIELDS_WITH_BASE(ShopRow, TableRow, m_shopCategory, m_descId, m_itemId, m_counts, m_limitCount,
                        m_priceUpPercent, m_uiSalePercent, m_priceType, m_priceValue, m_coolTime, m_userLevel,
                        m_isActive, m_iconSpriteId)
};

class ShopTable : public Table<ShopRow> {
public:
    // The active goods of the category that a player of `userLevel` is offered, in file order.
    std::vector<const ShopRow*> findRows(eShopCategory shopCategory, int32_t userLevel) const {
        return findRowsLinq([&](const ShopRow& row) {
            return row.m_isActive && row.m_userLevel <= userLevel && row.m_shopCategory == shopCategory;
        });
    }
    // The first good of the category selling the item; none when none.
    const ShopRow* findRowByItemId(eShopCategory shopCategory, int32_t itemId) const {
        return findRowLinq(
            [&](const ShopRow& row) { return row.m_shopCategory == shopCategory && row.m_itemId == itemId; });
    }
};
