#pragma once
// The daily races: for each daily race type one race per car grade, drawn anew after each
// reset moment, avoiding the previous day's races.

#include "server/framework/LocalDB.h"
#include "server/records/LocalDailyRace.h"

#include "data/RaceEnums.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <memory>
#include <vector>

class DailyRaceDB : public KorvaneHelper::LocalDB {
public:
    using Race = std::shared_ptr<LocalDailyRace>;

    struct RaceTypeData {
        eRaceType raceType = eRaceType::Gold;
        int32_t selectRaceId = 0;  // the race selected in the daily race screen; 0 when the type has none
        std::vector<Race> races;
        KH_FIELDS(RaceTypeData, raceType, selectRaceId, races)
    };

    int64_t refreshTime() const { return m_refreshTime; }
    const std::vector<RaceTypeData>& raceTypeDatas() const { return m_raceTypeDatas; }

    // The entry of that type, or none.
    const RaceTypeData* findRaceTypeData(eRaceType raceType) const;
    // The type's races after a refresh when one is due; none without an entry.
    const std::vector<Race>* findRaces(eRaceType raceType);
    // The first daily race of that id over all types, or none.
    Race findRace(int32_t raceId) const;
    std::vector<int32_t> getRaceIds() const;
    // Due when never drawn, when the refresh time has come, or when it lies more than a day
    // ahead (the device clock was set back).
    bool isNeedRefreshRace() const;
    // Draws Gold, Material and CarCard races anew; the refresh time becomes the next reset moment.
    void refreshRaces();
    // Every race of the type has received its region reward (after a due refresh); a type
    // without races is clear.
    bool isClear(eRaceType raceType);
    // ... and each was refreshed at least maxRewardRefreshCount times.
    bool isClear(eRaceType raceType, int32_t maxRewardRefreshCount);
    int32_t getSelectRaceId(eRaceType raceType) const;
    void setSelectRaceId(eRaceType raceType, int32_t raceId);

    KH_FIELDS_WITH_BASE(DailyRaceDB, KorvaneHelper::LocalDB, m_raceTypeDatas, m_refreshTime)

private:
    RaceTypeData drawRaces(eRaceType raceType, const std::vector<int32_t>& yesterdayIds) const;

    std::vector<RaceTypeData> m_raceTypeDatas;
    int64_t m_refreshTime = 0;
};
