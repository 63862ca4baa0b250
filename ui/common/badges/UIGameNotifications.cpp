/*
 * Decides for each badge whether the player has something waiting, and shows or hides its icon or
 * status arrow to match. An accepted refresh hands its arguments to the base badge and then asks
 * the on-device server; the answer callback does the deciding, joining saved records with table
 * rows. Badges that need two answers ask for both in one batch and pick them out by type. The car
 * badges built on gameCarItemStatus differ in which cars they go through and which flags they look
 * at. Since answers arrive during the request, code placed after a request can already read the
 * new icon state.
 */
#include "ui/common/badges/UIGameNotifications.h"

#include "ui/common/items/ItemRows.h"

#include "server/GameServer.h"
#include "server/framework/MultiPacketRequester.h"
#include "server/protocols/CarProtocols.h"
#include "server/protocols/MissionProtocols.h"
#include "server/protocols/RaceQueryProtocols.h"
#include "server/protocols/ShopProtocols.h"
#include "server/protocols/UserProtocols.h"
#include "server/records/LocalCampaign.h"
#include "server/records/LocalCar.h"
#include "server/records/LocalShopItem.h"

#include "game/GameHelper.h"

#include "data/GameTableHelper.h"
#include "data/RaceTable.h"
#include "data/ShopTable.h"

#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include <any>

namespace {

using KorvaneHelper::Args;
using KorvaneHelper::Logx;

// The car row of a saved car.
const CarRow* carRowOf(const LocalCar* car) { return car ? item_rows::car(car->id()) : nullptr; }

// TTable and id are given separately and must name the same table. The result is null without a
// table helper, so callers test it before reading rows.
template <class TTable>
const TTable* table(eTable id) {
    GameTableHelper* tables = GameTableHelper::instance();
    return tables ? tables->getTable<TTable>(id) : nullptr;
}

// Some mission of the list is cleared and its reward not taken.
template <class TMissions>
bool hasCollectable(const std::shared_ptr<TMissions>& missions) {
    // A successful answer that carries no list counts as nothing to collect.
    if (!missions) return false;
    for (const auto& mission : missions->missions()) {
        // Both tests are needed: a mission in progress and one already paid out are passed over.
        // With one paid, one unfinished and one cleared but unpaid, the third returns true.
        if (mission && mission->isClear() && !mission->isReceivedReward()) return true;
    }
    return false;
}

// Looks at the two card flags alone, so it gives the same answer whether or not the status was
// computed with isFull.
bool isLevelUpOrAssemble(eItemStatus status) {
    return hasFlag(status, eItemStatus::EnableLevelUp) || hasFlag(status, eItemStatus::EnableAssemble);
}

// Some active car (of `onlyType` when given) can be levelled up or assembled.
bool anyCarReady(const std::vector<const CarRow*>& rows, const ItemDB::Items* items, const CarDB::Cars* cars) {
    for (const CarRow* row : rows) {
        if (!row || !row->isActive()) continue;
        // A car missing from the saved cars is not skipped. It goes on as null, which gives grade
        // 0 below, so a car that can be assembled for the first time still counts.
        std::shared_ptr<LocalCar> car = cars ? cars->find(row->id()) : nullptr;
        // isFull stays false because the upgrade and special-parts flags are not tested here,
        // which spares those checks for every row of the table.
        if (isLevelUpOrAssemble(gameCarItemStatus(row, car.get(), items, false))) return true;
    }
    return false;
}

}  // namespace

// Gathers the card count, the grade and two yes/no checks, and leaves the choice of flags to
// GameHelper::getItemStatus. Missing data has a neutral value: no row gives None, no card record
// counts as 0 cards, and no saved car as grade 0.
eItemStatus gameCarItemStatus(const CarRow* carRow, const LocalCar* localCar, const ItemDB::Items* items, bool isFull) {
    if (!carRow) return eItemStatus::None;
    std::shared_ptr<KorvaneHelper::LocalItem> card = items ? items->find(carRow->carCardId()) : nullptr;
    bool isEnableUpgrade = false;
    bool isEnableEquip = false;
    // Both checks read the saved car and dereference the items, so without either one the two
    // flags stay false even when isFull is set.
    if (isFull && localCar && items) {
        eParts parts = eParts::Engine;
        isEnableUpgrade = localCar->isEnableUpgrade(*items, false, parts);
        isEnableEquip = localCar->isEnableEquipSpecialParts(*items);
    }
    return GameHelper::getItemStatus(card ? card->count() : 0, localCar ? localCar->grade() : 0, carRow, isEnableUpgrade, isEnableEquip);
}

// ---------------------------------------------------------------- missions

void UIMissionNotification::requestGetDailyMission() {
    GameServer* server = GameServer::getInstance();
    // An icon that already shows needs no second reason, so the request is saved. It also means a
    // caller that wants a fresh result must hide the icon first.
    if (!server || isActive()) return;
    server->request<S2C_GetDailyMissions>(std::make_shared<C2S_GetDailyMissions>(), [this](std::shared_ptr<S2C_GetDailyMissions> s2c) {
        // The answer can light the icon but never hides it. That lets several requests add up on
        // one badge, and leaves the hiding to refresh.
        if (s2c && s2c->isSuccess() && hasCollectable(s2c->m_dailyMissions)) setActive(true);
    });
}

void UIMissionNotification::requestGetAchievementMissions() {
    GameServer* server = GameServer::getInstance();
    if (!server || isActive()) return;
    server->request<S2C_GetAchievementMissions>(std::make_shared<C2S_GetAchievementMissions>(),
                                                [this](std::shared_ptr<S2C_GetAchievementMissions> s2c) {
                                                    if (s2c && s2c->isSuccess() && hasCollectable(s2c->m_achievementMissions)) setActive(true);
                                                });
}

void UIDailyMissionNotification::refresh(const Args& args) {
    UIGameNotification::refresh(args);
    // Must come before the request: with the icon still showing from last time,
    // requestGetDailyMission would return at once and a reward taken since would keep its badge.
    setActive(false);
    requestGetDailyMission();
}

void UIAchievementMissionNotification::refresh(const Args& args) {
    UIGameNotification::refresh(args);
    setActive(false);
    requestGetAchievementMissions();
}

void UIAllMissionNotification::refresh(const Args& args) {
    UIGameNotification::refresh(args);
    // Hidden once for both requests. Hiding again between them would throw away what the daily
    // answer found.
    setActive(false);
    requestGetDailyMission();
    requestGetAchievementMissions();  // nothing when the daily answer lit the icon
}

// ---------------------------------------------------------------- shop

void UIShopNotification::refresh(const Args& args) {
    UIGameNotification::refresh(args);
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    KorvaneHelper::MultiPacketRequester batch;
    // The shop rows are chosen by player level, which comes with the user info, so neither answer
    // is of use without the other.
    batch.add(std::make_shared<C2S_GetUserInfo>()).add(std::make_shared<C2S_GetShopItems>());
    batch.request([this](const std::vector<std::shared_ptr<KorvaneHelper::S2C>>& answers) {
        std::shared_ptr<S2C_GetUserInfo> info;
        std::shared_ptr<S2C_GetShopItems> shop;
        for (const auto& answer : answers) {
            // Answers are told apart by type rather than by position; a null or different answer
            // leaves the pointer empty for the check below.
            if (auto a = std::dynamic_pointer_cast<S2C_GetUserInfo>(answer)) info = a;
            if (auto a = std::dynamic_pointer_cast<S2C_GetShopItems>(answer)) shop = a;
        }
        // An incomplete batch returns before setActive, so the icon keeps its earlier state
        // instead of being hidden on missing data.
        if (!info || !shop || !info->m_levelExp) return;
        const ShopTable* shopTable = table<ShopTable>(eTable::Shop);
        bool isShow = false;
        if (shopTable) {
            for (const ShopRow* row : shopTable->findRows(eShopCategory::CardPack, info->m_levelExp->level)) {
                if (row->priceType() == eCurrency::Ads) continue;
                std::shared_ptr<LocalShopItem> saved = shop->m_localShopItems ? shop->m_localShopItems->find(row->id()) : nullptr;
                // A saved cool time of 0 means none is running, and a pack without a saved record
                // is not held back either. Only a nonzero time that isCoolTime still reports as
                // running skips the pack.
                if (saved && saved->coolTime() != 0 && KorvaneHelper::TimeHelper::isCoolTime(saved->coolTime())) continue;
                std::shared_ptr<KorvaneHelper::LocalItem> owned = shop->m_localItems ? shop->m_localItems->find(row->itemId()) : nullptr;
                // One owned pack is enough. If the first row has a count of 0 and the second a
                // count of 2, the loop goes past the first and stops at the second.
                if (owned && owned->count() > 0) {
                    isShow = true;
                    break;
                }
            }
        }
        setActive(isShow);
    });
}

// ---------------------------------------------------------------- cars

void UICarInfoNotification::refresh(const Args& args) {
    UIGameNotification::refresh(args);
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    KorvaneHelper::MultiPacketRequester batch;
    batch.add(std::make_shared<C2S_GetCurrentCar>()).add(std::make_shared<C2S_GetAllItems>());
    batch.request([this](const std::vector<std::shared_ptr<KorvaneHelper::S2C>>& answers) {
        std::shared_ptr<S2C_GetCurrentCar> current;
        std::shared_ptr<S2C_GetAllItems> all;
        for (const auto& answer : answers) {
            if (auto a = std::dynamic_pointer_cast<S2C_GetCurrentCar>(answer)) current = a;
            if (auto a = std::dynamic_pointer_cast<S2C_GetAllItems>(answer)) all = a;
        }
        if (!current || !all) return;
        // Having no current car is a valid answer, unlike a failed batch above, so here the icon
        // is hidden.
        if (!current->m_car) {
            setActive(false);
            return;
        }
        const CarRow* carRow = carRowOf(current->m_car.get());
        // Any flag lights this badge, including the upgrade and special-parts ones, which is why
        // isFull is true.
        setActive(gameCarItemStatus(carRow, current->m_car.get(), all->m_items.get(), true) != eItemStatus::None);
    });
}

// Runs in two steps, because the card to count is known only once the current car's row has been
// found. Without a server the callback is not called at all, so the caller's icon stays as it was.
void UICarNotification::isEnableLevelUp(std::function<void(bool)> callback) {
    GameServer* server = GameServer::getInstance();
    if (!server || !callback) return;
    server->requestGetCurrentCar([server, callback](std::shared_ptr<LocalCar> car) {
        const CarRow* carRow = carRowOf(car.get());
        if (!car || !carRow) {
            callback(false);
            return;
        }
        // The grade is copied out so that the inner callback does not need to hold the car.
        const int32_t grade = car->grade();
        server->requestGetItemCount(carRow->carCardId(), [callback, grade, carRow](int64_t count) {
            // Starts false, so the result is false unless the helper reports otherwise. The
            // helper's text for the count is ignored; its flag alone is used.
            bool isReady = false;
            GameHelper::getCarCardCurMaxNumString(count, grade, carRow, [&isReady](const std::string&, bool isEnable) { isReady = isEnable; });
            callback(isReady);
        });
    });
}

void UICarNotification::getCurrentCarAndAllItems(std::function<void(std::shared_ptr<LocalCar>, std::shared_ptr<ItemDB::Items>)> callback) {
    GameServer* server = GameServer::getInstance();
    if (!server || !callback) return;
    KorvaneHelper::MultiPacketRequester batch;
    batch.add(std::make_shared<C2S_GetCurrentCar>()).add(std::make_shared<C2S_GetAllItems>());
    batch.request([callback](const std::vector<std::shared_ptr<KorvaneHelper::S2C>>& answers) {
        std::shared_ptr<S2C_GetCurrentCar> current;
        std::shared_ptr<S2C_GetAllItems> all;
        for (const auto& answer : answers) {
            if (auto a = std::dynamic_pointer_cast<S2C_GetCurrentCar>(answer)) current = a;
            if (auto a = std::dynamic_pointer_cast<S2C_GetAllItems>(answer)) all = a;
        }
        // Called only with both answers in hand. The car and the items inside them may still be
        // null, so the callback has to test the car before using it.
        if (current && all) callback(current->m_car, all->m_items);
    });
}

void UICarLevelUpNotification::refresh(const Args& args) {
    UIGameNotification::refresh(args);
    isEnableLevelUp([this](bool isReady) { setActive(isReady); });
}

void UICarUpgradeNotification::refresh(const Args& args) {
    UIGameNotification::refresh(args);
    getCurrentCarAndAllItems([this](std::shared_ptr<LocalCar> car, std::shared_ptr<ItemDB::Items> items) {
        // Without a current car the status stays None, which clears an arrow left from an earlier
        // refresh.
        eItemStatus shown = eItemStatus::None;
        if (car) {
            const eItemStatus status = gameCarItemStatus(carRowOf(car.get()), car.get(), items.get(), true);
            // The arrow shows one status, so the order is a priority: a car that can both be
            // upgraded and take special parts shows EnableUpgrade.
            if (hasFlag(status, eItemStatus::EnableUpgrade)) shown = eItemStatus::EnableUpgrade;
            else if (hasFlag(status, eItemStatus::EnableEquipSpecialParts)) shown = eItemStatus::EnableEquipSpecialParts;
        }
        // Kept apart from the arrow, so shownStatus() is right even when no arrow is set.
        m_status = shown;
        if (UIItemStatusArrow* arrow = m_arrow.get()) arrow->setStatus(shown);
    });
}

void UIGarageNotification::refresh(const Args& args) {
    UIGameNotification::refresh(args);
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    server->requestGetAllItems([this](std::shared_ptr<ItemDB::Items> items, std::shared_ptr<CarDB::Cars> cars) {
        const CarTable* cars_ = table<CarTable>(eTable::Car);
        // Goes through the whole car table, not just the saved cars, so cars not yet assembled are
        // looked at too. Without the table the icon is hidden.
        setActive(cars_ && anyCarReady(cars_->toList(), items.get(), cars.get()));
    });
}

void UIGarageCarTypeNotification::refresh(const Args& args) {
    // Another car type's refresh leaves this badge (and its stored arguments) as they are.
    if (!args.empty()) {
        // The pointer form of any_cast gives null for another type instead of throwing, so
        // arguments that do not start with an eCar refresh the badge as empty ones do. A Casual
        // badge given a different car type returns here.
        const eCar* type = std::any_cast<eCar>(&args.front());
        if (type && *type != m_carType) return;
    }
    UIGameNotification::refresh(args);
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    server->requestGetAllItems([this](std::shared_ptr<ItemDB::Items> items, std::shared_ptr<CarDB::Cars> cars) {
        const CarTable* cars_ = table<CarTable>(eTable::Car);
        setActive(cars_ && anyCarReady(cars_->getRows(m_carType), items.get(), cars.get()));
    });
}

// ---------------------------------------------------------------- races

void UIDailyRaceNotification::refresh(const Args& args) {
    UIGameNotification::refresh(args);
    // Hidden before the loop, since each answer can only light the icon.
    setActive(false);
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    for (eRaceType raceType : m_raceTypes) {
        auto c2s = std::make_shared<C2S_GetDailyRaceInfo>();
        c2s->m_raceType = raceType;
        c2s->m_isCheckHaveEnableEntrance = true;
        server->request<S2C_GetDailyRaceInfo>(c2s, [this](std::shared_ptr<S2C_GetDailyRaceInfo> s2c) {
            if (s2c && s2c->isSuccess() && s2c->m_isHaveEnableEntrance) setActive(true);
        });
        // Works because the answer has already been handled by now: if the first of three race
        // types has an open entrance, the other two are not asked.
        if (isActive()) break;
    }
}

void UICampaignNotification::refresh(const Args& args) {
    UIGameNotification::refresh(args);
    setActive(false);
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    server->request<S2C_GetCampaign>(std::make_shared<C2S_GetCampaign>(), [this](std::shared_ptr<S2C_GetCampaign> s2c) {
        if (!s2c || !s2c->isSuccess() || !s2c->m_campaign) return;
        const std::shared_ptr<LocalCampaign>& campaign = s2c->m_campaign;
        // From here each early return leaves the icon hidden, as refresh set it before asking.
        if (!campaign->isExistChapter(m_chapterId)) return;
        const RaceTable* races = table<RaceTable>(eTable::Race);
        if (!races) return;
        const std::optional<std::vector<int32_t>> ids = races->findRowIdsByChapter(m_chapterId);
        if (!ids) return;
        for (int32_t raceId : *ids) {
            LocalCampaign::Race race = campaign->findRace(raceId);
            // A race counts when it has a saved record, all its missions are cleared and its
            // reward is still to be taken.
            if (!race || !race->isAllClearMission() || race->isReceivedMissionReward()) continue;
            // The row is checked before it is fetched, and a race without a mission reward id
            // above 0 has nothing to give, so it does not light the badge.
            const RaceRow* row = races->existRow(raceId) ? races->getRow(raceId) : nullptr;
            if (row && row->missionRewardId() > 0) {
                setActive(true);
                return;
            }
        }
    });
}
