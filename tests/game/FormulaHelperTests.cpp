// The balance formulas: each block as a table, once with the settings' defaults and once with
// the shipped settings asset; the guards of the ramp time, the speedometer and the rating; the
// rating of a saved car; the top stats of cars from a small registry of car, experience,
// parts-upgrade and special-parts rows.
#include "game/FormulaHelper.h"

#include "data/CarStats.h"
#include "data/GameSettings.h"

#include "foundation/TimeHelper.h"

#include "tests/data/TableRegistryTest.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Runs with the defaults of a fresh settings record (no asset) or with the shipped asset.
class FormulaHelperTest : public data_tests::TableRegistryTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TableRegistryTest::SetUp();
        if (isShipped()) {
            std::ifstream in(repositoryAssets() / "Settings" / "GameSettings.json", std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            writeAsset("Settings/GameSettings.json", text.str());
        }
        GameSettings::resetInstance();
        ASSERT_EQ(GameSettings::isAssetLoaded(), isShipped());
        clearLogs();
    }

    static bool isShipped() { return GetParam(); }

    // Writes a settings asset of the test's own and reads it.
    void useSettings(const std::string& json) {
        writeAsset("Settings/GameSettings.json", json);
        GameSettings::resetInstance();
        ASSERT_TRUE(GameSettings::isAssetLoaded());
        clearLogs();
    }
};

INSTANTIATE_TEST_SUITE_P(Settings, FormulaHelperTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shipped" : "Defaults"; });

struct FloatCase {
    const char* name;
    float actual;
    float expected;
};

void expectFloats(const std::vector<FloatCase>& cases) {
    for (const FloatCase& c : cases) EXPECT_FLOAT_EQ(c.actual, c.expected) << c.name;
}

// ---- kart values, boosts, displayed values ----

TEST_P(FormulaHelperTest, KartValuesFromStats) {
    expectFloats({
        // The shipped tuning gives the car table's speed stats the kart tuning's top speeds (× 0.25).
        {"calcMaxSpeed(120)", FormulaHelper::calcMaxSpeed(120.0f), isShipped() ? 30.0f : 132.0f},
        {"calcMaxReverseSpeed(132)", FormulaHelper::calcMaxReverseSpeed(132.0f), 66.0f},
        {"calcMaxDriftAngle(70)", FormulaHelper::calcMaxDriftAngle(70.0f), 1.75f},
        {"calcMinDriftAngle(1.75)", FormulaHelper::calcMinDriftAngle(1.75f), 0.7f},
        {"calcTimeToMaxAcceleration(100, 1)", FormulaHelper::calcTimeToMaxAcceleration(100.0f, 1.0f), 3.0f},
        {"calcTimeToMaxAcceleration(100, 0.5)", FormulaHelper::calcTimeToMaxAcceleration(100.0f, 0.5f), 1.5f},
        {"calcTimeToMaxAcceleration(50, 1)", FormulaHelper::calcTimeToMaxAcceleration(50.0f, 1.0f), 6.0f},
        {"calcTimeToMaxAcceleration(100, 0)", FormulaHelper::calcTimeToMaxAcceleration(100.0f, 0.0f), 0.0f},
        {"calcTimeToMaxAcceleration(100, -1)", FormulaHelper::calcTimeToMaxAcceleration(100.0f, -1.0f), -3.0f},
    });
    EXPECT_TRUE(errors().empty()) << "finite times are kept as they are: " << errors().front();
}

TEST_P(FormulaHelperTest, ARampTimeThatIsNoFiniteTimeIsZeroAndLogged) {
    struct Case {
        const char* name;
        float acceleration;
        float rate;
    };
    const Case cases[] = {
        {"no acceleration (a ramp that never ends)", 0.0f, 1.0f},
        {"no acceleration and no rate (0 / 0)", 0.0f, 0.0f},
        {"a negative acceleration", -100.0f, 1.0f},
        {"a NaN acceleration", kNaN, 1.0f},
        {"an infinite acceleration", kInf, 1.0f},
        {"a NaN rate", 100.0f, kNaN},
        {"an infinite rate", 100.0f, kInf},
        {"a divisor so small that the time overflows", 1e-37f, 1e30f},
    };
    for (const Case& c : cases) {
        clearLogs();
        EXPECT_EQ(FormulaHelper::calcTimeToMaxAcceleration(c.acceleration, c.rate), 0.0f) << c.name;
        EXPECT_EQ(errors().size(), 1u) << c.name;
    }
}

TEST_P(FormulaHelperTest, ARecoveryWeightOfZeroGivesARampOfZero) {
    useSettings(R"({"m_race": {"formula": {"acceleration": {"accelerationRecovery": 0}}}})");
    EXPECT_EQ(FormulaHelper::calcTimeToMaxAcceleration(100.0f, 1.0f), 0.0f);
    EXPECT_EQ(errors().size(), 1u);
}

TEST_P(FormulaHelperTest, BoostValues) {
    expectFloats({
        {"calcNormalBoostSpeedAdd(50)", FormulaHelper::calcNormalBoostSpeedAdd(50.0f), 9.5f},
        {"calcNormalBoostSpeedAdd(50, 0.2)", FormulaHelper::calcNormalBoostSpeedAdd(50.0f, 0.2f), 10.0f},
        {"calcPowerBoostSpeedAdd(50)", FormulaHelper::calcPowerBoostSpeedAdd(50.0f), 14.25f},
        {"calcPowerBoostSpeedAdd(50, 1)", FormulaHelper::calcPowerBoostSpeedAdd(50.0f, 1.0f), 19.0f},
        {"calcPowerBoostSpeedAdd(50, 0.2, 0.5)", FormulaHelper::calcPowerBoostSpeedAdd(50.0f, 0.2f, 0.5f), 15.0f},
        {"calcPowerBoostSpeedAdd(40, 0.5, 0.25)", FormulaHelper::calcPowerBoostSpeedAdd(40.0f, 0.5f, 0.25f), 25.0f},
        {"calcDriftBoostAdd(70, 9.5)", FormulaHelper::calcDriftBoostAdd(70.0f, 9.5f), 9.92f},
        {"calcDriftBoostAdd(0, 10)", FormulaHelper::calcDriftBoostAdd(0.0f, 10.0f), 1.6f},
        {"calcGoodBoostSpeedAdd(50)", FormulaHelper::calcGoodBoostSpeedAdd(50.0f), 20.0f},
        {"calcPerfectBoostSpeedAdd(50)", FormulaHelper::calcPerfectBoostSpeedAdd(50.0f), 36.0f},
    });
}

TEST_P(FormulaHelperTest, TheBoostChargedPerFrameFollowsTheScaledFrameTime) {
    frame(0.02f);
    EXPECT_FLOAT_EQ(FormulaHelper::getAddBoost(50.0f), 0.002f);
    frame(0.04f);
    EXPECT_FLOAT_EQ(FormulaHelper::getAddBoost(50.0f), 0.004f);

    KorvaneHelper::TimeHelper::timeScale(0.0f);
    frame(0.02f);
    EXPECT_EQ(FormulaHelper::getAddBoost(50.0f), 0.0f) << "nothing charges while the game is paused";
    KorvaneHelper::TimeHelper::timeScale(1.0f);
}

TEST_P(FormulaHelperTest, DisplayedValues) {
    expectFloats({
        {"calcUISpeed(40)", FormulaHelper::calcUISpeed(40.0f), 140.0f},
        {"calcUISpeed(0)", FormulaHelper::calcUISpeed(0.0f), -100.0f},
        {"calcUISpeed(50)", FormulaHelper::calcUISpeed(50.0f), 200.0f},
        {"calcUIStat(Speed, 40)", FormulaHelper::calcUIStat(eStat::Speed, 40.0f), isShipped() ? -40.0f : 164.0f},
        {"calcUIStat(Speed, 160)", FormulaHelper::calcUIStat(eStat::Speed, 160.0f), isShipped() ? 140.0f : 956.0f},
        {"calcUIStat(Nitro, 40)", FormulaHelper::calcUIStat(eStat::Nitro, 40.0f), 40.0f},
        {"kmhToMph(100)", FormulaHelper::kmhToMph(100.0f), 62.1371f},
        {"kmhToMph(0)", FormulaHelper::kmhToMph(0.0f), 0.0f},
        {"kmhToMph(-10)", FormulaHelper::kmhToMph(-10.0f), -6.21371f},
    });
}

TEST_P(FormulaHelperTest, TheSpeedometerFollowsTheCurveBelowTheMaximumAndTheRatioFromIt) {
    // The shipped curve runs from (0, 0) to (1, 1) with slopes 1.3 and 0.8: 0.5625 at 0.5;
    // the defaults' curve is empty, so 0 everywhere.
    const float halfOnCurve = isShipped() ? 0.5625f : 0.0f;
    expectFloats({
        {"below the maximum: the curve", FormulaHelper::calcAnimationUISpeed(20.0f, 40.0f, 200.0f), halfOnCurve * 200.0f},
        {"standing", FormulaHelper::calcAnimationUISpeed(0.0f, 40.0f, 200.0f), 0.0f},
        {"at the maximum: the ratio", FormulaHelper::calcAnimationUISpeed(40.0f, 40.0f, 200.0f), 200.0f},
        {"above the maximum: the ratio, past the top", FormulaHelper::calcAnimationUISpeed(60.0f, 40.0f, 200.0f), 300.0f},
    });
}

TEST_P(FormulaHelperTest, ASpeedometerWithoutAMaximumOrANumberShowsZero) {
    struct Case {
        const char* name;
        float cur;
        float max;
        float maxUI;
    };
    const Case cases[] = {
        {"a maximum of 0", 10.0f, 0.0f, 200.0f},
        {"a maximum of 0 at speed 0", 0.0f, 0.0f, 200.0f},
        {"a negative maximum", 10.0f, -40.0f, 200.0f},
        {"a NaN maximum", 10.0f, kNaN, 200.0f},
        {"an infinite maximum", 10.0f, kInf, 200.0f},
        {"a NaN speed", kNaN, 40.0f, 200.0f},
        {"an infinite speed", kInf, 40.0f, 200.0f},
        {"an infinite displayed maximum", 60.0f, 40.0f, kInf},
        {"a ratio that overflows", 3e38f, 1e-3f, 200.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(FormulaHelper::calcAnimationUISpeed(c.cur, c.max, c.maxUI), 0.0f) << c.name;
}

// ---- power rating ----

TEST_P(FormulaHelperTest, TheRatingInSinglePrecisionWithItsSubtractionsInOrder) {
    struct Case {
        float accel, cornering, nitro, maxSpeed;
        int32_t expected;
        const char* why;
    };
    const Case cases[] = {
        {60.0f, 70.0f, 50.0f, 120.0f, -261, "the shipped first car"},
        {0.0f, 0.0f, 0.0f, 0.0f, -2064, "no stats"},
        // Each of these floors to another integer when the products are summed first, taken in
        // another order, or computed in double precision.
        {96.951f, 23.908f, 55.741f, 65.186f, -371, "summed first or reordered: -372"},
        {77.34f, 62.699f, 70.615f, 144.73f, 70, "summed first, reordered or in double: 69"},
        {25.289f, 89.847f, 30.344f, 8.244f, -644, "acceleration first or reversed: -643"},
        {98.05f, 190.05f, 119.85f, 125.4f, 2226, "in double: 2225"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormulaHelper::getRank(c.accel, c.cornering, c.nitro, c.maxSpeed), c.expected) << c.why;
    }
    // The record form reads its stats into the right places.
    EXPECT_EQ(FormulaHelper::getRank(CarStats{120.0f, 60.0f, 70.0f, 50.0f}), -261);
    EXPECT_EQ(FormulaHelper::getRank(CarStats{65.186f, 96.951f, 23.908f, 55.741f}), -371);
    EXPECT_TRUE(errors().empty());
}

TEST_P(FormulaHelperTest, ARatingPastTheTopSaturatesAndOneOfNoNumberIsZero) {
    // The value under the root turns negative: the rating stays at floor(700 × 34.2).
    EXPECT_EQ(FormulaHelper::getRank(0.0f, 0.0f, 0.0f, 30000.0f), 23940);
    EXPECT_EQ(FormulaHelper::getRank(1e6f, 1e6f, 1e6f, 1e6f), 23940);
    EXPECT_TRUE(errors().empty());
    // Far below the bottom: held to the 32-bit range.
    EXPECT_EQ(FormulaHelper::getRank(0.0f, 0.0f, 0.0f, -1e30f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(FormulaHelper::getRank(-3e38f, -3e38f, -3e38f, -3e38f), std::numeric_limits<int32_t>::min());

    struct Case {
        float accel, cornering, nitro, maxSpeed;
    };
    const Case notNumbers[] = {
        {kNaN, 0.0f, 0.0f, 0.0f}, {0.0f, kNaN, 0.0f, 0.0f}, {0.0f, 0.0f, kNaN, 0.0f}, {0.0f, 0.0f, 0.0f, kNaN},
        {kInf, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, -kInf},
    };
    for (const Case& c : notNumbers) {
        clearLogs();
        EXPECT_EQ(FormulaHelper::getRank(c.accel, c.cornering, c.nitro, c.maxSpeed), 0);
        EXPECT_EQ(errors().size(), 1u);
    }
}

TEST_P(FormulaHelperTest, ARatingAboveTheIntegerRangeIsHeldToIt) {
    useSettings(R"({"m_formula": {"rank": {"rankValue04": 1e10}}})");
    EXPECT_EQ(FormulaHelper::getRank(0.0f, 0.0f, 0.0f, 30000.0f), std::numeric_limits<int32_t>::max());
}

// A saved car as the rating reads it: a part per stat, each with its stat.
struct FakeParts {
    float value = 0.0f;
    float stat() const { return value; }
};

struct FakeCar {
    std::map<eStat, FakeParts> parts;
    const FakeParts* findParts(eStat statType) const {
        const auto it = parts.find(statType);
        return it == parts.end() ? nullptr : &it->second;
    }
};

TEST_P(FormulaHelperTest, TheRatingOfASavedCarReadsItsPartsAndCountsAMissingOneAsZero) {
    EXPECT_EQ(FormulaHelper::calcRank(nullptr), 0);
    const FakeCar* none = nullptr;
    EXPECT_EQ(FormulaHelper::calcRank(none), 0);
    EXPECT_TRUE(errors().empty());

    FakeCar car;
    car.parts = {{eStat::Speed, {120.0f}}, {eStat::Acceleration, {60.0f}}, {eStat::Cornering, {70.0f}}, {eStat::Nitro, {50.0f}}};
    EXPECT_EQ(FormulaHelper::calcRank(&car), -261);
    EXPECT_TRUE(errors().empty());

    car.parts.erase(eStat::Acceleration);
    EXPECT_EQ(FormulaHelper::calcRank(&car), FormulaHelper::getRank(0.0f, 70.0f, 50.0f, 120.0f));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors().front().find("stat 2"), std::string::npos) << errors().front();

    clearLogs();
    const FakeCar bare{};
    EXPECT_EQ(FormulaHelper::calcRank(&bare), -2064) << "a car without parts rates as no stats";
    EXPECT_EQ(errors().size(), 4u);
}

// ---- top stats from the tables ----

// Car 11 (top grade C 3): experience group 10, equip row 5, base stats 100/50/60/40 (speed,
// acceleration, cornering, nitro) and upgrade maxima 20/10/10/10.
// Car 12: top grade 1 with the same group, an equip row that does not exist, base 10/20/30/40.
// Car 13: top grade 3 with an experience group that does not exist, equip row 5, base 1/2/3/4.
class FormulaMaxStatTest : public FormulaHelperTest {
protected:
    void SetUp() override {
        FormulaHelperTest::SetUp();
        const std::string tail = "\t0\t0\t0\t0\t0\t0\t0\t0\t";  // no materials
        const std::string price = "\t1\t100\t0\n";
        loadRegistry({
            // id, type, top grade, card, exp group, oil, equip, rpm, ranks, base, upgrade max, customs, model, sfx, active
            {"CarTable", "11\t1\t3\t0\t10\t5\t5\t1\t1\t3\t100\t50\t60\t40\t20\t10\t10\t10\t0\t0\t0\t0\t0\t1\n"
                         "12\t1\t1\t0\t10\t5\t99\t1\t1\t1\t10\t20\t30\t40\t20\t10\t10\t10\t0\t0\t0\t0\t0\t1\n"
                         "13\t1\t3\t0\t77\t5\t5\t1\t1\t3\t1\t2\t3\t4\t20\t10\t10\t10\t0\t0\t0\t0\t0\t1\n"},
            // id, group, top grade, current grade, cards, user exp, stat, value
            {"Car_ExpTable", "1\t10\t3\t0\t10\t20\t1\t99\n"     // the assembly step: below grade 1
                             "2\t10\t3\t1\t15\t35\t1\t3.5\n"
                             "3\t10\t3\t2\t25\t50\t2\t4.25\n"
                             "4\t10\t3\t3\t35\t65\t1\t100\n"},  // the top grade: not counted
            // id, item, top grade, part type, need grade, level, slots, materials, rate, price
            {"Parts_UpgradeTable", "1\t301\t3\t1\t1\t1\t0" + tail + "0" + price +
                                   "2\t301\t3\t1\t1\t2\t1" + tail + "0.25" + price +
                                   "3\t301\t3\t1\t2\t3\t1" + tail + "0.5" + price +
                                   "4\t301\t4\t1\t2\t4\t1" + tail + "1" + price +     // another top grade
                                   "5\t302\t3\t2\t1\t1\t0" + tail + "0.5" + price +
                                   "6\t302\t3\t2\t1\t2\t0" + tail + "0.5" + price +
                                   "7\t304\t3\t4\t1\t1\t0" + tail + "0.1" + price +
                                   "8\t304\t3\t4\t1\t3\t0" + tail + "0.3" + price +   // level 2 has no row
                                   "9\t301\t1\t1\t1\t1\t0" + tail + "0.5" + price},
            // id, car type, counts of C, B, A, S
            {"Special_Parts_EquipTable", "5\t1\t2\t1\t0\t0\n"},
            // id, part type, grade (C 2, B 3), value, price
            {"Special_PartsTable", "4012\t1\t2\t6\t1\t400\n"
                                   "4013\t1\t3\t8\t1\t600\n"
                                   "4022\t2\t2\t3\t1\t400\n"
                                   "4032\t3\t2\t2\t1\t400\n"
                                   "4033\t3\t3\t4\t1\t600\n"},
        });
        ASSERT_TRUE(errors().empty()) << errors().front();
    }

    // The errors the top-stat formula reported itself (a missing row is also reported by the
    // table that misses it).
    size_t ownErrors() const {
        size_t count = 0;
        for (const std::string& line : errors()) count += line.rfind("calcMaxStat", 0) == 0 ? 1 : 0;
        return count;
    }
};

INSTANTIATE_TEST_SUITE_P(Settings, FormulaMaxStatTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shipped" : "Defaults"; });

TEST_P(FormulaMaxStatTest, TheTopStatAddsGradeBonusesPartLevelsAndFilledSlotsToTheBase) {
    struct Case {
        int32_t carId;
        eStat stat;
        float expected;
        size_t errors;
        const char* sum;
    };
    const Case cases[] = {
        {11, eStat::Speed, 138.5f, 0, "grade 1 3.5 + levels 20 x (0 + 0.25 + 0.5) + slots 2 x 6 + 8 + base 100"},
        {11, eStat::Acceleration, 70.25f, 1, "grade 2 4.25 + levels 10 x 1 + slots 2 x 3 (no B part: logged) + 50"},
        {11, eStat::Cornering, 68.0f, 0, "no bonus, no levels, slots 2 x 2 + 4, base 60"},
        {11, eStat::Nitro, 44.0f, 2, "levels 10 x 0.1 + 10 x 0.3 (level 2 has no row), no parts for slots, base 40"},
        {12, eStat::Speed, 20.0f, 1, "top grade 1: no grade bonus; level 20 x 0.5; no equip row (logged); base 10"},
        {12, eStat::Acceleration, 20.0f, 1, "the base alone"},
        {13, eStat::Speed, 36.0f, 2, "no experience rows for grades 1 and 2 (logged); 15 + 20 + base 1"},
        {13, eStat::Cornering, 11.0f, 2, "8 + base 3"},
    };
    for (const Case& c : cases) {
        clearLogs();
        EXPECT_FLOAT_EQ(FormulaHelper::calcMaxStat(c.carId, c.stat), c.expected) << c.carId << ": " << c.sum;
        EXPECT_EQ(ownErrors(), c.errors) << c.carId << ": " << c.sum;
    }
}

TEST_P(FormulaMaxStatTest, ACarWithoutARowHasNoTopStatAndNoTopRating) {
    EXPECT_EQ(FormulaHelper::calcMaxStat(404, eStat::Speed), 0.0f);
    EXPECT_FALSE(errors().empty());
    clearLogs();
    EXPECT_EQ(FormulaHelper::calcMaxRank(404), 0) << "not the rating of four zero stats (-2064)";
    EXPECT_FALSE(errors().empty());
}

TEST_P(FormulaMaxStatTest, TheTopRatingRatesTheFourTopStats) {
    // getRank(70.25, 68, 44, 138.5)
    EXPECT_EQ(FormulaHelper::calcMaxRank(11), -253);
}

}  // namespace
