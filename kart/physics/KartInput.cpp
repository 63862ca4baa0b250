/*
 * Moves input values into a kart in two stages: an update fills the five targets, then feedKart
 * passes them on together. The player and mobile updates replace the base one, so each has to end
 * with its own feedKart call for the new targets to reach the kart in that frame.
 */
#include "kart/physics/KartInput.h"

#include "kart/physics/InputManager.h"
#include "kart/physics/Kart.h"

namespace DrovaneKartPhysics {

// Looked up once, on the same object; feedKart relies on this reference.
void KartInput::awake() { theKart = engine::Ref<Kart>(getComponent<Kart>()); }

void KartInput::feedKart() {
    Kart* kart = theKart.get();
    if (!kart) return;
    // The kart's setters clamp, zero an inactive kart's inputs and detect the presses as edges
    // between frames.
    kart->SetAccel(targetAccel);
    kart->SetBrake(targetBrake);
    kart->SetSteer(targetSteer);
    kart->SetDrift(drifting);
    kart->SetBoost(boosting);
}

void KartInputPlayer::update() {
    targetAccel = InputManager::accelInput;
    targetBrake = InputManager::brakeInput;
    targetSteer = InputManager::steerInput;
    drifting = InputManager::driftButton;
    boosting = InputManager::boostButton;
    if (InputManager::itemButtonDown) PressItem();
    feedKart();
}

void KartInputMobile::update() {
    const InputManager::MobileInputStruct& m = InputManager::MobileInput;
    targetAccel = m.accelInput;
    targetBrake = m.brakeInput;
    targetSteer = m.steerInput;
    drifting = m.driftButton;
    boosting = m.boostButton;
    if (m.itemButtonDown) PressItem();
    feedKart();
}

}  // namespace DrovaneKartPhysics
