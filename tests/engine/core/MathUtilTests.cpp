/*
 * Checks the scalar, vector and rotation helpers against values worked out by hand, with no engine
 * running. Rotations are mostly judged by where they turn a vector, since a quaternion and its
 * negative are the same rotation and comparing components would tell them apart. The smoothDamp
 * tests keep the velocity in a variable of their own, which each call reads and updates, so every
 * moving value needs a separate one. Many cases sit at the edges: zero lengths, NaN, parallel axes
 * and huge time steps.
 */
#include "engine/core/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

// The tolerance applies to each axis on its own, not to the length of the difference.
void expectVec(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathUtil, SignsAndClamp) {
    // The two sign functions differ at zero: sgn gives 1 there and Sign gives 0, so one cannot
    // stand in for the other.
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
    // A length of 0.00001 counts as zero and gives the zero vector instead of a blown-up
    // direction. The next vector has length 5, hence 0.6 and 0.8.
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
    // A turn of 0.3 radians, so that the fallback cannot be mistaken for the identity.
    const Quaternion fb = glm::angleAxis(0.3f, Vector3(0, 1, 0));
    Quaternion out = fb;
    EXPECT_FALSE(tryFacing({0, 0, 0}, {0, 1, 0}, out));
    // Forward and up are parallel here, so they leave no direction for the right axis; the length
    // of 2 makes no difference.
    EXPECT_FALSE(tryFacing({0, 2, 0}, {0, 1, 0}, out));
    EXPECT_EQ(Facing({0, 1, 0}, {0, 1, 0}, fb), fb);
}

TEST(MathUtil, NlerpTakesTheShorterArcAndNeverGoesThroughZero) {
    const Quaternion a(1, 0, 0, 0);
    // Halfway between a and -a a plain blend is the zero quaternion, and normalising that gives
    // NaN. One end has to be negated first.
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
    // The length is blended along with the direction: halfway between 2 and 4 is 3.
    expectVec(slerp(Vector3(0, 2, 0), Vector3(0, 4, 0), 0.5f), {0, 3, 0});
    // Between opposite vectors no single arc is the shortest, so the test accepts any unit vector
    // at right angles to the y axis.
    const Vector3 opp = slerp(Vector3(0, 1, 0), Vector3(0, -1, 0), 0.5f);
    EXPECT_NEAR(glm::length(opp), 1.0f, 1e-5f);
    EXPECT_NEAR(opp.y, 0.0f, 1e-5f);
    // A zero vector has no direction to turn from; the result is the straight blend, half of 2.
    expectVec(slerp(Vector3(0.0f), Vector3(0, 2, 0), 0.5f), {0, 1, 0});
}

TEST(MathUtil, SmoothDampSettlesWithoutPassingTheTarget) {
    for (const float target : {10.0f, -10.0f}) {
        float x = 0.0f, v = 0.0f, last = 0.0f;
        int frames = 0;
        // The cap of 1000 ends the loop if the value never settles, and the frame check below then
        // fails.
        while (std::fabs(x - target) > 0.001f && frames < 1000) {
            x = smoothDamp(x, target, v, 0.3f, 1.0f / 60.0f);
            EXPECT_GE(std::fabs(x), std::fabs(last)) << "moves one way only";
            EXPECT_LE(std::fabs(x), std::fabs(target)) << "never beyond the target";
            last = x;
            ++frames;
        }
        // Critically damped with 0.3 s: within a millimetre of 10 in about two seconds.
        EXPECT_GT(frames, 60);
        // At 60 frames a second the two bounds stand for one and three seconds.
        EXPECT_LT(frames, 180);
    }
}

TEST(MathUtil, SmoothDampEdges) {
    float v = 5.0f;
    EXPECT_EQ(smoothDamp(1.0f, 4.0f, v, 0.0f, 0.1f), 4.0f) << "no smooth time lands on the target";
    EXPECT_EQ(v, 0.0f);
    v = 5.0f;
    EXPECT_EQ(smoothDamp(1.0f, 4.0f, v, -1.0f, 0.1f), 4.0f);
    // With a time step of zero both the position and the velocity must stay as they are, unlike
    // the case without smooth time, which sets the velocity to zero.
    v = 2.0f;
    EXPECT_EQ(smoothDamp(1.0f, 4.0f, v, 0.3f, 0.0f), 1.0f) << "no time, no move";
    EXPECT_EQ(v, 2.0f);
    // A speed limit of 1 unit per second moves far less than the free spring in one step.
    float free = 0.0f, limited = 0.0f;
    const float a = smoothDamp(0.0f, 100.0f, free, 0.3f, 0.1f);
    const float b = smoothDamp(0.0f, 100.0f, limited, 0.3f, 0.1f, 1.0f);
    EXPECT_GT(a, 10.0f);
    // At 1 unit per second a step of 0.1 s covers about 0.1, so 0.2 leaves some room.
    EXPECT_LT(b, 0.2f);
    EXPECT_GT(b, 0.0f);
    // A huge step ends at the target, never beyond it.
    float w = 0.0f;
    const float far = smoothDamp(0.0f, 1.0f, w, 0.3f, 100.0f);
    EXPECT_NEAR(far, 1.0f, 1e-4f);
    EXPECT_LE(far, 1.0f);
    float back = 0.0f;
    const float down = smoothDamp(1.0f, 0.0f, back, 0.3f, 100.0f);
    EXPECT_NEAR(down, 0.0f, 1e-4f);
    EXPECT_GE(down, 0.0f);
}

TEST(MathUtil, SmoothDampVectorsFollowTheFloatAlongOneAxisAndLimitTheLength) {
    float fv = 0.0f;
    Vector2 v2(0.0f);
    Vector3 v3(0.0f);
    float f = 0.0f;
    Vector2 p2(0.0f);
    Vector3 p3(0.0f);
    for (int i = 0; i < 30; ++i) {
        f = smoothDamp(f, 7.0f, fv, 0.3f, 0.02f);
        p2 = smoothDamp(p2, Vector2(7.0f, 0.0f), v2, 0.3f, 0.02f);
        p3 = smoothDamp(p3, Vector3(0.0f, 0.0f, 7.0f), v3, 0.3f, 0.02f);
        EXPECT_FLOAT_EQ(p2.x, f);
        EXPECT_FLOAT_EQ(p3.z, f);
        EXPECT_EQ(p2.y, 0.0f);
    }
    // The limit holds for the length, not per axis.
    Vector2 lv(0.0f);
    // The target lies on the diagonal: a limit per axis would let the step grow √2 times too long.
    // Equal x and y show that the limit shortens the step without turning it.
    const Vector2 step = smoothDamp(Vector2(0.0f), Vector2(100.0f, 100.0f), lv, 0.3f, 0.1f, 1.0f);
    EXPECT_NEAR(step.x, step.y, 1e-6f);
    EXPECT_LT(glm::length(step), 0.2f);
    Vector3 zv(1.0f);
    expectVec(smoothDamp(Vector3(1.0f), Vector3(3.0f), zv, 0.0f, 0.1f), Vector3(3.0f));
    expectVec(zv, Vector3(0.0f));
}

}  // namespace

namespace {

TEST(MathUtil, AngleAxisTurnsAboutAnyLengthOfAxisAndIsIdentityForZero) {
    // The angle is in degrees and the axis has length 3, which must not change the turn. A quarter
    // turn about -z takes +x to -y.
    expectVec(angleAxis(90.0f, {0, 0, -3}) * Vector3(1, 0, 0), {0, -1, 0});
    expectVec(angleAxis(180.0f, {0, 1, 0}) * Vector3(1, 0, 0), {-1, 0, 0});
    // The second axis is not zero but too short to give a reliable direction, and is treated the
    // same way.
    for (const Vector3 axis : {Vector3(0, 0, 0), Vector3(0, 0.000001f, 0)}) {
        const Quaternion q = angleAxis(45.0f, axis);
        EXPECT_EQ(q, Quaternion(1, 0, 0, 0));
    }
    EXPECT_EQ(angleAxis(std::numeric_limits<float>::quiet_NaN(), {0, 1, 0}), Quaternion(1, 0, 0, 0));
}

TEST(MathUtil, SameRotationHoldsForBothSignsAndNotForASmallTurn) {
    const Quaternion q = angleAxis(30.0f, {0, 1, 0});
    EXPECT_TRUE(sameRotation(q, q));
    EXPECT_TRUE(sameRotation(q, -q));
    // Half a degree apart, the two quaternions have a dot product of cos 0.25°, about 0.99999, so
    // a loose tolerance would take them for equal.
    EXPECT_FALSE(sameRotation(q, angleAxis(30.5f, {0, 1, 0})));
}

}  // namespace
