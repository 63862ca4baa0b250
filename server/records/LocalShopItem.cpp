/*
 * Keeps shop good states in one flat vector and looks them up by a linear scan on the shop id. An
 * id is not forced to be unique: create appends without looking, while find and remove act on the
 * earliest match, so findOrCreate is the way to avoid a second state.
 */
#include "server/records/LocalShopItem.h"

#include "foundation/TimeHelper.h"

#include <algorithm>

void LocalShopItem::setCoolTime(int32_t second) { m_coolTime = KorvaneHelper::TimeHelper::getCoolTime(second); }

LocalShopItems::Item LocalShopItems::create(int32_t shopId) {
    Item made = std::make_shared<LocalShopItem>(shopId);
    m_shopItems.push_back(made);
    return made;
}

LocalShopItems::Item LocalShopItems::find(int32_t shopId) const {
    for (const Item& item : m_shopItems) {
        if (item->shopId() == shopId) return item;
    }
    return nullptr;
}

LocalShopItems::Item LocalShopItems::findOrCreate(int32_t shopId) {
    if (Item found = find(shopId)) return found;
    return create(shopId);
}

void LocalShopItems::remove(int32_t shopId) {
    const auto it = std::find_if(m_shopItems.begin(), m_shopItems.end(),
                                 [&](const Item& item) { return item->shopId() == shopId; });
    if (it != m_shopItems.end()) m_shopItems.erase(it);
}

// Each listed id takes out at most one state, so an id given twice removes two where the list
// holds duplicates.
void LocalShopItems::remove(const std::vector<int32_t>& shopIds) {
    for (int32_t shopId : shopIds) remove(shopId);
}
