#pragma once
// The scene component that reads the engine's named axes and buttons (keyboard and game pad)
// into process-wide values, and computes the mobile scheme's values from the targets that the
// on-screen controls set. Every reader in the process sees the same values; with no
// InputManager in the scene they stay zero.

#include "engine/core/Component.h"
#include "engine/core/Types.h"

#include <string>

namespace DrovaneKartPhysics {

// InputManager::MobileInputStruct: the mobile scheme's values.
struct InputManagerMobileInput {
    float accelInput = 0.0f;
    float brakeInput = 0.0f;
    float steerInput = 0.0f;
    bool driftButton = false;
    bool boostButton = false;
    bool itemButtonDown = false;
};

class InputManager final : public engine::Component {
public:
    using MobileInputStruct = InputManagerMobileInput;

    // ---- the process-wide values ----
    static inline float accelInput = 0.0f;
    static inline float brakeInput = 0.0f;
    static inline float steerInput = 0.0f;
    static inline bool driftButton = false;
    static inline bool boostButton = false;
    static inline bool boostButtonDown = false;
    static inline bool itemButtonDown = false;
    static inline engine::Vector2 camRotInput{0.0f, 0.0f};
    static inline bool lookBackButton = false;
    static inline MobileInputStruct MobileInput{};
    // Back to all zeros (tests; the values otherwise live for the whole run).
    static void resetStatics();

    // ---- settings ----
    bool enableStandardInput = true;
    std::string accelAxisName = "Accel";
    std::string brakeAxisName = "Brake";
    std::string steerAxisName = "Horizontal";
    std::string driftButtonName = "Drift";
    std::string boostButtonName = "Boost";
    std::string itemButtonName = "Item";
    std::string cameraXAxisName = "Camera X";
    std::string cameraYAxisName = "Camera Y";
    std::string lookBackButtonName = "Look Back";
    std::string restartButtonName = "Restart";
    bool enableMobileInput = true;
    float mobileAutoAccel = 0.0f;
    float mobileSteerAccel = 0.0f;
    float mobileDriftAccel = 0.0f;
    float mobileBoostAccel = 0.0f;
    float mobileDriftHoldSteer = 0.0f;
    MobileInputStruct MobileInputTarget{};
    float lastMobileSteer = 0.0f;

    // ---- the on-screen controls' targets ----
    void SetAccelMobile(float value) { MobileInputTarget.accelInput = value; }
    void SetBrakeMobile(float value) { MobileInputTarget.brakeInput = value; }
    void SetSteerMobile(float value) { MobileInputTarget.steerInput = value; }
    void SetDriftMobile(bool value) { MobileInputTarget.driftButton = value; }
    void SetBoostMobile(bool value) { MobileInputTarget.boostButton = value; }
    // The item button for one frame.
    void PressItemMobile();

    // Reloads the active scene by its name.
    void RestartLevel();

    // The frame's reading (the component's update).
    void readInput();

protected:
    void update() override { readInput(); }

private:
    engine::Routine coPressItem();
};

}  // namespace DrovaneKartPhysics
