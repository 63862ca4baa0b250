#pragma once
// Daily missions (drawn anew at the first login after each reset moment) and achievements.

#include "server/framework/LocalDB.h"
#include "server/records/LocalAchievementMission.h"
#include "server/records/LocalDailyMission.h"
#include "server/records/LocalMissions.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <memory>

class MissionDB : public KorvaneHelper::LocalDB {
public:
    using Daily = LocalMissions<LocalDailyMission>;
    using Achievement = LocalMissions<LocalAchievementMission>;

    int64_t dailyMissionCoolTime() const { return m_dailyMissionCoolTime; }
    const Daily& daily() const { return m_daily; }
    Daily& daily() { return m_daily; }
    const Achievement& achievement() const { return m_achievement; }
    Achievement& achievement() { return m_achievement; }
    bool isReceivedDailyMissionReward() const { return m_isReceivedDailyMissionReward; }
    void isReceivedDailyMissionReward(bool value) { m_isReceivedDailyMissionReward = value; }

    // The daily missions when their cool time is over, then the achievements when there are none.
    void checkLogin(int32_t userLevel, int32_t dailyResetTime);
    // Draws the daily missions anew unless their cool time runs. A cool time more than a day
    // ahead (the device clock was set back) counts as over.
    void checkDailyMissionCoolTime(int32_t userLevel, int32_t dailyResetTime);
    // One daily mission per mission id among the active rows open at userLevel, each a row
    // drawn at random from the rows of that id; the cool time becomes the next reset moment.
    void createDailyMissions(int32_t userLevel, int32_t dailyResetTime);
    // One achievement per mission id: the lowest row of each.
    void createAchievementMissions();
    std::shared_ptr<LocalDailyMission> findDailyMission(int32_t dailyMissionId) const;
    std::shared_ptr<LocalAchievementMission> findAchievementMission(int32_t achievementMissionId) const;

    KH_FIELDS_WITH_BASE(MissionDB, KorvaneHelper::LocalDB, m_dailyMissionCoolTime, m_isReceivedDailyMissionReward,
                        m_daily, m_achievement)

private:
    int64_t m_dailyMissionCoolTime = 0;
    bool m_isReceivedDailyMissionReward = false;
    Daily m_daily;
    Achievement m_achievement;
};
