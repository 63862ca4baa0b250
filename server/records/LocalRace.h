#pragma once
// The record of one race: its id in the race table, its missions (built from the race row's
// mission entries) and its two reward flags. Campaign stages and daily races derive from it.

#include "server/framework/LocalItemsJson.h"

#include "server/records/LocalMissions.h"
#include "server/records/LocalRaceMission.h"

#include "foundation/Fields.h"
#include "foundation/IdValue.h"

#include <cstdint>
#include <memory>
#include <vector>

class LocalRace {
public:
    using SharedInLists = void;  // see KorvaneHelper::SharedRecord
    using Missions = LocalMissions<LocalRaceMission>;

    LocalRace() = default;
    LocalRace(int32_t id, const std::vector<KorvaneHelper::IdValueD2>& missions);
    virtual ~LocalRace() = default;

    int32_t id() const { return m_id; }
    int32_t missionCount() const { return m_missions.count(); }
    const Missions& missions() const { return m_missions; }
    bool isReceivedRegionReward() const { return m_isReceivedRegionReward; }
    void isReceivedRegionReward(bool value) { m_isReceivedRegionReward = value; }
    bool isReceivedMissionReward() const { return m_isReceivedMissionReward; }
    void isReceivedMissionReward(bool value) { m_isReceivedMissionReward = value; }

    // Rebuilds the missions from the race row's entries (mission id, value 1, value 2), with
    // zero progress; an entry whose mission row is missing is skipped.
    void initMissions(const std::vector<KorvaneHelper::IdValueD2>& missions);
    // None / false outside the list.
    std::shared_ptr<LocalRaceMission> getMission(int32_t index) const { return m_missions.get(index); }
    bool isClearMission(int32_t index) const;
    // The first mission of that type; false when none.
    bool isClearMission(eMission missionType) const;
    bool isAllClearMission() const { return m_missions.isAllClear(); }
    int32_t getClearMissionCount() const { return m_missions.getClearCount(); }
    // One race's result for the type, to the first mission of that type.
    void addMissionCurrentValue(eMission missionType, float value) {
        m_missions.addCurrentValue(0, missionType, value);
    }

    KH_FIELDS(LocalRace, m_id, m_isReceivedRegionReward, m_isReceivedMissionReward, m_missions)

protected:
    int32_t m_id = 0;
    bool m_isReceivedRegionReward = false;
    bool m_isReceivedMissionReward = false;
    Missions m_missions;
};
