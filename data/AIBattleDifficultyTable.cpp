/*
 * Draws a racer's start result and object detection from its row's weights and chance, afresh on
 * each call.
 */
#include "data/AIBattleDifficultyTable.h"

#include "foundation/ProbabilityHelper.h"

using KorvaneHelper::ProbabilityHelper;

eStartRpmResult AIBattleDifficultyRow::getStartRpmResult() const {
    // The enum values serve as selector ids, so the drawn id casts straight back.
    ProbabilityHelper::Selector selector;
    selector.add(static_cast<int32_t>(eStartRpmResult::Miss), m_rpmMiss);
    selector.add(static_cast<int32_t>(eStartRpmResult::Good), m_rpmGood);
    selector.add(static_cast<int32_t>(eStartRpmResult::Perfect), m_rpmPerfect);
    return static_cast<eStartRpmResult>(selector.selectId());
}

bool AIBattleDifficultyRow::isDetectionRaceObject() const {
    return ProbabilityHelper::isIn(m_raceObjectDetectionPercentage);
}

int32_t AIBattleDifficultyTable::getFirstRowId() const {
    const std::vector<int32_t> ids = getSortIds();
    // front() on an empty vector is undefined, hence the test.
    return ids.empty() ? 0 : ids.front();
}
