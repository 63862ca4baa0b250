#pragma once
// The possible counts of a drawn item (key ItemTypeGradeRand): per reward type, item type and
// grade, weighted counts.

#include "data/ItemEnums.h"
#include "data/Table.h"

#include "foundation/MinMax.h"

#include <cstdint>

class ItemTypeGradeRandRow : public TableRow {
public:
    enum class eRewardType : int32_t { CardPack = 1, Random = 2 };

    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_rewardType = static_cast<eRewardType>(toInt(cells, i));
        m_itemType = static_cast<eItem>(toInt(cells, i));
        m_itemGrade = toInt(cells, i);
        m_itemCount = toInt(cells, i);
        m_randPercentage = toFloat(cells, i);
    }

    eRewardType rewardType() const { return m_rewardType; }
    eItem itemType() const { return m_itemType; }
    int32_t itemGrade() const { return m_itemGrade; }
    int32_t itemCount() const { return m_itemCount; }
    float randPercentage() const { return m_randPercentage; }

    eRewardType m_rewardType{};
    eItem m_itemType{};
    int32_t m_itemGrade = 0;
    int32_t m_itemCount = 0;
    float m_randPercentage = 0.0f;  // a weight

    KH_FIELDS_WITH_BASE(ItemTypeGradeRandRow, TableRow, m_rewardType, m_itemType, m_itemGrade, m_itemCount,
                        m_randPercentage)
};

class ItemTypeGradeRandTable : public Table<ItemTypeGradeRandRow> {
public:
    // A weighted count for a drawn item: among the rows of the reward type (Random for items
    // of main type Random, CardPack for the others), item type and grade whose count is at
    // most itemCounts.max, one chosen by weight (uniformly when no row weighs anything). No
    // such row logs "Failed find ItemTypeGradeRand Count TYPE, GRADE" and gives 0.
    int32_t getCount(eItem itemType, int32_t itemGrade, const KorvaneHelper::iMinMax& itemCounts) const;
};
