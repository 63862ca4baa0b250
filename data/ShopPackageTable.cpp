/*
 * Finds a package's kind by two chained lookups, its shop row and then the item sold, repeated on
 * every call because nothing is cached.
 */
#include "data/ShopPackageTable.h"

#include "data/GameTableHelper.h"

eNormalPackage ShopPackageRow::getPackageType() const {
    const GameTableHelper& registry = *GameTableHelper::instance();
    const ShopTable* shops = registry.getTable<ShopTable>(eTable::Shop);
    const ShopRow* shop = shops ? shops->getRow(m_shopId) : nullptr;
    if (!shop) return eNormalPackage::None;
    const ItemTable* items = registry.getTable<ItemTable>(eTable::Item);
    const ItemRow* item = items ? items->getRow(shop->m_itemId) : nullptr;
    if (!item) return eNormalPackage::None;
    // The cast checks no range, so an unlisted sub type passes through unchanged.
    return static_cast<eNormalPackage>(item->m_subType);
}
