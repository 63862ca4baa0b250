#pragma once
// A racing car's driving record of one race, sent to the on-device server with its finish:
// start result, distances drifted and boosted, air time, collisions, power boosts and pick-ups.
// Beside the whole-race totals it keeps the current streak for the HUD (the length of this
// drift or boost, the time of this flight), which stays at its last value until the next one.
//
// The kart's drifting, boosting and in-the-air callbacks feed it once per physics step.
#include "server/records/LocalRaceRecord.h"
#include "data/RaceEnums.h"

class CarRaceRecord {
public:
    const LocalRaceRecord& record() const { return m_record; }
    void record(const LocalRaceRecord& value) { m_record = value; }
    const LocalRaceRecord& recordForHud() const { return m_recordForHud; }
    bool isIgnoreInTheAirCallback() const { return m_isIgnoreInTheAirCallback; }
    // Set by the track's bounce objects while they throw the car: the flight adds no air time.
    void isIgnoreInTheAirCallback(bool value) { m_isIgnoreInTheAirCallback = value; }

    // Both records zero, not drifting nor boosting, on the ground, no flight ignored.
    void initialize();
    void beginRacing(eStartRpmResult startRpmResult) { m_record.startRpmResult = startRpmResult; }
    // Per physics step: `speed` is the kart's (0 when not drifting or boosting).
    void addDriftLength(float speed, bool isDrifting);
    void addBoostingLength(float speed, int32_t boostMode, bool isBoosting);
    void addInTheAirTime(bool isGround);
    void incCollisionCount() { ++m_record.collisionCount; }
    void incPowerBoostCount() { ++m_record.powerBoostCount; }
    void incGetNitro() { ++m_record.getNitroCount; }
    void incUseBoostPan() { ++m_record.useBoostPanCount; }

private:
    LocalRaceRecord m_record;
    LocalRaceRecord m_recordForHud;
    bool m_isDrifting = false;
    bool m_isGround = true;
    bool m_isBoosting = false;
    bool m_isIgnoreInTheAirCallback = false;
};
