/*
 * Sets up a special-part slot and raises its equipped count up to the slot's maximum.
 */
#include "server/records/LocalCarSpecialParts.h"

#include "foundation/Logx.h"

#include <algorithm>

void LocalCarSpecialParts::initialize(int32_t itemId, ePartsGrade grade, int32_t maxEquipCount) {
    m_itemId = itemId;
    m_grade = grade;
    m_maxEquipCount = maxEquipCount;
    m_equipCount = 0;
}

void LocalCarSpecialParts::equip(int32_t count) {
    if (count < 0) {
        KorvaneHelper::Logx::error("Failed equip special parts {0}, invalid count {1}", m_itemId, count);
        return;
    }
    // The 64-bit sum keeps a large count from overflowing before the cap: 3 equipped plus 2 with a
    // maximum of 4 stores 4.
    const int64_t sum = static_cast<int64_t>(m_equipCount) + count;
    m_equipCount = static_cast<int32_t>(std::min<int64_t>(sum, m_maxEquipCount));
}
