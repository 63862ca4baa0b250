#pragma once
// What one car did in one race; the race fills it and the finish turns it into race-mission
// progress. Not saved; the field list is for request traces.

#include "data/MissionTable.h"
#include "data/RaceEnums.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <string>

class LocalRaceRecord {
public:
    // Every field 0 (Miss for the start).
    void initialize() { *this = LocalRaceRecord(); }
    // The record's value for the mission type; 0 for a type it does not count.
    float getValue(eMission missionType) const;
    // The same as display text: one decimal for lengths and times, whole numbers otherwise.
    std::string getValueText(eMission missionType) const;

    eStartRpmResult startRpmResult = eStartRpmResult::Miss;
    float driftLength = 0.0f;
    float boostLength = 0.0f;
    int32_t powerBoostCount = 0;
    float inTheAirTime = 0.0f;
    int32_t collisionCount = 0;
    int32_t normalBotGoldBonus = 0;
    int32_t normalBotCashBonus = 0;
    int32_t normalBotGoldDestroyCount = 0;
    int32_t normalBotCashDestroyCount = 0;
    int32_t normalBotDestroyCount = 0;
    int32_t getNitroCount = 0;
    int32_t useBoostPanCount = 0;

    KH_FIELDS(LocalRaceRecord, startRpmResult, driftLength, boostLength, powerBoostCount, inTheAirTime, collisionCount,
              normalBotGoldBonus, normalBotCashBonus, normalBotGoldDestroyCount, normalBotCashDestroyCount,
              normalBotDestroyCount, getNitroCount, useBoostPanCount)
};
