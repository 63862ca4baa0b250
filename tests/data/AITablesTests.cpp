// The AI and league tables: the catch-up speed index and its walk, the half-open rank bands,
// extra groups, the parts of a computer racer, the weighted and ranged draws, the league
// modes, points and the bot order.
#include "data/AIBattleDifficultyTable.h"
#include "data/AIBattleLaneTable.h"
#include "data/AIBattleRankTable.h"
#include "data/AIBattleSpeedTable.h"
#include "data/AIBattleTable.h"
#include "data/AINormalTable.h"
#include "data/ExtraAIGroupTable.h"
#include "data/MultiBotTable.h"
#include "data/MultiPointTable.h"
#include "data/RaceMultiTable.h"

#include "engine/core/Random.h"

#include "tests/data/TableRegistryTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Feeds small tab-separated tables, written inline, to the fixture's loadTable and parseRow, then
// compares lookups and draws with values worked out by hand. Tables are local to a test, while the
// fixture's error list grows as the test goes on, so a check that errors() is empty has to stand
// before the lookups meant to log. Draws come from the shared engine::Random, seeded beforehand to
// make a run repeatable; adding or moving a draw shifts the results after it. Where a draw is only
// likely to spread, the sample size and tolerance are chosen together.
class AITablesTest : public data_tests::TableRegistryTest {};

using SpeedType = AIBattleSpeedRow::eType;

// One lookup and its outcome. The distance given here is already squared, to match what the table
// stores, and percent is a share, so 95 in a cell is 0.95 here.
struct SpeedCase {
    SpeedType type;
    float sqrtDistance;
    bool found;
    float percent;
};

// Checks the return value and the output argument separately, because callers can read either: a
// failed lookup returns false and also writes 0.
void expectSpeeds(const AIBattleSpeedTable& table, std::initializer_list<SpeedCase> cases, const char* what) {
    for (const SpeedCase& c : cases) {
        // A value left over from an earlier use: false must not leave it standing.
        float percent = -1.0f;
        // The call has to come before the check of percent, since it is what overwrites the -1 put
        // there on each pass.
        EXPECT_EQ(table.getSpeedPercent(c.type, c.sqrtDistance, percent), c.found)
            << what << ", squared distance " << c.sqrtDistance;
        EXPECT_FLOAT_EQ(percent, c.percent) << what << ", squared distance " << c.sqrtDistance;
    }
}

// ---- catch-up speed ----

TEST_F(AITablesTest, SpeedStepsTakeTheFarthestDistanceReached) {
    // The cells are id, type, distance and percent. Distances 10, 20 and 30 become 100, 400 and
    // 900 once squared. At 500 the step of 900 is not reached but 400 is, giving 0.95; at exactly
    // 900 or 100 the step counts as reached, so the comparison includes its bound. Below 100 no
    // Chase step applies and the lookup fails.
    AIBattleSpeedTable table;
    loadTable(table, "1\t1\t10\t90\n2\t1\t20\t95\n3\t1\t30\t100\n4\t0\t5\t50\n");
    const AIBattleSpeedRow* row = table.getRow(2);
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->sqrtDistance(), 400.0f) << "stored squared";
    EXPECT_FLOAT_EQ(row->speedPercent(), 0.95f) << "stored as a share";
    expectSpeeds(table,
                 {
                     {SpeedType::Chase, 500.0f, true, 0.95f},
                     {SpeedType::Chase, 900.0f, true, 1.0f},
                     {SpeedType::Chase, 899.9f, true, 0.95f},
                     {SpeedType::Chase, 100.0f, true, 0.9f},
                     {SpeedType::Chase, 1e6f, true, 1.0f},
                     {SpeedType::Chase, 50.0f, false, 0.0f},
                     {SpeedType::SlowDown, 500.0f, false, 0.0f},
                     {SpeedType::None, 500.0f, true, 0.5f},  // a row of type 0 is filed like any other
                 },
                 "sorted file");
}

TEST_F(AITablesTest, SpeedStepsAreWalkedInDescendingIdWhateverTheFileOrder) {
    // File order 2, 3, 1: walked 3, 2, 1 (the reverse of the file would walk row 1 first and
    // give 0.90 at 500).
    AIBattleSpeedTable unsorted;
    loadTable(unsorted, "2\t1\t20\t95\n3\t1\t30\t100\n1\t1\t10\t90\n");
    expectSpeeds(unsorted, {{SpeedType::Chase, 500.0f, true, 0.95f}, {SpeedType::Chase, 150.0f, true, 0.9f}}, "unsorted file");
    std::vector<int32_t> ids;
    // rowsByType() exposes the order in which the steps are tried, so this pins the sorting itself
    // and not just results that could come out right by luck.
    for (const AIBattleSpeedRow* row : unsorted.rowsByType().at(SpeedType::Chase).rows) ids.push_back(row->id());
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 2, 1}));

    // The id decides, not the distance: row 5 (distance 10) comes before row 4 (distance 30).
    AIBattleSpeedTable byId;
    // Row 5 needs 100 and row 4 needs 900. At 1000 both are reached, and row 5 wins with 0.6 as it
    // is tried first; the 0.8 of row 4 can't be had, since whatever reaches 900 has already
    // reached 100.
    loadTable(byId, "4\t2\t30\t80\n5\t2\t10\t60\n");
    expectSpeeds(byId, {{SpeedType::SlowDown, 1000.0f, true, 0.6f}, {SpeedType::SlowDown, 99.0f, false, 0.0f}}, "ids against distances");

    // A type with no rows has to fail in the same way as a distance below the first step, without
    // a missing map entry causing trouble.
    AIBattleSpeedTable empty;
    loadTable(empty, "");
    expectSpeeds(empty, {{SpeedType::Chase, 500.0f, false, 0.0f}}, "empty table");
}

// ---- rank correction ----

TEST_F(AITablesTest, RankBandsAreHalfOpen) {
    AIBattleRankTable table;
    // The bands are [-1000, 0), [0, 1000) and [-5, 5). The third overlaps both others with a
    // different percent, to show that the first matching row wins: -1 gives 1.2 and 3 gives 1.0,
    // not 0.5.
    loadTable(table, "1\t-1000\t0\t120\n2\t0\t1000\t100\n3\t-5\t5\t50\n");
    struct Case {
        int32_t gap;
        float percent;
    };
    // Each bound is tried on both sides. A gap of 0 belongs to the second band, not the first, and
    // 1000 lies outside every band. No match gives 0 rather than 1, so a caller that multiplies by
    // the result gets 0.
    const Case cases[] = {{0, 1.0f}, {-1, 1.2f}, {1000, 0.0f}, {999, 1.0f}, {-1000, 1.2f}, {-1001, 0.0f}, {3, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(table.getCorrectionSpeedPercent(c.gap), c.percent) << "gap " << c.gap;
    }
}

// ---- computer racers ----

TEST_F(AITablesTest, ExtraGroupsKeepIdsOfOneOrMoreAndCheckTheirIndex) {
    struct Case {
        const char* cells;
        std::vector<int32_t> ids;
    };
    // Cells of zero or below are dropped and the rest close up in file order. "-3, 7, 0, 0, 0, 9"
    // therefore leaves two ids, 7 and 9.
    const Case cases[] = {
        {"12\t0\t14\t0\t0\t0", {12, 14}},
        {"0\t0\t0\t0\t0\t0", {}},
        {"1\t2\t3\t4\t5\t6", {1, 2, 3, 4, 5, 6}},
        {"-3\t7\t0\t0\t0\t9", {7, 9}},
    };
    for (const Case& c : cases) {
        const auto row = parseRow<ExtraAIGroupRow>(std::string("1\t") + c.cells);
        EXPECT_EQ(row.m_aiBattleIds, c.ids) << c.cells;
        EXPECT_EQ(row.aiBattleIdCount(), static_cast<int32_t>(c.ids.size()));
    }
    const auto row = parseRow<ExtraAIGroupRow>("1\t12\t0\t14\t0\t0\t0");
    // Indexes count the kept ids, not the columns: 14 stands in the third cell but has index 1.
    EXPECT_EQ(row.getAIBattleId(0), 12);
    EXPECT_EQ(row.getAIBattleId(1), 14);
    EXPECT_TRUE(errors().empty());
    // With two ids kept, 2 is the first index past the end. A bad index on either side returns 0
    // and logs one error, in call order, which the exact list below relies on.
    EXPECT_EQ(row.getAIBattleId(2), 0);
    EXPECT_EQ(row.getAIBattleId(-1), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"Invalid getAIBattleId index 2", "Invalid getAIBattleId index -1"}));
}

TEST_F(AITablesTest, ARacersPartsTakeTheirLevelsAndOnlyTheEngineItsBonus) {
    // After the id come the car, the difficulty, the weight bonus 1.5 and the grade 5, then the
    // four part levels 11 to 14. Distinct values make a column read from the wrong place show up.
    const auto row = parseRow<AIBattleRow>("7\t101\t2\t1.5\t5\t11\t12\t13\t14\t0\t0\t0");
    struct Case {
        int32_t parts;
        int32_t level;
        float weight;
    };
    // Parts 1 to 4 map to the levels in column order. Numbers 0 and 5 lie just outside and must
    // give 0 for both level and weight, without reading a neighbouring column.
    const Case cases[] = {{1, 11, 1.5f}, {2, 12, 0.0f}, {3, 13, 0.0f}, {4, 14, 0.0f}, {0, 0, 0.0f}, {5, 0, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(row.getLevel(static_cast<eParts>(c.parts)), c.level) << "part " << c.parts;
        EXPECT_FLOAT_EQ(row.getWeightStat(static_cast<eParts>(c.parts)), c.weight) << "part " << c.parts;
    }
    EXPECT_EQ(row.carId(), 101);
    EXPECT_EQ(row.aiDifficultyId(), 2);
    EXPECT_EQ(row.carGrade(), 5);
}

TEST_F(AITablesTest, DifficultyDrawsFollowTheirWeights) {
    AIBattleDifficultyTable table;
    // The last three cells of a line are the start-result weights, Perfect first and Miss last.
    // Row 3 weighs only Perfect, row 2 only Miss, row 4 nothing, and row 5 all three alike. Row 2
    // is put second so that the lowest id and the first line differ.
    loadTable(table, "3\t0\t1\t0.5\t0.3\t0.2\t1\t0\t0\n"
                     "2\t0\t0\t0\t0\t0\t0\t0\t1\n"
                     "4\t0\t0.5\t0\t0\t0\t0\t0\t0\n"
                     "5\t0\t0.5\t0\t0\t0\t1\t1\t1\n");
    EXPECT_EQ(table.getFirstRowId(), 2) << "the lowest id, not the first line";
    AIBattleDifficultyTable empty;
    loadTable(empty, "");
    EXPECT_EQ(empty.getFirstRowId(), 0);

    const AIBattleDifficultyRow* perfectOnly = table.getRow(3);
    const AIBattleDifficultyRow* missOnly = table.getRow(2);
    const AIBattleDifficultyRow* none = table.getRow(4);
    const AIBattleDifficultyRow* even = table.getRow(5);
    // The loop below dereferences all four pointers, so a missing row has to end the test here.
    ASSERT_TRUE(perfectOnly && missOnly && none && even);
    EXPECT_FLOAT_EQ(perfectOnly->driftEarly(), 0.3f);
    std::set<eStartRpmResult> evenResults;
    std::map<eStartRpmResult, int32_t> unweighted;
    // Reseeding on each pass tries many starting states, so a result that must be certain is
    // tested against 300 of them and not along one sequence.
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        engine::Random::seed(seed);
        EXPECT_EQ(perfectOnly->getStartRpmResult(), eStartRpmResult::Perfect) << seed;
        EXPECT_EQ(missOnly->getStartRpmResult(), eStartRpmResult::Miss) << seed;
        ++unweighted[none->getStartRpmResult()];
        evenResults.insert(even->getStartRpmResult());
        EXPECT_TRUE(perfectOnly->isDetectionRaceObject()) << "a chance of 1 always holds";
    }
    EXPECT_EQ(evenResults.size(), 3u);
    // Nothing weighs: each result as likely.
    EXPECT_EQ(unweighted.size(), 3u);
    // 300 draws over three equal results average 100 each with a standard deviation of about 8, so
    // 40 leaves a wide margin yet still catches a result that is clearly favoured.
    for (const auto& [result, count] : unweighted) EXPECT_NEAR(count, 100, 40) << static_cast<int32_t>(result);
}

TEST_F(AITablesTest, TrafficCarsDrawTheirRangesAndAppearByWeight) {
    AINormalTable table;
    // A cell such as "30,40" holds the two ends of a range. The last cell is the appearance
    // weight: 0 for row 1 and 1 for row 2, so row 2 is the only one that can be drawn.
    loadTable(table, "1\t900\t#FF0000\t30,40\t5\t1,2\t0,0\t1,2\t-1,1\t2\t1.5\t0\n"
                     "2\t901\tblue\t10,10\t5\t1\t0\t1\t0\t1\t10\t1\n");
    const AINormalRow* row = table.getRow(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->destroyObjectType(), eAINormalDestroyType::Cash);
    EXPECT_EQ(row->destroyObjectValue().toString(), "1.5");
    EXPECT_FLOAT_EQ(row->bodyColor().r, 1.0f);
    EXPECT_FLOAT_EQ(row->bodyColor().g, 0.0f);
    EXPECT_FLOAT_EQ(row->accel(), 5.0f) << "a single value is its own range";
    std::set<int32_t> lanes;
    std::set<int32_t> directions;
    float lowest = 100.0f;
    float highest = 0.0f;
    engine::Random::seed(3);
    // Both ends of the speed range are allowed, and the lanes are whole numbers with both ends
    // included, so -1,1 must yield -1, 0 and 1.
    for (int32_t n = 0; n < 300; ++n) {
        const float speed = row->speed();
        EXPECT_GE(speed, 30.0f);
        EXPECT_LE(speed, 40.0f);
        lowest = std::min(lowest, speed);
        highest = std::max(highest, speed);
        lanes.insert(row->roadDrivingLane());
        directions.insert(row->roadDrivingDirection());
        EXPECT_EQ(table.getAppearRowId(), 2) << "a weight of 0 never appears";
    }
    // Staying within 30 to 40 would also hold for a constant speed. Reaching the lowest and
    // highest fifth of the range shows that the draw really spreads.
    EXPECT_LT(lowest, 32.0f);
    EXPECT_GT(highest, 38.0f);
    EXPECT_EQ(lanes, (std::set<int32_t>{-1, 0, 1}));
    EXPECT_EQ(directions, (std::set<int32_t>{1, 2}));
    EXPECT_TRUE(errors().empty());

    AINormalTable empty;
    loadTable(empty, "");
    // With no row to choose, the draw returns 0 as its "no row" value, which here is not the id of
    // a row.
    EXPECT_EQ(empty.getAppearRowId(), 0);
}

TEST_F(AITablesTest, TrafficCarsWithoutAnyAppearWeightAppearEquallyOften) {
    AINormalTable table;
    loadTable(table, "3\t900\tred\t1\t1\t1\t1\t1\t0\t1\t1\t0\n"
                     "5\t901\tred\t1\t1\t1\t1\t1\t0\t1\t1\t0\n"
                     "8\t902\tred\t1\t1\t1\t1\t1\t0\t1\t1\t0\n");
    engine::Random::seed(21);
    std::map<int32_t, int32_t> drawn;
    // A zero total weight switches to an equal draw between rows. Over 9000 draws each of the
    // three expects 3000 with a deviation of about 45, so 250 is generous. The ids have gaps,
    // which would expose a draw that returned a position instead of an id.
    for (int32_t n = 0; n < 9000; ++n) ++drawn[table.getAppearRowId()];
    EXPECT_EQ(drawn.size(), 3u) << "a row each time, never row 0";
    for (const int32_t id : {3, 5, 8}) EXPECT_NEAR(drawn[id], 3000, 250) << id;
    EXPECT_TRUE(errors().empty());
}

TEST_F(AITablesTest, LaneChangesDrawTheirWaitFromRowOne) {
    AIBattleLaneTable table;
    // The cells after the id are the enable flag, the shortest and longest wait, and the no-change
    // length.
    loadTable(table, "1\t1\t2\t4\t150\n");
    engine::Random::seed(9);
    for (int32_t n = 0; n < 50; ++n) {
        const float wait = table.getChangeWaitTime();
        EXPECT_GE(wait, 2.0f);
        EXPECT_LE(wait, 4.0f);
        EXPECT_TRUE(table.isEnableChange());
    }
    EXPECT_FLOAT_EQ(table.getRow(1)->getNoChangeEndLength(), 150.0f);
    AIBattleLaneTable noRowOne;
    // The same settings under id 2 are ignored: the table reads row 1 by id and does not fall back
    // to the first row. Without it the wait is 0 and changing lanes is off.
    loadTable(noRowOne, "2\t1\t2\t4\t150\n");
    EXPECT_EQ(noRowOne.getChangeWaitTime(), 0.0f);
    EXPECT_FALSE(noRowOne.isEnableChange());
}

// ---- the league ----

TEST_F(AITablesTest, LeagueModesAndPoints) {
    RaceMultiTable modes;
    loadTable(modes, "1\t501\t502\t0\t0\t3,4\t10\n2\t503\t504\t0\t0\t6\t20\n");
    EXPECT_EQ(modes.findRow(eRaceMultiType::None), nullptr);
    ASSERT_NE(modes.findRow(eRaceMultiType::Pro), nullptr);
    EXPECT_EQ(modes.findRow(eRaceMultiType::Pro)->pointGroupId(), 20);
    EXPECT_TRUE(errors().empty()) << "a mode without a row is no error";
    const RaceMultiRow* beginner = modes.findRow(eRaceMultiType::Beginner);
    ASSERT_NE(beginner, nullptr);
    struct Case {
        int32_t grade;
        bool beginner;
        bool pro;
    };
    // The Beginner cell "3,4" and the Pro cell "6" are tested at and just beside their grades.
    // Grade 5 belongs to neither mode, so a car whose highest grade is 5 can enter neither.
    for (const Case& c : {Case{2, false, false}, Case{3, true, false}, Case{4, true, false}, Case{5, false, false},
                          Case{6, false, true}}) {
        EXPECT_EQ(beginner->isEnableEntranceCarMaxGrade(c.grade), c.beginner) << c.grade;
        EXPECT_EQ(modes.findRow(eRaceMultiType::Pro)->isEnableEntranceCarMaxGrade(c.grade), c.pro) << c.grade;
    }

    MultiPointTable points;
    // The cells are id, group, rank and points. Rows 5 and 6 share group 10 and rank 2, so the
    // lookup has to choose, and it takes row 5 with 30 points.
    loadTable(points, "5\t10\t2\t30\n3\t10\t1\t50\n4\t20\t1\t80\n6\t10\t2\t99\n");
    ASSERT_NE(points.findRowByGroupAndRank(10, 2), nullptr);
    EXPECT_EQ(points.findRowByGroupAndRank(10, 2)->point(), 30) << "the first in file order";
    EXPECT_EQ(points.findRowByGroupAndRank(20, 2), nullptr);
    std::vector<int32_t> ids;
    // findRowsById takes a group id despite its name. It returns rows by ascending id, 3, 5, 6,
    // although the file lists 5 before 3.
    for (const MultiPointRow* row : points.findRowsById(10)) ids.push_back(row->id());
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 5, 6}));
    EXPECT_TRUE(points.findRowsById(30).empty());
    ASSERT_NE(points.findRow(4), nullptr);
    EXPECT_EQ(points.findRow(4)->point(), 80);
    EXPECT_EQ(points.findRow(7), nullptr);
    EXPECT_TRUE(errors().empty());
}

TEST_F(AITablesTest, BotsComeBackEveryOneOnceInANewOrder) {
    MultiBotTable bots;
    std::string rows;
    // The name holds a backslash followed by the letter n, two characters and not a line break, so
    // it stays within one line of the table.
    for (int32_t id = 1; id <= 8; ++id) rows += std::to_string(id) + "\tBot\\n" + std::to_string(id) + "\t" + std::to_string(700 + id) + "\n";
    loadTable(bots, rows);
    ASSERT_NE(bots.findRow(3), nullptr);
    EXPECT_EQ(bots.findRow(3)->botName(), "Bot\\n3") << "no line-break replacement";
    EXPECT_EQ(bots.findRow(3)->resourceId(), 703);
    EXPECT_EQ(bots.findRow(9), nullptr);

    engine::Random::seed(11);
    std::set<std::vector<int32_t>> orders;
    for (int32_t n = 0; n < 5; ++n) {
        std::vector<int32_t> ids;
        for (const MultiBotRow* row : bots.findRowsRandom()) ids.push_back(row->id());
        // Only the copy is sorted. The drawn order in ids has to survive for the set of orders
        // below.
        std::vector<int32_t> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "every bot once";
        orders.insert(ids);
    }
    // Two shuffles may happen to agree, so the test asks for more than one distinct order among
    // the five, not for five.
    EXPECT_GT(orders.size(), 1u);
    EXPECT_EQ(bots.getIds(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "the table keeps its order";
}

}  // namespace
