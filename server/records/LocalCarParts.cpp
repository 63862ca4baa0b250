/*
 * Builds a car part's special-part slots from table rows and answers whether the part can still be
 * upgraded or equipped. createSpecialParts fills the slot list, and a slot's position there later
 * picks its unlock level in the upgrade table. Both equip checks go through anyOpenSlot, which
 * drops full and locked slots and leaves the last test to the function passed in. A null upgrade
 * table from the caller means the registered one is used.
 */
#include "server/records/LocalCarParts.h"

#include "server/records/RecordTables.h"

#include "foundation/Logx.h"

using KorvaneHelper::LocalItem;
using KorvaneHelper::LocalItems;
using KorvaneHelper::Logx;

namespace {

const PartsUpgradeTable* orRegistered(const PartsUpgradeTable* partsUpgradeTable) {
    return partsUpgradeTable ? partsUpgradeTable : record_tables::table<PartsUpgradeTable>(eTable::PartsUpgrade);
}

}  // namespace

// Only appends: a second call on the same part would add the slots again behind the first ones,
// under higher slot numbers.
void LocalCarParts::createSpecialParts(eParts partsType, int32_t specialPartsEquipId) {
    const SpecialPartsEquipRow* equipRow =
        record_tables::row<SpecialPartsEquipTable>(eTable::SpecialPartsEquip, specialPartsEquipId);
    if (!equipRow) {
        Logx::error("Failed createSpecialParts(), no special parts equip row {0}", specialPartsEquipId);
        return;
    }
    const SpecialPartsTable* specialParts = record_tables::table<SpecialPartsTable>(eTable::SpecialParts);
    for (const SpecialPartsEquipRow::Grade& entry : equipRow->getEquipCountEnumerator()) {
        // Without the table every lookup counts as missing, yet each entry still gets a slot with
        // its grade and maximum count.
        const SpecialPartsRow* partsRow = specialParts ? specialParts->findRow(partsType, entry.grade) : nullptr;
        if (!partsRow) {
            Logx::error("Failed createSpecialParts(), no special parts of type {0} and grade {1}",
                        static_cast<int32_t>(partsType), static_cast<int32_t>(entry.grade));
        }
        LocalCarSpecialParts slot;
        slot.initialize(partsRow ? partsRow->id() : 0, entry.grade, entry.maxEquipCount);
        m_specialParts.push_back(slot);
    }
}

// The pointer leads into the slot vector, so a later createSpecialParts can leave it dangling.
LocalCarSpecialParts* LocalCarParts::findSpecialParts(ePartsGrade partsGrade) {
    for (LocalCarSpecialParts& slot : m_specialParts) {
        if (slot.grade() == partsGrade) return &slot;
    }
    return nullptr;
}

LocalCarSpecialParts* LocalCarParts::findSpecialParts(int32_t itemId) {
    for (LocalCarSpecialParts& slot : m_specialParts) {
        if (slot.itemId() == itemId) return &slot;
    }
    return nullptr;
}

LocalCarSpecialParts* LocalCarParts::getSpecialParts(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_specialParts.size()) return nullptr;
    return &m_specialParts[static_cast<size_t>(index)];
}

const LocalCarSpecialParts* LocalCarParts::getSpecialParts(int32_t index) const {
    // The non-const overload only reads the list, so casting const away changes nothing, and the
    // result is const again.
    return const_cast<LocalCarParts*>(this)->getSpecialParts(index);
}

bool LocalCarParts::isMaxLevel(const PartsUpgradeTable* partsUpgradeTable, int32_t maxCarGrade, int32_t carGrade) const {
    const PartsUpgradeTable* table = orRegistered(partsUpgradeTable);
    if (!table) return false;
    // With a highest level of 10, level 9 gives false and level 10 or 11 gives true.
    return m_level >= table->findMaxPartsLevel(m_type, maxCarGrade, carGrade);
}

bool LocalCarParts::isMaxLevel(const PartsUpgradeTable* partsUpgradeTable, int32_t maxCarGrade) const {
    const PartsUpgradeTable* table = orRegistered(partsUpgradeTable);
    if (!table) return false;
    return m_level >= table->findMaxPartsLevel(m_type, maxCarGrade);
}

template <class F>
bool LocalCarParts::anyOpenSlot(const PartsUpgradeTable* partsUpgradeTable, const CarRow* carRow,
                                F&& slotQualifies) const {
    const PartsUpgradeTable* table = orRegistered(partsUpgradeTable);
    if (!table || !carRow) {
        Logx::error("Failed special parts slot check of part {0}: {1}", static_cast<int32_t>(m_type),
                    carRow ? "no parts upgrade table" : "no car row");
        return false;
    }
    for (size_t i = 0; i < m_specialParts.size(); ++i) {
        const LocalCarSpecialParts& slot = m_specialParts[i];
        // A full slot is passed over, not the end of the search; a maximum of 0 also counts as
        // full.
        if (slot.isMaxEquip()) continue;
        const int32_t slotNumber = static_cast<int32_t>(i) + 1;
        // Slot numbers start at 1 and the lookup uses the car's maximum grade, not its current
        // one. If slot 2 unlocks at level 5, a level 4 part skips index 1.
        if (m_level < table->findSpecialPartsUnlockLevel(m_type, carRow->maxGrade(), slotNumber)) continue;
        if (slotQualifies(slot)) return true;
    }
    return false;
}

bool LocalCarParts::isEnableEquipSpecialParts(const PartsUpgradeTable* partsUpgradeTable, const CarRow* carRow,
                                              const LocalItems<LocalItem>& localItems) const {
    // One held piece is enough, however many the slot could still take.
    return anyOpenSlot(partsUpgradeTable, carRow,
                       [&](const LocalCarSpecialParts& slot) { return localItems.isEnough(slot.itemId(), 1); });
}

bool LocalCarParts::isNeedItemForEquipSpecialParts(int32_t itemId, const PartsUpgradeTable* partsUpgradeTable,
                                                   const CarRow* carRow, const LocalItems<LocalItem>& localItems) const {
    (void)localItems;
    // Only the item id decides, so the answer is the same whether or not the item is held.
    return anyOpenSlot(partsUpgradeTable, carRow,
                       [&](const LocalCarSpecialParts& slot) { return slot.itemId() == itemId; });
}
