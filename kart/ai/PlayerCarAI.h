#pragma once
// The AI of the player's car: at the countdown it may play the start-rpm mini-game for the
// player, racing (the base) adds the goals the settings' player record switches on.
#include "kart/car/CarAI.h"

class PlayerCarAI : public CarAI {
public:
    // With the player record's isStartRpm on: the StartRpm goal, with the race UI's installed
    // start-rpm panel as its one argument, or with none when no panel is installed.
    void beginCountDown(Car& car) override;
};
