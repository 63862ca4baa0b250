#pragma once
// The shop: the saved state of every good and the five tab records.

#include "server/framework/LocalDB.h"
#include "server/records/LocalShopCategory.h"
#include "server/records/LocalShopItem.h"

#include "data/eShopCategory.h"

#include "foundation/Fields.h"

#include <cstdint>

class ShopDB : public KorvaneHelper::LocalDB {
public:
    const LocalShopItems& shopItems() const { return m_shopItems; }
    LocalShopItems& shopItems() { return m_shopItems; }
    const LocalShopCategories& shopCategories() const { return m_shopCategories; }
    LocalShopCategories& shopCategories() { return m_shopCategories; }

    // Each tab's login check, Package to Car.
    void checkLogin(int32_t userLevel);
    // The tab's reset; false for a value that names no tab.
    bool resetCategory(eShopCategory shopCategory, int32_t userLevel);
    // The tab's refresh and its answer; false for a value that names no tab.
    bool refreshCategory(eShopCategory shopCategory, int32_t userLevel);
    // The tab's state of the good; none for a value that names no tab.
    LocalShopItems::Item findOrCreateShopItem(eShopCategory shopCategory, int32_t shopId);

    KH_FIELDS_WITH_BASE(ShopDB, KorvaneHelper::LocalDB, m_shopItems, m_shopCategories)

private:
    LocalShopItems m_shopItems;
    LocalShopCategories m_shopCategories;
};
