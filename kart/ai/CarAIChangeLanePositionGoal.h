#pragma once
// When a computer-driven car changes its lane. It never steers: it sets the car's target lane
// position, which the steer goal follows. After a quiet time at the start two routines run on
// the car object:
//   normal   every normalWaitTime: unless holding, the lane for the track objects ahead, else
//            (off crossings) a gap among the cars ahead or the inside of the bend ahead;
//   regular  at an interval drawn once from the AI lane row: unless holding, at a crossing or
//            inside a bend it has already seen, by the row's chance, the cars ahead or the bend;
//            never while a track object is in reach (the normal routine answers those).
// Holding: the cool time after any attempted change (accepted by the car or not) runs, or the
// car drifts. Without the AI lane row (logged once) only the normal routine runs.
#include "kart/ai/CarAIChangeLanePositionFinder.h"
#include "kart/car/CarAI.h"
#include "data/AIBattleLaneTable.h"
#include "engine/core/Routine.h"

class CarAIChangeLanePositionGoal final : public CarAIGoal {
public:
    static constexpr int32_t kLaneRowId = 1;

    // Stores the car, fills the finder's search record, reads the lane row and starts.
    void initialize(Car* car, const KorvaneHelper::Args& args) override;
    // Counts the cool time down by the physics step while the car has its input.
    void fixedUpdate() override;
    void Dispose(bool disposing) override;
    // "ChangeLane {changedCoolTime:0.0}".
    std::string toString() const override;

    // Stops the routines, then starts the start routine.
    void startUpdate();
    void stopUpdate();

    // The car's changeLanePosition (not forced); the cool time starts either way.
    void changeLanePosition(float lanePosition);
    // The lane for the track objects ahead; else, off crossings, changeLaneToAvoidOtherCars.
    void changeLane();
    // By the corner checker: the inside of a Left or Right bend, else a gap among the cars.
    void changeLaneToAvoidOtherCars();

    bool isBreakUpdate() const;
    bool isContinueUpdate() const;
    bool isCrossing() const;
    // True only when the previous test also saw a corner: inside one bend only the first test
    // lets a change through.
    bool isInCornering();
    // The row's chance test; a chance of 0 or less never passes, nor does a missing row.
    bool isEnableChange() const;
    // The finder has a lane for the track objects ahead.
    bool isRaceObjectAhead();
    // A draw of the row's wait range.
    float getChangeWaitTime() const;

    bool hasLaneRow() const { return m_hasLaneRow; }
    const AIBattleLaneRow& laneRow() const { return m_aiBattleLaneRow; }
    float changedCoolTime() const { return m_changedCoolTime; }
    bool isRegularRunning() const { return m_coRegularChangeLane.isRunning(); }
    bool isNormalRunning() const { return m_coNormalChangeLane.isRunning(); }
    bool isStartRunning() const { return m_coUpdate.isRunning(); }
    CarAIChangeLanePositionFinder& finder() { return m_finder; }
    // Changes attempted so far (each call of changeLanePosition).
    int32_t changeCount() const { return m_changeCount; }

private:
    engine::Routine coUpdate();
    engine::Routine coRegularChangeLane();
    engine::Routine coNormalChangeLane();

    AIBattleLaneRow m_aiBattleLaneRow;
    bool m_hasLaneRow = false;
    engine::RoutineHandle m_coUpdate;
    engine::RoutineHandle m_coRegularChangeLane;
    engine::RoutineHandle m_coNormalChangeLane;
    float m_changedCoolTime = 0.0f;
    CarAIChangeLanePositionFinder m_finder;
    bool m_isOldCorner = false;
    int32_t m_changeCount = 0;
};
