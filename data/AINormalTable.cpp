/*
 * Draws a traffic row id by feeding every row's weight to a selector built anew on each call.
 */
#include "data/AINormalTable.h"

#include "foundation/ProbabilityHelper.h"

int32_t AINormalTable::getAppearRowId() const {
    KorvaneHelper::ProbabilityHelper::Selector selector;
    for (const TableEntry& entry : m_rows) {
        selector.add(entry.id, static_cast<const AINormalRow&>(*entry.row).m_appearPercentage);
    }
    return selector.selectId();
}
