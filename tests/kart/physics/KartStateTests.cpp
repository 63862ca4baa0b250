/*
 * Drives a kart from the fixture and checks the state it keeps: inputs, ground contact, steering,
 * falling and boosts. Some tests set fields or velocity and step the simulation; others call
 * GroundCheck directly, so that one check can be seen without the kart moving in between. Public
 * fields are set by hand to reach a state quickly, which means the order of setting, stepping and
 * reading matters in each test. A long run with random inputs closes the set and looks only for
 * values that are not finite.
 */
#include "engine/core/Random.h"
#include "tests/kart/physics/KartFixture.h"

#include <cmath>
#include <limits>
#include <random>

namespace kart_physics_test {
namespace {

TEST_F(KartTest, SettersClampIgnoreInactiveAndTakeNaNAsZero) {
    Kart* k = makeKart();
    k->SetAccel(2.0f);
    k->SetBrake(-1.0f);
    k->SetSteer(-3.0f);
    EXPECT_EQ(k->accelInput(), 1.0f);
    EXPECT_EQ(k->brakeInput(), 0.0f);
    EXPECT_EQ(k->steerInput(), -1.0f);
    k->SetSteer(std::numeric_limits<float>::quiet_NaN());
    // Infinity is not clamped to 1 as 2.0 was: a value that is not finite counts as no input.
    k->SetAccel(std::numeric_limits<float>::infinity());
    EXPECT_EQ(k->steerInput(), 0.0f);
    EXPECT_EQ(k->accelInput(), 0.0f);
    k->active = false;
    k->SetAccel(0.5f);
    k->SetDrift(true);
    EXPECT_EQ(k->accelInput(), 0.0f);
    EXPECT_FALSE(k->driftButton);
    EXPECT_FALSE(k->driftButtonDown);
    k->active = true;
    // This press counts as new only because the SetDrift made while inactive left no held state
    // behind.
    k->SetDrift(true);
    EXPECT_TRUE(k->driftButtonDown);
    k->SetDrift(true);
    EXPECT_FALSE(k->driftButtonDown) << "only the first frame of a press";
    EXPECT_TRUE(k->driftButton);
}

// Standing still has no direction of travel, so the angle must be exactly 0 and not the result of
// normalizing a zero vector. Moving along +x gives 1 and along -x gives -1.
TEST_F(KartTest, RotationAngleIsZeroStandingAndPlusMinusOneSideways) {
    Kart* k = makeKart();
    steps(2);
    EXPECT_EQ(k->getRotationAngle(), 0.0f);
    k->rb->setVelocity({5, 0, 0});
    EXPECT_NEAR(k->getRotationAngle(), 1.0f, 1e-5f);
    k->rb->setVelocity({-5, 0, 0});
    EXPECT_NEAR(k->getRotationAngle(), -1.0f, 1e-5f);
}

TEST_F(KartTest, FrozenKartChangesNoField) {
    Kart* k = makeKart();
    steps(5);
    // Accel is set before the freeze so that a kart still being simulated would pull away and
    // change the values copied below.
    k->SetAccel(1.0f);
    k->setFreeze(true);
    const Vector3 lv = k->localVel;
    const float tts = k->targetTurnSpeed;
    const float comp = k->compression;
    steps(20);
    // Compared exactly: a frozen kart must not recompute these fields, not even to a nearly equal
    // value.
    EXPECT_EQ(k->localVel, lv);
    EXPECT_EQ(k->targetTurnSpeed, tts);
    EXPECT_EQ(k->compression, comp);
    EXPECT_EQ(k->accelInput(), 1.0f);
    EXPECT_TRUE(k->wheels[0]->m_isFreeze);
}

TEST_F(KartTest, GroundCheckAtHalfSuspensionAndOwnColliderNeverGround) {
    Kart* k = makeKart();
    // Wheel cast origins 0.5 above the plane.
    k->tr->setPosition({0, kPlaneTop + 0.5f - KartTemplateDims::kWheelHeight, 0});
    k->GroundCheck();
    EXPECT_TRUE(k->grounded);
    EXPECT_NEAR(k->compression, 0.5f, 1e-4f);
    EXPECT_NEAR(k->rawGroundNormal.y, 1.0f, 1e-5f);
    // Cast from inside/above the kart's own box: the box is skipped.
    k->wheelCastMask = engine::LayerMask::everything();
    // At this height the plane is out of reach, so with all layers in the mask the kart's own box
    // is what a cast could wrongly hit.
    k->tr->setPosition({0, 100, 0});
    steps(1);
    k->GroundCheck();
    EXPECT_FALSE(k->grounded);
}

// With one cast per call, the calls go to wheels 0, 1, 2, 3 and 0 again. The kart leaves the
// ground after the first, but only the fifth call recasts the wheel that had the hit, so grounded
// can lag by a full round.
TEST_F(KartTest, RoundRobinHoldsAHitUntilTheSameWheelIsCastAgain) {
    Kart* k = makeKart();
    k->oneWheelCastPerFrame = true;
    k->GroundCheck();  // wheel 0 hits
    ASSERT_TRUE(k->grounded);
    EXPECT_EQ(k->lastGroundedWheel, 0);
    k->tr->setPosition({0, 50, 0});
    k->GroundCheck();  // wheel 1 misses: the hit of wheel 0 holds
    EXPECT_TRUE(k->grounded);
    k->GroundCheck();
    k->GroundCheck();
    EXPECT_TRUE(k->grounded);
    k->GroundCheck();  // wheel 0 again
    EXPECT_FALSE(k->grounded);
}

// Records what the kart tells a wheel's tire mark maker. The call count shows repeated switching
// that the last value alone would hide.
struct FakeTireMarks : ITireMarkMaker {
    void beginRacing(Kart* kart) override { racingKart = kart; }
    void endRacing() override { ++ends; }
    void onStage() override {}
    void setTerrainHit(bool terrain) override {
        terrainHit = terrain;
        ++terrainCalls;
    }
    Kart* racingKart = nullptr;
    int ends = 0;
    bool terrainHit = false;
    int terrainCalls = 0;
};

TEST_F(KartTest, TerrainSwitchesSmokeAndAirNeverSwitchesBack) {
    plane->setLayer(static_cast<int32_t>(eLayer::Terrain));
    Kart* k = makeKart();
    FakeTireMarks marks[4];
    for (size_t i = 0; i < 4; ++i) k->wheels[i]->tireMarkMaker = &marks[i];
    k->wheels[3]->tireMarkMaker = nullptr;  // a wheel without a maker is skipped
    k->beginRacing();
    EXPECT_EQ(marks[0].racingKart, k);
    // The mask has to include the Terrain layer, or the casts would miss the plane that was just
    // moved to it.
    k->wheelCastMask = engine::LayerMask::of({0, static_cast<int32_t>(eLayer::Terrain)});
    k->GroundCheck();
    EXPECT_EQ(k->m_wheelSmokeParticle, eWheelSmokeParticle::Terrain);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(marks[i].terrainHit) << "every maker switches";
    k->tr->setPosition({0, 50, 0});
    k->GroundCheck();
    EXPECT_EQ(k->m_wheelSmokeParticle, eWheelSmokeParticle::Terrain);
    // The second check finds no ground at all, which is no reason to switch: the last known
    // surface stays until another is hit.
    EXPECT_EQ(marks[0].terrainCalls, 1) << "air does not switch back";
    EXPECT_FALSE(k->grounded);
    k->endRacing();
    EXPECT_EQ(marks[2].ends, 1);
}

TEST_F(KartTest, CornerCastsSetAirGrounded) {
    Kart* k = makeKart();
    // Wheels out of reach (1.5 above), corners (at the kart's origin) within 1 of the plane.
    for (KartWheel* w : k->wheels) w->suspensionDistance = 0.2f;
    k->tr->setPosition({0, kPlaneTop + 0.6f, 0});
    k->GroundCheck();
    // The two flags are separate: grounded comes from the wheel casts, and airGrounded still
    // reports ground close under the body when they miss.
    EXPECT_FALSE(k->grounded);
    EXPECT_TRUE(k->airGrounded);
}

struct SteerCase {
    float speed;
};
class KartSteerTest : public KartTest, public ::testing::WithParamInterface<SteerCase> {};

// Rebuilds the expected targetTurnSpeed: the gain goes linearly from maxSteer at rest to minSteer
// at steerSpeedLimit and stays there above it, and a second factor fades steering out below
// steerSlowLimit. The sign flips in reverse.
TEST_P(KartSteerTest, FullLockYawRateIsGainTimesOneHundredDegrees) {
    Kart* k = makeKart();
    steps(3);
    const float v = GetParam().speed;
    // Takes the brake's share out of the steering, so the formula below needs no term for it.
    k->brakeSteerIncrease = 0.0f;
    k->SetSteer(1.0f);
    k->rb->setVelocity(k->rotator->forward() * v);
    steps(1);
    // Read after the step, since the step can change the speed that was set; the formula must use
    // the speed the kart ended up with.
    const float lvz = std::fabs(k->localVel.z);
    const float g = k->maxSteer + (k->minSteer - k->maxSteer) * std::min(lvz / k->steerSpeedLimit, 1.0f);
    const float slow = std::min(lvz / k->steerSlowLimit, 1.0f);
    EXPECT_NEAR(k->targetTurnSpeed, g * slow * (v >= 0 ? 1.0f : -1.0f), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, KartSteerTest,
                         ::testing::Values(SteerCase{2.5f}, SteerCase{10.0f}, SteerCase{30.0f}, SteerCase{-8.0f}));

TEST_F(KartTest, OffALedgeFallsCappedAndLandsOnce) {
    Kart* k = makeKart();
    k->tr->setPosition({0, kPlaneTop + 400.0f, 0});
    int lands = 0;
    k->landEvent.AddListener([&] { ++lands; });
    // Starts as true, so a false later proves that the callback ran.
    bool lastGrounded = true;
    k->inTheAirCallback = [&](bool g) { lastGrounded = g; };
    steps(5);
    EXPECT_FALSE(lastGrounded);
    EXPECT_GT(k->airTime, 0.0f);
    float maxFall = 0.0f;
    for (int i = 0; i < 600 && !k->grounded; ++i) {
        steps(1);
        maxFall = std::max(maxFall, -k->rb->velocity().y);
    }
    EXPECT_TRUE(k->grounded);
    // The cap pushes up by the excess over maxFallSpeed, as an acceleration: the fall settles
    // where that push balances both gravities (free fall from 400 would reach 126).
    const float terminal = k->maxFallSpeed + 9.81f - k->gravityAdd;
    // The push equals the fall speed minus maxFallSpeed, so it balances at an excess of 9.81 -
    // gravityAdd. A gravityAdd of -10, for example, settles 19.81 above maxFallSpeed.
    EXPECT_NEAR(maxFall, terminal, 0.5f);
    // Further steps on the ground give a bounce or a repeated landing the chance to raise the
    // event again.
    steps(50);
    EXPECT_EQ(lands, 1);
}

TEST_F(KartTest, BoostOperationsPerScheme) {
    Kart* k = makeKart();
    k->boostReserveLimit = 2.0f;
    k->AddBoost(5.0f);
    EXPECT_FLOAT_EQ(k->boostReserve, 2.0f);
    k->boostType = KartBoostType::Manual;
    // In the Manual scheme AddBoost fills boostAmount instead of the reserve: 9.5 + 5 is cut to
    // boostAmountLimit, and the value reads as a full 1.
    k->boostAmount = 9.5f;
    k->AddBoost(5.0f);
    EXPECT_FLOAT_EQ(k->boostAmount, k->boostAmountLimit);
    EXPECT_FLOAT_EQ(k->GetBoostValue(), 1.0f);
    k->boostType = KartBoostType::DriftAuto;
    k->boostCount = 2;
    int starts = 0;
    k->boostStartEvent.AddListener([&] { ++starts; });
    // Emptied first, so the reserve checked next can only come from EndDriftBoost, which spends
    // the earned count.
    k->boostReserve = 0.0f;
    k->EndDriftBoost();
    EXPECT_FLOAT_EQ(k->boostReserve, 2.0f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(k->boostCount, 0);
    k->boostTime = 1.5f;
    EXPECT_NEAR(k->GetBoostValue(), 0.5f, 1e-5f);
    k->autoBoostInterval = 0.0f;
    EXPECT_TRUE(std::isfinite(k->GetBoostValue()));
    k->canBoost = false;
    k->AddBoost(1.0f);
    EXPECT_FLOAT_EQ(k->boostReserve, 2.0f);
}

TEST_F(KartTest, DriftAutoEarnsBoostsWhileDriftingAndZeroIntervalStaysSane) {
    Kart* k = makeKart();
    steps(3);
    holdDriftAtStandstill(k);
    k->drifting = true;
    k->driftDir = 1;
    k->autoBoostInterval = 1.0f;
    // At one boost per second, 2.5 s earn boosts at 1 s and 2 s, and the remaining half second
    // earns none.
    seconds(2.5f);
    EXPECT_EQ(k->boostCount, 2);
    // A zero interval must neither divide by zero nor loop without end: one step fills the count
    // and stops at maxBoosts.
    k->autoBoostInterval = 0.0f;
    steps(1);
    EXPECT_EQ(k->boostCount, k->maxBoosts);
}

TEST_F(KartTest, SeededStressRunKeepsEveryFieldFinite) {
    Kart* k = makeKart();
    // The fixed seed repeats the same inputs on each run, so a failing step can be reached again.
    // Adding or removing a draw shifts all later ones.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 3000; ++i) {
        // New inputs every 25 steps make 120 combinations, each held long enough to act on the
        // kart.
        if (i % 25 == 0) {
            k->SetAccel(u(rng) > 0 ? 1.0f : 0.0f);
            k->SetBrake(u(rng) > 0.5f ? 1.0f : 0.0f);
            k->SetSteer(u(rng) > 0 ? 1.0f : -1.0f);
            k->drifting = u(rng) > 0.3f;
            k->driftDir = k->drifting ? (u(rng) > 0 ? 1 : -1) : 0;
            // About one draw in ten sets the limit to 0, to exercise the visual steering with a
            // zero divisor.
            k->visualSteerSpeedLimit = u(rng) > 0.8f ? 0.0f : 10.0f;
        }
        steps(1);
        ASSERT_TRUE(std::isfinite(k->visualSteer)) << i;
        ASSERT_TRUE(std::isfinite(k->targetTurnSpeed)) << i;
        ASSERT_TRUE(std::isfinite(k->sideTilt)) << i;
        ASSERT_TRUE(std::isfinite(k->compression)) << i;
        // One check covers three components, because a NaN or infinity in any of them makes the
        // sum non-finite, even when opposite infinities meet.
        ASSERT_TRUE(std::isfinite(k->localVel.x + k->localVel.y + k->localVel.z)) << i;
        ASSERT_TRUE(std::isfinite(k->groundNormal.x + k->groundNormal.y + k->groundNormal.z)) << i;
        const engine::Quaternion r = k->rotator->rotation();
        ASSERT_TRUE(std::isfinite(r.w + r.x + r.y + r.z)) << i;
        const Vector3 vp = k->visualHolder->localPosition();
        ASSERT_TRUE(std::isfinite(vp.x + vp.y + vp.z)) << i;
    }
}

}  // namespace
}  // namespace kart_physics_test
