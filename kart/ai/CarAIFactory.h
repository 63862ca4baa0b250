#pragma once
// Installs the car AI into the car layer: the AI of a car by its kind and role (a traffic car a
// NormalBotAI, the player's racing car a PlayerCarAI, any other racing car an EnemyCarAI) and
// the goal of a kind (StartRpm, Steer, ControlSpeed, Booster; the lane-change and traffic
// goals once they exist). Whoever runs races calls install() once before cars are set up.
#include "kart/car/CarAI.h"
#include <memory>

class CarAIFactory {
public:
    CarAIFactory() = delete;
    static void install();
    static std::unique_ptr<CarAI> createAI(const Car& car);
    static std::unique_ptr<CarAIGoal> createGoal(eCarAIGoal goalType);
};
