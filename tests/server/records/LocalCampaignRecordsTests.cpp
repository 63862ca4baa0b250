// The campaign: a new one, every map opened, the stage opening chain, progress per chapter,
// unknown ids; daily races; the race record's values and texts; cool times on the fake clock.
#include "server/records/LocalCampaign.h"
#include "server/records/LocalCoolTime.h"
#include "server/records/LocalDailyRace.h"
#include "server/records/LocalRaceRecord.h"

#include "tests/server/records/RecordsTest.h"

#include "data/DebugSettings.h"

#include <gtest/gtest.h>

namespace records_tests {
namespace {

// Checks how the campaign derives open stages, clear counts and progress from the stage records it
// stores, then covers daily races, the race record, cool times and progress ids on the same
// fixture. A stage gets its record when setCurrentId enters it, and mission values are then added
// to that record, so entering has to come first. The campaign's answers are computed from those
// records together with the table rows and the open chapters. Time comes from the fixture's clock,
// which the cool time test moves by hand.
class LocalCampaignTest : public RecordsTest {
protected:
    // The row is dereferenced at once, so the id must be in the table; tests of unknown ids hand
    // the number straight to the campaign.
    const RaceRow& race(int32_t id) { return *row<RaceRow>(eTable::Race, id); }
    // Enters the stage and clears its missions (RaceFinish, then Drift when `all`).
    void play(LocalCampaign& campaign, int32_t raceId, bool all) {
        // Must come before findRace: entering the stage is what stores the record that the next
        // line looks up.
        campaign.setCurrentId(race(raceId));
        const auto stage = campaign.findRace(raceId);
        stage->addMissionCurrentValue(eMission::RaceFinish, 1);
        if (all) stage->addMissionCurrentValue(eMission::Drift, 600);
    }
};

TEST_F(LocalCampaignTest, ANewCampaignOpensChapterOneAtItsFirstRace) {
    LocalCampaign campaign;
    campaign.initialize();
    ASSERT_EQ(campaign.chapters().size(), 1u);
    EXPECT_EQ(campaign.chapters()[0]->id(), 1);
    EXPECT_EQ(campaign.chapterId().current(), 1);
    EXPECT_EQ(campaign.chapterId().last(), 1);
    EXPECT_EQ(campaign.currentRaceId(), 1);
    // Race 1 is the current race although no record exists yet; records appear when a stage is
    // entered.
    EXPECT_TRUE(campaign.races().empty());
    EXPECT_TRUE(campaign.isOpenChapter(1));
    EXPECT_FALSE(campaign.isOpenChapter(2));
    EXPECT_TRUE(LocalCampaign::isOpen(1, campaign.chapterId()));
}

TEST_F(LocalCampaignTest, OpenAllMapOpensEveryChapterAndStage) {
    LocalCampaign campaign;
    // Called without initialize(), so opening the map has to set up the progress id, the chapters
    // and the stage records by itself.
    campaign.openAllMap();
    EXPECT_EQ(campaign.chapterId().current(), 1);
    EXPECT_EQ(campaign.chapterId().last(), 2);
    ASSERT_EQ(campaign.chapters().size(), 2u);
    EXPECT_EQ(campaign.chapters()[1]->id(), 2);
    std::vector<int32_t> ids;
    for (const auto& stage : campaign.races()) ids.push_back(stage->id());
    // Race row 50, which the daily race test uses, is in the same table but does not become a
    // campaign stage.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(campaign.races()[3]->chapterId(), 2);
    EXPECT_EQ(campaign.currentRaceId(), 1);
}

TEST_F(LocalCampaignTest, AStageOpensWhenThePreviousOneIsAllClear) {
    LocalCampaign campaign;
    campaign.initialize();
    EXPECT_TRUE(campaign.isOpenRace(1));
    EXPECT_FALSE(campaign.isOpenRace(2));
    // Gives RaceFinish only, so stage 1 has a record but is not all clear, and stage 2 stays shut
    // until Drift is added below.
    play(campaign, 1, false);
    EXPECT_EQ(campaign.currentRaceId(), 1);
    EXPECT_FALSE(campaign.isOpenRace(2));  // one mission of two
    campaign.findRace(1)->addMissionCurrentValue(eMission::Drift, 600);
    EXPECT_TRUE(campaign.isAllClearRaceMission(1));
    EXPECT_TRUE(campaign.isOpenRace(2));
    EXPECT_FALSE(campaign.isOpenRace(3));
    campaign.setCurrentId(race(2));
    EXPECT_EQ(campaign.currentRaceId(), 2);
    EXPECT_TRUE(campaign.isOpenRace(2));  // entered, whatever its missions
    // Entering stage 2 a second time must reuse its record, which leaves two records in total for
    // stages 1 and 2.
    campaign.setCurrentId(race(2));
    EXPECT_EQ(campaign.races().size(), 2u);

    // Cleared so that the count of two covers just the isOpenRace and findRaceOrDefault calls with
    // the unknown id. The queries after the count only have to answer false, for an unknown id as
    // well as for stage 3, which was not entered.
    clearLogs();
    EXPECT_FALSE(campaign.isOpenRace(999));
    EXPECT_EQ(campaign.findRaceOrDefault(999), nullptr);
    EXPECT_EQ(errors().size(), 2u);
    EXPECT_FALSE(campaign.isAllClearRaceMission(999));
    EXPECT_FALSE(campaign.isReceivedRegionReward(3));
    EXPECT_FALSE(campaign.isReceivedMissionReward(3));
}

TEST_F(LocalCampaignTest, FindRaceOrDefaultBuildsAnUnstoredRecordFromTheRow) {
    LocalCampaign campaign;
    const auto stage = campaign.findRaceOrDefault(4);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->chapterId(), 2);
    EXPECT_EQ(stage->missionCount(), 1);  // mission 99 has no row and is skipped
    EXPECT_EQ(stage->getMission(0)->type(), eMission::RaceRanking);
    EXPECT_EQ(stage->getMission(1), nullptr);
    // No mission of this stage matches 5 or Drift, and both overloads then answer false.
    EXPECT_FALSE(stage->isClearMission(5));
    EXPECT_FALSE(stage->isClearMission(eMission::Drift));
    // The default record belongs to the caller alone: mission values added to it would not reach
    // the campaign.
    EXPECT_TRUE(campaign.races().empty());
}

TEST_F(LocalCampaignTest, ProgressCountsClearedMissionsOfEnteredStagesRoundedDown) {
    LocalCampaign campaign;
    campaign.initialize();
    EXPECT_EQ(campaign.getProgress(1), 0);
    // With no stage entered, 0 stands for "none", since the stage ids here start at 1.
    EXPECT_EQ(campaign.getLastOpenRaceId(1), 0);
    play(campaign, 1, true);
    play(campaign, 2, true);
    play(campaign, 3, false);
    // Stages 1 and 2 give two cleared missions each and stage 3 gives one: 2 + 2 + 1 = 5.
    EXPECT_EQ(campaign.getClearMissionCount(1), 5);
    campaign.findRace(3)->initMissions(race(3).missionEnumerator());  // progress starts again
    EXPECT_EQ(campaign.getClearMissionCount(1), 4);
    // Three stages with two missions each make six, and 4 * 100 / 6 = 66.67 is cut to 66. Stage 3
    // lost its progress but keeps its record, so it is still the last open race.
    EXPECT_EQ(campaign.getProgress(1), 66);  // 4 of 6
    EXPECT_EQ(campaign.getLastOpenRaceId(1), 3);
    EXPECT_EQ(campaign.findRacesByChapter(1).size(), 3u);
    EXPECT_EQ(campaign.getTotalClearMissionCount(), 4);
    // Chapter 2's stage counts only once chapter 2 is open.
    campaign.setCurrentId(race(4));
    campaign.findRace(4)->addMissionCurrentValue(eMission::RaceRanking, 1);
    EXPECT_EQ(campaign.getTotalClearMissionCount(), 4);
    // A progress id built from one number makes chapter 2 both current and last. With the chapter
    // added as well, stage 4's cleared mission joins the total, 4 + 1 = 5, and one of one gives
    // 100 percent.
    campaign.chapterId(LocalProgressId(2));
    campaign.addChapter(2);
    EXPECT_EQ(campaign.currentRaceId(), 4);
    EXPECT_EQ(campaign.getTotalClearMissionCount(), 5);
    EXPECT_EQ(campaign.getProgress(2), 100);
    EXPECT_TRUE(campaign.isExistChapter(2));
}

TEST_F(LocalCampaignTest, ADailyRaceRefreshRestartsItsMissions) {
    LocalDailyRace daily(50, eRaceType::Gold, race(50).missionEnumerator());
    EXPECT_EQ(daily.raceType(), eRaceType::Gold);
    daily.addMissionCurrentValue(eMission::RaceFinish, 1);
    EXPECT_EQ(daily.getMission(0)->getCurrentValue(1), 1.0f);
    daily.isReceivedRegionReward(true);
    // A refresh does three things at once: it takes back the received flag, counts one more
    // refresh and rebuilds the missions from the rows passed in, so the value falls from 1 to 0.
    daily.refreshRegionReward(race(50).missionEnumerator());
    EXPECT_FALSE(daily.isReceivedRegionReward());
    EXPECT_EQ(daily.rewardRefreshCount(), 1);
    EXPECT_EQ(daily.getMission(0)->getCurrentValue(1), 0.0f);
    // The limit counts as reached when the refresh count equals it: one refresh is below 2 but at
    // 1.
    EXPECT_FALSE(daily.isMaxRewardRefreshCount(2));
    EXPECT_TRUE(daily.isMaxRewardRefreshCount(1));
    EXPECT_EQ(LocalDailyRace().raceType(), eRaceType::Campaign);
}

TEST_F(LocalCampaignTest, TheRaceRecordGivesAValueAndATextForEveryMissionType) {
    LocalRaceRecord record;
    record.startRpmResult = eStartRpmResult::Good;
    // The numbers differ from field to field, so a mission type reading the wrong field would show
    // up.
    record.driftLength = 12.34f;
    record.boostLength = 5.06f;
    record.powerBoostCount = 2;
    record.inTheAirTime = 1.26f;
    record.collisionCount = 3;
    record.normalBotDestroyCount = 4;
    record.getNitroCount = 5;
    record.useBoostPanCount = 6;
    struct Case {
        eMission type;
        float value;
        const char* text;
    };
    // Values stay unrounded while the texts of lengths and times have one decimal: 5.06 becomes
    // "5.1" and 12.34 becomes "12.3". Counts are shown whole. A Good start satisfies StartGoodOver
    // but not StartPerfect. RaceFinish, RaceRanking and UserLevel give 0 although the record is
    // filled.
    const Case cases[] = {
        {eMission::Drift, 12.34f, "12.3"},       {eMission::StartPerfect, 0, "0"},   {eMission::StartGoodOver, 1, "1"},
        {eMission::AirTime, 1.26f, "1.3"},       {eMission::PerfectDrive, 3, "3"},   {eMission::Boost, 5.06f, "5.1"},
        {eMission::PowerBoost, 2, "2"},          {eMission::DestroyNormalBot, 4, "4"}, {eMission::GetNitro, 5, "5"},
        {eMission::UseBoostPan, 6, "6"},         {eMission::RaceFinish, 0, "0"},     {eMission::RaceRanking, 0, "0"},
        {eMission::UserLevel, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Exact comparison works because the expected values come from the same float literals as
        // the fields.
        EXPECT_EQ(record.getValue(c.type), c.value);
        EXPECT_EQ(record.getValueText(c.type), c.text);
    }
    // Perfect counts for both start missions, since "good or over" includes it; Miss does not
    // reach StartGoodOver.
    record.startRpmResult = eStartRpmResult::Perfect;
    EXPECT_EQ(record.getValue(eMission::StartPerfect), 1.0f);
    EXPECT_EQ(record.getValue(eMission::StartGoodOver), 1.0f);
    record.startRpmResult = eStartRpmResult::Miss;
    EXPECT_EQ(record.getValue(eMission::StartGoodOver), 0.0f);
    record.initialize();
    // Comparing the JSON with that of a new record checks the reset of the serialised fields
    // without listing them.
    EXPECT_EQ(KorvaneHelper::JsonHelper::toJson(record), KorvaneHelper::JsonHelper::toJson(LocalRaceRecord()));
}

TEST_F(LocalCampaignTest, ACoolTimeRunsUntilItsEndMomentOnTheClock) {
    LocalCoolTime coolTime;
    EXPECT_FALSE(coolTime.isCoolTime());
    EXPECT_EQ(coolTime.uuid().size(), 36u);
    coolTime.create(60);
    // What is stored is the end moment in ticks, start plus 60 seconds, and not the length.
    EXPECT_EQ(coolTime.coolTime(), kStartTicks + 60 * engine::kTicksPerSecond);
    EXPECT_TRUE(coolTime.isCoolTime());
    m_clock->advanceSeconds(60);
    EXPECT_TRUE(coolTime.isCoolTime());  // the end moment itself still runs
    m_clock->advanceSeconds(1);
    EXPECT_FALSE(coolTime.isCoolTime());
    const std::string uuid = coolTime.uuid();
    // Starting again after the end sets a new end moment but keeps the uuid, so the uuid
    // identifies the record and not one run of it.
    coolTime.create(5);
    EXPECT_TRUE(coolTime.isCoolTime());
    EXPECT_EQ(coolTime.uuid(), uuid);
}

TEST_F(LocalCampaignTest, AProgressIdOfOneIdIsAtItsLast) {
    // The constructor with one id uses it for both current and last; with 1 and 2 the current id
    // is still behind the last.
    const LocalProgressId one(3);
    EXPECT_EQ(one.current(), 3);
    EXPECT_EQ(one.last(), 3);
    EXPECT_TRUE(one.isLastCurrent());
    EXPECT_FALSE(LocalProgressId(1, 2).isLastCurrent());
    EXPECT_EQ(LocalProgressId(1, 2).toString(), "Current 1, Last 2");
}

}  // namespace
}  // namespace records_tests
