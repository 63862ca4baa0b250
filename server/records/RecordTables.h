#pragma once
// The registry's tables that the player records read, one short call each. A table that is
// not registered is logged by the registry and gives none.

#include "data/GameTableHelper.h"

namespace record_tables {

template <class T>
const T* table(eTable key) {
    return GameTableHelper::instance()->getTable<T>(key);
}

// The row of that id, or none; a missing row is logged by the table.
template <class T>
const typename T::Row* row(eTable key, int32_t id) {
    const T* found = table<T>(key);
    return found ? found->getRow(id) : nullptr;
}

// The row of that id, or none without a message.
template <class T>
const typename T::Row* rowIfAny(eTable key, int32_t id) {
    const T* found = table<T>(key);
    return found && id > 0 && found->existRow(id) ? found->getRow(id) : nullptr;
}

}  // namespace record_tables
