#pragma once
// A race of the daily-race mode, with its race type and how often its reward was renewed.
// Saved after the race's fields.

#include "server/records/LocalRace.h"

#include "data/RaceEnums.h"

class LocalDailyRace : public LocalRace {
public:
    LocalDailyRace() = default;
    LocalDailyRace(int32_t id, eRaceType raceType, const std::vector<KorvaneHelper::IdValueD2>& missions)
        : LocalRace(id, missions), m_raceType(raceType) {}

    eRaceType raceType() const { return m_raceType; }
    int32_t rewardRefreshCount() const { return m_rewardRefreshCount; }

    // The region reward can be taken again, counted, and the missions restart.
    void refreshRegionReward(const std::vector<KorvaneHelper::IdValueD2>& missions) {
        m_isReceivedRegionReward = false;
        ++m_rewardRefreshCount;
        initMissions(missions);
    }
    bool isMaxRewardRefreshCount(int32_t maxRewardRefreshCount) const {
        return m_rewardRefreshCount >= maxRewardRefreshCount;
    }

    KH_FIELDS_WITH_BASE(LocalDailyRace, LocalRace, m_raceType, m_rewardRefreshCount)

private:
    eRaceType m_raceType = eRaceType::Campaign;
    int32_t m_rewardRefreshCount = 0;
};
