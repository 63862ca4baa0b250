#pragma once
// The grade percentages of the card-pack draw (key ItemRandType): per draw group and item
// main type, the weight every eligible item of each grade 1 to 6 carries.

#include "data/ItemEnums.h"
#include "data/Table.h"

#include "foundation/Logx.h"

#include <cstdint>
#include <vector>

class ItemRandTypeRow : public TableRow {
public:
    static constexpr int32_t kGradeCount = 6;

    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_itemRandGroupId = toInt(cells, i);
        m_itemMainType = static_cast<eItem>(toInt(cells, i));
        m_gradePercentages.clear();
        for (int32_t grade = 1; grade <= kGradeCount; ++grade) m_gradePercentages.push_back(toDecimal(cells, i));
    }

    int32_t itemRandGroupId() const { return m_itemRandGroupId; }
    eItem itemMainType() const { return m_itemMainType; }
    const std::vector<KorvaneHelper::Decimal>& gradePercentages() const { return m_gradePercentages; }

    // The percentage of the grade (grade 1 the first cell). A grade below 1 or past the
    // entries asserts "Invalid grade GRADE" and gives 0.
    KorvaneHelper::Decimal getGradePercentage(int32_t grade) const {
        if (grade < 1 || grade > static_cast<int32_t>(m_gradePercentages.size())) {
            KorvaneHelper::Logx::assert_(false, "Invalid grade {0}", grade);
            return {};
        }
        return m_gradePercentages[static_cast<size_t>(grade - 1)];
    }

    int32_t m_itemRandGroupId = 0;
    eItem m_itemMainType{};
    std::vector<KorvaneHelper::Decimal> m_gradePercentages;  // grades 1 to 6, always six

    KH_FIELDS_WITH_BASE(ItemRandTypeRow, TableRow, m_itemRandGroupId, m_itemMainType, m_gradePercentages)
};

class ItemRandTypeTable : public Table<ItemRandTypeRow> {
public:
    // The first row of that draw group and item main type; none when none.
    const ItemRandTypeRow* findRow(eItem itemType, int32_t itemRandGroupId) const {
        return findRowLinq([&](const ItemRandTypeRow& row) {
            return row.m_itemRandGroupId == itemRandGroupId && row.m_itemMainType == itemType;
        });
    }
    // That row's percentage of the grade; 0 when there is no row.
    KorvaneHelper::Decimal findProbability(eItem itemType, int32_t itemRandGroupId, int32_t grade) const {
        const ItemRandTypeRow* row = findRow(itemType, itemRandGroupId);
        return row ? row->getGradePercentage(grade) : KorvaneHelper::Decimal();
    }
};
