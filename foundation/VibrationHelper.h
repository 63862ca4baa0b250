#pragma once
// The vibration service (a scene object): one-off or looping haptic patterns through the
// platform's haptics (engine::Haptics), obeying the player's vibration option. A world scene
// that ends calls Dispose(), which releases the haptics and stops every looping vibration.
//
//   VibrationHelper::instance()->vibrate(7, eHapticType::LightImpact, 0.1f, 3);   // three pulses
//   VibrationHelper::instance()->vibrate(7, eHapticType::LightImpact, 0.1f, -1);  // until stopped
//   VibrationHelper::instance()->stopLoopVibration(7);
//
// A count of 0 plays nothing and starts nothing.

#include "foundation/MonoSingleton.h"

#include "engine/core/Routine.h"

#include <cstdint>
#include <map>

namespace KorvaneHelper {

enum class eHapticType : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 7,
};

class VibrationHelper : public MonoSingleton<VibrationHelper> {
public:
    // Prepares the platform haptics.
    void initialize();
    void vibrate(int32_t vibrationId, eHapticType hapticType, float interval, int32_t count);
    // The player's vibration option.
    bool isEnable() const;
    bool isAlreadyLooping(int32_t vibrationId) const;
    void addLoopVibration(int32_t vibrationId, engine::RoutineHandle routine);
    void stopLoopVibration(int32_t vibrationId);
    void clearLoopVibrations();
    // Releases the haptics and stops every looping vibration.
    void Dispose();

    size_t loopCount() const { return m_loopVibrations.size(); }

private:
    engine::Routine coVibrate(eHapticType hapticType, float interval, int32_t count);

    std::map<int32_t, engine::RoutineHandle> m_loopVibrations;
};

}  // namespace KorvaneHelper
