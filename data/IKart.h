#pragma once
// What the game's data reads of a racing car's kart (the kart a car drives, its `m_kart`):
// its current speed and its top speed. The kart physics' kart implements it.

class IKart {
public:
    virtual ~IKart() = default;

    // The current speed: the length of the rigid body's velocity, in world units per second (0
    // or more).
    virtual float getSpeed() const = 0;
    // The kart's top speed (its `maxSpeed`).
    virtual float getMaxSpeed() const = 0;
};
