#include "engine/core/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

void expectVec(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathUtil, SignsAndClamp) {
    EXPECT_EQ(sgn(0.0f), 1.0f);
    EXPECT_EQ(sgn(-0.5f), -1.0f);
    EXPECT_EQ(Sign(0.0f), 0.0f);
    EXPECT_EQ(Sign(-2.0f), -1.0f);
    EXPECT_EQ(Sign(3.0f), 1.0f);
    EXPECT_EQ(Clamp01(-1.0f), 0.0f);
    EXPECT_EQ(Clamp01(2.0f), 1.0f);
    EXPECT_EQ(Clamp01(0.25f), 0.25f);
    EXPECT_EQ(Clamp01(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(MathUtil, SafeNormalizeIsZeroAtTinyLengths) {
    expectVec(safeNormalize({0.00001f, 0, 0}), Vector3(0.0f));
    expectVec(safeNormalize({0, 3, 4}), {0, 0.6f, 0.8f});
}

TEST(MathUtil, FacingIsLeftHandedYUpZForward) {
    const Quaternion q = Facing({1, 0, 0}, {0, 1, 0});
    expectVec(q * Vector3(0, 0, 1), {1, 0, 0});
    expectVec(q * Vector3(0, 1, 0), {0, 1, 0});
    expectVec(q * Vector3(1, 0, 0), {0, 0, -1});  // right of a kart facing +x is -z
    const Quaternion id = Facing({0, 0, 1}, {0, 1, 0});
    expectVec(id * Vector3(1, 0, 0), {1, 0, 0});
    // Up is made square to forward.
    const Quaternion tilted = Facing({0, 0, 1}, {0, 1, 1});
    expectVec(tilted * Vector3(0, 1, 0), {0, 1, 0});
}

TEST(MathUtil, FacingKeepsTheFallbackWhenDegenerate) {
    const Quaternion fb = glm::angleAxis(0.3f, Vector3(0, 1, 0));
    Quaternion out = fb;
    EXPECT_FALSE(tryFacing({0, 0, 0}, {0, 1, 0}, out));
    EXPECT_FALSE(tryFacing({0, 2, 0}, {0, 1, 0}, out));
    EXPECT_EQ(Facing({0, 1, 0}, {0, 1, 0}, fb), fb);
}

TEST(MathUtil, NlerpTakesTheShorterArcAndNeverGoesThroughZero) {
    const Quaternion a(1, 0, 0, 0);
    const Quaternion b = -a;  // the same rotation
    const Quaternion mid = nlerp(a, b, 0.5f);
    EXPECT_TRUE(std::isfinite(mid.w));
    expectVec(mid * Vector3(0, 0, 1), {0, 0, 1});
    const Quaternion turn = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));
    expectVec(nlerp(a, turn, 2.0f) * Vector3(0, 0, 1), {1, 0, 0});  // t clamps to 1
    const Quaternion s = slerp(a, turn, 0.5f);
    expectVec(s * Vector3(0, 0, 1), {std::sqrt(0.5f), 0, std::sqrt(0.5f)});
}

TEST(MathUtil, VectorSlerpTurnsAlongTheArc) {
    expectVec(slerp(Vector3(0, 1, 0), Vector3(1, 0, 0), 0.5f), {std::sqrt(0.5f), std::sqrt(0.5f), 0});
    expectVec(slerp(Vector3(0, 2, 0), Vector3(0, 4, 0), 0.5f), {0, 3, 0});
    const Vector3 opp = slerp(Vector3(0, 1, 0), Vector3(0, -1, 0), 0.5f);
    EXPECT_NEAR(glm::length(opp), 1.0f, 1e-5f);
    EXPECT_NEAR(opp.y, 0.0f, 1e-5f);
    expectVec(slerp(Vector3(0.0f), Vector3(0, 2, 0), 0.5f), {0, 1, 0});
}

}  // namespace
