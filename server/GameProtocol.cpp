/*
 * Holds the rules that several request handlers share, as static functions without state of their
 * own. Player state is read and changed in place in the databases that getDB fetches from the
 * registered server, while amounts, successors and limits come from the data tables. Experience
 * feeds the mission counters and the inventory: addUserExp raises the level, reports it through
 * setDailyAchivementMissionValue and then adds the rewards of the levels gained. After a race,
 * setNextRace moves the campaign on and addResultReward lists what was earned. Most lookups test
 * the table and the row first, so a gap in the data ends in null, 0 or a logged error.
 */
#include "server/GameProtocol.h"

#include "data/CarTable.h"
#include "data/ChapterTable.h"
#include "data/DailyMissionClearRewardTable.h"
#include "data/ItemRewardTable.h"
#include "data/ItemTable.h"
#include "data/PlayerTable.h"
#include "data/RaceGoldRewardRateTable.h"
#include "data/RaceTable.h"

#include "game/GameHelper.h"

#include "foundation/Logx.h"

#include <algorithm>
#include <cstdint>

using KorvaneHelper::ItemGrade;
using KorvaneHelper::LevelExp;
using KorvaneHelper::Logx;

// One id serves both tables: the car row gives the car itself, the item row its name and stacking
// flag. Both are checked before anything is created, so a failure leaves the garage unchanged.
std::shared_ptr<LocalCar> GameProtocol::createLocalCar(CarDB& carDB, int32_t carId) {
    const CarRow* carRow = getRow<CarRow>(eTable::Car, carId);
    const ItemRow* itemRow = getRow<ItemRow>(eTable::Item, carId);
    if (!carRow || !itemRow) {
        Logx::error("Failed createLocalCar, no car or item row {0}", carId);
        return nullptr;
    }
    std::shared_ptr<LocalCar> car = LocalCar::create(*carRow, itemRow->nameId());
    carDB.cars().add(car, itemRow->isStack());
    // Only a garage without a current car takes the new one; otherwise the player's present choice
    // stays.
    if (carDB.isEmptyCurrentCar()) carDB.currentCarUuid(car->uuid());
    return car;
}

// Gives each currency its own error so that the error box can react to it, for example with the
// way to the shop for gold and cash. Currencies without a case share NotEnoughCurrency.
eProtocolError GameProtocol::getNotEnoughCurrencyError(eCurrency currencyType) {
    switch (currencyType) {
        case eCurrency::Gold: return eProtocolError::NotEnoughGold;
        case eCurrency::Cash: return eProtocolError::NotEnoughCash;
        case eCurrency::Token: return eProtocolError::NotEnoughToken;
        case eCurrency::LeaguePoint: return eProtocolError::NotEnoughPoint;
        default: return eProtocolError::NotEnoughCurrency;
    }
}

// The upgrade test comes first, so an item that fits both uses is reported as EnableUpgrade.
eItemStatus GameProtocol::getPartsItemStatus(eParts partsType, int32_t itemId, const ItemDB& itemDB, const CarDB& carDB) {
    if (isNeedItemForUpgrade(partsType, itemId, itemDB, carDB)) return eItemStatus::EnableUpgrade;
    if (isNeedItemForEquipSpecialParts(partsType, itemId, itemDB, carDB)) return eItemStatus::EnableEquipSpecialParts;
    return eItemStatus::None;
}

// Stops at the first car that needs the item; an empty garage gives false.
bool GameProtocol::isNeedItemForUpgrade(eParts partsType, int32_t itemId, const ItemDB& itemDB, const CarDB& carDB) {
    for (const auto& car : carDB.cars()) {
        if (car->isNeedItemForUpgrade(partsType, itemId, itemDB.items())) return true;
    }
    return false;
}

bool GameProtocol::isNeedItemForEquipSpecialParts(eParts partsType, int32_t itemId, const ItemDB& itemDB,
                                                  const CarDB& carDB) {
    for (const auto& car : carDB.cars()) {
        if (car->isNeedItemForEquipSpecialParts(partsType, itemId, itemDB.items())) return true;
    }
    return false;
}

LevelExp& GameProtocol::addUserExp(int64_t addExp, bool& isLevelUp) {
    isLevelUp = false;
    auto userDB = getDB<UserDB>(eDB::User);
    // The return type is a reference, so the answer without a user database must outlive the call;
    // a static record does.
    static LevelExp none;
    if (!userDB) return none;
    LevelExp& levelExp = userDB->levelExp();
    const int32_t oldLevel = levelExp.level;
    const PlayerTable* players = getTable<PlayerTable>(eTable::Player);
    // Tests existRow before getRow and gives null for a missing table or row, which the two
    // lookups below turn into 0.
    auto rowOf = [players](int32_t level) -> const PlayerRow* {
        return players && players->existRow(level) ? players->getRow(level) : nullptr;
    };
    // The record asks back for the experience limit and the next level of a given level, so the
    // level curve stays in the player table.
    levelExp.addExp(
        addExp, [&](int32_t level) { const PlayerRow* row = rowOf(level); return row ? row->m_maxExp : 0; },
        [&](int32_t level) { const PlayerRow* row = rowOf(level); return row ? row->m_nextId : 0; });
    // Runs after addExp because the mission value is the level reached, not the amount gained.
    setDailyAchivementMissionValue(nullptr, eMission::UserLevel, static_cast<float>(levelExp.level));
    isLevelUp = oldLevel < levelExp.level;

    auto itemDB = getDB<ItemDB>(eDB::Item);
    // Starts one above the old level: going from 3 to 5 grants the rewards of 4 and 5, and an
    // unchanged level grants nothing.
    for (int32_t level = oldLevel + 1; level <= levelExp.level; ++level) {
        const PlayerRow* player = players ? players->getRowByLevel(level) : nullptr;
        const ItemRewardTable* rewards = getTable<ItemRewardTable>(eTable::ItemReward);
        // Level row, reward row and item row form a chain in which a null passes on to the next
        // step, so the single test of item below covers a gap at any point.
        const ItemRewardRow* reward =
            player && rewards && rewards->existRow(player->m_rewardId) ? rewards->getRow(player->m_rewardId) : nullptr;
        const ItemTable* items = getTable<ItemTable>(eTable::Item);
        const ItemRow* item = reward && items && items->existRow(reward->m_itemId) ? items->getRow(reward->m_itemId) : nullptr;
        if (!item || !itemDB) {
            Logx::error("Failed grant the reward of level {0}: no level, reward or item row", level);
            // A level without a complete chain is skipped alone; the levels after it still get
            // their rewards.
            continue;
        }
        bool isNew = false;
        itemDB->items().add(item->id(), item->getType(), reward->m_itemCount, ItemGrade(item->m_grade), item->m_isStack,
                            isNew);
    }
    return levelExp;
}

void GameProtocol::setDailyAchivementMissionValue(MissionDB* missionDB, eMission missionType, float missionValue) {
    // Declared outside the if so that the shared pointer keeps the fetched database alive while
    // the raw pointer is in use.
    std::shared_ptr<MissionDB> fetched;
    if (!missionDB) {
        fetched = getDB<MissionDB>(eDB::Mission);
        missionDB = fetched.get();
    }
    if (!missionDB) return;
    // Overwrites the progress, which suits absolute values such as the user level;
    // addDailyAchivementMissionValue is the one for amounts that add up.
    missionDB->daily().setCurrentValue(0, missionType, missionValue);
    missionDB->achievement().setCurrentValue(0, missionType, missionValue);
}

// Works like setDailyAchivementMissionValue, including the fetch on null, but adds to the stored
// progress.
void GameProtocol::addDailyAchivementMissionValue(MissionDB* missionDB, eMission missionType, float missionValue) {
    std::shared_ptr<MissionDB> fetched;
    if (!missionDB) {
        fetched = getDB<MissionDB>(eDB::Mission);
        missionDB = fetched.get();
    }
    if (!missionDB) return;
    missionDB->daily().addCurrentValue(0, missionType, missionValue);
    missionDB->achievement().addCurrentValue(0, missionType, missionValue);
}

void GameProtocol::setNextRace(int32_t raceId) {
    auto raceDB = getDB<RaceDB>(eDB::Race);
    auto campaignDB = getDB<CampaignDB>(eDB::Campaign);
    if (!raceDB || !campaignDB) return;
    // Set before the checks below, so that an early return leaves NextRace and not the status of
    // an earlier race.
    raceDB->nextRaceStatus(eNextRaceStatus::NextRace);
    LocalCampaign& campaign = campaignDB->campaign();
    auto race = campaign.findRace(raceId);
    // The campaign stays at its current race until all missions of this one are cleared.
    if (!race || !race->isAllClearMission()) return;

    const RaceTable* races = getTable<RaceTable>(eTable::Race);
    const ChapterTable* chapters = getTable<ChapterTable>(eTable::Chapter);
    // The cleared missions are compared with the table's total up to the last chapter. When they
    // match, the current race id is left as it is.
    if (races && chapters && campaign.getTotalClearMissionCount() == races->calcTotalMissionCount(chapters->getLastRowId())) {
        raceDB->nextRaceStatus(eNextRaceStatus::AllClearChapter);
        return;
    }
    const RaceRow* raceRow = races && races->existRow(raceId) ? races->getRow(raceId) : nullptr;
    // A next id of 0 means that no race follows, so the current race stays.
    if (raceRow && raceRow->m_nextId != 0) campaign.currentRaceId(raceRow->m_nextId);
    // Checked after the current race has moved on; a true result replaces the NextRace set above.
    if (campaignDB->checkNextChapter()) raceDB->nextRaceStatus(eNextRaceStatus::NewChapter);
}

int32_t GameProtocol::findDailyLastRewardId() {
    const DailyMissionClearRewardTable* table = getTable<DailyMissionClearRewardTable>(eTable::DailyMissionClearReward);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    if (!table || !itemDB) return 0;
    const DailyMissionClearRewardRow* row = table->findRowLinq([&](const DailyMissionClearRewardRow& r) {
        // The count is 64 bits wide but the row's range check takes 32, so it is capped first:
        // 3,000,000,000 held cards are tested as 2,147,483,647 instead of wrapping to a negative
        // number.
        const int64_t held = itemDB->items().getCount(r.m_targetCarItemId);
        return r.isInTergetCarExp(static_cast<int32_t>(std::min<int64_t>(held, INT32_MAX)));
    });
    return row ? row->m_rewardId : 0;
}

// Adds all five entries even when an amount is 0. Without a rate row for the rank only the ranking
// and start gold drop to 0; the mission and bot rewards do not depend on it.
void GameProtocol::addResultReward(RaceDB& raceDB, const RaceRow& raceRow, const LocalRaceRecord& raceRecord,
                                   int32_t playerRank, int32_t newClearRaceMissionCount) {
    const int32_t gold = raceRow.m_raceFinishGoldReward;
    const RaceGoldRewardRateTable* rates = getTable<RaceGoldRewardRateTable>(eTable::RaceGoldRewardRate);
    const RaceGoldRewardRateRow* rate = rates ? rates->findRow(playerRank) : nullptr;
    if (!rate) Logx::error("Failed find race gold reward rate of rank {0}", playerRank);
    raceDB.addResultReward(eRaceResultReward::Ranking, playerRank, eCurrency::Gold, rate ? rate->getRace(gold) : 0);
    raceDB.addResultReward(eRaceResultReward::Start, static_cast<int32_t>(raceRecord.startRpmResult), eCurrency::Gold,
                           rate ? rate->getStart(gold, raceRecord.startRpmResult) : 0);
    // Only newly cleared missions pay: 2 of them at 500 gold each give 1000. The bot bonuses below
    // are taken from the record as finished sums and are not multiplied by their counts.
    raceDB.addResultReward(eRaceResultReward::Mission, newClearRaceMissionCount, eCurrency::Gold,
                           newClearRaceMissionCount * raceRow.m_raceMissionGoldReward);
    raceDB.addResultReward(eRaceResultReward::NormalBotDestroyCash, raceRecord.normalBotCashDestroyCount, eCurrency::Cash,
                           raceRecord.normalBotCashBonus);
    raceDB.addResultReward(eRaceResultReward::NormalBotDestroyGold, raceRecord.normalBotGoldDestroyCount, eCurrency::Gold,
                           raceRecord.normalBotGoldBonus);
}

// The race type decides which database is searched, and only that one is fetched.
std::shared_ptr<LocalRace> GameProtocol::findLocalRace(int32_t raceId, eRaceType raceType) {
    if (raceType == eRaceType::Campaign) {
        auto campaignDB = getDB<CampaignDB>(eDB::Campaign);
        return campaignDB ? std::shared_ptr<LocalRace>(campaignDB->campaign().findRace(raceId)) : nullptr;
    }
    if (GameHelper::isDailyRace(raceType)) {
        auto dailyRaceDB = getDB<DailyRaceDB>(eDB::DailyRace);
        return dailyRaceDB ? std::shared_ptr<LocalRace>(dailyRaceDB->findRace(raceId)) : nullptr;
    }
    return nullptr;
}

// Takes the type from the race table, so an id without a row returns before any database is
// fetched.
std::shared_ptr<LocalRace> GameProtocol::findLocalRace(int32_t raceId) {
    const RaceTable* races = getTable<RaceTable>(eTable::Race);
    const RaceRow* row = races && races->existRow(raceId) ? races->getRow(raceId) : nullptr;
    if (!row) return nullptr;
    return findLocalRace(raceId, row->m_raceType);
}
