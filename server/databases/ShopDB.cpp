/*
 * Routes shop requests to the category they concern, handing each the shared item list m_shopItems
 * and, except when finding an item, the user level. The categories do the actual work.
 */
#include "server/databases/ShopDB.h"

void ShopDB::checkLogin(int32_t userLevel) {
    // Walks the enum by number, so only categories valued from Package to Car are checked; values
    // without a category are skipped.
    for (int32_t value = static_cast<int32_t>(eShopCategory::Package); value <= static_cast<int32_t>(eShopCategory::Car);
         ++value) {
        if (LocalShopCategory* category = m_shopCategories.getCategory(static_cast<eShopCategory>(value))) {
            category->checkLogin(userLevel, m_shopItems);
        }
    }
}

bool ShopDB::resetCategory(eShopCategory shopCategory, int32_t userLevel) {
    LocalShopCategory* category = m_shopCategories.getCategory(shopCategory);
    if (!category) return false;
    category->reset(userLevel, m_shopItems);
    return true;
}

bool ShopDB::refreshCategory(eShopCategory shopCategory, int32_t userLevel) {
    LocalShopCategory* category = m_shopCategories.getCategory(shopCategory);
    // False means either that there is no such category or that its refresh answered false.
    return category && category->refresh(userLevel, m_shopItems);
}

LocalShopItems::Item ShopDB::findOrCreateShopItem(eShopCategory shopCategory, int32_t shopId) {
    LocalShopCategory* category = m_shopCategories.getCategory(shopCategory);
    return category ? category->findOrCreateShopItem(shopId, m_shopItems) : nullptr;
}
