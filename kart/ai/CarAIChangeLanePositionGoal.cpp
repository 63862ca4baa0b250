/*
 * Decides when a computer-driven car picks a new target lane and leaves the choice of the lane to
 * the finder. Starting up reads the lane row and launches a start routine, which waits out the
 * quiet time and then launches the periodic ones. Their changes all go through changeLanePosition,
 * which hands the lane to the car and sets the cool time that fixedUpdate counts down. While that
 * time runs, or the car drifts, the periodic routines skip their turns.
 */
#include "kart/ai/CarAIChangeLanePositionGoal.h"
#include "kart/car/Car.h"
#include "kart/car/CarRoadCornerChecker.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "foundation/Logx.h"
#include "foundation/ProbabilityHelper.h"
#include "engine/core/Time.h"

#include <cstdio>

using KorvaneHelper::Logx;

// The finder's search record and the lane row are filled before startUpdate, since the routines
// depend on both. The row is copied into the goal, so later draws and chance tests do not go back
// to the table. Without a row, m_hasLaneRow keeps the regular routine from being started.
void CarAIChangeLanePositionGoal::initialize(Car* car, const KorvaneHelper::Args& args) {
    CarAIGoal::initialize(car, args);
    if (m_car) m_finder.setFindData(*m_car);
    const auto* table = GameTableHelper::instance()->getTable<AIBattleLaneTable>(eTable::AIBattleLane);
    const AIBattleLaneRow* row = table && table->existRow(kLaneRowId) ? table->getRow(kLaneRowId) : nullptr;
    m_hasLaneRow = row != nullptr;
    if (row) {
        m_aiBattleLaneRow = *row;
    } else {
        m_aiBattleLaneRow = AIBattleLaneRow{};
        Logx::warn("CarAIChangeLanePositionGoal: no AI lane row {0}; no random lane changes", kLaneRowId);
    }
    startUpdate();
}

void CarAIChangeLanePositionGoal::fixedUpdate() {
    if (!m_car || !m_car->input()) return;
    // The count may end a little below 0, which the tests for "above 0" take as over: 0.01 s left
    // and a step of 0.02 s give -0.01.
    if (m_changedCoolTime > 0.0f) m_changedCoolTime -= engine::Time::fixedDeltaTime();
}

void CarAIChangeLanePositionGoal::Dispose(bool disposing) {
    if (disposing) stopUpdate();
}

std::string CarAIChangeLanePositionGoal::toString() const {
    char text[48];
    std::snprintf(text, sizeof(text), "ChangeLane %.1f", static_cast<double>(m_changedCoolTime));
    return text;
}

void CarAIChangeLanePositionGoal::startUpdate() {
    // Stopping first keeps a second call from leaving two sets of routines running on the car.
    stopUpdate();
    if (m_car) m_coUpdate = m_car->startRoutine(coUpdate());
}

void CarAIChangeLanePositionGoal::stopUpdate() {
    // The start routine is among them, so a stop during the quiet time also prevents the other two
    // from being launched later. The handles are cleared even when there is no car.
    for (engine::RoutineHandle* handle : {&m_coUpdate, &m_coRegularChangeLane, &m_coNormalChangeLane}) {
        if (m_car && handle->isRunning()) m_car->stopRoutine(*handle);
        *handle = {};
    }
}

void CarAIChangeLanePositionGoal::changeLanePosition(float lanePosition) {
    if (!m_car) return;
    m_car->changeLanePosition(lanePosition, false);
    m_changedCoolTime = GameSettings::instance().carAI().goal.changeLane.changedCoolTime;
    ++m_changeCount;
}

void CarAIChangeLanePositionGoal::changeLane() {
    if (!m_car) return;
    float lanePosition = 0.0f;
    if (m_finder.getRaceObjectLanePosition(*m_car, lanePosition)) {
        changeLanePosition(lanePosition);
        return;
    }
    // A crossing blocks only this fallback; track objects are answered there as well.
    if (!isCrossing()) changeLaneToAvoidOtherCars();
}

void CarAIChangeLanePositionGoal::changeLaneToAvoidOtherCars() {
    if (!m_car) return;
    const CarRoadCornerChecker* checker = m_car->cornerChecker();
    const eRoadCorner corner = checker ? checker->cornerType() : eRoadCorner::None;
    float lanePosition = 0.0f;
    bool found = false;
    // In a bend the cars ahead are not consulted, even when the corner query finds no lane.
    if (corner == eRoadCorner::Left || corner == eRoadCorner::Right) {
        found = m_finder.getCornerLanePosition(*m_car, corner, lanePosition);
    } else {
        found = m_finder.getLanePositionToAvoidOtherCars(*m_car, lanePosition);
    }
    if (found) changeLanePosition(lanePosition);
}

bool CarAIChangeLanePositionGoal::isBreakUpdate() const { return !m_car || !m_car->input(); }

bool CarAIChangeLanePositionGoal::isContinueUpdate() const {
    return m_changedCoolTime > 0.0f || (m_car && m_car->isDrifting());
}

bool CarAIChangeLanePositionGoal::isCrossing() const {
    const CarRoadCornerChecker* checker = m_car ? m_car->cornerChecker() : nullptr;
    return checker && checker->cornerType() == eRoadCorner::Crossing;
}

// Each call updates m_isOldCorner, so this is a step in a sequence and not a plain query: tests
// that see corner, corner, straight, corner return false, true, false, false.
bool CarAIChangeLanePositionGoal::isInCornering() {
    const CarRoadCornerChecker* checker = m_car ? m_car->cornerChecker() : nullptr;
    if (checker && checker->isCorner()) {
        if (m_isOldCorner) return true;
        m_isOldCorner = true;
        return false;
    }
    m_isOldCorner = false;
    return false;
}

bool CarAIChangeLanePositionGoal::isEnableChange() const {
    // The foundation's test passes a chance of 0 on a draw of exactly 0; here 0 means never.
    const float chance = m_aiBattleLaneRow.m_changePercentage;
    return m_hasLaneRow && chance > 0.0f && KorvaneHelper::ProbabilityHelper::isIn(chance);
}

bool CarAIChangeLanePositionGoal::isRaceObjectAhead() {
    float lanePosition = 0.0f;
    // Only the yes or no matters here; the lane found is dropped.
    return m_car && m_finder.getRaceObjectLanePosition(*m_car, lanePosition);
}

float CarAIChangeLanePositionGoal::getChangeWaitTime() const { return m_aiBattleLaneRow.m_changeWaitTime.value(); }

engine::Routine CarAIChangeLanePositionGoal::coUpdate() {
    const float quiet = GameSettings::instance().carAI().goal.changeLane.notChangeTimeAfterStart;
    if (quiet > 0.0f) co_await engine::wait::seconds(quiet);
    if (!m_car) co_return;
    if (m_hasLaneRow) m_coRegularChangeLane = m_car->startRoutine(coRegularChangeLane());
    m_coNormalChangeLane = m_car->startRoutine(coNormalChangeLane());
}

engine::Routine CarAIChangeLanePositionGoal::coRegularChangeLane() {
    const float interval = getChangeWaitTime();
    for (;;) {
        co_await engine::wait::seconds(interval);
        if (isBreakUpdate()) co_return;
        // The order counts. isInCornering runs only when the car is neither holding nor at a
        // crossing, so a bend met while holding is not yet marked as seen. The chance is drawn
        // last, only for a turn that could still lead to a change.
        if (isContinueUpdate() || isCrossing() || isInCornering() || !isEnableChange()) continue;
        // A random change never answers the track objects ahead: with one in reach it could
        // steer the car onto it and then hold the lane for the cool time. The normal routine
        // answers them.
        if (isRaceObjectAhead()) continue;
        changeLaneToAvoidOtherCars();
    }
}

engine::Routine CarAIChangeLanePositionGoal::coNormalChangeLane() {
    const float interval = GameSettings::instance().carAI().goal.changeLane.normalWaitTime;
    for (;;) {
        co_await engine::wait::seconds(interval);
        if (isBreakUpdate()) co_return;
        if (!isContinueUpdate()) changeLane();
    }
}
