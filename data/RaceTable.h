#pragma once
// The races (key Race): campaign stages, gold, material and car-card races, the league races
// and the tutorial race, with their missions, entrance rules, rewards and track files.
//
//   const RaceTable* races = GameTableHelper::instance()->getTable<RaceTable>(eTable::Race);
//   for (const RaceRow* race : races->findRowsByChapter(2)) { ... }    // by id
//   bool canEnter = race->isEnableEntranceCarType(car->carType()) &&
//                   race->isEnableEntranceCarMaxGrade(car->maxGrade());

#include "data/CarEnums.h"
#include "data/RaceEnums.h"
#include "data/Table.h"

#include "foundation/IdValue.h"

#include <cstdint>
#include <optional>
#include <vector>

class RaceRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override;

    eRaceType raceType() const { return m_raceType; }
    int32_t chapterId() const { return m_chapterId; }
    int32_t stageId() const { return m_stageId; }
    int32_t mapId() const { return m_mapId; }
    int32_t modeNameId() const { return m_modeNameId; }
    int32_t rivalAIBattleId() const { return m_rivalAIBattleId; }
    int32_t extraAIGroupId() const { return m_extraAIGroupId; }
    int32_t bestRankScore() const { return m_bestRankScore; }
    int32_t regionRewardId() const { return m_regionRewardId; }
    int32_t missionRewardId() const { return m_missionRewardId; }
    int32_t raceFinishGoldReward() const { return m_raceFinishGoldReward; }
    int32_t raceMissionGoldReward() const { return m_raceMissionGoldReward; }
    int32_t missionExpReward() const { return m_missionExpReward; }
    int32_t raceExpReward() const { return m_raceExpReward; }
    int32_t raceEventId() const { return m_raceEventId; }
    int32_t raceObjectResourceId() const { return m_raceObjectResourceId; }
    int32_t raceNormalBotResourceId() const { return m_raceNormalBotResourceId; }
    int32_t roadStartFinishId() const { return m_roadStartFinishId; }
    eRoadDrivingDirection roadDrivingDirection() const { return m_roadDrivingDirection; }
    int32_t prevId() const { return m_prevId; }
    int32_t nextId() const { return m_nextId; }
    float aiNormalCreateProbability() const { return m_aiNormalCreateProbability; }
    const std::vector<int32_t>& entranceCarMaxGrades() const { return m_entranceCarMaxGrades; }
    bool isShowEndRaceAds() const { return m_isShowEndRaceAds; }

    // The league races (MultiBeginner and MultiPro).
    bool isMulti() const { return m_raceType == eRaceType::MultiBeginner || m_raceType == eRaceType::MultiPro; }
    // The first and the last race of the campaign chain.
    bool isFirst() const { return m_prevId == 0; }
    bool isLast() const { return m_nextId == 0; }

    // The missions in cell order (0 to 2) and their number.
    const std::vector<KorvaneHelper::IdValueD2>& missionEnumerator() const { return m_missions; }
    int32_t missionCount() const { return static_cast<int32_t>(m_missions.size()); }

    // Whether the car type is in the entrance type list.
    bool isEnableEntranceCarType(eCar carType) const;
    // The entrance type at that position; an index outside the list logs and gives 0.
    eCar getEntranceCarType(int32_t index) const;
    // The max-grade entrance rule over m_entranceCarMaxGrades (race_entrance::isEnableMaxGrade).
    bool isEnableEntranceCarMaxGrade(int32_t maxGrade) const {
        return race_entrance::isEnableMaxGrade(m_entranceCarMaxGrades, maxGrade);
    }

    eRaceType m_raceType = eRaceType::None;
    int32_t m_chapterId = 0;  // 0 for races outside the campaign
    int32_t m_stageId = 0;
    int32_t m_mapId = 0;
    int32_t m_modeNameId = 0;
    int32_t m_rivalAIBattleId = 0;
    int32_t m_extraAIGroupId = 0;
    std::vector<eCar> m_entranceCarTypes;           // one cell, "," separated
    std::vector<int32_t> m_entranceCarMaxGrades;    // one grade, or an inclusive range of two
    int32_t m_bestRankScore = 0;
    std::vector<KorvaneHelper::IdValueD2> m_missions;  // two triples of cells, kept with id 1 or more
    int32_t m_regionRewardId = 0;   // granted once every mission is cleared; 0 or less for none
    int32_t m_missionRewardId = 0;
    int32_t m_raceFinishGoldReward = 0;
    int32_t m_raceMissionGoldReward = 0;  // per mission newly cleared
    int32_t m_missionExpReward = 0;
    int32_t m_raceExpReward = 0;
    int32_t m_raceEventId = 0;  // 0 for none
    int32_t m_raceObjectResourceId = 0;
    int32_t m_raceNormalBotResourceId = 0;
    int32_t m_roadStartFinishId = 0;
    eRoadDrivingDirection m_roadDrivingDirection = eRoadDrivingDirection::Forward;
    int32_t m_prevId = 0;
    int32_t m_nextId = 0;
    float m_aiNormalCreateProbability = 0.0f;
    bool m_isShowEndRaceAds = false;

    KH_FIELDS_WITH_BASE(RaceRow, TableRow, m_raceType, m_chapterId, m_stageId, m_mapId, m_modeNameId,
                        m_rivalAIBattleId, m_extraAIGroupId, m_entranceCarTypes, m_entranceCarMaxGrades,
                        m_bestRankScore, m_missions, m_regionRewardId, m_missionRewardId, m_raceFinishGoldReward,
                        m_raceMissionGoldReward, m_missionExpReward, m_raceExpReward, m_raceEventId,
                        m_raceObjectResourceId, m_raceNormalBotResourceId, m_roadStartFinishId,
                        m_roadDrivingDirection, m_prevId, m_nextId, m_aiNormalCreateProbability, m_isShowEndRaceAds)
};

class RaceTable : public Table<RaceRow> {
public:
    // The first race of type Tutorial; none when there is none.
    const RaceRow* findTutorialRow() const;
    // The sum of the mission counts of the chapter's races.
    int32_t calcMissionCount(int32_t chapterId) const;
    // The sum of the mission counts of every race whose chapter is not 0 and at most
    // `lastChapterId`.
    int32_t calcTotalMissionCount(int32_t lastChapterId) const;
    // The chapter's races ordered by id; empty when none.
    std::vector<const RaceRow*> findRowsByChapter(int32_t chapterId) const;
    // The races of that type in file order; empty when none.
    std::vector<const RaceRow*> findRows(eRaceType raceType) const;
    // The ids of the chapter's races, ascending; none when the chapter has no race.
    std::optional<std::vector<int32_t>> findRowIdsByChapter(int32_t chapterId) const;
    // The lowest race id of the chapter; 0 when it has none.
    int32_t getFirstRaceIdInChapter(int32_t chapterId) const;
    // The id of a uniformly drawn race of the league mode (MultiBeginner races for Beginner,
    // MultiPro races for Pro); 0 when the mode has no race or is no league mode.
    int32_t findRandMultiRowId(eRaceMultiType raceMultiType) const;
};
