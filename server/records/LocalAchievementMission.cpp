/*
 * Moves an achievement chain on to its next step, or marks it finished.
 */
#include "server/records/LocalAchievementMission.h"

#include "server/records/RecordTables.h"

#include "foundation/Logx.h"

void LocalAchievementMission::setNext(int32_t nextAchievementId) {
    if (nextAchievementId == 0) {
        m_isReceivedReward = true;
        return;
    }
    const AchievementsRow* row = record_tables::rowIfAny<AchievementsTable>(eTable::Achievements, nextAchievementId);
    if (!row) {
        KorvaneHelper::Logx::error("Failed setNext(), achievement {0} is not found", nextAchievementId);
        return;
    }
    // Reached only with a row in hand, so the step id and its need change together.
    m_achievementMissionId = nextAchievementId;
    setNeedValue(0, row->idValue2().value01.toFloat());
}
