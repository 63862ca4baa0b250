/*
 * Keeps a mission's progress and decides when it is clear. addCurrentValue and setCurrentValue
 * ignore other mission types and hand the new value to changeCurrent, which compares the clear
 * state before and after the write, then keeps it, undoes it or reports completion. The completion
 * hook is shared by all missions.
 */
#include "server/records/LocalMission.h"

#include "foundation/Logx.h"

#include <cmath>
#include <utility>

using KorvaneHelper::Logx;

namespace {

// Built on first use, so it can be set even while other static objects are being initialised.
LocalMission::DailyMissionCompleteHook& dailyMissionCompleteHook() {
    static LocalMission::DailyMissionCompleteHook hook;
    return hook;
}

}  // namespace

void LocalMission::setDailyMissionCompleteHook(DailyMissionCompleteHook hook) {
    dailyMissionCompleteHook() = std::move(hook);
}

float LocalMission::getCurrentValue(int32_t valueIndex) const {
    return hasValue(valueIndex) ? m_values[static_cast<size_t>(valueIndex)].current : 0.0f;
}

float LocalMission::getNeedValue(int32_t valueIndex) const {
    return hasValue(valueIndex) ? m_values[static_cast<size_t>(valueIndex)].need : 0.0f;
}

void LocalMission::setNeedValue(int32_t valueIndex, float need) {
    if (!hasValue(valueIndex) || !std::isfinite(need)) {
        Logx::error("Failed mission {0} setNeedValue({1}, {2})", m_id, valueIndex, need);
        return;
    }
    m_values[static_cast<size_t>(valueIndex)].need = need;
}

bool LocalMission::isClear0(float value) const {
    const float need = getNeedValue(0);
    // A rank of 0 means no result yet: with a need of 3, ranks 1 to 3 are clear, 0 and 4 are not.
    if (isReverseClearCheck()) return 0.0f < value && value <= need;
    return value >= need;
}

bool LocalMission::isProgress() const {
    if (!hasValue(0)) return false;
    const float current = m_values[0].current;
    const float need = m_values[0].need;
    if (isReverseClearCheck()) return current > 0.0f && current > need;
    return current > 0.0f && current < need;
}

bool LocalMission::isClear() const {
    if (m_values.size() < 2) return false;
    // With a repeat need set, only the repeat count decides and entry 0 is not looked at.
    if (m_values[1].need > 0.0f) return m_values[1].current >= m_values[1].need;
    return isClear0(m_values[0].current);
}

void LocalMission::addCurrentValue(int32_t valueIndex, eMission type, float value) {
    if (type != m_type) return;
    changeCurrent(valueIndex, getCurrentValue(valueIndex) + value);
}

void LocalMission::setCurrentValue(int32_t valueIndex, eMission type, float value) {
    if (type != m_type) return;
    changeCurrent(valueIndex, value);
}

void LocalMission::changeCurrent(int32_t valueIndex, float current) {
    if (!hasValue(valueIndex) || !std::isfinite(current)) {
        Logx::error("Failed mission {0} progress: entry {1}, value {2}", m_id, valueIndex, current);
        return;
    }
    // Must be read before the write, since isClear works on the stored values.
    const bool wasClear = isClear();
    float& slot = m_values[static_cast<size_t>(valueIndex)].current;
    const float before = slot;
    slot = current;
    // A non-race mission with need 100 and current 120 that is set to 50 goes back to 120; race
    // missions may become unclear.
    if (wasClear && m_kind != eMissionKind::Race && !isClear()) {
        slot = before;
        return;
    }
    // Fires only on the step from unclear to clear; an empty hook is skipped.
    if (m_kind == eMissionKind::Daily && !wasClear && isClear()) {
        if (const auto& hook = dailyMissionCompleteHook()) hook(m_id);
    }
}
