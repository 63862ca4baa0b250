/*
 * Checks how the kart reacts to what is under it or missing under it: a moving platform, a ramp,
 * open air, and the wheels that read the ground. Other tests here cover steering gain, two boost
 * schemes and the visual steering. Most set kart or wheel state by hand and then run a few steps
 * or call frameUpdate() directly, so the state has to be written after the settling steps and just
 * before the code that reads it.
 */
#include "engine/core/Time.h"
#include "tests/kart/physics/KartFixture.h"

#include <cmath>

namespace kart_physics_test {
namespace {

TEST_F(KartTest, MovingKinematicPlatformGivesGroundVelocityAndRelativeDrive) {
    // A platform 50 up, moving along +x at 4 per second.
    GameObject* pad = GameObject::create("Pad");
    // The box is one unit thick, so its top is at 50.5. makeKart() adds the plane's height of 10
    // to the 40.5 passed below, which puts the kart at rest height on the pad.
    pad->transform()->setPosition({0, 50, 0});
    pad->addComponent<engine::BoxCollider>()->setSize({200, 1, 200});
    auto* body = pad->addComponent<engine::RigidBody>();
    body->setKinematic(true);
    Kart* k = makeKart({0, 40.5f, 0});
    for (int i = 0; i < 100; ++i) {
        // The pad is moved by 4 * dt before each step and is given no velocity, so the ground
        // speed the kart reports has to come from this motion.
        pad->transform()->setPosition(pad->transform()->position() + Vector3(4.0f * dt(), 0, 0));
        steps(1);
    }
    ASSERT_TRUE(k->grounded);
    EXPECT_NEAR(k->groundVel.x, 4.0f, 0.05f);
    // Standing on it with no input the kart is carried: its speed relative to the pad is ~0.
    EXPECT_NEAR(k->localVel.x, 0.0f, 0.2f);
    EXPECT_NEAR(k->rb->velocity().x, 4.0f, 0.2f);
}

struct SlopeCase {
    float slopeFriction;
    bool climbs;
};
class KartSlopeTest : public KartTest, public ::testing::WithParamInterface<SlopeCase> {};

// Both cases drive the same ramp for the same time, and the speed of 15 separates full drive gain
// from half.
TEST_P(KartSlopeTest, RampClimbDependsOnSlopeFriction) {
    // A 30 degree ramp rising along +z, starting at z = 5.
    GameObject* ramp = GameObject::create("Ramp");
    const float len = 200.0f;
    // For 30 degrees over a run of 200 the rise is about 115.5. The low edge lies at the plane's
    // height, so the kart meets no step.
    const float h = len * std::tan(glm::radians(30.0f));
    ramp->addComponent<engine::MeshCollider>()->setMesh(
        {{-20, kPlaneTop, 5}, {20, kPlaneTop, 5}, {20, kPlaneTop + h, 5 + len}, {-20, kPlaneTop + h, 5 + len}},
        {0, 2, 1, 0, 3, 2});
    Kart* k = makeKart();
    k->slopeFriction = GetParam().slopeFriction;
    steps(5);
    k->SetAccel(1.0f);
    seconds(8.0f);
    const float z = k->tr->position().z;
    // Without this a kart stuck on the plane could pass the slow case.
    EXPECT_GT(z, 5.0f) << "reached the ramp";
    // On a 30 degree ramp the drive keeps full gain with slopeFriction 0.5 (1.5 - 0.5 >= 1)
    // and loses half of it with 0 (1 - 0.5).
    const float speed = forwardSpeed(k);
    if (GetParam().climbs) {
        EXPECT_GT(speed, 15.0f);
    } else {
        EXPECT_LT(speed, 15.0f);
    }
    EXPECT_TRUE(std::isfinite(speed));
}

INSTANTIATE_TEST_SUITE_P(Frictions, KartSlopeTest, ::testing::Values(SlopeCase{0.5f, true}, SlopeCase{0.0f, false}));

// Both karts start 100 above the plane, so neither is grounded, and 50 apart, so they cannot
// touch. Taking the difference of the two speeds cancels gravity and leaves the pull alone.
TEST_F(KartTest, RisingPullUnlessIgnoreTimeIsSet) {
    Kart* k = makeKart({0, 100, 0});
    steps(2);
    k->rb->setVelocity({0, 10, 0});
    steps(1);
    const float pulled = k->rb->velocity().y;
    Kart* k2 = makeKart({50, 100, 0});
    steps(2);
    k2->airDownForceIgnoreTime = 1.0f;
    k2->rb->setVelocity({0, 10, 0});
    steps(1);
    const float free = k2->rb->velocity().y;
    // Both lose both gravities over the step; the first also 12 x 10 per second of pull.
    EXPECT_NEAR(free - pulled, 12.0f * 10.0f * dt(), 0.05f);
    // One step ran after the time was set, so exactly one dt is gone.
    EXPECT_NEAR(k2->airDownForceIgnoreTime, 1.0f - dt(), 1e-5f);
}

TEST_F(KartTest, BrakeSteerIncreaseWhileInputOpposesTravel) {
    Kart* k = makeKart();
    steps(3);
    k->SetSteer(1.0f);
    k->SetBrake(1.0f);
    k->brakeCancelsBoost = false;
    k->rb->setVelocity(k->rotator->forward() * 10.0f);
    steps(1);
    // Read after the step, since braking and drag change the speed from the 10 set above.
    const float lvz = k->localVel.z;
    // The gain runs in a straight line from maxSteer at standstill to minSteer at steerSpeedLimit
    // and stays there above it. At half the limit it is midway between the two, and the brake
    // bonus then multiplies it.
    const float g = k->maxSteer + (k->minSteer - k->maxSteer) * std::min(lvz / k->steerSpeedLimit, 1.0f);
    EXPECT_NEAR(k->targetTurnSpeed, g * (1.0f + k->brakeSteerIncrease), 1e-3f);
}

TEST_F(KartTest, YawRateTurnsTheRotatorAtTargetTurnSpeedTimesOneHundredDegrees) {
    Kart* k = makeKart();
    steps(3);
    k->SetSteer(1.0f);
    k->steerSlowLimit = 0.0f;  // no fade: full gain at standstill
    steps(1);
    const float rate = k->targetTurnSpeed * 100.0f;  // degrees per second
    EXPECT_NEAR(k->targetTurnSpeed, k->maxSteer, 1e-4f);
    const Vector3 f0 = k->rotator->forward();
    steps(10);
    const Vector3 f1 = k->rotator->forward();
    // The cross product's y is the sine and the dot product the cosine of the turn about the up
    // axis, so atan2 gives a signed angle. It is unique only below half a turn, which limits how
    // many steps can be measured at once.
    const float turned = glm::degrees(std::atan2(glm::cross(f0, f1).y, glm::dot(f0, f1)));
    EXPECT_NEAR(turned, rate * 10.0f * dt(), 0.5f);
}

TEST_F(KartTest, WheelSpinSenseMatchesBothSidesAndZeroRadiusDoesNotSpin) {
    Kart* k = makeKart();
    steps(3);
    KartWheel* left = k->wheels[0];
    KartWheel* right = k->wheels[1];
    ASSERT_EQ(left->flippedSideFactor, -1);
    ASSERT_EQ(right->flippedSideFactor, 1);
    // Both wheels get the same forward speed and start angle, so opposite side factors must still
    // end in equal angles. A fall below 180 fixes the sense of rotation.
    left->localVel = right->localVel = Vector3(0, 0, 5);
    left->rotAngle = right->rotAngle = 180.0f;
    left->frameUpdate(0.01f);
    right->frameUpdate(0.01f);
    EXPECT_NEAR(left->rotAngle, right->rotAngle, 1e-4f);
    EXPECT_LT(right->rotAngle, 180.0f);
    // Rolling speed over radius would divide by zero here; the rate must come out as exactly 0.
    right->radius = 0.0f;
    right->frameUpdate(0.01f);
    EXPECT_EQ(right->rotationRate, 0.0f);
}

TEST_F(KartTest, WheelSurfaceAndSlidingFlags) {
    Kart* k = makeKart();
    steps(3);
    for (KartWheel* w : k->wheels) w->frameUpdate(0.02f);
    EXPECT_FALSE(k->IsWheelSliding());
    EXPECT_EQ(k->GetWheelSurface(true), nullptr);
    // The drift is set by hand with a side, and the wheels are updated with no kart step between,
    // so nothing can end it first.
    k->drifting = true;
    k->driftDir = 1;
    for (KartWheel* w : k->wheels) w->frameUpdate(0.02f);
    EXPECT_TRUE(k->IsWheelSliding());
    EXPECT_EQ(k->getDrivenWheels().size(), 2u);
}

TEST_F(KartTest, ManualSchemeFillsWhileDriftingAndHeldButtonMovesBoostIntoTheReserve) {
    Kart* k = makeKart();
    steps(3);
    k->boostType = KartBoostType::Manual;
    k->boostAmount = 0.0f;
    bool gained = false;
    // Both flags start at the opposite of what is expected, so the checks pass only if the
    // callbacks really ran.
    bool boosting = true;
    k->driftingCallback = [&](bool g) { gained = g; };
    k->boostingCallback = [&](bool b) { boosting = b; };
    holdDriftAtStandstill(k);
    k->drifting = true;
    k->driftDir = 1;
    steps(50);
    // Fifty steps of drifting add dt times driftBoostAdd each.
    EXPECT_NEAR(k->boostAmount, 50 * dt() * k->driftBoostAdd, 1e-3f);
    EXPECT_TRUE(gained);
    EXPECT_FALSE(boosting);
    k->drifting = false;
    k->driftDir = 0;
    // Stands in for the press that would normally validate the boost, so that holding the button
    // is enough to move the store.
    k->validBoost = true;
    k->SetBoost(true);
    steps(10);
    EXPECT_TRUE(boosting);
    EXPECT_NEAR(k->boostReserve, 10 * dt() * k->boostRate, 1e-3f);
    // At or below the threshold the held button drains the reserve and needs a new press.
    k->boostAmount = 0.0f;
    steps(1);
    EXPECT_FALSE(boosting);
    EXPECT_FALSE(k->validBoost);
}

// The charge grows by about one per second. At 0.5 s it is ready, and the next 0.6 s takes it past
// 1, where it fails and drops to zero. The count of one shows that the rest of the held drift does
// not fail again.
TEST_F(KartTest, DriftManualFailsWhenTheChargeReachesOne) {
    Kart* k = makeKart();
    steps(3);
    k->boostType = KartBoostType::DriftManual;
    int fails = 0;
    k->boostFailEvent.AddListener([&] { ++fails; });
    holdDriftAtStandstill(k);
    k->drifting = true;
    k->driftDir = -1;
    seconds(0.5f);
    EXPECT_NEAR(k->GetBoostValue(), 0.5f, 0.03f);
    EXPECT_TRUE(k->IsBoostReady());
    seconds(0.6f);
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(k->boostFailed);
    EXPECT_EQ(k->boostTime, 0.0f);
}

TEST_F(KartTest, VisualSteerIsFiniteAtStandstillWithAZeroLimit) {
    Kart* k = makeKart();
    // A zero limit would make a speed ratio 0 / 0 at standstill, which is not finite.
    k->visualSteerSpeedLimit = 0.0f;
    k->SetSteer(1.0f);
    steps(60);
    EXPECT_TRUE(std::isfinite(k->visualSteer));
    EXPECT_NEAR(k->visualSteer, 1.0f, 1e-3f) << "standing still counts as at or below the limit";
}

}  // namespace
}  // namespace kart_physics_test

namespace kart_physics_test {
namespace {

// The contact point is kept in the wheel node's space: read back where it was set under a
// moved, turned and scaled parent, and carried along when the parent moves on.
TEST_F(KartTest, WheelContactPointIsKeptInTheWheelsSpace) {
    GameObject* root = GameObject::create("Root");
    root->transform()->setPosition({3, -2, 7});
    root->transform()->setRotation(glm::angleAxis(0.7f, glm::normalize(Vector3(1, 2, 0.5f))));
    // Uneven scale on a turned parent means the point cannot be recovered by undoing position and
    // rotation alone; the full inverse transform is needed.
    root->transform()->setLocalScale({1.5f, 0.8f, 1.2f});
    GameObject* node = GameObject::create("Wheel", root->transform());
    node->transform()->setLocalPosition({0.4f, -0.3f, 1.1f});
    node->transform()->setLocalRotation(glm::angleAxis(-0.4f, Vector3(0, 1, 0)));
    auto* wheel = node->addComponent<DrovaneKartPhysics::KartWheel>();
    const Vector3 point(2.5f, -3.0f, 8.0f);
    wheel->setContactPoint(point);
    EXPECT_LT(glm::length(wheel->contactPoint() - point), 1e-4f);
    EXPECT_LT(glm::length(wheel->localContactPoint - node->transform()->inverseTransformPoint(point)), 1e-4f);
    // Only x changes, from 3 to 4. The root's own move is not turned or scaled by its rotation and
    // scale, so the contact point must shift by exactly (1, 0, 0).
    root->transform()->setPosition({4, -2, 7});
    EXPECT_LT(glm::length(wheel->contactPoint() - (point + Vector3(1, 0, 0))), 1e-4f);
}

}  // namespace
}  // namespace kart_physics_test
