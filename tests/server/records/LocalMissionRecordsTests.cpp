// Missions: clear and progress (RaceRanking reversed), race missions with repeat counts, the
// daily completion reported once, first-of-type updates, the display order, the achievement
// chain, and values that are refused.
#include "server/records/LocalAchievementMission.h"
#include "server/records/LocalDailyMission.h"
#include "server/records/LocalMissions.h"
#include "server/records/LocalRaceMission.h"

#include "tests/server/records/RecordsTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace records_tests {
namespace {

using KorvaneHelper::Decimal;

// Builds a mission of the wanted class from plain floats, which are turned into the Decimal needs
// of value 0 and value 1. The id defaults to 1 and matters where a test looks at which mission was
// reported or must keep its id.
template <class T>
std::shared_ptr<T> mission(eMission type, float need0, float need1, eMissionKind kind, int32_t id = 1) {
    return LocalMission::create<T>(id, Decimal::fromFloat(need0), Decimal::fromFloat(need1), type, kind);
}

// Adds nothing to RecordsTest, whose m_completed collects the ids of missions reported as
// completed. Tests compare it to see both that a report came and that no other did.
class LocalMissionTest : public RecordsTest {};

// For a ranking a smaller number is better, so the comparison with the need runs the other way
// round than for the other types.
TEST_F(LocalMissionTest, RaceRankingIsClearAtOrAboveItsNeedAndInProgressBelow) {
    struct Case {
        float rank;
        bool clear, progress;
    };
    // With a need of 3, ranks 2 and 3 are clear and rank 4 is in progress. Rank 0 stands for no
    // result yet: it is neither, although 0 is below 3.
    for (const Case& c : {Case{0, false, false}, Case{2, true, false}, Case{3, true, false}, Case{4, false, true}}) {
        SCOPED_TRACE(c.rank);
        const auto m = mission<LocalMission>(eMission::RaceRanking, 3, 0, eMissionKind::Achievement);
        m->setCurrentValue(0, eMission::RaceRanking, c.rank);
        EXPECT_EQ(m->isClear(), c.clear);
        EXPECT_EQ(m->isProgress(), c.progress);
        EXPECT_TRUE(m->isReverseClearCheck());
    }
    const auto drift = mission<LocalMission>(eMission::Drift, 5, 0, eMissionKind::Achievement);
    // The ordinary direction for contrast: 4 of 5 is in progress and not clear.
    drift->addCurrentValue(0, eMission::Drift, 4);
    EXPECT_TRUE(drift->isProgress());
    EXPECT_FALSE(drift->isClear());
    drift->addCurrentValue(0, eMission::Boost, 4);  // another type changes nothing
    EXPECT_EQ(drift->getCurrentValue(0), 4.0f);
}

TEST_F(LocalMissionTest, ADailyMissionReportsItsCompletionExactlyOnce) {
    // The id 42 differs from the helper's default, so the entry in m_completed can be told to come
    // from this mission.
    const auto daily = mission<LocalDailyMission>(eMission::Drift, 5, 0, eMissionKind::Daily, 42);
    daily->addCurrentValue(0, eMission::Drift, 4);
    EXPECT_TRUE(m_completed.empty());
    // The sum goes from 4 to 5 and meets the need, which triggers the report. The two calls after
    // it go beyond the need and must not report again.
    daily->addCurrentValue(0, eMission::Drift, 1);
    daily->addCurrentValue(0, eMission::Drift, 1);
    daily->setCurrentValue(0, eMission::Drift, 9);
    EXPECT_EQ(m_completed, std::vector<int32_t>{42});
    // The achievement reaches the same need but adds nothing to m_completed, so completion is
    // reported for the daily mission alone.
    const auto achievement = mission<LocalAchievementMission>(eMission::Drift, 5, 0, eMissionKind::Achievement);
    achievement->addCurrentValue(0, eMission::Drift, 5);
    EXPECT_TRUE(achievement->isClear());
    EXPECT_EQ(m_completed, std::vector<int32_t>{42});
}

TEST_F(LocalMissionTest, AWorseValueNeverTakesBackAClearDailyOrAchievement) {
    const auto daily = mission<LocalDailyMission>(eMission::RaceRanking, 3, 0, eMissionKind::Daily);
    daily->setCurrentValue(0, eMission::RaceRanking, 2);
    // Rank 5 would miss the need of 3 and undo the clear state, so it is dropped and the stored
    // value stays at 2.
    daily->setCurrentValue(0, eMission::RaceRanking, 5);
    EXPECT_TRUE(daily->isClear());
    EXPECT_EQ(daily->getCurrentValue(0), 2.0f);
    daily->setCurrentValue(0, eMission::RaceRanking, 1);  // still clear: taken
    EXPECT_EQ(daily->getCurrentValue(0), 1.0f);
    const auto achievement = mission<LocalAchievementMission>(eMission::Drift, 5, 0, eMissionKind::Achievement);
    achievement->setCurrentValue(0, eMission::Drift, 6);
    // 6 - 3 = 3 would fall below the need of 5, so the whole step is refused and the value is not
    // cut off at 5.
    achievement->addCurrentValue(0, eMission::Drift, -3);
    EXPECT_EQ(achievement->getCurrentValue(0), 6.0f);
    // The single entry belongs to the daily mission. Its later change from 2 to 1 did not report
    // it again, and the achievement is not reported.
    EXPECT_EQ(m_completed.size(), 1u);
}

TEST_F(LocalMissionTest, ValuesThatAreNotFiniteAreRefused) {
    const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        const auto m = mission<LocalDailyMission>(eMission::Drift, 5, 0, eMissionKind::Daily);
        // Starting from 2 shows that a refused value leaves the old one in place, where starting
        // from 0 could not tell this from a reset.
        m->addCurrentValue(0, eMission::Drift, 2);
        clearLogs();
        m->addCurrentValue(0, eMission::Drift, value);
        m->setCurrentValue(0, eMission::Drift, value);
        m->setNeedValue(0, value);
        EXPECT_EQ(m->getCurrentValue(0), 2.0f);
        EXPECT_EQ(m->getNeedValue(0), 5.0f);
        const auto race = mission<LocalRaceMission>(eMission::Drift, 5, 0, eMissionKind::Race);
        race->setCurrentValue(0, eMission::Drift, value);
        EXPECT_EQ(race->getCurrentValue(0), 0.0f);
        // One error for each refused call: add, set and setNeedValue on the daily mission, and set
        // on the race mission.
        EXPECT_EQ(errors().size(), 4u);
    }
    // A sum that would overflow is refused too.
    const auto m = mission<LocalMission>(eMission::Drift, 5, 0, eMissionKind::Achievement);
    // The largest float is itself finite and is accepted. Adding it once more would give infinity,
    // so the sum has to be checked and not just the value passed in.
    m->setCurrentValue(0, eMission::Drift, std::numeric_limits<float>::max());
    m->addCurrentValue(0, eMission::Drift, std::numeric_limits<float>::max());
    EXPECT_EQ(m->getCurrentValue(0), std::numeric_limits<float>::max());
    EXPECT_TRUE(m_completed.empty());
}

TEST_F(LocalMissionTest, ARaceMissionCountsOnlyQualifyingRaces) {
    // The value handed in after one race, followed by what both current values and the clear state
    // must be after it.
    struct Race {
        float value;
        float current0, current1;
        bool clear;
    };
    struct Case {
        const char* name;
        eMission type;
        // need0 is what a single race has to reach and need1 how many such races are wanted. A
        // need1 of 0 means that one qualifying race is enough, and then value 1 stays at 0.
        float need0, need1;
        std::vector<Race> races;
    };
    // In "repeat count" the need is 1, three times over. The races 1, 0, 1, 1 move the counter 1,
    // 1, 2, 3, since the 0 does not qualify. Value 0 stays at 0 until the third qualifying race
    // completes the mission and then takes that race's value. In the ranking cases rank 0 and rank
    // 4 do not qualify for a need of 3. After completion further races change nothing, so 900
    // leaves the 600 in place.
    const Case cases[] = {
        {"single target", eMission::Drift, 500, 0, {{300, 0, 0, false}, {600, 600, 0, true}, {900, 600, 0, true}}},
        {"repeat count",
         eMission::RaceFinish,
         1,
         3,
         {{1, 0, 1, false}, {0, 0, 1, false}, {1, 0, 2, false}, {1, 1, 3, true}, {1, 1, 3, true}}},
        {"ranking", eMission::RaceRanking, 3, 0, {{0, 0, 0, false}, {4, 0, 0, false}, {2, 2, 0, true}, {1, 2, 0, true}}},
        {"ranking repeated", eMission::RaceRanking, 3, 2, {{4, 0, 0, false}, {3, 0, 1, false}, {1, 1, 2, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = mission<LocalRaceMission>(c.type, c.need0, c.need1, eMissionKind::Race);
        for (const Race& r : c.races) {
            SCOPED_TRACE(r.value);
            // The index passed is 1 throughout, yet value 0 changes as well. A race mission works
            // out for itself which of its two values to update.
            m->addCurrentValue(1, c.type, r.value);
            EXPECT_EQ(m->getCurrentValue(0), r.current0);
            EXPECT_EQ(m->getCurrentValue(1), r.current1);
            EXPECT_EQ(m->isClear(), r.clear);
        }
    }
    // Race missions become clear here without being reported as completed, unlike daily ones.
    EXPECT_TRUE(m_completed.empty());
}

TEST_F(LocalMissionTest, AMissionWithoutItsValueEntriesIsNeverClearAndTakesNoProgress) {
    // Stored text may hold fewer than the two values a mission expects. The single entry has 9 of
    // 1, which would count as reached, but without the second entry the mission must still not be
    // clear.
    for (size_t entries : {0u, 1u}) {
        SCOPED_TRACE(entries);
        auto text = std::string(R"({"m_id":1,"m_values":[)") + (entries ? R"({"current":9,"need":1})" : "") +
                    R"(],"m_type":3,"m_kind":2})";
        const auto race = KorvaneHelper::JsonHelper::fromJson<LocalRaceMission>(text);
        ASSERT_TRUE(race.has_value());
        // Works on a copy because the parsed value is const and the calls below try to change it.
        LocalRaceMission m = *race;
        EXPECT_FALSE(m.isClear());
        m.addCurrentValue(0, eMission::Drift, 10);
        m.setCurrentValue(1, eMission::Drift, 10);
        EXPECT_FALSE(m.isClear());
        // Index 1 is missing in both rounds and reads as 0 instead of reaching past the end.
        EXPECT_EQ(m.getNeedValue(1), 0.0f);
        // A default-made mission has to withstand the same calls: after a set it is neither clear
        // nor in progress.
        LocalMission base;
        base.setCurrentValue(0, eMission::None, 1);
        EXPECT_FALSE(base.isClear());
        EXPECT_FALSE(base.isProgress());
    }
}

TEST_F(LocalMissionTest, TheListUpdatesOnlyTheFirstMissionOfAType) {
    LocalMissions<LocalMission> list;
    // An empty list counts as all clear although its clear count is 0, so a caller that needs at
    // least one mission has to check count() too.
    EXPECT_TRUE(list.isAllClear());
    EXPECT_EQ(list.getClearCount(), 0);
    const auto first = list.add({1, Decimal::fromFloat(100), Decimal()}, eMission::Drift, eMissionKind::Achievement);
    const auto second = list.add({2, Decimal::fromFloat(100), Decimal()}, eMission::Drift, eMissionKind::Achievement);
    // Both missions are of type Drift and need 100. The update goes to the first match and stops
    // there, so the second stays at 0 and the list is not all clear.
    list.addCurrentValue(0, eMission::Drift, 100);
    list.setCurrentValue(0, eMission::Boost, 100);
    EXPECT_TRUE(first->isClear());
    EXPECT_EQ(second->getCurrentValue(0), 0.0f);
    EXPECT_EQ(list.getClearCount(), 1);
    EXPECT_FALSE(list.isAllClear());
    EXPECT_EQ(list.find(2), second);
    EXPECT_EQ(list.find(eMission::Drift), first);
    EXPECT_EQ(list.find(eMission::Boost), nullptr);
    EXPECT_TRUE(list.isExist(1));
    // get takes a position and find an id: position 1 holds the mission with id 2. Positions 2 and
    // -1 lie outside and give null.
    EXPECT_EQ(list.get(1), second);
    EXPECT_EQ(list.get(2), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST_F(LocalMissionTest, TheDisplayOrderPutsRewardsToTakeFirst) {
    LocalMissions<LocalDailyMission> list;
    const auto add = [&](int32_t id, float current, bool received) {
        const auto m = list.add({id, Decimal::fromFloat(10), Decimal()}, eMission::Drift, eMissionKind::Daily);
        // The qualified name calls LocalMission's own setter and not a version from the daily
        // class. A current of 0 is skipped, which leaves the mission not started.
        if (current > 0) m->LocalMission::setCurrentValue(0, eMission::Drift, current);
        if (received) m->setReceviedReward();
        return m;
    };
    // setCurrentValue goes to the first Drift mission of the list only, so each is set directly.
    const auto receivedClear = add(1, 10, true);
    const auto notStarted = add(2, 0, false);
    const auto clear = add(3, 10, false);
    const auto inProgress = add(4, 5, false);
    const auto notStarted2 = add(5, 0, false);
    // The order by id is 3, 4, 2, 5, 1: reward waiting, in progress, not started, reward already
    // taken. Missions 2 and 5 are in the same state and keep their order from the list.
    EXPECT_EQ(list.getEnumerator(),
              (LocalMissions<LocalDailyMission>::List{clear, inProgress, notStarted, notStarted2, receivedClear}));
    EXPECT_EQ(list.missions().front(), receivedClear);  // the list itself keeps its order
}

TEST_F(LocalMissionTest, TheAchievementChainMovesItsNeedAndKeepsProgress) {
    auto m = mission<LocalAchievementMission>(eMission::Drift, 500, 0, eMissionKind::Achievement, 3);
    // This number names the link of the chain and is separate from the mission's own id 3, which
    // must survive each step.
    m->achievmentMissionId(11);
    m->setCurrentValue(0, eMission::Drift, 700);
    // The step raises the need from 500 to 1000 and keeps the 700 already reached, so progress
    // carries over and the mission is open again.
    m->setNext(12);
    EXPECT_EQ(m->achievmentMissionId(), 12);
    EXPECT_EQ(m->getNeedValue(0), 1000.0f);
    EXPECT_EQ(m->getCurrentValue(0), 700.0f);
    EXPECT_EQ(m->getNeedValue(1), 0.0f);
    EXPECT_EQ(m->id(), 3);
    EXPECT_FALSE(m->isReceivedReward());
    // An unknown id is refused with one error, and the link and need stay as they were, so a wrong
    // id cannot strand the chain halfway.
    m->setNext(77);
    EXPECT_EQ(m->achievmentMissionId(), 12);
    EXPECT_EQ(m->getNeedValue(0), 1000.0f);
    EXPECT_EQ(errors().size(), 1u);
    // Zero ends the chain. The reward is marked as received while the progress and the last link
    // stay for display and saving.
    m->setNext(0);
    EXPECT_TRUE(m->isReceivedReward());
    EXPECT_EQ(m->getCurrentValue(0), 700.0f);
    EXPECT_EQ(m->achievmentMissionId(), 12);
}

}  // namespace
}  // namespace records_tests
