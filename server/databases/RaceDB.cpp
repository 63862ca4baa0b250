/*
 * Holds the state of one race from its start to its settlement. initRace wipes what the previous
 * race left and must run before enemy cars, results or rewards are added. Each added result
 * re-ranks the whole list, and the lookups answer shared pointers to the stored objects, so a
 * caller sees later changes.
 */
#include "server/databases/RaceDB.h"

#include <algorithm>
#include <cmath>

void RaceDB::initRace(int32_t raceId, eRaceType raceType) {
    m_raceId = raceId;
    m_raceType = raceType;
    m_oldLevelExp.reset();
    m_enemyCars.clear();
    m_results.clear();
    m_resultRewards.clear();
    m_newClearRaceMissionIndexes.clear();
    m_newCurClearRaceMissionIndexes.clear();
    m_isReceiveAreaReward = false;
    m_isRaceClosed = false;
    m_closedPackageShopId = 0;
    m_isResultRewardPaid = false;
    m_leaguePointItem.reset();
}

void RaceDB::addResultReward(eRaceResultReward rewardType, int32_t rewardValue, eCurrency currencyType,
                             int32_t currencyValue) {
    m_resultRewards.push_back(RaceResultReward{rewardType, rewardValue, currencyType, currencyValue});
}

RaceDB::ResultPtr RaceDB::addResult(const std::string& carUuid, float lapTime, const LocalRaceRecord& raceRecord) {
    auto result = std::make_shared<Result>();
    result->uuid = carUuid;
    result->lapTime = lapTime;
    result->raceRecord = raceRecord;
    m_results.push_back(result);
    // A NaN would break the ordering's strict weak order; it and negative times go last.
    const auto isValid = [](float time) { return !std::isnan(time) && time >= 0.0f; };
    std::stable_sort(m_results.begin(), m_results.end(), [&](const ResultPtr& a, const ResultPtr& b) {
        const bool validA = isValid(a->lapTime);
        const bool validB = isValid(b->lapTime);
        // Exactly one time is valid here, and that one goes first.
        if (validA != validB) return validA;
        // Two invalid times count as equal, so the stable sort keeps their arrival order. Times
        // 62.5, -1 and 60 get the rankings 2, 3 and 1.
        return validA && a->lapTime < b->lapTime;
    });
    int32_t ranking = 1;
    // Earlier results are renumbered too, so a ranking is final only after the last car is added.
    // Equal times still get different numbers.
    for (const ResultPtr& each : m_results) each->ranking = ranking++;
    return result;
}

RaceDB::ResultPtr RaceDB::getResult(const std::string& carUuid) const {
    for (const ResultPtr& result : m_results) {
        if (result->uuid == carUuid) return result;
    }
    return nullptr;
}

RaceDB::ResultPtr RaceDB::getResult(int32_t ranking) const {
    for (const ResultPtr& result : m_results) {
        if (result->ranking == ranking) return result;
    }
    return nullptr;
}

RaceDB::Car RaceDB::findRival() const {
    for (const Car& car : m_enemyCars) {
        // The list can be edited from outside through enemyCars, so empty pointers are skipped.
        if (car && car->carType() == eLocalCar::Rival) return car;
    }
    return nullptr;
}

RaceDB::Car RaceDB::findEnemy(const std::string& uuid) const {
    for (const Car& car : m_enemyCars) {
        if (car && car->uuid() == uuid) return car;
    }
    return nullptr;
}
