#pragma once
// The traffic car's input: racing from the start, a steady accelerator that drops when the car
// is far from the player's car.
#include "kart/input/CarInput.h"

class NormalBotInput : public CarInput {
public:
    void initialize(const CarData* data, Car& car) override;
    void updateRacing() override;
    // The roster knows the player's car and this input's object is farther from it than the
    // settings' squared distance.
    bool isAwayFromPlayer() const;
};
