/*
 * Decides which goods the shop tabs offer. The category records hold mainly shop ids, while stock,
 * sale percent, purchase number and wait of a good live in its state in the LocalShopItems passed
 * to each call, so the two have to change together. Time takes effect in checkLogin: it renews a
 * drawn offer whose wait is over, and for packages it adds and drops one-time offers and moves the
 * package of the day on.
 */
#include "server/records/LocalShopCategory.h"

#include "server/records/RecordTables.h"

#include "data/ItemTable.h"
#include "data/ShopPackageTable.h"
#include "data/ShopRandTypeTable.h"
#include "data/ShopSaleTable.h"
#include "data/ShopSettingTable.h"
#include "data/ShopTable.h"
#include "game/GameHelper.h"

#include "foundation/DateTime.h"
#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include "engine/core/Clock.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

using KorvaneHelper::DateTime;
using KorvaneHelper::Logx;
using KorvaneHelper::TimeHelper;

namespace {

bool contains(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

const ShopSettingRow* shopSettingRow() {
    const ShopSettingRow* row = record_tables::rowIfAny<ShopSettingTable>(eTable::ShopSetting, 1);
    if (!row) Logx::error("Failed find shop setting row 1");
    return row;
}

const ShopPackageTable* packageTable() {
    const ShopPackageTable* table = record_tables::table<ShopPackageTable>(eTable::ShopPackage);
    if (!table) Logx::error("Failed find the shop package table");
    return table;
}

// Logs one error per failure: packageTable reports a missing table, this method a missing row. A
// row returned from here also proves that the table exists, which setNextShopItem relies on.
const ShopPackageRow* packageRowByShopId(int32_t shopId) {
    const ShopPackageTable* table = packageTable();
    const ShopPackageRow* row = table ? table->findRowByShopId(shopId) : nullptr;
    if (table && !row) Logx::error("Failed find shop package of shop id {0}", shopId);
    return row;
}

}  // namespace

// ---- LocalShopNormalCategory

LocalShopItems::Item LocalShopNormalCategory::findOrCreateShopItem(int32_t shopId, LocalShopItems& localShopItems) {
    LocalShopItems::Item item = localShopItems.findOrCreate(shopId);
    // Listed once: every purchase asks for the state, and the saved list must not grow with them.
    if (!contains(m_shopIds, shopId)) m_shopIds.push_back(shopId);
    return item;
}

// ---- LocalShopRefreshCategory

void LocalShopRefreshCategory::checkLogin(int32_t userLevel, LocalShopItems& localShopItems) {
    bool isRunning = TimeHelper::isCoolTime(m_coolTime);
    if (isRunning) {
        // Without the setting row the span is unknown, so a running wait stands. With a span of
        // 3600 seconds, a saved moment two hours ahead is too far off and the offer is renewed at
        // once.
        if (const ShopSettingRow* setting = shopSettingRow()) {
            const int64_t latest =
                engine::Clock::nowTicks() + static_cast<int64_t>(std::max(setting->m_shopRefreshCoolTime, 0)) * DateTime::kTicksPerSecond;
            if (m_coolTime > latest) isRunning = false;  // set further ahead than one span: the clock went back
        }
    }
    if (!isRunning) reset(userLevel, localShopItems);
}

void LocalShopRefreshCategory::reset(int32_t userLevel, LocalShopItems& localShopItems) {
    const ShopSettingRow* setting = shopSettingRow();
    if (!setting) return;
    m_refreshCount = setting->m_shopRefreshCount;
    m_coolTime = TimeHelper::getCoolTime(std::max(setting->m_shopRefreshCoolTime, 0));
    setShopItems(userLevel, localShopItems);
}

bool LocalShopRefreshCategory::refresh(int32_t userLevel, LocalShopItems& localShopItems) {
    if (m_refreshCount <= 0) return false;
    // The count is not given back if the draw finds a table missing. The renewal moment stays as
    // it was, so a refresh on request does not delay the automatic one.
    --m_refreshCount;
    setShopItems(userLevel, localShopItems);
    return true;
}

bool LocalShopRefreshCategory::isExistShopId(int32_t shopId) const { return contains(m_shopIds, shopId); }

void LocalShopRefreshCategory::setShopItems(int32_t userLevel, LocalShopItems& localShopItems) {
    // The old states have to go while m_shopIds still names them; with the list cleared first they
    // would stay behind in localShopItems. If a table is missing below, the tab stays empty until
    // the next draw.
    localShopItems.remove(m_shopIds);
    m_shopIds.clear();

    const ShopRandTypeTable* randTypes = record_tables::table<ShopRandTypeTable>(eTable::ShopRandType);
    const ShopTable* shops = record_tables::table<ShopTable>(eTable::Shop);
    const ItemTable* items = record_tables::table<ItemTable>(eTable::Item);
    if (!randTypes || !shops || !items) {
        Logx::error("Failed draw shop category {0}, a table is missing", static_cast<int32_t>(m_shopCategory));
        return;
    }
    // The sale table is optional: without it the sale percent is 0.
    const ShopSaleTable* sales = record_tables::table<ShopSaleTable>(eTable::ShopSale);
    const std::vector<const ShopRow*> goods = shops->findRows(m_shopCategory, userLevel);

    for (const ShopRandTypeRow* randType : randTypes->findRows(m_shopCategory)) {
        // The goods of an allowed price type, grouped by the grade of their item.
        std::map<int32_t, std::vector<const ShopRow*>> groups;
        for (const ShopRow* good : goods) {
            if (!randType->isValidPriceType(good->m_priceType)) continue;
            const ItemRow* itemRow = good->m_itemId > 0 && items->existRow(good->m_itemId) ? items->getRow(good->m_itemId) : nullptr;
            if (!itemRow) {
                Logx::error("Failed find item {0} of shop id {1}", good->m_itemId, good->id());
                continue;
            }
            groups[itemRow->m_grade].push_back(good);
        }

        KorvaneHelper::ProbabilityHelper::Selector selector = randType->getGradeSelector();
        std::vector<const ShopRow*> picks;
        int32_t drawCount = 0;
        // Each turn draws a grade, then one good of that grade. Turns that add nothing count too:
        // a grade of 0 or less, a grade without goods, or an item already picked. A row that asks
        // for 6 goods when only 4 different items qualify stops after 11 turns with at most 4.
        while (static_cast<int32_t>(picks.size()) < randType->m_sellItemCount) {
            if (drawCount >= kMaxDrawCount) {
                Logx::warn("LocalShopRefreshCategory over check count");
                break;
            }
            ++drawCount;
            const int32_t grade = selector.selectId();
            const auto group = grade > 0 ? groups.find(grade) : groups.end();
            if (group == groups.end() || group->second.empty()) continue;
            const std::vector<const ShopRow*>& candidates = group->second;
            const ShopRow* drawn =
                candidates[static_cast<size_t>(engine::Random::range(0, static_cast<int32_t>(candidates.size())))];
            const auto same = std::find_if(picks.begin(), picks.end(),
                                           [&](const ShopRow* pick) { return pick->m_itemId == drawn->m_itemId; });
            // Several shop rows can sell the same item for different price types, but one
            // random-type row offers it once. A repeat replaces the earlier pick only if
            // isHighPriority favours its price type; the number of picks stays the same.
            if (same == picks.end()) {
                picks.push_back(drawn);
            } else if (randType->isHighPriority(drawn->m_priceType, (*same)->m_priceType)) {
                *same = drawn;
            }
        }

        for (const ShopRow* pick : picks) {
            LocalShopItems::Item state = localShopItems.findOrCreate(pick->id());
            state->stock(pick->m_limitCount);
            state->salePercent(sales ? sales->getSalePercent(m_shopCategory) : 0);
            state->resetPurchaseNumber();
            m_shopIds.push_back(pick->id());
        }
    }
}

// ---- LocalShopPackageCategory

void LocalShopPackageCategory::checkLogin(int32_t /*userLevel*/, LocalShopItems& localShopItems) {
    // The order matters: an offer whose time ran out is still listed during the first step, so it
    // is not added again with a new time limit just before the second step drops it.
    checkOnceItemAtEmptyRaceId(localShopItems);
    checkExpiredOnceItems(localShopItems);
    checkDay(localShopItems);
}

void LocalShopPackageCategory::addOnceItem(LocalShopItems& localShopItems, const ShopPackageRow& packageRow) {
    if (findOnceItem(packageRow.m_shopId)) {
        Logx::warn("Failed add, always exist shop id {0}", packageRow.m_shopId);
        return;
    }
    LocalShopItems::Item state = localShopItems.findOrCreate(packageRow.m_shopId);
    // With no limit the wait is left alone, and isExpiredOnceItem does not look at it either.
    if (packageRow.m_remainMinute > 0) {
        state->setCoolTimeTick(engine::Clock::nowTicks() +
                               static_cast<int64_t>(packageRow.m_remainMinute) * DateTime::kTicksPerMinute);
    }
    m_onceItems.push_back(OnceItem{packageRow.m_shopId, false});
}

void LocalShopPackageCategory::removeOnceItem(LocalShopItems& localShopItems, int32_t shopId) {
    // The state goes even when the offer is not listed, but only a listed offer is remembered.
    // That memory keeps checkOnceItemAtEmptyRaceId from offering a bought package again.
    localShopItems.remove(shopId);
    const auto it = std::find_if(m_onceItems.begin(), m_onceItems.end(),
                                 [&](const OnceItem& item) { return item.shopId == shopId; });
    if (it == m_onceItems.end()) return;
    m_removedOnceShopIds.push_back(shopId);
    m_onceItems.erase(it);
}

// The result points into m_onceItems, so it must not be kept once an offer is added or removed.
const LocalShopPackageCategory::OnceItem* LocalShopPackageCategory::findOnceItem(int32_t shopId) const {
    for (const OnceItem& item : m_onceItems) {
        if (item.shopId == shopId) return &item;
    }
    return nullptr;
}

void LocalShopPackageCategory::setClickedOnceItem(int32_t shopId) {
    for (OnceItem& item : m_onceItems) {
        if (item.shopId == shopId) {
            item.isClicked = true;
            return;
        }
    }
}

bool LocalShopPackageCategory::isExpiredOnceItem(int32_t shopId, const LocalShopItems& localShopItems) const {
    const ShopPackageRow* row = packageRowByShopId(shopId);
    if (!row || row->m_remainMinute <= 0) return false;
    const LocalShopItems::Item state = localShopItems.find(shopId);
    // A timed offer without a state has no end to wait for and counts as expired.
    return !state || !TimeHelper::isCoolTime(state->coolTime());
}

bool LocalShopPackageCategory::isRemovedOnceShopId(int32_t shopId) const { return contains(m_removedOnceShopIds, shopId); }

void LocalShopPackageCategory::checkOnceItemAtEmptyRaceId(LocalShopItems& localShopItems) {
    const ShopPackageTable* table = packageTable();
    if (!table) return;
    for (const ShopPackageRow* row : table->findRowsAtEmptyRaceId()) {
        if (isRemovedOnceShopId(row->m_shopId) || findOnceItem(row->m_shopId)) continue;
        addOnceItem(localShopItems, *row);
    }
}

void LocalShopPackageCategory::checkExpiredOnceItems(const LocalShopItems& localShopItems) {
    // Runs from the back so that an erase moves only entries already checked; with three offers k
    // is 2, 1, 0, and an empty list never enters the loop.
    for (size_t k = m_onceItems.size(); k-- > 0;) {
        if (isExpiredOnceItem(m_onceItems[k].shopId, localShopItems)) {
            m_onceItems.erase(m_onceItems.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

// Example: a chain bought out on Monday leaves Tuesday's package with weekday 2, waiting for
// midnight. Later on Monday the running wait returns early; without that test the differing
// weekday would bring Monday's package back. On Tuesday the weekday matches, so the package and
// its purchase number stay. On Wednesday it differs, and that day's default takes over.
void LocalShopPackageCategory::checkDay(LocalShopItems& localShopItems) {
    const DateTime now(engine::Clock::nowTicks());
    if (m_dayItem.shopId != 0) {
        if (LocalShopItems::Item state = localShopItems.find(m_dayItem.shopId)) {
            if (state->coolTime() > now.addDays(1).ticks()) {
                // A wait reaches at most to tomorrow's midnight; further means the clock went back.
                state->resetCoolTime();
            } else if (TimeHelper::isCoolTime(state->coolTime())) {
                return;  // tomorrow's package waits for its day
            }
        }
        if (m_dayItem.dayOfWeek == now.dayOfWeek()) return;
    }
    setTodayShopItem(now.dayOfWeek(), localShopItems);
}

void LocalShopPackageCategory::setTodayShopItem(int32_t dayOfWeek, LocalShopItems& localShopItems) {
    const ShopPackageTable* table = packageTable();
    const ShopPackageRow* row = table ? table->findDefaultRow(GameHelper::toDay(dayOfWeek)) : nullptr;
    if (!row) return;
    // The state may be left from an earlier week, so its purchases and wait are cleared. Without a
    // default row m_dayItem keeps its earlier package.
    LocalShopItems::Item state = localShopItems.findOrCreate(row->m_shopId);
    state->resetPurchaseNumber();
    state->resetCoolTime();
    m_dayItem = DayItem{row->m_shopId, dayOfWeek};
}

void LocalShopPackageCategory::setNextShopItem(LocalShopItems& localShopItems) {
    if (m_dayItem.shopId == 0) return;
    const ShopPackageRow* row = packageRowByShopId(m_dayItem.shopId);
    if (!row) return;
    const ShopPackageTable* table = packageTable();
    if (row->m_nextBuyId != 0) {
        const ShopPackageRow* next = row->m_nextBuyId > 0 && table->existRow(row->m_nextBuyId) ? table->getRow(row->m_nextBuyId) : nullptr;
        if (!next) {
            Logx::error("Failed find next shop package {0}", row->m_nextBuyId);
            return;
        }
        localShopItems.findOrCreate(next->m_shopId)->resetPurchaseNumber();
        // Only the shop id changes. The weekday stays, so checkDay ends the chain at a login on
        // another weekday, however far it got.
        m_dayItem.shopId = next->m_shopId;
        return;
    }
    // Dropping the time of day makes the wait end at midnight: a purchase on Monday at 15:00 gives
    // Tuesday 00:00.
    const DateTime tomorrow = DateTime(engine::Clock::nowTicks()).date().addDays(1);
    const ShopPackageRow* tomorrowRow = table->findDefaultRow(GameHelper::toDay(tomorrow.dayOfWeek()));
    if (!tomorrowRow) return;
    LocalShopItems::Item state = localShopItems.findOrCreate(tomorrowRow->m_shopId);
    state->resetPurchaseNumber();
    state->setCoolTimeTick(tomorrow.ticks());
    m_dayItem = DayItem{tomorrowRow->m_shopId, tomorrow.dayOfWeek()};
}

// ---- LocalShopCategories

LocalShopCategory* LocalShopCategories::getCategory(eShopCategory shopCategory) {
    return const_cast<LocalShopCategory*>(std::as_const(*this).getCategory(shopCategory));
}

// The result points to a member, so it lasts only as long as this object and is not the caller's
// to delete.
const LocalShopCategory* LocalShopCategories::getCategory(eShopCategory shopCategory) const {
    switch (shopCategory) {
        case eShopCategory::Package: return &m_packageCategory;
        case eShopCategory::CardPack: return &m_cardPackCategory;
        case eShopCategory::Currency: return &m_currencyCategory;
        case eShopCategory::Parts: return &m_partsCategory;
        case eShopCategory::Car: return &m_carCategory;
        default: return nullptr;
    }
}
