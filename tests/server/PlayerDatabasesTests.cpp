// The nine player databases on the table fixture and the fake clock: first-start contents,
// the login-time rules (next-day login, daily missions, daily races, the shop), the race in
// progress, cool times and lookups.
#include "server/PlayerDatabases.h"

#include "tests/server/PlayerDataTest.h"

#include "data/AchievementsTable.h"
#include "data/DailyMissionTable.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace player_data_tests {
namespace {

using KorvaneHelper::LevelExp;

// Drives each database through its public calls and checks the outcome against the fixture's rows.
// Most time rules are tested by moving the fake clock between two calls on the same object, so the
// order of setNow and the call after it matters. Random draws are handled by accepting each
// possible row, by seeding, or by reading back what was drawn. Derived fixtures add the login
// cases and a helper for daily races.
class PlayerDatabasesTest : public PlayerDataTest {
protected:
    // Seconds after midnight, so 14,400 is 04:00 local time. Game setting row 1 holds the same
    // value, which is why the daily races, which are not passed a reset time, also turn over at
    // 04:00.
    static constexpr int32_t kReset = 4 * 3600;
};

// ---- first start

TEST_F(PlayerDatabasesTest, FirstStartContents) {
    UserDB user;
    user.initialize("User");
    EXPECT_EQ(user.name(), "User");
    EXPECT_EQ(user.levelExp(), LevelExp(1, 0));
    EXPECT_EQ(user.tutorialStatus(), eTutorialStatus::None);
    // The count comes from game setting row 1, not from a constant. The test without that row gets
    // 0.
    EXPECT_EQ(user.freeOilChargeCount(), 3);
    EXPECT_EQ(user.lastLoginTime(), engine::Clock::nowTicks());

    ItemDB item;
    item.initialize("Item");
    std::vector<std::pair<int32_t, int64_t>> stock;
    for (const auto& each : item.items()) stock.emplace_back(each->id(), each->count());
    // The comparison includes the order. The card packs come first, with the limits of their shop
    // rows as counts (row 202 gives 3 of 7002, row 201 gives 2 of 7001). Gold 3000, cash 50 and
    // ten of parts item 5011 follow from the game setting.
    EXPECT_EQ(stock, (std::vector<std::pair<int32_t, int64_t>>{{7002, 3}, {7001, 2}, {1, 3000}, {2, 50}, {5011, 10}}));
    EXPECT_EQ(item.findCurrency(eCurrency::Cash)->count(), 50);
    EXPECT_EQ(item.findCurrency(eCurrency::Gold)->id(), 1);
    EXPECT_EQ(item.findCurrency(eCurrency::Token), nullptr);

    CampaignDB campaign;
    campaign.initialize("Campaign");
    ASSERT_EQ(campaign.campaign().chapters().size(), 1u);
    EXPECT_EQ(campaign.campaign().chapterId().last(), 1);
    EXPECT_EQ(campaign.campaign().currentRaceId(), 1);

    CarDB car;
    car.initialize("Car");
    EXPECT_EQ(car.cars().count(), 0);
    EXPECT_TRUE(car.isEmptyCurrentCar());
    MissionDB mission;
    mission.initialize("Mission");
    EXPECT_EQ(mission.daily().count(), 0);
    EXPECT_EQ(mission.achievement().count(), 0);
    EXPECT_EQ(mission.dailyMissionCoolTime(), 0);
    RaceDB race;
    race.initialize("Race");
    EXPECT_EQ(race.nextRaceStatus(), eNextRaceStatus::NextRace);
}

TEST_F(PlayerDatabasesTest, WithoutTheGameSettingTheStockStopsAfterTheCardPacksAndIsLogged) {
    // Two things are taken away at once. Pack 7001 loses its shop row, which is logged and
    // skipped, and the game setting is empty, which ends the stock before the currencies, so even
    // gold and cash have no entry.
    loadTables({{"GameSettingTable", ""}, {"ShopTable", shopRow(202, 2, 7002, 3, 0)}});
    ItemDB item;
    item.initialize("Item");
    ASSERT_EQ(item.items().count(), 1);
    EXPECT_EQ(item.items().getEnumerator()[0]->id(), 7002);
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed find shop row of card pack item 7001"));
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed find game setting row 1"));
    UserDB user;
    user.initialize("User");
    EXPECT_EQ(user.freeOilChargeCount(), 0);
}

TEST_F(PlayerDatabasesTest, ADebugRunOwnsEveryCarAtItsMaximumGradeAndEveryMap) {
    setDebug(R"({"m_isDebug": true, "m_item": {"isGetAllCars": true, "isGetAllCarsMaxGrade": true},
                 "m_race": {"isOpenAllMaps": true}})");
    CarDB car;
    car.initialize("Car");
    ASSERT_EQ(car.cars().count(), 2);
    const auto first = car.cars().getEnumerator()[0];
    // The first car added also becomes the current one, unlike in a normal first start, where
    // there is no current car.
    EXPECT_EQ(car.currentCarUuid(), first->uuid());
    EXPECT_EQ(first->grade(), 5);
    EXPECT_EQ(car.cars().getEnumerator()[1]->grade(), 6);
    // Grades 1 to 4 each added 2 speed to car 101's engine.
    CarDB plain;
    // The switches are read when the settings instance is next built, so they must be replaced
    // before initialize. That the object was constructed earlier makes no difference.
    setDebug(R"({"m_isDebug": true, "m_item": {"isGetAllCars": true}})");
    plain.initialize("Car");
    EXPECT_EQ(plain.cars().getEnumerator()[0]->grade(), 1);
    EXPECT_FLOAT_EQ(first->findParts(eStat::Speed)->additionalStat(),
                    plain.cars().getEnumerator()[0]->findParts(eStat::Speed)->additionalStat() + 8.0f);

    setDebug(R"({"m_isDebug": true, "m_race": {"isOpenAllMaps": true}})");
    CampaignDB campaign;
    campaign.initialize("Campaign");
    // Chapters 2 and 3 normally ask for 4 cleared missions each. Here nothing has been cleared and
    // all three are open.
    EXPECT_EQ(campaign.campaign().chapters().size(), 3u);
    // The switches do nothing outside a debug run.
    setDebug(R"({"m_isDebug": false, "m_item": {"isGetAllCars": true}})");
    CarDB release;
    release.initialize("Car");
    EXPECT_EQ(release.cars().count(), 0);
}

// ---- user

struct LoginCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    DateTime last;  // ticks 0: never
    DateTime now;
    bool isNextDay;
};

class NextDayTest : public PlayerDatabasesTest, public ::testing::WithParamInterface<LoginCase> {};

// The cases fix the rule as last login < today's reset < now, with both comparisons strict, and
// false for a user who never logged in. Today's reset is 04:00 on the calendar day of the present
// moment, even while that moment is still ahead.
TEST_P(NextDayTest, ANextDayLoginIsTheFirstAfterTodaysResetMoment) {
    const LoginCase& c = GetParam();
    UserDB user;
    if (c.last.ticks() != 0) {
        // The stamp is taken from the clock, so the clock first goes to the earlier login and only
        // then to the moment being asked about.
        setNow(c.last);
        user.setLastLoginTime();
    }
    setNow(c.now);
    EXPECT_EQ(user.isNextDayLogin(kReset), c.isNextDay);
}

// With last 3 January 03:00 and now 05:00, the reset at 04:00 lies between them, so the answer is
// true. With last 1 January 10:00 and now 3 January 03:00 it is false, although two days have
// passed, because that day's 04:00 has not come yet. A login at exactly 04:00 on either side does
// not count.
INSTANTIATE_TEST_SUITE_P(
    Logins, NextDayTest,
    ::testing::Values(LoginCase{"Never", DateTime(), DateTime(2024, 1, 3, 12), false},
                      LoginCase{"BeforeThenAfterToday", DateTime(2024, 1, 3, 3), DateTime(2024, 1, 3, 5), true},
                      LoginCase{"BothBeforeToday", DateTime(2024, 1, 3, 3), DateTime(2024, 1, 3, 3, 30), false},
                      LoginCase{"OldLoginBeforeTodaysReset", DateTime(2024, 1, 1, 10), DateTime(2024, 1, 3, 3), false},
                      LoginCase{"LastExactlyAtIt", DateTime(2024, 1, 3, 4), DateTime(2024, 1, 3, 6), false},
                      LoginCase{"NowExactlyAtIt", DateTime(2024, 1, 3, 3), DateTime(2024, 1, 3, 4), false},
                      LoginCase{"AfterYesterdaysThenAfterTodays", DateTime(2024, 1, 2, 5), DateTime(2024, 1, 3, 5), true},
                      LoginCase{"BeforeYesterdaysThenAfterTodays", DateTime(2024, 1, 2, 3), DateTime(2024, 1, 3, 6), true},
                      LoginCase{"BothAfterToday", DateTime(2024, 1, 3, 5), DateTime(2024, 1, 3, 23), false},
                      LoginCase{"ClockSetBack", DateTime(2024, 1, 5, 10), DateTime(2024, 1, 3, 6), false}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerDatabasesTest, AfterTheClockWentBackTheNextDaysLoginIsANextDayLoginAgain) {
    UserDB user;
    setNow(DateTime(2024, 1, 9, 10));
    user.checkLogin();
    setNow(DateTime(2024, 1, 3, 10));  // set back
    EXPECT_FALSE(user.isNextDayLogin(kReset));
    // This login overwrites the stored 9 January with the earlier 3 January. Without that, the
    // stored time would stay later than each day's reset, and no login would count as a next-day
    // one until 10 January.
    user.checkLogin();
    setNow(DateTime(2024, 1, 4, 10));
    EXPECT_TRUE(user.isNextDayLogin(kReset));
}

TEST_F(PlayerDatabasesTest, LoginsStepTheTutorialAndTheReviewListHoldsEachChapterOnce) {
    UserDB user;
    user.checkLogin();
    EXPECT_EQ(user.tutorialStatus(), eTutorialStatus::Progress);
    EXPECT_EQ(user.lastLoginTime(), engine::Clock::nowTicks());
    // Ten seconds do not make a new day, so the step to Complete shows that the tutorial moves on
    // with each login and not with each day.
    m_clock->advanceSeconds(10);
    user.checkLogin();
    EXPECT_EQ(user.tutorialStatus(), eTutorialStatus::Complete);
    user.checkTutorialStatus();
    EXPECT_EQ(user.tutorialStatus(), eTutorialStatus::Complete);
    user.addShowReviewChapterId(2);
    user.addShowReviewChapterId(2);
    EXPECT_TRUE(user.isShowReviewChapterIds(2));
    EXPECT_FALSE(user.isShowReviewChapterIds(3));
    EXPECT_EQ(user.showReviewChapterIds(), std::vector<int32_t>{2});
    user.freeOilChargeCount(0);
    // Without an argument the count is refilled from the game setting; the overload above with an
    // argument stores the number given.
    user.setFreeOilChargeCount();
    EXPECT_EQ(user.freeOilChargeCount(), 3);
}

// ---- cars

TEST_F(PlayerDatabasesTest, ANextDayLoginRefillsEveryCarsOilAndLookupsFindTheTutorialCarFirst) {
    CarDB db;
    const auto a = LocalCar::create(*row<CarRow>(eTable::Car, 101), 70);
    const auto b = LocalCar::create(*row<CarRow>(eTable::Car, 102), 71);
    // The collection shares the car objects with the test, so the oil changes made by checkLogin
    // can be read through a and b.
    db.cars().add(a, false);
    db.cars().add(b, false);
    a->oil(0);
    b->oil(1);
    db.checkLogin(false);
    EXPECT_EQ(a->oil(), 0);
    db.checkLogin(true);
    EXPECT_EQ(a->oil(), a->maxOil());
    EXPECT_EQ(b->oil(), b->maxOil());

    EXPECT_EQ(db.getCurrentCar(), nullptr);
    db.currentCarUuid(b->uuid());
    EXPECT_EQ(db.getCurrentCar(), b);
    // A uuid that matches no owned car gives null, just as an unset one does, so a caller must
    // check the result in both cases.
    db.currentCarUuid("gone");
    EXPECT_EQ(db.getCurrentCar(), nullptr);
    // This car is never added to the owned cars, so findCar can reach it only through the tutorial
    // slot. It comes from the same row as the first car but has its own uuid.
    const auto lent = LocalCar::create(*row<CarRow>(eTable::Car, 101), 70);
    db.tutorialCar(lent);
    EXPECT_EQ(db.findCar(lent->uuid()), lent);
    EXPECT_EQ(db.findCar(a->uuid()), a);
    EXPECT_EQ(db.findCar(""), nullptr);
}

// ---- campaign

TEST_F(PlayerDatabasesTest, CheckNextChapterOpensAtMostOneChapterPerCall) {
    CampaignDB db;
    db.initialize("Campaign");
    EXPECT_FALSE(db.checkNextChapter());
    // Each of the two races has two missions, one finish and 500 of drift. Adding 1 and 600 clears
    // both, which makes 2 x 2 = 4 cleared missions.
    for (int32_t raceId : {1, 2}) {
        db.campaign().addRace(*row<RaceRow>(eTable::Race, raceId));
        const auto race = db.campaign().findRace(raceId);
        race->addMissionCurrentValue(eMission::RaceFinish, 1);
        race->addMissionCurrentValue(eMission::Drift, 600);
    }
    ASSERT_EQ(db.campaign().getTotalClearMissionCount(), 4);
    // Four cleared missions are enough for chapter 2 and for chapter 3, yet this call opens only
    // chapter 2. A caller that wants all of them has to call until the result is false.
    EXPECT_TRUE(db.checkNextChapter());
    EXPECT_EQ(db.campaign().chapterId().current(), 2);
    EXPECT_EQ(db.campaign().chapterId().last(), 2);
    EXPECT_TRUE(db.checkNextChapter());
    EXPECT_EQ(db.campaign().chapterId().last(), 3);
    // Chapter 3 names no next chapter, so there is nothing left to open however many missions are
    // cleared.
    EXPECT_FALSE(db.checkNextChapter());
    EXPECT_EQ(db.campaign().chapters().size(), 3u);
}

// ---- missions

TEST_F(PlayerDatabasesTest, DailyMissionsAreOnePerMissionIdAmongActiveRowsOfTheLevel) {
    MissionDB db;
    db.checkLogin(1, kReset);
    // At level 1, rows 1 and 2 share mission 1 and row 3 has mission 3. Row 4 asks for level 5 and
    // row 5 is inactive, so two missions remain.
    ASSERT_EQ(db.daily().count(), 2);
    const auto first = db.daily().get(0);
    // id is the mission's id, shared by all rows of the group, while dailyMissionId is the row
    // that was drawn. For mission 1 that may be either row 1 or row 2.
    EXPECT_EQ(first->id(), 1);
    EXPECT_EQ(first->type(), eMission::RaceFinish);
    EXPECT_EQ(first->kind(), eMissionKind::Daily);
    EXPECT_TRUE(first->dailyMissionId() == 1 || first->dailyMissionId() == 2);
    EXPECT_EQ(db.daily().get(1)->id(), 3);
    EXPECT_EQ(db.daily().get(1)->dailyMissionId(), 3);
    EXPECT_EQ(db.findDailyMission(3), db.daily().get(1));
    // Noon on 3 January is past that day's 04:00, so the cool time runs to 04:00 on the next day.
    EXPECT_EQ(db.dailyMissionCoolTime(), DateTime(2024, 1, 4, 4).ticks());
    EXPECT_FALSE(db.isReceivedDailyMissionReward());

    MissionDB higher;
    higher.createDailyMissions(5, kReset);
    ASSERT_EQ(higher.daily().count(), 3);
    // The groups keep the order in which their missions first appear in the table, 1, 3, 2, so
    // mission 2 comes last here although its id is lower than 3.
    EXPECT_EQ(higher.daily().get(2)->dailyMissionId(), 4) << "row 5 is inactive";
}

TEST_F(PlayerDatabasesTest, EveryRowOfAGroupIsDrawnInASeededRun) {
    std::set<int32_t> drawn;
    // A new database and a new seed in each round make the outcome repeatable. Over 40 seeds both
    // rows of mission 1 have to turn up, which a draw that favoured the first row would fail.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        engine::Random::seed(seed);
        MissionDB db;
        db.createDailyMissions(1, kReset);
        drawn.insert(db.daily().get(0)->dailyMissionId());
    }
    EXPECT_EQ(drawn, (std::set<int32_t>{1, 2}));
    const DailyMissionRow* dailyRow = row<DailyMissionRow>(eTable::DailyMission, 2);
    MissionDB db;
    // Looks for a seed that draws row 2, so that the needed amount can be compared with that row's
    // own value and not with that of its neighbour in the group.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        engine::Random::seed(seed);
        db.createDailyMissions(1, kReset);
        if (db.daily().get(0)->dailyMissionId() == 2) break;
    }
    EXPECT_FLOAT_EQ(db.daily().get(0)->getNeedValue(0), dailyRow->m_idValue2.value01.toFloat());
}

TEST_F(PlayerDatabasesTest, DailyMissionsAreDrawnAgainOnlyOnceTheirCoolTimePassedOrLiesBeyondADay) {
    MissionDB db;
    db.checkLogin(1, kReset);
    // The progress and the received flag act as markers. A new draw clears both, so their values
    // tell whether checkLogin drew again.
    db.daily().get(0)->addCurrentValue(0, eMission::RaceFinish, 1);
    db.isReceivedDailyMissionReward(true);
    setNow(DateTime(2024, 1, 4, 4));  // exactly the reset moment: still running
    db.checkLogin(1, kReset);
    EXPECT_TRUE(db.isReceivedDailyMissionReward());
    EXPECT_GT(db.daily().get(0)->getCurrentValue(0), 0.0f);
    setNow(DateTime(2024, 1, 4, 4, 0, 1));
    db.checkLogin(1, kReset);
    EXPECT_FALSE(db.isReceivedDailyMissionReward());
    EXPECT_EQ(db.daily().get(0)->getCurrentValue(0), 0.0f);
    EXPECT_EQ(db.dailyMissionCoolTime(), DateTime(2024, 1, 5, 4).ticks());
    // The clock set back three days: the stored moment lies beyond a day and counts as passed.
    db.isReceivedDailyMissionReward(true);
    // The stored moment is 5 January 04:00, 88 hours ahead of the new time. Since a cool time set
    // normally ends within a day, such a distance can only come from a changed clock; waiting it
    // out would keep the old missions for days.
    setNow(DateTime(2024, 1, 1, 12));
    db.checkLogin(1, kReset);
    EXPECT_FALSE(db.isReceivedDailyMissionReward());
    EXPECT_EQ(db.dailyMissionCoolTime(), DateTime(2024, 1, 2, 4).ticks());
}

TEST_F(PlayerDatabasesTest, AchievementsTakeTheLowestRowOfEachMissionIdAndAreMadeOnce) {
    MissionDB db;
    db.checkLogin(1, kReset);
    ASSERT_EQ(db.achievement().count(), 2);
    // The result is ordered by row id. Row 11 of mission 3 comes before row 13 of mission 1,
    // although the table lists row 14 of mission 1 first.
    EXPECT_EQ(db.achievement().get(0)->achievmentMissionId(), 11);
    EXPECT_EQ(db.achievement().get(0)->kind(), eMissionKind::Achievement);
    EXPECT_EQ(db.achievement().get(1)->achievmentMissionId(), 13) << "not 14, listed first";
    // The achievement was made from row 13 but is found by 14 as well, because both rows belong to
    // mission 1.
    EXPECT_EQ(db.findAchievementMission(14), db.achievement().get(1));
    db.achievement().get(0)->addCurrentValue(0, eMission::Drift, 5);
    db.checkLogin(1, kReset);
    EXPECT_EQ(db.achievement().get(0)->getCurrentValue(0), 5.0f) << "not made again";
}

// ---- daily races

class DailyRaceTest : public PlayerDatabasesTest {
protected:
    // Reduces the races to their ids in stored order, so that whole lists can be compared and are
    // readable when a test fails.
    static std::vector<int32_t> ids(const std::vector<DailyRaceDB::Race>& races) {
        std::vector<int32_t> result;
        for (const auto& race : races) result.push_back(race->id());
        return result;
    }
};

TEST_F(DailyRaceTest, EachTypeGetsOneRacePerGradeAndItsFirstIsSelected) {
    DailyRaceDB db;
    EXPECT_TRUE(db.isNeedRefreshRace());
    // No refresh is called beforehand. The lookup itself draws the races when a refresh is due.
    const auto* gold = db.findRaces(eRaceType::Gold);
    ASSERT_NE(gold, nullptr);
    ASSERT_EQ(gold->size(), 4u);
    // Grade C is the only Gold grade with two races, so its first entry is random, while the other
    // three grades have one possible outcome each.
    EXPECT_TRUE((*gold)[0]->id() == 301 || (*gold)[0]->id() == 302);
    EXPECT_EQ(ids(*gold)[1], 311);
    EXPECT_EQ(ids(*db.findRaces(eRaceType::Material)), (std::vector<int32_t>{401, 411, 421, 431}));
    EXPECT_EQ(ids(*db.findRaces(eRaceType::CarCard)), (std::vector<int32_t>{501, 511, 521, 531}));
    EXPECT_EQ((*gold)[0]->raceType(), eRaceType::Gold);
    EXPECT_EQ(db.getSelectRaceId(eRaceType::Gold), (*gold)[0]->id());
    EXPECT_EQ(db.getSelectRaceId(eRaceType::Campaign), 0);
    EXPECT_EQ(db.findRaces(eRaceType::Campaign), nullptr);
    EXPECT_EQ(db.refreshTime(), DateTime(2024, 1, 4, 4).ticks());
    // Three race types with four grades each give 12.
    EXPECT_EQ(db.getRaceIds().size(), 12u);
    EXPECT_EQ(db.findRace(411)->raceType(), eRaceType::Material);
    EXPECT_EQ(db.findRace(999), nullptr);
}

TEST_F(DailyRaceTest, TheNextDayAvoidsYesterdaysRacesAndAGradeWithOnlyYesterdaysIsMissing) {
    DailyRaceDB db;
    db.refreshRaces();
    const int32_t yesterdayC = ids(*db.findRaces(eRaceType::Gold))[0];
    setNow(DateTime(2024, 1, 4, 5));
    ASSERT_TRUE(db.isNeedRefreshRace());
    // Drops the messages of the first draw, so that the errors checked below can come only from
    // the second.
    clearLogs();
    const auto* gold = db.findRaces(eRaceType::Gold);
    // Grade C had two races; B, A and S only the one that ran yesterday.
    EXPECT_EQ(ids(*gold), std::vector<int32_t>{yesterdayC == 301 ? 302 : 301});
    // The numbers are the entrance grades of the fixture's races: 4 is B, 5 is A and 6 is S. A
    // grade left without a candidate is logged and skipped, and its place is not filled from
    // another grade.
    for (const char* grade : {"4", "5", "6"}) {
        EXPECT_TRUE(logged(engine::LogType::Error, std::string("Failed find DailyRace ") + grade)) << grade;
    }
    EXPECT_TRUE(db.findRaces(eRaceType::Material)->empty()) << "every grade ran yesterday";
    EXPECT_EQ(db.getSelectRaceId(eRaceType::Material), 0);
    // The day after, they come back.
    setNow(DateTime(2024, 1, 5, 5));
    // Only the previous day's races are avoided. That day had no Material races, so all four are
    // available again.
    EXPECT_EQ(db.findRaces(eRaceType::Material)->size(), 4u);
}

TEST_F(DailyRaceTest, ARefreshTimeBeyondADayFromNowIsDueAtOnce) {
    DailyRaceDB db;
    db.refreshRaces();
    EXPECT_FALSE(db.isNeedRefreshRace());
    // The refresh is due on 4 January at 04:00. That was 16 hours away when it was set and is 40
    // hours away from here, more than a day, so it counts as due.
    setNow(DateTime(2024, 1, 2, 12));  // set back
    EXPECT_TRUE(db.isNeedRefreshRace());
}

TEST_F(DailyRaceTest, ClearMeansEveryRegionRewardTakenAndWithACountEveryRaceRefreshedOften) {
    DailyRaceDB db;
    EXPECT_FALSE(db.isClear(eRaceType::Gold));
    for (const auto& race : *db.findRaces(eRaceType::Gold)) race->isReceivedRegionReward(true);
    EXPECT_TRUE(db.isClear(eRaceType::Gold));
    // The rewards are taken, but no race has been refreshed yet, so asking for one refresh fails.
    // The loop below refreshes each race once and takes the reward again, which satisfies 1 but
    // not 2.
    EXPECT_FALSE(db.isClear(eRaceType::Gold, 1));
    for (const auto& race : *db.findRaces(eRaceType::Gold)) {
        race->refreshRegionReward({});
        race->isReceivedRegionReward(true);
    }
    EXPECT_TRUE(db.isClear(eRaceType::Gold, 1));
    EXPECT_FALSE(db.isClear(eRaceType::Gold, 2));
    EXPECT_TRUE(db.isClear(eRaceType::Campaign)) << "a type without races";
}

TEST_F(DailyRaceTest, SelectingARaceOfAMissingTypeIsRefused) {
    DailyRaceDB db;
    db.refreshRaces();
    db.setSelectRaceId(eRaceType::CarCard, 521);
    EXPECT_EQ(db.getSelectRaceId(eRaceType::CarCard), 521);
    db.setSelectRaceId(eRaceType::Campaign, 7);
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed setSelectRaceId, raceType 1, raceId 7"));
    EXPECT_EQ(db.findRaceTypeData(eRaceType::Campaign), nullptr);
    // The refused call added no entry for Campaign; the three drawn types are still the only ones.
    EXPECT_EQ(db.raceTypeDatas().size(), 3u);
}

// ---- shop

TEST_F(PlayerDatabasesTest, TheShopsLoginChecksEveryTabAndTheTabOperationsRefuseOtherValues) {
    ShopDB db;
    db.checkLogin(1);
    LocalShopCategories& tabs = db.shopCategories();
    EXPECT_EQ(tabs.partsCategory().getShopIdEnumerator().size(), 2u);
    EXPECT_EQ(tabs.partsCategory().refreshCount(), 2);
    // The car tab has its refreshes although it offers nothing, because the only car's item row is
    // of grade 3 and the random row asks for grade 1.
    EXPECT_EQ(tabs.carCategory().refreshCount(), 2);
    // The clock stands on a Wednesday, whose default package has shop id 111. The two one-time
    // items are 115 and 116.
    EXPECT_EQ(tabs.packageCategory().dayShopId(), 111);
    EXPECT_EQ(tabs.packageCategory().onceItemCount(), 2);

    // Uses up one of the two refreshes; the reset further down restores the full count. The
    // currency tab has no refresh and answers false.
    EXPECT_TRUE(db.refreshCategory(eShopCategory::Parts, 1));
    EXPECT_EQ(tabs.partsCategory().refreshCount(), 1);
    EXPECT_FALSE(db.refreshCategory(eShopCategory::Currency, 1));
    EXPECT_TRUE(db.resetCategory(eShopCategory::Parts, 1));
    EXPECT_EQ(tabs.partsCategory().refreshCount(), 2);
    EXPECT_TRUE(db.resetCategory(eShopCategory::Package, 1));
    // The tabs are numbered 1 to 5, so 0 and 6 are the nearest values outside and -1 covers a
    // negative one. Each operation has to refuse them without touching a tab.
    for (int value : {0, 6, -1}) {
        EXPECT_FALSE(db.resetCategory(static_cast<eShopCategory>(value), 1));
        EXPECT_FALSE(db.refreshCategory(static_cast<eShopCategory>(value), 1));
        EXPECT_EQ(db.findOrCreateShopItem(static_cast<eShopCategory>(value), 201), nullptr);
    }
    EXPECT_NE(db.findOrCreateShopItem(eShopCategory::CardPack, 201), nullptr);
    // Package goods are not handed out through this call, even though 111 is the package on offer
    // today.
    EXPECT_EQ(db.findOrCreateShopItem(eShopCategory::Package, 111), nullptr);
    // The goods are drawn at random, so the test asks for one that the tab really offers. An id
    // that is not on offer, such as 999, gives null.
    const int32_t offered = tabs.partsCategory().getShopIdEnumerator()[0];
    EXPECT_EQ(db.findOrCreateShopItem(eShopCategory::Parts, offered), db.shopItems().find(offered));
    EXPECT_EQ(db.findOrCreateShopItem(eShopCategory::Parts, 999), nullptr);
}

// ---- race in progress

TEST_F(PlayerDatabasesTest, ResultsAreRankedByLapTimeWithInvalidTimesLast) {
    RaceDB db;
    db.initRace(3, eRaceType::Campaign);
    const LocalRaceRecord record;
    // A NaN compares false with every number and would upset a plain sort by time, and -1 would
    // come out as the fastest lap. Both are added between valid times to show that they are ranked
    // behind them.
    db.addResult("nan", std::numeric_limits<float>::quiet_NaN(), record);
    db.addResult("slow", 80.0f, record);
    db.addResult("negative", -1.0f, record);
    db.addResult("fast", 60.0f, record);
    const auto tie = db.addResult("tie", 60.0f, record);
    EXPECT_EQ(db.getResult(1)->uuid, "fast");
    // Equal times keep the order in which they were added, so the later 60.0 is second and 80.0 is
    // third.
    EXPECT_EQ(tie->ranking, 2);
    EXPECT_EQ(db.getResult(3)->uuid, "slow");
    // The order between the two invalid results is left open; they share places 4 and 5.
    EXPECT_GE(db.getResult("nan")->ranking, 4);
    EXPECT_GE(db.getResult("negative")->ranking, 4);
    EXPECT_EQ(db.getResult(6), nullptr);
    EXPECT_EQ(db.getResult("none"), nullptr);
}

TEST_F(PlayerDatabasesTest, InitRaceClearsTheRaceButKeepsTheNextRaceStatus) {
    RaceDB db;
    db.initRace(3, eRaceType::Campaign);
    db.addResult("a", 1.0f, LocalRaceRecord());
    db.addResultReward(eRaceResultReward::Mission, 2, eCurrency::Gold, 300);
    EXPECT_EQ(db.resultRewards()[0], (RaceResultReward{eRaceResultReward::Mission, 2, eCurrency::Gold, 300}));
    db.oldLevelExp(LevelExp(3, 10));
    db.isReceiveAreaReward(true);
    db.nextRaceStatus(eNextRaceStatus::DailyRace);
    db.newClearRaceMissionIndexes().push_back(1);
    db.newCurClearRaceMissionIndexes().push_back(0);
    const auto rival = LocalCar::create(*row<CarRow>(eTable::Car, 101), 70);
    const auto extra = LocalCar::create(*row<CarRow>(eTable::Car, 102), 71);
    extra->carType(eLocalCar::Extra);
    EXPECT_EQ(db.findRival(), nullptr);
    db.enemyCars().push_back(extra);
    // The list is not empty, but its only car is an Extra. findRival goes by car type and not by
    // position, and later finds the rival in second place.
    EXPECT_EQ(db.findRival(), nullptr);
    rival->carType(eLocalCar::Rival);
    db.enemyCars().push_back(rival);
    EXPECT_EQ(db.findRival(), rival);
    EXPECT_EQ(db.findEnemy(extra->uuid()), extra);

    // A second race on the same object has to start without anything from the first. The next-race
    // status set above is the one value that must survive.
    db.initRace(50, eRaceType::Gold);
    EXPECT_EQ(db.raceId(), 50);
    EXPECT_EQ(db.raceType(), eRaceType::Gold);
    EXPECT_TRUE(db.results().empty());
    EXPECT_TRUE(db.resultRewards().empty());
    EXPECT_TRUE(db.enemyCars().empty());
    EXPECT_EQ(db.oldLevelExp(), nullptr);
    EXPECT_FALSE(db.isReceiveAreaReward());
    EXPECT_TRUE(db.newClearRaceMissionIndexes().empty());
    EXPECT_TRUE(db.newCurClearRaceMissionIndexes().empty());
    EXPECT_EQ(db.nextRaceStatus(), eNextRaceStatus::DailyRace);
}

// ---- cool times

TEST_F(PlayerDatabasesTest, CoolTimesAreCreatedUnderTheAskedUuidAndFoundAgain) {
    CoolTimeDB db;
    const auto made = db.create("refresh-oil", 60);
    EXPECT_EQ(made->uuid(), "refresh-oil");
    m_clock->advanceSeconds(30);
    // The same object comes back, but its time starts again: it now ends 60 seconds from this
    // moment and not 60 seconds from the first call.
    EXPECT_EQ(db.create("refresh-oil", 60), made) << "found again, not appended";
    EXPECT_EQ(db.coolTimes().size(), 1u);
    EXPECT_EQ(db.getCoolTime("refresh-oil"), engine::Clock::nowTicks() + 60 * DateTime::kTicksPerSecond);
    const auto fresh = db.create(10);
    EXPECT_FALSE(fresh->uuid().empty());
    // An empty uuid is replaced by a generated one, as in the overload without a uuid. No entry is
    // therefore stored under an empty key, and find("") has nothing to return.
    EXPECT_NE(db.create("", 5)->uuid(), "");
    EXPECT_EQ(db.coolTimes().size(), 3u);
    EXPECT_EQ(db.find(""), nullptr);
    EXPECT_EQ(db.getCoolTime("missing"), 0);
    EXPECT_TRUE(db.isCoolTime("refresh-oil"));
    EXPECT_FALSE(db.isCoolTime("missing"));
    EXPECT_FALSE(CoolTimeDB::isCoolTime(CoolTimeDB::CoolTime{}));
    // Eleven seconds are enough to end the 10-second cool time, while the 60-second one still has
    // 49 to go.
    m_clock->advanceSeconds(11);
    EXPECT_FALSE(db.isCoolTime(fresh->uuid()));
    // Four uuids give two entries. The unknown one is left out and the repeated one is stored
    // once, while the cool time that has already ended is still included.
    const auto parsed = db.parseCollTime({"refresh-oil", "missing", "refresh-oil", fresh->uuid()});
    EXPECT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed.at("refresh-oil"), made->coolTime());
}

}  // namespace
}  // namespace player_data_tests
