/*
 * Feeds one race result at a time into the base class's values: the result goes to value 0, the
 * count of successful races to value 1.
 */
#include "server/records/LocalRaceMission.h"

#include "foundation/Logx.h"

#include <cmath>

void LocalRaceMission::addCurrentValue(int32_t valueIndex, eMission type, float value) {
    setCurrentValue(valueIndex, type, value);
}

void LocalRaceMission::setCurrentValue(int32_t /*valueIndex*/, eMission type, float value) {
    if (type != m_type || isClear()) return;
    if (!std::isfinite(value)) {
        KorvaneHelper::Logx::error("Failed race mission {0} progress: value {1}", m_id, value);
        return;
    }
    if (!hasValue(1) || !isClear0(value)) return;
    LocalMission::addCurrentValue(0, type, value);
    // With a count of 3, value 0 restarts after the first two counted races and stays after the
    // third.
    if (getNeedValue(1) > 0.0f) {
        LocalMission::addCurrentValue(1, type, 1.0f);
        if (!isClear()) LocalMission::setCurrentValue(0, type, 0.0f);
    }
}
