/*
 * Turns game actions into analytics event names and sends them through FirebaseHelper. The static
 * builders choose a name from a category or from table rows and return none when nothing fits; the
 * matching log methods send only when there is a name. Events that need no lookup format their
 * number straight into the text. Table reads depend on GameTableHelper existing, and a call made
 * before that simply yields no name.
 */
#include "services/GameFirebaseHelper.h"

#include "services/FirebaseHelper.h"

#include "data/GameTableHelper.h"
#include "data/ItemTable.h"
#include "data/RaceEnums.h"
#include "data/RaceTable.h"
#include "data/ShopTable.h"
#include "data/eCurrency.h"

#include "foundation/StringFormat.h"

using KorvaneHelper::FirebaseHelper;
using KorvaneHelper::StringFormat;

namespace {

// Null covers three cases alike: no table helper yet, no table under the key, and no row with the
// id, so callers need a single test. T has to be the class of the table stored under `key`.
template <class T, class R>
const R* rowOf(eTable key, int32_t id) {
    if (GameTableHelper::isNullInstance()) return nullptr;
    const T* table = GameTableHelper::instance()->getTable<T>(key);
    return table ? table->template getRow<R>(id) : nullptr;
}

const RaceRow* raceRow(int32_t id) { return rowOf<RaceTable, RaceRow>(eTable::Race, id); }

// The first entrance car max grade of the race; none without a row or a grade.
std::optional<int32_t> firstEntranceGrade(const RaceRow& race) {
    if (race.entranceCarMaxGrades().empty()) return std::nullopt;
    return race.entranceCarMaxGrades().front();
}

}  // namespace

const char* toString(eFirebaseAnalytics value) {
    switch (value) {
        case eFirebaseAnalytics::None: return "None";
        case eFirebaseAnalytics::Tutorial_Loading: return "Tutorial_Loading";
        case eFirebaseAnalytics::Tutorial_Move: return "Tutorial_Move";
        case eFirebaseAnalytics::Tutorial_Drift: return "Tutorial_Drift";
        case eFirebaseAnalytics::Tutorial_Nitro: return "Tutorial_Nitro";
        case eFirebaseAnalytics::Tutroial_Race_End: return "Tutroial_Race_End";
        case eFirebaseAnalytics::Tutorial_Car_New: return "Tutorial_Car_New";
        case eFirebaseAnalytics::Tutorial_Car_Upgrade: return "Tutorial_Car_Upgrade";
        case eFirebaseAnalytics::Tutorial_End: return "Tutorial_End";
        case eFirebaseAnalytics::Ads_Race_Reward: return "Ads_Race_Reward";
        case eFirebaseAnalytics::Ads_Oil_Charge: return "Ads_Oil_Charge";
        case eFirebaseAnalytics::Buy_Car_Oil_Charge: return "Buy_Car_Oil_Charge";
        case eFirebaseAnalytics::Daily_Mission_Complete_Reward: return "Daily_Mission_Complete_Reward";
    }
    // Reached only by a number cast to the enum that matches no enumerator; the empty name makes
    // logEvent skip it. With no default label, compilers that check enum switches can warn when a
    // new value lacks a case.
    return "";
}

void GameFirebaseHelper::initialize() { FirebaseHelper::instance()->initialize(); }
bool GameFirebaseHelper::isInitialized() const { return FirebaseHelper::instance()->isInitialized(); }
void GameFirebaseHelper::logEvent(const std::string& eventName) { FirebaseHelper::instance()->logEvent(eventName); }

void GameFirebaseHelper::logEvent(const std::string& eventName, int32_t count) {
    // The service gets one event per unit rather than a count parameter: 3 sends three identical
    // events, and zero or a negative count sends none.
    for (int32_t i = 0; i < count; ++i) logEvent(eventName);
}

void GameFirebaseHelper::logEvent(eFirebaseAnalytics analytics) {
    const std::string name = toString(analytics);
    if (!name.empty()) logEvent(name);
}

std::optional<std::string> GameFirebaseHelper::raceEventName(int32_t raceId, const std::string& progress) {
    const RaceRow* race = raceRow(raceId);
    if (!race) return std::nullopt;
    switch (race->raceType()) {
        // The chapter comes from the row, while the stage is the race id itself and not a position
        // within the chapter.
        case eRaceType::Campaign: return StringFormat::format("Chapter{0:00}_{1}_stage{2:00}", race->chapterId(), progress, raceId);
        case eRaceType::Gold:
        case eRaceType::Material:
        case eRaceType::CarCard: {
            const std::optional<int32_t> grade = firstEntranceGrade(*race);
            if (!grade) return std::nullopt;
            // The last branch can only be CarCard, since the case labels admit just these three
            // types. A Gold race whose first grade is 3, logged with "complete", becomes
            // "Daily_Gold_complete_grade03".
            const char* pattern = race->raceType() == eRaceType::Gold       ? "Daily_Gold_{0}_grade{1:00}"
                                  : race->raceType() == eRaceType::Material ? "Daily_Parts_{0}_grade{1:00}"
                                                                            : "Daily_Cars_{0}_grade{1:00}";
            return StringFormat::format(pattern, progress, *grade);
        }
        default: return std::nullopt;
    }
}

std::optional<std::string> GameFirebaseHelper::dailyRaceRefreshName(int32_t raceId) {
    const RaceRow* race = raceRow(raceId);
    if (!race) return std::nullopt;
    // The grade is read before the type is looked at, so a race without one yields no name
    // whatever its type. A Material race of grade 3 gives "Daily_Parts_renew_grade03".
    const std::optional<int32_t> grade = firstEntranceGrade(*race);
    if (!grade) return std::nullopt;
    switch (race->raceType()) {
        case eRaceType::CarCard: return StringFormat::format("Daily_Cars_renew_grade{0:00}", *grade);
        case eRaceType::Material: return StringFormat::format("Daily_Parts_renew_grade{0:00}", *grade);
        case eRaceType::Gold: return StringFormat::format("Daily_Gold_renew_grade{0:00}", *grade);
        default: return std::nullopt;
    }
}

std::optional<std::string> GameFirebaseHelper::shopRefreshName(eShopCategory shopCategory) {
    switch (shopCategory) {
        case eShopCategory::Parts: return std::string("Shop_Parts_renew");
        case eShopCategory::Car: return std::string("Shop_Cars_renew");
        default: return std::nullopt;
    }
}

// Two rows are needed: the shop row gives the category and price type, and its itemId leads to the
// item row with the subtype and grade. If either is missing there is no name.
std::optional<std::string> GameFirebaseHelper::buyShopItemName(int32_t shopId, int32_t shopItemIndex) {
    const ShopRow* shop = rowOf<ShopTable, ShopRow>(eTable::Shop, shopId);
    if (!shop) return std::nullopt;
    const ItemRow* item = rowOf<ItemTable, ItemRow>(eTable::Item, shop->itemId());
    if (!item) return std::nullopt;
    // What the subtype selects depends on the category: 2 is the ads card under CardPack but the
    // ads cash under Currency.
    const int32_t sub = item->subType();
    switch (shop->shopCategory()) {
        case eShopCategory::CardPack:
            if (sub == 1) return std::string("Shop_Free_Card");
            if (sub == 2) return std::string("Ads_Shop_Card");
            if (sub == 3 || sub == 4) return std::string("Buy_Shop_Cars_Card");
            if (sub == 5 || sub == 6) return std::string("Buy_Shop_Parts_Card");
            return std::nullopt;
        case eShopCategory::Currency:
            // Subtype and price type must both match: subtype 1 is logged as ads gold or bought
            // gold depending on the price, and a pairing such as subtype 2 priced in Cash has no
            // event.
            if (sub == 2 && shop->priceType() == eCurrency::Ads) return std::string("Ads_Shop_Cash");
            if (sub == 1 && shop->priceType() == eCurrency::Ads) return std::string("Ads_Shop_Gold");
            // The index counts from zero and the name from one, so index 0 gives
            // "Buy_Shop_Gold01".
            if (sub == 1 && shop->priceType() == eCurrency::Cash) return StringFormat::format("Buy_Shop_Gold{0:00}", shopItemIndex + 1);
            return std::nullopt;
        case eShopCategory::Parts: return StringFormat::format("Buy_Shop_Parts_grade{0:00}", item->grade());
        case eShopCategory::Car: return StringFormat::format("Buy_Shop_Cars_grade{0:00}", item->grade());
        default: return std::nullopt;
    }
}

void GameFirebaseHelper::logRaceStartEvent(int32_t raceId) { logRaceEvent(raceId, "start"); }
void GameFirebaseHelper::logRaceCompleteEvent(int32_t raceId) { logRaceEvent(raceId, "complete"); }

void GameFirebaseHelper::logRaceEvent(int32_t raceId, const std::string& progress) {
    if (auto name = raceEventName(raceId, progress)) logEvent(*name);
}

void GameFirebaseHelper::logPlayerLevelEvent(int32_t level) { logEvent(StringFormat::format("Player_Level{0:00}", level)); }
void GameFirebaseHelper::logGetCarEvent(int32_t carId) { logEvent(StringFormat::format("Get_Car_{0:00}", carId)); }

void GameFirebaseHelper::logLevelUpCarEvent(int32_t carId, int32_t carGrade) {
    // The grade is printed first and unpadded, the reverse of the parameter order: car 7 at grade
    // 3 gives "Levelup+3_Car_07".
    logEvent(StringFormat::format("Levelup+{0}_Car_{1:00}", carGrade, carId));
}

void GameFirebaseHelper::logBuyUpgradePartsGrade(int32_t partsGrade) {
    logEvent(StringFormat::format("Buy_Upgrade_Parts_grade{0:00}", partsGrade));
}

void GameFirebaseHelper::logDailyRaceRefresh(int32_t raceId) {
    if (auto name = dailyRaceRefreshName(raceId)) logEvent(*name);
}

void GameFirebaseHelper::logShopRefresh(eShopCategory shopCategory) {
    if (auto name = shopRefreshName(shopCategory)) logEvent(*name);
}

void GameFirebaseHelper::logBuyShopItem(int32_t shopId, int32_t shopItemIndex, int32_t buyCount) {
    if (auto name = buyShopItemName(shopId, shopItemIndex)) logEvent(*name, buyCount);
}

void GameFirebaseHelper::logDailyMissionComplete(int32_t missionId) {
    logEvent(StringFormat::format("Daily_Mission_Complete_{0:00}", missionId));
}
