#pragma once
// An achievement: one chain of ever higher targets. m_achievementMissionId is the current
// step (a row of the achievements table); the flag is set once the last step's reward is
// taken. Saved after the mission's fields.

#include "server/records/LocalMission.h"

class LocalAchievementMission : public LocalMission {
public:
    int32_t achievmentMissionId() const { return m_achievementMissionId; }
    void achievmentMissionId(int32_t value) { m_achievementMissionId = value; }
    bool isReceivedReward() const override { return m_isReceivedReward; }

    // 0 finishes the chain (received). Otherwise the next step's id and its first value as
    // the need of entry 0; the progress carries over. An unknown step is logged and changes
    // nothing.
    void setNext(int32_t nextAchievementId);

    KH_FIELDS_WITH_BASE(LocalAchievementMission, LocalMission, m_achievementMissionId, m_isReceivedReward)

private:
    int32_t m_achievementMissionId = 0;
    bool m_isReceivedReward = false;
};
