/*
 * Pins down the arithmetic, edge cases and saved JSON of small value types: numeric ranges, a box
 * spanned by two scene objects, a level with experience, id records, id counters and random id
 * texts. Random results are checked in two ways: hard bounds that hold for each draw, and
 * statistical bounds over thousands of draws. The fixture reseeds the engine's shared random
 * generator before each test, so the statistics repeat from run to run and do not depend on test
 * order. Tests of rejected input also read the log captured by the base fixture, clearing it
 * between cases so that counts belong to one case.
 */
#include "foundation/IdValue.h"
#include "foundation/JsonHelper.h"
#include "foundation/LevelExp.h"
#include "foundation/MinMax.h"
#include "foundation/UUID.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

#include "tests/foundation/FoundationTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using namespace KorvaneHelper;

class ValueTypesTest : public FoundationTest {
protected:
    void SetUp() override {
        // The seed comes after the base set-up, so the sequence starts here whatever the base did
        // with the generator.
        FoundationTest::SetUp();
        engine::Random::seed(20240601);
    }
};

// ---- iMinMax ----

// How often each value came out of `draws` draws.
std::map<int32_t, int> histogram(const iMinMax& range, int draws) {
    // A key exists only for a value drawn at least once, so size() counts the distinct values. The
    // map is ordered, so begin() and rbegin() give the smallest and largest draw.
    std::map<int32_t, int> counts;
    for (int i = 0; i < draws; ++i) ++counts[range.value()];
    return counts;
}

// The tolerance of 500 is over five standard deviations, wide enough for chance but not for a
// missing or doubled end: with only five values possible, each would come out about 12000 times.
TEST_F(ValueTypesTest, IntegerDrawsCoverBothEndsEvenly) {
    const int draws = 60000;
    const auto counts = histogram(iMinMax(1, 6), draws);
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts.begin()->first, 1);
    EXPECT_EQ(counts.rbegin()->first, 6);
    for (const auto& [value, count] : counts) {
        // Expected 10000 each, standard deviation about 91.
        EXPECT_NEAR(count, draws / 6, 500) << "value " << value;
    }
}

TEST_F(ValueTypesTest, IntegerDrawsAtTheEdges) {
    for (int i = 0; i < 100; ++i) EXPECT_EQ(iMinMax(3, 3).value(), 3);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(iMinMax(5, 2).value(), 5) << "an unordered range gives min";

    // The top of the int32 range is the hard case for an inclusive draw: an exclusive bound of max
    // + 1 does not fit in 32 bits. Both values must still turn up.
    const int32_t top = std::numeric_limits<int32_t>::max();
    const auto high = histogram(iMinMax(top - 1, top), 2000);
    ASSERT_EQ(high.size(), 2u);
    EXPECT_EQ(high.begin()->first, top - 1);
    EXPECT_EQ(high.rbegin()->first, top);

    // Both ends count, so -2 to 2 holds five values, each expected about 1000 times in 5000 draws.
    const auto negative = histogram(iMinMax(-2, 2), 5000);
    ASSERT_EQ(negative.size(), 5u);
    EXPECT_EQ(negative.begin()->first, -2);
    EXPECT_EQ(negative.rbegin()->first, 2);
}

TEST_F(ValueTypesTest, IntegerRangeOperations) {
    EXPECT_EQ(iMinMax(0, 10).lerp(1.5f), 15) << "t is not clamped";
    // 10 + 10 × 0.555 is 15.55, and the fraction is dropped.
    EXPECT_EQ(iMinMax(10, 20).lerp(0.555f), 15);
    EXPECT_EQ(iMinMax(0, 10).lerp(-0.5f), -5);
    // The offset is truncated, not the sum: -10 × 0.25 = -2.5 becomes -2, and 10 - 2 = 8.
    // Truncating the sum 7.5 would give 7.
    EXPECT_EQ(iMinMax(10, 0).lerp(0.25f), 8) << "the division truncates toward zero";
    EXPECT_EQ(iMinMax(0, 3).lerp(0.5f), 1);
    // C++ leaves the conversion of NaN to an integer undefined, so lerp has to settle this case
    // before any cast.
    EXPECT_EQ(iMinMax(0, 100).lerp(std::nanf("")), 0);

    EXPECT_EQ(iMinMax(2, 4).clamp(1), 2);
    EXPECT_EQ(iMinMax(2, 4).clamp(5), 4);
    EXPECT_EQ(iMinMax(2, 4).clamp(3), 3);
    EXPECT_TRUE(iMinMax(2, 4).isIn(2));
    EXPECT_TRUE(iMinMax(2, 4).isIn(4));
    EXPECT_FALSE(iMinMax(2, 4).isIn(5));
    EXPECT_TRUE(iMinMax(7).isSingle());
    EXPECT_FALSE(iMinMax(7, 8).isSingle());

    struct Case {
        std::vector<int32_t> values;
        int32_t min, max;
    };
    // An empty list gives 0 to 0, a single value serves as both ends, and values after the second
    // are ignored.
    for (const auto& c : std::vector<Case>{{{}, 0, 0}, {{5}, 5, 5}, {{3, 10}, 3, 10}, {{3, 10, 20}, 3, 10}}) {
        const iMinMax r(c.values);
        EXPECT_EQ(r.min, c.min);
        EXPECT_EQ(r.max, c.max);
    }
}

// ---- fMinMax ----

TEST_F(ValueTypesTest, FloatDrawsStayInTheRangeInEitherOrder) {
    // Unlike iMinMax, where an unordered range always gives min, a reversed float range still
    // draws from the whole span.
    for (const fMinMax& range : {fMinMax(2, 5), fMinMax(5, 2)}) {
        // Both trackers start on the far side of the range, so the first draw replaces them.
        float lowest = 10;
        float highest = -10;
        double sum = 0;
        const int draws = 100000;
        for (int i = 0; i < draws; ++i) {
            const float v = range.value();
            ASSERT_GE(v, 2.0f);
            ASSERT_LE(v, 5.0f);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            sum += v;
        }
        // About 33 of the 100000 draws should fall within 0.001 of each end, so missing an end by
        // chance is very unlikely. The mean has a standard deviation near 0.003, against a
        // tolerance of 0.02.
        EXPECT_LT(lowest, 2.001f);
        EXPECT_GT(highest, 4.999f);
        EXPECT_NEAR(sum / draws, 3.5, 0.02);
    }
    EXPECT_EQ(fMinMax(1.25f, 1.25f).value(), 1.25f);
}

TEST_F(ValueTypesTest, FloatRangeOperations) {
    struct ListCase {
        std::vector<float> values;
        float min, max;
    };
    for (const auto& c : std::vector<ListCase>{{{}, 0, 0}, {{5}, 5, 5}, {{1, 2}, 1, 2}, {{1, 2, 3}, 1, 2}}) {
        const fMinMax r(c.values);
        EXPECT_EQ(r.min, c.min);
        EXPECT_EQ(r.max, c.max);
    }

    // The float lerp clamps t to 0..1, while the integer one extrapolates. Code moved from one
    // type to the other changes its results outside that span.
    EXPECT_EQ(fMinMax(0, 10).lerp(1.5f), 10.0f);
    EXPECT_EQ(fMinMax(0, 10).lerp(-1.0f), 0.0f);
    EXPECT_EQ(fMinMax(0, 10).lerp(0.25f), 2.5f);
    // The length is the absolute difference, so a reversed range does not give a negative one.
    EXPECT_EQ(fMinMax(5, 1).length(), 4.0f);
    EXPECT_EQ(fMinMax(1, 4).center(), 2.5f);
    EXPECT_EQ(fMinMax(1, 4).clamp(0), 1.0f);
    EXPECT_EQ(fMinMax(1, 4).clamp(9), 4.0f);
    EXPECT_EQ(fMinMax(1, 4).clamp(2), 2.0f);

    struct CollisionCase {
        fMinMax a, b;
        bool expected;
    };
    // Ranges are closed for this check, so sharing a single end point already counts as a
    // collision.
    const std::vector<CollisionCase> collisions = {
        {{0, 1}, {1, 2}, true},       // the ends touch
        {{0, 1}, {1.01f, 2}, false},  // a gap
        {{0, 10}, {2, 3}, true},      // containment, both ways round
        {{2, 3}, {0, 10}, true},
        {{0, 2}, {1, 3}, true},
        {{-3, -1}, {1, 3}, false},
    };
    for (const auto& c : collisions) {
        EXPECT_EQ(c.a.isCollision(c.b), c.expected) << c.a.min << "," << c.a.max << " vs " << c.b.min << "," << c.b.max;
    }

    fMinMax crossed(2, 5);
    // Each end moves inwards by 2: 2 + 2 = 4 and 5 - 2 = 3. The ends may cross, and a crossed
    // range contains nothing, not even 3.5, because no value is both at least 4 and at most 3.
    crossed.reduce(2);
    EXPECT_EQ(crossed.min, 4.0f);
    EXPECT_EQ(crossed.max, 3.0f);
    for (float v : {2.0f, 3.0f, 3.5f, 4.0f, 5.0f}) EXPECT_FALSE(crossed.isIn(v)) << v;
    crossed.swap();
    EXPECT_EQ(crossed.min, 3.0f);
    EXPECT_EQ(crossed.max, 4.0f);
    // After the swap to 3..4, expanding by 1 gives 2..5, the range the sequence began with.
    crossed.expand(1);
    EXPECT_EQ(crossed.min, 2.0f);
    EXPECT_EQ(crossed.max, 5.0f);

    fMinMax grown(1, 3);
    // Combining takes the smaller min and the larger max in place, so the second call works on
    // 0..3 and keeps the 0.
    grown.combine(fMinMax(0, 2));
    EXPECT_EQ(grown.min, 0.0f);
    EXPECT_EQ(grown.max, 3.0f);
    grown.combine(fMinMax(2, 5));
    EXPECT_EQ(grown.min, 0.0f);
    EXPECT_EQ(grown.max, 5.0f);

    const fMinMax original(1, 2);
    fMinMax copy = original.copy();
    copy.expand(1);
    EXPECT_EQ(original.min, 1.0f) << "a copy is independent";
}

// ---- fRange ----

TEST_F(ValueTypesTest, IntervalEndsOpenOrClosed) {
    const fRange r(0, 1);
    struct Case {
        float v;
        bool inclusiveStart, inclusiveEnd, expected;
    };
    const std::vector<Case> cases = {
        {1, true, false, false}, {0, true, false, true}, {0, false, true, false}, {1, false, true, true},
        {0.5f, false, false, true}, {1, true, true, true}, {-0.1f, true, true, false}, {1.1f, true, true, false},
    };
    // The two flags decide only whether a value equal to an end counts; values inside or outside
    // the interval are unaffected by them.
    for (const auto& c : cases) {
        EXPECT_EQ(r.isIn(c.v, c.inclusiveStart, c.inclusiveEnd), c.expected) << c.v << " " << c.inclusiveStart << c.inclusiveEnd;
    }
    // Without flags the end value itself is included.
    EXPECT_TRUE(r.isIn(1));
    EXPECT_EQ(fRange(3, 1).length(), 2.0f);
    EXPECT_EQ(r.clamp(2), 1.0f);
    EXPECT_EQ(r.clamp(-2), 0.0f);
}

// Exactly two values are expected. With more, the error is logged but the first two are still
// used; with fewer, both ends stay 0.
TEST_F(ValueTypesTest, IntervalFromAListAssertsItsCount) {
    struct Case {
        std::vector<float> values;
        float start, end;
        bool asserts;
    };
    const std::vector<Case> cases = {
        {{0.25f, 0.75f}, 0.25f, 0.75f, false},
        {{0.25f, 0.75f, 9}, 0.25f, 0.75f, true},
        {{0.25f}, 0, 0, true},
        {{}, 0, 0, true},
    };
    for (const auto& c : cases) {
        clearLogs();
        const fRange r(c.values);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(logged(engine::LogType::Error, "Invalid fRange values count " + std::to_string(c.values.size())), c.asserts);
        // The total is checked as well, so that a valid list logs nothing at all and an invalid
        // one logs nothing beyond the expected message.
        EXPECT_EQ(logs().size(), c.asserts ? 1u : 0u);
    }
}

// ---- gMinMax ----

TEST_F(ValueTypesTest, BoxDrawsLieBetweenTheTwoObjectsOnEveryAxis) {
    engine::GameObject* a = engine::GameObject::create("A");
    engine::GameObject* b = engine::GameObject::create("B");
    // Both objects share z = 5, so that axis has no width and each draw must return exactly 5.
    a->transform()->setPosition({-1, 10, 5});
    b->transform()->setPosition({1, 20, 5});
    const gMinMax box(a, b);
    EXPECT_EQ(box.minPosition(), engine::Vector3(-1, 10, 5));
    EXPECT_EQ(box.maxPosition(), engine::Vector3(1, 20, 5));
    // The second object's coordinate may be the smaller one: y from 20 down to 10.
    const gMinMax reversed(b, a);
    for (const gMinMax& g : {box, reversed}) {
        for (int i = 0; i < 2000; ++i) {
            const engine::Vector3 p = g.position();
            ASSERT_GE(p.x, -1.0f);
            ASSERT_LE(p.x, 1.0f);
            ASSERT_GE(p.y, 10.0f);
            ASSERT_LE(p.y, 20.0f);
            ASSERT_EQ(p.z, 5.0f);
        }
    }
    // Three draws per point, x first.
    engine::Random::seed(7);
    const engine::Vector3 p = box.position();
    // Replaying the seed repeats the generator's sequence, so the two plain draws must equal x and
    // y of the box point. Drawing the axes in another order would break the match.
    engine::Random::seed(7);
    const float x = engine::Random::range(-1.0f, 1.0f);
    const float y = engine::Random::range(10.0f, 20.0f);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);

    // The box was built while b existed, yet position() now throws: the ends are read from the
    // objects at each draw, not stored at construction.
    engine::destroyImmediate(b);
    EXPECT_THROW(box.position(), engine::MissingReferenceError);
}

// ---- LevelExp ----

struct LevelTable {
    int32_t lastLevel;
    std::function<int32_t(int32_t)> maxExp;
    // Answers the level after the given one, or 0 when there is none. The last level is captured
    // by value, so the returned function does not depend on the table's lifetime.
    std::function<int32_t(int32_t)> next() const {
        return [last = lastLevel](int32_t level) { return level < last ? level + 1 : 0; };
    }
};

// addExp pays each level's cap out of the total and moves up while enough is left: 90 + 30 = 120,
// less 100, is level 2 with 20. A negative amount may leave the experience below zero but does not
// lower the level. At the last level the experience is cut to the cap.
TEST_F(ValueTypesTest, ExperienceLevelsUpAndCarriesTheRest) {
    const auto flat = [](int32_t) { return 100; };
    const auto rising = [](int32_t level) { return level * 100; };
    const int32_t huge = std::numeric_limits<int32_t>::max();
    struct Case {
        LevelExp start;
        int64_t add;
        LevelTable table;
        LevelExp expected;
    };
    const std::vector<Case> cases = {
        {{1, 90}, 30, {5, flat}, {2, 20}},
        {{5, 90}, 30, {5, flat}, {5, 100}},  // the last level holds at its cap
        {{1, 0}, 250, {100, flat}, {3, 50}},
        {{1, 99}, 1, {100, flat}, {2, 0}},
        {{1, 0}, 0, {100, flat}, {1, 0}},
        {{2, 10}, -30, {100, flat}, {2, -20}},
        {{1, 0}, 650, {100, rising}, {4, 50}},  // 100 + 200 + 300, then 50 into level 4
        {{4, 0}, 1000000000000, {5, rising}, {5, 500}},
        {{1, 0}, 5000000000, {10, [](int32_t) { return 2000000000; }}, {3, 1000000000}},  // 64-bit experience
        {{1, 0}, 600000000000000001, {3, [huge](int32_t) { return huge; }}, {3, huge}},
    };
    for (const auto& c : cases) {
        LevelExp value = c.start;
        value.addExp(c.add, c.table.maxExp, c.table.next());
        EXPECT_EQ(value.level, c.expected.level) << "from " << c.start.level << "/" << c.start.exp << " + " << c.add;
        EXPECT_EQ(value.exp, c.expected.exp) << "from " << c.start.level << "/" << c.start.exp << " + " << c.add;
    }
    EXPECT_TRUE(logs().empty());
}

TEST_F(ValueTypesTest, ALevelThatNeedsNoExperienceStopsTheLevelling) {
    for (int32_t cap : {0, -5}) {
        clearLogs();
        LevelExp value(1, 0);
        // Levels 1 and 2 cost 100 each, leaving 50 at level 3, where the cap is 0 or negative.
        // Since this next-level function has no end, paying such a cap would loop on, so levelling
        // stops with one error.
        value.addExp(250, [cap](int32_t level) { return level < 3 ? 100 : cap; }, [](int32_t level) { return level + 1; });
        EXPECT_EQ(value.level, 3);
        EXPECT_EQ(value.exp, 50);
        EXPECT_EQ(logsOf(engine::LogType::Error).size(), 1u);
    }
    // At the last level the cap rule applies, whatever the cap.
    clearLogs();
    LevelExp last(5, 30);
    // A next level of 0 marks level 5 as the last, so 30 + 1 = 31 is cut to the cap of 0 and no
    // error is logged.
    last.addExp(1, [](int32_t) { return 0; }, [](int32_t) { return 0; });
    EXPECT_EQ(last, LevelExp(5, 0));
    EXPECT_TRUE(logs().empty());
}

TEST_F(ValueTypesTest, ACloneKeepsTheValueFromBeforeAChange) {
    LevelExp value(2, 40);
    const LevelExp before = value.clone();
    // 40 + 100 = 140 pays the cap of 100 once, so the value ends at level 3 with 40 again and only
    // the level tells it from the clone.
    value.addExp(100, [](int32_t) { return 100; }, [](int32_t level) { return level + 1; });
    EXPECT_EQ(before, LevelExp(2, 40));
    EXPECT_EQ(value, LevelExp(3, 40));
}

// ---- saved forms ----

TEST_F(ValueTypesTest, SavedRecordsUseTheirFieldNames) {
    EXPECT_EQ(JsonHelper::toJson(fMinMax(1.5f, 3)), R"({"min":1.5,"max":3.0})");
    EXPECT_EQ(JsonHelper::toJson(iMinMax(-2, 7)), R"({"min":-2,"max":7})");
    EXPECT_EQ(JsonHelper::toJson(fRange(0.1f, 0.9f)), R"({"start":0.1,"end":0.9})");
    // This number is above 2^53, so passing it through a double would lose the final 1. Writing
    // and reading must both stay in 64-bit integers.
    EXPECT_EQ(JsonHelper::toJson(LevelExp(12, 640000000000000001)), R"({"level":12,"exp":640000000000000001})");

    const auto back = JsonHelper::fromJson<LevelExp>(R"({"level":12,"exp":640000000000000001})");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, LevelExp(12, 640000000000000001));
    // A field absent from the JSON is no failure: min keeps 0.
    const auto range = JsonHelper::fromJson<fMinMax>(R"({"max":4.25})");
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->min, 0.0f);
    EXPECT_EQ(range->max, 4.25f);
}

// ---- id records, counters, tags ----

TEST_F(ValueTypesTest, IdCountFromAList) {
    // Same list rule as the ranges, except that a missing count becomes 0 instead of repeating the
    // id.
    EXPECT_EQ(IdCount(std::vector<int32_t>{7, 3, 9}), IdCount(7, 3));
    EXPECT_EQ(IdCount(std::vector<int32_t>{7}), IdCount(7, 0));
    EXPECT_EQ(IdCount(std::vector<int32_t>{}), IdCount(0, 0));
    const IdValueD2 mission(4, Decimal::parse("1.50"), Decimal::parse("0.25"));
    // The decimal keeps the scale it was parsed with, so the trailing zero survives.
    EXPECT_EQ(mission.value01.toString(), "1.50");
    EXPECT_EQ(mission.value02.toFloat(), 0.25f);
}

TEST_F(ValueTypesTest, EachOwnerCountsItsOwnIds) {
    UUID first;
    UUID second;
    EXPECT_EQ(first.make(), 1);
    EXPECT_EQ(first.make(), 2);
    EXPECT_EQ(second.make(), 1);
    // initialize() restarts only its own counter: first begins again at 1 while second goes on to
    // 2.
    first.initialize();
    EXPECT_EQ(first.make(), 1);
    EXPECT_EQ(second.make(), 2);

    // This counter is static and shared by the whole process, so the test compares with the value
    // it finds and not with a fixed number.
    const int32_t before = StaticInstanceID::ID;
    EXPECT_EQ(StaticInstanceID::get(), before + 1);
    EXPECT_EQ(StaticInstanceID::get(), before + 2);
}

TEST_F(ValueTypesTest, RandomIdTextsHaveTwelveDistinctCharacters) {
    std::set<std::string> seen;
    std::map<char, int> firstCharacters;
    const int texts = 6200;
    for (int i = 0; i < texts; ++i) {
        const std::string text = UUID::generateString();
        ASSERT_EQ(text.size(), 12u);
        // A set drops repeats, so a size of 12 means that no character occurs twice within the
        // text.
        EXPECT_EQ(std::set<char>(text.begin(), text.end()).size(), 12u) << text;
        // std::isalnum is undefined for negative values, which a plain char can hold, hence the
        // cast.
        for (char c : text) ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << text;
        seen.insert(text);
        ++firstCharacters[text[0]];
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(texts));
    // Every one of the 62 characters leads about 100 times.
    EXPECT_EQ(firstCharacters.size(), 62u);
    // The count has a standard deviation of about 10, so 50 lies some five deviations below the
    // mean.
    for (const auto& [c, count] : firstCharacters) EXPECT_GT(count, 50) << c;
}

}  // namespace
}  // namespace foundation_tests
