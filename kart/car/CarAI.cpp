#include "kart/car/CarAI.h"
#include "kart/car/Car.h"

std::unique_ptr<CarAI> CarAI::create(const Car& car, int32_t aiBattleDifficultyId) {
    if (car.entityType() != eEntity::RacingCar && car.entityType() != eEntity::NormalBot) return nullptr;
    auto ai = std::make_unique<CarAI>();
    ai->m_aiBattleDifficultyId = aiBattleDifficultyId;
    return ai;
}

void CarAI::insertGoal(eCarAIGoal goalType, std::unique_ptr<CarAIGoal> goal, Car* car) {
    if (!goal || isGoal(goalType)) return;
    goal->initialize(car);
    m_goals.emplace_back(goalType, std::move(goal));
}

bool CarAI::isGoal(eCarAIGoal goalType) const {
    for (const auto& entry : m_goals) {
        if (entry.first == goalType) return true;
    }
    return false;
}

void CarAI::fixedUpdate() {
    for (auto& entry : m_goals) entry.second->fixedUpdate();
}
