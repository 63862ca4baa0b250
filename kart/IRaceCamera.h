#pragma once
// What the car layer asks of the race camera on the player's car: an impact shake when the kart
// hits something. The race camera in the view layer implements it; tests use a fake.

class IRaceCamera {
public:
    virtual ~IRaceCamera() = default;
    // Stops a running shake and starts an impact shake of magnitude mag.
    virtual void momentShake(float mag) = 0;
};
