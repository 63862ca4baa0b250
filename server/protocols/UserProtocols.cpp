/*
 * Answers the client's login, user, currency, item, cool-time and review-prompt requests from the
 * local databases. Each process() builds an answer with default values, fills in what the
 * databases it can get provide, and passes it to the callback exactly once, early exits included.
 * The handlers keep no state between calls: what must last is written to the databases. Login has
 * the strict order, since its later steps read what the earlier ones wrote. The two review
 * handlers work together through the opened-review flag in UserDB.
 */
#include "server/protocols/UserProtocols.h"

#include "server/databases/DatabaseTables.h"

#include "data/CarTable.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/ItemRewardTable.h"
#include "data/ItemTable.h"
#include "data/RaceTable.h"

#include "game/Define.h"

#include "foundation/Logx.h"

using KorvaneHelper::C2S;
using KorvaneHelper::Logx;

// All four databases must be there before any work starts. If one is missing, nothing is changed
// and the answer keeps its defaults: not a next day, tutorial status None.
void ProtocolLogin::process(std::shared_ptr<C2S>, Callback callback) {
    auto shopDB = getDB<ShopDB>(eDB::Shop);
    auto userDB = getDB<UserDB>(eDB::User);
    auto missionDB = getDB<MissionDB>(eDB::Mission);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto s2c = std::make_shared<S2C_Login>();
    if (!shopDB || !userDB || !missionDB || !carDB) return callback(s2c);
    const int32_t resetTime = db_tables::dailyResetTime();

    // Taken before userDB->checkLogin() and kept in the answer, so carDB->checkLogin() below gets
    // this same value whatever the calls between them change.
    s2c->m_isNextDayLogin = userDB->isNextDayLogin(resetTime);
    if (Logx::isActive()) Logx::trace("IsNextDayLogin {0}", s2c->m_isNextDayLogin);
    userDB->checkLogin();
    // The skip has to come first: it sets the Complete status that the next call tests, so a
    // skipped tutorial leads to the default car within the same login.
    isSkipTutorial(*userDB);
    checkValidTutorialComplete(*userDB, *carDB);
    const int32_t userLevel = userDB->levelExp().level;
    // Runs after the default car may have been created, so the car list is read in its final state
    // for this login.
    setCarDefaultStat(*carDB);
    shopDB->checkLogin(userLevel);
    missionDB->checkLogin(userLevel, resetTime);
    carDB->checkLogin(s2c->m_isNextDayLogin);
    // Read last, so the answer carries a Complete set by the skip switch above.
    s2c->m_tutorialStatus = userDB->tutorialStatus();
    callback(s2c);
}

void ProtocolLogin::isSkipTutorial(UserDB& userDB) {
    if (DebugSettings::instance().isSkipTutorial()) userDB.tutorialStatus(eTutorialStatus::Complete);
}

// The empty current car is the condition that limits this to a first start: with status Complete
// and a current car already set, the call returns without touching cars or rewards.
void ProtocolLogin::checkValidTutorialComplete(UserDB& userDB, CarDB& carDB) {
    if (userDB.tutorialStatus() != eTutorialStatus::Complete || !carDB.isEmptyCurrentCar()) return;
    createDefaultCar(carDB);
    removeTutorialRegionReward();
}

void ProtocolLogin::createDefaultCar(CarDB& carDB) {
    const GameSettingRow* setting = db_tables::gameSetting();
    if (!setting) return;
    createLocalCar(carDB, setting->m_defaultCarId);
}

// Follows the ids from the tutorial race to its region reward and on to the reward's item. A gap
// in that chain is logged and leaves the items as they are.
void ProtocolLogin::removeTutorialRegionReward() {
    const RaceTable* races = getTable<RaceTable>(eTable::Race);
    // A missing race table becomes an empty list, so one test covers both no table and no tutorial
    // row. Only the first row found is used.
    const auto tutorials = races ? races->findRows(eRaceType::Tutorial) : std::vector<const RaceRow*>{};
    if (tutorials.empty()) {
        Logx::error("Failed remove the tutorial reward: no tutorial race row");
        return;
    }
    const auto* rewards = getTable<ItemRewardTable>(eTable::ItemReward);
    const int32_t rewardId = tutorials.front()->m_regionRewardId;
    const ItemRewardRow* reward = rewards && rewards->existRow(rewardId) ? rewards->getRow(rewardId) : nullptr;
    const auto* items = getTable<ItemTable>(eTable::Item);
    const ItemRow* item = reward && items && items->existRow(reward->m_itemId) ? items->getRow(reward->m_itemId) : nullptr;
    if (!item) {
        Logx::error("Failed remove the tutorial reward {0}: no reward or item row", rewardId);
        return;
    }
    // The record is removed by the item's type, not by the item id that the reward row holds.
    if (auto itemDB = getDB<ItemDB>(eDB::Item)) itemDB->items().remove(item->getType());
}

// Brings the default stats of saved cars in line with the car table at each login. A car without a
// row keeps the stats it has.
void ProtocolLogin::setCarDefaultStat(CarDB& carDB) {
    for (const auto& car : carDB.cars()) {
        if (const CarRow* row = getRow<CarRow>(eTable::Car, car->id())) car->setDefaultStats(*row);
    }
}

void ProtocolGetUserInfo::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_GetUserInfo>();
    // This shared_ptr points at the level record but shares ownership with userDB, so the database
    // stays alive as long as the answer holds the pointer.
    if (auto userDB = getDB<UserDB>(eDB::User)) s2c->m_levelExp = std::shared_ptr<KorvaneHelper::LevelExp>(userDB, &userDB->levelExp());
    callback(s2c);
}

void ProtocolGetCurrency::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_GetCurrency>();
    if (auto itemDB = getDB<ItemDB>(eDB::Item)) {
        s2c->m_gold = itemDB->items().getCount(Define::goldType);
        s2c->m_cash = itemDB->items().getCount(Define::cashType);
        s2c->m_token = itemDB->items().getCount(Define::tokenType);
        s2c->m_point = itemDB->items().getCount(Define::pointType);
    }
    callback(s2c);
}

void ProtocolGetItemCount::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_GetItemCount>(c2s);
    auto s2c = std::make_shared<S2C_GetItemCount>();
    if (auto itemDB = getDB<ItemDB>(eDB::Item)) s2c->m_itemCount = itemDB->items().getCount(request->m_itemId);
    callback(s2c);
}

void ProtocolGetItems::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_GetItems>();
    if (auto itemDB = getDB<ItemDB>(eDB::Item)) s2c->m_items = std::shared_ptr<ItemDB::Items>(itemDB, &itemDB->items());
    callback(s2c);
}

// The two databases are independent: if one is missing, only its own field stays null.
void ProtocolGetAllItems::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_GetAllItems>();
    if (auto itemDB = getDB<ItemDB>(eDB::Item)) s2c->m_items = std::shared_ptr<ItemDB::Items>(itemDB, &itemDB->items());
    if (auto carDB = getDB<CarDB>(eDB::Car)) s2c->m_cars = std::shared_ptr<CarDB::Cars>(carDB, &carDB->cars());
    callback(s2c);
}

void ProtocolGetCoolTime::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_GetCoolTime>(c2s);
    auto s2c = std::make_shared<S2C_GetCoolTime>();
    if (auto coolTimeDB = getDB<CoolTimeDB>(eDB::CoolTime)) s2c->m_coolTime = coolTimeDB->getCoolTime(request->m_coolTimeUuid);
    callback(s2c);
}

// The conditions are tested one after another, and the first that fails answers with m_isShow
// still false. The race looked at is the one RaceDB names, not one sent by the client.
void ProtocolIsShowReviewPopup::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_IsShowReviewPopup>();
    auto userDB = getDB<UserDB>(eDB::User);
    auto raceDB = getDB<RaceDB>(eDB::Race);
    if (!userDB || !raceDB) return callback(s2c);
    const RaceTable* races = getTable<RaceTable>(eTable::Race);
    const int32_t raceId = raceDB->raceId();
    const RaceRow* raceRow = races && raceId > 0 && races->existRow(raceId) ? races->getRow(raceId) : nullptr;
    if (userDB->isOpenedReview() || !raceRow || raceRow->m_raceType != eRaceType::Campaign) return callback(s2c);
    if (raceRow->m_stageId != GameSettings::instance().game().reviewStageId) return callback(s2c);
    if (userDB->isShowReviewChapterIds(raceRow->m_chapterId)) return callback(s2c);
    auto campaignDB = getDB<CampaignDB>(eDB::Campaign);
    auto race = campaignDB ? campaignDB->campaign().findRace(raceId) : nullptr;
    if (!race || !race->isAllClearMission()) return callback(s2c);
    // Marks the chapter when the prompt is granted, not when the player reacts, so a second
    // request for the same chapter answers false. It must stay behind all the tests, or a refused
    // request would use up the chapter's one prompt.
    userDB->addShowReviewChapterId(raceRow->m_chapterId);
    s2c->m_isShow = true;
    callback(s2c);
}

// Sets the flag that ProtocolIsShowReviewPopup tests first, which ends the prompt for all
// chapters.
void ProtocolSetOpenedReviewPopup::process(std::shared_ptr<C2S>, Callback callback) {
    if (auto userDB = getDB<UserDB>(eDB::User)) userDB->isOpenedReview(true);
    callback(std::make_shared<S2C_SetOpenedReviewPopup>());
}
