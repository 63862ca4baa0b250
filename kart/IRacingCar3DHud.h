#pragma once
// The race's 3D tags over a car (the rank tag and a league player's name tag) and the rival
// indicator on the player's car: made from their resources by the car, implemented by the
// race's 3D HUD components (found on the instance's object); tests use fakes.
#include <cstdint>
#include <string>

class IUIRacingCarHud;
class RacingCar;

class IRacingCarRank3DHud {
public:
    virtual ~IRacingCarRank3DHud() = default;
    virtual void initialize(RacingCar& car, int32_t raceId) = 0;
    // Starts beside the car's 2D rank tag (null when the car has none).
    virtual void beginRacing(IUIRacingCarHud* rankHud) = 0;
};

class IRacingCarMultiName3DHud {
public:
    virtual ~IRacingCarMultiName3DHud() = default;
    virtual void initialize(const std::string& userName) = 0;
    virtual void beginRacing() = 0;
    virtual void setRank(int32_t rank) = 0;
};

class IRacingCarRivalIndicator {
public:
    virtual ~IRacingCarRivalIndicator() = default;
    virtual void initialize(RacingCar& car, RacingCar& rival) = 0;
    virtual void beginRacing() = 0;
    virtual void endRacing() = 0;
};
