/*
 * Turns player input into shared static values once per update. readInput copies the engine's axes
 * and buttons directly, then builds MobileInput from this component's MobileInputTarget, which the
 * on-screen setters fill between updates. The two schemes write to separate values, so enabling
 * both does not make one overwrite the other.
 */
#include "kart/physics/InputManager.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <cmath>

namespace DrovaneKartPhysics {

void InputManager::resetStatics() {
    accelInput = brakeInput = steerInput = 0.0f;
    driftButton = boostButton = boostButtonDown = itemButtonDown = false;
    camRotInput = engine::Vector2(0.0f, 0.0f);
    lookBackButton = false;
    MobileInput = MobileInputStruct{};
}

void InputManager::PressItemMobile() { startRoutine(coPressItem()); }

// Raises the target flag and lowers it when the routine resumes next frame; the press reaches
// MobileInput only when readInput copies it.
engine::Routine InputManager::coPressItem() {
    MobileInputTarget.itemButtonDown = true;
    co_await engine::wait::nextFrame();
    MobileInputTarget.itemButtonDown = false;
}

void InputManager::RestartLevel() {
    const engine::SceneInfo scene = engine::SceneManager::activeScene();
    if (scene.isValid()) engine::SceneManager::loadScene(scene.name);
}

void InputManager::readInput() {
    using engine::Input;
    if (enableStandardInput) {
        accelInput = Input::getAxis(accelAxisName);
        brakeInput = Input::getAxis(brakeAxisName);
        steerInput = Input::getAxisRaw(steerAxisName);
        driftButton = Input::getButton(driftButtonName);
        boostButton = Input::getButton(boostButtonName);
        boostButtonDown = Input::getButtonDown(boostButtonName);
        itemButtonDown = Input::getButtonDown(itemButtonName);
        camRotInput = engine::Vector2(Input::getAxis(cameraXAxisName), Input::getAxis(cameraYAxisName));
        lookBackButton = Input::getButton(lookBackButtonName);
        if (!restartButtonName.empty() && Input::getButtonDown(restartButtonName)) RestartLevel();
    }
    if (enableMobileInput) {
        MobileInputStruct& m = MobileInput;
        const MobileInputStruct& t = MobileInputTarget;
        m.brakeInput = t.brakeInput;
        m.steerInput = t.steerInput;
        // Since each nonzero steer is stored here, the hold below applies only when the target is
        // exactly zero: hold 0.5 after a last steer of -0.8 gives -0.4.
        if (t.steerInput != 0.0f) lastMobileSteer = t.steerInput;
        m.driftButton = t.driftButton;
        // A drift keeps turning when the thumb lifts off the stick.
        if (m.driftButton && mobileDriftHoldSteer > 0.0f && std::fabs(lastMobileSteer) > std::fabs(m.steerInput)) {
            m.steerInput = mobileDriftHoldSteer * lastMobileSteer;
        }
        m.boostButton = t.boostButton;
        m.itemButtonDown = t.itemButtonDown;
        const float brake = m.brakeInput;
        // The strongest source wins. Brake reduces the assists but not the explicit pedal: auto
        // 1.0 with brake 0.3 and no pedal gives 0.7. The steer assist uses the held steer from
        // above.
        m.accelInput = std::max({t.accelInput, mobileAutoAccel - brake, std::fabs(m.steerInput) * mobileSteerAccel - brake,
                                 (m.driftButton ? mobileDriftAccel : 0.0f) - brake,
                                 (m.boostButton ? mobileBoostAccel : 0.0f) - brake});
    }
}

}  // namespace DrovaneKartPhysics
