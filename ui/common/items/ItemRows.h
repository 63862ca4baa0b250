#pragma once
// The table rows the item cards and notices read, looked up without the tables' own
// assertions: a missing row gives none, and the caller logs what it could not show.

#include "data/CarExpTable.h"
#include "data/CarTable.h"
#include "data/ItemTable.h"

#include <cstdint>

namespace item_rows {

const ItemRow* item(int32_t itemId);
const CarRow* car(int32_t carId);
// The car whose card is `carCardId`.
const CarRow* carByCard(int32_t carCardId);
// The car of an item: the card's car for a car card, else the car with the item's id.
const CarRow* carOfItem(const ItemRow* itemRow);
// The experience row of the car's group at `grade`.
const CarExpRow* carExp(const CarRow* carRow, int32_t grade);

}  // namespace item_rows
