#pragma once
// A goal of a race (campaign stage or daily race). Each race's result is one value: a race
// that meets the goal counts, others change nothing; with a repeat count the goal restarts
// after each counted race until the count is reached. A clear race mission takes nothing more.

#include "server/records/LocalMission.h"

class LocalRaceMission : public LocalMission {
public:
    // Both take one race's result for the type; the entry index is not used.
    void addCurrentValue(int32_t valueIndex, eMission type, float value) override;
    void setCurrentValue(int32_t valueIndex, eMission type, float value) override;

    KH_FIELDS_WITH_BASE(LocalRaceMission, LocalMission)
};
