/*
 * Finds item, car and experience rows through the shared table helper, and gives none when the
 * helper, the table or the row is absent.
 */
#include "ui/common/items/ItemRows.h"

#include "data/GameTableHelper.h"

namespace item_rows {

const ItemRow* item(int32_t itemId) {
    GameTableHelper* tables = GameTableHelper::instance();
    const ItemTable* table = tables ? tables->getTable<ItemTable>(eTable::Item) : nullptr;
    // Asks existRow first so that getRow is not called for an id without a row; ids of 0 or less
    // are turned away before that.
    return table && itemId > 0 && table->existRow(itemId) ? table->getRow(itemId) : nullptr;
}

const CarRow* car(int32_t carId) {
    GameTableHelper* tables = GameTableHelper::instance();
    const CarTable* table = tables ? tables->getTable<CarTable>(eTable::Car) : nullptr;
    return table && carId > 0 && table->existRow(carId) ? table->getRow(carId) : nullptr;
}

// The card's id is not the key of the car table, so the rows are searched for a matching
// carCardId.
const CarRow* carByCard(int32_t carCardId) {
    GameTableHelper* tables = GameTableHelper::instance();
    const CarTable* table = tables ? tables->getTable<CarTable>(eTable::Car) : nullptr;
    if (!table) return nullptr;
    return table->findRowLinq([&](const CarRow& row) { return row.carCardId() == carCardId; });
}

const CarRow* carOfItem(const ItemRow* itemRow) {
    if (!itemRow) return nullptr;
    return itemRow->mainType() == eItem::CarCard ? carByCard(itemRow->id()) : car(itemRow->id());
}

const CarExpRow* carExp(const CarRow* carRow, int32_t grade) {
    GameTableHelper* tables = GameTableHelper::instance();
    return tables && carRow ? tables->findCarExpRow(carRow->carExpGroupId(), grade) : nullptr;
}

}  // namespace item_rows
