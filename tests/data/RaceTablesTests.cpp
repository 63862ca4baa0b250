// The race tables: the race row's missions and entrance rules, the chapter finders and
// mission counts, the league draw, gold shares, story-event scripts, road paths, gauge tops
// and the daily refresh price.
#include "data/MapTable.h"
#include "data/RaceDailyTable.h"
#include "data/RaceEventTable.h"
#include "data/RaceGoldRewardRateTable.h"
#include "data/RaceSettingTable.h"
#include "data/RaceTable.h"

#include "engine/core/Random.h"

#include "tests/data/TableRegistryTest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Rows are built as text, mostly through RaceLine, and read back by the same helpers as in the
// other table tests, so what is checked is the path from a line of text to a finder's answer.
// Several tests write rows out of id order or repeat a key on purpose, to show which row wins.
// Where a lookup is meant to fail, the test also looks at errors(), because some failures are
// logged and others just give 0 or null.
class RaceTablesTest : public data_tests::TableRegistryTest {};

// Holds the parts of a race row that tests vary, with defaults that make a valid row. The car
// types and grades are comma lists inside one cell, but a mission string carries two tabs and
// fills three cells. A replacement mission has to keep both tabs, or the columns behind it shift.
struct RaceLine {
    int32_t id = 1;
    int32_t raceType = 1;
    int32_t chapterId = 1;
    std::string carTypes = "1,2";
    std::string maxGrades = "5";
    std::string mission1 = "3\t1.5\t0";
    std::string mission2 = "4\t2\t0.25";

    // One race line: the id and its 31 cells.
    std::string text() const {
        // The cells add up as 3 leading ones, 5 fixed, 2 lists, the score, 6 for the two missions
        // and 15 at the end, 32 with the id. A new column must be added here at its place and in
        // the expected count.
        return std::to_string(id) + "\t" + std::to_string(raceType) + "\t" + std::to_string(chapterId) +
               "\t2\t7\t301\t11\t21\t" + carTypes + "\t" + maxGrades + "\t1500\t" + mission1 + "\t" + mission2 +
               "\t41\t42\t1000\t50\t60\t70\t8\t901\t902\t903\t2\t0\t5\t0.75\t1";
    }
};

// ---- the race row ----

TEST_F(RaceTablesTest, MissionsAreKeptOnlyWithAnIdOfOneOrMore) {
    struct Case {
        const char* mission1;
        const char* mission2;
        std::vector<int32_t> ids;
    };
    // Only the id decides: mission 1 with both values 0 is kept, while -2 with values 1 and 1 is
    // dropped. The kept ones close up, so a lone second mission becomes the first element.
    const Case cases[] = {
        {"3\t1.5\t0", "4\t2\t0.25", {3, 4}},
        {"3\t1.5\t0", "0\t2\t0.25", {3}},
        {"0\t1.5\t0", "4\t2\t0.25", {4}},
        {"0\t0\t0", "0\t0\t0", {}},
        {"-2\t1\t1", "1\t0\t0", {1}},
    };
    for (const Case& c : cases) {
        RaceLine line;
        line.mission1 = c.mission1;
        line.mission2 = c.mission2;
        int32_t read = 0;
        const auto row = parseRow<RaceRow>(line.text(), &read);
        EXPECT_EQ(read, 32) << "31 cells after the id";
        std::vector<int32_t> ids;
        for (const auto& mission : row.missionEnumerator()) ids.push_back(mission.id);
        EXPECT_EQ(ids, c.ids) << c.mission1 << " / " << c.mission2;
        EXPECT_EQ(row.missionCount(), static_cast<int32_t>(c.ids.size()));
        // The columns after the missions are still in place.
        EXPECT_EQ(row.regionRewardId(), 41);
        EXPECT_EQ(row.roadDrivingDirection(), eRoadDrivingDirection::Backward);
        EXPECT_TRUE(row.isFirst());
        EXPECT_FALSE(row.isLast());
        EXPECT_FLOAT_EQ(row.aiNormalCreateProbability(), 0.75f);
        EXPECT_TRUE(row.isShowEndRaceAds());
    }
    // The default line keeps both missions, which allows indexing 0 and 1 below; the ASSERT guards
    // that before the elements are read.
    const auto row = parseRow<RaceRow>(RaceLine{}.text());
    ASSERT_EQ(row.missionCount(), 2);
    EXPECT_EQ(row.missionEnumerator()[0].value01.toString(), "1.5");
    EXPECT_EQ(row.missionEnumerator()[1].value02.toString(), "0.25");
    EXPECT_EQ(row.bestRankScore(), 1500);
    EXPECT_EQ(row.raceEventId(), 8);
}

TEST_F(RaceTablesTest, EntranceGradeListsAdmitOneGradeOrAnInclusiveRange) {
    struct Case {
        const char* grades;
        std::set<int32_t> admitted;  // among max grades 0 to 8
    };
    // Two entries are the ends of a range, so "4,6" admits 5 as well. Ends in the wrong order are
    // not swapped: "6,4" admits nothing.
    const Case cases[] = {
        {"5", {5}},
        {"4,6", {4, 5, 6}},
        {"6,4", {}},
        {"3,4,6", {3, 4}},  // entries after the second are ignored
        {"", {}},           // an empty cell reads as no list and admits none
    };
    for (const Case& c : cases) {
        RaceLine line;
        line.maxGrades = c.grades;
        const auto row = parseRow<RaceRow>(line.text());
        // Grades 0 to 8 reach beyond the lists on both sides, so a range that admits too much
        // fails as well as one that admits too little.
        for (int32_t grade = 0; grade <= 8; ++grade) {
            EXPECT_EQ(row.isEnableEntranceCarMaxGrade(grade), c.admitted.contains(grade))
                << "list \"" << c.grades << "\", max grade " << grade;
        }
    }
}

TEST_F(RaceTablesTest, EntranceCarTypesAreBoundsChecked) {
    RaceLine line;
    // Unlike the grades, car types are separate values and not a range: this list admits its two
    // entries, and index 1 gives the second of them.
    line.carTypes = "2,4";
    const auto row = parseRow<RaceRow>(line.text());
    EXPECT_FALSE(row.isEnableEntranceCarType(eCar::Casual));
    EXPECT_TRUE(row.isEnableEntranceCarType(eCar::Classic));
    EXPECT_TRUE(row.isEnableEntranceCarType(eCar::Sports));
    EXPECT_EQ(row.getEntranceCarType(1), eCar::Sports);
    // Nothing may be logged up to here, so the two errors counted below belong to the two bad
    // indexes, 2 just past the end and -1 before the start.
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(static_cast<int32_t>(row.getEntranceCarType(2)), 0);
    EXPECT_EQ(static_cast<int32_t>(row.getEntranceCarType(-1)), 0);
    EXPECT_EQ(errors().size(), 2u);
}

// ---- the race table ----

TEST_F(RaceTablesTest, ChapterFindersAndMissionCountsLeaveOutChapterZero) {
    // id, race type, chapter, missions (two, one or none)
    struct Race {
        int32_t id;
        int32_t raceType;
        int32_t chapterId;
        int32_t missions;
    };
    // Chapter 1 is written as 12, 10, 11 to tell file order from id order. The races outside the
    // campaign share chapter 0 and hold 2+2+1+2+2 missions, 9 in all.
    const Race races[] = {
        {12, 1, 1, 2}, {10, 1, 1, 1}, {11, 1, 1, 0}, {20, 1, 2, 2}, {30, 1, 3, 1}, {40, 1, 4, 2},
        {50, 2, 0, 2}, {51, 5, 0, 2}, {52, 5, 0, 1}, {53, 999, 0, 2}, {54, 6, 0, 2},
    };
    std::string rows;
    for (const Race& race : races) {
        RaceLine line;
        line.id = race.id;
        line.raceType = race.raceType;
        line.chapterId = race.chapterId;
        // A mission with id 0 is dropped on reading, so 1 leaves the first mission and 0, which
        // passes both tests, leaves none.
        if (race.missions < 2) line.mission2 = "0\t0\t0";
        if (race.missions < 1) line.mission1 = "0\t0\t0";
        rows += line.text() + "\n";
    }
    RaceTable table;
    loadTable(table, rows);
    ASSERT_EQ(table.rowCount(), 11);

    struct CountCase {
        int32_t chapter;
        int32_t missionCount;
        int32_t totalUpTo;
    };
    // The total runs from chapter 1, so the 9 missions of chapter 0 stay out: 3, then 3+2=5, 5+1=6
    // and 6+2=8. Chapter 5 has no races and leaves the total at 8.
    const CountCase counts[] = {{0, 9, 0}, {1, 3, 3}, {2, 2, 5}, {3, 1, 6}, {4, 2, 8}, {5, 0, 8}};
    for (const CountCase& c : counts) {
        EXPECT_EQ(table.calcMissionCount(c.chapter), c.missionCount) << "chapter " << c.chapter;
        EXPECT_EQ(table.calcTotalMissionCount(c.chapter), c.totalUpTo) << "chapters 1 to " << c.chapter;
    }

    std::vector<int32_t> ids;
    // The rows of a chapter come back sorted by id, although they were loaded as 12, 10, 11. That
    // is also why the first race of the chapter is 10 and not 12.
    for (const RaceRow* row : table.findRowsByChapter(1)) ids.push_back(row->id());
    EXPECT_EQ(ids, (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(table.findRowIdsByChapter(1), (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(table.getFirstRaceIdInChapter(1), 10);
    // An unknown chapter answers in three ways that callers have to tell apart: an empty list of
    // rows, no value at all for the ids, and 0 for the first race.
    EXPECT_TRUE(table.findRowsByChapter(7).empty());
    EXPECT_FALSE(table.findRowIdsByChapter(7).has_value());
    EXPECT_EQ(table.getFirstRaceIdInChapter(7), 0);

    ids.clear();
    for (const RaceRow* row : table.findRows(eRaceType::Campaign)) ids.push_back(row->id());
    EXPECT_EQ(ids, (std::vector<int32_t>{12, 10, 11, 20, 30, 40})) << "file order";
    EXPECT_TRUE(table.findRows(eRaceType::CarCard).empty());
    ASSERT_NE(table.findTutorialRow(), nullptr);
    EXPECT_EQ(table.findTutorialRow()->id(), 53);
    // Races 51 and 50 both lie in chapter 0 and differ in race type, 5 against 2, so the chapter
    // does not decide whether a race is a multiplayer one.
    EXPECT_TRUE(table.findRowLinq([](const RaceRow& r) { return r.id() == 51; })->isMulti());
    EXPECT_FALSE(table.findRowLinq([](const RaceRow& r) { return r.id() == 50; })->isMulti());

    // The league draw: only races of the mode, each of them in time.
    engine::Random::seed(5);
    std::set<int32_t> beginner;
    // Two races fit the mode, and 200 draws make it practically certain that both turn up;
    // comparing the whole set also shows that no other race does.
    for (int32_t n = 0; n < 200; ++n) beginner.insert(table.findRandMultiRowId(eRaceMultiType::Beginner));
    EXPECT_EQ(beginner, (std::set<int32_t>{51, 52}));
    // Race 54 is the sole one of type 6, so a single draw is enough here.
    EXPECT_EQ(table.findRandMultiRowId(eRaceMultiType::Pro), 54);
    EXPECT_EQ(table.findRandMultiRowId(eRaceMultiType::None), 0);
    EXPECT_TRUE(errors().empty());

    // The default line is a campaign race, so the draw has nothing to choose from and must give 0
    // instead of indexing an empty list.
    RaceTable noLeague;
    loadTable(noLeague, RaceLine{}.text() + "\n");
    EXPECT_EQ(noLeague.findRandMultiRowId(eRaceMultiType::Beginner), 0);
}

// ---- gold shares ----

TEST_F(RaceTablesTest, GoldSharesTruncateTowardZero) {
    RaceGoldRewardRateTable table;
    // The third row repeats rank 1 with shares of 0.9, which would stand out in the results if a
    // later row replaced the first.
    loadTable(table, "1\t1\t0.35\t0.15\t0.1\t0\n"
                     "2\t2\t0.2\t0.33\t0.05\t0.01\n"
                     "3\t1\t0.9\t0.9\t0.9\t0.9\n");
    const RaceGoldRewardRateRow* first = table.findRow(1);
    const RaceGoldRewardRateRow* second = table.findRow(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->id(), 1) << "the first row of the rank";
    EXPECT_EQ(table.findRow(4), nullptr);

    struct Case {
        const RaceGoldRewardRateRow* row;
        int32_t gold;
        int32_t race;
        int32_t perfect;
        int32_t good;
        int32_t miss;
    };
    // Rank 2 with 99 gold gives 19.8, 32.67, 4.95 and 0.99, cut to 19, 32, 4 and 0. For -101 the
    // race share is -35.35 and becomes -35, where rounding down would give -36.
    const Case cases[] = {
        {first, 101, 35, 15, 10, 0},
        {first, 1000, 350, 150, 100, 0},
        {second, 1000, 200, 330, 50, 10},
        {second, 99, 19, 32, 4, 0},
        {second, 0, 0, 0, 0, 0},
        {first, -101, -35, -15, -10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.row->getRace(c.gold), c.race) << "rank " << c.row->rank() << ", gold " << c.gold;
        EXPECT_EQ(c.row->getStart(c.gold, eStartRpmResult::Perfect), c.perfect) << c.gold;
        EXPECT_EQ(c.row->getStart(c.gold, eStartRpmResult::Good), c.good) << c.gold;
        EXPECT_EQ(c.row->getStart(c.gold, eStartRpmResult::Miss), c.miss) << c.gold;
        // The value 3 is none of the three start results, and it pays 0 even for rank 2, whose
        // miss share is not 0.
        EXPECT_EQ(c.row->getStart(c.gold, static_cast<eStartRpmResult>(3)), 0) << c.gold;
    }
}

// ---- events, maps, settings, daily races ----

TEST_F(RaceTablesTest, StoryEventScriptsSkipEmptyCellsAndAreBoundsChecked) {
    struct Case {
        const char* scripts;
        std::vector<int32_t> expected;
    };
    // Zero, negative and unreadable cells are left out and the others close up in order: -1, 3, x,
    // 4 becomes 3 at index 0 and 4 at index 1.
    const Case cases[] = {
        {"10\t11\t0\t12", {10, 11, 12}},
        {"0\t0\t0\t0", {}},
        {"5\t6\t7\t8", {5, 6, 7, 8}},
        {"-1\t3\tx\t4", {3, 4}},
    };
    for (const Case& c : cases) {
        const auto row = parseRow<RaceEventRow>(std::string("1\t101\t102\t103\t") + c.scripts);
        EXPECT_EQ(row.characterNameId(), 103);
        // This has to stop the test on a mismatch, because the loop below uses the row's count to
        // index the expected list.
        ASSERT_EQ(row.scriptCount(), static_cast<int32_t>(c.expected.size())) << c.scripts;
        for (int32_t n = 0; n < row.scriptCount(); ++n) EXPECT_EQ(row.getScript(n), c.expected[static_cast<size_t>(n)]);
    }
    clearLogs();
    const auto row = parseRow<RaceEventRow>("1\t101\t102\t103\t10\t11\t0\t12");
    // Index 3 is out of range although the row had four script cells: the 0 was dropped, so valid
    // indexes end at 2.
    EXPECT_EQ(row.getScript(3), 0);
    EXPECT_EQ(row.getScript(-1), 0);
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(RaceTablesTest, RoadPathsGaugeTopsAndRefreshPrices) {
    const auto map = parseRow<MapRow>("1\t500\t601\t602");
    EXPECT_EQ(map.getRoadPathId(eRoadDrivingDirection::Backward), 602);
    // Only Backward takes the second path; other values, even ones like 3 and -1, fall back to the
    // first.
    for (int32_t direction : {0, 1, 3, -1}) {
        EXPECT_EQ(map.getRoadPathId(static_cast<eRoadDrivingDirection>(direction)), 601) << direction;
    }

    const auto setting = parseRow<RaceSettingRow>("1\t300\t200\t150\t100\t2\t5\t0.5\t10");
    struct StatCase {
        int32_t stat;
        int32_t top;
    };
    // Stats 1 to 4 pick the first four cells after the id in their order, and the neighbours 0 and
    // 5 give 0.
    for (const StatCase& c : {StatCase{1, 300}, StatCase{2, 200}, StatCase{3, 150}, StatCase{4, 100}, StatCase{0, 0},
                              StatCase{5, 0}}) {
        EXPECT_EQ(setting.getMaxUIStat(static_cast<eStat>(c.stat)), c.top) << "stat " << c.stat;
    }
    EXPECT_EQ(setting.raceCountShowTip(), 10);

    RaceDailyTable daily;
    // After the id come race type, grade and price. Rows 1 and 4 share type 2 and grade 5, and the
    // earlier price, 30, must win over 99.
    loadTable(daily, "1\t2\t5\t30\n2\t3\t5\t40\n3\t2\t6\t50\n4\t2\t5\t99\n");
    EXPECT_EQ(daily.findRefreshCash(eRaceType::Gold, eCarGrade::A), 30);
    EXPECT_EQ(daily.findRefreshCash(eRaceType::Material, eCarGrade::A), 40);
    EXPECT_EQ(daily.findRefreshCash(eRaceType::Gold, eCarGrade::S), 50);
    // Checked before the failing lookup, so that the one line expected after it can come from
    // nowhere else.
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(daily.findRefreshCash(eRaceType::CarCard, eCarGrade::B), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed findRefreshCash CarCard, B"});
}

TEST_F(RaceTablesTest, RaceTablesLoadThroughTheRegistry) {
    // The default race line names map 7 and driving direction 2, so following the race to its map
    // ends at the backward path, 602.
    loadRegistry({{"RaceTable", RaceLine{}.text() + "\n"}, {"MapTable", "7\t500\t601\t602\n"}});
    const RaceRow* race = registry().getRow<RaceRow>(eTable::Race, 1);
    ASSERT_NE(race, nullptr);
    const MapRow* map = registry().getRow<MapRow>(eTable::Map, race->mapId());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getRoadPathId(race->roadDrivingDirection()), 602);
}

}  // namespace
