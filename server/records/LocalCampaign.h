#pragma once
// The player's campaign progress: the chapters opened, the stages entered, the stage in play
// and the cleared race missions per chapter. The campaign database holds one.
//
//   campaign.initialize();                       // chapter 1 open, its first stage current
//   if (campaign.isOpenRace(raceId)) campaign.setCurrentId(*raceRow);
//   int32_t percent = campaign.getProgress(chapterId);
//
// Race ids that have no race row are logged and answer false or none.

#include "server/records/LocalCampaignRace.h"
#include "server/records/LocalChapter.h"
#include "server/records/LocalProgressId.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <memory>
#include <vector>

class RaceRow;

class LocalCampaign {
public:
    using Chapter = std::shared_ptr<LocalChapter>;
    using Race = std::shared_ptr<LocalCampaignRace>;

    const LocalProgressId& chapterId() const { return m_chapterId; }
    void chapterId(const LocalProgressId& value) { m_chapterId = value; }
    int32_t currentRaceId() const { return m_currentRaceId; }
    void currentRaceId(int32_t value) { m_currentRaceId = value; }
    const std::vector<Chapter>& chapters() const { return m_chapters; }
    const std::vector<Race>& races() const { return m_races; }

    // First-time set-up: every map open with the debug switch, else chapter 1.
    void initialize();
    // Opens every chapter and every stage of the tables; chapter 1 and race 1 current.
    void openAllMap();
    // Appends the chapter and makes its first race current.
    void addChapter(int32_t chapterId);
    // Appends a record of the stage unless one exists.
    void addRace(const RaceRow& raceRow);
    // The row's chapter and id become current; a record of it is added when missing.
    void setCurrentId(const RaceRow& raceRow);

    Chapter findChapter(int32_t chapterId) const;
    bool isExistChapter(int32_t chapterId) const { return findChapter(chapterId) != nullptr; }
    Race findRace(int32_t raceId) const;
    bool isExistRace(int32_t raceId) const { return findRace(raceId) != nullptr; }
    // The record, or a new one from the race row (not stored); none (logged) without a row.
    Race findRaceOrDefault(int32_t raceId) const;
    std::vector<Race> findRacesByChapter(int32_t chapterId) const;

    static bool isOpen(int32_t id, const LocalProgressId& progressId) { return progressId.last() >= id; }
    bool isOpenChapter(int32_t chapterId) const { return m_chapterId.last() >= chapterId; }
    // Entered before, the first of its chain, or its previous stage is all clear; false
    // (logged) for a race without a row.
    bool isOpenRace(int32_t raceId) const;
    bool isAllClearRaceMission(int32_t raceId) const;
    bool isReceivedRegionReward(int32_t raceId) const;
    bool isReceivedMissionReward(int32_t raceId) const;
    // The highest race id among the chapter's stage records; 0 when none.
    int32_t getLastOpenRaceId(int32_t chapterId) const;
    int32_t getClearMissionCount(int32_t chapterId) const;
    // Over every chapter of the table up to the last opened one.
    int32_t getTotalClearMissionCount() const;
    // Cleared missions of the chapter's entered stages in percent, rounded down; 0 when none.
    int32_t getProgress(int32_t chapterId) const;

    KH_FIELDS(LocalCampaign, m_chapterId, m_chapters, m_races, m_currentRaceId)

private:
    LocalProgressId m_chapterId;
    std::vector<Chapter> m_chapters;
    std::vector<Race> m_races;
    int32_t m_currentRaceId = 0;
};
