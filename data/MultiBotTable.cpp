/*
 * Shuffles a local list of row pointers, leaving the table's own order alone.
 */
#include "data/MultiBotTable.h"

#include "foundation/SystemHelper.h"

std::vector<const MultiBotRow*> MultiBotTable::findRowsRandom() const {
    std::vector<const MultiBotRow*> rows = toList();
    KorvaneHelper::SystemHelper::shuffle(rows);
    return rows;
}
