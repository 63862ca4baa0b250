#pragma once
// The race UI's touch controls as the player's car input reads them; the race UI implements
// them and registers each with the player's input at race start.

// The steering control: -1 (full left) to 1 (full right), 0 when untouched.
class IUIRaceSteerInput {
public:
    virtual ~IUIRaceSteerInput() = default;
    virtual float steer() const = 0;
};

// The drift button: true while pressed.
class IUIRaceDrift {
public:
    virtual ~IUIRaceDrift() = default;
    virtual bool isDrifting() const = 0;
};

// The boost button: true while pressed.
class IUIRaceBooster {
public:
    virtual ~IUIRaceBooster() = default;
    virtual bool isBoosting() const = 0;
};
