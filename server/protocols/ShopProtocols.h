#pragma once
// The shop protocols and their records: reading the shop state, buying a good of the shop,
// an upgrade material or a league good, refreshing and resetting a random offer, and marking
// a one-time package offer as seen. Answer fields that name records hold the server's own
// objects.
//
// The buying protocols are all or nothing: every check, the grant's prepare included, runs
// before the first change, so an error answer leaves every database as it was.

#include "server/GameProtocol.h"
#include "server/LocalAddItemActor.h"

#include "server/framework/LocalPacket.h"
#include "server/records/LocalCar.h"
#include "server/records/LocalShopCategory.h"
#include "server/records/LocalShopItem.h"

#include "data/eShopCategory.h"

#include "game/eItemStatus.h"

#include <cstdint>
#include <memory>

class ShopRow;

// ---- records

struct C2S_GetShopItem : KorvaneHelper::C2S {
    int32_t m_shopId = 0;
    C2S_GetShopItem() { m_pid = static_cast<int32_t>(eProtocol::GetShopItem); }
    KH_PACKET(C2S_GetShopItem, KorvaneHelper::C2S, m_shopId)
};
struct S2C_GetShopItem : KorvaneHelper::S2C {
    int32_t m_userLevel = 0;
    std::shared_ptr<LocalCar> m_localCar;
    std::shared_ptr<LocalShopItem> m_localShopItem;
    std::shared_ptr<ItemDB::Items> m_localItems;
    int64_t m_localItemCount = 0;
    KH_PACKET(S2C_GetShopItem, KorvaneHelper::S2C, m_userLevel, m_localCar, m_localShopItem, m_localItems, m_localItemCount)
};

struct C2S_GetShopItems : KorvaneHelper::C2S {
    C2S_GetShopItems() { m_pid = static_cast<int32_t>(eProtocol::GetShopItems); }
    KH_PACKET(C2S_GetShopItems, KorvaneHelper::C2S)
};
struct S2C_GetShopItems : KorvaneHelper::S2C {
    std::shared_ptr<ItemDB::Items> m_localItems;
    std::shared_ptr<CarDB::Cars> m_localCars;
    std::shared_ptr<LocalShopItems> m_localShopItems;
    std::shared_ptr<LocalShopCategories> m_localShopCategories;
    KH_PACKET(S2C_GetShopItems, KorvaneHelper::S2C, m_localItems, m_localCars, m_localShopItems, m_localShopCategories)
};

struct C2S_BuyShopItem : KorvaneHelper::C2S {
    int32_t m_shopId = 0;
    int32_t m_buyCount = 0;
    bool m_isFree = false;
    C2S_BuyShopItem() { m_pid = static_cast<int32_t>(eProtocol::BuyShopItem); }
    C2S_BuyShopItem(int32_t shopId, int32_t buyCount, bool isFree) : C2S_BuyShopItem() {
        m_shopId = shopId;
        m_buyCount = buyCount;
        m_isFree = isFree;
    }
    KH_PACKET(C2S_BuyShopItem, KorvaneHelper::C2S, m_shopId, m_buyCount, m_isFree)
};
// The granter travels with the answer but is not part of its JSON.
struct S2C_BuyShopItem : KorvaneHelper::S2C {
    int32_t m_shopId = 0;
    std::shared_ptr<LocalAddItemActor> m_localAddItemActor;
    std::shared_ptr<KorvaneHelper::LocalItem> m_currency;
    std::shared_ptr<LocalShopCategory> m_localShopCategory;
    std::shared_ptr<LocalShopItem> m_localShopItem;
    std::shared_ptr<ItemDB::Items> m_localItems;
    int32_t m_nextPackageShopId = 0;
    int64_t m_nextPackageCoolTime = 0;
    int32_t m_localItemCount = 0;
    KH_PACKET(S2C_BuyShopItem, KorvaneHelper::S2C, m_shopId, m_currency, m_localShopCategory, m_localShopItem,
              m_localItems, m_nextPackageShopId, m_nextPackageCoolTime, m_localItemCount)
};

struct C2S_BuyShopUpgradeItem : KorvaneHelper::C2S {
    int32_t m_shopUpgradeId = 0;
    C2S_BuyShopUpgradeItem() { m_pid = static_cast<int32_t>(eProtocol::BuyShopUpgradeItem); }
    KH_PACKET(C2S_BuyShopUpgradeItem, KorvaneHelper::C2S, m_shopUpgradeId)
};
struct S2C_BuyShopUpgradeItem : KorvaneHelper::S2C {
    std::shared_ptr<KorvaneHelper::LocalItem> m_currencyItem;
    std::shared_ptr<KorvaneHelper::LocalItem> m_buyItem;
    eItemStatus m_itemStatus = eItemStatus::None;
    KH_PACKET(S2C_BuyShopUpgradeItem, KorvaneHelper::S2C, m_currencyItem, m_buyItem, m_itemStatus)
};

struct C2S_GetShopCategory : KorvaneHelper::C2S {
    eShopCategory m_shopCategory = eShopCategory::None;
    C2S_GetShopCategory() { m_pid = static_cast<int32_t>(eProtocol::GetShopCategory); }
    KH_PACKET(C2S_GetShopCategory, KorvaneHelper::C2S, m_shopCategory)
};
struct S2C_GetShopCategory : KorvaneHelper::S2C {
    std::shared_ptr<LocalShopCategory> m_localShopCategory;
    std::shared_ptr<LocalShopItems> m_localShopItems;
    KH_PACKET(S2C_GetShopCategory, KorvaneHelper::S2C, m_localShopCategory, m_localShopItems)
};

struct C2S_RefreshShopCategory : KorvaneHelper::C2S {
    eShopCategory m_shopCategory = eShopCategory::None;
    C2S_RefreshShopCategory() { m_pid = static_cast<int32_t>(eProtocol::RefreshShopCategory); }
    KH_PACKET(C2S_RefreshShopCategory, KorvaneHelper::C2S, m_shopCategory)
};
struct S2C_RefreshShopCategory : KorvaneHelper::S2C {
    std::shared_ptr<ItemDB::Items> m_localItems;
    std::shared_ptr<LocalShopItems> m_localShopItems;
    std::shared_ptr<LocalShopCategory> m_localShopCategory;
    std::shared_ptr<CarDB::Cars> m_localCars;
    std::shared_ptr<KorvaneHelper::LocalItem> m_cash;
    KH_PACKET(S2C_RefreshShopCategory, KorvaneHelper::S2C, m_localItems, m_localShopItems, m_localShopCategory,
              m_localCars, m_cash)
};

struct C2S_ResetShopItem : KorvaneHelper::C2S {
    eShopCategory m_shopCategory = eShopCategory::None;
    C2S_ResetShopItem() { m_pid = static_cast<int32_t>(eProtocol::ResetShopItem); }
    KH_PACKET(C2S_ResetShopItem, KorvaneHelper::C2S, m_shopCategory)
};
struct S2C_ResetShopItem : KorvaneHelper::S2C {
    std::shared_ptr<LocalShopCategory> m_localShopCategory;
    KH_PACKET(S2C_ResetShopItem, KorvaneHelper::S2C, m_localShopCategory)
};

struct C2S_ClickPackageOnceItem : KorvaneHelper::C2S {
    int32_t m_shopId = 0;
    C2S_ClickPackageOnceItem() { m_pid = static_cast<int32_t>(eProtocol::ClickPackageOnceItem); }
    explicit C2S_ClickPackageOnceItem(int32_t shopId) : C2S_ClickPackageOnceItem() { m_shopId = shopId; }
    KH_PACKET(C2S_ClickPackageOnceItem, KorvaneHelper::C2S, m_shopId)
};
struct S2C_ClickPackageOnceItem : KorvaneHelper::S2C {
    KH_PACKET(S2C_ClickPackageOnceItem, KorvaneHelper::S2C)
};

struct C2S_BuyLeagueItem : KorvaneHelper::C2S {
    int32_t m_shopMultiId = 0;
    C2S_BuyLeagueItem() { m_pid = static_cast<int32_t>(eProtocol::BuyLeagueItem); }
    KH_PACKET(C2S_BuyLeagueItem, KorvaneHelper::C2S, m_shopMultiId)
};
// The granter travels with the answer but is not part of its JSON.
struct S2C_BuyLeagueItem : KorvaneHelper::S2C {
    int32_t m_shopId = 0;
    std::shared_ptr<LocalAddItemActor> m_localAddItemActor;
    std::shared_ptr<ItemDB::Items> m_localItems;
    std::shared_ptr<KorvaneHelper::LocalItem> m_currencyItem;
    std::shared_ptr<KorvaneHelper::LocalItem> m_buyItem;
    KH_PACKET(S2C_BuyLeagueItem, KorvaneHelper::S2C, m_shopId, m_localItems, m_currencyItem, m_buyItem)
};

// ---- handlers

class ProtocolGetShopItem : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Lets the package tab check the day first.
class ProtocolGetShopItems : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};

// A purchase in the shop. The free flag counts only for card packs, where it means paying
// with held packs of the good's item (a pack priced Free or Ads is always paid so); any other
// good is priced and charged whatever the flag says. A wait that ends further from now than
// the good's cool time (the device clock went back) counts as passed.
class ProtocolBuyShopItem : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;

    // The price of the good (GameHelper::calcShopPrice of the saved state; a good without a
    // saved state has no sale and no earlier purchase).
    static int32_t calcPrice(const ShopRow& shopRow, const LocalShopItem* shopItem);
    // Whether the price can be paid from the currency item of a Gold, Cash, Token or
    // LeaguePoint price; any other price kind always can. The buy count is not used.
    static bool isEnoughPrice(const ItemDB& itemDB, const ShopRow& shopRow, const LocalShopItem* shopItem,
                              int32_t buyCount);
    // Takes the price (nothing for a price kind without an item).
    static void usePrice(ItemDB& itemDB, const ShopRow& shopRow, const LocalShopItem* shopItem, int32_t buyCount);
    // Whether a purchase wait ending at `coolTimeEnd` still runs: not when it has passed, nor
    // when it ends further from now than the good's cool time (the clock went back).
    static bool isWaiting(int64_t coolTimeEnd, int32_t rowCoolTimeSeconds);

    // The steps by category. Each checks and prepares its grant before it changes anything
    // and answers the error of the first check that fails.
    eProtocolError buyCardPack(const ShopRow& shopRow, int32_t buyCount, bool isFree, LocalShopItem* shopItem,
                               LocalAddItemActor& actor);
    eProtocolError buyPackage(ShopDB& shopDB, const ShopRow& shopRow, LocalAddItemActor& actor,
                              int32_t& nextPackageShopId);
    eProtocolError buyItem(const ShopRow& shopRow, LocalShopItem* shopItem, int32_t buyCount, LocalAddItemActor& actor);
};

class ProtocolBuyShopUpgradeItem : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetShopCategory : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Takes the cash only after the tab refreshed.
class ProtocolRefreshShopCategory : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolResetShopItem : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// An id without a one-time offer is answered as done and changes nothing.
class ProtocolClickPackageOnceItem : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolBuyLeagueItem : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
