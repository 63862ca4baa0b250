#pragma once
// The random sale percentages of the shop categories (key ShopSale).

#include "data/Table.h"
#include "data/eShopCategory.h"

#include "foundation/ProbabilityHelper.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ShopSaleRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_shopCategory = static_cast<eShopCategory>(toInt(cells, i));
        m_salePercent = toInt(cells, i);
        m_probability = toFloat(cells, i);
    }

    eShopCategory shopCategory() const { return m_shopCategory; }
    int32_t salePercent() const { return m_salePercent; }
    float probability() const { return m_probability; }

    eShopCategory m_shopCategory = eShopCategory::None;
    int32_t m_salePercent = 0;  // 0 for none
    float m_probability = 0.0f;  // weight among the rows of the category

    KH_FIELDS_WITH_BASE(ShopSaleRow, TableRow, m_shopCategory, m_salePercent, m_probability)
};

class ShopSaleTable : public Table<ShopSaleRow> {
public:
    // A sale percent of the category: one of its rows drawn by weight (entries numbered in file
    // order); 0 for a category without rows. When no row weighs above 0, every row of the
    // category is as likely.
    int32_t getSalePercent(eShopCategory shopCategory) const {
        const std::vector<const ShopSaleRow*> rows =
            findRowsLinq([&](const ShopSaleRow& row) { return row.m_shopCategory == shopCategory; });
        if (rows.empty()) return 0;
        KorvaneHelper::ProbabilityHelper::Selector selector;
        for (size_t k = 0; k < rows.size(); ++k) selector.add(static_cast<int32_t>(k), rows[k]->m_probability);
        const int32_t index = selector.selectId();
        if (index < 0 || static_cast<size_t>(index) >= rows.size()) return 0;
        return rows[static_cast<size_t>(index)]->m_salePercent;
    }
};
