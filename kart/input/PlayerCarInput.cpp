/*
 * Turns the player's controls into kart targets on each racing frame. The node is updated first
 * because the lane calculation inside updateSteer reads it. For boost, drift and steering a live
 * AI goal wins over the player's controls, and touch controls win over the input manager for
 * steering.
 */
#include "kart/input/PlayerCarInput.h"
#include "kart/IUIRaceControls.h"
#include "kart/car/Car.h"
#include "kart/physics/InputManager.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRoadHelper.h"
#include "data/GameSettings.h"
#include "game/GameMsgHelper.h"
#include "game/GameMsgs.h"
#include "game/GameStates.h"
#include "engine/core/Transform.h"
#include <cmath>

using DrovaneKartPhysics::InputManager;
using DrovaneKartPhysics::Kart;

namespace {
constexpr float kZeroSteer = 0.000001f;
constexpr float kHoldSteer = -0.01f;
bool isZero(float v) { return std::fabs(v) <= kZeroSteer; }
}  // namespace

void PlayerCarInput::initialize(const CarData* data, Car& car) {
    RacingCarInput::initialize(data, car);
    m_racingCar = nullptr;
    m_isBoostingReserve = false;
    m_isHoldSteer = false;
    m_findData = {};
    m_findData.carSuid = car.suid();
    m_findData.linkCount = 1;
    // The direction is copied once, so the link search keeps the one the car had at initialize.
    m_findData.roadDrivingDirection = car.roadDrivingDirection();
    m_findData.isExistCrossing = false;
    m_findData.isAddAutoSteerExceptionPath = false;
}

void PlayerCarInput::updateRacing() {
    setCurrentNode();
    updateBoosting();
    updateDrift();
    updateSteer();
    updateAccel();
}

// The order sets the priority: AI goal, running reserve, conditions that forbid a boost, then the
// button.
void PlayerCarInput::updateBoosting() {
    if (const ICarAIBoosterGoal* goal = boosterGoal()) {
        boosting = goal->boosting();
        return;
    }
    Car* car = m_car.get();
    const Kart* kart = car ? car->kart() : nullptr;
    if (m_isBoostingReserve) {
        boosting = true;
        // Boosting stays true for the frame that clears the reserve. With boostAmount at 0, this
        // frame still asks for a boost and the next one goes back to reading the button.
        if (!kart || kart->boostAmount <= 0.0f || !kart->validBoost) m_isBoostingReserve = false;
        return;
    }
    // Checked after the reserve, so a drift prevents a new boost but does not cut off a reserved
    // one.
    if (!car || !car->isEnableBoost() || (kart && kart->drifting)) {
        boosting = false;
        return;
    }
    const bool request = (m_uiBooster && m_uiBooster->isBoosting()) || InputManager::boostButton;
    const bool wasBoosting = boosting;
    boosting = request;
    // Only a press that follows a frame without boost makes a reserve. A button still held when
    // the reserve ends keeps boosting true but reserves nothing new.
    if (request && !wasBoosting) m_isBoostingReserve = true;
}

void PlayerCarInput::updateDrift() {
    if (const ICarAISteerGoal* goal = steerGoal()) {
        drifting = goal->isDrifting();
        return;
    }
    drifting = (m_uiDrift && m_uiDrift->isDrifting()) || InputManager::driftButton;
}

void PlayerCarInput::updateSteer() {
    // Leaves targetSteer to the goal, and skips the lane update and the hold below.
    if (steerGoal()) return;
    const float uiSteer = m_uiSteerInput ? m_uiSteerInput->steer() : 0.0f;
    // Anything within 0.000001 of zero counts as no touch steering and lets the input manager's
    // value through.
    if (!isZero(uiSteer)) {
        targetSteer = uiSteer;
    } else if (!isZero(InputManager::steerInput)) {
        targetSteer = InputManager::steerInput;
    } else {
        targetSteer = 0.0f;
    }
    calcLanePosition();
    // Applied last so that it overrides both sources while the lane position still follows the
    // car.
    if (m_isHoldSteer) targetSteer = kHoldSteer;
}

void PlayerCarInput::calcLanePosition() {
    Car* car = m_car.get();
    if (!m_currentNode || !car) return;
    const GameRoadPathNode* next = nullptr;
    // At a node with no linked next one the car keeps its lane position.
    if (!m_currentNode->tryGetLinkedNext(m_findData, next) || !next) return;
    car->changeLanePosition(
        GameRoadHelper::calcLanePosition(m_currentNode->position(), next->position(), car->transform()->position()),
        false);
}

void PlayerCarInput::updateAccel() {
    targetAccel = isAutoAcceleration() ? autoAcceleration() : InputManager::accelInput;
}

void PlayerCarInput::updateFinish() {
    CarInput::updateFinish();
    Car* car = m_car.get();
    const Kart* kart = car ? car->kart() : nullptr;
    // The message waits until the kart has slowed to the boundary, and is added on each such frame
    // while the racing type stays Finish.
    if (!kart || kart->getSpeed() > GameSettings::instance().race().finish.endSpeedBoundary) return;
    if (GameMsgHelper* msgs = GameMsgHelper::getInstance()) {
        msgs->add(std::make_unique<SetRaceStateMsg>(eRaceState::ResultEvent), 0.0f);
    }
}
