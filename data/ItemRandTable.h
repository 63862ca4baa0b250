#pragma once
// The draw entries of the card packs and random items (key ItemRand), and the draw itself:
//
//   const ItemRandTable* rand = GameTableHelper::instance()->getTable<ItemRandTable>(eTable::ItemRand);
//   std::vector<IdCount> cards = rand->draw(userLevel, pack->itemRandGroupId(), 8, pack->guaranteeGrade());
//
// A draw weighs every active entry of the group whose item the user's level unlocks by the
// grade percentage of its item's main type and grade (ItemRandTypeTable), picks each card by
// weight, gives it a count (ItemTypeGradeRandTable) and, with a guarantee grade of 1 or more,
// makes sure one card has at least that grade. The item, grade-percentage and count tables
// come from the registry.

#include "data/Table.h"

#include "foundation/IdValue.h"
#include "foundation/MinMax.h"
#include "foundation/ProbabilityHelper.h"

#include <cstdint>
#include <vector>

class ItemTypeGradeRandTable;

class ItemRandRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_groupId = toInt(cells, i);
        m_itemId = toInt(cells, i);
        m_itemCounts.min = toInt(cells, i);
        m_itemCounts.max = toInt(cells, i);
        m_isShowUI = toBool(cells, i);
        m_isActive = toBool(cells, i);
    }

    int32_t groupId() const { return m_groupId; }
    int32_t itemId() const { return m_itemId; }
    const KorvaneHelper::iMinMax& itemCounts() const { return m_itemCounts; }
    int32_t itemCountMin() const { return m_itemCounts.min; }
    bool isShowUI() const { return m_isShowUI; }
    bool isActive() const { return m_isActive; }

    int32_t m_groupId = 0;  // the draw group
    int32_t m_itemId = 0;   // the item the entry gives
    KorvaneHelper::iMinMax m_itemCounts;  // two cells: the smallest and the largest count
    bool m_isShowUI = false;              // listed on the drop-rate screen
    bool m_isActive = false;              // inactive entries take part in nothing

    KH_FIELDS_WITH_BASE(ItemRandRow, TableRow, m_groupId, m_itemId, m_itemCounts, m_isShowUI, m_isActive)
};

class ItemRandTable : public Table<ItemRandRow> {
public:
    // The active entries of the group, in file order.
    std::vector<const ItemRandRow*> findByGroup(int32_t groupId) const;
    // The active entries of the group whose item is a car card, in file order; an entry whose
    // item is missing (logged by the item table) is skipped.
    std::vector<const ItemRandRow*> findCarCards(int32_t groupId) const;
    // The span of the count ranges of the group's active entries: the smallest min and the
    // largest max, from (2147483647, 0), which an empty group gives.
    KorvaneHelper::iMinMax findCounts(int32_t groupId) const;

    // `drawCount` cards (item id, count) in draw order from the entries of the group that
    // `userLevel` unlocks. A card for which the weights choose nothing (every eligible entry
    // weighs 0) is drawn again uniformly from the eligible entries, so a draw never grants
    // nothing. With `guaranteeGrade` 1 or more and no card of that grade or higher, one card
    // at a uniform position is replaced by a uniform pick among the eligible entries of
    // exactly that grade (when there is one). A group with no eligible entry logs and gives
    // the empty list; a draw of 0 cards gives the empty list.
    std::vector<KorvaneHelper::IdCount> draw(int32_t userLevel, int32_t randGroupId, int32_t drawCount,
                                             int32_t guaranteeGrade) const;
    // A single pick of entry `randItemId`: its item's id and grade, and a count from the count
    // table for the entry's count range. False (outputs 0) when the entry or its item is
    // missing.
    bool draw(const ItemTypeGradeRandTable* itemTypeGradeRandTable, int32_t randItemId, int32_t& itemId,
              int32_t& itemCount, int32_t& itemGrade) const;
    // The guarantee step of draw: when `maxGrade` is below `guaranteeGrade`, replaces the card
    // at a uniform position of `idCounts` with a pick among the selector's entries whose item
    // has exactly `guaranteeGrade`; nothing when there is none, or no card.
    void setGuaranteeGrade(const KorvaneHelper::ProbabilityHelper::Selector& selector,
                           std::vector<KorvaneHelper::IdCount>& idCounts, int32_t maxGrade, int32_t guaranteeGrade) const;
};
