#pragma once
// A stage of the campaign the player has entered, with its chapter. Saved after the race's
// fields.

#include "server/records/LocalRace.h"

class RaceRow;

class LocalCampaignRace : public LocalRace {
public:
    LocalCampaignRace() = default;
    // The row's id, missions and chapter.
    explicit LocalCampaignRace(const RaceRow& raceRow);
    LocalCampaignRace(int32_t id, int32_t chapterId, const std::vector<KorvaneHelper::IdValueD2>& missions)
        : LocalRace(id, missions), m_chapterId(chapterId) {}

    int32_t chapterId() const { return m_chapterId; }

    KH_FIELDS_WITH_BASE(LocalCampaignRace, LocalRace, m_chapterId)

private:
    int32_t m_chapterId = 0;
};
