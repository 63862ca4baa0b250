#pragma once
// The wind trail that the car's effect loader puts on the player's car while it boosts. The
// effect loader implements it; tests use a fake.

class IWindTrail {
public:
    virtual ~IWindTrail() = default;
    virtual void setActiveWindTrail(bool isActive) = 0;
};
