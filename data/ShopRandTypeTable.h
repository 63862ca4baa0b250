#pragma once
// The rules by which the refreshing shop categories pick their goods (key ShopRandType): how
// many goods a row puts on sale, the price types it allows in priority order, and the weights
// of the item grades it draws.

#include "data/Table.h"
#include "data/eCurrency.h"
#include "data/eShopCategory.h"

#include "foundation/ProbabilityHelper.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class ShopRandTypeRow : public TableRow {
public:
    static constexpr int32_t GradeCount = 6;

    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_shopCategory = static_cast<eShopCategory>(toInt(cells, i));
        m_sellItemCount = toInt(cells, i);
        m_sellPriceTypes = toList<eCurrency>(cells, ',', i);
        m_gradeProbabilities.clear();
        for (int32_t grade = 1; grade <= GradeCount; ++grade) m_gradeProbabilities.push_back(toFloat(cells, i));
    }

    eShopCategory shopCategory() const { return m_shopCategory; }
    int32_t sellItemCount() const { return m_sellItemCount; }

    // A new selector of the grades 1 to 6 whose weight is above 0, each under its weight.
    KorvaneHelper::ProbabilityHelper::Selector getGradeSelector() const {
        KorvaneHelper::ProbabilityHelper::Selector selector;
        for (size_t k = 0; k < m_gradeProbabilities.size(); ++k) {
            if (m_gradeProbabilities[k] > 0.0f) selector.add(static_cast<int32_t>(k) + 1, m_gradeProbabilities[k]);
        }
        return selector;
    }
    // Whether the row allows the price type.
    bool isValidPriceType(eCurrency priceType) const {
        return std::find(m_sellPriceTypes.begin(), m_sellPriceTypes.end(), priceType) != m_sellPriceTypes.end();
    }
    // Whether priceType01 comes before priceType02 in the allowed list (a type not in the
    // list counts as after every allowed one).
    bool isHighPriority(eCurrency priceType01, eCurrency priceType02) const {
        return priorityOf(priceType01) < priorityOf(priceType02);
    }

    eShopCategory m_shopCategory = eShopCategory::None;
    int32_t m_sellItemCount = 0;              // goods the row puts on sale
    std::vector<eCurrency> m_sellPriceTypes;  // allowed price types, the first the highest
    std::vector<float> m_gradeProbabilities;  // weights of grades 1 to 6, in grade order

    KH_FIELDS_WITH_BASE(ShopRandTypeRow, TableRow, m_shopCategory, m_sellItemCount, m_sellPriceTypes,
                        m_gradeProbabilities)

private:
    size_t priorityOf(eCurrency priceType) const {
        return static_cast<size_t>(std::find(m_sellPriceTypes.begin(), m_sellPriceTypes.end(), priceType) -
                                   m_sellPriceTypes.begin());
    }
};

class ShopRandTypeTable : public Table<ShopRandTypeRow> {
public:
    // Every row of the category, in file order.
    std::vector<const ShopRandTypeRow*> findRows(eShopCategory shopCategory) const {
        return findRowsLinq([&](const ShopRandTypeRow& row) { return row.m_shopCategory == shopCategory; });
    }
};
