/*
 * Builds a stage record by passing its race row's values on.
 */
#include "server/records/LocalCampaignRace.h"

#include "data/RaceTable.h"

LocalCampaignRace::LocalCampaignRace(const RaceRow& raceRow)
    : LocalCampaignRace(raceRow.id(), raceRow.chapterId(), raceRow.missionEnumerator()) {}
