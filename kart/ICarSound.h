#pragma once
// What the racing car asks of its car sound (only the player's car has one): the crash, scrape
// and landing sounds, the boost sound, and pausing the engine sound. The car-sound component
// implements it; tests use a fake.

namespace engine {
class Collider;
}
class RacingCar;

class ICarSound {
public:
    virtual ~ICarSound() = default;
    // The kart hit something (the other collider may be gone already: null).
    virtual void playCollisionEnter(RacingCar& car, const engine::Collider* other) = 0;
    // The kart keeps touching something.
    virtual void playCollisionStay(RacingCar& car, const engine::Collider* other) = 0;
    // The kart landed fast.
    virtual void playLand() = 0;
    virtual void playBoost() = 0;
    virtual void stopBoost() = 0;
    // The engine sound.
    virtual void pause() = 0;
    virtual void resume() = 0;
};
