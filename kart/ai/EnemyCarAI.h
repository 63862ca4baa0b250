#pragma once
// The AI of every racing car but the player's: at the countdown the StartRpm goal that draws
// its start result; racing (the base) adds the goals the enemy record switches on.
#include "kart/car/CarAI.h"

class EnemyCarAI : public CarAI {
public:
    void beginCountDown(Car& car) override;
};
