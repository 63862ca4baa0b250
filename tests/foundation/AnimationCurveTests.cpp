// Curves: empty and one-key curves, holding the end values outside the keys, cubic Hermite
// between keys, key order, and the JSON form.
#include "foundation/AnimationCurve.h"
#include "tests/foundation/FoundationTest.h"

#include <cmath>
#include <limits>

using KorvaneHelper::AnimationCurve;
using KorvaneHelper::JsonHelper;
using KorvaneHelper::Keyframe;

namespace {

class AnimationCurveTest : public foundation_tests::FoundationTest {};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(AnimationCurveTest, AnEmptyCurveIsZeroAndAOneKeyCurveIsConstant) {
    const AnimationCurve empty;
    const AnimationCurve one({{2.0f, 7.5f, 3.0f, -3.0f}});
    for (float t : {-kInf, -10.0f, 0.0f, 2.0f, 2.5f, 1e9f, kInf, kNaN}) {
        EXPECT_EQ(empty.evaluate(t), 0.0f) << t;
        EXPECT_EQ(one.evaluate(t), 7.5f) << t << ": the tangents of a lone key change nothing";
    }
}

TEST_F(AnimationCurveTest, OutsideTheKeysTheFirstAndLastValuesHold) {
    // Steep tangents at the ends: they must not extrapolate.
    const AnimationCurve curve({{1.0f, 2.0f, 50.0f, 50.0f}, {3.0f, 6.0f, 50.0f, 50.0f}});
    EXPECT_EQ(curve.evaluate(1.0f), 2.0f);
    EXPECT_EQ(curve.evaluate(0.0f), 2.0f);
    EXPECT_EQ(curve.evaluate(-kInf), 2.0f);
    EXPECT_EQ(curve.evaluate(3.0f), 6.0f);
    EXPECT_EQ(curve.evaluate(100.0f), 6.0f);
    EXPECT_EQ(curve.evaluate(kInf), 6.0f);
    EXPECT_EQ(curve.evaluate(kNaN), 2.0f) << "a NaN time reads no key out of range";
}

TEST_F(AnimationCurveTest, BetweenKeysTheCurveIsTheCubicHermiteOfValuesAndTangents) {
    struct Case {
        std::vector<Keyframe> keys;
        float time;
        float expected;
    };
    const Case cases[] = {
        // Matching tangents of a straight line reproduce the line.
        {{{0, 0, 1, 1}, {1, 1, 1, 1}}, 0.25f, 0.25f},
        {{{0, 0, 1, 1}, {1, 1, 1, 1}}, 0.7f, 0.7f},
        // Flat tangents: the smoothstep; over a segment of length 2, s = 0.25 gives 0.15625 of the rise.
        {{{0, 0, 0, 0}, {2, 4, 0, 0}}, 0.5f, 0.625f},
        {{{0, 0, 0, 0}, {2, 4, 0, 0}}, 1.0f, 2.0f},
        // Only the out-tangent of the earlier key and the in-tangent of the later one count,
        // each scaled by the segment's length: h10(0.5) = 0.125, h11(0.5) = -0.125.
        {{{0, 0, 99, 2}, {1, 0, 0, 99}}, 0.5f, 0.25f},
        {{{0, 0, 99, 0}, {1, 0, 2, 99}}, 0.5f, -0.25f},
        {{{0, 0, 0, 2}, {4, 0, 0, 0}}, 2.0f, 1.0f},
        // Three keys: the segment holding the time is used; a key's own time gives its value.
        {{{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}}, 1.0f, 10.0f},
        {{{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}}, 1.5f, 5.0f},
        {{{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}}, 0.5f, 5.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AnimationCurve(c.keys).evaluate(c.time), c.expected, 1e-6f) << "t = " << c.time;
    }
}

TEST_F(AnimationCurveTest, KeysAreKeptInTimeOrder) {
    const AnimationCurve curve({{2, 0, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}});
    ASSERT_EQ(curve.length(), 3u);
    EXPECT_EQ(curve.keys()[0].time, 0.0f);
    EXPECT_EQ(curve.keys()[1].time, 1.0f);
    EXPECT_EQ(curve.keys()[2].time, 2.0f);
    EXPECT_NEAR(curve.evaluate(1.5f), 5.0f, 1e-6f);
}

TEST_F(AnimationCurveTest, JsonIsTheArrayOfKeysAndReadsBackSorted) {
    const AnimationCurve curve({{0, 1, 0.5f, -0.5f}, {1, 0, 0, 0}});
    const std::string json = JsonHelper::toJson(curve);
    EXPECT_EQ(json, R"([{"time":0.0,"value":1.0,"inTangent":0.5,"outTangent":-0.5},{"time":1.0,"value":0.0,"inTangent":0.0,"outTangent":0.0}])");
    EXPECT_EQ(JsonHelper::fromJson<AnimationCurve>(json), curve);

    const auto partial = JsonHelper::fromJson<AnimationCurve>(R"([{"time":3,"value":2},{"value":5}])");
    ASSERT_TRUE(partial.has_value());
    ASSERT_EQ(partial->length(), 2u);
    EXPECT_EQ(partial->keys()[0], (Keyframe{0, 5, 0, 0})) << "absent members are 0, and the keys are sorted";
    EXPECT_EQ(partial->keys()[1], (Keyframe{3, 2, 0, 0}));

    EXPECT_FALSE(JsonHelper::fromJson<AnimationCurve>(R"({"time":1})").has_value());
    EXPECT_FALSE(JsonHelper::fromJson<AnimationCurve>(R"([{"time":"one"}])").has_value());
}

}  // namespace
