#pragma once
// A car's 2D tag of the race UI (the rank tag and the info tag): made from its resource by the
// car's HUD holder, placed on the main UI root, started with the anchor on the car it follows.
// The race UI's tag components implement it (found on the tag's object); tests use fakes.
// Disposing the tag's component (it is a Disposable) or destroying its object removes it.
#include <cstdint>

namespace engine {
class GameObject;
}
class RacingCar;

class IUIRacingCarHud {
public:
    virtual ~IUIRacingCarHud() = default;
    // The rank tag uses the race id; the info tag ignores it.
    virtual void initialize(RacingCar& car, int32_t raceId) = 0;
    // Starts following the anchor.
    virtual void beginRacing(engine::GameObject* anchor) = 0;
};
