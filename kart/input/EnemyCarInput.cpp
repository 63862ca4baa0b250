/*
 * Copies boost and drift from the AI goals on each racing frame; while a goal is absent, its last
 * value stays.
 */
#include "kart/input/EnemyCarInput.h"
#include "kart/car/CarAI.h"

void EnemyCarInput::updateRacing() {
    setCurrentNode();
    if (const ICarAIBoosterGoal* goal = boosterGoal()) boosting = goal->boosting();
    if (const ICarAISteerGoal* goal = steerGoal()) drifting = goal->isDrifting();
    targetAccel = autoAcceleration();
}

void EnemyCarInput::updateFinish() {
    CarInput::updateFinish();
    freezeAtEndSpeed();
}
