// The content check against a small fixture: a self-consistent set of plain tables that passes,
// and the same set with one fault at a time, each of which must give exactly the one problem
// that names it. Also the name listings that the check relies on, against their enumerations.
#include "tests/support/Repository.h"
#include "tools/ContentCheck.h"

#include "game/SoundIds.h"
#include "data/GameSettings.h"
#include "data/eResource.h"

#include "foundation/LanguageHelper.h"
#include "foundation/SystemHelper.h"

#include "tests/data/DataTableTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tools_tests {

using Tables = std::map<std::string, std::string>;  // asset stem ("CarTable") -> rows

// Passed to ContentCheck::check as the size of a league room. The fixture builds to it: each point
// group has ranks 1 to 4, and there are 3 bots, because one of the 4 seats is the player's. The
// expected messages spell out 4 and 3, so they change along with it.
constexpr int32_t kRoomSize = 4;  // the league room of the check

// One row: the cells joined by TAB.
std::string line(std::initializer_list<std::string> cells) {
    std::string out;
    for (const std::string& cell : cells) {
        // The TAB goes in once something has been written, so the first cell must not be empty:
        // {"", "a"} would come out as "a" without its TAB. Rows here start with their id, which
        // keeps to that. Later cells may be empty.
        if (!out.empty()) out += '\t';
        out += cell;
    }
    // Each row ends its own line, so rows can be joined with + or += and replaceLine can take one
    // out whole.
    return out + "\n";
}

// The smallest content that passes every rule: one car with its card, exp group, slots, start
// areas and customs; a card pack and a random item with their draws; the first campaign race
// and the tutorial race; two player levels; the free card pack and a package for every day;
// every resource, sound and tutorial step that code names. Every text is string 1, every
// sprite resource 1, every reward reward 1.
Tables fixture() {
    Tables t;
    // A reference into a std::map stays valid while other keys are added, so the later t[...]
    // lines do not disturb it.
    std::string& strings = t["StringTable"];
    strings = "1\tname";
    // One text column fewer than the enumeration has values. With three values the row is "1,
    // name, Text, Text": four cells, the number the row class reads. Writing k + 1 < size rather
    // than k < size - 1 keeps the unsigned arithmetic from wrapping at 0.
    for (size_t k = 0; k + 1 < KorvaneHelper::SystemHelper::getEnumValues<KorvaneHelper::eLanguage>().size(); ++k) {
        strings += "\tText";
    }
    strings += "\n";

    // The resource rows below give path 1. Without this row they would all point at a missing
    // folder.
    t["PathTable"] = line({"1", "UI"});
    // The file name of each row is the member's own name, which the check compares with it. The
    // rows follow the listing, so a new member of eResource gets its row here with no edit.
    for (const auto& [value, name] : KorvaneHelper::EnumList<eResource>::items) {
        if (value != eResource::None)
            t["ResourceTable"] += line({std::to_string(static_cast<int32_t>(value)), std::string(name), "1", "0"});
    }
    // The sound ids come from three places: both enumerations, without None, and the race sounds
    // that ContentCheck lists itself. All the rows are alike but for the id.
    const auto sound = [&](int32_t id) { t["SoundTable"] += line({std::to_string(id), "1", "0", "1"}); };
    for (const auto& [value, name] : KorvaneHelper::EnumList<eBgm>::items) {
        if (value != eBgm::None) sound(static_cast<int32_t>(value));
    }
    for (const auto& [value, name] : KorvaneHelper::EnumList<eSfx>::items) {
        if (value != eSfx::None) sound(static_cast<int32_t>(value));
    }
    for (const auto& [id, name] : ContentCheck::raceSoundIds()) sound(id);
    // The steps come from the check's own list, so the fixture keeps up with it. The fault test
    // removes step 9 to show that each listed step is looked up.
    for (const auto& [id, name] : ContentCheck::tutorialIds()) {
        t["TutorialTable"] += line({std::to_string(id), "1", "1", "0", "0", "0", "0", "0", "0", "0"});
    }

    // id, name, main type, sub type, stack, grade, sprite, big sprite, unlock level
    t["ItemTable"] = line({"1", "1", "6", "1", "1", "0", "1", "0", "1"}) +      // gold
                     line({"101", "1", "1", "1", "0", "3", "1", "0", "1"}) +    // the car
                     line({"201", "1", "2", "1", "1", "3", "1", "0", "1"}) +    // its card
                     line({"301", "1", "3", "1", "1", "1", "1", "0", "1"}) +    // a part
                     line({"7001", "1", "7", "1", "1", "0", "1", "0", "1"}) +   // the free card pack
                     line({"10001", "1", "10", "1", "1", "0", "1", "0", "1"});  // a random item
    // Car 101 has type 1, top grade 3 and card item 201. Its speed stat is 100: times the
    // fixture's realMaxSpeedWeight of 0.25 that gives a top speed of 25, within the allowed 20 to
    // 80. The third stat cell after the speed, counting the speed as the first, is the cornering
    // that a later test sets to 0.
    t["CarTable"] = line({"101", "1",  "3",  "201", "1",  "5",  "1", "1", "1", "3", "100", "50",
                          "50",  "50", "10", "10",  "10", "10", "1", "1", "1", "1", "1",   "1"});
    // The second cell is the group that car 101 refers to. The fault test moves this single row to
    // group 2, which leaves the car's group 1 without any row.
    t["Car_ExpTable"] = line({"1", "1", "3", "3", "10", "5", "1", "1"});
    t["Special_Parts_EquipTable"] = line({"1", "1", "1", "0", "0", "0"});
    t["Start_RpmTable"] = line({"1", "0.1,0.2", "0.3,0.4"});
    t["CustomTable"] = line({"1", "1", "3", "#FFFFFF", "0", "0", "0"});

    t["ChapterTable"] = line({"1", "1", "1", "0", "1", "1", "0", "0"});
    t["MapTable"] = line({"1", "1", "1", "1"});
    t["MissionTable"] = line({"1", "1", "1"});
    // The reward pays item 1, the gold of the item table. Giving it item 55 is one of the faults
    // below.
    t["Item_RewardTable"] = line({"1", "1", "10"});
    // id, type, chapter, stage, map, mode name, rival, extra group, car types, grades, best
    // rank, two missions, region reward, mission reward, four golds and exps, event, three
    // track files, direction, previous, next, traffic chance, ads
    t["RaceTable"] = line({"1", "1", "1", "1",   "1",  "1", "1", "0", "1", "3", "0", "1", "1", "0", "0", "0",
                           "0", "0", "1", "100", "10", "5", "5", "0", "1", "1", "1", "1", "0", "0", "0", "0"}) +
                     line({"900", "999", "0", "0", "1", "1", "0", "0", "1", "3", "0", "0", "0", "0", "0", "0",
                           "0",   "1",   "0", "0", "0", "0", "0", "0", "1", "1", "1", "1", "0", "0", "0", "0"});
    t["AI_BattleTable"] = line({"1", "101", "1", "0", "3", "1", "1", "1", "1", "1", "1", "1"});
    // An obstacle, which has no effect, and a nitro can.
    t["Race_ObjectTable"] =
        line({"1", "1", "1", "0", "0", "0", "0", "212", "0"}) + line({"2", "2", "1", "1", "20", "0", "0", "218", "1"});
    t["AI_Battle_DifficultyTable"] = line({"1", "30", "0.3", "0.2", "0.5", "0.3", "0.1", "0.5", "0.4"});
    // The daily races, two of each kind (gold 2, material 3, car card 4) and grade (3 to 6), race
    // ids kind x 10 + grade and kind x 100 + grade, with the refresh price of each kind and
    // grade; a race of each league mode.
    const auto otherRace = [](int32_t id, int32_t type, int32_t grade) {
        // The same 32 cells as the campaign row, with only the id, the type and the entrance grade
        // varying. Chapter, stage, rival and missions are 0, so these races need little beyond map
        // 1 and no second racer's gold share.
        return line({std::to_string(id), std::to_string(type), "0", "0", "1", "1", "0", "0", "1", std::to_string(grade),
                     "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "1", "1", "1", "0",
                     "0", "0", "0"});
    };
    // The refresh prices are numbered 1 to 12 in loop order, so row 1 is type 2 with grade 3, the
    // (Gold, C) row that a fault below removes.
    int32_t dailyRow = 1;
    for (int32_t type = 2; type <= 4; ++type) {
        for (int32_t grade = 3; grade <= 6; ++grade) {
            // Two races per type and grade are the least the check accepts. Type 2 with grade 6
            // gives races 26 and 206, and type 4 with grade 3 gives 43 and 403. The ids of the 24
            // races do not meet each other or the ids 1, 900, 5001 and 6001.
            t["RaceTable"] += otherRace(type * 10 + grade, type, grade) + otherRace(type * 100 + grade, type, grade);
            t["Race_DailyTable"] +=
                line({std::to_string(dailyRow++), std::to_string(type), std::to_string(grade), "10"});
        }
    }
    // Type 6 is the race type of the Pro league mode: without race 6001 the check reports that
    // there is no MultiPro race.
    t["RaceTable"] += otherRace(5001, 5, 3) + otherRace(6001, 6, 4);
    // Race 1 has a rival: two racers, two gold shares.
    t["Race_Gold_Reward_RateTable"] = line({"1", "1", "1", "0.2", "0.1", "0"}) + line({"2", "2", "0.8", "0.2", "0.1", "0"});
    // Row ids are the league modes, with 2 being Pro. The last cell is the point group, so both
    // groups filled by the next loop are in use.
    t["Race_MultiTable"] = line({"1", "1", "1", "1", "1", "3", "1"}) + line({"2", "1", "1", "1", "1", "4", "2"});
    for (int32_t group = 1; group <= 2; ++group) {
        for (int32_t rank = 1; rank <= kRoomSize; ++rank) {
            // The id is group x 10 + rank, which stays unique while a room holds fewer than 10.
            // Points fall from 40 for rank 1 to 10 for rank 4. Row 24 is group 2, rank 4: removing
            // it leaves the Pro mode short of its last rank.
            t["Multi_PointTable"] += line({std::to_string(group * 10 + rank), std::to_string(group), std::to_string(rank),
                                           std::to_string(50 - 10 * rank)});
        }
    }
    // Starts at 1 and stops before kRoomSize, which gives the 3 computer seats. The key keeps its
    // spelling because check() looks rows up by the asset's stem: under another spelling the rows
    // would be passed over and the table written empty.
    for (int32_t bot = 1; bot < kRoomSize; ++bot) t["Mulit_Bot_NameTable"] += line({std::to_string(bot), "Bot", "1"});

    // The fourth cell is the car given at login. It has to name a real car, and 0 is refused as
    // well.
    t["GameSettingTable"] = line({"1", "3000", "50", "101", "301,1", "14400", "3"});
    // A level's row id equals its level, and its last cell is the next row. Level 1 needs 100
    // experience and leads to 2. Level 2 ends the chain with 0, and therefore may have 0
    // experience.
    t["PlayerTable"] = line({"1", "1", "100", "1", "2"}) + line({"2", "2", "0", "0", "0"});
    // Ties the tutorial to race 900 and car 101, so both must stay in the fixture.
    t["TutorialSettingTable"] = line({"1", "900", "101"});
    // The settings tables hold a single row, which must have id 1 since the game reads that one.
    t["Race_SettingTable"] = line({"1", "300", "150", "150", "150", "2", "3", "5", "10"});
    t["AI_Battle_LaneTable"] = line({"1", "0.35", "2", "5", "150"});
    t["AI_Battle_SettingTable"] = line({"1", "0.7", "0.3", "0.6"});

    // id, category, description, item, counts, stock, price up, sale, price type and value,
    // cool time, level, active, icon
    t["ShopTable"] = line({"90001", "2", "1", "7001", "1,1", "1", "0", "0", "6", "0", "14400", "1", "1", "1"}) +
                     line({"10001", "1", "1", "1", "1,1", "1", "0", "0", "2", "100", "0", "1", "1", "1"});
    t["ShopSettingTable"] = line({"1", "1.1", "3", "3600", "20", "0", "0", "0", "0"});
    // One package covers all seven days, 1 being Monday and 7 Sunday. If a day is dropped from the
    // list, the check names the day that has no default package.
    t["Shop_PackageTable"] = line({"1", "10001", "0", "1,2,3,4,5,6,7", "1", "0", "0"});

    // Card pack 7001 draws from group 1. The draw passes through the tables below: the group's
    // entry names an item, its type row gives the percentage per grade, and the type and grade row
    // gives the count.
    t["Item_CardpackTable"] = line({"7001", "1", "0", "1", "-1"});
    t["Item_Random_RewardTable"] = line({"10001", "1", "2", "1"});
    // Group 1 holds the car card 201 and group 2 the part 301, so the pack and the random item
    // each have something to draw.
    t["Item_RandTable"] = line({"1", "1", "201", "1", "1", "1", "1"}) + line({"2", "2", "301", "1", "1", "1", "1"});
    t["Item_Rand_TypeTable"] =
        line({"1", "1", "2", "0", "0", "100", "0", "0", "0"}) + line({"2", "2", "3", "100", "0", "0", "0", "0", "0"});
    // The cells after the reward type are main type, grade and count. Card 201 is type 2 with
    // grade 3 and part 301 is type 3 with grade 1, both at count 1. If the first row's count
    // becomes 2, no row has a count of at most 1 and the card cannot be handed out.
    t["Item_Type_Grade_RandTable"] = line({"1", "1", "2", "3", "1", "100"}) + line({"2", "1", "3", "1", "1", "100"});
    return t;
}

// The line of `rows` that starts with `start` replaced by `replacement` (removed when that is
// empty); false when there is no such line.
bool replaceLine(std::string& rows, const std::string& start, const std::string& replacement) {
    // Goes from line start to line start, so `start` never matches in the middle of a row. Callers
    // end it with a TAB: "1" alone would also match the row of 101, while "1" and a TAB matches id
    // 1 only. Only the first match is changed.
    size_t at = 0;
    while (at < rows.size()) {
        const size_t end = rows.find('\n', at);
        // The next line starts after the line break. A last line without one ends at the end of
        // the text, which also ends the loop.
        const size_t next = end == std::string::npos ? rows.size() : end + 1;
        // compare cuts the range off at the end of the text, so a last line shorter than `start`
        // is simply no match.
        if (rows.compare(at, start.size(), start) == 0) {
            // The old line goes together with its line break, so a removal leaves no empty line
            // behind. The replacement gets a line break here and must not bring its own at the
            // end. One in the middle is fine: that is how a fault adds a second row.
            rows.replace(at, next - at, replacement.empty() ? "" : replacement + "\n");
            return true;
        }
        at = next;
    }
    // Callers assert on this result. Otherwise a `start` that no longer fits the fixture would
    // leave the tables unchanged, and the test would fail for a misleading reason.
    return false;
}

// The racing-car tuning of the fixture: a ramp curve, the ramp maximum of the fixture car's top
// grade (3) and a speed weight that puts its top speeds between 20 and 80.
constexpr const char* kFixtureSettings = R"({"m_race": {"formula": {
    "acceleration": {"accelerationCurve": [{"time": 0, "value": 0.25, "inTangent": 0, "outTangent": 0},
                                           {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}],
                     "gradeAccelerations": [{"maxCarGrade": 3, "acceleration": 0.9}]},
    "maxSpeed": {"realMaxSpeedWeight": 0.25}},
    "startPositions": [{"LanePositions": [{"laneRatioX": 0, "offsetY": 0}]},
                       {"LanePositions": [{"laneRatioX": -0.5, "offsetY": 0}, {"laneRatioX": 0.5, "offsetY": 0}]}]}})";

// Each test writes a complete set of tables and settings through check() and compares the
// resulting lines. Tests vary the tables, the headers, the debug flag, or the `settings` text,
// which must be set before check() is called.
class ContentCheckTest : public data_tests::DataTableTest {
protected:
    // GameSettings was loaded from this test's JSON. It is dropped before the base class tears
    // down, so later tests in the same process do not go on with these values.
    void TearDown() override {
        GameSettings::resetInstance();
        DataTableTest::TearDown();
    }

    // The shipped settings the check reads (GameSettings), as JSON.
    std::string settings = kFixtureSettings;

    // Writes the tables (every table of the game, those not given with no rows) under their
    // headers ("header" where none is given), loads them and runs the check; the problems'
    // lines, load failures first.
    std::vector<std::string> check(const Tables& tables, bool isDebug = false, const Tables& headers = {}) {
        // Goes through the tables the registry knows, not through the keys given, so a table with
        // no rows still gets a file and does not count as failing to load. A key that matches no
        // table is ignored.
        GameTableHelper::forEachTable(
            [&]<class B>(std::type_identity<B>, eTable, std::string_view, std::string_view asset) {
                // Takes the part after the first slash: "Table/Car_ExpTable" gives "Car_ExpTable".
                // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
                const std::string stem(asset.substr(asset.find('/') + 1));
                const auto it = tables.find(stem);
                const auto header = headers.find(stem);
                writeAsset(std::string(asset) + ".txt",
                           (header == headers.end() ? std::string("header\n") : header->second) +
                               (it == tables.end() ? std::string() : it->second));
            });
        // Written before the reset below, so that the next use of GameSettings finds this call's
        // text. A test that runs check() several times with different settings depends on this
        // order.
        writeAsset("Settings/GameSettings.json", settings);
        GameSettings::resetInstance();
        GameTableHelper& registry = *GameTableHelper::instance();
        const TableLoadReport report = ContentCheck::loadTables(registry, KorvaneHelper::Crypto::empty());
        // Every table must be in the report, including those without rows. The number has to
        // follow when a table is added to the game or taken away. A mismatch fails the test but
        // still lets the check run.
        EXPECT_EQ(report.tables.size(), 58u);
        // Load failures come first and the rule problems follow. The tests compare whole vectors,
        // or look at the front line, so this order matters.
        std::vector<ContentProblem> problems = ContentCheck::loadProblems(report);
        DebugSettings debugSettings;
        debugSettings.m_isDebug = isDebug;
        // Only m_isDebug is set by the caller; the other debug settings keep their defaults. The
        // problems are moved out of the temporary vector, which lives until the loop ends.
        for (ContentProblem& p : ContentCheck::check(registry, debugSettings, kRoomSize)) problems.push_back(std::move(p));
        std::vector<std::string> lines;
        for (const ContentProblem& p : problems) lines.push_back(p.line());
        return lines;
    }
};

// The baseline for the tests below: a fault can be expected to give exactly one problem only while
// the unchanged fixture gives none.
TEST_F(ContentCheckTest, TheFixturePasses) {
    EXPECT_EQ(check(fixture()), std::vector<std::string>{});
    // Guards against an empty pass: if the resource listing or the loading came out empty, there
    // would be little left to complain about. The bound lies a little under the 187 members
    // counted at the end of the file, so small changes do not touch it.
    EXPECT_GT(GameTableHelper::instance()->getRowCount(eTable::Resource), 180);
}

// One fault is one line of one table replaced or removed. The problem text is compared whole, so a
// change in the check's wording has to be repeated here.
struct Fault {
    // Shown in the trace of a failure, to tell which entry of the list it came from.
    const char* what;
    const char* table;        // asset stem
    const char* lineStart;    // the line replaced
    const char* replacement;  // empty: the line is removed
    const char* problem;
    const char* secondProblem = nullptr;  // for a fault that two rows show
};

// The whole result is compared, so a fault must not set off a second rule. A car grade of -5 has
// no ramp maximum either, yet only the enumeration problem is expected. A value that occurs twice
// in a list, as 99 does in "1,99,3,99", is expected once. When adding a fault, keep all other
// cells of the row as the fixture has them.
TEST_F(ContentCheckTest, EachFaultGivesTheOneProblemThatNamesIt) {
    const Fault faults[] = {
        {"a car's card", "CarTable", "101\t1\t3\t201\t",
         "101\t1\t3\t999\t1\t5\t1\t1\t1\t3\t100\t50\t50\t50\t10\t10\t10\t10\t1\t1\t1\t1\t1\t1",
         "Car 101: m_carCardId 999 is not an Item row"},
        {"a car's card of the wrong kind", "CarTable", "101\t1\t3\t201\t",
         "101\t1\t3\t301\t1\t5\t1\t1\t1\t3\t100\t50\t50\t50\t10\t10\t10\t10\t1\t1\t1\t1\t1\t1",
         "Car 101: m_carCardId 301 is an item of main type Parts, not CarCard"},
        {"a car's exp group", "Car_ExpTable", "1\t", "1\t2\t3\t3\t10\t5\t1\t1",
         "Car 101: m_carExpGroupId 1 is not a CarExp group"},
        {"a race's map", "RaceTable", "1\t1\t1\t1\t1\t",
         "1\t1\t1\t1\t7\t1\t1\t0\t1\t3\t0\t1\t1\t0\t0\t0\t0\t0\t1\t100\t10\t5\t5\t0\t1\t1\t1\t1\t0\t0\t0\t0",
         "Race 1: m_mapId 7 is not a Map row"},
        {"a race's mission", "MissionTable", "1\t", "", "Race 1: m_missions 1 is not a Mission row"},
        {"a shop good's item", "ShopTable", "10001\t", "10001\t1\t1\t77\t1,1\t1\t0\t0\t2\t100\t0\t1\t1\t1",
         "Shop 10001: m_itemId 77 is not an Item row"},
        {"a reward's item", "Item_RewardTable", "1\t", "1\t55\t10", "ItemReward 1: m_itemId 55 is not an Item row"},
        {"a text id", "MissionTable", "1\t", "1\t1\t404", "Mission 1: m_missionStringId 404 is not a String row"},
        {"a settings row", "Race_SettingTable", "1\t", "", "RaceSetting 1: no such row (the game reads row 1)"},
        {"the first campaign race's type", "RaceTable", "1\t1\t1\t1\t1\t",
         "1\t2\t1\t1\t1\t1\t1\t0\t1\t3\t0\t1\t1\t0\t0\t0\t0\t0\t1\t100\t10\t5\t5\t0\t1\t1\t1\t1\t0\t0\t0\t0",
         "Race 1: m_raceType 2 is not Campaign (1): race 1 is the first campaign race"},
        {"the tutorial race's region reward", "RaceTable", "900\t",
         "900\t999\t0\t0\t1\t1\t0\t0\t1\t3\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\t1\t1\t1\t0\t0\t0\t0",
         "Race 900: m_regionRewardId 0: the tutorial race needs a region reward"},
        {"a league mode", "Race_MultiTable", "2\t", "", "RaceMulti 2: no such row (league mode Pro)"},
        {"a tutorial step", "TutorialTable", "9\t", "",
         "Tutorial 9: no such row (tutorial step CarAssembleDescription)"},
        {"an interface sound", "SoundTable", "106\t", "", "Sound 106: no such row (eSfx GetItem)"},
        {"a race sound", "SoundTable", "229\t", "", "Sound 229: no such row (race sound MissionFail)"},
        {"a window's file name", "ResourceTable", "1023\t", "1023\tShopWindow\t1\t0",
         "Resource 1023: m_filename \"ShopWindow\" is not the member name \"UIShopWindow\""},
        {"a code resource's folder", "ResourceTable", "20000\t", "20000\tRaceIntroCamera\t0\t0",
         "Resource 20000: m_pathId 0 names no Path row (eResource RaceIntroCamera)"},
        {"the free card pack", "ShopTable", "90001\t", "", "Shop 90001: no such row (the free card pack)"},
        {"a weekday's package", "Shop_PackageTable", "1\t", "1\t10001\t0\t1,2,3,4,5,6\t1\t0\t0",
         "ShopPackage: no default package for Sunday (7)"},
        {"the default car", "GameSettingTable", "1\t", "1\t3000\t50\t0\t301,1\t14400\t3",
         "GameSetting 1: m_defaultCarId 0 names no car (the car given at login)"},
        {"the tutorial's car", "TutorialSettingTable", "1\t", "1\t900\t102",
         "TutorialSetting 1: m_raceCarId 102 is not a Car row"},
        {"a level chain that breaks", "PlayerTable", "1\t", "1\t1\t100\t1\t3",
         "Player 1: m_nextId 3 is not a Player row"},
        {"a level chain that loops", "PlayerTable", "2\t", "2\t2\t50\t0\t1",
         "Player 2: m_nextId 1 goes back to an earlier level: the chain never ends"},
        {"a level without experience", "PlayerTable", "1\t", "1\t1\t0\t1\t2",
         "Player 1: m_maxExp 0: a level with a next level needs experience above 0"},
        {"a level row under another id", "PlayerTable", "2\t", "2\t3\t0\t0\t0",
         "Player 2: m_level 3 is not the row id"},
        {"a card without a count", "Item_Type_Grade_RandTable", "1\t", "1\t1\t2\t3\t2\t100",
         "ItemRand 1: m_itemCounts item 201 (CarCard, grade 3) has no ItemTypeGradeRand row of reward type CardPack "
         "with a count of at most 1"},
        {"a pack whose group draws nothing", "Item_Rand_TypeTable", "1\t", "1\t1\t2\t100\t0\t0\t0\t0\t0",
         "ItemCardPack 7001: m_itemRandGroupId 1: no entry of the group has a grade percentage above 0"},
        {"a random item without its draw", "Item_Random_RewardTable", "10001\t", "",
         "Item 10001: m_mainType Random item without an ItemRandomReward row"},
        {"a daily race grade's second race", "RaceTable", "26\t", "",
         "Race: 1 Gold race whose first entrance grade is S, 2 needed (the day's races take one of each grade, and "
         "not the day before's while another exists)"},
        {"a daily race's refresh price", "Race_DailyTable", "1\t", "",
         "Race 23: m_entranceCarMaxGrades no RaceDaily row for (Gold, C): its reward refresh has no price",
         "Race 203: m_entranceCarMaxGrades no RaceDaily row for (Gold, C): its reward refresh has no price"},
        {"a row id below 1", "MapTable", "1\t", "1\t1\t1\t1\n-5\t1\t1\t1",
         "Map: id -5 is not above 0: rows are looked up by ids from 1"},
        {"a row id of 0", "MapTable", "1\t", "1\t1\t1\t1\n0\t1\t1\t1",
         "Map: id 0 is not above 0: rows are looked up by ids from 1"},
        {"a car type outside eCar", "CarTable", "101\t1\t3\t201\t",
         "101\t99\t3\t201\t1\t5\t1\t1\t1\t3\t100\t50\t50\t50\t10\t10\t10\t10\t1\t1\t1\t1\t1\t1",
         "Car 101: m_carType 99 is not an eCar value (Casual 1, Classic 2, Muscle 3, Sports 4)"},
        {"a car grade outside eCarGrade", "CarTable", "101\t1\t3\t201\t",
         "101\t1\t-5\t201\t1\t5\t1\t1\t1\t3\t100\t50\t50\t50\t10\t10\t10\t10\t1\t1\t1\t1\t1\t1",
         "Car 101: m_maxGrade -5 is not an eCarGrade value (None 0, C 3, B 4, A 5, S 6)"},
        {"a car item's grade", "ItemTable", "101\t", "101\t1\t1\t1\t0\t2\t1\t0\t1",
         "Item 101: m_grade 2 is not an eCarGrade value (None 0, C 3, B 4, A 5, S 6)"},
        {"an item's main type", "ItemTable", "1\t", "1\t1\t11\t1\t1\t0\t1\t0\t1",
         "Item 1: m_mainType 11 is not an eItem value (Car 1, CarCard 2, Parts 3, SpecialParts 4, Material 5, "
         "Currency 6, CardPack 7, NormalPackage 8, LinkPackage 9, Random 10)"},
        {"a car type in a list", "RaceTable", "1\t1\t1\t1\t1\t",
         "1\t1\t1\t1\t1\t1\t1\t0\t1,99,3,99\t3\t0\t1\t1\t0\t0\t0\t0\t0\t1\t100\t10\t5\t5\t0\t1\t1\t1\t1\t0\t0\t0\t0",
         "Race 1: m_entranceCarTypes 99 is not an eCar value (Casual 1, Classic 2, Muscle 3, Sports 4)"},
        {"a weekday outside eDay", "Shop_PackageTable", "1\t", "1\t10001\t0\t1,2,3,4,5,6,7,9\t1\t0\t0",
         "ShopPackage 1: m_days 9 is not an eDay value (None 0, Monday 1, Tuesday 2, Wednesday 3, Thursday 4, "
         "Friday 5, Saturday 6, Sunday 7)"},
        {"a track item without its effect", "Race_ObjectTable", "2\t", "2\t2\t1\t0\t20\t0\t0\t218\t1",
         "RaceObject 2: m_effectType 0 is not an eRaceObjectEffect value (NitroCharge 1, AddTime 2, Booster 3)"},
        {"a row with a cell too many", "MissionTable", "1\t", "1\t1\t1\t7",
         "Mission 1: line 2 has 4 cells, the row class reads 3: a cell too many shifts every later one"},
        {"a row with an empty cell at its end", "MissionTable", "1\t", "1\t1\t1\t",
         "Mission 1: line 2 has 4 cells, the row class reads 3: a cell too many shifts every later one"},
        {"a league mode's races", "RaceTable", "6001\t", "", "Race: no MultiPro race for its league mode"},
        {"a finishing rank's gold share", "Race_Gold_Reward_RateTable", "2\t", "",
         "Race 1: 2 racers, but no RaceGoldRewardRate row for rank 2"},
        {"a league rank's points", "Multi_PointTable", "24\t", "",
         "RaceMulti 2: m_pointGroupId 2 has no MultiPoint row for rank 4 (a room holds 4)"},
        {"a league bot", "Mulit_Bot_NameTable", "3\t", "",
         "MultiBot: 2 bots cannot fill the 3 computer seats of a league room"},
        {"a cell that does not read", "Car_ExpTable", "1\t", "1\t1\t3\t3\tten\t5\t1\t1",
         "CarExp: 1 failure logged while loading Table/Car_ExpTable"},
    };
    // The faults run one after another, each on a fresh fixture, so they never add up.
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        Tables tables = fixture();
        // A failed assertion leaves the test at once, so one outdated lineStart also stops the
        // faults listed after it.
        ASSERT_TRUE(replaceLine(tables[fault.table], fault.lineStart, fault.replacement));
        std::vector<std::string> expected{fault.problem};
        // Used by the daily refresh price: races 23 and 203 share the row for (Gold, C), so
        // removing that one row gives a problem for each race, in the order of the race rows.
        if (fault.secondProblem) expected.emplace_back(fault.secondProblem);
        EXPECT_EQ(check(tables), expected);
    }
}

// Both Gold races of grade 6 go, 26 and 206, so the count in the message is 0 where the fault list
// above has 1. The refresh price for that grade stays behind without a race, and no problem is
// expected for it.
TEST_F(ContentCheckTest, ADailyGradeWithoutRacesIsAProblem) {
    Tables tables = fixture();
    ASSERT_TRUE(replaceLine(tables["RaceTable"], "26\t", ""));
    ASSERT_TRUE(replaceLine(tables["RaceTable"], "206\t", ""));
    EXPECT_EQ(check(tables),
              std::vector<std::string>{"Race: 0 Gold races whose first entrance grade is S, 2 needed (the "
                                       "day's races take one of each grade, and not the day before's "
                                       "while another exists)"});
}

// The text row reads only its language's column, but the table is read in every language:
// a cell past the last language's column is one too many in any language.
// The racing cars' tuning: a ramp maximum per active car's top grade, a curve, stats above 0,
// top speeds the tracks allow, and AI speed corrections written as additions.
TEST_F(ContentCheckTest, RacingCarTuningThatCannotRaceIsAProblem) {
    // The start of the car's row in the fixture. It finds the row to replace, and it also marks,
    // by not being empty, the cases that add no row.
    const std::string car = "101\t1\t3\t201\t";
    // The cells after the four default stats, exactly as in the fixture, so that the replaced row
    // differs in the one stat only.
    const std::string carTail = "\t10\t10\t10\t10\t1\t1\t1\t1\t1\t1";
    struct Case {
        // Unlike Fault, a case carries its own settings text and may expect several problems, in
        // the order the check gives them.
        const char* what;
        std::string settings;
        const char* table;
        std::string lineStart;    // empty: the replacement is a row added to the table
        std::string replacement;  // empty: the table stays as it is
        std::vector<std::string> problems;
    };
    // The only ramp maximum is for grade 4, while the fixture's car tops out at grade 3. The curve
    // and the speed weight are kept valid, so nothing else is reported.
    const std::string noGrade = R"({"m_race": {"formula": {"acceleration": {
        "accelerationCurve": [{"time": 0, "value": 0.25, "inTangent": 0, "outTangent": 0}],
        "gradeAccelerations": [{"maxCarGrade": 4, "acceleration": 1}]}, "maxSpeed": {"realMaxSpeedWeight": 0.25}}}})";
    // Grade 3 has its maximum here, so the empty curve is the one thing wrong.
    const std::string noCurve = R"({"m_race": {"formula": {"acceleration": {"accelerationCurve": [],
        "gradeAccelerations": [{"maxCarGrade": 3, "acceleration": 1}]}, "maxSpeed": {"realMaxSpeedWeight": 0.25}}}})";
    // Speed 100 x 1.1 gives 110, above the limit of 80. The default and the fully upgraded speed
    // are both 100, so the same weight is reported twice.
    const std::string heavySpeed = R"({"m_race": {"formula": {"acceleration": {
        "accelerationCurve": [{"time": 0, "value": 0.25, "inTangent": 0, "outTangent": 0}],
        "gradeAccelerations": [{"maxCarGrade": 3, "acceleration": 1}]}, "maxSpeed": {"realMaxSpeedWeight": 1.1}}}})";
    // The first, second and fourth cases change only the settings. The last two add a row to
    // tables the fixture leaves empty: 100 there would add 100 % to the speed, where -50 to 50 is
    // allowed.
    const Case cases[] = {
        {"a top grade without a ramp maximum", noGrade, "CarTable", car, "", {"Car 101: m_maxGrade 3 has no gradeAccelerations entry in GameSettings: the ramp would end at 0"}},
        {"a ramp without a curve", noCurve, "CarTable", car, "", {"GameSettings: accelerationCurve has no keys: the acceleration ramp would stay at 0"}},
        {"a stat of 0", kFixtureSettings, "CarTable", car,
         "101\t1\t3\t201\t1\t5\t1\t1\t1\t3\t100\t50\t0\t50" + carTail,
         {"Car 101: m_defaultStat.cornering 0 is not above 0"}},
        {"the speed weight of a multiplier", heavySpeed, "CarTable", car, "",
         {"Car 101: m_defaultStat.speed gives a top speed of 110 (realMaxSpeedWeight 1.1), outside 20 to 80",
          "Car 101: m_upgradeMaxStat.speed the fully upgraded speed 100 gives a top speed of 110 (realMaxSpeedWeight 1.1), "
          "outside 20 to 80"}},
        {"a rank correction as a multiplier", kFixtureSettings, "AI_Battle_RankTable", "", "1\t-100000\t100000\t100",
         {"AIBattleRank 1: m_statsSpeedAIPercent 100 % is not an addition within -50 to 50 (100 would double the speed)"}},
        {"a distance correction as a multiplier", kFixtureSettings, "AI_Battle_SpeedTable", "", "1\t1\t0\t100",
         {"AIBattleSpeed 1: m_speedPercent 100 % is not an addition within -50 to 50 (100 would double the speed)"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Tables tables = fixture();
        // An empty lineStart means "add a row". A case that changes only the settings must
        // therefore still give a lineStart, or a blank line would be appended to its table.
        if (k.lineStart.empty()) {
            tables[k.table] += k.replacement + "\n";  // a row the fixture does not have
        } else if (!k.replacement.empty()) {
            ASSERT_TRUE(replaceLine(tables[k.table], k.lineStart, k.replacement));
        }
        settings = k.settings;
        // Each case's settings with the fixture's start grid.
        if (const size_t race = settings.find(R"({"m_race": {)"); race != std::string::npos) {
            // 12 is the length of the text searched for, so the grids go in right after the brace
            // that opens m_race. Without a grid of two places, race 1 with its rival would add a
            // problem of its own to the cases that bring short settings. The inserted text ends
            // with a comma because "formula" follows.
            settings.insert(race + 12, R"("startPositions": [{"LanePositions": [{"laneRatioX": 0, "offsetY": 0}]},
                {"LanePositions": [{"laneRatioX": -0.5, "offsetY": 0}, {"laneRatioX": 0.5, "offsetY": 0}]}], )");
        }
        // Compared as a whole and in order, so a case also fails when its settings cause some
        // further problem.
        EXPECT_EQ(check(tables), k.problems);
    }
}

TEST_F(ContentCheckTest, ATextRowWithACellPastTheLastLanguageIsTooLong) {
    Tables tables = fixture();
    std::string& strings = tables["StringTable"];
    // The text ends with a line break. Inserting one place before the end puts the extra cell into
    // the row instead of starting a new line.
    strings.insert(strings.size() - 1, "\tExtra");
    const std::vector<std::string> lines = check(tables);
    // Id, name, one text per language column and the extra cell. The columns are one fewer than
    // the enumeration's values, so that is 2 + (size - 1) + 1 = size + 2. With three values the
    // row has 5 cells and the class reads 4.
    const int32_t cells =
        static_cast<int32_t>(KorvaneHelper::SystemHelper::getEnumValues<KorvaneHelper::eLanguage>().size()) + 2;
    // The problem is expected once, although the table is loaded for several languages.
    EXPECT_EQ(lines, std::vector<std::string>{"String 1: line 2 has " + std::to_string(cells) +
                                              " cells, the row class reads " + std::to_string(cells - 1) +
                                              ": a cell too many shifts every later one"});
}

// A column inserted into a table shows in its header too.
TEST_F(ContentCheckTest, AHeaderWithAColumnTheRowClassDoesNotReadIsAProblem) {
    // First the true header, to show that real column names pass, then the same header with a
    // column in the middle.
    Tables headers;
    headers["MissionTable"] = "id\tm_missionType\tm_missionStringId\n";
    EXPECT_EQ(check(fixture(), false, headers), std::vector<std::string>{});

    headers["MissionTable"] = "id\tm_missionType\tm_new\tm_missionStringId\n";
    Tables tables = fixture();
    // The row gets the new cell in the same place, as an inserted column would give it. The row
    // class reads three cells, so it takes the 0 of the new column as the text id, and the real
    // text id 1 falls past the end.
    ASSERT_TRUE(replaceLine(tables["MissionTable"], "1\t", "1\t1\t0\t1"));
    // The header and the row are separate problems, the header's first. A table whose rows were
    // all short of the new cell would still be caught by its header.
    EXPECT_EQ(check(tables, false, headers),
              (std::vector<std::string>{
                  "Mission: the header names 4 columns, the row class reads 3: a column it does not read shifts every "
                  "later one",
                  "Mission 1: line 2 has 4 cells, the row class reads 3: a cell too many shifts every later one"}));
}

TEST_F(ContentCheckTest, ARaceWithMoreCarsThanTheStartGridIsAProblem) {
    // The grid lists one place only: race 1's player and rival need a grid of two.
    settings = std::string(kFixtureSettings);
    // Must match kFixtureSettings character for character, including the line break and the
    // indentation inside the raw string. It starts at the comma after the first grid and runs to
    // the bracket that closes the list.
    const std::string two = R"(,
                       {"LanePositions": [{"laneRatioX": -0.5, "offsetY": 0}, {"laneRatioX": 0.5, "offsetY": 0}]}])";
    const size_t at = settings.find(two);
    // Fails here when the fixture's text has been reformatted. Otherwise replace would be called
    // with npos and throw.
    ASSERT_NE(at, std::string::npos);
    // The bracket closes the list again after its first entry, so the JSON stays valid with a
    // single grid of one place.
    settings.replace(at, two.size(), "]");
    const std::vector<std::string> problems = check(fixture());
    // Looks for this one line among the problems, so others are allowed beside it.
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "Race 1: 2 racers, but GameSettings' startPositions has no grid of 2 places (1 entries)"),
              problems.end());
}

// The tables are the passing fixture, so the one line expected comes from the debug flag alone.
TEST_F(ContentCheckTest, ShippedDebugSwitchesMustBeOff) {
    EXPECT_EQ(
        check(fixture(), true),
        std::vector<std::string>{"DebugSettings: m_isDebug is true: the shipped settings keep the debug switches off"});
}

TEST_F(ContentCheckTest, AMissingLanguageColumnIsALoadFailure) {
    Tables tables = fixture();
    // The row has an id, a name and one text, so it ends before the column of En. Row 1 stays
    // complete, which leaves this row as the cause.
    tables["StringTable"] += "2\tshort\tOnlyKorean\n";
    const std::vector<std::string> lines = check(tables);
    // Stops the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 tests whether the line starts with the text. Load failures come before
    // the other problems, so the front line is the one to look at. Any lines after it are not
    // tested.
    EXPECT_EQ(lines.front().rfind("String: ", 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find("in language En (1)"), std::string::npos) << lines.front();
}

// ---- the name listings ----

// The members of `enumName` in `header`, as written: (name, value), in order.
std::vector<std::pair<std::string, int32_t>> membersOf(const std::string& header, const std::string& enumName) {
    // Read from the repository's root, so the result does not depend on the folder the tests run
    // in. A file that cannot be opened gives an empty text and, further down, an empty result.
    std::ifstream in(testing_support::repositoryRoot() / header);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    // The space after the name keeps a short name from matching a longer one: "eCar " does not
    // match "eCarGrade". The header has to write a space there too, before the colon or the brace.
    const size_t begin = source.find("enum class " + enumName + " ");
    const size_t end = source.find("};", begin);
    std::vector<std::pair<std::string, int32_t>> members;
    // Covers a missing file, a missing enumeration and a missing end alike. Callers have to notice
    // the empty result, since two empty lists would compare equal.
    if (begin == std::string::npos || end == std::string::npos) return members;
    const std::string body = source.substr(begin, end - begin);
    // Finds only members with a written decimal value, such as "Car = 1" or "None = -1". A member
    // that relies on counting up is not found. The search covers all the text between the braces,
    // so a comment there containing "x = 3" would be taken for a member.
    const std::regex member(R"(\b([A-Za-z_][A-Za-z_0-9]*)\s*=\s*(-?[0-9]+))");
    // The iterator refers to both the text and the expression, which is why `body` and `member`
    // are named variables that outlive the loop.
    for (auto it = std::sregex_iterator(body.begin(), body.end(), member); it != std::sregex_iterator(); ++it) {
        members.emplace_back((*it)[1].str(), std::stoi((*it)[2].str()));
    }
    return members;
}

// The listing of E, in the order of membersOf (a listing may name the members in any order).
template <class E>
std::vector<std::pair<std::string, int32_t>> listed(std::vector<std::pair<std::string, int32_t>> members) {
    std::vector<std::pair<std::string, int32_t>> items;
    for (const auto& [value, name] : KorvaneHelper::EnumList<E>::items)
        items.emplace_back(std::string(name), static_cast<int32_t>(value));
    // An item that is not among the declared members, by name and value together, gets the
    // position past the last one.
    const auto position = [&](const std::pair<std::string, int32_t>& item) {
        return std::find(members.begin(), members.end(), item) - members.begin();
    };
    // Sorting by declared position removes differences of order only. With A 1, B 2 declared and B
    // 2, A 7 listed, B comes first and A 7 goes to the end, so the comparison still fails.
    // Repeated or missing items show in the length.
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return position(a) < position(b); });
    return items;
}

// Each enumeration of the cells, as the check lists it, against its declaration.
TEST(NameListings, EveryCellEnumerationHasTheMembersItsHeaderDeclares) {
    const std::vector<const ContentCheck::Enumeration*> enumerations = ContentCheck::enumerations();
    for (const ContentCheck::Enumeration* enumeration : enumerations) {
        const std::string name(enumeration->name);
        SCOPED_TRACE(name);
        // The listed name may be qualified. Cutting after the last colon leaves the bare name as
        // the header declares it, and a name without a colon is kept whole, as npos + 1 wraps to
        // 0.
        const auto declared = membersOf(std::string(enumeration->header), name.substr(name.rfind(':') + 1));
        // Without this, a wrong header path or name would give an empty list, and an enumeration
        // listed without members would pass against it.
        ASSERT_FALSE(declared.empty());
        std::vector<std::pair<std::string, int32_t>> listed;
        for (const auto& [value, member] : enumeration->members) listed.emplace_back(std::string(member), value);
        // Compared without sorting, so these listings must name their members in the order of the
        // header, unlike the EnumList listings in the next test.
        EXPECT_EQ(listed, declared);
    }
}

TEST(NameListings, EveryMemberIsListedOnceUnderItsName) {
    const auto resources = membersOf("data/eResource.h", "eResource");
    // The fixed counts show that the header was parsed in full: a member written without a value
    // would be skipped. They have to be raised by hand when a member is added.
    EXPECT_EQ(resources.size(), 187u);
    // Comparing whole pairs finds a missing member, a repeated one, a misspelt name and a name
    // paired with the wrong value.
    EXPECT_EQ(listed<eResource>(resources), resources);
    const auto bgms = membersOf("game/SoundIds.h", "eBgm");
    EXPECT_EQ(bgms.size(), 9u);
    EXPECT_EQ(listed<eBgm>(bgms), bgms);
    const auto sfxs = membersOf("game/SoundIds.h", "eSfx");
    EXPECT_EQ(sfxs.size(), 20u);
    EXPECT_EQ(listed<eSfx>(sfxs), sfxs);
}

}  // namespace tools_tests
