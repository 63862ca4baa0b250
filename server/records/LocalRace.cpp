/*
 * Builds a race's missions from table entries and tells whether one is clear, looked up by list
 * position or by type.
 */
#include "server/records/LocalRace.h"

#include "server/records/RecordTables.h"

LocalRace::LocalRace(int32_t id, const std::vector<KorvaneHelper::IdValueD2>& missions) : m_id(id) {
    initMissions(missions);
}

void LocalRace::initMissions(const std::vector<KorvaneHelper::IdValueD2>& missions) {
    m_missions.clear();
    for (const KorvaneHelper::IdValueD2& entry : missions) {
        const MissionRow* row = record_tables::rowIfAny<MissionTable>(eTable::Mission, entry.id);
        // A skipped entry leaves no gap, so later missions move up: with the second of three
        // entries missing, the third gets index 1.
        if (!row) continue;
        m_missions.add(entry, row->missionType(), eMissionKind::Race);
    }
}

bool LocalRace::isClearMission(int32_t index) const {
    const auto mission = m_missions.get(index);
    return mission && mission->isClear();
}

bool LocalRace::isClearMission(eMission missionType) const {
    const auto mission = m_missions.find(missionType);
    return mission && mission->isClear();
}
