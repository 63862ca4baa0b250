#pragma once
// The component that feeds a kart's inputs once a frame from five targets. The game's car
// inputs derive from it and fill the targets from the touch controls, the AI or the network;
// the two stock inputs below copy the InputManager's values.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace DrovaneKartPhysics {

class Kart;

class KartInput : public engine::Component {
public:
    engine::Ref<Kart> theKart;
    float targetAccel = 0.0f;
    float targetBrake = 0.0f;
    float targetSteer = 0.0f;
    bool drifting = false;  // the drift button is held
    bool boosting = false;  // the boost button is held

    // Casts the object's item; the game uses no item system, so it casts nothing.
    void PressItem() {}

    // The frame's feed of the kart (the component's update); nothing without a kart. A kart
    // that is not active gets zero pedals and steering and no drift or boost.
    void feedKart();

protected:
    void awake() override;
    void update() override { feedKart(); }
};

// Targets from the keyboard and game pad values of the InputManager.
class KartInputPlayer : public KartInput {
protected:
    void update() override;
};

// Targets from the InputManager's mobile values.
class KartInputMobile : public KartInput {
protected:
    void update() override;
};

}  // namespace DrovaneKartPhysics
