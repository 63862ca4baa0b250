// The mission, player, game-setting, sound, start-rpm and tutorial tables: the rows' columns
// and value cells, the clear-reward ranges with an open end and in file order, the tutorial's
// first and last steps and the level lookup.
#include "data/AchievementsTable.h"
#include "data/DailyMissionClearRewardTable.h"
#include "data/DailyMissionTable.h"
#include "data/GameSettingTable.h"
#include "data/MissionTable.h"
#include "data/PlayerTable.h"
#include "data/SoundTable.h"
#include "data/StartRpmTable.h"
#include "data/TutorialSettingTable.h"
#include "data/TutorialTable.h"

#include "tests/data/TableRegistryTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using KorvaneHelper::Decimal;
using KorvaneHelper::IdCount;
using KorvaneHelper::IdValueD2;

namespace {

// Each test hands tab-separated text to parseRow for a single row, or to loadTable and
// loadRegistry for whole tables, and then compares the getters and finders with expected values.
// parseRow can give back through its second argument how many cells were read, so a column added
// to or dropped from a row shows up as a wrong count even when the getters still agree. The
// complaints of the readers are collected in errors(). The fixture adds no state of its own to its
// base.
class MissionTablesTest : public data_tests::TableRegistryTest {};

// ---- the clear reward ----

TEST_F(MissionTablesTest, AClearRewardRangeHoldsBothEndsAndAMaximumOfMinusOneIsOpen) {
    struct Case {
        const char* range;
        int32_t count;
        bool expected;
    };
    const Case cases[] = {
        {"10,-1", 10, true}, {"10,-1", 1000, true}, {"10,-1", 9, false},
        {"0,5", 0, true},    {"0,5", 5, true},      {"0,5", 6, false},   {"0,5", -1, false},
        {"3", 3, true},      {"3", 4, false},  // one value is both ends
        {"-1,-1", -1, true}, {"-1,-1", 7, true},
    };
    for (const Case& c : cases) {
        int32_t read = 0;
        // The range sits between the car id and the reward id. Reading 55 behind it shows that a
        // single value, a pair and a negative pair each take exactly one cell.
        const auto row = parseRow<DailyMissionClearRewardRow>(std::string("1\t2001\t") + c.range + "\t55", &read);
        EXPECT_EQ(read, 4);
        EXPECT_EQ(row.targetCarItemId(), 2001);
        EXPECT_EQ(row.rewardId(), 55);
        EXPECT_EQ(row.isInTergetCarExp(c.count), c.expected) << c.range << " holds " << c.count;
    }
}

// The ids run 5, 2, 3 so that file order and id order disagree. Count 20 lies in both "20,-1" and
// "5,30", and the row written first gives 503; count 9 lies in "0,9" and "5,30" and gives 501.
TEST_F(MissionTablesTest, TheClearRewardIsTheFirstRowInFileOrderHoldingTheCount) {
    DailyMissionClearRewardTable table;
    loadTable(table,
              "5\t2001\t20,-1\t503\n"
              "2\t2001\t0,9\t501\n"
              "3\t2001\t5,30\t502\n");  // overlaps both others
    // The count -1 has the same value as the open-end marker but must not match through it: the
    // lowest start here is 0, so the result is 0 for no row.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 501}, {9, 501}, {10, 502}, {19, 502}, {20, 503}, {30, 503}, {500, 503}, {-1, 0},
    };
    for (const auto& [count, reward] : cases) EXPECT_EQ(table.findRewardId(count), reward) << count;

    // The table above has an open range, so no high count can miss there. This one stops at 3,
    // which lets 4 show a miss above the top.
    DailyMissionClearRewardTable closed;
    loadTable(closed, "1\t2001\t1,3\t601\n");
    EXPECT_EQ(closed.findRewardId(4), 0) << "no row holds it";
}

// ---- the tutorial ----

TEST_F(MissionTablesTest, TheTutorialsStartAndEndAreTheLastRowsWithoutPreviousOrNext) {
    struct Case {
        const char* rows;  // id, prev, next
        int32_t start;
        int32_t end;
    };
    // With two rows that have no previous id, 1 and 7, the later one becomes the start. In "1 1
    // 2|2 1 3" neither link is 0 in either row, so both results stay 0, while the lone row 9 is
    // start and end at once.
    const Case cases[] = {
        {"1 0 2|2 1 0", 1, 2},
        {"1 0 2|2 1 0|7 0 1", 7, 2},
        {"4 3 5|5 4 0|3 0 4", 3, 5},
        {"1 1 2|2 1 3", 0, 0},
        {"9 0 0", 9, 9},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        std::string text;
        std::string layout = c.rows;
        size_t at = 0;
        // The last piece has no bar after it, so the end of the string closes it; the position
        // then moves one past the size, which ends the loop.
        while (at < layout.size()) {
            size_t bar = layout.find('|', at);
            if (bar == std::string::npos) bar = layout.size();
            int32_t id = 0, prev = 0, next = 0;
            std::sscanf(layout.substr(at, bar - at).c_str(), "%d %d %d", &id, &prev, &next);
            // Seven zeros fill the columns between the id and the links, which puts the previous
            // id in the ninth cell and the next id in the tenth.
            text += std::to_string(id) + "\t0\t0\t0\t0\t0\t0\t0\t" + std::to_string(prev) + "\t" + std::to_string(next) + "\n";
            at = bar + 1;
        }
        TutorialTable table;
        loadTable(table, text);
        // No case expects -1, so a findStartEnd that left its arguments untouched would fail even
        // where 0 is the right answer.
        int32_t start = -1, end = -1;
        table.findStartEnd(start, end);
        EXPECT_EQ(start, c.start) << c.rows;
        EXPECT_EQ(end, c.end) << c.rows;
    }
}

TEST_F(MissionTablesTest, TheTutorialRowReadsItsColumnsInOrder) {
    int32_t read = 0;
    // The cells differ from one another except for the completion type and the skip flag, both 1,
    // so nearly any swap of columns changes a checked value.
    const auto row = parseRow<TutorialRow>("3\t101\t102\t103\t1\t104\t1\t105\t2\t4", &read);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(read, 10);
    EXPECT_EQ(row.descriptionTitleId(), 101);
    EXPECT_EQ(row.descriptionTitleBodyId(), 102);
    EXPECT_EQ(row.expandResId(), 103);
    EXPECT_EQ(row.completeType(), eTutorialCompleteType::OpenMsgBox);
    EXPECT_EQ(row.completeStringId(), 104);
    EXPECT_TRUE(row.isSkip());
    EXPECT_EQ(row.firebaseEventId(), 105);
    EXPECT_EQ(row.prevId(), 2);
    EXPECT_EQ(row.nextId(), 4);
    EXPECT_FALSE(row.isFirst());
    // The previous id is 0 here and 2 in the row above, and the expected answer flips with it.
    EXPECT_TRUE(parseRow<TutorialRow>("1\t0\t0\t0\t2\t0\t0\t0\t0\t2").isFirst());

    const auto setting = parseRow<TutorialSettingRow>("1\t900\t7");
    EXPECT_EQ(setting.raceId(), 900);
    EXPECT_EQ(setting.raceCarId(), 7);
}

// ---- the player levels ----

TEST_F(MissionTablesTest, GetRowByLevelGivesTheFirstRowOfTheLevelInFileOrder) {
    PlayerTable table;
    // id, level, max exp, reward, next
    loadTable(table,
              "3\t3\t300\t13\t4\n"
              "1\t1\t100\t11\t2\n"
              "2\t2\t200\t12\t3\n"
              "9\t2\t999\t19\t0\n");  // a second row of level 2, later in the file
    // Levels 4 and 0 have no row; the null pointer is turned into 0, an id that no row of this
    // table uses.
    const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 0}, {0, 0}};
    for (const auto& [level, id] : cases) {
        const PlayerRow* row = table.getRowByLevel(level);
        EXPECT_EQ(row ? row->id() : 0, id) << level;
    }
    const PlayerRow* top = table.getRow(3);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->maxExp(), 300);
    EXPECT_EQ(top->rewardId(), 13);
    EXPECT_EQ(top->nextId(), 4);
}

TEST_F(MissionTablesTest, TheRegistryReadsTheUserMaxExpByIdAndTheLevelRowByLevel) {
    // Id and level differ in the second row, 2 against 5, so a lookup in the wrong column is
    // caught: 2 gives 250 as an id but no row as a level.
    loadRegistry({{"PlayerTable", "1\t1\t100\t0\t2\n2\t5\t250\t0\t0\n"}});
    const auto* players = registry().getTable<PlayerTable>(eTable::Player);
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(registry().getUserMaxExp(2), 250) << "by the row id";
    EXPECT_EQ(players->getRowByLevel(5)->id(), 2) << "by the level column";
    EXPECT_EQ(players->getRowByLevel(2), nullptr);
}

// ---- the other rows ----

TEST_F(MissionTablesTest, TheValueRowsReadTheirCellsInOrder) {
    int32_t read = 0;
    const auto setting = parseRow<GameSettingRow>("1\t5000\t100\t3\t4001,2\t14400\t3", &read);
    EXPECT_EQ(read, 7);
    EXPECT_EQ(setting.defaultGold(), 5000);
    EXPECT_EQ(setting.defaultCash(), 100);
    EXPECT_EQ(setting.defaultCarId(), 3);
    EXPECT_EQ(setting.defaultPartsItem(), (IdCount{4001, 2}));
    EXPECT_EQ(setting.timeReset(), 14400);
    EXPECT_EQ(setting.freeOilChargeCount(), 3);

    const auto daily = parseRow<DailyMissionRow>("4\t10\t3\t1.5\t20\t77\t1", &read);
    EXPECT_EQ(read, 7);
    EXPECT_EQ(daily.userLevelMin(), 10);
    // The id and its two decimals take three cells of their own, unlike the comma pair 4001,2
    // above, which shares one.
    EXPECT_EQ(daily.idValue2(), (IdValueD2{3, Decimal::parse("1.5"), Decimal::parse("20")}));
    EXPECT_EQ(daily.rewardId(), 77);
    EXPECT_TRUE(daily.isActive());

    const auto achievement = parseRow<AchievementsRow>("8\t19\t0.25\t0\t88\t9", &read);
    EXPECT_EQ(read, 6);
    EXPECT_EQ(achievement.idValue2().id, 19);
    EXPECT_EQ(achievement.idValue2().value01.toString(), "0.25");
    EXPECT_EQ(achievement.rewardId(), 88);
    EXPECT_EQ(achievement.nextId(), 9);

    const auto mission = parseRow<MissionRow>("19\t15\t3019", &read);
    EXPECT_EQ(read, 3);
    // The first cell is itself the mission type: 19 is the row's key and the enum value.
    EXPECT_EQ(mission.missionType(), eMission::UpgardeParts);
    EXPECT_EQ(mission.missionStringId(), 3019);

    const auto sound = parseRow<SoundRow>("12\t5012\t1\t0.755", &read);
    EXPECT_EQ(read, 4);
    EXPECT_EQ(sound.resourceId(), 5012);
    EXPECT_TRUE(sound.isLoop());
    // 0.755 is cut, not rounded, to two decimals; rounding could give 0.76.
    EXPECT_FLOAT_EQ(sound.volume(), 0.75f) << "cut to hundredths";
    EXPECT_TRUE(errors().empty());
}

TEST_F(MissionTablesTest, StartRpmAreasAreTwoUncutFloatsAndAnyOtherCountIsReported) {
    int32_t read = 0;
    const auto row = parseRow<StartRpmRow>("1\t0.555,0.9\t0.7,0.805", &read);
    EXPECT_EQ(read, 3);
    EXPECT_TRUE(errors().empty());
    EXPECT_FLOAT_EQ(row.goodArea().start, 0.555f) << "not cut to hundredths";
    EXPECT_FLOAT_EQ(row.goodArea().end, 0.9f);
    EXPECT_FLOAT_EQ(row.perfectArea().start, 0.7f);
    EXPECT_FLOAT_EQ(row.perfectArea().end, 0.805f);

    for (const char* cell : {"0.5", "0.1,0.2,0.3"}) {
        // Without this the report about "0.5" would still be in the list and satisfy the check for
        // the three-value cell.
        clearLogs();
        const auto bad = parseRow<StartRpmRow>(std::string("2\t") + cell + "\t0.7,0.8");
        bool reported = false;
        for (const std::string& line : errors()) reported = reported || line.find("Invalid fRange values count") != std::string::npos;
        EXPECT_TRUE(reported) << cell;
        EXPECT_FLOAT_EQ(bad.perfectArea().start, 0.7f) << "the next cell is still read";
    }
}

}  // namespace
