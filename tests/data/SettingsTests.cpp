// The settings records: defaults, loading from the assets (partial, missing, malformed), the
// key pairs kept out of the log, and the helpers over their lists.
#include "data/AESSettings.h"
#include "data/AdSettings.h"
#include "data/BuildSettings.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/MultiplayerSettings.h"

#include "foundation/LanguageHelper.h"

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"
#include "tests/foundation/FoundationTest.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <unistd.h>

using engine::Color;
using KorvaneHelper::Json;
using KorvaneHelper::JsonHelper;
namespace fs = std::filesystem;

namespace {

// The ends of the 32-bit range stand for levels, grades and ranks far outside a list. Taking 1
// from the lowest or adding 1 to the highest would overflow, so a helper has to check or widen
// before it does arithmetic on them.
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// Each test writes JSON assets into a folder of its own and then asks a settings record for its
// instance. The first access reads the asset and the record is kept from then on, so the asset
// must be written before it. To read another text for the same record, a test resets the runtime,
// sets the root folder again, writes the asset and only then accesses the record. Besides the
// values, the tests check the log lines the base fixture collects, since a failed load shows there
// and in isAssetLoaded().
class SettingsTest : public foundation_tests::FoundationTest {
protected:
    // The process id and test name keep runs side by side out of each other's folders; removing
    // the folder first clears what an aborted run with the same name left. The Settings folder has
    // to exist beforehand, because opening an output stream creates a file but no folders.
    void SetUp() override {
        FoundationTest::SetUp();
        root = fs::temp_directory_path() / ("kart-settings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "Settings");
        engine::Resources::setRootFolder(root);
    }
    // The language is shared static state that one of the tests changes, so it goes back to Kr
    // here, even when a test stops early at a failed ASSERT.
    void TearDown() override {
        KorvaneHelper::LanguageHelper::language = KorvaneHelper::eLanguage::Kr;
        FoundationTest::TearDown();
        fs::remove_all(root);
    }
    // Replaces the whole asset. The stream is a temporary that is closed at the end of the
    // statement, so the content is written out before the next line can access a record. Binary
    // mode keeps the bytes as given.
    void writeSettings(const std::string& name, const std::string& content) {
        std::ofstream(root / "assets" / "Settings" / (name + ".json"), std::ios::binary) << content;
    }
    // Searches lines of all log types, not just errors, so a text that must not be logged is also
    // found in a warning or a plain message.
    bool loggedContaining(const std::string& part) const {
        for (const auto& line : logs()) {
            if (line.text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Tests that reset the runtime hand this to setRootFolder again before the next access, so it
    // has to keep its value for the whole test.
    fs::path root;
};

// ---- defaults and loading ----

// One checked value: numbers of every type compared as doubles.
struct Spot {
    // Both sides are widened from their own type. A float field therefore needs an expected value
    // with the f suffix: 0.3f against 0.3f is equal exactly, while the double 0.3 is a different
    // number.
    template <class A, class E>
    Spot(const char* n, A a, E e) : name(n), actual(static_cast<double>(a)), expected(static_cast<double>(e)) {}
    const char* name;
    double actual;
    double expected;
};

TEST_F(SettingsTest, AnEmptyAssetGivesEveryDefault) {
    // An empty object is a valid asset, so isAssetLoaded() is true although it sets nothing. A
    // missing asset gives the same values, but false and an error line.
    writeSettings("GameSettings", "{}");
    const GameSettings& s = GameSettings::instance();
    EXPECT_TRUE(GameSettings::isAssetLoaded());
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());

    const auto& race = s.race();
    const auto& goal = s.carAI().goal;
    const Spot spots[] = {
        {"game.reviewStageId", s.game().reviewStageId, 3},
        {"notification.freeCardPackShopItemId", s.notification().freeCardPackShopItemId, 90001},
        {"radial.speed", s.radialGainItemEvent().speed, 10},
        {"radial.runDelay.y", s.radialGainItemEvent().runDelay.y, 0.3f},
        {"radial.radialAxis.z", s.radialGainItemEvent().radialAxis.z, -1},
        {"radial.radialMoveEndWait", s.radialGainItemEvent().radialMoveEndWait, 0.5f},
        {"bezier.randAngle", s.bezierGainItemEvent().randAngle, 1},
        {"bezier.centerCurveScale.y", s.bezierGainItemEvent().centerCurveScale.y, 5},
        {"bezier.centerPositionRate.x", s.bezierGainItemEvent().centerPositionRate.x, 0.4f},
        {"item.maximumMarkedCount", s.item().maximumMarkedCount, 999},
        {"upgrade.notEnoughCountColor.g", s.upgrade().notEnoughCountColor.g, 0},
        {"upgrade.enoughCountColor.g", s.upgrade().enoughCountColor.g, 1},
        {"shop.maxCardPackBuyCount", s.shop().maxCardPackBuyCount, 8},
        {"shop.minTokenNumberToShowTokenProduct", s.shop().minTokenNumberToShowTokenProduct, 100},
        {"race.intro.skipFadeOutWaitTime", race.intro.skipFadeOutWaitTime, 0.5f},
        {"race.finish.endSpeedBoundary", race.finish.endSpeedBoundary, 10},
        {"race.boost.startRpmApplyTime", race.boost.startRpmApplyTime, 0.8f},
        {"race.formula.acceleration.accelerationRecovery", race.formula.acceleration.accelerationRecovery, 0.01f},
        {"race.formula.maxSpeed.realMaxSpeedWeight", race.formula.maxSpeed.realMaxSpeedWeight, 1.1f},
        {"race.formula.cornering.realMaxDriftAngleWeight", race.formula.cornering.realMaxDriftAngleWeight, 0.025f},
        {"race.formula.boost.autoChargeParameter", race.formula.boost.autoChargeParameter, 0.002f},
        {"race.formula.boost.perfectStartBoostWeight", race.formula.boost.perfectStartBoostWeight, 0.8f},
        {"race.formula.uiSpeedExpression.defaultUISpeed", race.formula.uiSpeedExpression.defaultUISpeed, 140},
        {"race.kartCamera.finishData.initialHeight", race.kartCamera.finishData.initialHeight, 1.8f},
        {"race.kartCamera.countDownData.rotationX", race.kartCamera.countDownData.rotationX, 15},
        {"race.kartCamera.boosterEffect.targetFov", race.kartCamera.boosterEffect.targetFov, 70},
        {"race.reset.checkCurrentNodeTime", race.reset.checkCurrentNodeTime, 3},
        {"race.effect.startSmokeParticleTime", race.effect.startSmokeParticleTime, 1.5f},
        {"race.cornerChecker.thresholdDot", race.cornerChecker.thresholdDot, 0.93f},
        {"race.road.layerHeightSpacing", race.road.layerHeightSpacing, 18},
        {"race.normalBot.sqrtDistanceWhenAwayFromPlayer", race.normalBot.sqrtDistanceWhenAwayFromPlayer, 30000},
        {"race.normalBot.destroyDistanceNodeFromPlayer", race.normalBot.destroyDistanceNodeFromPlayer, 10},
        {"race.normalBot.collision.upwardsModifier", race.normalBot.collision.upwardsModifier, 5000},
        {"race.miniMap.playerPinColor.g", race.miniMap.playerPinColor.g, 0.92156863f},
        {"race.miniMap.extraPinColor.r", race.miniMap.extraPinColor.r, 0.5f},
        {"race.rank.updateTime", race.rank.updateTime, 0.5f},
        {"race.racingCar.idleRpm", race.racingCar.idleRpm, 900},
        {"race.racingCar.engineSfx.finishRpmChangeSpeed", race.racingCar.engineSfx.finishRpmChangeSpeed, 3000},
        {"race.racingCar.kart.wallBounceTurnAmount", race.racingCar.kart.wallBounceTurnAmount, 0.01f},
        {"race.racingCar.kart.oneWheelCastPerFrame", race.racingCar.kart.oneWheelCastPerFrame, 1},
        {"race.racingCar.spinOut.effTimePerSpinCount", race.racingCar.spinOut.effTimePerSpinCount, 0.6f},
        {"race.roadTrigger.minLastNodeCountCanBeActive", race.roadTrigger.minLastNodeCountCanBeActive, 20},
        {"race.notKartCollisionTimeAfterStart", race.notKartCollisionTimeAfterStart, 5},
        {"formula.rank.rankValue02", s.formula().rank.rankValue02, 34180.824f},
        {"formula.rank.speedMultiValue", s.formula().rank.speedMultiValue, 5.2f},
        {"carAI.goal.steer.next2LinkedCount", goal.steer.next2LinkedCount, 3},
        {"carAI.goal.steer.driftStartLateThreshold", goal.steer.driftStartLateThreshold, 1.2f},
        {"carAI.goal.changeLane.diffRaceObjectNodeCountBoundary.max", goal.changeLane.diffRaceObjectNodeCountBoundary.max, 16},
        {"carAI.goal.changeLane.raceObjectBoundarySpeedMultiplierCap", goal.changeLane.raceObjectBoundarySpeedMultiplierCap, 32},
        {"carAI.goal.changeLane.smoothChange.minCarHalfWidthMultiplier", goal.changeLane.smoothChange.minCarHalfWidthMultiplier, 3},
        {"carAI.goal.normalBot.changeLaneCoolTime.max", goal.normalBot.changeLaneCoolTime.max, 10},
        {"sound.playRaceCrashSmallBigSpeedBoundaryP", s.sound().playRaceCrashSmallBigSpeedBoundaryP, 0.5f},
    };
    // The comparison is exact and does not stop at the first mismatch, so one run names every
    // default that has changed.
    for (const Spot& spot : spots) EXPECT_EQ(spot.actual, spot.expected) << spot.name;

    // Texts, colours and lists do not convert to a double, so they are checked outside the table.
    EXPECT_EQ(s.app().screenShotFileName, "Temp_ScreenShotName.png");
    EXPECT_EQ(s.materialGradeColor().legend, Color::white());
    EXPECT_EQ(race.effect.backBrakeTerrainSmokeColor, Color::white());
    EXPECT_TRUE(s.graphic().autoQualities.empty());
    EXPECT_TRUE(s.item().gradeBgColors.empty());
    EXPECT_TRUE(race.startPositions.empty());
    EXPECT_TRUE(race.formula.acceleration.accelerationCurve.isEmpty());
    EXPECT_TRUE(race.racingCar.engineSfx.startRpmCurve.isEmpty());
    EXPECT_TRUE(goal.steer.nextNodeOffsets.empty());
    EXPECT_FALSE(s.carAI().getActive(false).isSteer);
    // The list of these entries is empty by default and offers none to look at, so one is built
    // directly to check what a new entry starts with.
    EXPECT_EQ(GameSettings::Race::Formula::Acceleration::GradeAcceleration{}.maxCarGrade, eCarGrade::C);
}

TEST_F(SettingsTest, APartialAssetOverridesOnlyItsFields) {
    // The overrides reach a number, one colour channel, a list, a flag and a text, at different
    // depths. The unknown names come in two forms, a whole section and a field inside a known
    // section.
    writeSettings("GameSettings", R"({
        "m_race": {"boost": {"maxBoostAmount": 20}, "miniMap": {"rivalPinColor": {"r": 0.25}}},
        "m_item": {"gradeBgColors": [{"r": 1, "g": 0, "b": 0}]},
        "m_carAI": {"active": {"enemy": {"isSteer": true}}},
        "m_app": {"helpMailAddress": "help@example.com"},
        "m_unknownSection": {"a": 1}, "m_shop": {"unknownField": true}
    })");
    const GameSettings& s = GameSettings::instance();
    ASSERT_TRUE(GameSettings::isAssetLoaded());

    // Everything else stays at its default: compare the whole record with the defaults and
    // only those fields changed.
    Json expected = JsonHelper::toNode(GameSettings{});
    // 20 and 0.25 have exact binary forms, so the comparison holds whether a field is stored as a
    // float or a double.
    expected["m_race"]["boost"]["maxBoostAmount"] = 20.0;
    expected["m_race"]["miniMap"]["rivalPinColor"]["r"] = 0.25;
    // The asset gave this entry no alpha, and the expected one has 1: fields left out inside a
    // list entry take their defaults too.
    expected["m_item"]["gradeBgColors"] = Json::parse(R"([{"r":1,"g":0,"b":0,"a":1}])");
    expected["m_carAI"]["active"]["enemy"]["isSteer"] = true;
    expected["m_app"]["helpMailAddress"] = "help@example.com";
    EXPECT_EQ(JsonHelper::toNode(s), expected);
    EXPECT_EQ(s.race().miniMap.rivalPinColor, (Color{0.25f, 1, 0, 1})) << "an absent channel keeps its default";
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty()) << "unknown keys are ignored silently";
}

TEST_F(SettingsTest, EveryRecordIsReadFromSettingsByItsName) {
    // The files set just a few fields, so the checks mix values from the file with defaults:
    // maxEnemyCount is the 2 written here, while isTestDevice() stays true and the pair db stays
    // empty.
    writeSettings("DebugSettings", R"({"m_isDebug": true, "m_language": 1, "m_race": {"maxEnemyCount": 2}})");
    writeSettings("AESSettings", R"({"table": {"iv": "aXY=", "key": "a2V5"}})");
    writeSettings("AdSettings", R"({"m_isTestId": false, "m_ads": [{"network": "local", "ids": [1, 2]}]})");
    writeSettings("BuildSettings", R"({"m_scenes": ["Start", "Lobby"]})");
    writeSettings("MultiplayerSettings", R"({"m_MaxPlayersInRoom": 6, "m_room": {"readyTime": 9}})");

    EXPECT_EQ(DebugSettings::instance().language(), KorvaneHelper::eLanguage::En);
    EXPECT_EQ(DebugSettings::instance().race().maxEnemyCount, 2);
    EXPECT_EQ(AESSettings::instance().table.iv, "aXY=");
    EXPECT_TRUE(AESSettings::instance().db.isEmpty());
    EXPECT_FALSE(AdSettings::instance().isTestId());
    EXPECT_TRUE(AdSettings::instance().isTestDevice());
    ASSERT_EQ(AdSettings::instance().m_ads.size(), 1u);
    // An ad entry keeps its object whole as JSON, so keys such as network and ids come through
    // without a field for each.
    EXPECT_EQ(AdSettings::instance().m_ads[0].m_settings, Json::parse(R"({"network":"local","ids":[1,2]})"));
    EXPECT_EQ(BuildSettings::instance().scenes(), (std::vector<std::string>{"Start", "Lobby"}));
    EXPECT_EQ(MultiplayerSettings::instance().MaxPlayersInRoom(), 6);
    // With the ready time at 9 the total must be 11; a room with its defaults gives 7, as a later
    // test checks, so the value from the file has entered the sum.
    EXPECT_EQ(MultiplayerSettings::instance().room().getTotalMatchCompleteTime(), 11);
    EXPECT_EQ(MultiplayerSettings::instance().multiName().showSqrtDistance, 500.0f);
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
}

TEST_F(SettingsTest, AMissingAssetIsLoggedOnceAndNotReadAgain) {
    // This reference may be used only up to the reset further down, which drops the record it
    // refers to.
    const GameSettings& first = GameSettings::instance();
    EXPECT_FALSE(GameSettings::isAssetLoaded());
    EXPECT_EQ(first.shop().maxCardPackBuyCount, 8) << "the defaults stand in";
    EXPECT_EQ(logsOf(engine::LogType::Error),
              (std::vector<std::string>{"Failed to load settings Settings/GameSettings: the defaults are used (no such asset)"}));

    // The asset appearing later changes nothing: the disk is not read again.
    writeSettings("GameSettings", R"({"m_shop": {"maxCardPackBuyCount": 3}})");
    for (int i = 0; i < 3; ++i) {
        const GameSettings& again = GameSettings::instance();
        // Equal addresses show that the same record is handed out again, not a second one with
        // equal values.
        EXPECT_EQ(&again, &first);
        EXPECT_EQ(again.shop().maxCardPackBuyCount, 8);
    }
    EXPECT_EQ(logsOf(engine::LogType::Error).size(), 1u);

    // The runtime's reset (tests) drops the record; the next access reads the asset.
    engine::Runtime::instance().reset();
    // The root is set between the reset and the next access, because that access is what reads the
    // disk.
    engine::Resources::setRootFolder(root);
    EXPECT_EQ(GameSettings::instance().shop().maxCardPackBuyCount, 3);
    EXPECT_TRUE(GameSettings::isAssetLoaded());
}

TEST_F(SettingsTest, AMalformedAssetIsReportedAndGivesAllTheDefaults) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // The first three texts fail as whole documents. The last three are valid JSON with one field
    // of the wrong type, and the log must name that field, with list positions in its path, as in
    // startPositions[0].
    const Case cases[] = {
        {"{ \"m_shop\": ", "not valid JSON"},
        {"", "(the asset is empty)"},
        {"[1, 2]", "expected an object"},
        // One bad field spoils the record: no half-read settings.
        {R"({"m_game": {"reviewStageId": 9}, "m_shop": {"maxCardPackBuyCount": "eight"}})", "m_shop.maxCardPackBuyCount"},
        {R"({"m_race": {"startPositions": [{"LanePositions": [{"laneRatioX": true}]}]}})", "startPositions[0].LanePositions[0].laneRatioX"},
        {R"({"m_race": {"formula": {"acceleration": {"accelerationCurve": {"time": 0}}}}})", "accelerationCurve"},
    };
    for (const Case& c : cases) {
        // Without the reset, the record of the previous case would still be in place and the new
        // text would not be read. The log is cleared as well, so the count of one error below is
        // for this case alone.
        engine::Runtime::instance().reset();
        engine::Resources::setRootFolder(root);
        clearLogs();
        writeSettings("GameSettings", c.text);
        const GameSettings& s = GameSettings::instance();
        EXPECT_FALSE(GameSettings::isAssetLoaded()) << c.text;
        // The fourth text holds a readable 9 for this field ahead of the faulty one. Getting 3
        // shows that values read before the fault are not kept.
        EXPECT_EQ(s.game().reviewStageId, 3) << c.text;
        // Comparing the whole record as JSON covers the fields that are not checked by name.
        EXPECT_EQ(JsonHelper::toNode(s), JsonHelper::toNode(GameSettings{})) << c.text;
        // One line, whatever the logger's level, with the reader's reason in it.
        const std::vector<std::string> errors = logsOf(engine::LogType::Error);
        // A hard stop, since the next lines read the first element and an empty list has none.
        ASSERT_EQ(errors.size(), 1u) << c.text;
        // The log tells two failures apart: "Failed to read" for an asset that is there but cannot
        // be used, and "Failed to load" for one that does not exist.
        EXPECT_TRUE(errors[0].starts_with("Failed to read settings Settings/GameSettings: the defaults are used (")) << errors[0];
        EXPECT_NE(errors[0].find(c.mentions), std::string::npos) << errors[0];
    }
}

// A value of `depth` arrays one inside the other, or objects under the key "k"; closed or not.
std::string deeplyNested(size_t depth, bool objects, bool closed = true) {
    std::string text;
    text.reserve(depth * 5 + 1);
    // Built in a loop, so the depth costs no call stack here.
    for (size_t level = 0; level < depth; ++level) text += objects ? R"({"k":)" : "[";
    // The innermost object needs a value after its key, while the innermost array can stay empty:
    // depth 2 gives {"k":{"k":0}} or [[]].
    if (objects) text += "0";
    // Left open, the text ends at its deepest point, so a parser meets the end of input with every
    // level still pending.
    if (closed) text.append(depth, objects ? '}' : ']');
    return text;
}

TEST_F(SettingsTest, DeeplyNestedAssetsAreRefusedAndKeepTheDefaults) {
    // A reader, or the clean-up of a parsed tree, that calls itself once per level could run out
    // of stack at such a depth. The test passes only if the process survives and the record still
    // has its defaults.
    constexpr size_t kHostile = 100'000;
    // The arrays alone exceed the limit by one, without counting the two objects around them, so
    // the case does not depend on whether the outer levels count.
    const size_t pastLimit = static_cast<size_t>(JsonHelper::kMaxDepth) + 1;
    struct Case {
        const char* what;
        std::string name;  // the asset
        std::string text;
    };
    // The nesting is placed under a known key, at the top level and under an unknown key. An
    // unknown key with an ordinary value is ignored, as the partial asset shows, but the parser
    // still has to go through the value, so here the depth must refuse the whole document.
    const std::vector<Case> cases = {
        {"arrays under a known key", "GameSettings",
         R"({"m_game": {"reviewStageId": )" + deeplyNested(kHostile, false) + "}}"},
        {"objects under a known key", "GameSettings", R"({"m_shop": )" + deeplyNested(kHostile, true) + "}"},
        {"one level past the limit", "GameSettings", R"({"m_game": {"reviewStageId": )" + deeplyNested(pastLimit, false) + "}}"},
        {"arrays at the top level", "GameSettings", deeplyNested(kHostile, false)},
        {"objects at the top level", "GameSettings", deeplyNested(kHostile, true)},
        {"unclosed arrays", "GameSettings", R"({"m_game": {"reviewStageId": )" + deeplyNested(kHostile, false, false)},
        {"arrays under an unknown key", "DebugSettings", R"({"m_isDebug": true, "unknown": )" + deeplyNested(kHostile, false) + "}"},
        {"objects under an unknown key", "DebugSettings", R"({"unknown": )" + deeplyNested(kHostile, true) + "}"},
        {"unclosed objects under an unknown key", "DebugSettings", R"({"unknown": )" + deeplyNested(kHostile, true, false)},
        // The record of key pairs is parsed without JsonHelper's reports.
        {"arrays under an unknown key, key pairs", "AESSettings", R"({"unknown": )" + deeplyNested(kHostile, false) + "}"},
        {"objects at the top level, key pairs", "AESSettings", deeplyNested(kHostile, true)},
        {"unclosed arrays, key pairs", "AESSettings", R"({"table": )" + deeplyNested(kHostile, false, false)},
    };
    for (const Case& c : cases) {
        // Puts the case's short name into the failure messages below; the texts themselves run to
        // hundreds of thousands of characters.
        SCOPED_TRACE(c.what);
        engine::Runtime::instance().reset();
        engine::Resources::setRootFolder(root);
        clearLogs();
        writeSettings(c.name, c.text);
        // The records are separate types reached by static calls, so the asset's name picks the
        // branch. The last one stands for AESSettings, the one other name in the list; a case for
        // a further record needs a branch of its own.
        if (c.name == "GameSettings") {
            EXPECT_EQ(GameSettings::instance().game().reviewStageId, 3);
            EXPECT_FALSE(GameSettings::isAssetLoaded());
            EXPECT_EQ(JsonHelper::toNode(GameSettings::instance()), JsonHelper::toNode(GameSettings{}));
        } else if (c.name == "DebugSettings") {
            EXPECT_FALSE(DebugSettings::isAssetLoaded());
            EXPECT_EQ(JsonHelper::toNode(DebugSettings::instance()), JsonHelper::toNode(DebugSettings{}));
        } else {
            EXPECT_FALSE(AESSettings::isAssetLoaded());
            EXPECT_TRUE(AESSettings::instance().table.isEmpty() && AESSettings::instance().db.isEmpty());
        }
        // The wording of the line is left open here: some line has to name the asset, and at least
        // one error must be logged.
        EXPECT_TRUE(loggedContaining("Settings/" + c.name));
        EXPECT_FALSE(logsOf(engine::LogType::Error).empty());
    }
}

TEST_F(SettingsTest, NothingOfTheKeyPairsReachesTheLog) {
    // The faults strike at different points: a document cut short, a pair given as text, a key of
    // the wrong type, and a complete pair followed by a faulty one. Every value that must stay
    // hidden contains the same marker word, so one search of the log covers them.
    const char* texts[] = {
        R"({"table": {"iv": "SECRET-IV-0001", "key": "SECRET-KEY-0001"}, "db": )",  // cut short
        R"({"table": "SECRET-PAIR-AS-TEXT"})",
        R"({"table": {"iv": "SECRET-IV-0002", "key": ["SECRET-KEY-0002"]}})",
        R"({"db": {"iv": "SECRET-IV-0003", "key": "SECRET-KEY-0003"}, "table": {"iv": 5}})",
    };
    for (const char* text : texts) {
        engine::Runtime::instance().reset();
        engine::Resources::setRootFolder(root);
        clearLogs();
        writeSettings("AESSettings", text);
        const AESSettings& s = AESSettings::instance();
        // In the last text the pair db is complete and correct by itself, yet it must come back
        // empty because of the fault in table.
        EXPECT_TRUE(s.table.isEmpty() && s.db.isEmpty()) << "a faulty asset gives the empty pairs";
        // The line ends without a reason in brackets, unlike the one for GameSettings. A reason
        // may quote what was found, as "eight" is quoted in the next test, and for this record
        // that would put key material into the log.
        EXPECT_EQ(logsOf(engine::LogType::Error),
                  (std::vector<std::string>{"Failed to read settings Settings/AESSettings: the defaults are used"}));
        EXPECT_FALSE(loggedContaining("SECRET"));
    }
}

TEST_F(SettingsTest, WithTheLoggerOffABadAssetIsStillOneLineNamingItAndItsField) {
    // A release run: the debug settings turn the game's logger off.
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    writeSettings("GameSettings", R"({"m_shop": {"maxCardPackBuyCount": "eight"}})");
    // No instance() call comes before this, so isAssetLoaded() is the first access and has to do
    // the loading itself, not just report on an earlier one.
    EXPECT_FALSE(GameSettings::isAssetLoaded());
    // The full line is compared, with the record, the path of the field, the type expected and the
    // value found. It must appear although the logger's level is Off, because this line would be
    // the only sign that the defaults are in use.
    EXPECT_EQ(logsOf(engine::LogType::Error),
              (std::vector<std::string>{"Failed to read settings Settings/GameSettings: the defaults are used (JsonHelper: "
                                        "cannot read GameSettings: m_shop.maxCardPackBuyCount: expected an integer, found "
                                        "\"eight\")"}));
    // The record keeps the text of its failure, equal to the logged line, so it can be asked for
    // later without going through the log.
    EXPECT_EQ(GameSettings::loadFailure(), logsOf(engine::LogType::Error).front());
    EXPECT_EQ(KorvaneHelper::Logx::level(), KorvaneHelper::Logx::eLevel::Off) << "the logger stays as it was set";

    // A missing asset too, and a good one reports nothing.
    EXPECT_FALSE(BuildSettings::isAssetLoaded());
    // The line about GameSettings is still in the list, so the newest entry is the one to compare.
    EXPECT_EQ(logsOf(engine::LogType::Error).back(), "Failed to load settings Settings/BuildSettings: the defaults are used (no such asset)");
    writeSettings("AdSettings", "{}");
    // Clearing the log lets the check below demand that no line of any type is written for a good
    // asset.
    clearLogs();
    EXPECT_TRUE(AdSettings::isAssetLoaded());
    EXPECT_TRUE(AdSettings::loadFailure().empty());
    EXPECT_TRUE(logs().empty());
}

// ---- helpers over the lists ----

TEST_F(SettingsTest, GradeColorsCoverEveryGradeAndGiveWhiteOutsideTheList) {
    // Named after the grades and told apart by the red channel alone, so a wrong list entry shows
    // as a wrong colour.
    const Color d{0.1f, 0, 0}, c{0.2f, 0, 0}, b{0.3f, 0, 0}, a{0.4f, 0, 0}, s{0.5f, 0, 0};
    GameSettings::Item item;
    item.gradeBgColors = {d, c, b, a, s};
    item.gradeGlowColors = {s, a, b, c, d};  // reversed, to tell the two lists apart

    struct Case {
        eItem type;
        int32_t grade;
        Color bg;
        Color glow;
    };
    const Color white = Color::white();
    // Cars and car cards take the entry at grade minus 2, the other types at grade minus 1. Car
    // grade 3 and part grade 2 thus both reach entry 1, which is c in the background list and a in
    // the reversed glow list.
    const Case cases[] = {
        {eItem::Car, 3, c, a},  {eItem::Car, 4, b, b},     {eItem::Car, 5, a, c},        {eItem::Car, 6, s, d},
        {eItem::CarCard, 3, c, a}, {eItem::CarCard, 6, s, d},
        {eItem::Parts, 1, d, s}, {eItem::Parts, 2, c, a},  {eItem::Material, 3, b, b},   {eItem::SpecialParts, 4, a, c},
        {eItem::CardPack, 5, s, d},
        // Out of range: car grade None 0, grades past S, the extremes.
        {eItem::Car, 0, white, white}, {eItem::Car, 1, white, white}, {eItem::Car, 7, white, white},
        {eItem::Parts, 0, white, white}, {eItem::Parts, 6, white, white}, {eItem::Parts, -1, white, white},
        {eItem::Car, kIntMin, white, white}, {eItem::Parts, kIntMax, white, white},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(item.getGradeBgColor(k.type, k.grade), k.bg) << static_cast<int>(k.type) << "/" << k.grade;
        EXPECT_EQ(item.getGradeGlowColor(k.type, k.grade), k.glow) << static_cast<int>(k.type) << "/" << k.grade;
    }
    // A car of grade S and a part of grade S both take entry 4.
    EXPECT_EQ(item.getGradeBgColor(eItem::Car, 6), item.getGradeBgColor(eItem::Parts, 5));

    // With empty lists even a valid grade lies outside, so the check has to go by the list's size
    // and not by a fixed number of grades.
    const GameSettings::Item empty;
    EXPECT_EQ(empty.getGradeBgColor(eItem::Parts, 1), white);
    EXPECT_EQ(empty.getGradeGlowColor(eItem::Car, 6), white);

    // This record has one named field per grade and no list, so the mapping is checked field by
    // field, from common for D to legend for S.
    GameSettings::PartsGradeColor parts;
    parts.common = d;
    parts.uncommon = c;
    parts.rare = b;
    parts.epic = a;
    parts.legend = s;
    EXPECT_EQ(parts.getColor(ePartsGrade::D), d);
    EXPECT_EQ(parts.getColor(ePartsGrade::C), c);
    EXPECT_EQ(parts.getColor(ePartsGrade::B), b);
    EXPECT_EQ(parts.getColor(ePartsGrade::A), a);
    EXPECT_EQ(parts.getColor(ePartsGrade::S), s);
    // 0 and 6 lie one step outside the part grades 1 to 5 and can reach the function only through
    // a cast; they get white, like a grade outside the lists above.
    EXPECT_EQ(parts.getColor(static_cast<ePartsGrade>(0)), white);
    EXPECT_EQ(parts.getColor(static_cast<ePartsGrade>(6)), white);
}

TEST_F(SettingsTest, AutoQualityTakesTheEntryOfTheLevelWithinTheList) {
    GameSettings::Graphic graphic;
    // With no entries there is no nearest one to fall back on, so a default-built entry is given,
    // whose clip plane is 2000.
    EXPECT_EQ(graphic.getAutoQuality(0).raceFarClipPlane, 2000) << "an empty list gives a default entry";
    EXPECT_EQ(graphic.getAutoQuality(5).raceFarClipPlane, 2000);

    for (int32_t clip : {100, 200, 300}) {
        GameSettings::Graphic::AutoQuality entry;
        entry.raceFarClipPlane = clip;
        graphic.autoQualities.push_back(entry);
    }
    // The level is an index held within the list: anything below 0 gives the first entry, 100, and
    // anything above 2 the last, 300.
    const std::pair<int32_t, int32_t> cases[] = {{kIntMin, 100}, {-1, 100}, {0, 100}, {1, 200},
                                                 {2, 300},       {3, 300},  {kIntMax, 300}};
    for (const auto& [level, clip] : cases) EXPECT_EQ(graphic.getAutoQuality(level).raceFarClipPlane, clip) << level;
}

TEST_F(SettingsTest, PartsLevelColorIsTheFirstRangeHoldingTheLevelElseTheLast) {
    const Color a{0.1f, 0, 0}, b{0.2f, 0, 0}, c{0.3f, 0, 0};
    GameSettings::Upgrade upgrade;
    EXPECT_EQ(upgrade.getPartsLevelColor(1), Color::white()) << "an empty list";
    // Levels 3 to 5 lie in two ranges, and 4 must take a, the earlier. The gap from 11 to 19 and
    // the levels outside 1 to 30 take c, the last entry; white is left for the empty list.
    upgrade.partsLevelColors = {{{1, 5}, a}, {{3, 10}, b}, {{20, 30}, c}};
    const std::pair<int32_t, Color> cases[] = {{1, a},  {4, a},  {5, a},  {6, b},       {10, b},
                                               {15, c}, {20, c}, {30, c}, {0, c},       {31, c},
                                               {kIntMin, c}, {kIntMax, c}};
    for (const auto& [level, color] : cases) EXPECT_EQ(upgrade.getPartsLevelColor(level), color) << level;
}

TEST_F(SettingsTest, RecommendRankColorTreatsNegativeBoundsAsOpen) {
    const Color green{0, 1, 0}, yellow{1, 1, 0}, red{1, 0, 0};
    GameSettings::Lobby lobby;
    EXPECT_EQ(lobby.getRecommendRankColor(100, 0), Color::white()) << "an empty list";

    // The ranges hold the recommended rank minus the car's rank. A negative minimum leaves the
    // range open below and a negative maximum leaves it open above, so -1 is not a bound here: 100
    // against 150 gives -50 and is green.
    lobby.recommendRankColors = {{{-1, 0}, green}, {{1, 200}, yellow}, {{201, -1}, red}};
    struct Case {
        int32_t recommend;
        int32_t car;
        Color expected;
    };
    // The edges are 0, 1, 200 and 201. In 32 bits the difference of kIntMax and kIntMin would wrap
    // to -1 and give green, and the reverse would wrap to 1 and give yellow, so it has to be
    // computed in a wider type.
    const Case cases[] = {
        {100, 150, green}, {100, 100, green}, {101, 100, yellow}, {300, 100, yellow}, {301, 100, red},
        {kIntMax, kIntMin, red}, {kIntMin, kIntMax, green},  // differences beyond 32 bits
    };
    // One operand is widened so that the difference in the failure message does not overflow for
    // the two extreme cases.
    for (const Case& c : cases) EXPECT_EQ(lobby.getRecommendRankColor(c.recommend, c.car), c.expected) << c.recommend - int64_t{c.car};

    // An open range first matches every difference.
    lobby.recommendRankColors = {{{-1, -1}, green}, {{1, 3}, red}};
    // 1, 2 and 3 also fit the second entry, but the first match ends the search.
    for (int32_t d : {-5, 0, 1, 2, 3, 50}) EXPECT_EQ(lobby.getRecommendRankColor(d, 0), green) << d;

    // No range matches: the first entry.
    lobby.recommendRankColors = {{{5, 10}, yellow}, {{20, 30}, red}};
    // The fallback is the first entry, unlike the part level colours, which fall back on the last.
    EXPECT_EQ(lobby.getRecommendRankColor(0, 0), yellow);
    EXPECT_EQ(lobby.getRecommendRankColor(25, 0), red);
}

// Returns the two speeds it was built with. The offset is looked up by the ratio of these two, so
// a test can set that ratio directly, including values a real drive would hardly give, such as a
// negative top speed.
struct FakeKart : IKart {
    float speed = 0;
    float top = 0;
    FakeKart(float s, float t) : speed(s), top(t) {}
    float getSpeed() const override { return speed; }
    float getMaxSpeed() const override { return top; }
};

TEST_F(SettingsTest, NextNodeOffsetScansFromTheLastEntry) {
    using Steer = GameSettings::CarAI::Goal::Steer;
    Steer steer;
    EXPECT_EQ(steer.getNextNodeOffset(FakeKart(10, 20)), 1) << "no entries";

    // The ranges overlap from 0.4 to 0.5 so that the direction of the scan shows: at 45 of 100
    // both fit, and scanning from the front would give 1 instead of 3.
    steer.nextNodeOffsets = {{{0.0f, 0.5f}, 1}, {{0.4f, 1.0f}, 3}};
    struct Case {
        float speed;
        float top;
        int32_t expected;
    };
    const Case cases[] = {
        {45, 100, 3},   // 0.45 lies in both: the later entry is tested first
        {20, 100, 1},  {0, 100, 1},    {50, 100, 3},  {100, 100, 3},
        {250, 100, 3},  // faster than the top speed: the rate is 1
        {5, 0, 3},      // no top speed: full speed
        {0, 0, 3},      // at rest without a top speed: still full speed, never NaN
        {5, -10, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(steer.getNextNodeOffset(FakeKart(c.speed, c.top)), c.expected) << c.speed << "/" << c.top;

    // The single range ends at 0.3. A speed of 30 out of 100 meets that end exactly and gets 5,
    // while 0.5 fits no entry and gets 1, the same answer as for an empty list.
    steer.nextNodeOffsets = {{{0.0f, 0.3f}, 5}};
    EXPECT_EQ(steer.getNextNodeOffset(FakeKart(50, 100)), 1) << "no entry holds the rate";
    EXPECT_EQ(steer.getNextNodeOffset(FakeKart(30, 100)), 5) << "ends included";
}

TEST_F(SettingsTest, TheSmallHelpers) {
    GameSettings::Game game;
    game.tutorialYoutubeKrUrl = "kr";
    game.tutorialYoutubeEnUrl = "en";
    using KorvaneHelper::eLanguage;
    // Only Kr selects the Korean address; the other languages, and None, share the English one.
    // The loop changes the shared language, which TearDown sets back.
    for (const auto& [language, url] : {std::pair{eLanguage::Kr, "kr"}, {eLanguage::En, "en"}, {eLanguage::Jp, "en"},
                                        {eLanguage::None, "en"}}) {
        KorvaneHelper::LanguageHelper::language = language;
        EXPECT_EQ(game.getTutorialYoutubeUrl(), url) << static_cast<int>(language);
    }

    // The first flag chooses front or back and the second chooses the terrain colours. Four
    // different values make a mix-up of the flags visible.
    GameSettings::Race::Effect effect;
    effect.frontBrakeSmokeColor = {0.1f, 0, 0};
    effect.backBrakeSmokeColor = {0.2f, 0, 0};
    effect.frontBrakeTerrainSmokeColor = {0.3f, 0, 0};
    effect.backBrakeTerrainSmokeColor = {0.4f, 0, 0};
    EXPECT_EQ(effect.getBrakeSmokeColor(true, false), effect.frontBrakeSmokeColor);
    EXPECT_EQ(effect.getBrakeSmokeColor(false, false), effect.backBrakeSmokeColor);
    EXPECT_EQ(effect.getBrakeSmokeColor(true, true), effect.frontBrakeTerrainSmokeColor);
    EXPECT_EQ(effect.getBrakeSmokeColor(false, true), effect.backBrakeTerrainSmokeColor);

    GameSettings::CarAI carAI;
    // false selects the enemy set. The flag is turned on in that set alone, so the false answer
    // for true shows that the two sets are separate.
    carAI.active.enemy.isBooster = true;
    EXPECT_TRUE(carAI.getActive(false).isBooster);
    EXPECT_FALSE(carAI.getActive(true).isBooster);
}

TEST_F(SettingsTest, RoomTotalTimeDrawsTheSearchingTimeAnewEachCall) {
    const MultiplayerSettings::Room room;
    // This sum has no random part and stays at 7; the totals below lie 3 to 10 above it.
    EXPECT_EQ(room.getTotalMatchCompleteTime(), 7);
    engine::Random::seed(7);
    std::set<int32_t> seen;
    // Eight totals are possible, so 400 draws make it practically certain that each occurs. A time
    // drawn once and then kept would leave a single value in the set.
    for (int i = 0; i < 400; ++i) {
        const int32_t total = room.getTotalTime();
        ASSERT_GE(total, 10);
        ASSERT_LE(total, 17);
        seen.insert(total);
    }
    EXPECT_EQ(seen.size(), 8u) << "every total from 10 to 17 occurs";
}

TEST_F(SettingsTest, DebugSwitchesActOnlyInADebugRun) {
    // Both runs share this text and differ only in m_isDebug, so a difference in the answers comes
    // from that flag. It is a fragment without outer braces, which the two writes below add.
    const std::string switches = R"("m_isSkipTutorial": true, "m_isLoadWorkScene": true,
        "m_item": {"isGetAllCars": true, "isGetAllCarsMaxGrade": true},
        "m_race": {"isOpenAllMaps": true, "enemyCarNumberToAttachCamera": 2, "isIgnoreEntranceCarCondition": true,
                   "isPauseCountDown": true, "isLoadObjects": false, "isLoadNormalBot": false})";

    writeSettings("DebugSettings", "{\"m_isDebug\": false, " + switches + "}");
    {
        // The inner block ends the life of this reference before the reset below drops the record
        // behind it.
        const DebugSettings& s = DebugSettings::instance();
        EXPECT_FALSE(s.isDebug());
        EXPECT_FALSE(s.isSkipTutorial());
        EXPECT_FALSE(s.isLoadWorkScene());
        EXPECT_FALSE(s.item().isGetAllCars);
        EXPECT_FALSE(s.item().isGetAllCarsMaxGrade);
        EXPECT_FALSE(s.race().isOpenAllMaps);
        // The neutral value is -1, not 0; the 2 from the file must not come through while the
        // debug flag is off.
        EXPECT_EQ(s.race().enemyCarNumberToAttachCamera, -1);
        EXPECT_FALSE(s.race().isIgnoreEntranceCarCondition);
        EXPECT_FALSE(s.race().isPauseCountDown);
        // The file says false for these two, but their neutral state is on: an ordinary run has to
        // load objects and normal bots whatever the switches hold.
        EXPECT_TRUE(s.race().isLoadObjects);
        EXPECT_TRUE(s.race().isLoadNormalBot);
    }

    // Needed for the second half: without it the record read with the flag off would answer again
    // and the new file would go unread.
    engine::Runtime::instance().reset();
    engine::Resources::setRootFolder(root);
    writeSettings("DebugSettings", "{\"m_isDebug\": true, " + switches + "}");
    {
        const DebugSettings& s = DebugSettings::instance();
        EXPECT_TRUE(s.isDebug());
        EXPECT_TRUE(s.isSkipTutorial());
        EXPECT_TRUE(s.isLoadWorkScene());
        EXPECT_TRUE(s.item().isGetAllCars);
        EXPECT_TRUE(s.race().isOpenAllMaps);
        EXPECT_EQ(s.race().enemyCarNumberToAttachCamera, 2);
        EXPECT_TRUE(s.race().isPauseCountDown);
        // In a debug run the false from the file counts, so the same two switches now turn the
        // loading off.
        EXPECT_FALSE(s.race().isLoadObjects);
        EXPECT_FALSE(s.race().isLoadNormalBot);
    }
}

}  // namespace
