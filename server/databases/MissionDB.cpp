/*
 * Builds the daily missions and achievements from their tables and finds them by table row id.
 * checkLogin drives both: it redraws the daily set when its cool time is over and builds
 * achievements only while there are none. Both lists are keyed by mission id, so creation keeps
 * one entry per mission and the find methods first turn a row id into a mission id.
 */
#include "server/databases/MissionDB.h"

#include "server/records/RecordTables.h"

#include "data/AchievementsTable.h"
#include "data/DailyMissionTable.h"
#include "data/MissionTable.h"

#include "foundation/DateTime.h"
#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include "engine/core/Clock.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <utility>
#include <vector>

using KorvaneHelper::DateTime;
using KorvaneHelper::Logx;
using KorvaneHelper::TimeHelper;

namespace {

const MissionRow* missionRow(int32_t missionId) {
    const MissionRow* row = record_tables::rowIfAny<MissionTable>(eTable::Mission, missionId);
    if (!row) Logx::error("Failed find mission {0}", missionId);
    return row;
}

}  // namespace

void MissionDB::checkLogin(int32_t userLevel, int32_t dailyResetTime) {
    checkDailyMissionCoolTime(userLevel, dailyResetTime);
    // A list that already has entries is left alone, so logging in again does not rebuild the
    // achievements.
    if (m_achievement.count() == 0) createAchievementMissions();
}

void MissionDB::checkDailyMissionCoolTime(int32_t userLevel, int32_t dailyResetTime) {
    const int64_t latest = engine::Clock::nowTicks() + DateTime::kTicksPerDay;
    // A cool time ending in 10 hours keeps the missions; one ending in 30 hours still runs but
    // lies past latest, so they are redrawn.
    if (TimeHelper::isCoolTime(m_dailyMissionCoolTime) && m_dailyMissionCoolTime <= latest) return;
    createDailyMissions(userLevel, dailyResetTime);
}

void MissionDB::createDailyMissions(int32_t userLevel, int32_t dailyResetTime) {
    // The reward flag, the cool time and the list change together and before the table lookup, so
    // without the table the day starts with no missions and is not drawn again until the next
    // reset.
    m_isReceivedDailyMissionReward = false;
    m_dailyMissionCoolTime = TimeHelper::calcDailyCoolTime(dailyResetTime);
    m_daily.clear();

    const DailyMissionTable* table = record_tables::table<DailyMissionTable>(eTable::DailyMission);
    if (!table) return;
    // Row ids grouped by mission id, groups in the order each mission id first appears.
    std::vector<std::pair<int32_t, std::vector<const DailyMissionRow*>>> groups;
    for (const DailyMissionRow* row : table->toList()) {
        // The minimum level is inclusive: a row with minimum 5 is open to a user of level 5.
        if (!row->m_isActive || row->m_userLevelMin > userLevel) continue;
        const int32_t missionId = row->m_idValue2.id;
        // Rows 1, 2 and 3 with mission ids 7, 9 and 7 give the groups 7 with rows 1 and 3, and 9
        // with row 2, so two missions are drawn.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == missionId; });
        if (group == groups.end()) {
            groups.emplace_back(missionId, std::vector<const DailyMissionRow*>{});
            group = std::prev(groups.end());
        }
        group->second.push_back(row);
    }
    for (const auto& [missionId, rows] : groups) {
        // A group is created together with its first row, so rows is never empty here; the index
        // must stay below its size.
        const DailyMissionRow* picked =
            rows[static_cast<size_t>(engine::Random::range(0, static_cast<int32_t>(rows.size())))];
        const MissionRow* mission = missionRow(missionId);
        if (!mission) continue;
        // The mission id and value come from the picked row; its own id is kept as well, since
        // several rows can share the mission.
        m_daily.add(picked->m_idValue2, mission->m_missionType, eMissionKind::Daily)->dailyMissionId(picked->id());
    }
}

void MissionDB::createAchievementMissions() {
    m_achievement.clear();
    const AchievementsTable* table = record_tables::table<AchievementsTable>(eTable::Achievements);
    if (!table) return;
    for (int32_t id : table->getSortIds()) {
        const AchievementsRow* row = table->getRow(id);
        // The first row in sort order wins and later rows of the same mission are skipped, so the
        // choice depends on the order getSortIds gives.
        if (!row || m_achievement.isExist(row->m_idValue2.id)) continue;
        const MissionRow* mission = missionRow(row->m_idValue2.id);
        if (!mission) continue;
        m_achievement.add(row->m_idValue2, mission->m_missionType, eMissionKind::Achievement)->achievmentMissionId(id);
    }
}

std::shared_ptr<LocalDailyMission> MissionDB::findDailyMission(int32_t dailyMissionId) const {
    const DailyMissionRow* row = record_tables::row<DailyMissionTable>(eTable::DailyMission, dailyMissionId);
    // Another row of the same mission finds the same entry: if rows 1 and 3 share mission 7,
    // either id answers the mission drawn from one of them.
    return row ? m_daily.find(row->m_idValue2.id) : nullptr;
}

std::shared_ptr<LocalAchievementMission> MissionDB::findAchievementMission(int32_t achievementMissionId) const {
    const AchievementsRow* row = record_tables::row<AchievementsTable>(eTable::Achievements, achievementMissionId);
    return row ? m_achievement.find(row->m_idValue2.id) : nullptr;
}
