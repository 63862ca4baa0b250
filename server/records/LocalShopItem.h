#pragma once
// The player's state of one shop good (a row of the shop table): its waiting or end moment,
// the purchases left, the sale percent of a refresh tab's offer and how often it was bought;
// and LocalShopItems, the flat list of those states in the order created.

#include "server/framework/LocalItemsJson.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <memory>
#include <vector>

class LocalShopItem {
public:
    using SharedInLists = void;  // see KorvaneHelper::SharedRecord

    LocalShopItem() = default;
    explicit LocalShopItem(int32_t shopId) : m_shopId(shopId) {}

    int32_t shopId() const { return m_shopId; }
    void shopId(int32_t value) { m_shopId = value; }
    int32_t stock() const { return m_stock; }
    void stock(int32_t value) { m_stock = value; }
    int32_t salePercent() const { return m_salePercent; }
    void salePercent(int32_t value) { m_salePercent = value; }
    int32_t purchaseNumber() const { return m_purchaseNumber; }
    void purchaseNumber(int32_t value) { m_purchaseNumber = value; }
    // Local-clock ticks of a moment (end of an offer, next purchase, availability); 0 for none.
    int64_t coolTime() const { return m_coolTime; }

    // Now plus `second` seconds.
    void setCoolTime(int32_t second);
    void setCoolTimeTick(int64_t tick) { m_coolTime = tick; }
    void resetCoolTime() { m_coolTime = 0; }
    void resetPurchaseNumber() { m_purchaseNumber = 0; }

    KH_FIELDS(LocalShopItem, m_shopId, m_coolTime, m_stock, m_salePercent, m_purchaseNumber)

private:
    int32_t m_shopId = 0;
    int64_t m_coolTime = 0;
    int32_t m_stock = -1;  // -1: not counted
    int32_t m_salePercent = 0;
    int32_t m_purchaseNumber = 0;
};

class LocalShopItems {
public:
    using Item = std::shared_ptr<LocalShopItem>;
    using List = std::vector<Item>;

    const List& shopItems() const { return m_shopItems; }
    int32_t count() const { return static_cast<int32_t>(m_shopItems.size()); }

    // Appends a new state of that good (stock -1) and answers it.
    Item create(int32_t shopId);
    // The first state of that good, or none.
    Item find(int32_t shopId) const;
    Item findOrCreate(int32_t shopId);
    // Removes the first state of that good; nothing when there is none.
    void remove(int32_t shopId);
    void remove(const std::vector<int32_t>& shopIds);

    KH_FIELDS(LocalShopItems, m_shopItems)

private:
    List m_shopItems;
};
