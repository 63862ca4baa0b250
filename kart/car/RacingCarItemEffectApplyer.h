#pragma once
// Applies the effect of a pick-up or boost pad (a race-object row) to a racing car: a nitro
// charge adds to the kart's boost amount; a booster starts, on the car, a push along the kart's
// forward direction that falls linearly from the boost speed to 0 over the boost time, stepped
// after each physics step, with the pick-up look of the car's materials on meanwhile. Several
// boosters run side by side. Added time and any other kind do nothing.
#include "engine/core/Routine.h"
#include <cstdint>

class RaceObjectRow;
class RacingCar;

class RacingCarItemEffectApplyer {
public:
    // The race-object row applied, or null (logged) for an id the table does not hold.
    const RaceObjectRow* apply(int32_t raceObjectId, RacingCar& car) const;
    void setNitroCharge(float value, RacingCar& car) const;
    void setBooster(float boostTime, float weight, RacingCar& car) const;

    // The item boost routine (started on the car by setBooster).
    static engine::Routine coApplyBoost(RacingCar& car, float boostTime, float boostSpeed);
};
