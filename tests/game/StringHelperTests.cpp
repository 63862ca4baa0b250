// The game's texts: every enumeration map over every member and a value outside, the keys the
// maps and formats use against the shipped string table, and the number, time, stat and
// mission formats.
#include "data/StringHelper.h"

#include "game/GameStringHelper.h"

#include "data/AESSettings.h"
#include "data/GameSettings.h"

#include "foundation/StringFormat.h"

#include "engine/storage/AppFolders.h"

#include "tests/game/GameTableTest.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace game_tests {
namespace {

// Every key the maps and formats look up.
const std::vector<std::string> kKeys = {
    "common_car_info", "common_garage", "common_mission", "common_shop", "common_upgrade", "common_race",
    "common_campaign", "common_mode_gold_name", "common_mode_gold", "common_mode_parts_name", "common_mode_material",
    "common_mode_cars_name", "common_mode_blueprint", "car_body", "car_wheel", "car_paint", "stat_speed", "stat_accel",
    "stat_corner", "stat_nitro", "car_parts_engine", "car_parts_turbo", "car_parts_tire", "car_parts_nitro",
    "common_casual_car", "common_classic_car", "common_muscle_car", "common_sports_car", "common_grade_common",
    "common_grade_uncommon", "common_grade_rare", "common_grade_epic", "common_grade_legend", "common_race_bonus_rank",
    "common_race_bonus_start", "common_race_bonus_mission", "common_race_destroy_bonus", "common_miss", "common_good",
    "common_perfect", "common_car", "common_parts", "common_specialparts", "common_material", "common_currency",
    "common_cardpack", "user_level", "car_card_cur_max", "common_max", "tip_guide01", "tip_guide02", "tip_guide03",
    "tip_guide04",
};

// Each key's text is the key itself; "user_level" formats its level.
class TextTest : public GameTableTest {
protected:
    // Because a row's text equals its code, a lookup's result names the key it used, and the map
    // tests can compare keys without knowing real wording. The generated ids start at 1 and stay
    // far below 500, which is kept for the row fetched by id.
    void SetUp() override {
        GameTableTest::SetUp();
        std::string rows;
        int32_t id = 1;
        // The first row is id 1 with code and text common_car_info. stringRow() repeats the text
        // in all 17 columns, so the result does not depend on the language set.
        for (const std::string& key : kKeys) rows += stringRow(id++, key, key == "user_level" ? "Lv. {0}" : key);
        rows += stringRow(500, "by_id", "row {0} of {1}");
        loadTables({{"StringTable", rows}});
    }
};

// The race type matters to a lobby title only in RaceStage and RaceSelectCar; RaceMode with Gold
// is still common_race. The two grade enumerations do not line up by letter: parts grade D and car
// grade C both give common_grade_common, while parts grade C gives common_grade_uncommon.
TEST_F(TextTest, EveryMapGivesItsKeysTextAndNothingOutside) {
    using Cases = std::vector<std::pair<std::string, std::string>>;  // (text, expected key or "")
    // The lookups run while this list is being built, so all of them are done before the loop
    // starts and the check for errors after it covers every one. Casts stand for values that have
    // no named member.
    const Cases cases = {
        {StringHelper::get(eLobbyState::Main, eRaceType::Gold), ""},
        {StringHelper::get(eLobbyState::CarInfo, eRaceType::None), "common_car_info"},
        {StringHelper::get(eLobbyState::Garage, eRaceType::None), "common_garage"},
        {StringHelper::get(eLobbyState::Mission, eRaceType::None), "common_mission"},
        {StringHelper::get(eLobbyState::Shop, eRaceType::None), "common_shop"},
        {StringHelper::get(eLobbyState::StageOn, eRaceType::Gold), ""},
        {StringHelper::get(eLobbyState::Upgrade, eRaceType::None), "common_upgrade"},
        {StringHelper::get(eLobbyState::RaceMode, eRaceType::Gold), "common_race"},
        {StringHelper::get(eLobbyState::RaceStage, eRaceType::Gold), "common_mode_gold_name"},
        {StringHelper::get(eLobbyState::RaceSelectCar, eRaceType::CarCard), "common_mode_cars_name"},
        {StringHelper::get(eLobbyState::RaceStage, eRaceType::MultiPro), ""},
        {StringHelper::get(static_cast<eLobbyState>(11), eRaceType::Gold), ""},

        {StringHelper::get(eRaceType::None, true), ""},
        {StringHelper::get(eRaceType::Campaign, true), "common_campaign"},
        {StringHelper::get(eRaceType::Campaign, false), "common_campaign"},
        {StringHelper::get(eRaceType::Gold, true), "common_mode_gold_name"},
        {StringHelper::get(eRaceType::Gold, false), "common_mode_gold"},
        {StringHelper::get(eRaceType::Material, true), "common_mode_parts_name"},
        {StringHelper::get(eRaceType::Material, false), "common_mode_material"},
        {StringHelper::get(eRaceType::CarCard, true), "common_mode_cars_name"},
        {StringHelper::get(eRaceType::CarCard, false), "common_mode_blueprint"},
        {StringHelper::get(eRaceType::MultiBeginner, false), ""},
        {StringHelper::get(eRaceType::MultiPro, true), ""},
        {StringHelper::get(eRaceType::Tutorial, true), ""},

        {StringHelper::get(eCustom::None), ""},
        {StringHelper::get(eCustom::Body), "car_body"},
        {StringHelper::get(eCustom::Wheel), "car_wheel"},
        {StringHelper::get(eCustom::Paint), "car_paint"},
        {StringHelper::get(static_cast<eCustom>(4)), ""},

        {StringHelper::get(eStat::None), ""},
        {StringHelper::get(eStat::Speed), "stat_speed"},
        {StringHelper::get(eStat::Acceleration), "stat_accel"},
        {StringHelper::get(eStat::Cornering), "stat_corner"},
        {StringHelper::get(eStat::Nitro), "stat_nitro"},
        {StringHelper::get(static_cast<eStat>(5)), ""},

        {StringHelper::get(static_cast<eParts>(0)), ""},
        {StringHelper::get(eParts::Engine), "car_parts_engine"},
        {StringHelper::get(eParts::Turbo), "car_parts_turbo"},
        {StringHelper::get(eParts::Tire), "car_parts_tire"},
        {StringHelper::get(eParts::Nitro), "car_parts_nitro"},
        {StringHelper::get(static_cast<eParts>(5)), ""},

        {StringHelper::get(static_cast<eCar>(0)), ""},
        {StringHelper::get(eCar::Casual), "common_casual_car"},
        {StringHelper::get(eCar::Classic), "common_classic_car"},
        {StringHelper::get(eCar::Muscle), "common_muscle_car"},
        {StringHelper::get(eCar::Sports), "common_sports_car"},
        {StringHelper::get(static_cast<eCar>(5)), ""},

        {StringHelper::get(static_cast<ePartsGrade>(0)), ""},
        {StringHelper::get(ePartsGrade::D), "common_grade_common"},
        {StringHelper::get(ePartsGrade::C), "common_grade_uncommon"},
        {StringHelper::get(ePartsGrade::B), "common_grade_rare"},
        {StringHelper::get(ePartsGrade::A), "common_grade_epic"},
        {StringHelper::get(ePartsGrade::S), "common_grade_legend"},
        {StringHelper::get(static_cast<ePartsGrade>(6)), ""},

        {StringHelper::get(eCarGrade::None), ""},
        {StringHelper::get(static_cast<eCarGrade>(2)), ""},
        {StringHelper::get(eCarGrade::C), "common_grade_common"},
        {StringHelper::get(eCarGrade::B), "common_grade_rare"},
        {StringHelper::get(eCarGrade::A), "common_grade_epic"},
        {StringHelper::get(eCarGrade::S), "common_grade_legend"},
        {StringHelper::get(static_cast<eCarGrade>(7)), ""},

        {StringHelper::get(static_cast<eRaceResultReward>(-1)), ""},
        {StringHelper::get(eRaceResultReward::Ranking), "common_race_bonus_rank"},
        {StringHelper::get(eRaceResultReward::Start), "common_race_bonus_start"},
        {StringHelper::get(eRaceResultReward::Mission), "common_race_bonus_mission"},
        {StringHelper::get(eRaceResultReward::NormalBotDestroyCash), "common_race_destroy_bonus"},
        {StringHelper::get(eRaceResultReward::NormalBotDestroyGold), "common_race_destroy_bonus"},
        {StringHelper::get(static_cast<eRaceResultReward>(5)), ""},

        {StringHelper::get(static_cast<eStartRpmResult>(-1)), ""},
        {StringHelper::get(eStartRpmResult::Miss), "common_miss"},
        {StringHelper::get(eStartRpmResult::Good), "common_good"},
        {StringHelper::get(eStartRpmResult::Perfect), "common_perfect"},
        {StringHelper::get(static_cast<eStartRpmResult>(3)), ""},

        {StringHelper::get(static_cast<eItem>(0)), ""},
        {StringHelper::get(eItem::Car), "common_car"},
        {StringHelper::get(eItem::CarCard), "common_car"},
        {StringHelper::get(eItem::Parts), "common_parts"},
        {StringHelper::get(eItem::SpecialParts), "common_specialparts"},
        {StringHelper::get(eItem::Material), "common_material"},
        {StringHelper::get(eItem::Currency), "common_currency"},
        {StringHelper::get(eItem::CardPack), "common_cardpack"},
        {StringHelper::get(eItem::NormalPackage), ""},
        {StringHelper::get(eItem::Random), ""},
    };
    // The index counts from 0 through the whole list. It is needed in the message because many
    // rows expect an empty text, which would not tell them apart.
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
    EXPECT_TRUE(errors().empty()) << "a value outside a map looks nothing up";
}

TEST_F(TextTest, RowsByIdAndCodeAndTheirMisses) {
    // Without arguments the placeholders come back as they are; with arguments they are filled by
    // position, and numbers and text can be mixed.
    EXPECT_EQ(StringHelper::get(500), "row {0} of {1}");
    EXPECT_EQ(StringHelper::get(500, 2, "three"), "row 2 of three");
    // Goes through the user_level row, whose text in this fixture is "Lv. {0}".
    EXPECT_EQ(StringHelper::toLevel(12), "Lv. 12");
    // Checked here because the misses below log errors on purpose.
    EXPECT_TRUE(errors().empty());

    // A miss gives an empty text and an error that names the id or code, also when format
    // arguments are passed.
    EXPECT_EQ(StringHelper::get(999), "");
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed getString, Invalid string id 999"));
    EXPECT_EQ(StringHelper::get("no_such_code", 1), "");
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed find string code no_such_code"));
}

TEST_F(TextTest, EveryKeyResolvesInTheShippedStringTable) {
    // The build's own assets, as the game finds them.
    engine::Resources::setRootFolder({});
    // Stops with one clear failure when the asset folder is not there; going on would report every
    // key separately.
    ASSERT_TRUE(std::filesystem::is_directory(engine::AppFolders::assetFolder() / "Table"));
    // The shipped tables are read with the pair from AESSettings, whereas loadTables() passes an
    // empty one for its plain text. This load also takes the place of the rows from SetUp().
    GameTableHelper::instance()->initialize(AESSettings::instance().table);
    // Drops what the load itself reported, so that the errors checked below come from the lookups.
    clearLogs();
    for (const std::string& key : kKeys) EXPECT_FALSE(StringHelper::get(key).empty()) << key;
    // The message is evaluated only when the check fails, and then the list has a first element;
    // on success front() is not called on the empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
    // Uses the real text, so it also fixes the order of the arguments: the current count first,
    // then the maximum.
    EXPECT_EQ(StringHelper::get("car_card_cur_max", 3, 10), "3/10");
}

// ---- formats ----

TEST(TextFormatTest, WholeNumbers) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The magnitude of this value is one more than kMax, so it cannot be negated within int64_t.
    // Formatting by flipping the sign first would overflow here.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const struct {
        int64_t value;
        const char* digit;
        const char* plain;
    } cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1,000", "1000"},
        {-1000, "-1,000", "-1000"},
        {-999999, "-999,999", "-999999"},
        {1234567, "1,234,567", "1234567"},
        {kMax, "9,223,372,036,854,775,807", "9223372036854775807"},
        {kMin, "-9,223,372,036,854,775,808", "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        // The sign takes no part in the grouping: -999999 gives -999,999, with no comma right
        // after the minus.
        EXPECT_EQ(StringHelper::toStr(c.value, true), c.digit);
        EXPECT_EQ(StringHelper::toStr(c.value, false), c.plain);
    }
    EXPECT_EQ(StringHelper::timeToStr(1, 2, 3), "01:02:03");
    EXPECT_EQ(StringHelper::timeToStr(0, 0, 0), "00:00:00");
    // Two digits are a minimum for the hours, not a limit: 123 is printed whole, while 9 seconds
    // are padded to 09.
    EXPECT_EQ(StringHelper::timeToStr(123, 59, 9), "123:59:09");
    EXPECT_EQ(StringHelper::toX(3), "X 3");
    // A range whose ends are equal shrinks to a single number; only differing ends are joined by a
    // tilde.
    EXPECT_EQ(StringHelper::toX(KorvaneHelper::iMinMax(1, 1)), "X 1");
    EXPECT_EQ(StringHelper::toX(KorvaneHelper::iMinMax(1, 3)), "X 1~3");
    EXPECT_EQ(StringHelper::getTypeName<GameSettings>(7), "GameSettings_7");
}

// Needs the fixture for its captured log, because raceTimeToStr() reports times it cannot show;
// the whole-number tests above run without one.
class RaceTimeTest : public GameTest {};

TEST_F(RaceTimeTest, LapTimesRoundToHundredthsAndCarryIntoTheMinute) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Rounding comes before the split is final: 119.996 is 1 minute and 59.996 seconds, which
    // rounds to 60.00 and so becomes 02:00.00, while 59.994 stays below the carry. Minutes do not
    // roll over into hours. NaN, infinities, negative times and 3.0e9, which is more than an
    // int32_t holds, give 00:00.00 and an error.
    const struct {
        float time;
        const char* text;
        bool logged;
    } cases[] = {
        {0.0f, "00:00.00", false},     {83.456f, "01:23.46", false},  {125.5f, "02:05.50", false},
        {60.125f, "01:00.13", false},  // a midpoint rounds away from zero
        {83.445f, "01:23.45", false},  // the float's 7 digits 23.44500, not its binary 23.4449997
        {59.999f, "01:00.00", false},  {119.996f, "02:00.00", false}, {59.994f, "00:59.99", false},
        {6000.0f, "100:00.00", false}, {nan, "00:00.00", true},       {-1.0f, "00:00.00", true},
        {-0.001f, "00:00.00", true},   {inf, "00:00.00", true},       {-inf, "00:00.00", true},
        {3.0e9f, "00:00.00", true},
    };
    // Shared by all the cases, so text left over from an earlier time, such as the longer
    // 100:00.00, would show up in the next one.
    std::string builder;
    for (const auto& c : cases) {
        clearLogs();
        EXPECT_EQ(StringHelper::raceTimeToStr(c.time), c.text) << c.time;
        EXPECT_EQ(StringHelper::raceTimeToStr(c.time, builder), c.text) << c.time;
        EXPECT_EQ(builder, c.text) << "the builder holds the text";
        // Both overloads have run since the logs were cleared, so an error from either one fails a
        // case that expects none.
        EXPECT_EQ(!errors().empty(), c.logged) << c.time;
    }
}

TEST_F(RaceTimeTest, TheSecondsAreTheFormattersTextOfTheFloat) {
    // Up to the carry, the text is the formatter's "{0:00}:{1:00.00}" of the minutes and the
    // float seconds left.
    std::string builder;
    // Steps of 0.0047 s reach about 282 s, past four full minutes. The small addition from i % 7
    // moves the values off an even grid, so more different float endings are tried.
    for (int32_t i = 0; i < 60000; ++i) {
        const float time = static_cast<float>(i) * 0.0047f + static_cast<float>(i % 7) * 0.00001f;
        // Cuts to whole seconds before the integer division: 125.5 becomes 125, which is 2
        // minutes, and the line below leaves 5.5 seconds.
        const int32_t minutes = static_cast<int32_t>(time) / 60;
        const float seconds = time - static_cast<float>(minutes) * 60.0f;
        const std::string expected = KorvaneHelper::StringFormat::format("{0:00}:{1:00.00}", minutes, seconds);
        // The formatter rounds the seconds without a carry, so 59.999 comes out as 00:60.00 where
        // raceTimeToStr() gives 01:00.00. Such times are left to the table in the test above.
        if (expected.ends_with(":60.00")) continue;
        // ASSERT ends the loop at the first mismatch; EXPECT could print tens of thousands of
        // them.
        ASSERT_EQ(StringHelper::raceTimeToStr(time, builder), expected) << time;
    }
}

// The stat formulas with weights that show a speed stat as it is.
class UIStatTest : public GameTableTest {};

TEST_F(UIStatTest, StatsTruncateInSinglePrecision) {
    // With these numbers the speed formula is 0 + (1 × value − 0) × 1, so the value passes
    // unchanged and only the cutting of decimals is tested.
    writeAsset("Settings/GameSettings.json",
               R"({"m_race":{"formula":{"maxSpeed":{"realMaxSpeedWeight":1},)"
               R"("uiSpeedExpression":{"defaultRealSpeed":0,"defaultUISpeed":0,"correctionValue":1}}}})");
    // Makes sure the file written above is the one in use; with other weights the speed rows below
    // would fail for a reason unrelated to truncation.
    ASSERT_EQ(GameSettings::instance().race().formula.maxSpeed.realMaxSpeedWeight, 1.0f);
    // Speed keeps one decimal and the other stats two, cut toward zero: 99.99 gives 99.9 and
    // -1.239 gives -1.23. The precision matters at 0.29f, which is slightly below 0.29: times 100
    // in float it rounds to 29 and shows 0.29, while in double it would stay under 29 and show
    // 0.28. 4.35f behaves the same way.
    const struct {
        eStat stat;
        float value;
        const char* text;
    } cases[] = {
        {eStat::Speed, 123.456f, "123.4"},      {eStat::Cornering, 1.239f, "1.23"},
        {eStat::Acceleration, 0.29f, "0.29"},   {eStat::Nitro, 2.3f, "2.30"},
        {eStat::Cornering, 4.35f, "4.35"},      {eStat::Speed, 0.29f, "0.2"},
        {eStat::Nitro, -1.239f, "-1.23"},       {eStat::Speed, 99.99f, "99.9"},
        {eStat::Acceleration, 0.0f, "0.00"},    {eStat::Speed, 0.0f, "0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameStringHelper::toUIStat(c.stat, c.value), c.text) << c.value;
    // A part is shown in the manner of a stat: the engine with speed's one decimal, the tire with
    // two.
    EXPECT_EQ(GameStringHelper::toUIStat(eParts::Engine, 123.456f), "123.4");
    EXPECT_EQ(GameStringHelper::toUIStat(eParts::Tire, 1.239f), "1.23");
    EXPECT_EQ(GameStringHelper::toUIStat(static_cast<eParts>(0), 123.456f), "123.4") << "any other part: speed";
}

TEST_F(UIStatTest, SpeedShowsThroughTheDefaultFormula) {
    // 140 + (1.1 × 100 − 40) × 6 = 560; other stats as they are.
    EXPECT_EQ(GameStringHelper::toUIStat(eStat::Speed, 100.0f), "560.0");
    // The weight 1.1 brings this value back to 40, so the bracket is zero and only the base of 140
    // is left.
    EXPECT_EQ(GameStringHelper::toUIStat(eStat::Speed, 40.0f / 1.1f), "140.0");
    EXPECT_EQ(GameStringHelper::toUIStat(eStat::Nitro, 100.0f), "100.00");
}

// ---- mission progress ----

struct FakeMission {
    // The mission formats accept this plain struct although it has no base class, so they depend
    // on its members by name. Renaming one here breaks the build, not a check.
    eMission m_type = eMission::None;
    std::vector<float> current;
    std::vector<float> need;
    // A counter the record does not have reads 0, as the saved missions do.
    float getCurrentValue(int32_t index) const { return index < static_cast<int32_t>(current.size()) ? current[index] : 0.0f; }
    float getNeedValue(int32_t index) const { return index < static_cast<int32_t>(need.size()) ? need[index] : 0.0f; }
};

TEST(MissionTextTest, EveryMissionThroughTheThreeFormats) {
    const std::string first = "(3/5)";
    const std::string firstMeter = "(3/5m)";
    // Walking the numbers instead of a list of names also holds the types without a case of their
    // own to the default branch. A mission type numbered above 24 is not reached until this bound
    // is raised.
    for (int32_t value = 0; value <= 24; ++value) {
        const auto type = static_cast<eMission>(value);
        // The two counters have different values, so reading the wrong index shows: index 0 gives
        // 3/5 and index 1 gives 1.5/10.
        const FakeMission mission{type, {3.0f, 1.5f}, {5.0f, 10.0f}};
        // A text that the switch leaves empty means that the format must show nothing for that
        // mission; most types have no stage text, for example.
        std::string stage, racing, menu;
        switch (type) {
            case eMission::RaceFinish:
            case eMission::RaceWinOverRival:
            case eMission::PerfectDrive:
                stage = first, racing = first, menu = first;
                break;
            case eMission::RaceRanking:
                // The ranking mission takes its numbers from the second counter, in all three
                // formats.
                stage = racing = menu = "(1.5/10)";
                break;
            case eMission::Drift:
            case eMission::RaceLength:
                // These two count a distance, so the unit goes inside the bracket; their stage
                // text stays empty.
                racing = menu = firstMeter;
                break;
            case eMission::StartPerfect:
            case eMission::StartGoodOver:
                // The two start missions have a text in the menu only, neither on the stage nor
                // while racing.
                menu = first;
                break;
            default:
                racing = menu = first;
                break;
        }
        EXPECT_EQ(StringHelper::getStagePostMission(mission), stage) << value;
        EXPECT_EQ(StringHelper::getRacingPostMission(mission), racing) << value;
        EXPECT_EQ(StringHelper::getMenuPostMission(mission), menu) << value;
    }
}

TEST(MissionTextTest, NumbersInTheFormattersDefaultTextAndAMissingCounterReadsZero) {
    // Ten million has eight digits, more than the seven the default float text shows, so it turns
    // to exponent form; 2500.5 fits and stays as it is. The unit follows the exponent directly.
    const FakeMission big{eMission::RaceLength, {2500.5f}, {10000000.0f}};
    EXPECT_EQ(StringHelper::getMenuPostMission(big), "(2500.5/1E+07m)");
    // RaceRanking reads index 1, which this record does not have, so both getters fall back to 0.
    // The 2 and 3 at index 0 must not appear.
    const FakeMission oneCounter{eMission::RaceRanking, {2.0f}, {3.0f}};
    EXPECT_EQ(StringHelper::getStagePostMission(oneCounter), "(0/0)");
    // Fractions keep their digits, but whole values lose the decimal point: 1.0 is printed as 1.
    EXPECT_EQ(StringHelper::getMenuPostMission(FakeMission{eMission::Boost, {0.25f}, {1.0f}}), "(0.25/1)");
}

}  // namespace
}  // namespace game_tests
