/*
 * Plays haptic patterns as routines, one for each accepted vibrate() call. Only endless patterns,
 * those with a negative count, are kept in a map under their id, so they can be stopped singly or
 * together; a finite one ends after its last pulse. The player's option is read when a pattern
 * starts, not at each pulse.
 */
#include "foundation/VibrationHelper.h"

#include "foundation/Logx.h"
#include "foundation/OptionHelper.h"

#include "engine/platform/services/Haptics.h"

namespace KorvaneHelper {

void VibrationHelper::initialize() { engine::Haptics::instance().prepare(); }

bool VibrationHelper::isEnable() const { return OptionHelper::instance()->isVibrationOn(); }

void VibrationHelper::vibrate(int32_t vibrationId, eHapticType hapticType, float interval, int32_t count) {
    Logx::trace("vibrate {0}", vibrationId);
    if (!isEnable() || count == 0) return;
    // A second loop under the same id must not start: addLoopVibration would ignore its handle,
    // and nothing could stop it by id.
    if (count < 0 && isAlreadyLooping(vibrationId)) return;
    engine::RoutineHandle routine = startRoutine(coVibrate(hapticType, interval, count));
    if (count < 0) addLoopVibration(vibrationId, routine);
}

engine::Routine VibrationHelper::coVibrate(eHapticType hapticType, float interval, int32_t count) {
    for (int32_t played = 0; count < 0 || played < count; ++played) {
        engine::Haptics::instance().play(static_cast<int32_t>(hapticType));
        // An interval of 0 or less still waits one frame, otherwise an endless pattern would never
        // give control back.
        if (interval > 0.0f) {
            co_await engine::wait::seconds(interval);
        } else {
            co_await engine::wait::nextFrame();
        }
    }
}

bool VibrationHelper::isAlreadyLooping(int32_t vibrationId) const { return m_loopVibrations.count(vibrationId) != 0; }

void VibrationHelper::addLoopVibration(int32_t vibrationId, engine::RoutineHandle routine) {
    m_loopVibrations.emplace(vibrationId, routine);  // a second registration of the id is ignored
}

void VibrationHelper::stopLoopVibration(int32_t vibrationId) {
    Logx::trace("stopLoopVibration {0}", vibrationId);
    auto it = m_loopVibrations.find(vibrationId);
    if (it == m_loopVibrations.end()) return;
    stopRoutine(it->second);
    // Removing the entry lets the same id loop again.
    m_loopVibrations.erase(it);
}

void VibrationHelper::clearLoopVibrations() {
    for (auto& [id, routine] : m_loopVibrations) stopRoutine(routine);
    m_loopVibrations.clear();
}

void VibrationHelper::Dispose() {
    engine::Haptics::instance().release();
    clearLoopVibrations();
}

}  // namespace KorvaneHelper
