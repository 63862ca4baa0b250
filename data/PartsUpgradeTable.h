#pragma once
// The upgrade ladders of the four part types (key PartsUpgrade): one row per level of one part
// type on cars of one max grade, with its materials, price and the share of the part's
// upgrade maximum it reaches.

#include "data/CarEnums.h"
#include "data/Table.h"
#include "data/eCurrency.h"

#include "foundation/IdValue.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class PartsUpgradeRow : public TableRow {
public:
    static constexpr int32_t kMaterialPairs = 4;

    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_partsItemId = toInt(cells, i);
        m_maxCarGrade = toInt(cells, i);
        m_partsType = static_cast<eParts>(toInt(cells, i));
        m_needCarGrade = toInt(cells, i);
        m_partsLevel = toInt(cells, i);
        m_specialPartsSlotUnlockNum = toInt(cells, i);
        m_materials.clear();
        for (int32_t pair = 0; pair < kMaterialPairs; ++pair) {
            const int32_t itemId = toInt(cells, i);
            const int32_t count = toInt(cells, i);
            if (itemId > 0 && count > 0) m_materials.emplace_back(itemId, count);
        }
        m_upgradeStatsRate = toDecimal(cells, i);
        m_upgradePriceType = static_cast<eCurrency>(toInt(cells, i));
        m_upgradePriceValue = toInt(cells, i);
        m_nextId = toInt(cells, i);
    }

    int32_t partsItemId() const { return m_partsItemId; }
    int32_t maxCarGrade() const { return m_maxCarGrade; }
    eParts partsType() const { return m_partsType; }
    int32_t needCarGrade() const { return m_needCarGrade; }
    int32_t partsLevel() const { return m_partsLevel; }
    int32_t specialPartsSlotUnlockNum() const { return m_specialPartsSlotUnlockNum; }
    const KorvaneHelper::Decimal& upgradeStateRate() const { return m_upgradeStatsRate; }
    eCurrency upgradePriceType() const { return m_upgradePriceType; }
    int32_t upgradePriceValue() const { return m_upgradePriceValue; }
    int32_t nextId() const { return m_nextId; }

    // True when the level needs no material.
    bool isEmptyMaterial() const { return m_materials.empty(); }
    // The material pairs (item id, count) in cell order.
    const std::vector<KorvaneHelper::IdCount>& getMaterialEnumerator() const { return m_materials; }
    bool isMaterial(int32_t itemId) const {
        return std::any_of(m_materials.begin(), m_materials.end(), [&](const auto& m) { return m.id == itemId; });
    }
    // The count of the first pair of that item; 0 when none.
    int32_t getMaterialCount(int32_t itemId) const {
        for (const KorvaneHelper::IdCount& m : m_materials) {
            if (m.id == itemId) return m.count;
        }
        return 0;
    }

    int32_t m_partsItemId = 0;
    int32_t m_maxCarGrade = 0;
    eParts m_partsType{};
    int32_t m_needCarGrade = 0;
    int32_t m_partsLevel = 0;
    int32_t m_specialPartsSlotUnlockNum = 0;
    // Four (item id, count) cell pairs; a pair is kept only when both cells are above 0.
    std::vector<KorvaneHelper::IdCount> m_materials;
    KorvaneHelper::Decimal m_upgradeStatsRate;  // share of the car's upgrade maximum reached
    eCurrency m_upgradePriceType = eCurrency::None;
    int32_t m_upgradePriceValue = 0;
    int32_t m_nextId = 0;

    KH_FIELDS_WITH_BASE(PartsUpgradeRow, TableRow, m_partsItemId, m_maxCarGrade, m_partsType, m_needCarGrade,
                        m_partsLevel, m_specialPartsSlotUnlockNum, m_materials, m_upgradeStatsRate,
                        m_upgradePriceType, m_upgradePriceValue, m_nextId)
};

class PartsUpgradeTable : public Table<PartsUpgradeRow> {
public:
    // The first row of that part type, max car grade and level; none when none.
    const PartsUpgradeRow* findRow(eParts partsType, int32_t maxCarGrade, int32_t partsLevel) const {
        return findRowLinq([&](const PartsUpgradeRow& row) {
            return row.m_partsType == partsType && row.m_maxCarGrade == maxCarGrade && row.m_partsLevel == partsLevel;
        });
    }
    // The highest level among the rows of any part type with that max car grade and needed
    // car grade; 0 when none.
    int32_t findEnableUpgradePartsLevel(int32_t maxCarGrade, int32_t needCarGrade) const {
        return highest([&](const PartsUpgradeRow& row) {
            return row.m_maxCarGrade == maxCarGrade && row.m_needCarGrade == needCarGrade;
        }, &PartsUpgradeRow::m_partsLevel);
    }
    // The highest level of that part type and max car grade; 0 when none.
    int32_t findMaxPartsLevel(eParts partsType, int32_t maxCarGrade) const {
        return highest([&](const PartsUpgradeRow& row) {
            return row.m_partsType == partsType && row.m_maxCarGrade == maxCarGrade;
        }, &PartsUpgradeRow::m_partsLevel);
    }
    // The two-argument form when the grades are equal; else the highest level of that part
    // type, max car grade and needed car grade; 0 when none.
    int32_t findMaxPartsLevel(eParts partsType, int32_t maxCarGrade, int32_t needCarGrade) const {
        if (maxCarGrade == needCarGrade) return findMaxPartsLevel(partsType, maxCarGrade);
        return highest([&](const PartsUpgradeRow& row) {
            return row.m_partsType == partsType && row.m_maxCarGrade == maxCarGrade && row.m_needCarGrade == needCarGrade;
        }, &PartsUpgradeRow::m_partsLevel);
    }
    // The most special-part slots of that part type and max car grade; 0 when none.
    int32_t findSpecialPartsMaxSlotNum(eParts partsType, int32_t maxCarGrade) const {
        return highest([&](const PartsUpgradeRow& row) {
            return row.m_partsType == partsType && row.m_maxCarGrade == maxCarGrade;
        }, &PartsUpgradeRow::m_specialPartsSlotUnlockNum);
    }
    // The level of the first row of that part type and max car grade that unlocks exactly
    // `specialPartsSlotNum` slots; 0 when none.
    int32_t findSpecialPartsUnlockLevel(eParts partsType, int32_t maxCarGrade, int32_t specialPartsSlotNum) const {
        const PartsUpgradeRow* row = findRowLinq([&](const PartsUpgradeRow& r) {
            return r.m_partsType == partsType && r.m_maxCarGrade == maxCarGrade &&
                   r.m_specialPartsSlotUnlockNum == specialPartsSlotNum;
        });
        return row ? row->m_partsLevel : 0;
    }

private:
    template <class P>
    int32_t highest(const P& predicate, int32_t PartsUpgradeRow::*field) const {
        bool found = false;
        int32_t best = 0;
        for (const TableEntry& entry : m_rows) {
            const auto& row = static_cast<const PartsUpgradeRow&>(*entry.row);
            if (!predicate(row)) continue;
            if (!found || row.*field > best) best = row.*field;
            found = true;
        }
        return best;
    }
};
