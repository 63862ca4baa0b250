/*
 * Tests random choice by weight, by chance, by index and by a normal curve, and then the plain
 * arithmetic of MathHelper. The draws come from the one generator state of engine::Random, so a
 * test seeds it or sets its state by hand before the calls it measures. Seeded tests compare
 * long-run counts with expected shares inside a tolerance, or pin an exact sequence. The state
 * helpers instead force the next unit draw to exactly 0 or 1, edges that a seeded run would hardly
 * meet.
 */
#include "foundation/MathHelper.h"
#include "foundation/ProbabilityHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using engine::LogType;
using engine::Vector3;
using KorvaneHelper::MathHelper;
using KorvaneHelper::ProbabilityHelper;
using Selector = ProbabilityHelper::Selector;

class ProbabilityHelperTest : public FoundationTest {};

// A generator state whose next raw draw is `wanted` (the output of the engine's xoshiro128**
// depends on its second word only), the other words as given.
engine::Random::State stateWithNextDraw(uint32_t wanted, uint32_t a, uint32_t c, uint32_t d) {
    // The generator computes rotl(s1 * 5, 7) * 9 modulo 2^32, so the steps are undone from the
    // last to the first. 9 * 0x38E38E39 is 0x200000001, which leaves 1 in 32 bits; for wanted 9, x
    // is 1.
    const uint32_t x = wanted * 0x38E38E39u;  // times the inverse of 9
    const uint32_t y = (x >> 7) | (x << 25);  // rotate right by 7
    // 5 * 0xCCCCCCCD is 0x400000001, again 1 in 32 bits. The words a, c and d do not affect this
    // draw but feed the later ones, and they must not all be 0 when wanted is 0, because an
    // all-zero xoshiro state stays at zero.
    return engine::Random::State{{a, y * 0xCCCCCCCDu, c, d}};  // times the inverse of 5
}
// The next float draw over [a, b] gives a (exactly 0 of the unit draw) or b (exactly 1).
engine::Random::State stateDrawingLowEnd(uint32_t salt) { return stateWithNextDraw(0u, salt * 2654435761u + 1u, salt, 77u); }
// The salt reaches the first and third words, so trials share the same first draw and differ in
// the draws that follow.
engine::Random::State stateDrawingHighEnd(uint32_t salt) {
    return stateWithNextDraw(0xFFFFFFFFu, salt * 2654435761u + 1u, salt, 77u);
}

std::map<int32_t, int> countIds(Selector& s, int draws) {
    std::map<int32_t, int> counts;
    for (int i = 0; i < draws; ++i) ++counts[s.selectId()];
    return counts;
}

// ---------------------------------------------------------------- Selector

TEST_F(ProbabilityHelperTest, StateHelperGivesTheEndsOfTheUnitDraw) {
    engine::Random::setState(stateDrawingLowEnd(3));
    EXPECT_EQ(engine::Random::value(), 0.0f);
    engine::Random::setState(stateDrawingHighEnd(3));
    EXPECT_EQ(engine::Random::value(), 1.0f);
}

// A change in how many draws a pick uses, or in their order, would show in this list even if the
// shares stayed right. The 20 ids split 2, 4, 6 and 8 among ids 1 to 4, matching weights of 1, 2,
// 3 and 4 out of 10.
TEST_F(ProbabilityHelperTest, SelectorDrawsArePinnedBySeed) {
    engine::Random::seed(99);
    Selector s;
    s.add(1, 1.0f);
    s.add(2, 2.0f);
    s.add(3, 3.0f);
    s.add(4, 4.0f);
    std::vector<int32_t> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(s.selectId());
    EXPECT_EQ(ids, (std::vector<int32_t>{4, 2, 4, 1, 3, 4, 3, 2, 2, 3, 4, 4, 3, 3, 2, 3, 1, 4, 4, 4}));
}

// The share of id 7 is 1 / (1 + 3), or 10000 of 40000 draws. The standard deviation of that count
// is about 87, so a tolerance of 400 allows for chance and still catches a shift of over one
// percent.
TEST_F(ProbabilityHelperTest, SelectorChoosesInProportionToWeight) {
    engine::Random::seed(5);
    Selector s;
    s.add(7, 1.0f);
    s.add(9, 3.0f);
    const auto counts = countIds(s, 40000);
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_NEAR(counts.at(7), 10000, 400);
    EXPECT_NEAR(counts.at(9), 30000, 400);

    // Weights on any scale, ids repeated: each entry counts on its own.
    Selector r;
    r.add(1, 50.0f);
    r.add(2, 25.0f);
    r.add(1, 25.0f);
    const auto repeated = countIds(r, 40000);
    EXPECT_NEAR(repeated.at(1), 30000, 400);
    EXPECT_NEAR(repeated.at(2), 10000, 400);
}

TEST_F(ProbabilityHelperTest, ADrawOfExactlyZeroNeverPicksAZeroWeight) {
    int zeroFirst = 0;
    for (uint32_t trial = 0; trial < 400; ++trial) {
        Selector s;
        s.add(1, 0.0f);
        s.add(2, 5.0f);
        s.add(3, 0.0f);
        s.add(4, 0.0f);
        // Set after the adds and right before the pick, so that the forced draw is the first one
        // taken. A walk that stopped at the first running sum not below the draw would accept 0
        // against 0 and return a zero-weight id.
        engine::Random::setState(stateDrawingLowEnd(trial));
        EXPECT_EQ(s.selectId(), 2) << trial;
        // The selector keeps its shuffled order after the pick, so front() is the entry the walk
        // met first. Three of four entries weigh 0, so about 300 of 400 trials should count here.
        if (s.getDataEnumerator().front().probability == 0.0f) ++zeroFirst;
    }
    // The shuffle put a zero-weight entry first in most trials: those are the draws at issue.
    EXPECT_GT(zeroFirst, 200);
}

TEST_F(ProbabilityHelperTest, ADrawEqualToTheTotalAlwaysHitsAnEntry) {
    // 1 + 1 + 2^24 is 2^24 + 2 in this order but 2^24 when 2^24 comes first, so after most
    // shuffles the running sum ends below a draw equal to the total.
    int shortSums = 0;
    for (uint32_t trial = 0; trial < 300; ++trial) {
        Selector s;
        s.add(1, 1.0f);
        s.add(2, 1.0f);
        s.add(3, 16777216.0f);
        const float total = s.getTotalProbability();
        ASSERT_EQ(total, 16777218.0f);
        engine::Random::setState(stateDrawingHighEnd(trial));
        const int32_t id = s.selectId();
        EXPECT_TRUE(id == 1 || id == 2 || id == 3) << trial;
        // Has to be a float: 2^24 + 1 has no float value and rounds back to 2^24, so the sum stays
        // at 16777216 unless the large weight comes last. A double would hold the exact sum and
        // hide the case.
        float running = 0.0f;
        for (const auto& d : s.getDataEnumerator()) running += d.probability;
        if (running < total) {
            ++shortSums;
            // The draw lies in the last share of the walk.
            EXPECT_EQ(id, s.getDataEnumerator().back().id) << trial;
        }
    }
    EXPECT_GT(shortSums, 100);
}

TEST_F(ProbabilityHelperTest, WithoutAPositiveWeightEveryEntryIsEquallyLikely) {
    engine::Random::seed(11);
    Selector empty;
    EXPECT_EQ(empty.selectId(), 0);

    Selector two;
    two.add(5, 0.0f);
    two.add(6, 0.0f);
    const auto halves = countIds(two, 20000);
    EXPECT_EQ(halves.size(), 2u);
    EXPECT_NEAR(halves.at(5), 10000, 400);
    EXPECT_NEAR(halves.at(6), 10000, 400);

    // A new selector for every draw, as the tables build them: after one shuffle of three
    // entries the first place is not equally likely (9, 10 and 8 of 27 ways), so the choice
    // must not be that place.
    std::map<int32_t, int> thirds;
    // Taking the first place would give about 10000, 11111 and 8889 of 30000 draws, and the last
    // two miss the tolerance of 400 around 10000.
    for (int i = 0; i < 30000; ++i) {
        Selector three;
        three.add(1, 0.0f);
        three.add(2, 0.0f);
        three.add(3, 0.0f);
        ++thirds[three.selectId()];
    }
    EXPECT_EQ(thirds.size(), 3u);
    for (int32_t id = 1; id <= 3; ++id) EXPECT_NEAR(thirds.at(id), 10000, 400) << id;

    // Weights of 0 or less all count as no weight.
    Selector negative;
    negative.add(8, -2.0f);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(negative.selectId(), 8);
    Selector zeroAndNegative;
    zeroAndNegative.add(1, -5.0f);
    zeroAndNegative.add(2, 0.0f);
    const auto split = countIds(zeroAndNegative, 20000);
    EXPECT_NEAR(split.at(1), 10000, 400);
    EXPECT_NEAR(split.at(2), 10000, 400);

    // While a weight is positive, a negative one is never chosen and takes no share.
    Selector mixed;
    // Added up as they stand, the weights give -3. Ids 2 and 3 can get half each because the total
    // counts just the positive weights, 1 + 1.
    mixed.add(1, -5.0f);
    mixed.add(2, 1.0f);
    mixed.add(3, 1.0f);
    mixed.add(4, 0.0f);
    const auto counts = countIds(mixed, 20000);
    EXPECT_EQ(counts.count(1), 0u);
    EXPECT_EQ(counts.count(4), 0u);
    EXPECT_NEAR(counts.at(2), 10000, 400);
    EXPECT_NEAR(counts.at(3), 10000, 400);
}

TEST_F(ProbabilityHelperTest, SelectorKeepsTheShuffledOrderAndCopiesEntries) {
    engine::Random::seed(3);
    Selector s;
    for (int32_t id = 1; id <= 8; ++id) s.add(id, static_cast<float>(id));
    EXPECT_EQ(s.getTotalProbability(), 36.0f);
    s.selectId();
    std::vector<int32_t> order;
    for (const auto& d : s.getDataEnumerator()) order.push_back(d.id);
    EXPECT_NE(order, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    Selector copy;
    copy.add(100, 1.0f);
    copy.add(s);
    ASSERT_EQ(copy.getDataEnumerator().size(), 9u);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(copy.getDataEnumerator()[i + 1].id, order[i]);
    // Adding a selector to itself must double its 9 entries. A plain loop appending to the vector
    // it was reading would go on with iterators made invalid by growth.
    copy.add(copy);
    EXPECT_EQ(copy.getDataEnumerator().size(), 18u);
    copy.clear();
    EXPECT_TRUE(copy.getDataEnumerator().empty());
    EXPECT_EQ(copy.getTotalProbability(), 0.0f);
}

// ---------------------------------------------------------------- chances and indices

TEST_F(ProbabilityHelperTest, ChanceTestsHoldAsOftenAsTheirChance) {
    engine::Random::seed(17);
    int always = 0, thirty = 0, percent = 0;
    const int runs = 20000;
    for (int i = 0; i < runs; ++i) {
        always += ProbabilityHelper::isIn(1.0f) ? 1 : 0;
        thirty += ProbabilityHelper::isIn(0.3f) ? 1 : 0;
        percent += ProbabilityHelper::isIn(30.0f, 100.0f) ? 1 : 0;
    }
    EXPECT_EQ(always, runs);
    EXPECT_NEAR(thirty, 6000, 300);
    EXPECT_NEAR(percent, 6000, 300);

    // 0 passes only on a draw of exactly 0; below 0 never.
    engine::Random::setState(stateDrawingLowEnd(1));
    EXPECT_TRUE(ProbabilityHelper::isIn(0.0f));
    engine::Random::setState(stateDrawingLowEnd(1));
    EXPECT_FALSE(ProbabilityHelper::isIn(-0.01f));
    engine::Random::setState(stateDrawingHighEnd(1));
    EXPECT_FALSE(ProbabilityHelper::isIn(0.999f));
}

TEST_F(ProbabilityHelperTest, RandIndexSkipsTheExcludedIndexFromOneSide) {
    struct Case {
        int32_t except, total;
        std::vector<double> shares;  // expected share of each index
    };
    // An index is drawn from the whole range and, if it is the excluded one, drawn again on one
    // side of it. For except 1 of 5, each index starts at 0.2 and the 0.2 of index 1 goes to index
    // 0 alone, making 0.4. For except 2 of 5 it is halved between 3 and 4, making 0.3 each. For
    // except 0 of 5 it is split four ways, making 0.25.
    const Case cases[] = {
        {0, 5, {0.0, 0.25, 0.25, 0.25, 0.25}},
        {4, 5, {0.25, 0.25, 0.25, 0.25, 0.0}},
        {1, 5, {0.4, 0.0, 0.2, 0.2, 0.2}},  // below the middle: retried below
        {2, 5, {0.2, 0.2, 0.0, 0.3, 0.3}},  // the middle itself: retried above
        {3, 5, {0.2, 0.2, 0.2, 0.0, 0.4}},
        {1, 2, {1.0, 0.0}},
        {0, 2, {0.0, 1.0}},
    };
    engine::Random::seed(23);
    const int runs = 50000;
    for (const auto& c : cases) {
        std::vector<int> counts(static_cast<size_t>(c.total), 0);
        for (int i = 0; i < runs; ++i) {
            const int32_t index = ProbabilityHelper::getRandIndex(c.except, c.total);
            ASSERT_TRUE(index >= 0 && index < c.total) << index;
            ++counts[static_cast<size_t>(index)];
        }
        for (size_t k = 0; k < counts.size(); ++k) {
            EXPECT_NEAR(counts[k], c.shares[k] * runs, 800) << "except " << c.except << " of " << c.total << ", index " << k;
        }
    }
    // Fewer than two indices leave nothing to choose from.
    EXPECT_EQ(ProbabilityHelper::getRandIndex(0, 1), 0);
    EXPECT_EQ(ProbabilityHelper::getRandIndex(0, 0), 0);
}

TEST_F(ProbabilityHelperTest, RandomItemOfAListAndWarningWhenEmpty) {
    engine::Random::seed(29);
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    std::map<std::string, int> counts;
    for (int i = 0; i < 20000; ++i) ++counts[ProbabilityHelper::getRand(names)];
    for (const auto& n : names) EXPECT_NEAR(counts[n], 5000, 300) << n;
    EXPECT_TRUE(logs().empty());

    EXPECT_EQ(ProbabilityHelper::getRand(std::vector<int>{}), 0);
    EXPECT_EQ(ProbabilityHelper::getRand(std::vector<std::string>{}), "");
    EXPECT_EQ(logsOf(LogType::Warning), (std::vector<std::string>{"list is null or empty", "list is null or empty"}));
}

TEST_F(ProbabilityHelperTest, RandomPointLiesBetweenTheCorners) {
    engine::Random::seed(31);
    for (int i = 0; i < 1000; ++i) {
        const Vector3 p = ProbabilityHelper::getRand(Vector3(0, 0, 5), Vector3(1, 10, 1));
        ASSERT_TRUE(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 10 && p.z >= 1 && p.z <= 5);
    }
    // x, y and z are drawn in that order.
    engine::Random::seed(31);
    // Separate statements fix the order of the draws. C++ leaves the evaluation order of function
    // arguments open, so three range() calls inside one Vector3(...) could swap the axes.
    const float x = engine::Random::range(0.0f, 1.0f);
    const float y = engine::Random::range(0.0f, 2.0f);
    const float z = engine::Random::range(0.0f, 3.0f);
    engine::Random::seed(31);
    EXPECT_EQ(ProbabilityHelper::getRand(Vector3(0), Vector3(1, 2, 3)), Vector3(x, y, z));
}

TEST_F(ProbabilityHelperTest, NormalPickCentresOnAPositionOfTheList) {
    engine::Random::seed(37);
    // A pick writes a heading and a line per weight, so 40000 picks over five items would log
    // 240000 lines.
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    std::map<int32_t, int> counts;
    const int runs = 40000;
    for (int i = 0; i < runs; ++i) ++counts[ProbabilityHelper::selectNormalDistributionValue(10, 14, 1.0f, 2.0f)];
    // Weights exp(-d^2 / 2) for d = 2, 1, 0, 1, 2 steps from the third item.
    const double total = 1.0 + 2 * std::exp(-0.5) + 2 * std::exp(-2.0);
    // The factor 1 / (sigma * sqrt(2 pi)) is common to the weights and cancels. With total about
    // 2.484, 12 is expected about 16105 times, 11 and 13 about 9768 times, 10 and 14 about 2180
    // times.
    EXPECT_NEAR(counts[12], runs * 1.0 / total, 500);
    EXPECT_NEAR(counts[11], runs * std::exp(-0.5) / total, 500);
    EXPECT_NEAR(counts[13], runs * std::exp(-0.5) / total, 500);
    EXPECT_NEAR(counts[10], runs * std::exp(-2.0) / total, 500);
    EXPECT_NEAR(counts[14], runs * std::exp(-2.0) / total, 500);
    // The lookups above have created keys 10 to 14, so a size of 5 says that no other value was
    // drawn.
    EXPECT_EQ(counts.size(), 5u);

    // Over positions, not values: mu 0 centres on the first item whatever it holds.
    std::map<int32_t, int> byPosition;
    // With sigma 0.5 the weights are exp(-2 d^2), or 1, 0.135 and 0.0003 for positions 0, 1 and 2,
    // so 50 leads by far. Measured by value instead, 3 would lie nearest to mu.
    for (int i = 0; i < 4000; ++i) ++byPosition[ProbabilityHelper::selectNormalDistributionValue({50, 7, 3}, 0.5f, 0.0f)];
    EXPECT_GT(byPosition[50], byPosition[7]);
    EXPECT_GT(byPosition[7], byPosition[3]);
    EXPECT_EQ(ProbabilityHelper::selectNormalDistributionValue(std::vector<int32_t>{}, 1.0f, 0.0f), 0);
}

TEST_F(ProbabilityHelperTest, NormalPickTracesTheListAndEachWeight) {
    engine::Random::seed(41);
    ProbabilityHelper::selectNormalDistributionValue({4, 5, 6}, 1.0f, 1.0f);
    const auto traces = logsOf(LogType::Info);
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_EQ(traces[0], ">>>>>>>>>>>>> selectNormalDistributionValue 4, 5, 6");
    EXPECT_EQ(traces[2].rfind("Normal Distribution, sigma 1, mu 1, x 1, p 0.398942", 0), 0u) << traces[2];
}

// ---------------------------------------------------------------- MathHelper

TEST_F(ProbabilityHelperTest, AngleWrapping) {
    struct Case {
        float angle, wrapped, unwrapped;
    };
    // The wrapped values are the remainder by 360, which keeps the sign, less 360 if above 180:
    // 540 gives 180 and stays, 350 gives -10. Negative remainders are left alone, so -270 does not
    // become 90. The unwrapped values leave angles from 0 up as they are, even 540, and add 360 to
    // the remainder of negative ones: -450 gives -90, then 270.
    const Case cases[] = {
        {350, -10, 350},  {180, 180, 180},   {540, 180, 540},  {-270, -270, 90}, {0, 0, 0},
        {181, -179, 181}, {360, 0, 360},     {720.5f, 0.5f, 720.5f}, {-90, -90, 270}, {-360, -0.0f, 360},
        {-180, -180, 180}, {-450, -90, 270}, {400, 40, 400},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(MathHelper::wrapAngle(c.angle), c.wrapped) << c.angle;
        EXPECT_FLOAT_EQ(MathHelper::unwrapAngle(c.angle), c.unwrapped) << c.angle;
    }
}

TEST_F(ProbabilityHelperTest, CutOffTruncatesInSinglePrecision) {
    struct Case {
        float value;
        int digits;
        double expected;
    };
    // For 1 to 3 digits the value is scaled, cut toward zero and multiplied by a float step
    // widened to double: 1.29 gives 12.9, then 12, then 12 * 0.1f. Other digit counts, here 4, 0
    // and -1, return the value unchanged.
    const Case cases[] = {
        {1.29f, 1, 12.0 * static_cast<double>(0.1f)},
        {-1.29f, 1, -12.0 * static_cast<double>(0.1f)},
        {2.999f, 2, 299.0 * static_cast<double>(0.01f)},
        {2.999f, 3, 2999.0 * static_cast<double>(0.001f)},
        // 0.57f * 100 rounds to exactly 57 in single precision (56.99999... in double).
        {0.57f, 2, 57.0 * static_cast<double>(0.01f)},
        {0.999f, 1, 9.0 * static_cast<double>(0.1f)},
        {2.999f, 4, static_cast<double>(2.999f)},
        {2.999f, 0, static_cast<double>(2.999f)},
        {-7.5f, -1, -7.5},
    };
    for (const auto& c : cases) {
        // Exact comparison works because the expected side is built from the same float step: 12 *
        // 0.1f is about 1.2000000179, not 1.2.
        EXPECT_EQ(MathHelper::cutOff(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
    }
    EXPECT_NEAR(MathHelper::cutOff(1.29f, 1), 1.2, 1e-6);
    EXPECT_NEAR(MathHelper::cutOff(2.999f, 2), 2.99, 1e-6);
}

TEST_F(ProbabilityHelperTest, ComparisonsDirectionsAndCurves) {
    EXPECT_TRUE(MathHelper::isEqual(1.0f, 1.0000005f));
    EXPECT_FALSE(MathHelper::isEqual(1.0f, 1.00001f));
    EXPECT_TRUE(MathHelper::isZero(-0.0000009f));
    EXPECT_FALSE(MathHelper::isZero(0.00001f));
    EXPECT_FLOAT_EQ(MathHelper::calcV(2.0f, 10.0f), 5.0f);
    EXPECT_FLOAT_EQ(MathHelper::clacT(5.0f, 10.0f), 2.0f);
    EXPECT_FLOAT_EQ(MathHelper::calcS(2.0f, 5.0f), 10.0f);

    EXPECT_EQ(MathHelper::getDir(Vector3(1, 2, 3), Vector3(1, 2, 3)), Vector3(0));
    EXPECT_EQ(MathHelper::getDir(Vector3(0), Vector3(0.000005f, 0, 0)), Vector3(0));
    const Vector3 d = MathHelper::getDir(Vector3(1, 1, 1), Vector3(1, 4, 5));
    EXPECT_FLOAT_EQ(d.y, 0.6f);
    EXPECT_FLOAT_EQ(d.z, 0.8f);

    auto* a = engine::GameObject::create("a");
    auto* b = engine::GameObject::create("b");
    b->transform()->setPosition(Vector3(0, 0, 7));
    EXPECT_EQ(MathHelper::getDir(a, b), Vector3(0, 0, 1));
    EXPECT_EQ(MathHelper::getDir(a, nullptr), Vector3(0));

    const Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(2, 0, 0);
    // The weights at 0.5 are 0.25, 0.5 and 0.25, so x is 0.5 * 1 + 0.25 * 2 = 1 and y is 0.5 * 2 =
    // 1.
    EXPECT_EQ(MathHelper::bezierCurve(0.5f, p0, p1, p2), Vector3(1, 1, 0));
    EXPECT_EQ(MathHelper::bezierCurve(2.0f, p0, p1, p2), p2);
    EXPECT_EQ(MathHelper::bezierCurve(-1.0f, p0, p1, p2), p0);

    EXPECT_FLOAT_EQ(MathHelper::getNormalDistribution(1.0f, 0.0f, 0.0f), 1.0f / 2.5066283f);
    // The distance is 2 and sigma is 2, so the exponent is -(2 * 2) / (2 * 2 * 2) = -0.5.
    EXPECT_FLOAT_EQ(MathHelper::getNormalDistribution(2.0f, 3.0f, 1.0f), std::exp(-0.5f) / (2.0f * 2.5066283f));
}

}  // namespace
}  // namespace foundation_tests
