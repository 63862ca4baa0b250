#pragma once
// A mission of the day (a row of the daily-mission table), with its reward flag. Saved after
// the mission's fields.

#include "server/records/LocalMission.h"

class LocalDailyMission : public LocalMission {
public:
    int32_t dailyMissionId() const { return m_dailyMissionId; }
    void dailyMissionId(int32_t value) { m_dailyMissionId = value; }
    bool isReceivedReward() const override { return m_isReceivedReward; }
    void setReceviedReward() { m_isReceivedReward = true; }

    KH_FIELDS_WITH_BASE(LocalDailyMission, LocalMission, m_dailyMissionId, m_isReceivedReward)

private:
    int32_t m_dailyMissionId = 0;
    bool m_isReceivedReward = false;
};
