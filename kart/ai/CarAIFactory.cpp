/*
 * Maps a car to its AI object and a goal kind to its goal object. install hands both functions to
 * CarAI as callbacks, so CarAI can create these classes through them. Each result is a new object
 * owned by the caller, or null for a kind that has no class.
 */
#include "kart/ai/CarAIFactory.h"
#include "kart/ai/CarAIBoosterGoal.h"
#include "kart/ai/CarAIChangeLanePositionGoal.h"
#include "kart/ai/CarAIControlSpeedGoal.h"
#include "kart/ai/CarAINormalBotGoal.h"
#include "kart/ai/CarAIStartRpmGoal.h"
#include "kart/ai/CarAISteerGoal.h"
#include "kart/ai/EnemyCarAI.h"
#include "kart/ai/NormalBotAI.h"
#include "kart/ai/PlayerCarAI.h"
#include "kart/car/Car.h"

void CarAIFactory::install() { CarAI::installFactories(&CarAIFactory::createAI, &CarAIFactory::createGoal); }

std::unique_ptr<CarAI> CarAIFactory::createAI(const Car& car) {
    switch (car.entityType()) {
        case eEntity::NormalBot: return std::make_unique<NormalBotAI>();
        // Only a racing car is split by role; a NormalBot gets the same AI whatever isPlayer says.
        // Any other entity type gets none, so the caller has to accept null.
        case eEntity::RacingCar:
            if (car.isPlayer()) return std::make_unique<PlayerCarAI>();
            return std::make_unique<EnemyCarAI>();
        default: return nullptr;
    }
}

std::unique_ptr<CarAIGoal> CarAIFactory::createGoal(eCarAIGoal goalType) {
    switch (goalType) {
        case eCarAIGoal::StartRpm: return std::make_unique<CarAIStartRpmGoal>();
        case eCarAIGoal::Steer: return std::make_unique<CarAISteerGoal>();
        case eCarAIGoal::ChangeLane: return std::make_unique<CarAIChangeLanePositionGoal>();
        case eCarAIGoal::ControlSpeed: return std::make_unique<CarAIControlSpeedGoal>();
        case eCarAIGoal::Booster: return std::make_unique<CarAIBoosterGoal>();
        case eCarAIGoal::NormalBot: return std::make_unique<CarAINormalBotGoal>();
        // ChangeLaneTest never has a class.
        default: return nullptr;
    }
}
