/*
 * Fills race rows from their cells and answers queries by scanning the rows. No index or earlier
 * result is kept here, so a query costs a scan. The chapter lookups share findRowsByChapter, whose
 * ordering by id the first-race lookup depends on. The league draw maps a mode to a race type,
 * collects the matching rows and picks one.
 */
#include "data/RaceTable.h"

#include "foundation/Logx.h"

#include "engine/core/Random.h"

#include <algorithm>

using KorvaneHelper::Logx;

void RaceRow::parse(TableCells cells, int32_t& i) {
    TableRow::parse(cells, i);
    m_raceType = static_cast<eRaceType>(toInt(cells, i));
    m_chapterId = toInt(cells, i);
    m_stageId = toInt(cells, i);
    m_mapId = toInt(cells, i);
    m_modeNameId = toInt(cells, i);
    m_rivalAIBattleId = toInt(cells, i);
    m_extraAIGroupId = toInt(cells, i);
    m_entranceCarTypes = toList<eCar>(cells, ',', i);
    m_entranceCarMaxGrades = toList<int32_t>(cells, ',', i);
    m_bestRankScore = toInt(cells, i);
    // Missions are appended rather than assigned, so without this clear a second parse of the same
    // row would keep the old ones too.
    m_missions.clear();
    for (int32_t n = 0; n < 2; ++n) {
        const KorvaneHelper::IdValueD2 mission = toIdValueD2(cells, i);
        // Both missions are read even when one is dropped, which keeps the cursor in step for the
        // reward cells. Ids 0 and 7 leave one mission at index 0, so an index in m_missions is not
        // the cell position.
        if (mission.id >= 1) m_missions.push_back(mission);
    }
    m_regionRewardId = toInt(cells, i);
    m_missionRewardId = toInt(cells, i);
    m_raceFinishGoldReward = toInt(cells, i);
    m_raceMissionGoldReward = toInt(cells, i);
    m_missionExpReward = toInt(cells, i);
    m_raceExpReward = toInt(cells, i);
    m_raceEventId = toInt(cells, i);
    m_raceObjectResourceId = toInt(cells, i);
    m_raceNormalBotResourceId = toInt(cells, i);
    m_roadStartFinishId = toInt(cells, i);
    m_roadDrivingDirection = static_cast<eRoadDrivingDirection>(toInt(cells, i));
    m_prevId = toInt(cells, i);
    m_nextId = toInt(cells, i);
    m_aiNormalCreateProbability = toFloat(cells, i);
    m_isShowEndRaceAds = toBool(cells, i);
}

bool RaceRow::isEnableEntranceCarType(eCar carType) const {
    // An empty list admits no car type; it does not mean that every type may enter.
    return std::find(m_entranceCarTypes.begin(), m_entranceCarTypes.end(), carType) != m_entranceCarTypes.end();
}

eCar RaceRow::getEntranceCarType(int32_t index) const {
    // The size is made signed so that a negative index compares correctly. With two types, 0 and 1
    // pass while -1 and 2 are refused.
    if (index < 0 || index >= static_cast<int32_t>(m_entranceCarTypes.size())) {
        Logx::assert_(false, "Invalid getEntranceCarType index {0}, race {1}", index, m_id);
        return eCar{};
    }
    return m_entranceCarTypes[static_cast<size_t>(index)];
}

const RaceRow* RaceTable::findTutorialRow() const {
    return findRowLinq([](const RaceRow& row) { return row.m_raceType == eRaceType::Tutorial; });
}

int32_t RaceTable::calcMissionCount(int32_t chapterId) const {
    int32_t count = 0;
    for (const TableEntry& entry : m_rows) {
        // The cast is unchecked and relies on this table holding nothing but RaceRow.
        const auto& row = static_cast<const RaceRow&>(*entry.row);
        if (row.m_chapterId == chapterId) count += row.missionCount();
    }
    return count;
}

int32_t RaceTable::calcTotalMissionCount(int32_t lastChapterId) const {
    int32_t count = 0;
    for (const TableEntry& entry : m_rows) {
        const auto& row = static_cast<const RaceRow&>(*entry.row);
        // Chapter 0 needs its own test because it would pass the upper bound. With lastChapterId
        // 2, chapters 0, 1, 2 and 3 holding 1, 2, 1 and 2 missions give 3.
        if (row.m_chapterId != 0 && row.m_chapterId <= lastChapterId) count += row.missionCount();
    }
    return count;
}

std::vector<const RaceRow*> RaceTable::findRowsByChapter(int32_t chapterId) const {
    return sortIdByAscending(findRowsLinq([&](const RaceRow& row) { return row.m_chapterId == chapterId; }));
}

std::vector<const RaceRow*> RaceTable::findRows(eRaceType raceType) const {
    return findRowsLinq([&](const RaceRow& row) { return row.m_raceType == raceType; });
}

std::optional<std::vector<int32_t>> RaceTable::findRowIdsByChapter(int32_t chapterId) const {
    const std::vector<const RaceRow*> rows = findRowsByChapter(chapterId);
    // A list that is returned thus holds at least one id.
    if (rows.empty()) return std::nullopt;
    std::vector<int32_t> ids;
    ids.reserve(rows.size());
    for (const RaceRow* row : rows) ids.push_back(row->id());
    return ids;
}

int32_t RaceTable::getFirstRaceIdInChapter(int32_t chapterId) const {
    const std::vector<const RaceRow*> rows = findRowsByChapter(chapterId);
    // The front row has the lowest id because the rows come sorted: 12, 7 and 9 in the table give
    // 7.
    return rows.empty() ? 0 : rows.front()->id();
}

int32_t RaceTable::findRandMultiRowId(eRaceMultiType raceMultiType) const {
    eRaceType raceType = eRaceType::None;
    if (raceMultiType == eRaceMultiType::Beginner) raceType = eRaceType::MultiBeginner;
    else if (raceMultiType == eRaceMultiType::Pro) raceType = eRaceType::MultiPro;
    else return 0;
    const std::vector<const RaceRow*> rows = findRows(raceType);
    // Must come before the draw, since an empty list has no index to pick.
    if (rows.empty()) return 0;
    // The bound passed is the size itself, so the index stays inside only if range leaves out its
    // upper end: three rows need 0 to 2.
    return rows[static_cast<size_t>(engine::Random::range(0, static_cast<int32_t>(rows.size())))]->id();
}
