#pragma once
// The game's boost meter of one racing car, on top of the kart's Manual boost scheme: it fills
// the meter while the car is not boosting, moves the car from the normal to the power boost
// once the meter has been full for the settings' delay, sets the boost speed and colour of each
// mode, tells the race HUD of the mode (the player's car only) and pushes the car after a good
// or perfect start. The kart burns the boost; this decides how strong it is.
//
// Every operation takes the car it works on; routines run on the car's object.
#include "data/RaceEnums.h"
#include "engine/core/Routine.h"
#include <cstdint>

class Car;

enum class eBoostMode : int32_t { None = 0, Normal = 1, ReadyPower = 2, Power = 3 };

class CarBoost {
public:
    // The sound played once on the player's car as the power boost becomes ready.
    static constexpr int32_t kPowerReadySoundId = 220;

    eBoostMode boostMode() const { return m_boostMode; }
    bool isReadyToPowerRunning() const { return m_coReadyToPowerBoost.isRunning(); }

    // Normal mode; the mode starts at None, so this always applies the normal speed and colour.
    void initialize(Car& car);
    // Nothing for the current mode. Otherwise: stored; the speed of Power or Normal (the other
    // modes keep the speed); the mode's colour; on the player's car the HUD message, and the
    // ready sound when the mode is Power.
    void setBoostMode(Car& car, eBoostMode mode);
    void setNormalBoostSpeed(Car& car);
    void setPowerBoostSpeed(Car& car);
    // The kart's boost speed and the drift boost derived from it and the car's cornering.
    void setBoostSpeed(Car& car, float boostSpeedAdd);
    void setBoostEffectColor(Car& car, eBoostMode mode);
    void beginRacing(Car& car, eStartRpmResult startRpmResult) { applyStartBoost(car, startRpmResult); }
    // Perfect and Good push the car (a falling push over the settings' apply time); Miss does
    // nothing at all.
    void applyStartBoost(Car& car, eStartRpmResult startRpmResult);
    // Once a frame while racing: the meter fills unless the car is boosting; a full meter starts
    // the way to the power boost, any other brings the car back to Normal.
    void autoChargeBoost(Car& car);
    void startReadyToBoostPowerMode(Car& car);
    // Stops a pending switch to Power; the mode stays.
    void stopReadyToBoostPowerMode(Car& car);
    void setFinish(Car& car) { stopReadyToBoostPowerMode(car); }

private:
    engine::Routine coReadyToPowerBoost(Car& car);
    engine::Routine coApplyStartBoost(Car& car, float boostSpeed);

    eBoostMode m_boostMode = eBoostMode::None;
    engine::RoutineHandle m_coReadyToPowerBoost;
};
