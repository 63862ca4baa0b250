// The mission and daily-race protocols on the shipped tables: rewards once, the all-daily
// reward's checks, achievement chains paid stage by stage, the daily races' re-draw and
// re-roll, and the errors as a table that keeps the nine stored values as they were.
#include "tests/server/protocols/RaceTest.h"

#include "data/DailyMissionTable.h"
#include "data/RaceDailyTable.h"
#include "data/RaceTable.h"

#include "server/databases/DatabaseTables.h"

#include <functional>

namespace protocol_tests {
namespace {

// Meets the mission's goal (a rank of 1 for RaceRanking).
void clear(LocalMission& mission) {
    // The bound of 50 ends the loop even when a mission never becomes clear. Other types take
    // steps of a million, which pass a usual goal at once.
    for (int i = 0; i < 50 && !mission.isClear(); ++i)
        mission.addCurrentValue(0, mission.type(), mission.type() == eMission::RaceRanking ? 1.0f : 1.0e6f);
    // A ranking counter holds a rank and not a sum, so it is set back to 1 whatever the additions
    // above left in it.
    if (mission.type() == eMission::RaceRanking) mission.setCurrentValue(0, mission.type(), 1.0f);
}

// The members are public because the lambdas of the error table lie outside the class and reach
// the helpers through a reference to the fixture.
class MissionTest : public RaceTest {
public:
    void SetUp() override {
        RaceTest::SetUp();
        ownCar(101);
        // The daily missions are drawn for the player's level, so the user database has to be
        // ready first. Tests read the drawn missions back from the database instead of relying on
        // fixed ids.
        missions().createDailyMissions(user().levelExp().level, db_tables::dailyResetTime());
        missions().createAchievementMissions();
        // Runs a save point, so each test begins with the car and the missions already written.
        stored();
    }
    // Gives the typed answer, or null when the server did not answer. Tests that expect success
    // therefore check the pointer before they read it.
    std::shared_ptr<S2C_ReceiveDailyMissionReward> dailyReward(int32_t rowId) {
        return sendWith<C2S_ReceiveDailyMissionReward, S2C_ReceiveDailyMissionReward>(
            [&](C2S_ReceiveDailyMissionReward& c) { c.m_dailyMissionId = rowId; });
    }
    std::shared_ptr<S2C_ReceiveDailyMissionLastReward> lastReward() {
        return send<S2C_ReceiveDailyMissionLastReward>(std::make_shared<C2S_ReceiveDailyMissionLastReward>());
    }
    std::shared_ptr<S2C_ReceiveAchievementMissionReward> achievementReward(int32_t rowId) {
        return sendWith<C2S_ReceiveAchievementMissionReward, S2C_ReceiveAchievementMissionReward>(
            [&](C2S_ReceiveAchievementMissionReward& c) { c.m_achievementMissionId = rowId; });
    }
    std::shared_ptr<S2C_ReceiveAllAchievementMissionReward> allAchievements() {
        return send<S2C_ReceiveAllAchievementMissionReward>(std::make_shared<C2S_ReceiveAllAchievementMissionReward>());
    }
    // With isCheck false the request asks for the races only, and the entrance flag of the answer
    // stays false even when a car could enter.
    std::shared_ptr<S2C_GetDailyRaceInfo> dailyInfo(eRaceType type, bool isCheck = false) {
        return sendWith<C2S_GetDailyRaceInfo, S2C_GetDailyRaceInfo>([&](C2S_GetDailyRaceInfo& c) {
            c.m_raceType = type;
            c.m_isCheckHaveEnableEntrance = isCheck;
        });
    }
    std::shared_ptr<S2C_RefreshDailyRaceReward> refresh(int32_t raceId) {
        return sendWith<C2S_RefreshDailyRaceReward, S2C_RefreshDailyRaceReward>(
            [&](C2S_RefreshDailyRaceReward& c) { c.m_raceId = raceId; });
    }
    // The achievement chain of mission id 26 (stages 1, 2, 3 at 5, 10, 20; 20, 40, 60 cash).
    std::shared_ptr<LocalAchievementMission> chain26() { return missions().achievement().find(26); }
    std::shared_ptr<LocalDailyMission> firstDaily() { return missions().daily().get(0); }
};

TEST_F(MissionTest, ADailyRewardIsPaidOnce) {
    auto mission = firstDaily();
    ASSERT_NE(mission, nullptr);
    const DailyMissionRow* row = GameTableHelper::instance()->getRow<DailyMissionRow>(eTable::DailyMission, mission->dailyMissionId());
    ASSERT_NE(row, nullptr);
    auto paid = dailyReward(mission->dailyMissionId());
    ASSERT_TRUE(paid && paid->isSuccess());
    EXPECT_TRUE(mission->isReceivedReward());
    ASSERT_NE(paid->m_rewardItem, nullptr);
    // The answer carries the live list of the database and not a copy, so its address is compared.
    EXPECT_EQ(paid->m_dailyMissions.get(), &missions().daily());
    // Taken after the payment, so the second request has to leave the paid state exactly as it is,
    // with no second item and no change of the mission.
    const Stored before = stored();
    EXPECT_EQ(dailyReward(mission->dailyMissionId())->m_error, static_cast<int32_t>(eProtocolError::AlreadyReceivedDailyMissionReward));
    EXPECT_EQ(stored(), before);
}

TEST_F(MissionTest, TheLastRewardChecksClearBeforeReceived) {
    for (const auto& m : missions().daily().missions()) clear(*m);
    auto last = missions().daily().get(missions().daily().count() - 1);
    // One mission not clear: 28, even when the reward was already received.
    missions().daily().clear();
    // Draws a new list after the old one was emptied, so the missions cleared above no longer
    // count and the day starts unclear again.
    missions().createDailyMissions(user().levelExp().level, db_tables::dailyResetTime());
    // Starts at 1 and so leaves mission 0 as the only one that is not clear.
    for (int32_t i = 1; i < missions().daily().count(); ++i) clear(*missions().daily().get(i));
    // Both refusals now apply at once. The answer NotAllClearDailyMission shows that the clear
    // check comes first; once mission 0 is clear too, the received flag decides.
    missions().isReceivedDailyMissionReward(true);
    EXPECT_EQ(lastReward()->m_error, static_cast<int32_t>(eProtocolError::NotAllClearDailyMission));
    clear(*missions().daily().get(0));
    EXPECT_EQ(lastReward()->m_error, static_cast<int32_t>(eProtocolError::AlreadyReceivedDailyMissionLastReward));
    // Takes the flag back, so that with all missions clear nothing stands in the way of the
    // payment.
    missions().isReceivedDailyMissionReward(false);
    const int64_t cash0 = itemCount(2);
    auto paid = lastReward();
    ASSERT_TRUE(paid && paid->isSuccess());
    // Clear-reward row 1 (no cards of car 101): reward 8, 20 cash.
    EXPECT_EQ(paid->m_rewardCount, 20);
    EXPECT_EQ(itemCount(2), cash0 + 20);
    EXPECT_EQ(paid->m_lastRewardId, 8);
    EXPECT_TRUE(missions().isReceivedDailyMissionReward());
}

TEST_F(MissionTest, AChainCoveringThreeStagesPaysAllInOneRequest) {
    auto chain = chain26();
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->achievmentMissionId(), 1);
    // 25 passes all three goals of the chain, 5, 10 and 20, so one request can walk it to its end
    // and pay 20 + 40 + 60 = 120 cash.
    chain->addCurrentValue(0, chain->type(), 25.0f);
    const int64_t cash0 = itemCount(2);
    auto all = allAchievements();
    ASSERT_TRUE(all && all->isSuccess());
    // One result stands for the whole chain, although three of its stages were paid.
    ASSERT_EQ(all->m_results.size(), 1u);
    const auto& result = all->m_results.front();
    EXPECT_EQ(result.achievementMission, chain);
    ASSERT_EQ(result.rewards.size(), 1u) << "the three cash grants merged";
    EXPECT_EQ(result.rewards.front().count, 120);
    EXPECT_EQ(itemCount(2), cash0 + 120);
    // The chain has no stage after row 3, so it stays on that row, marked as received. This mark
    // keeps later requests from paying it again.
    EXPECT_TRUE(chain->isReceivedReward());
    // The finished chain: 20; a second walk pays nothing.
    const Stored before = stored();
    EXPECT_EQ(achievementReward(3)->m_error, static_cast<int32_t>(eProtocolError::AlreadyReceivedAchievementMissionReward));
    auto none = allAchievements();
    ASSERT_TRUE(none && none->isSuccess());
    EXPECT_TRUE(none->m_results.empty());
    EXPECT_EQ(stored(), before);
}

TEST_F(MissionTest, AStageWhoseGrantFailsWaitsAndTheOtherChainsPay) {
    // Chain 20's first stage pays car 101, which the player owns.
    auto bots = missions().achievement().find(20);
    ASSERT_NE(bots, nullptr);
    // Enough progress for the first stage of chain 20, so only the grant itself can fail.
    bots->addCurrentValue(0, bots->type(), 15.0f);
    // Exactly the first goal of 5. The next goal is 10, so this chain pays a single stage and
    // stops.
    chain26()->addCurrentValue(0, chain26()->type(), 5.0f);
    auto all = allAchievements();
    ASSERT_TRUE(all && all->isSuccess());
    ASSERT_EQ(all->m_results.size(), 1u);
    EXPECT_EQ(all->m_results.front().achievementMission, chain26());
    // The stage neither moves on nor counts as received, so its reward is not lost and a later
    // request can try it again.
    EXPECT_EQ(bots->achievmentMissionId(), 7) << "the failed stage stays";
    EXPECT_FALSE(bots->isReceivedReward());
    EXPECT_TRUE(loggedPart("its chain waits"));
}

TEST_F(MissionTest, OneStageAtATime) {
    auto chain = chain26();
    // 12 covers the goals 5 and 10 but not 20, so two claims succeed and the third is refused.
    chain->addCurrentValue(0, chain->type(), 12.0f);
    auto paid = achievementReward(1);
    ASSERT_TRUE(paid && paid->isSuccess());
    EXPECT_EQ(paid->m_rewardCount, 20);
    // A paid claim moves the chain to its next row and keeps the counter: 12 is still there and
    // already meets the goal of row 2.
    EXPECT_EQ(chain->achievmentMissionId(), 2);
    EXPECT_TRUE(chain->isClear()) << "progress carries over";
    EXPECT_TRUE(achievementReward(2)->isSuccess());
    // A stage that is not clear yet answers with the same error as one already paid. Here 12 is
    // short of 20.
    EXPECT_EQ(achievementReward(3)->m_error, static_cast<int32_t>(eProtocolError::AlreadyReceivedAchievementMissionReward));
}

TEST_F(MissionTest, RefreshingADailyRace) {
    auto info = dailyInfo(eRaceType::Gold);
    ASSERT_TRUE(info && !info->m_races.empty());
    auto race = info->m_races.front();
    // Set by hand so the test can see the refresh take the mark away again.
    race->isReceivedRegionReward(true);
    const RaceRow* raceRow = GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, race->id());
    ASSERT_NE(raceRow, nullptr);
    // The price depends on the race type and on the car grade that the race admits, so it is
    // looked up from the race drawn and not written as a number.
    const int64_t cashPrice = GameTableHelper::instance()->getTable<RaceDailyTable>(eTable::RaceDaily)->findRefreshCash(
        eRaceType::Gold, static_cast<eCarGrade>(raceRow->entranceCarMaxGrades().front()));
    ASSERT_GT(cashPrice, 0);
    setItem(2, 1000);
    auto refreshed = refresh(race->id());
    ASSERT_TRUE(refreshed && refreshed->isSuccess());
    // The refresh re-rolls the race in place: the answer holds the same object as the day's list,
    // with its count raised and its mark cleared.
    EXPECT_EQ(refreshed->m_localDailyRace, race);
    EXPECT_FALSE(race->isReceivedRegionReward());
    EXPECT_EQ(race->rewardRefreshCount(), 1);
    EXPECT_EQ(itemCount(2), 1000 - cashPrice);
    // The cash item in the answer already shows the balance after the price was taken.
    EXPECT_EQ(refreshed->m_cashItem->count(), itemCount(2));
    // Short of cash: 6, nothing taken.
    setItem(2, 0);
    const Stored poor = stored();
    EXPECT_EQ(refresh(race->id())->m_error, static_cast<int32_t>(eProtocolError::NotEnoughCash));
    EXPECT_EQ(stored(), poor);
    // At the limit (race-setting row 1: 3): 31, nothing taken.
    setItem(2, 1000);
    // One refresh has been paid above, so these two bring the count to the limit of 3.
    ASSERT_TRUE(refresh(race->id())->isSuccess());
    ASSERT_TRUE(refresh(race->id())->isSuccess());
    const Stored limit = stored();
    EXPECT_EQ(refresh(race->id())->m_error, static_cast<int32_t>(eProtocolError::CantAnymoreRewardRefresh));
    EXPECT_EQ(stored(), limit);
    // No cash and no refreshes left, so both errors would fit. The answer shows which check runs
    // first.
    setItem(2, 0);
    EXPECT_EQ(refresh(race->id())->m_error, static_cast<int32_t>(eProtocolError::CantAnymoreRewardRefresh))
        << "the limit before the price";
}

TEST_F(MissionTest, DailyRacesAreRedrawnAtTheirMoment) {
    auto info = dailyInfo(eRaceType::Material);
    ASSERT_TRUE(info && info->isSuccess() && !info->m_races.empty());
    // Holds a moment in ticks, not a remaining time, so it can be given to the clock directly.
    const int64_t moment = info->m_refreshCoolTime;
    EXPECT_GT(moment, engine::Clock::nowTicks());
    // Keeping this pointer also keeps the old race alive, so a newly drawn race cannot sit at the
    // same address and the inequality below is meaningful.
    auto first = info->m_races.front();
    first->isReceivedRegionReward(true);
    // Just before the moment: the same races.
    m_clock->setLocalTicks(moment - 1);
    auto before = dailyInfo(eRaceType::Material);
    EXPECT_EQ(before->m_races.front(), first);
    // Past the moment: a new set, refresh counts 0.
    m_clock->setLocalTicks(moment + DateTime::kTicksPerSecond);
    auto after = dailyInfo(eRaceType::Material);
    ASSERT_FALSE(after->m_races.empty());
    EXPECT_NE(after->m_races.front(), first);
    // The redraw also sets the next moment, which has to lie later than the one just passed.
    EXPECT_GT(after->m_refreshCoolTime, moment);
    for (const auto& race : after->m_races) {
        EXPECT_EQ(race->rewardRefreshCount(), 0);
        EXPECT_FALSE(race->isReceivedRegionReward());
    }
}

TEST_F(MissionTest, EntranceToADailyRace) {
    // Car 101 (max grade 3) enters only the grade-3 race of each type.
    auto info = dailyInfo(eRaceType::CarCard, true);
    ASSERT_TRUE(info && info->isSuccess());
    EXPECT_TRUE(info->m_isHaveEnableEntrance);
    EXPECT_FALSE(dailyInfo(eRaceType::CarCard, false)->m_isHaveEnableEntrance);
    for (const auto& race : info->m_races) {
        // Marks only the races that the current car may enter and leaves the others open. The flag
        // still turns false, so a race the car cannot enter does not count either.
        if (RaceProtocol::isEnaleEntranceCar(race->id(), *cars().getCurrentCar())) race->isReceivedRegionReward(true);
    }
    EXPECT_FALSE(dailyInfo(eRaceType::CarCard, true)->m_isHaveEnableEntrance) << "received races do not count";
}

TEST_F(MissionTest, SelectAndClear) {
    auto info = dailyInfo(eRaceType::Gold);
    ASSERT_TRUE(info && !info->m_races.empty());
    const int32_t raceId = info->m_races.back()->id();
    auto selected = sendWith<C2S_SetDailyRaceSelectRaceId, S2C_SetDailyRaceSelectRaceId>(
        [&](C2S_SetDailyRaceSelectRaceId& c) { c.m_raceId = raceId; });
    ASSERT_TRUE(selected && selected->isSuccess());
    EXPECT_EQ(dailyInfo(eRaceType::Gold)->m_selectRaceId, raceId);
    // Sends a new request at each call, so the two checks see the state before and after the
    // marks. A missing answer reads as not clear.
    auto isClear = [&] {
        auto a = sendWith<C2S_IsDailyRaceClear, S2C_IsDailyRaceClear>([](C2S_IsDailyRaceClear& c) { c.m_raceType = eRaceType::Gold; });
        return a && a->m_isClear;
    };
    EXPECT_FALSE(isClear());
    // Marks the live records of the day, so the server sees the change without any further
    // request.
    for (const auto& race : info->m_races) race->isReceivedRegionReward(true);
    EXPECT_TRUE(isClear());
}

TEST_F(MissionTest, GetDailyMissionsAnswersTheDay) {
    auto day = send<S2C_GetDailyMissions>(std::make_shared<C2S_GetDailyMissions>());
    ASSERT_TRUE(day && day->isSuccess());
    EXPECT_EQ(day->m_coolTime, missions().dailyMissionCoolTime());
    EXPECT_EQ(day->m_dailyMissions.get(), &missions().daily());
    // The same reward id that the last reward pays in TheLastRewardChecksClearBeforeReceived, here
    // announced before anything is clear.
    EXPECT_EQ(day->m_lastRewardId, 8);
    auto achievements = send<S2C_GetAchievementMissions>(std::make_shared<C2S_GetAchievementMissions>());
    ASSERT_TRUE(achievements && achievements->m_achievementMissions);
    EXPECT_EQ(achievements->m_achievementMissions.get(), &missions().achievement());
}

// ---- errors

class MissionErrorTest;
// The case takes the fixture by reference, while the fixture needs the case as its parameter type.
// The forward declaration above breaks this circle.
struct MissionErrorCase {
    const char* name;
    std::function<void(MissionErrorTest&)> setup;
    std::function<int32_t(MissionErrorTest&)> send;
    eProtocolError error;
};
class MissionErrorTest : public MissionTest, public ::testing::WithParamInterface<MissionErrorCase> {
};

TEST_P(MissionErrorTest, AnErrorChangesNothing) {
    const MissionErrorCase& c = GetParam();
    // The setup runs before the snapshot, so its own changes belong to the baseline and only the
    // request is measured. Cases with a null setup start from the plain fixture.
    if (c.setup) c.setup(*this);
    const Stored before = stored();
    EXPECT_EQ(c.send(*this), static_cast<int32_t>(c.error));
    EXPECT_EQ(stored(), before);
}

template <class P>
int32_t err(const std::shared_ptr<P>& answer) {
    // Answers -1 when no answer came, so a silent server shows up as a failed comparison and not
    // as a null access.
    return answer ? answer->m_error : -1;
}

// Some refusals share a code. Row 1 without progress answers
// AlreadyReceivedAchievementMissionReward, while row 2 with 25 points answers FailedFindRow, since
// the chain still stands on row 1 although the goal of 10 is met. Race 1 is a real race but not
// one of the day's, so its refresh fails on the list and not on the table.
const std::vector<MissionErrorCase> kMissionErrors{
    {"DailyRewardNotInTheList", nullptr, [](auto& t) { return err(t.dailyReward(424242)); }, eProtocolError::FailedFindRow},
    {"DailyRewardAlreadyReceived", [](auto& t) { t.missions().daily().get(0)->setReceviedReward(); },
     [](auto& t) { return err(t.dailyReward(t.missions().daily().get(0)->dailyMissionId())); },
     eProtocolError::AlreadyReceivedDailyMissionReward},
    {"LastRewardNotAllClear", nullptr, [](auto& t) { return err(t.lastReward()); }, eProtocolError::NotAllClearDailyMission},
    {"AchievementUnknownRow", nullptr, [](auto& t) { return err(t.achievementReward(424242)); }, eProtocolError::FailedFindRow},
    {"AchievementNotClear", nullptr, [](auto& t) { return err(t.achievementReward(1)); },
     eProtocolError::AlreadyReceivedAchievementMissionReward},
    {"AchievementNotTheCurrentStage", [](auto& t) { t.chain26()->addCurrentValue(0, t.chain26()->type(), 25.0f); },
     [](auto& t) { return err(t.achievementReward(2)); }, eProtocolError::FailedFindRow},
    {"AchievementGrantFails",
     [](auto& t) { t.missions().achievement().find(20)->addCurrentValue(0, eMission::RaceFinish, 15.0f); },
     [](auto& t) { return err(t.achievementReward(7)); }, eProtocolError::AlreadyExistCar},
    {"DailyRaceInfoCampaign", nullptr, [](auto& t) { return err(t.dailyInfo(eRaceType::Campaign)); },
     eProtocolError::InvalidRaceType},
    {"IsDailyRaceClearLeague", nullptr,
     [](auto& t) {
         // The word template is required because t has a deduced type; without it the angle
         // bracket would be read as a less-than sign.
         return err(t.template sendWith<C2S_IsDailyRaceClear, S2C_IsDailyRaceClear>(
             [](C2S_IsDailyRaceClear& c) { c.m_raceType = eRaceType::MultiPro; }));
     },
     eProtocolError::InvalidRaceType},
    {"RefreshNotAmongTheDays", [](auto& t) { t.dailyInfo(eRaceType::Gold); }, [](auto& t) { return err(t.refresh(1)); },
     eProtocolError::FailedFindDailyRace},
    {"SelectUnknownRace", nullptr,
     [](auto& t) {
         return err(t.template sendWith<C2S_SetDailyRaceSelectRaceId, S2C_SetDailyRaceSelectRaceId>(
             [](C2S_SetDailyRaceSelectRaceId& c) { c.m_raceId = 424242; }));
     },
     eProtocolError::FailedFindRow},
};

// The name of a case becomes the suffix of its test, so names have to be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Mission, MissionErrorTest, ::testing::ValuesIn(kMissionErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace protocol_tests
