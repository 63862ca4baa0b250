/*
 * Answers the client's requests about daily missions, achievement chains and daily races, one
 * handler per request. A handler fetches its records with getDB and its table rows with findRow or
 * getTable, then ends by calling the callback with an answer packet or an error packet. The
 * handlers that pay a mission reward share one order: checks, prepareReward, apply on the prepared
 * actor, then the change to the mission that stops a second payment. An error from prepareReward
 * therefore leaves the mission as it was, and the request can be sent again. The mission state
 * lives in MissionDB and the day's races in DailyRaceDB.
 */
#include "server/protocols/MissionProtocols.h"

#include "server/LocalAddItemActor.h"
#include "server/databases/DatabaseTables.h"

#include "data/AchievementsTable.h"
#include "data/DailyMissionTable.h"
#include "data/ItemRewardTable.h"
#include "data/RaceDailyTable.h"
#include "data/RaceSettingTable.h"
#include "data/RaceTable.h"

#include "game/Define.h"
#include "game/GameHelper.h"

#include "foundation/Logx.h"

#include <algorithm>

using KorvaneHelper::C2S;
using KorvaneHelper::LocalItem;
using KorvaneHelper::Logx;
using KorvaneHelper::S2C;

namespace {

// Gives null for a null actor as well as for an actor without a first item, so an answer can lack
// an item although its reward was applied.
std::shared_ptr<LocalItem> firstItem(const std::shared_ptr<LocalAddItemActor>& actor) {
    LocalAddItem::Ptr first = actor ? actor->getFirstAddItem() : nullptr;
    return first ? first->localItem : nullptr;
}

}  // namespace

void ProtocolReceiveDailyMissionReward::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_ReceiveDailyMissionReward;
    auto request = requestAs<C2S_ReceiveDailyMissionReward>(c2s);
    auto missionDB = getDB<MissionDB>(eDB::Mission);
    const DailyMissionRow* row = RaceProtocol::findRow<DailyMissionTable>(eTable::DailyMission, request->m_dailyMissionId);
    // A missing database, a missing row and a mission outside the day's list all end as a null
    // mission, which the next test turns into one error.
    auto mission = missionDB && row ? missionDB->findDailyMission(request->m_dailyMissionId) : nullptr;
    // The id is compared again because the reward comes from the requested row while the received
    // mark goes on the found mission; both must be the same mission.
    if (!mission || mission->dailyMissionId() != request->m_dailyMissionId) {
        Logx::error("Failed ReceiveDailyMissionReward, daily mission {0} is not among the day's", request->m_dailyMissionId);
        return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    }
    if (mission->isReceivedReward()) return callback(RaceProtocol::errorOf<S>(eProtocolError::AlreadyReceivedDailyMissionReward));
    std::shared_ptr<LocalAddItemActor> actor;
    int32_t count = 0;
    // Leaving here comes before apply and before the received mark, so a reward that cannot be
    // prepared is not lost.
    if (const eProtocolError error = RaceProtocol::prepareReward(*this, row->m_rewardId, true, actor, count);
        error != eProtocolError::None)
        return callback(RaceProtocol::errorOf<S>(error));
    actor->apply();
    mission->setReceviedReward();
    auto s2c = std::make_shared<S>();
    s2c->m_rewardItem = firstItem(actor);
    s2c->m_rewardCount = count;
    // This shared_ptr constructor shares ownership of missionDB but points at its daily member, so
    // nothing is copied and the packet keeps the whole database object alive.
    s2c->m_dailyMissions = std::shared_ptr<MissionDB::Daily>(missionDB, &missionDB->daily());
    callback(s2c);
}

void ProtocolReceiveDailyMissionLastReward::process(std::shared_ptr<C2S>, Callback callback) {
    using S = S2C_ReceiveDailyMissionLastReward;
    auto missionDB = getDB<MissionDB>(eDB::Mission);
    if (!missionDB) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    if (!missionDB->daily().isAllClear()) return callback(RaceProtocol::errorOf<S>(eProtocolError::NotAllClearDailyMission));
    // The same name is a getter without an argument and a setter with one; the setter call below,
    // after apply, is what makes this test stop a second payment.
    if (missionDB->isReceivedDailyMissionReward())
        return callback(RaceProtocol::errorOf<S>(eProtocolError::AlreadyReceivedDailyMissionLastReward));
    const int32_t rewardId = findDailyLastRewardId();
    // An id of 0 means there is no last reward to give, and the request stops before anything is
    // prepared.
    if (rewardId == 0) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRewardItemId));
    std::shared_ptr<LocalAddItemActor> actor;
    int32_t count = 0;
    if (const eProtocolError error = RaceProtocol::prepareReward(*this, rewardId, true, actor, count);
        error != eProtocolError::None)
        return callback(RaceProtocol::errorOf<S>(error));
    actor->apply();
    missionDB->isReceivedDailyMissionReward(true);
    auto s2c = std::make_shared<S>();
    s2c->m_rewardItem = firstItem(actor);
    s2c->m_rewardCount = count;
    s2c->m_lastRewardId = findDailyLastRewardId();
    callback(s2c);
}

void ProtocolReceiveAchievementMissionReward::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_ReceiveAchievementMissionReward;
    auto request = requestAs<C2S_ReceiveAchievementMissionReward>(c2s);
    auto missionDB = getDB<MissionDB>(eDB::Mission);
    const AchievementsRow* row = RaceProtocol::findRow<AchievementsTable>(eTable::Achievements, request->m_achievementMissionId);
    auto mission = missionDB && row ? missionDB->findAchievementMission(request->m_achievementMissionId) : nullptr;
    if (!mission) {
        Logx::error("Failed ReceiveAchievementMissionReward, no achievement of row {0}", request->m_achievementMissionId);
        return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    }
    if (!mission->isClear() || mission->isReceivedReward())
        return callback(RaceProtocol::errorOf<S>(eProtocolError::AlreadyReceivedAchievementMissionReward));
    // The lookup may return a chain that stands at another stage. With the chain at row 11 and a
    // request for row 12, the mission is found and then refused here.
    if (mission->achievmentMissionId() != request->m_achievementMissionId) {
        // Paying another stage than the current one would move the chain to that stage's next.
        Logx::error("Failed ReceiveAchievementMissionReward, row {0} is not the chain's stage {1}",
                    request->m_achievementMissionId, mission->achievmentMissionId());
        return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    }
    std::shared_ptr<LocalAddItemActor> actor;
    int32_t count = 0;
    if (const eProtocolError error = RaceProtocol::prepareReward(*this, row->m_rewardId, true, actor, count);
        error != eProtocolError::None)
        return callback(RaceProtocol::errorOf<S>(error));
    actor->apply();
    // The chain moves on only after the grant was applied. The row was fetched for the old stage,
    // so the answer carries that stage's reward together with a mission that has already moved on.
    mission->setNext(row->m_nextId);
    auto s2c = std::make_shared<S>();
    s2c->m_rewardItem = firstItem(actor);
    s2c->m_rewardCount = count;
    s2c->m_achievementMission = mission;
    callback(s2c);
}

void ProtocolReceiveAllAchievementMissionReward::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_ReceiveAllAchievementMissionReward>();
    auto missionDB = getDB<MissionDB>(eDB::Mission);
    // Without the database the answer is an empty result list, not an error.
    if (!missionDB) return callback(s2c);
    for (const auto& mission : missionDB->achievement().getEnumerator()) {
        if (!mission->isReceivedReward()) receiveReward(mission, s2c->m_results);
    }
    callback(s2c);
}

// Pays one chain stage by stage and sums equal items. If stages 1 and 2 are clear and give 100 and
// 200 of the same item, the loop pays twice and leaves one Result with one Reward of count 300,
// then stops at stage 3 if that is not clear.
void ProtocolReceiveAllAchievementMissionReward::receiveReward(const std::shared_ptr<LocalAchievementMission>& mission,
                                                               std::vector<Result>& results) {
    while (mission->isClear() && !mission->isReceivedReward()) {
        // Kept before setNext changes the mission, since the check after the move compares the new
        // stage with the one just paid.
        const int32_t stage = mission->achievmentMissionId();
        const AchievementsRow* row = RaceProtocol::findRow<AchievementsTable>(eTable::Achievements, stage);
        std::shared_ptr<LocalAddItemActor> actor;
        int32_t count = 0;
        // A missing row is turned into an error code so that it shares the branch for a failed
        // preparation; in both cases nothing of this stage has been applied.
        const eProtocolError error =
            row ? RaceProtocol::prepareReward(*this, row->m_rewardId, true, actor, count) : eProtocolError::FailedFindRow;
        if (error != eProtocolError::None) {
            Logx::error("Failed pay achievement {0} stage {1}: error {2}; its chain waits", mission->id(), stage,
                        static_cast<int32_t>(error));
            return;
        }
        actor->apply();
        // The chain's Result is created at its first payment, so a chain that pays nothing does
        // not appear in the answer.
        auto found = std::find_if(results.begin(), results.end(), [&](const Result& r) {
            return r.achievementMission && r.achievementMission->id() == mission->id();
        });
        if (found == results.end()) {
            results.push_back(Result{mission, {}});
            // push_back may move the vector's storage and invalidate iterators, so the iterator is
            // taken anew from the end.
            found = results.end() - 1;
        }
        // A grant without a first item still counts as paid: the chain keeps its Result, only
        // without a reward entry for this stage.
        if (std::shared_ptr<LocalItem> item = firstItem(actor)) {
            auto entry = std::find_if(found->rewards.begin(), found->rewards.end(),
                                      [&](const Result::Reward& r) { return r.item && r.item->id() == item->id(); });
            if (entry != found->rewards.end()) {
                entry->count += count;
            } else {
                found->rewards.push_back(Result::Reward{item, count});
            }
        }
        mission->setNext(row->m_nextId);
        // Guards the loop's progress. If setNext left the mission at the same unreceived stage, a
        // clear mission would pass the loop condition again and be paid without end.
        if (!mission->isReceivedReward() && mission->achievmentMissionId() == stage) {
            Logx::error("Failed move achievement {0} past stage {1}", mission->id(), stage);
            return;
        }
    }
}

void ProtocolGetDailyMissions::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_GetDailyMissions>();
    auto missionDB = getDB<MissionDB>(eDB::Mission);
    auto userDB = getDB<UserDB>(eDB::User);
    if (!missionDB || !userDB) return callback(s2c);
    // Has to run before the fields below are read, because it can replace the day's missions and
    // the values that belong to them.
    missionDB->checkDailyMissionCoolTime(userDB->levelExp().level, db_tables::dailyResetTime());
    s2c->m_coolTime = missionDB->dailyMissionCoolTime();
    s2c->m_isReceivedReward = missionDB->isReceivedDailyMissionReward();
    s2c->m_dailyMissions = std::shared_ptr<MissionDB::Daily>(missionDB, &missionDB->daily());
    s2c->m_lastRewardId = findDailyLastRewardId();
    callback(s2c);
}

void ProtocolGetAchievementMissions::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_GetAchievementMissions>();
    if (auto missionDB = getDB<MissionDB>(eDB::Mission))
        s2c->m_achievementMissions = std::shared_ptr<MissionDB::Achievement>(missionDB, &missionDB->achievement());
    callback(s2c);
}

void ProtocolGetDailyRaceInfo::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_GetDailyRaceInfo;
    auto request = requestAs<C2S_GetDailyRaceInfo>(c2s);
    // The type is tested before any database is fetched, so a race type that is not daily gets
    // InvalidRaceType even when the records are missing.
    if (!GameHelper::isDailyRace(request->m_raceType)) return callback(RaceProtocol::errorOf<S>(eProtocolError::InvalidRaceType));
    auto dailyRaceDB = getDB<DailyRaceDB>(eDB::DailyRace);
    auto carDB = getDB<CarDB>(eDB::Car);
    if (!dailyRaceDB || !carDB) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    auto s2c = std::make_shared<S>();
    // Copies the list of pointers, not the races: the answer's list is its own, but its entries
    // are the live race records. An unknown list leaves it empty.
    if (const auto* races = dailyRaceDB->findRaces(request->m_raceType)) s2c->m_races = *races;
    // The search tries cars against races, so it runs only on request; 20 cars and 3 races take up
    // to 60 checks. When it was not requested, the flag stays false and says nothing about the
    // cars.
    if (request->m_isCheckHaveEnableEntrance) {
        for (const auto& car : carDB->cars()) {
            for (const auto& race : s2c->m_races) {
                // Races whose region reward was already received do not count, and one fitting
                // pair of car and race is enough to end both loops.
                if (!race->isReceivedRegionReward() && isEnaleEntranceCar(race->id(), *car)) {
                    s2c->m_isHaveEnableEntrance = true;
                    break;
                }
            }
            if (s2c->m_isHaveEnableEntrance) break;
        }
    }
    s2c->m_refreshCoolTime = dailyRaceDB->refreshTime();
    s2c->m_selectRaceId = dailyRaceDB->getSelectRaceId(request->m_raceType);
    callback(s2c);
}

void ProtocolRefreshDailyRaceReward::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_RefreshDailyRaceReward;
    auto request = requestAs<C2S_RefreshDailyRaceReward>(c2s);
    auto dailyRaceDB = getDB<DailyRaceDB>(eDB::DailyRace);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    if (!dailyRaceDB || !itemDB) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    DailyRaceDB::Race race = dailyRaceDB->findRace(request->m_raceId);
    if (!race) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindDailyRace));
    const RaceRow* raceRow = RaceProtocol::findRow<RaceTable>(eTable::Race, request->m_raceId);
    const RaceSettingRow* setting = RaceProtocol::findRow<RaceSettingTable>(eTable::RaceSetting, 1);
    const RaceDailyTable* prices = getTable<RaceDailyTable>(eTable::RaceDaily);
    // The test for an empty grade list is what makes the front() call in the price lookup valid.
    if (!raceRow || !setting || !prices || raceRow->entranceCarMaxGrades().empty()) {
        Logx::error("Failed RefreshDailyRaceReward {0}: no race row, grade, race setting row 1 or daily race table",
                    request->m_raceId);
        return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    }
    if (race->isMaxRewardRefreshCount(setting->m_dailyRaceRefreshCount))
        return callback(RaceProtocol::errorOf<S>(eProtocolError::CantAnymoreRewardRefresh));
    const int32_t price =
        prices->findRefreshCash(raceRow->m_raceType, static_cast<eCarGrade>(raceRow->entranceCarMaxGrades().front()));
    // The balance may equal the price: with a price of 30, 30 cash passes and leaves 0, while 29
    // is refused before anything is spent.
    if (itemDB->items().getCount(Define::cashType) < price) return callback(RaceProtocol::errorOf<S>(eProtocolError::NotEnoughCash));
    if (price > 0) itemDB->items().use(Define::cashType, price);
    // Comes after the payment, once every check has passed, so a refused request never changes the
    // race's reward.
    race->refreshRegionReward(raceRow->missionEnumerator());
    auto s2c = std::make_shared<S>();
    s2c->m_localDailyRace = race;
    // Read after the spending, so the client gets the remaining balance.
    s2c->m_cashItem = itemDB->findCurrency(eCurrency::Cash);
    callback(s2c);
}

void ProtocolIsDailyRaceClear::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_IsDailyRaceClear;
    auto request = requestAs<C2S_IsDailyRaceClear>(c2s);
    if (!GameHelper::isDailyRace(request->m_raceType)) return callback(RaceProtocol::errorOf<S>(eProtocolError::InvalidRaceType));
    auto s2c = std::make_shared<S>();
    if (auto dailyRaceDB = getDB<DailyRaceDB>(eDB::DailyRace)) s2c->m_isClear = dailyRaceDB->isClear(request->m_raceType);
    callback(s2c);
}

void ProtocolSetDailyRaceSelectRaceId::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_SetDailyRaceSelectRaceId;
    auto request = requestAs<C2S_SetDailyRaceSelectRaceId>(c2s);
    // The request names only the race; its row supplies the race type under which the selection is
    // stored.
    const RaceRow* raceRow = RaceProtocol::findRow<RaceTable>(eTable::Race, request->m_raceId);
    if (!raceRow) return callback(RaceProtocol::errorOf<S>(eProtocolError::FailedFindRow));
    if (auto dailyRaceDB = getDB<DailyRaceDB>(eDB::DailyRace)) dailyRaceDB->setSelectRaceId(raceRow->m_raceType, request->m_raceId);
    callback(std::make_shared<S>());
}
