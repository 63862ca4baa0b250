/*
 * Keeps the campaign as two flat lists, chapters and races, and answers questions by scanning
 * them. A race gets its record when it is made current or when all maps are opened, so the clear,
 * reward and progress queries treat a race without one as not cleared. Chapters are open up to the
 * last id in m_chapterId, while races open one by one through the previous race's missions. The
 * race table is asked only where the records can't answer.
 */
#include "server/records/LocalCampaign.h"

#include "server/records/RecordTables.h"

#include "data/DebugSettings.h"

#include "foundation/Logx.h"

using KorvaneHelper::Logx;

namespace {

const RaceTable* raceTable() { return record_tables::table<RaceTable>(eTable::Race); }

}  // namespace

void LocalCampaign::initialize() {
    if (DebugSettings::instance().race().isOpenAllMaps) {
        openAllMap();
        return;
    }
    // Set here because addChapter() appends the record and picks the race but leaves the progress
    // id alone.
    m_chapterId = LocalProgressId(1, 1);
    addChapter(1);
}

void LocalCampaign::openAllMap() {
    const ChapterTable* chapters = record_tables::table<ChapterTable>(eTable::Chapter);
    const RaceTable* raceRows = raceTable();
    // Without a chapter table the last id is 0, so isOpenChapter() is false for chapter 1 and
    // above.
    m_chapterId = LocalProgressId(1, chapters ? chapters->getLastRowId() : 0);
    if (chapters) {
        for (int32_t chapterId : chapters->getSortIds()) {
            addChapter(chapterId);
            if (!raceRows) continue;
            for (const RaceRow* race : raceRows->findRowsByChapter(chapterId)) addRace(*race);
        }
    }
    // Has to follow the loop, because each addChapter() call overwrites the current race with the
    // first race of its own chapter.
    m_currentRaceId = 1;
}

void LocalCampaign::addChapter(int32_t chapterId) {
    m_chapters.push_back(std::make_shared<LocalChapter>(chapterId));
    const RaceTable* raceRows = raceTable();
    m_currentRaceId = raceRows ? raceRows->getFirstRaceIdInChapter(chapterId) : 0;
}

// One record per race id: entering a stage again keeps the existing record and the missions
// cleared in it.
void LocalCampaign::addRace(const RaceRow& raceRow) {
    if (isExistRace(raceRow.id())) return;
    m_races.push_back(std::make_shared<LocalCampaignRace>(raceRow));
}

void LocalCampaign::setCurrentId(const RaceRow& raceRow) {
    m_chapterId.current(raceRow.chapterId());
    m_currentRaceId = raceRow.id();
    addRace(raceRow);
}

LocalCampaign::Chapter LocalCampaign::findChapter(int32_t chapterId) const {
    for (const Chapter& chapter : m_chapters) {
        if (chapter->id() == chapterId) return chapter;
    }
    return nullptr;
}

LocalCampaign::Race LocalCampaign::findRace(int32_t raceId) const {
    for (const Race& race : m_races) {
        if (race->id() == raceId) return race;
    }
    return nullptr;
}

// Changes made to a record created here are lost unless the caller stores it, since m_races is not
// touched.
LocalCampaign::Race LocalCampaign::findRaceOrDefault(int32_t raceId) const {
    if (Race race = findRace(raceId)) return race;
    const RaceRow* row = record_tables::rowIfAny<RaceTable>(eTable::Race, raceId);
    if (!row) {
        Logx::error("Failed findRaceOrDefault(), race {0} is not found", raceId);
        return nullptr;
    }
    return std::make_shared<LocalCampaignRace>(*row);
}

std::vector<LocalCampaign::Race> LocalCampaign::findRacesByChapter(int32_t chapterId) const {
    std::vector<Race> found;
    for (const Race& race : m_races) {
        if (race->chapterId() == chapterId) found.push_back(race);
    }
    return found;
}

// For example, race 12 with previous race 11 opens once the record of 11 is all clear. If 11 was
// never entered it has no record, and 12 stays closed.
bool LocalCampaign::isOpenRace(int32_t raceId) const {
    if (isExistRace(raceId)) return true;
    const RaceRow* row = record_tables::rowIfAny<RaceTable>(eTable::Race, raceId);
    if (!row) {
        Logx::error("Failed isOpenRace(), race {0} is not found", raceId);
        return false;
    }
    if (row->isFirst()) return true;
    return isAllClearRaceMission(row->prevId());
}

bool LocalCampaign::isAllClearRaceMission(int32_t raceId) const {
    const Race race = findRace(raceId);
    return race && race->isAllClearMission();
}

bool LocalCampaign::isReceivedRegionReward(int32_t raceId) const {
    const Race race = findRace(raceId);
    return race && race->isReceivedRegionReward();
}

bool LocalCampaign::isReceivedMissionReward(int32_t raceId) const {
    const Race race = findRace(raceId);
    return race && race->isReceivedMissionReward();
}

int32_t LocalCampaign::getLastOpenRaceId(int32_t chapterId) const {
    int32_t last = 0;
    for (const Race& race : m_races) {
        if (race->chapterId() == chapterId) last = std::max(last, race->id());
    }
    return last;
}

int32_t LocalCampaign::getClearMissionCount(int32_t chapterId) const {
    int32_t cleared = 0;
    for (const Race& race : m_races) {
        if (race->chapterId() == chapterId) cleared += race->getClearMissionCount();
    }
    return cleared;
}

// With chapters 1, 2 and 3 in the table and a last opened chapter of 2, the result is the sum for
// chapters 1 and 2.
int32_t LocalCampaign::getTotalClearMissionCount() const {
    const ChapterTable* chapters = record_tables::table<ChapterTable>(eTable::Chapter);
    if (!chapters) return 0;
    int32_t total = 0;
    for (int32_t chapterId : chapters->getSortIds()) {
        if (chapterId <= m_chapterId.last()) total += getClearMissionCount(chapterId);
    }
    return total;
}

// Only entered stages count towards the total, so the percentage can fall: 3 of 3 missions is 100,
// and entering another stage with 3 missions makes it 50.
int32_t LocalCampaign::getProgress(int32_t chapterId) const {
    int64_t total = 0;
    int64_t cleared = 0;
    for (const Race& race : m_races) {
        if (race->chapterId() != chapterId) continue;
        total += race->missionCount();
        cleared += race->getClearMissionCount();
    }
    if (total == 0) return 0;
    // Multiplying first keeps the fraction: 7 of 9 gives 700 / 9 = 77, while 7 / 9 in integers
    // would be 0.
    return static_cast<int32_t>(cleared * 100 / total);
}
