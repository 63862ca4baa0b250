#pragma once
// One of a car's four parts: its type, upgrade level, stats and special-part slots. Saved
// with its car, fields in this order; a value (the car copies it with clone()).

#include "server/records/LocalCarSpecialParts.h"

#include "server/framework/LocalItems.h"

#include "data/CarEnums.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <vector>

class CarRow;
class PartsUpgradeTable;

class LocalCarParts {
public:
    LocalCarParts() = default;
    LocalCarParts(eParts type, int32_t level, float defaultStat, float additionalStat)
        : m_type(type), m_level(level), m_defaultStat(defaultStat), m_additionalStat(additionalStat) {}

    eParts type() const { return m_type; }
    void type(eParts value) { m_type = value; }
    int32_t level() const { return m_level; }
    void level(int32_t value) { m_level = value; }
    float defaultStat() const { return m_defaultStat; }
    void defaultStat(float value) { m_defaultStat = value; }
    float additionalStat() const { return m_additionalStat; }
    void additionalStat(float value) { m_additionalStat = value; }
    float stat() const { return m_defaultStat + m_additionalStat; }

    // Appends a slot for every (grade, max count) entry of the special-part equip row, in the
    // row's order, taking the special part of (partsType, grade). A missing equip row is
    // logged and adds no slot; a missing special-parts row is logged and its slot takes item
    // 0 (no item), so the later slots keep their numbers.
    void createSpecialParts(eParts partsType, int32_t specialPartsEquipId);
    // The first slot of that grade / with that item id; none when none.
    LocalCarSpecialParts* findSpecialParts(ePartsGrade partsGrade);
    LocalCarSpecialParts* findSpecialParts(int32_t itemId);
    // The slot at index; none outside the list.
    LocalCarSpecialParts* getSpecialParts(int32_t index);
    const LocalCarSpecialParts* getSpecialParts(int32_t index) const;
    const std::vector<LocalCarSpecialParts>& getSpecialPartsEnumerator() const { return m_specialParts; }

    // m_level at or above the highest level of the part at the car's grade (null table: the
    // registered one). A missing table is logged and gives false.
    bool isMaxLevel(const PartsUpgradeTable* partsUpgradeTable, int32_t maxCarGrade, int32_t carGrade) const;
    // m_level at or above the highest level of the part on cars of that max grade.
    bool isMaxLevel(const PartsUpgradeTable* partsUpgradeTable, int32_t maxCarGrade) const;
    // Some slot is not full, unlocked at the part's level and its special part is held.
    bool isEnableEquipSpecialParts(const PartsUpgradeTable* partsUpgradeTable, const CarRow* carRow,
                                   const KorvaneHelper::LocalItems<KorvaneHelper::LocalItem>& localItems) const;
    // Some slot for that special part is not full and unlocked at the part's level.
    bool isNeedItemForEquipSpecialParts(int32_t itemId, const PartsUpgradeTable* partsUpgradeTable, const CarRow* carRow,
                                        const KorvaneHelper::LocalItems<KorvaneHelper::LocalItem>& localItems) const;

    LocalCarParts clone() const { return *this; }

    KH_FIELDS(LocalCarParts, m_type, m_level, m_defaultStat, m_additionalStat, m_specialParts)

private:
    template <class F>
    bool anyOpenSlot(const PartsUpgradeTable* partsUpgradeTable, const CarRow* carRow, F&& slotQualifies) const;

    eParts m_type{};
    int32_t m_level = 0;
    float m_defaultStat = 0.0f;
    float m_additionalStat = 0.0f;
    std::vector<LocalCarSpecialParts> m_specialParts;
};
