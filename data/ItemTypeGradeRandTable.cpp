/*
 * Chooses how many of a drawn item to give: filters the rows by reward type, item type, grade and
 * largest count, then lets a Selector pick one by weight.
 */
#include "data/ItemTypeGradeRandTable.h"

#include "foundation/Logx.h"
#include "foundation/ProbabilityHelper.h"
#include "foundation/SystemHelper.h"

#include "engine/core/Random.h"

#include <string>

using KorvaneHelper::Logx;
using KorvaneHelper::ProbabilityHelper;

int32_t ItemTypeGradeRandTable::getCount(eItem itemType, int32_t itemGrade, const KorvaneHelper::iMinMax& itemCounts) const {
    using eRewardType = ItemTypeGradeRandRow::eRewardType;
    const eRewardType rewardType = itemType == eItem::Random ? eRewardType::Random : eRewardType::CardPack;
    const std::vector<const ItemTypeGradeRandRow*> rows = findRowsLinq([&](const ItemTypeGradeRandRow& row) {
        // With a maximum of 5, rows counting 1, 5 and 10 leave 1 and 5 to choose from.
        return row.m_rewardType == rewardType && row.m_itemType == itemType && row.m_itemGrade == itemGrade &&
               row.m_itemCount <= itemCounts.max;
    });
    if (rows.empty()) {
        // The check avoids looking up the enum name when the logger is off.
        if (Logx::isActive()) Logx::error("Failed find ItemTypeGradeRand Count {0}, {1}", KorvaneHelper::SystemHelper::getEnumName(itemType), itemGrade);
        return 0;
    }
    ProbabilityHelper::Selector selector;
    // Rows go in under their own ids, so the chosen id can be matched back to its row below.
    for (const ItemTypeGradeRandRow* row : rows) selector.add(row->id(), row->m_randPercentage);
    const int32_t chosen = selector.selectId();
    if (chosen == 0) {
        // No row weighs anything: every one of them is as likely.
        return rows[static_cast<size_t>(engine::Random::range(0, static_cast<int32_t>(rows.size())))]->m_itemCount;
    }
    for (const ItemTypeGradeRandRow* row : rows) {
        if (row->id() == chosen) return row->m_itemCount;
    }
    return 0;
}
