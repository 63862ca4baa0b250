#pragma once
// One special-part slot of a car's part: the special part it takes (by item id and grade),
// how many are equipped and how many it takes. Saved with its part, fields in this order.

#include "data/ItemEnums.h"

#include "foundation/Fields.h"

#include <cstdint>

class LocalCarSpecialParts {
public:
    int32_t itemId() const { return m_itemId; }
    void itemId(int32_t value) { m_itemId = value; }
    ePartsGrade grade() const { return m_grade; }
    void grade(ePartsGrade value) { m_grade = value; }
    int32_t maxEquipCount() const { return m_maxEquipCount; }
    void maxEquipCount(int32_t value) { m_maxEquipCount = value; }
    int32_t equipCount() const { return m_equipCount; }
    int32_t remainingEquipCount() const { return m_maxEquipCount - m_equipCount; }
    bool isMaxEquip() const { return m_equipCount >= m_maxEquipCount; }

    // Sets the three and empties the slot.
    void initialize(int32_t itemId, ePartsGrade grade, int32_t maxEquipCount);
    // Equips `count` more, never past the maximum. A negative count is logged and changes
    // nothing (nothing lowers an equipped count).
    void equip(int32_t count);
    LocalCarSpecialParts clone() const { return *this; }

    KH_FIELDS(LocalCarSpecialParts, m_itemId, m_grade, m_equipCount, m_maxEquipCount)

private:
    int32_t m_itemId = 0;
    ePartsGrade m_grade{};
    int32_t m_equipCount = 0;
    int32_t m_maxEquipCount = 0;
};
