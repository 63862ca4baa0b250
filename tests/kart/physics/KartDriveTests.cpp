/*
 * Checks the kart's straight-line behaviour on the flat plane: rest, throttle, braking, coasting
 * and the boost reserve. The driving tests let a few steps pass, set inputs straight on the kart,
 * then compare forward speed with a formula or a limit. An input holds until it is changed, so the
 * throttle is cleared before braking or coasting.
 */
#include "tests/kart/physics/KartFixture.h"

#include <cmath>
#include <cstdio>

namespace kart_physics_test {
namespace {

TEST_F(KartTest, AtRestSettlesAtTheBalancedCompressionAndStaysPut) {
    Kart* k = makeKart();
    steps(1);
    const Vector3 start = k->tr->position();
    seconds(10.0f);
    EXPECT_TRUE(k->grounded);
    EXPECT_NEAR(k->compression, kRestCompression, 0.005f);
    const Vector3 end = k->tr->position();
    EXPECT_LT(glm::length(end - start), 0.01f) << "creep over 10 s";
    EXPECT_NEAR(k->groundNormal.y, 1.0f, 1e-4f);
}

struct DriveCase {
    float acceleration;
    float maxSpeed;
};

class KartDriveTest : public KartTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(KartDriveTest, FullThrottleFollowsTheExponentialAndReachesTopSpeed) {
    Kart* k = makeKart();
    k->acceleration = GetParam().acceleration;
    k->maxSpeed = GetParam().maxSpeed;
    steps(5);
    k->SetAccel(1.0f);
    const float T = GetParam().maxSpeed;
    const float a = GetParam().acceleration;
    float t = 0.0f;
    // The marks are total times but seconds() takes a duration, so t carries the time already run:
    // 1 s, then 2 s more. With a = 1 and T = 30 the expected speeds are 18.96 and 28.51.
    for (float mark : {1.0f, 3.0f}) {
        seconds(mark - t);
        t = mark;
        const float expected = T * (1.0f - std::exp(-a * t));
        EXPECT_NEAR(forwardSpeed(k), expected, 0.03f * expected) << "at " << t << " s";
    }
    // The gap to T shrinks as e^(-a t), so the wait scales with 1/a: 30 s for a = 1, 60 s for a =
    // 0.5.
    seconds(30.0f / a);
    EXPECT_NEAR(forwardSpeed(k), T, 0.01f * T);
    EXPECT_TRUE(k->grounded);
}

INSTANTIATE_TEST_SUITE_P(Tunings, KartDriveTest,
                         ::testing::Values(DriveCase{1.0f, 30.0f}, DriveCase{2.0f, 20.0f}, DriveCase{0.5f, 40.0f}));

TEST_F(KartTest, BrakingStopsAndThenReversesToTheReverseTopSpeed) {
    Kart* k = makeKart();
    steps(5);
    k->SetAccel(1.0f);
    seconds(3.0f);
    ASSERT_GT(forwardSpeed(k), 20.0f);
    k->SetAccel(0.0f);
    k->SetBrake(1.0f);
    float minSeen = forwardSpeed(k);
    int stepsToStop = 0;
    // The step limit ends the loop for a kart that does not stop, and the check below then reports
    // it.
    while (forwardSpeed(k) > 0.0f && stepsToStop < 500) {
        steps(1);
        ++stepsToStop;
        minSeen = std::min(minSeen, forwardSpeed(k));
    }
    EXPECT_LT(stepsToStop, 500) << "braking stops the kart";
    seconds(20.0f);
    EXPECT_NEAR(forwardSpeed(k), -k->maxReverseSpeed, 0.01f * k->maxReverseSpeed);
}

TEST_F(KartTest, CoastingSlowsAndTheAutoStopHaltsTheKart) {
    Kart* k = makeKart();
    steps(5);
    k->SetAccel(1.0f);
    seconds(2.0f);
    const float v0 = forwardSpeed(k);
    k->SetAccel(0.0f);
    seconds(1.0f);
    const float v1 = forwardSpeed(k);
    EXPECT_LT(v1, v0);
    // Coasting gain is coastingFriction (0.5): v falls as e^(-0.5 t).
    EXPECT_NEAR(v1, v0 * std::exp(-0.5f), 0.05f * v0);
    seconds(20.0f);
    EXPECT_LT(k->getSpeed(), 0.01f) << "auto-stop brings it to rest";
}

TEST_F(KartTest, ShippedPresetAssetsReachTopSpeed) {
    Kart* k = makeKart({0, 0, 0}, true);
    // With a top speed of zero the last check would pass for a kart that stands still.
    ASSERT_GT(k->maxSpeed, 0.0f);
    steps(5);
    k->SetAccel(1.0f);
    seconds(15.0f);
    EXPECT_NEAR(forwardSpeed(k), k->maxSpeed, 0.01f * k->maxSpeed);
}

TEST_F(KartTest, BoostReserveDrivesLikeTheAcceleratorAndBurns) {
    Kart* k = makeKart();
    steps(5);
    // No throttle is given, so the full targetInput comes from the reserve.
    k->boostReserve = 1.0f;
    steps(1);
    EXPECT_FLOAT_EQ(k->targetInput, 1.0f);
    EXPECT_NEAR(k->boostReserve, 1.0f - dt(), 1e-5f) << "DriftAuto burns the reserve";
}

}  // namespace
}  // namespace kart_physics_test
