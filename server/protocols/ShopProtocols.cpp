/*
 * Answers the shop requests of the game against the local databases. Each handler fetches the
 * databases and table row it needs, checks the request, makes its change if it has one, and calls
 * its callback once before returning. The buying handlers share one path: test the price, let a
 * LocalAddItemActor prepare the grant, then apply it and write the payment, wait and stock
 * changes. Preparing is the last step there that can fail, so new checks belong before the first
 * apply or payment. Answers point into the live databases instead of holding copies, so a record
 * changed later also changes in an answer still held.
 */
#include "server/protocols/ShopProtocols.h"

#include "server/records/RecordTables.h"

#include "data/CarTable.h"
#include "data/ItemTable.h"
#include "data/MissionTable.h"
#include "data/ShopMultiTable.h"
#include "data/ShopPackageTable.h"
#include "data/ShopSettingTable.h"
#include "data/ShopTable.h"
#include "data/ShopUpgradeTable.h"

#include "game/Define.h"
#include "game/GameHelper.h"

#include "foundation/DateTime.h"
#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include "engine/core/Clock.h"

#include <algorithm>

using KorvaneHelper::C2S;
using KorvaneHelper::DateTime;
using KorvaneHelper::ItemGrade;
using KorvaneHelper::LocalItem;
using KorvaneHelper::Logx;
using KorvaneHelper::S2C;
using KorvaneHelper::TimeHelper;

namespace {

// Builds the error as the calling protocol's own answer type, so the callback gets the same type
// on failure as on success.
template <class S>
std::shared_ptr<S> errorOf(eProtocolError error) {
    return S2C::createError<S>(error);
}

const ItemRow* itemRowOf(int32_t itemId) { return record_tables::rowIfAny<ItemTable>(eTable::Item, itemId); }

// The price kinds whose balance is an item. The three helpers below test this before they ask
// Define for the item type, so Free or Ads never reach that lookup.
bool isPaidCurrency(eCurrency currency) {
    return currency == eCurrency::Gold || currency == eCurrency::Cash || currency == eCurrency::Token ||
           currency == eCurrency::LeaguePoint;
}

// Whether `value` of the currency can be paid (an amount of 0 or less, or a price kind without
// an item, always can).
bool canPay(const ItemDB& itemDB, eCurrency currency, int64_t value) {
    if (!isPaidCurrency(currency) || value <= 0) return true;
    return itemDB.items().getCount(Define::getCurrencyType(currency)) >= value;
}

// Does not test the balance: call canPay with the same currency and value first. A value of 0 or
// less is skipped, as in canPay, so a negative price cannot add currency.
void pay(ItemDB& itemDB, eCurrency currency, int64_t value) {
    if (isPaidCurrency(currency) && value > 0) itemDB.items().use(Define::getCurrencyType(currency), value);
}

// Null for a price kind without an item, which leaves the currency field of the answer empty.
std::shared_ptr<LocalItem> currencyItemOf(const ItemDB& itemDB, eCurrency currency) {
    return isPaidCurrency(currency) ? itemDB.items().find(Define::getCurrencyType(currency)) : nullptr;
}

// The returned pointer aims at the item list but shares ownership of the whole database, so the
// list stays valid as long as an answer holds it, and nothing is copied. The database must not be
// null here.
std::shared_ptr<ItemDB::Items> itemsOf(const std::shared_ptr<ItemDB>& itemDB) {
    return std::shared_ptr<ItemDB::Items>(itemDB, &itemDB->items());
}
// Unlike its neighbours this accepts a null database, because the shop list and the refresh answer
// without testing for the car database.
std::shared_ptr<CarDB::Cars> carsOf(const std::shared_ptr<CarDB>& carDB) {
    return carDB ? std::shared_ptr<CarDB::Cars>(carDB, &carDB->cars()) : nullptr;
}
std::shared_ptr<LocalShopItems> shopItemsOf(const std::shared_ptr<ShopDB>& shopDB) {
    return std::shared_ptr<LocalShopItems>(shopDB, &shopDB->shopItems());
}
// Null when the shop has no such category; otherwise it shares ownership of the shop database, as
// above.
std::shared_ptr<LocalShopCategory> categoryOf(const std::shared_ptr<ShopDB>& shopDB, eShopCategory shopCategory) {
    LocalShopCategory* category = shopDB->shopCategories().getCategory(shopCategory);
    return category ? std::shared_ptr<LocalShopCategory>(shopDB, category) : nullptr;
}

// Falls back to level 0 when there is no user database, so a missing user does not fail a request.
int32_t userLevel() {
    auto userDB = GameProtocol::getDB<UserDB>(eDB::User);
    return userDB ? userDB->levelExp().level : 0;
}

// Relies on Package and Car being the lowest and highest valid values of the enum. A category
// added outside that span would be refused by the reset until these bounds are moved.
bool isShopCategory(eShopCategory shopCategory) {
    const auto value = static_cast<int32_t>(shopCategory);
    return value >= static_cast<int32_t>(eShopCategory::Package) && value <= static_cast<int32_t>(eShopCategory::Car);
}

// The first granted item, or none.
std::shared_ptr<LocalItem> firstGrantedItem(const LocalAddItemActor& actor) {
    LocalAddItem::Ptr first = actor.getFirstAddItem();
    return first ? first->localItem : nullptr;
}

// A grant of a fixed good: the price is tested, the grant prepared, and only then the price
// taken, the material mission counted and the grant written.
eProtocolError buyFixedGood(GameProtocol& protocol, ItemDB& itemDB, int32_t itemId, int32_t itemCount,
                            eCurrency priceType, int32_t priceValue, LocalAddItemActor& actor) {
    if (!itemRowOf(itemId)) {
        Logx::error("Failed buy, no item row {0}", itemId);
        return eProtocolError::FailedFindRow;
    }
    if (!canPay(itemDB, priceType, priceValue)) return GameProtocol::getNotEnoughCurrencyError(priceType);
    // The last step that can refuse. An error here returns before the price is taken or the
    // mission counted.
    if (const eProtocolError error = actor.prepare(protocol, itemId, itemCount, true); error != eProtocolError::None) return error;
    pay(itemDB, priceType, priceValue);
    // Counts one step for each purchase, whatever itemCount is: a good of 10 materials still adds
    // 1.
    GameProtocol::addDailyAchivementMissionValue(nullptr, eMission::GetMaterial, 1.0f);
    actor.apply();
    return eProtocolError::None;
}

}  // namespace

// ---- reading

void ProtocolGetShopItem::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_GetShopItem;
    auto request = requestAs<C2S_GetShopItem>(c2s);
    auto shopDB = getDB<ShopDB>(eDB::Shop);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto carDB = getDB<CarDB>(eDB::Car);
    const ShopRow* shopRow = record_tables::rowIfAny<ShopTable>(eTable::Shop, request->m_shopId);
    if (!shopDB || !itemDB || !carDB || !shopRow) return callback(errorOf<S>(eProtocolError::FailedFindRow));

    auto s2c = std::make_shared<S>();
    s2c->m_userLevel = userLevel();
    s2c->m_localShopItem = shopDB->shopItems().find(request->m_shopId);
    // Finds the car the good belongs to. A car item has the same id as its car. A card item needs
    // the car row that names it: card item 7 leads to the row whose carCardId is 7, and that row's
    // id finds the owned car. For other goods m_localCar stays null.
    if (const ItemRow* itemRow = itemRowOf(shopRow->m_itemId)) {
        if (itemRow->mainType() == eItem::Car) {
            s2c->m_localCar = carDB->cars().find(itemRow->id());
        } else if (itemRow->mainType() == eItem::CarCard) {
            const CarTable* cars = getTable<CarTable>(eTable::Car);
            const CarRow* carRow =
                cars ? cars->findRowLinq([&](const CarRow& r) { return r.carCardId() == itemRow->id(); }) : nullptr;
            if (carRow) s2c->m_localCar = carDB->cars().find(carRow->id());
        }
    }
    s2c->m_localItems = itemsOf(itemDB);
    s2c->m_localItemCount = itemDB->items().getCount(shopRow->m_itemId);
    callback(s2c);
}

// The car database is optional here: without it the answer still succeeds, with a null car list.
void ProtocolGetShopItems::process(std::shared_ptr<C2S>, Callback callback) {
    using S = S2C_GetShopItems;
    auto shopDB = getDB<ShopDB>(eDB::Shop);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto carDB = getDB<CarDB>(eDB::Car);
    if (!shopDB || !itemDB) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    // Must come before the callback, since the answer exposes the live categories and items and
    // the reader should see the package of the current day.
    shopDB->shopCategories().packageCategory().checkDay(shopDB->shopItems());
    auto s2c = std::make_shared<S>();
    s2c->m_localItems = itemsOf(itemDB);
    s2c->m_localCars = carsOf(carDB);
    s2c->m_localShopItems = shopItemsOf(shopDB);
    s2c->m_localShopCategories = std::shared_ptr<LocalShopCategories>(shopDB, &shopDB->shopCategories());
    callback(s2c);
}

// Only a missing shop database is an error. A category the shop does not have is answered as a
// success with a null m_localShopCategory.
void ProtocolGetShopCategory::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_GetShopCategory;
    auto request = requestAs<C2S_GetShopCategory>(c2s);
    auto shopDB = getDB<ShopDB>(eDB::Shop);
    if (!shopDB) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    auto s2c = std::make_shared<S>();
    s2c->m_localShopCategory = categoryOf(shopDB, request->m_shopCategory);
    s2c->m_localShopItems = shopItemsOf(shopDB);
    callback(s2c);
}

// ---- BuyShopItem

int32_t ProtocolBuyShopItem::calcPrice(const ShopRow& shopRow, const LocalShopItem* shopItem) {
    // The purchase number is the count before this purchase: 0 for the first, 3 after three
    // earlier ones. The result therefore changes once process raises that number.
    return GameHelper::calcShopPrice(shopRow.m_priceValue, shopItem ? shopItem->salePercent() : 0,
                                     shopItem ? shopItem->purchaseNumber() : 0, shopRow.m_priceUpPercent);
}

bool ProtocolBuyShopItem::isEnoughPrice(const ItemDB& itemDB, const ShopRow& shopRow, const LocalShopItem* shopItem,
                                        int32_t /*buyCount*/) {
    return canPay(itemDB, shopRow.m_priceType, calcPrice(shopRow, shopItem));
}

// Works the price out again instead of taking the tested one, so the saved state's sale percent
// and purchase number must not change between isEnoughPrice and this call.
void ProtocolBuyShopItem::usePrice(ItemDB& itemDB, const ShopRow& shopRow, const LocalShopItem* shopItem,
                                   int32_t /*buyCount*/) {
    pay(itemDB, shopRow.m_priceType, calcPrice(shopRow, shopItem));
}

// With a cool time of 3600 seconds at 12:00, the latest believable end is 13:00. An end at 12:30
// still waits, while an end at 15:00 counts as passed, so setting the clock back cannot lock a
// good for longer than its own cool time. A negative row value is treated as 0.
bool ProtocolBuyShopItem::isWaiting(int64_t coolTimeEnd, int32_t rowCoolTimeSeconds) {
    if (!TimeHelper::isCoolTime(coolTimeEnd)) return false;
    const int64_t latest =
        engine::Clock::nowTicks() + static_cast<int64_t>(std::max(rowCoolTimeSeconds, 0)) * DateTime::kTicksPerSecond;
    return coolTimeEnd <= latest;
}

// Runs in four stages: find the good and its saved state, test wait, stock and price, let the step
// of the category grant it, then update the saved state and answer. The saved state's stock and
// purchase number are written here and not in the steps, because the steps still price from the
// old number.
void ProtocolBuyShopItem::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_BuyShopItem;
    auto request = requestAs<C2S_BuyShopItem>(c2s);
    auto shopDB = getDB<ShopDB>(eDB::Shop);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    const ShopRow* shopRow = record_tables::rowIfAny<ShopTable>(eTable::Shop, request->m_shopId);
    // Stays null when the shop database, the row or the category is missing, so the single test
    // below covers all three.
    LocalShopCategory* category = shopDB && shopRow ? shopDB->shopCategories().getCategory(shopRow->m_shopCategory) : nullptr;
    if (!itemDB || !category) {
        Logx::error("Failed BuyShopItem, no shop row or category of shop id {0}", request->m_shopId);
        return callback(errorOf<S>(eProtocolError::FailedFindRow));
    }
    const int32_t buyCount = request->m_buyCount;
    if (buyCount < 1) return callback(errorOf<S>(eProtocolError::NotEnoughBuyCount));
    const eShopCategory shopCategory = shopRow->m_shopCategory;

    // The good's saved state. A card pack or currency good bought for the first time has none
    // yet: a detached one stands in for the checks and is saved (and listed) only when the
    // purchase goes through.
    LocalShopItems::Item shopItem;
    bool isDetached = false;
    switch (shopCategory) {
        case eShopCategory::CardPack:
        case eShopCategory::Currency:
            shopItem = shopDB->shopItems().find(shopRow->id());
            if (!shopItem) {
                shopItem = std::make_shared<LocalShopItem>(shopRow->id());
                isDetached = true;
            }
            break;
        case eShopCategory::Parts:
        case eShopCategory::Car: {
            // The cast holds only while getCategory returns a refresh category for Parts and Car.
            // A row in the shop table is not enough for these two: the good must also be in the
            // current offer.
            const auto* refresh = static_cast<const LocalShopRefreshCategory*>(category);
            if (refresh->isExistShopId(shopRow->id())) shopItem = shopDB->shopItems().find(shopRow->id());
            if (!shopItem) return callback(errorOf<S>(eProtocolError::FailedFindShopItem));
            break;
        }
        // A package reaches the steps without a saved state, so the wait and stock tests below are
        // skipped for it; buyPackage does its own time tests.
        default: break;
    }

    if (shopItem) {
        if (shopRow->m_coolTime > 0 && isWaiting(shopItem->coolTime(), shopRow->m_coolTime)) {
            return callback(errorOf<S>(eProtocolError::IsCoolTime));
        }
        // A row limit of 0 means the good is not limited, so a stock of 0 then does not block the
        // purchase.
        if (shopRow->m_limitCount > 0 && shopItem->stock() == 0) return callback(errorOf<S>(eProtocolError::NotEnoughStock));
    }

    const bool isCardPack = shopCategory == eShopCategory::CardPack;
    // A pack priced in Gold is paid with Gold when the flag is off and with a held pack when it is
    // on. Paying with packs skips the currency test below; buyCardPack compares the held count
    // instead.
    const bool isPaidWithPacks = isCardPack && (request->m_isFree || shopRow->m_priceType == eCurrency::Free ||
                                                shopRow->m_priceType == eCurrency::Ads);
    if (request->m_isFree && !isCardPack) {
        Logx::warn("BuyShopItem {0}: the free flag counts only for card packs; the price is tested and taken", shopRow->id());
    }
    if (!isPaidWithPacks && !isEnoughPrice(*itemDB, *shopRow, shopItem.get(), buyCount)) {
        return callback(errorOf<S>(getNotEnoughCurrencyError(shopRow->m_priceType)));
    }

    // Shared, because the answer carries the granter on to the receiver after this method returns.
    auto actor = std::make_shared<LocalAddItemActor>();
    int32_t nextPackageShopId = 0;
    eProtocolError error = eProtocolError::None;
    switch (shopCategory) {
        case eShopCategory::Package: error = buyPackage(*shopDB, *shopRow, *actor, nextPackageShopId); break;
        case eShopCategory::CardPack: error = buyCardPack(*shopRow, buyCount, isPaidWithPacks, shopItem.get(), *actor); break;
        default: error = buyItem(*shopRow, shopItem.get(), buyCount, *actor); break;
    }
    // Leaving here drops a detached state, so a refused first purchase adds no entry to the saved
    // shop items.
    if (error != eProtocolError::None) return callback(errorOf<S>(error));

    if (shopItem) {
        // Copies the whole detached state, since buyCardPack may have started a wait on it.
        // shopItem is then pointed at the saved object; otherwise the stock and purchase number
        // below, and the answer, would belong to the discarded one.
        if (isDetached) {
            LocalShopItems::Item saved = category->findOrCreateShopItem(shopRow->id(), shopDB->shopItems());
            *saved = *shopItem;
            shopItem = saved;
        }
        // Only a positive stock goes down: 3 becomes 2, while 0 on an unlimited good stays 0 and
        // never turns negative.
        if (shopItem->stock() > 0) shopItem->stock(shopItem->stock() - 1);
        shopItem->purchaseNumber(shopItem->purchaseNumber() + 1);
    }

    auto s2c = std::make_shared<S>();
    s2c->m_shopId = request->m_shopId;
    s2c->m_localAddItemActor = actor;
    s2c->m_currency = currencyItemOf(*itemDB, shopRow->m_priceType);
    s2c->m_localShopCategory = categoryOf(shopDB, shopCategory);
    s2c->m_localShopItem = shopItem;
    s2c->m_localItems = itemsOf(itemDB);
    s2c->m_nextPackageShopId = nextPackageShopId;
    // The id stays 0 for goods other than packages. When the named package has no saved state, its
    // cool time is left at 0.
    if (nextPackageShopId != 0) {
        if (LocalShopItems::Item next = shopDB->shopItems().find(nextPackageShopId)) s2c->m_nextPackageCoolTime = next->coolTime();
    }
    // The held count has 64 bits and the answer field 32, so it is limited instead of wrapped:
    // 3,000,000,000 is answered as 2,147,483,647.
    const int64_t count = itemDB->items().getCount(shopRow->m_itemId);
    s2c->m_localItemCount = static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX));
    callback(s2c);
}

// Grants the contents of buyCount packs. isFree here means paid with held packs, not without cost:
// those packs are used up. Otherwise the currency price is taken, which process has already
// tested.
eProtocolError ProtocolBuyShopItem::buyCardPack(const ShopRow& shopRow, int32_t buyCount, bool isFree,
                                                LocalShopItem* shopItem, LocalAddItemActor& actor) {
    auto itemDB = getDB<ItemDB>(eDB::Item);
    const ItemRow* packRow = itemRowOf(shopRow.m_itemId);
    if (!itemDB || !packRow) {
        Logx::error("Failed buy card pack, no item row {0}", shopRow.m_itemId);
        return eProtocolError::FailedFindRow;
    }
    // Holding 2 packs and asking for 3 stops here, before anything is granted.
    if (isFree && itemDB->items().getCount(shopRow.m_itemId) < buyCount) return eProtocolError::NotEnoughBuyCount;
    if (const eProtocolError error = actor.prepare(*this, shopRow.m_itemId, buyCount, true); error != eProtocolError::None) {
        return error;
    }
    actor.apply();
    if (isFree) {
        itemDB->items().use(shopRow.m_itemId, buyCount);
    } else {
        usePrice(*itemDB, shopRow, shopItem, buyCount);
    }
    // Must follow the payment, as it looks at what is left. With a limit of 3 and one held pack,
    // opening that pack leaves 0, so the held count is set to 3 at once and the wait starts. Until
    // the wait ends, process refuses further purchases of this good.
    if (shopRow.m_coolTime > 0 && itemDB->items().getCount(shopRow.m_itemId) == 0) {
        const int64_t limit = std::max(shopRow.m_limitCount, 0);
        // An item used up may still have a record with count 0 or have none, so both cases are
        // handled: the record is refilled, or a new one is added from the item row.
        if (auto held = itemDB->items().find(shopRow.m_itemId)) {
            held->count(limit);
        } else {
            bool isNew = false;
            itemDB->items().add(packRow->id(), packRow->getType(), limit, ItemGrade(packRow->m_grade), packRow->m_isStack, isNew);
        }
        if (shopItem) shopItem->setCoolTime(shopRow.m_coolTime);
    }
    // One mission step for each pack: opening 3 packs calls this three times.
    for (int32_t n = 0; n < buyCount; ++n) addDailyAchivementMissionValue(nullptr, eMission::OpenCardPack, 1.0f);
    return eProtocolError::None;
}

// Handles two kinds of package: the day's package, which is replaced by the next one after
// purchase, and a one-time offer, which is removed. nextPackageShopId is set only on success.
eProtocolError ProtocolBuyShopItem::buyPackage(ShopDB& shopDB, const ShopRow& shopRow, LocalAddItemActor& actor,
                                               int32_t& nextPackageShopId) {
    LocalShopPackageCategory& packages = shopDB.shopCategories().packageCategory();
    LocalShopItems& shopItems = shopDB.shopItems();
    const int32_t shopId = shopRow.id();
    const int32_t count = shopRow.m_counts.value();

    if (packages.isDayItem(shopId)) {
        LocalShopItems::Item state = shopItems.find(shopId);
        if (!state) return eProtocolError::FailedFindShopItem;
        // The day package waits at most until tomorrow's midnight; further means the clock went back.
        const DateTime now(engine::Clock::nowTicks());
        // Midnight at the end of today. On Monday at 10:00 a wait until Tuesday 00:00 still
        // blocks, since the comparison includes that moment; a wait until Wednesday 00:00 does
        // not.
        const int64_t tomorrow = now.date().addDays(1).ticks();
        if (TimeHelper::isCoolTime(state->coolTime()) && state->coolTime() <= tomorrow) return eProtocolError::IsCoolTime;
        // The package must also belong to today's weekday, so one left from an earlier day is
        // refused even when its wait is over.
        if (now.dayOfWeek() != packages.dayOfWeek()) return eProtocolError::NotMatchPackageDayOfWeek;
        if (const eProtocolError error = actor.prepare(*this, shopRow.m_itemId, count, true); error != eProtocolError::None) {
            return error;
        }
        actor.apply();
        // The order matters: dayShopId names the following package only after the category has
        // moved on. Read earlier, it would answer the package just bought.
        packages.setNextShopItem(shopItems);
        nextPackageShopId = packages.dayShopId();
        return eProtocolError::None;
    }

    // A package other than the day's is bought once, while it is offered.
    if (!packages.findOnceItem(shopId)) return eProtocolError::FailedFindShopItem;
    const ShopPackageTable* table = getTable<ShopPackageTable>(eTable::ShopPackage);
    const ShopPackageRow* packageRow = table ? table->findRowByShopId(shopId) : nullptr;
    // For a timed offer the saved cool time is the end of the sale, so the test is the reverse of
    // a purchase wait: a running time allows the purchase and a finished one refuses it. An offer
    // without a package row, or one that is not timed, has no end.
    if (packageRow && packageRow->isTime()) {
        LocalShopItems::Item state = shopItems.find(shopId);
        if (!state) return eProtocolError::FailedFindShopItem;
        if (!TimeHelper::isCoolTime(state->coolTime())) return eProtocolError::ExpiredPeriod;
    }
    if (const eProtocolError error = actor.prepare(*this, shopRow.m_itemId, count, true); error != eProtocolError::None) {
        return error;
    }
    actor.apply();
    packages.removeOnceItem(shopItems, shopId);
    // A one-time offer has no successor, so its own id is answered.
    nextPackageShopId = shopId;
    return eProtocolError::None;
}

// Grants the amount in the row's m_counts; buyCount scales neither the grant nor the price. The
// price comes from the state before this purchase, because process raises the purchase number only
// after this returns.
eProtocolError ProtocolBuyShopItem::buyItem(const ShopRow& shopRow, LocalShopItem* shopItem, int32_t buyCount,
                                            LocalAddItemActor& actor) {
    auto itemDB = getDB<ItemDB>(eDB::Item);
    if (!itemDB) return eProtocolError::FailedFindRow;
    if (const eProtocolError error = actor.prepare(*this, shopRow.m_itemId, shopRow.m_counts.value(), true);
        error != eProtocolError::None) {
        return error;
    }
    actor.apply();
    usePrice(*itemDB, shopRow, shopItem, buyCount);
    // The wait starts only after a successful grant and payment, and only for a good with saved
    // state, where process will find it at the next purchase.
    if (shopRow.m_coolTime > 0 && shopItem) shopItem->setCoolTime(shopRow.m_coolTime);
    return eProtocolError::None;
}

// ---- the upgrade window and the league shop

void ProtocolBuyShopUpgradeItem::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_BuyShopUpgradeItem;
    auto request = requestAs<C2S_BuyShopUpgradeItem>(c2s);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto carDB = getDB<CarDB>(eDB::Car);
    const ShopUpgradeRow* row = record_tables::rowIfAny<ShopUpgradeTable>(eTable::ShopUpgrade, request->m_shopUpgradeId);
    if (!itemDB || !carDB || !row) {
        Logx::error("Failed BuyShopUpgradeItem, no shop-upgrade row {0}", request->m_shopUpgradeId);
        return callback(errorOf<S>(eProtocolError::FailedFindRow));
    }
    // Local to this call, unlike in the other purchases: the answer takes only the first granted
    // item from it.
    LocalAddItemActor actor;
    if (const eProtocolError error = buyFixedGood(*this, *itemDB, row->m_itemId, row->m_count, row->m_priceType,
                                                  row->m_priceValue, actor);
        error != eProtocolError::None) {
        return callback(errorOf<S>(error));
    }
    auto s2c = std::make_shared<S>();
    s2c->m_currencyItem = currencyItemOf(*itemDB, row->m_priceType);
    s2c->m_buyItem = firstGrantedItem(actor);
    // Read after the grant, so the status already reflects the bought item. This step is why the
    // car database is required above.
    if (const ItemRow* itemRow = itemRowOf(row->m_itemId)) {
        s2c->m_itemStatus = getPartsItemStatus(static_cast<eParts>(itemRow->subType()), itemRow->id(), *itemDB, *carDB);
    }
    callback(s2c);
}

void ProtocolBuyLeagueItem::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_BuyLeagueItem;
    auto request = requestAs<C2S_BuyLeagueItem>(c2s);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    const ShopMultiRow* row = record_tables::rowIfAny<ShopMultiTable>(eTable::ShopMulti, request->m_shopMultiId);
    if (!itemDB || !row) {
        Logx::error("Failed BuyLeagueItem, no league-shop row {0}", request->m_shopMultiId);
        return callback(errorOf<S>(eProtocolError::FailedFindRow));
    }
    auto actor = std::make_shared<LocalAddItemActor>();
    if (const eProtocolError error = buyFixedGood(*this, *itemDB, row->m_itemId, row->m_itemCount, row->m_itemPriceType,
                                                  row->m_itemPriceValue, *actor);
        error != eProtocolError::None) {
        return callback(errorOf<S>(error));
    }
    auto s2c = std::make_shared<S>();
    // Holds the id of the league-shop row, not of a row in the shop table.
    s2c->m_shopId = request->m_shopMultiId;
    s2c->m_localAddItemActor = actor;
    s2c->m_localItems = itemsOf(itemDB);
    s2c->m_currencyItem = currencyItemOf(*itemDB, row->m_itemPriceType);
    s2c->m_buyItem = firstGrantedItem(*actor);
    callback(s2c);
}

// ---- refresh, reset, one-time offers

void ProtocolRefreshShopCategory::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_RefreshShopCategory;
    auto request = requestAs<C2S_RefreshShopCategory>(c2s);
    auto shopDB = getDB<ShopDB>(eDB::Shop);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    // The refresh price is read from row 1 of the settings; without that row no refresh is
    // possible.
    const ShopSettingRow* setting = record_tables::rowIfAny<ShopSettingTable>(eTable::ShopSetting, 1);
    if (!shopDB || !itemDB || !setting) {
        Logx::error("Failed RefreshShopCategory, no shop setting row 1");
        return callback(errorOf<S>(eProtocolError::FailedFindRow));
    }
    const int32_t price = setting->m_shopRefreshCashPrice;
    if (!canPay(*itemDB, eCurrency::Cash, price)) return callback(errorOf<S>(eProtocolError::NotEnoughCash));
    // Placed between the cash test and the payment: too little cash leaves the offer as it was,
    // and a refresh that fails costs nothing. With a price of 0 the test passes and the payment
    // does nothing.
    if (!shopDB->refreshCategory(request->m_shopCategory, userLevel())) {
        return callback(errorOf<S>(eProtocolError::FailedRefreshShopItemRefresh));
    }
    pay(*itemDB, eCurrency::Cash, price);
    auto s2c = std::make_shared<S>();
    s2c->m_localItems = itemsOf(itemDB);
    s2c->m_localShopItems = shopItemsOf(shopDB);
    s2c->m_localShopCategory = categoryOf(shopDB, request->m_shopCategory);
    s2c->m_localCars = carsOf(getDB<CarDB>(eDB::Car));
    s2c->m_cash = itemDB->items().find(Define::cashType);
    callback(s2c);
}

void ProtocolResetShopItem::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_ResetShopItem;
    auto request = requestAs<C2S_ResetShopItem>(c2s);
    auto shopDB = getDB<ShopDB>(eDB::Shop);
    // The category number comes from the request, so its range is tested before resetCategory sees
    // it. All three failures give the same error, and a reset takes no payment.
    if (!shopDB || !isShopCategory(request->m_shopCategory) ||
        !shopDB->resetCategory(request->m_shopCategory, userLevel())) {
        return callback(errorOf<S>(eProtocolError::FailedResetShopItemRefresh));
    }
    auto s2c = std::make_shared<S>();
    s2c->m_localShopCategory = categoryOf(shopDB, request->m_shopCategory);
    callback(s2c);
}

void ProtocolClickPackageOnceItem::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_ClickPackageOnceItem>(c2s);
    // Without a shop database nothing is marked, yet the request is still answered as a success.
    if (auto shopDB = getDB<ShopDB>(eDB::Shop)) shopDB->shopCategories().packageCategory().setClickedOnceItem(request->m_shopId);
    callback(std::make_shared<S2C_ClickPackageOnceItem>());
}
