#pragma once
// The race in progress (entered race, other cars, results, rewards) and the number of
// campaign races played. Only the play count is saved; the race state lives while the app runs.

#include "server/databases/RaceResultReward.h"
#include "server/framework/LocalItem.h"
#include "server/framework/LocalDB.h"
#include "server/records/LocalCar.h"
#include "server/records/LocalRaceRecord.h"

#include "data/RaceEnums.h"

#include "foundation/Fields.h"
#include "foundation/LevelExp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LocalAddItemActor;

enum class eNextRaceStatus : int32_t { NewChapter = 0, AllClearChapter = 1, NextRace = 2, DailyRace = 3, MultiRace = 4 };

class RaceDB : public KorvaneHelper::LocalDB {
public:
    struct Result {
        std::string uuid;  // the car's
        float lapTime = 0.0f;  // seconds
        LocalRaceRecord raceRecord;
        int32_t ranking = 0;  // 1 is first
    };
    using ResultPtr = std::shared_ptr<Result>;
    using Car = std::shared_ptr<LocalCar>;

    int32_t campaignPlayCount() const { return m_campaignPlayCount; }
    void campaignPlayCount(int32_t value) { m_campaignPlayCount = value; }
    int32_t raceId() const { return m_raceId; }
    eRaceType raceType() const { return m_raceType; }
    const std::vector<Car>& enemyCars() const { return m_enemyCars; }
    std::vector<Car>& enemyCars() { return m_enemyCars; }
    const std::vector<ResultPtr>& results() const { return m_results; }
    const std::vector<RaceResultReward>& resultRewards() const { return m_resultRewards; }
    const std::shared_ptr<LocalAddItemActor>& localAddItemActor() const { return m_localAddItemActor; }
    void localAddItemActor(std::shared_ptr<LocalAddItemActor> value) { m_localAddItemActor = std::move(value); }
    bool isReceiveAreaReward() const { return m_isReceiveAreaReward; }
    void isReceiveAreaReward(bool value) { m_isReceiveAreaReward = value; }
    const KorvaneHelper::LevelExp* oldLevelExp() const { return m_oldLevelExp.get(); }
    void oldLevelExp(const KorvaneHelper::LevelExp& value) {
        m_oldLevelExp = std::make_shared<KorvaneHelper::LevelExp>(value);
    }
    eNextRaceStatus nextRaceStatus() const { return m_nextRaceStatus; }
    void nextRaceStatus(eNextRaceStatus value) { m_nextRaceStatus = value; }
    const std::vector<int32_t>& newClearRaceMissionIndexes() const { return m_newClearRaceMissionIndexes; }
    std::vector<int32_t>& newClearRaceMissionIndexes() { return m_newClearRaceMissionIndexes; }
    const std::vector<int32_t>& newCurClearRaceMissionIndexes() const { return m_newCurClearRaceMissionIndexes; }
    std::vector<int32_t>& newCurClearRaceMissionIndexes() { return m_newCurClearRaceMissionIndexes; }

    // Whether the race was closed (FinishRace or TutorialFinishRace) and the package offer that
    // closing answered; a race closes once.
    bool isRaceClosed() const { return m_isRaceClosed; }
    int32_t closedPackageShopId() const { return m_closedPackageShopId; }
    void closeRace(int32_t packageShopId) {
        m_isRaceClosed = true;
        m_closedPackageShopId = packageShopId;
    }
    // Whether the result's gold and cash were paid; they are paid once.
    bool isResultRewardPaid() const { return m_isResultRewardPaid; }
    void isResultRewardPaid(bool value) { m_isResultRewardPaid = value; }
    // The league-point item of the race's grant; none until the points were granted (once).
    const std::shared_ptr<KorvaneHelper::LocalItem>& leaguePointItem() const { return m_leaguePointItem; }
    void leaguePointItem(std::shared_ptr<KorvaneHelper::LocalItem> value) { m_leaguePointItem = std::move(value); }

    // A new race: its id and type; the old level, the enemy cars, the results, the rewards,
    // both mission-index lists, the area-reward flag and the closed, paid and league-point
    // marks are cleared. The next-race status and the granted items stay.
    void initRace(int32_t raceId, eRaceType raceType);
    void addResultReward(eRaceResultReward rewardType, int32_t rewardValue, eCurrency currencyType, int32_t currencyValue);
    // Appends a result and ranks all by lap time, shortest first; a lap time that is not a
    // number or is negative ranks after every valid one. Equal lap times keep their arrival
    // order. The new result is answered.
    ResultPtr addResult(const std::string& carUuid, float lapTime, const LocalRaceRecord& raceRecord);
    // The first result of that car, or none.
    ResultPtr getResult(const std::string& carUuid) const;
    // The first result of that ranking, or none.
    ResultPtr getResult(int32_t ranking) const;
    // The first enemy car whose role is Rival, or none.
    Car findRival() const;
    // The first enemy car of that uuid, or none.
    Car findEnemy(const std::string& uuid) const;

    KH_FIELDS_WITH_BASE(RaceDB, KorvaneHelper::LocalDB, m_campaignPlayCount)

private:
    int32_t m_campaignPlayCount = 0;
    // Not saved: the race in progress.
    int32_t m_raceId = 0;
    eRaceType m_raceType = eRaceType::None;
    std::vector<Car> m_enemyCars;
    std::vector<ResultPtr> m_results;
    std::vector<RaceResultReward> m_resultRewards;
    std::shared_ptr<LocalAddItemActor> m_localAddItemActor;
    bool m_isReceiveAreaReward = false;
    std::shared_ptr<KorvaneHelper::LevelExp> m_oldLevelExp;  // none: forgotten
    eNextRaceStatus m_nextRaceStatus = eNextRaceStatus::NextRace;
    std::vector<int32_t> m_newClearRaceMissionIndexes;
    std::vector<int32_t> m_newCurClearRaceMissionIndexes;
    bool m_isRaceClosed = false;
    int32_t m_closedPackageShopId = 0;
    bool m_isResultRewardPaid = false;
    std::shared_ptr<KorvaneHelper::LocalItem> m_leaguePointItem;
};
