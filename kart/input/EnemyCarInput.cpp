#include "kart/input/EnemyCarInput.h"
#include "kart/car/CarAI.h"

void EnemyCarInput::updateRacing() {
    setCurrentNode();
    if (const CarAIBoosterGoal* goal = boosterGoal()) boosting = goal->isBoosting();
    if (const CarAISteerGoal* goal = steerGoal()) drifting = goal->isDrifting();
    targetAccel = autoAcceleration();
}

void EnemyCarInput::updateFinish() {
    CarInput::updateFinish();
    freezeAtEndSpeed();
}
