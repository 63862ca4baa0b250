/*
 * Turns a draw group into cards: its active entries are narrowed to those the user's level
 * unlocks, weighted in a Selector keyed by entry id, and picked one card at a time. The
 * four-argument draw drives this; it calls the single-entry draw to turn each picked id into an
 * item, count and grade, and runs setGuaranteeGrade last, once the best grade drawn is known. The
 * methods change nothing in the table and look up the other tables through the registry.
 */
#include "data/ItemRandTable.h"

#include "data/GameTableHelper.h"

#include "foundation/Logx.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <limits>

using KorvaneHelper::IdCount;
using KorvaneHelper::iMinMax;
using KorvaneHelper::Logx;
using KorvaneHelper::ProbabilityHelper;

namespace {

const ItemTable* itemTable() { return GameTableHelper::instance()->getTable<ItemTable>(eTable::Item); }

// The count must be at least 1, so callers rule out an empty list before they ask for an index.
int32_t uniformIndex(size_t count) { return engine::Random::range(0, static_cast<int32_t>(count)); }

}  // namespace

std::vector<const ItemRandRow*> ItemRandTable::findByGroup(int32_t groupId) const {
    return findRowsLinq([&](const ItemRandRow& row) { return row.m_isActive && row.m_groupId == groupId; });
}

std::vector<const ItemRandRow*> ItemRandTable::findCarCards(int32_t groupId) const {
    std::vector<const ItemRandRow*> cards;
    const ItemTable* items = itemTable();
    // Without the item table no entry's main type can be checked, so the result is empty.
    if (!items) return cards;
    for (const ItemRandRow* entry : findByGroup(groupId)) {
        const ItemRow* item = items->getRow(entry->m_itemId);
        if (item && item->m_mainType == eItem::CarCard) cards.push_back(entry);
    }
    return cards;
}

iMinMax ItemRandTable::findCounts(int32_t groupId) const {
    // Starts inverted so that the first entry narrows it: ranges 2 to 5 and 1 to 3 give 1 to 5.
    iMinMax counts(std::numeric_limits<int32_t>::max(), 0);
    for (const ItemRandRow* entry : findByGroup(groupId)) {
        counts.min = std::min(counts.min, entry->m_itemCounts.min);
        counts.max = std::max(counts.max, entry->m_itemCounts.max);
    }
    return counts;
}

bool ItemRandTable::draw(const ItemTypeGradeRandTable* itemTypeGradeRandTable, int32_t randItemId, int32_t& itemId,
                         int32_t& itemCount, int32_t& itemGrade) const {
    // Cleared before the lookups, so a failed pick leaves zeros and not the caller's old values.
    itemId = 0;
    itemCount = 0;
    itemGrade = 0;
    const ItemRandRow* entry = getRow(randItemId);
    const ItemTable* items = itemTable();
    const ItemRow* item = entry && items ? items->getRow(entry->m_itemId) : nullptr;
    if (!item) return false;
    itemId = item->id();
    itemGrade = item->m_grade;
    // A null count table still counts as a successful pick, with a count of 0.
    itemCount = itemTypeGradeRandTable ? itemTypeGradeRandTable->getCount(item->m_mainType, item->m_grade, entry->m_itemCounts) : 0;
    return true;
}

std::vector<IdCount> ItemRandTable::draw(int32_t userLevel, int32_t randGroupId, int32_t drawCount,
                                         int32_t guaranteeGrade) const {
    std::vector<IdCount> result;
    if (drawCount <= 0) return result;

    const GameTableHelper& registry = *GameTableHelper::instance();
    const ItemTable* items = itemTable();
    const ItemRandTypeTable* percentages = registry.getTable<ItemRandTypeTable>(eTable::ItemRandType);

    ProbabilityHelper::Selector selector;
    std::vector<int32_t> eligible;
    for (const ItemRandRow* entry : findByGroup(randGroupId)) {
        const ItemRow* item = items ? items->getRow(entry->m_itemId) : nullptr;
        // A missing item table skips every entry here, which ends in the error below.
        if (!item || userLevel < item->m_cardPackUnlockUserLevel) continue;
        // The weight belongs to each entry and is not shared within a grade: three items at 10 are
        // together as likely as one at 30. Without the percentage table all weigh 0, and the
        // uniform pick below takes over.
        const float weight =
            percentages ? percentages->findProbability(item->m_mainType, randGroupId, item->m_grade).toFloat() : 0.0f;
        selector.add(entry->id(), weight);
        eligible.push_back(entry->id());
    }
    if (eligible.empty()) {
        Logx::error("Failed draw, no entry of group {0} for user level {1}", randGroupId, userLevel);
        return result;
    }

    const ItemTypeGradeRandTable* counts = registry.getTable<ItemTypeGradeRandTable>(eTable::ItemTypeGradeRand);
    result.reserve(static_cast<size_t>(drawCount));
    int32_t maxGrade = -1;
    for (int32_t card = 0; card < drawCount; ++card) {
        int32_t entryId = selector.selectId();
        // An id of 0 means that the weights chose nothing.
        if (entryId == 0) entryId = eligible[static_cast<size_t>(uniformIndex(eligible.size()))];
        int32_t itemId = 0;
        int32_t itemCount = 0;
        int32_t itemGrade = 0;
        draw(counts, entryId, itemId, itemCount, itemGrade);
        result.emplace_back(itemId, itemCount);
        maxGrade = std::max(maxGrade, itemGrade);
    }
    if (guaranteeGrade >= 1) setGuaranteeGrade(selector, result, maxGrade, guaranteeGrade);
    return result;
}

void ItemRandTable::setGuaranteeGrade(const ProbabilityHelper::Selector& selector, std::vector<IdCount>& idCounts,
                                      int32_t maxGrade, int32_t guaranteeGrade) const {
    // With a guarantee of 4, a best grade of 5 leaves the cards alone, while a best grade of 3
    // goes on to replace one.
    if (maxGrade >= guaranteeGrade || idCounts.empty()) return;
    const ItemTable* items = itemTable();
    if (!items) return;
    std::vector<int32_t> candidates;
    // The selector was filled with unlocked entries only, so the replacement respects the user's
    // level too.
    for (const ProbabilityHelper::Selector::Data& data : selector.getDataEnumerator()) {
        const ItemRandRow* entry = getRow(data.id);
        const ItemRow* item = entry ? items->getRow(entry->m_itemId) : nullptr;
        if (item && item->m_grade == guaranteeGrade) candidates.push_back(data.id);
    }
    if (candidates.empty()) return;
    const int32_t entryId = candidates[static_cast<size_t>(uniformIndex(candidates.size()))];
    int32_t itemId = 0;
    int32_t itemCount = 0;
    int32_t itemGrade = 0;
    draw(GameTableHelper::instance()->getTable<ItemTypeGradeRandTable>(eTable::ItemTypeGradeRand), entryId, itemId,
         itemCount, itemGrade);
    // Every card is below the guarantee at this point, so whichever position is overwritten, no
    // better card is lost; the number of cards stays the same.
    idCounts[static_cast<size_t>(uniformIndex(idCounts.size()))] = IdCount(itemId, itemCount);
}
