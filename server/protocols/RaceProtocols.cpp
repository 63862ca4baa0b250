/*
 * Carries a race from entry to payment. EnterRace stores the car and race, StartRace hands out the
 * opponents, FinishCar stores a result per car, and FinishRace turns the player's result into
 * mission progress, rewards and experience before closing the race. GetRaceResult then reports
 * what was stored, and ReceiveRaceResultReward pays the gold and cash. RaceDB is the state these
 * steps share, so each relies on the earlier ones having run, and its closed and paid flags keep a
 * repeated request from paying twice. The tutorial handlers follow a shorter path through the same
 * state.
 */
#include "server/protocols/RaceProtocols.h"

#include "data/AIBattleTable.h"
#include "data/ExtraAIGroupTable.h"
#include "data/CarTable.h"
#include "data/ItemRewardTable.h"
#include "data/ItemTable.h"
#include "data/MultiPointTable.h"
#include "data/MultiplayerSettings.h"
#include "data/RaceMultiTable.h"
#include "data/RaceSettingTable.h"
#include "data/RaceTable.h"
#include "data/ShopPackageTable.h"
#include "data/TutorialSettingTable.h"

#include "game/Define.h"
#include "game/GameHelper.h"

#include "foundation/Logx.h"
#include "foundation/SystemHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

using KorvaneHelper::C2S;
using KorvaneHelper::ItemGrade;
using KorvaneHelper::LocalItem;
using KorvaneHelper::Logx;
using KorvaneHelper::S2C;

namespace {

// Gives null for an id without a row, so callers test the pointer before using it.
const RaceRow* raceRowOf(int32_t raceId) { return RaceProtocol::findRow<RaceTable>(eTable::Race, raceId); }

// Adds `count` of the currency through its item row; the inventory item, or none (logged).
std::shared_ptr<LocalItem> addCurrency(ItemDB& itemDB, const ItemType& type, int64_t count) {
    const ItemTable* items = GameProtocol::getTable<ItemTable>(eTable::Item);
    const ItemRow* row = items ? items->findRow(type) : nullptr;
    if (!row) {
        Logx::error("Failed add currency: no item row of type {0}/{1}", type.main, type.sub);
        return nullptr;
    }
    bool isNew = false;
    // The id, type, grade and stack flag come from the item row, so currency enters the inventory
    // the same way as an item. isNew is only there to receive the call's output.
    return itemDB.items().add(row->id(), row->getType(), count, ItemGrade(row->grade()), row->isStack(), isNew);
}

// Cuts toward zero, so 12.9 gives 12. The daily and achievement totals use it per race: two drifts
// of 10.6 add 20, not 21.2, while the race's own missions get the full value.
float wholePart(float value) { return std::trunc(value); }

}  // namespace

// ---- EnterRace

void ProtocolEnterRace::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_EnterRace;
    auto request = requestAs<C2S_EnterRace>(c2s);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto raceDB = getDB<RaceDB>(eDB::Race);
    auto campaignDB = getDB<CampaignDB>(eDB::Campaign);
    if (!carDB || !raceDB || !campaignDB) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    CarDB::Car car = carDB->cars().find(request->m_carId);
    if (!car) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindCar));
    const RaceRow* raceRow = raceRowOf(request->m_raceId);
    if (!raceRow) {
        Logx::error("Failed EnterRace, no race row {0}", request->m_raceId);
        return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    }
    auto s2c = std::make_shared<S>();
    if (raceRow->isMulti()) {
        EnemyList enemies;
        // When no enemies can be had, the field stays null and the player still enters the race.
        if (tryGetEnemyCars(enemies, car->uuid())) s2c->m_enemyCars = std::make_shared<EnemyList>(std::move(enemies));
    } else if (raceRow->m_raceType == eRaceType::Campaign) {
        campaignDB->campaign().setCurrentId(*raceRow);
    }
    // StartRace takes nothing from its request and reads the car and race id stored here. Both are
    // set after the checks, so a refused entry leaves the previous car and race in place.
    carDB->currentCarUuid(car->uuid());
    raceDB->initRace(raceRow->id(), raceRow->m_raceType);
    callback(s2c);
}

// ---- StartRace

void ProtocolStartRace::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_StartRace>();
    auto raceDB = getDB<RaceDB>(eDB::Race);
    auto carDB = getDB<CarDB>(eDB::Car);
    if (!raceDB || !carDB) return callback(s2c);
    const int32_t raceId = raceDB->raceId();
    const RaceRow* raceRow = raceRowOf(raceId);
    // Set even when no row exists for the id; the request then takes the branch below, where
    // getEnemyCars returns an empty list.
    s2c->m_raceId = raceId;
    s2c->m_playerCar = carDB->getCurrentCar();
    if (raceRow && raceRow->isMulti()) {
        EnemyList enemies;
        if (tryGetEnemyCars(enemies, s2c->m_playerCar ? s2c->m_playerCar->uuid() : std::string()))
            s2c->m_enemyCars = std::make_shared<EnemyList>(std::move(enemies));
        saveCars();
    } else {
        EnemyList enemies = getEnemyCars(raceId);
        // Cleared first so that a repeated StartRace replaces the opponents instead of adding to
        // them.
        raceDB->enemyCars().clear();
        for (const auto& enemy : enemies) raceDB->enemyCars().push_back(enemy.localCar);
        // The list is moved away here, so the loop that stores its cars in RaceDB has to come
        // before.
        s2c->m_enemyCars = std::make_shared<EnemyList>(std::move(enemies));
    }
    // Counts starts, not finishes: a campaign race that is begun and left still adds one.
    if (raceRow && raceRow->m_raceType == eRaceType::Campaign) raceDB->campaignPlayCount(raceDB->campaignPlayCount() + 1);
    callback(s2c);
}

// Puts the rival first and the extras after it in the group's order. A rival id of 7 and a group
// of 3 and 4 give 7, 3, 4; if the car for 3 cannot be created, the list is 7, 4.
EnemyList ProtocolStartRace::getEnemyCars(int32_t raceId) {
    EnemyList enemies;
    const RaceRow* raceRow = raceRowOf(raceId);
    if (!raceRow) return enemies;
    auto append = [&](int32_t aiBattleId, eLocalCar carType) {
        Enemy enemy = createEnemy(aiBattleId, carType);
        if (enemy.localCar) enemies.push_back(std::move(enemy));
    };
    // An id of 0 or below means that the race has no rival; the extra group is read the same way.
    if (raceRow->m_rivalAIBattleId > 0) append(raceRow->m_rivalAIBattleId, eLocalCar::Rival);
    if (raceRow->m_extraAIGroupId > 0) {
        const ExtraAIGroupRow* group = RaceProtocol::findRow<ExtraAIGroupTable>(eTable::ExtraAIGroup, raceRow->m_extraAIGroupId);
        // A missing group is logged but does not fail the race, which then runs with the rival
        // alone or without opponents.
        if (!group) Logx::error("Failed find extra AI group {0} of race {1}", raceRow->m_extraAIGroupId, raceId);
        if (group) {
            for (int32_t aiBattleId : group->m_aiBattleIds) append(aiBattleId, eLocalCar::Extra);
        }
    }
    // Runs once the list is complete, so entries dropped for lack of a car take no part in it.
    assignBotIds(enemies);
    return enemies;
}

// ---- FinishCar

void ProtocolFinishCar::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_FinishCar>(c2s);
    // No ranking is passed in; later steps read it from the stored result. The player's car needs
    // its result here before FinishRace, which otherwise answers FailedFindCar.
    if (auto raceDB = getDB<RaceDB>(eDB::Race)) raceDB->addResult(request->m_carUuid, request->m_lapTime, request->m_raceRecord);
    callback(std::make_shared<S2C_FinishCar>());
}

// ---- FinishRace

void ProtocolFinishRace::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_FinishRace;
    auto request = requestAs<C2S_FinishRace>(c2s);
    auto userDB = getDB<UserDB>(eDB::User);
    auto raceDB = getDB<RaceDB>(eDB::Race);
    auto carDB = getDB<CarDB>(eDB::Car);
    if (!userDB || !raceDB || !carDB) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    // A repeated request gets the package id saved by closeRace and returns before any progress,
    // reward or experience is added again.
    if (raceDB->isRaceClosed()) {
        auto s2c = std::make_shared<S>();
        s2c->m_packageShopId = raceDB->closedPackageShopId();
        return callback(s2c);
    }
    const int32_t raceId = raceDB->raceId();
    const RaceRow* raceRow = raceRowOf(raceId);
    if (!raceRow) return callback(RaceProtocol::errorOf<S>(eProtocolError::InvalidRaceType));
    const bool isMulti = raceRow->isMulti();
    // Multiplayer races have no LocalRace and so no missions or region reward here; for every
    // other race a missing one is an error.
    std::shared_ptr<LocalRace> localRace = isMulti ? nullptr : findLocalRace(raceId, raceRow->m_raceType);
    if (!isMulti && !localRace) return callback(RaceProtocol::errorOf<S>(eProtocolError::InvalidRaceType));
    CarDB::Car car = carDB->getCurrentCar();
    // The result is looked up for the car chosen in EnterRace, not for one named by the request.
    RaceDB::ResultPtr result = car ? raceDB->getResult(car->uuid()) : nullptr;
    if (!result) {
        Logx::error("Failed FinishRace, no result of the current car");
        return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindCar));
    }
    // Works on a cleaned copy; the stored result keeps the values it was given.
    const LocalRaceRecord record = finiteRecord(result->raceRecord);
    const int32_t ranking = result->ranking;
    float roadLength = request->m_roadLength;
    // NaN plus any number is NaN, so a single bad length added to a mission total would spoil it
    // for good.
    if (!std::isfinite(roadLength)) {
        Logx::error("FinishRace read the road length {0} as 0", roadLength);
        roadLength = 0.0f;
    }

    int32_t newClearCount = 0;
    int32_t packageShopId = 0;
    if (isMulti) {
        raceDB->nextRaceStatus(eNextRaceStatus::MultiRace);
        addResultReward(*raceDB, *raceRow, record, ranking, 0);
    } else {
        // The outcome is worked out on copies; nothing changes until the region reward's grant
        // is prepared.
        const bool wasAllClear = localRace->isAllClearMission();
        const bool isWinOverRival = getIsWinOverRival(*raceDB, ranking);
        const auto& originals = localRace->missions().missions();
        std::vector<std::shared_ptr<LocalRaceMission>> missions;
        missions.reserve(originals.size());
        // Copies the mission objects themselves, not just the pointers, so the progress worked out
        // below stays away from the live missions until the write-back.
        for (const auto& mission : originals) missions.push_back(std::make_shared<LocalRaceMission>(*mission));
        std::vector<int32_t> newClear;
        std::vector<int32_t> newCurClear;
        addRaceMissionValues(missions, isWinOverRival, record, ranking, newClear, newCurClear, roadLength);
        // all_of is true for an empty list, so a race without missions counts as all clear here.
        const bool isAllClearNow =
            std::all_of(missions.begin(), missions.end(), [](const auto& mission) { return mission->isClear(); });
        std::shared_ptr<LocalAddItemActor> actor;
        // On an error the race stays open with its missions unchanged, so the client can send
        // FinishRace again.
        if (const eProtocolError error = setRegionReward(*this, *raceRow, *localRace, isAllClearNow, actor);
            error != eProtocolError::None) {
            return callback(RaceProtocol::errorOf<S>(error));
        }

        // Placed after the last error return; earlier, a failed attempt followed by a new one
        // would add the same race to the daily and achievement totals twice.
        addDailyAchivementMissionValues(*raceRow, isWinOverRival, record, ranking, roadLength);
        // Writes the values back into the existing objects, so pointers held elsewhere stay valid.
        // The copies were made in the same order, so the indexes match.
        for (size_t i = 0; i < originals.size(); ++i) *originals[i] = *missions[i];
        // The count is taken before the list is moved into RaceDB, since the size of a moved-from
        // vector is not to be relied on.
        newClearCount = static_cast<int32_t>(newClear.size());
        raceDB->newClearRaceMissionIndexes() = std::move(newClear);
        raceDB->newCurClearRaceMissionIndexes() = std::move(newCurClear);
        addResultReward(*raceDB, *raceRow, record, ranking, newClearCount);
        if (raceRow->m_raceType == eRaceType::Campaign) {
            setNextRace(raceId);
        } else if (GameHelper::isDailyRace(raceRow->m_raceType)) {
            raceDB->nextRaceStatus(eNextRaceStatus::DailyRace);
        }
        // Reset first, because the flag is raised below only when a reward is due and could
        // otherwise keep an older value.
        raceDB->isReceiveAreaReward(false);
        // A null actor means that no region reward is due, which is a normal outcome and not an
        // error.
        if (actor) {
            localRace->isReceivedRegionReward(true);
            actor->apply();
            raceDB->isReceiveAreaReward(true);
            // Kept so that GetRaceResult can show the granted items later.
            raceDB->localAddItemActor(actor);
        }
        // Only the race that completes the missions can add the package. Replaying a race that was
        // all clear before leaves the id at 0.
        if (isAllClearNow && !wasAllClear) packageShopId = checkAddShopPackageOnceItem(raceId);
    }
    // Saved before addUserExp changes it, so that GetRaceResult can report the level before and
    // after the race.
    raceDB->oldLevelExp(userDB->levelExp());
    bool isLevelUp = false;
    // The casts make the product and the sum 64-bit. With 100 for the race, 50 per mission and 2
    // newly cleared missions, the user gets 200.
    addUserExp(static_cast<int64_t>(raceRow->m_raceExpReward) +
                   static_cast<int64_t>(raceRow->m_missionExpReward) * newClearCount,
               isLevelUp);
    // Comes last because a closed race makes FinishRace return early; the package id is stored for
    // the answer to such a repeat.
    raceDB->closeRace(packageShopId);
    auto s2c = std::make_shared<S>();
    s2c->m_packageShopId = packageShopId;
    callback(s2c);
}

// A lower ranking is better: a player in place 2 beats a rival in place 3 but not one in place 1.
// Without a rival in the race the answer is false.
bool ProtocolFinishRace::getIsWinOverRival(const RaceDB& raceDB, int32_t playerRanking) {
    RaceDB::Car rival = raceDB.findRival();
    if (!rival) return false;
    RaceDB::ResultPtr rivalResult = raceDB.getResult(rival->uuid());
    // A rival that has not finished is behind every finished car.
    return !rivalResult || playerRanking < rivalResult->ranking;
}

// Feeds one race into the daily missions and achievements by mission kind, through MissionDB.
// Unlike addRaceMissionValues it does not walk a mission list, and it adds lengths and times as
// whole numbers.
void ProtocolFinishRace::addDailyAchivementMissionValues(const RaceRow&, bool isWinOverRival,
                                                         const LocalRaceRecord& record, int32_t ranking,
                                                         float roadLength) {
    auto missionDB = getDB<MissionDB>(eDB::Mission);
    if (!missionDB) return;
    MissionDB* db = missionDB.get();
    auto add = [db](eMission type, float value) { addDailyAchivementMissionValue(db, type, value); };
    add(eMission::RaceFinish, 1.0f);
    if (isWinOverRival) add(eMission::RaceWinOverRival, 1.0f);
    add(eMission::Drift, wholePart(record.driftLength));
    add(eMission::RaceLength, wholePart(roadLength));
    add(eMission::GetNitro, static_cast<float>(record.getNitroCount));
    add(eMission::UseBoostPan, static_cast<float>(record.useBoostPanCount));
    if (record.startRpmResult == eStartRpmResult::Good) add(eMission::StartGoodOver, 1.0f);
    // A perfect start also counts as a good one, so it advances both kinds of mission.
    if (record.startRpmResult == eStartRpmResult::Perfect) {
        add(eMission::StartPerfect, 1.0f);
        add(eMission::StartGoodOver, 1.0f);
    }
    add(eMission::AirTime, wholePart(record.inTheAirTime));
    if (record.collisionCount == 0) add(eMission::PerfectDrive, 1.0f);
    if (record.boostLength > 0.0f) add(eMission::Boost, wholePart(record.boostLength));
    if (record.powerBoostCount > 0) add(eMission::PowerBoost, static_cast<float>(record.powerBoostCount));
    if (record.normalBotDestroyCount > 0) add(eMission::DestroyNormalBot, static_cast<float>(record.normalBotDestroyCount));
    // The ranking is set instead of added, because a sum of placings would mean nothing.
    setDailyAchivementMissionValue(db, eMission::RaceRanking, static_cast<float>(ranking));
}

// Applies one race to the given missions and reports list positions, not mission ids. FinishRace
// passes copies, so nothing here touches the live missions.
void ProtocolFinishRace::addRaceMissionValues(const std::vector<std::shared_ptr<LocalRaceMission>>& missions,
                                              bool isWinOverRival, const LocalRaceRecord& record, int32_t ranking,
                                              std::vector<int32_t>& newClearRaceMissionIndexes,
                                              std::vector<int32_t>& newCurClearRaceMissionIndexes, float roadLength) {
    for (size_t index = 0; index < missions.size(); ++index) {
        LocalRaceMission& mission = *missions[index];
        // The clear state and value 1 are noted before the update; the two index lists come from
        // comparing them with the state afterwards.
        const bool wasClear = mission.isClear();
        const float current1 = mission.getCurrentValue(1);
        const eMission type = mission.type();
        auto add = [&](float value) { mission.addCurrentValue(0, type, value); };
        switch (type) {
            case eMission::RaceFinish: add(1.0f); break;
            case eMission::RaceWinOverRival:
                if (isWinOverRival) add(1.0f);
                break;
            case eMission::Drift: add(record.driftLength); break;
            case eMission::RaceLength: add(roadLength); break;
            case eMission::StartPerfect:
                if (record.startRpmResult == eStartRpmResult::Perfect) add(1.0f);
                break;
            case eMission::StartGoodOver:
                // Any result but Miss counts, so both Good and Perfect starts add one.
                if (record.startRpmResult != eStartRpmResult::Miss) add(1.0f);
                break;
            case eMission::AirTime: add(record.inTheAirTime); break;
            case eMission::PerfectDrive:
                if (record.collisionCount == 0) add(1.0f);
                break;
            case eMission::Boost:
                if (record.boostLength > 0.0f) add(record.boostLength);
                break;
            case eMission::PowerBoost:
                if (record.powerBoostCount >= 1) add(static_cast<float>(record.powerBoostCount));
                break;
            case eMission::DestroyNormalBot:
                if (record.normalBotDestroyCount >= 1) add(static_cast<float>(record.normalBotDestroyCount));
                break;
            // Replaces the value with this race's place, where the other kinds add to it.
            case eMission::RaceRanking: mission.setCurrentValue(0, type, static_cast<float>(ranking)); break;
            case eMission::GetNitro: add(static_cast<float>(record.getNitroCount)); break;
            case eMission::UseBoostPan: add(static_cast<float>(record.useBoostPanCount)); break;
            // Other mission kinds gain nothing from a finished race and keep their values.
            default: break;
        }
        const auto i = static_cast<int32_t>(index);
        if (mission.getCurrentValue(1) > current1) newCurClearRaceMissionIndexes.push_back(i);
        // A mission that was clear before the race is not listed again. This list's size is the
        // number of missions paid for in the experience sum.
        if (mission.isClear() && !wasClear) newClearRaceMissionIndexes.push_back(i);
    }
}

// Prepares the region reward without applying it. None with a null actor means nothing is due: no
// reward id, already received, or missions still open. The caller therefore has to test both the
// error and the actor.
eProtocolError ProtocolFinishRace::setRegionReward(GameProtocol& protocol, const RaceRow& raceRow,
                                                   const LocalRace& localRace, bool isAllClearNow,
                                                   std::shared_ptr<LocalAddItemActor>& actor) {
    // Clears whatever the caller passed in, so an early return cannot leave an old actor that
    // would then be applied.
    actor.reset();
    if (raceRow.m_regionRewardId <= 0 || localRace.isReceivedRegionReward() || !isAllClearNow) return eProtocolError::None;
    int32_t count = 0;
    return RaceProtocol::prepareReward(protocol, raceRow.m_regionRewardId, false, actor, count);
}

// Returns 0 when the race has no package row or the shop records are missing; otherwise the
// package's shop id, which travels to the client in the FinishRace answer.
int32_t ProtocolFinishRace::checkAddShopPackageOnceItem(int32_t raceId) {
    const ShopPackageTable* packages = getTable<ShopPackageTable>(eTable::ShopPackage);
    const ShopPackageRow* row = packages ? packages->findRowByRaceId(raceId) : nullptr;
    auto shopDB = row ? getDB<ShopDB>(eDB::Shop) : nullptr;
    if (!row || !shopDB) return 0;
    shopDB->shopCategories().packageCategory().addOnceItem(shopDB->shopItems(), *row);
    return row->m_shopId;
}

// Returns a copy in which NaN and infinite values of the three float fields are 0, since they
// would spread through every sum they enter. TutorialFinishRace uses it too.
LocalRaceRecord ProtocolFinishRace::finiteRecord(const LocalRaceRecord& raceRecord) {
    LocalRaceRecord record = raceRecord;
    auto finite = [](float& value, const char* name) {
        if (std::isfinite(value)) return;
        Logx::error("FinishRace read the race record's {0} {1} as 0", name, value);
        value = 0.0f;
    };
    finite(record.driftLength, "driftLength");
    finite(record.boostLength, "boostLength");
    finite(record.inTheAirTime, "inTheAirTime");
    return record;
}

// ---- GetRaceResult

void ProtocolGetRaceResult::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_GetRaceResult;
    auto request = requestAs<C2S_GetRaceResult>(c2s);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto raceDB = getDB<RaceDB>(eDB::Race);
    auto userDB = getDB<UserDB>(eDB::User);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    if (!carDB || !raceDB || !userDB || !itemDB) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    RaceDB::ResultPtr result = raceDB->getResult(request->m_playerCarUuid);
    if (!result) {
        Logx::error("Failed GetRaceResult, no result of car {0}", request->m_playerCarUuid);
        return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindCar));
    }
    const RaceRow* raceRow = raceRowOf(raceDB->raceId());
    const bool isMulti = raceRow && raceRow->isMulti();

    eRaceMultiType multiType = eRaceMultiType::None;
    // The stored league point item doubles as the mark that points were granted: once it is set,
    // asking for the result again skips this block. tryGetMultiType stands last, so it runs only
    // when the other conditions hold.
    if (request->m_isRewardMulti && isMulti && !raceDB->leaguePointItem() && tryGetMultiType(multiType)) {
        const RaceMultiTable* modes = getTable<RaceMultiTable>(eTable::RaceMulti);
        const RaceMultiRow* mode = modes ? modes->findRow(multiType) : nullptr;
        const MultiPointTable* points = getTable<MultiPointTable>(eTable::MultiPoint);
        // The lookup goes from mode to point group to rank. A missing mode or table leads to a
        // null point, which is logged, and the result is still answered.
        const MultiPointRow* point = mode && points ? points->findRowByGroupAndRank(mode->pointGroupId(), result->ranking) : nullptr;
        if (point) {
            raceDB->leaguePointItem(addCurrency(*itemDB, Define::pointType, point->point()));
        } else {
            Logx::error("Failed find league points of mode {0} at rank {1}", static_cast<int32_t>(multiType), result->ranking);
        }
    }

    auto s2c = std::make_shared<S>();
    s2c->m_raceId = raceDB->raceId();
    s2c->m_playerRanking = result->ranking;
    s2c->m_playerLapTime = result->lapTime;
    s2c->m_playerCar = carDB->findCar(request->m_playerCarUuid);
    s2c->m_rewards = raceDB->resultRewards();
    s2c->m_localAddItemActor = raceDB->localAddItemActor();
    s2c->m_levelExp = std::shared_ptr<KorvaneHelper::LevelExp>(userDB, &userDB->levelExp());
    // The old level is a copy of the saved state, while the field above points at the user's live
    // level, which already includes this race's experience.
    if (const KorvaneHelper::LevelExp* old = raceDB->oldLevelExp()) s2c->m_oldLevelExp = std::make_shared<KorvaneHelper::LevelExp>(*old);
    s2c->m_isReceiveAreaReward = raceDB->isReceiveAreaReward();
    s2c->m_nextRaceStatus = raceDB->nextRaceStatus();
    s2c->m_newClearRaceMissionIndexes = raceDB->newClearRaceMissionIndexes();
    s2c->m_newCurClearRaceMissionIndexes = raceDB->newCurClearRaceMissionIndexes();
    if (raceRow && !isMulti) s2c->m_localRace = findLocalRace(raceRow->id(), raceRow->m_raceType);
    if (isMulti) {
        // getResult finds by ranking when given a number and by car when given a uuid; this asks
        // for the winner.
        if (RaceDB::ResultPtr first = raceDB->getResult(1)) {
            s2c->m_multiFirstRankingEnemyCar = findSavedEnemyCar(first->uuid);
            s2c->m_multiFirstRankingPlayerCar = findSavedPlayerCar(first->uuid);
            s2c->m_multiFirstRankingLapTime = first->lapTime;
        }
        s2c->m_leaguePointItem = raceDB->leaguePointItem();
    }
    if (RaceDB::Car rival = raceDB->findRival()) {
        s2c->m_rivalCar = rival;
        // A rival without a result is still named in the answer, with its lap time and ranking
        // left at their defaults.
        if (RaceDB::ResultPtr rivalResult = raceDB->getResult(rival->uuid())) {
            s2c->m_rivalLapTime = rivalResult->lapTime;
            s2c->m_rivalRanking = rivalResult->ranking;
        }
    }
    callback(s2c);
}

// ---- ReceiveRaceResultReward

void ProtocolReceiveRaceResultReward::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_ReceiveRaceResultReward;
    auto request = requestAs<C2S_ReceiveRaceResultReward>(c2s);
    auto raceDB = getDB<RaceDB>(eDB::Race);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    if (!raceDB || !itemDB) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    int64_t gold = 0;
    int64_t cash = 0;
    // On a repeated request the block is skipped, so the answer shows the current balances and 0
    // received.
    if (!raceDB->isResultRewardPaid()) {
        for (const RaceResultReward& reward : raceDB->resultRewards()) {
            // A negative entry is passed over, so it cannot reduce what the other entries add up
            // to.
            if (reward.currencyValue < 0) continue;
            if (reward.currencyType == eCurrency::Gold) gold += reward.currencyValue;
            if (reward.currencyType == eCurrency::Cash) cash += reward.currencyValue;
        }
        if (request->m_isShowAds) {
            const RaceSettingRow* setting = RaceProtocol::findRow<RaceSettingTable>(eTable::RaceSetting, 1);
            if (!setting) Logx::error("Failed find race setting row 1: no advertisement bonus");
            // Without the setting row the factor is 1 and the plain reward is paid. With a factor
            // of 2, 500 gold becomes 1000.
            const int64_t bonus = setting ? setting->m_raceResultAdsMultipleBonus : 1;
            gold *= bonus;
            cash *= bonus;
        }
        constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
        // The sums are 64-bit but the answer's fields are 32-bit. Limiting before the payment
        // keeps the paid and reported amounts equal: 3000000000 becomes 2147483647 in both.
        gold = std::clamp<int64_t>(gold, 0, kMax);
        cash = std::clamp<int64_t>(cash, 0, kMax);
        if (gold > 0) addCurrency(*itemDB, Define::goldType, gold);
        if (cash > 0) addCurrency(*itemDB, Define::cashType, cash);
        // Set even when both sums are 0, so a race without gold or cash is settled as well.
        raceDB->isResultRewardPaid(true);
    }
    auto s2c = std::make_shared<S>();
    // Looked up after the payment, so these balances include it.
    s2c->m_gold = itemDB->findCurrency(eCurrency::Gold);
    s2c->m_cash = itemDB->findCurrency(eCurrency::Cash);
    s2c->m_receiveGold = static_cast<int32_t>(gold);
    s2c->m_receiveCash = static_cast<int32_t>(cash);
    callback(s2c);
}

// ---- ReceiveRaceMissionReward

void ProtocolReceiveRaceMissionReward::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_ReceiveRaceMissionReward;
    auto request = requestAs<C2S_ReceiveRaceMissionReward>(c2s);
    auto campaignDB = getDB<CampaignDB>(eDB::Campaign);
    // A missing campaign database and a race the campaign does not hold both give null, and so the
    // same NotOpenRace answer.
    auto race = campaignDB ? campaignDB->campaign().findRace(request->m_raceId) : nullptr;
    if (!race) return callback(RaceProtocol::errorOf<S>(eProtocolError::NotOpenRace));
    if (!race->isAllClearMission()) return callback(RaceProtocol::errorOf<S>(eProtocolError::NotAllClearRaceMission));
    if (race->isReceivedMissionReward()) return callback(RaceProtocol::errorOf<S>(eProtocolError::AlreadyReceivedRaceMissionReward));
    const RaceRow* raceRow = raceRowOf(request->m_raceId);
    if (!raceRow) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    std::shared_ptr<LocalAddItemActor> actor;
    int32_t count = 0;
    // The received mark is set further down, after apply, so an error here leaves the reward open
    // for another request.
    if (const eProtocolError error = RaceProtocol::prepareReward(*this, raceRow->m_missionRewardId, true, actor, count);
        error != eProtocolError::None) {
        return callback(RaceProtocol::errorOf<S>(error));
    }
    actor->apply();
    race->isReceivedMissionReward(true);
    auto s2c = std::make_shared<S>();
    if (LocalAddItem::Ptr first = actor->getFirstAddItem()) s2c->m_item = first->localItem;
    s2c->m_rewardCount = count;
    callback(s2c);
}

// ---- TutorialStartRace

void ProtocolTutorialStartRace::process(std::shared_ptr<C2S>, Callback callback) {
    using S = S2C_TutorialStartRace;
    auto raceDB = getDB<RaceDB>(eDB::Race);
    auto carDB = getDB<CarDB>(eDB::Car);
    const TutorialSettingRow* setting = RaceProtocol::findRow<TutorialSettingTable>(eTable::TutorialSetting, 1);
    const RaceRow* raceRow = setting ? raceRowOf(setting->raceId()) : nullptr;
    const CarRow* carRow = setting ? RaceProtocol::findRow<CarTable>(eTable::Car, setting->raceCarId()) : nullptr;
    // The same id is looked up in the car table and the item table: the car row gives the car's
    // data, the item row its name.
    const ItemRow* itemRow = setting ? RaceProtocol::findRow<ItemTable>(eTable::Item, setting->raceCarId()) : nullptr;
    // The lookups above tolerate a missing setting row by giving null, so this one test covers
    // them all before the race is set up.
    if (!raceDB || !carDB || !raceRow || !carRow || !itemRow) {
        Logx::error("Failed TutorialStartRace: no tutorial setting row 1, or its race, car or item row");
        return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    }
    raceDB->initRace(raceRow->id(), raceRow->m_raceType);
    auto car = LocalCar::create(*carRow, itemRow->nameId());
    // The car is built from the table rows and kept in its own slot. TutorialFinishRace looks for
    // the result of this car, not of the current car.
    carDB->tutorialCar(car);
    auto s2c = std::make_shared<S>();
    s2c->m_raceId = raceRow->id();
    s2c->m_playerCar = car;
    callback(s2c);
}

// ---- TutorialFinishRace

void ProtocolTutorialFinishRace::process(std::shared_ptr<C2S>, Callback callback) {
    using S = S2c_TutorialFinishRace;
    auto raceDB = getDB<RaceDB>(eDB::Race);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto userDB = getDB<UserDB>(eDB::User);
    if (!raceDB || !carDB || !userDB) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    // A repeated request gets a plain success answer without a second reward.
    if (raceDB->isRaceClosed()) return callback(std::make_shared<S>());
    const RaceRow* raceRow = raceRowOf(raceDB->raceId());
    if (!raceRow) return callback(RaceProtocol::errorOf<S>(eProtocolError::InvalidRaceType));
    const CarDB::Car& car = carDB->tutorialCar();
    RaceDB::ResultPtr result = car ? raceDB->getResult(car->uuid()) : nullptr;
    if (!result) {
        Logx::error("Failed TutorialFinishRace, no result of the tutorial car");
        return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindCar));
    }
    std::shared_ptr<LocalAddItemActor> actor;
    if (const eProtocolError error = setRegionReward(*this, *raceRow, actor); error != eProtocolError::None) {
        return callback(RaceProtocol::errorOf<S>(error));
    }
    raceDB->oldLevelExp(userDB->levelExp());
    // Pays as for place 1 with no newly cleared missions, whatever ranking the stored result
    // holds.
    addResultReward(*raceDB, *raceRow, ProtocolFinishRace::finiteRecord(result->raceRecord), 1, 0);
    // Lowered first and raised only when a reward was applied, so GetRaceResult does not report a
    // reward from an earlier race.
    raceDB->isReceiveAreaReward(false);
    if (actor) {
        actor->apply();
        raceDB->isReceiveAreaReward(true);
        raceDB->localAddItemActor(actor);
    }
    // The tutorial adds no shop package, hence the 0; closing also turns later finish requests
    // into the early return above.
    raceDB->closeRace(0);
    callback(std::make_shared<S>());
}

// Unlike the version in ProtocolFinishRace, this one asks neither for cleared missions nor for an
// earlier receipt. A race without a reward id gives None and a null actor.
eProtocolError ProtocolTutorialFinishRace::setRegionReward(GameProtocol& protocol, const RaceRow& raceRow,
                                                           std::shared_ptr<LocalAddItemActor>& actor) {
    actor.reset();
    if (raceRow.m_regionRewardId <= 0) return eProtocolError::None;
    int32_t count = 0;
    return RaceProtocol::prepareReward(protocol, raceRow.m_regionRewardId, true, actor, count);
}

// ---- CreateMultiEnemyCars

void ProtocolCreateMultiEnemyCars::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_CreateMultiEnemyCars>(c2s);
    auto s2c = std::make_shared<S2C_CreateMultiEnemyCars>();
    s2c->m_enemyCars = createMultiEnemyCars(request->m_raceId);
    callback(s2c);
}

// Picks random opponents from the AI battle rows whose cars suit the race. Missing tables give an
// empty list, and too few suitable rows give a shorter one with a warning.
S2C_EnemyCars ProtocolCreateMultiEnemyCars::createMultiEnemyCars(int32_t raceId) {
    S2C_EnemyCars enemyCars;
    const RaceRow* raceRow = raceRowOf(raceId);
    const AIBattleTable* aiBattles = getTable<AIBattleTable>(eTable::AIBattle);
    if (!raceRow || !aiBattles) {
        Logx::error("Failed createMultiEnemyCars, no race row {0} or AI battle table", raceId);
        return enemyCars;
    }
    const std::vector<int32_t>& grades = raceRow->entranceCarMaxGrades();
    std::vector<int32_t> ids;
    for (const AIBattleRow* aiBattle : aiBattles->toList()) {
        const CarRow* carRow = RaceProtocol::findRow<CarTable>(eTable::Car, aiBattle->carId());
        if (!carRow || !carRow->isActive()) continue;
        // Two grades form an inclusive range: with 2 and 4, cars of maximum grade 2, 3 and 4 pass.
        // A single grade sets no limit here, and an empty list lets no car through.
        if (grades.size() != 1 && (grades.size() < 2 || carRow->maxGrade() < grades[0] || carRow->maxGrade() > grades[1]))
            continue;
        ids.push_back(aiBattle->id());
    }
    // The loop below takes ids from the front, so the shuffle is what makes the choice random.
    KorvaneHelper::SystemHelper::shuffle(ids);
    // One place belongs to the player, so a room of 8 needs 7 enemies. The limit at 0 comes before
    // the cast, because -1 as size_t would be a huge number.
    const size_t wanted = static_cast<size_t>(std::max(0, MultiplayerSettings::instance().MaxPlayersInRoom() - 1));
    if (ids.size() < wanted) Logx::warn("Race {0} has {1} AI battle rows for {2} enemies", raceId, ids.size(), wanted);
    // Counts created enemies, not tried ids, so a failed one is replaced by the next. With 10 ids,
    // 7 wanted and 2 failures among the first 9, nine are tried.
    for (size_t i = 0; i < ids.size() && enemyCars.enemyCars.size() < wanted; ++i) {
        Enemy enemy = createEnemy(ids[i], eLocalCar::Extra);
        if (enemy.localCar) enemyCars.enemyCars.push_back(std::move(enemy));
    }
    // As in StartRace, this waits until the list holds only enemies that have a car.
    assignBotIds(enemyCars.enemyCars);
    return enemyCars;
}
