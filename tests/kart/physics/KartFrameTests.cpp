// The kart's frame routine: hop and drift start, the drift's side, every way a drift ends,
// and the three boost schemes' button rules, driven through a KartInput as the game drives it.
#include "tests/kart/physics/KartFixture.h"

#include "kart/physics/KartInput.h"
#include "kart/physics/WallCollision.h"

namespace kart_physics_test {
namespace {

// Drives the kart through a KartInput and counts its events. drivenKart() sets `input`, so it has
// to run before startDrift() or pressBoost(), which write through that pointer.
class KartFrameTest : public KartTest {
protected:
    // A kart under a KartInput at full throttle, up to `speed`.
    Kart* drivenKart(float speed = 20.0f) {
        Kart* k = makeKart();
        input = k->gameObject()->addComponent<KartInput>();
        input->targetAccel = 1.0f;
        // The loop stops at the wanted speed or after 400 steps, so a kart that is too slow is
        // still returned and the calling test has to notice.
        for (int i = 0; i < 400 && forwardSpeed(k) < speed; ++i) steps(1);
        return k;
    }
    // Presses the drift button while steering and waits for the drift to take its side; then
    // steers `after` (for a right drift, -1 is its widest curve).
    void startDrift(Kart* k, float steer = 1.0f, float after = 1.0f) {
        // `steer` must not be zero, since an armed drift takes no side without steering. `after`
        // is applied only once the side is fixed, so it changes the curve and not the side. A
        // failed ASSERT leaves this helper only; the calling test goes on with the old steering.
        input->drifting = true;
        input->targetSteer = steer;
        for (int i = 0; i < 100 && k->driftDir == 0; ++i) steps(1);
        ASSERT_NE(k->driftDir, 0) << "the drift takes a side";
        input->targetSteer = after;
    }
    // One frame with the button down and one with it up, so that a later call counts as a new
    // press. Two steps of drift charge or reserve burn pass meanwhile.
    void pressBoost() {
        input->boosting = true;
        steps(1);
        input->boosting = false;
        steps(1);
    }
    // Returns an index for value(). The listener holds its own share of the heap integer, so the
    // count stays valid when the vector grows. Events raised before this call are not counted.
    int count(Events::Plain& e) {
        auto n = std::make_shared<int>(0);
        e.AddListener([n] { ++*n; });
        counters.push_back(n);
        return static_cast<int>(counters.size()) - 1;
    }
    int value(int counter) const { return *counters[static_cast<size_t>(counter)]; }

    KartInput* input = nullptr;
    std::vector<std::shared_ptr<int>> counters;
};

TEST_F(KartFrameTest, OnePressHopsAndArmsTheDriftAndTheSideIsChosenAfterLanding) {
    Kart* k = drivenKart();
    const int jumps = count(k->jumpEvent);
    input->drifting = true;
    input->targetSteer = 0.0f;
    steps(2);
    EXPECT_EQ(value(jumps), 1);
    EXPECT_TRUE(k->jumped);
    EXPECT_TRUE(k->drifting) << "armed";
    EXPECT_EQ(k->driftDir, 0) << "no side during the hop";
    input->targetSteer = -0.4f;  // steering from now on, still in the hop
    bool sidedBeforeLanding = false;
    int n = 0;
    for (; n < 100 && k->driftDir == 0; ++n) {
        steps(1);
        // The side may appear only with the kart on the ground and the hop timer run out; being
        // grounded alone is not enough, because the check also wants jumpTime at zero.
        if (k->driftDir != 0 && !(k->grounded && k->jumpTime == 0.0f)) sidedBeforeLanding = true;
    }
    EXPECT_FALSE(sidedBeforeLanding);
    EXPECT_EQ(k->driftDir, -1) << "the side of the steering at the first grounded moment";
    // The loop ends on the very step that picks the side, so the swing timer must still hold its
    // full duration here. One more step before this check could already have shortened it.
    EXPECT_FLOAT_EQ(k->driftSwingTime, k->driftSwingDuration) << "the swing starts with the side";
    EXPECT_EQ(value(jumps), 1) << "holding the button hops once";
}

TEST_F(KartFrameTest, ADriftArmedWithoutSteeringStaysUndecidedAndTurnsNothing) {
    Kart* k = drivenKart();
    input->drifting = true;
    input->targetSteer = 0.0f;
    seconds(1.0f);
    EXPECT_TRUE(k->drifting);
    EXPECT_EQ(k->driftDir, 0);
    EXPECT_EQ(k->boostTime, 0.0f) << "no charge without a side";
}

enum class DriftEnd { Release, MinDriftSpeed, Burnout, Brake, Wall, SpinOut };

class KartDriftEndTest : public KartFrameTest, public ::testing::WithParamInterface<DriftEnd> {};

// Each case sets off one cause, then checks that the drift state is cleared. For the causes other
// than Release the button stays down, and the second half checks that holding it does not start
// another drift.
TEST_P(KartDriftEndTest, EndsTheDriftAndANewOneNeedsARelease) {
    Kart* k = drivenKart();
    startDrift(k, 1.0f);
    steps(5);
    ASSERT_TRUE(k->drifting);
    GameObject* wall = GameObject::create("Wall");
    // Far below the plane at y = 10, so the box never meets the kart by itself. It only lends its
    // collider to the contact built by hand in the Wall case.
    wall->transform()->setPosition({0, -50, 0});
    auto* wallBox = wall->addComponent<engine::BoxCollider>();
    switch (GetParam()) {
        case DriftEnd::Release: input->drifting = false; break;
        // Raising the limit far above the kart's speed of about 20 ends the drift without having
        // to slow the kart.
        case DriftEnd::MinDriftSpeed: k->minDriftSpeed = 100.0f; break;
        case DriftEnd::Burnout:
            k->burnoutSpeedLimit = 100.0f;
            // The throttle is still at 1 from drivenKart(), so brake and throttle are held
            // together below the raised burnout limit.
            input->targetBrake = 1.0f;
            break;
        case DriftEnd::Brake:
            k->brakeCancelsDrift = true;
            input->targetBrake = 0.5f;
            break;
        case DriftEnd::Wall: {
            // A contact on the kart's right at half a unit of height, with a level normal pointing
            // back at the kart. The span refers to the local `c`, so the call has to be made
            // inside this block.
            engine::ContactPoint c{k->tr->position() + Vector3(1, 0.5f, 0), Vector3(-1, 0, 0), nullptr, wallBox, 0.0f};
            engine::ColliderInfo info{wallBox, nullptr, wallBox->instanceId(), 0, "Untagged"};
            engine::Contact contact{nullptr, &info, Vector3(1, 0, 0), std::span<const engine::ContactPoint>(&c, 1)};
            k->onContactStay(contact);
            EXPECT_TRUE(k->boostFailed);
            break;
        }
        case DriftEnd::SpinOut: k->SpinOut(Kart::SpinAxis::Yaw, 1); break;
    }
    steps(3);
    EXPECT_FALSE(k->drifting);
    EXPECT_EQ(k->driftDir, 0);
    EXPECT_EQ(k->driftSwingTime, 0.0f);
    if (GetParam() == DriftEnd::Release) return;
    // The causes are taken away again, so that only the held button can be what keeps a new drift
    // from starting.
    k->minDriftSpeed = 5.0f;
    k->burnoutSpeedLimit = 5.0f;
    input->targetBrake = 0.0f;
    seconds(0.5f);
    EXPECT_FALSE(k->drifting) << "the button is still held";
}

INSTANTIATE_TEST_SUITE_P(Ends, KartDriftEndTest,
                         ::testing::Values(DriftEnd::Release, DriftEnd::MinDriftSpeed, DriftEnd::Burnout, DriftEnd::Brake,
                                           DriftEnd::Wall, DriftEnd::SpinOut));

struct DriftAutoCase {
    float driftSeconds;
    int boosts;
};

class KartDriftAutoTest : public KartFrameTest, public ::testing::WithParamInterface<DriftAutoCase> {};

TEST_P(KartDriftAutoTest, ReleaseTurnsTheEarnedBoostsIntoReserveAndOnePush) {
    Kart* k = drivenKart(25.0f);
    k->boostRate = 1.0f;
    k->autoBoostInterval = 1.0f;
    k->maxBoosts = 3;
    k->boostPower = 1.5f;
    const int starts = count(k->boostStartEvent);
    startDrift(k, 1.0f, -1.0f);
    // The small slack keeps rounding in the summed charge from costing one extra step.
    for (int i = 0; i < 400 && k->boostTime < GetParam().driftSeconds - 1e-4f; ++i) steps(1);
    ASSERT_TRUE(k->drifting);
    EXPECT_EQ(k->boostCount, GetParam().boosts);
    input->drifting = false;
    int n = 0;
    while (k->drifting && n++ < 5) steps(1);
    ASSERT_FALSE(k->drifting);
    const float boosts = static_cast<float>(GetParam().boosts);
    // Each boost adds boostPower seconds to the reserve: 2 boosts give 3.0 and 3 give 4.5.
    EXPECT_FLOAT_EQ(k->boostReserve, 1.5f * boosts);
    // The push is read while still pending, before the next step applies it to the velocity. That
    // is why the loop above steps singly and stops as soon as the drift ends.
    const Vector3 push = k->rb->pendingForces().velocityChange;
    EXPECT_NEAR(glm::length(push), boosts, 1e-5f);
    // A push of zero has no direction, so its dot product could not be above zero.
    if (GetParam().boosts > 0) {
        EXPECT_GT(glm::dot(push, k->forwardDir), 0.0f) << "forward";
    }
    EXPECT_EQ(value(starts), GetParam().boosts > 0 ? 1 : 0);
    EXPECT_EQ(k->boostCount, 0);
    EXPECT_EQ(k->boostTime, 0.0f);
    steps(10);
    EXPECT_EQ(value(starts), GetParam().boosts > 0 ? 1 : 0) << "released frames raise nothing more";
}

INSTANTIATE_TEST_SUITE_P(Drifts, KartDriftAutoTest,
                         ::testing::Values(DriftAutoCase{2.5f, 2}, DriftAutoCase{0.8f, 0}, DriftAutoCase{4.2f, 3}));

struct DriftManualCase {
    bool failCancel;
};

class KartDriftManualTest : public KartFrameTest, public ::testing::WithParamInterface<DriftManualCase> {};

// The first press comes at a charge of 0.3, below the limit of 0.5, and the second is meant for
// 0.6. With failCancel the charge stays at zero, so the second wait runs out its 100 steps and the
// late press must do nothing.
TEST_P(KartDriftManualTest, AnEarlyPressFailsTheCharge) {
    Kart* k = drivenKart(25.0f);
    k->boostType = KartBoostType::DriftManual;
    k->driftManualBoostLimit = 0.5f;
    k->boostRate = 1.0f;
    k->driftManualFailCancel = GetParam().failCancel;
    const int fails = count(k->boostFailEvent);
    const int starts = count(k->boostStartEvent);
    startDrift(k, 1.0f, -1.0f);
    for (int i = 0; i < 100 && k->boostTime < 0.3f; ++i) steps(1);
    pressBoost();
    EXPECT_EQ(value(fails), 1);
    EXPECT_EQ(k->boostFailed, GetParam().failCancel);
    EXPECT_EQ(k->boostCount, GetParam().failCancel ? 0 : 1) << "without the cancel the press uses up a boost";
    // Charge on and press again in time.
    for (int i = 0; i < 100 && k->boostTime < 0.6f; ++i) steps(1);
    pressBoost();
    if (GetParam().failCancel) {
        EXPECT_EQ(k->boostTime, 0.0f) << "no further charge in this drift";
        EXPECT_EQ(value(starts), 0);
        EXPECT_EQ(k->boostReserve, 0.0f);
    } else {
        EXPECT_EQ(value(starts), 1);
        EXPECT_GT(k->boostReserve, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(FailCancel, KartDriftManualTest, ::testing::Values(DriftManualCase{true}, DriftManualCase{false}));

struct ManualFillCase {
    float reserve;
    bool fills;
};

class KartManualFillTest : public KartFrameTest, public ::testing::WithParamInterface<ManualFillCase> {};

// The store starts at 2, well below its limit of 10, so the cap cannot hide the gain. The expected
// sum covers just the ten steps after the side is taken; hop and arming must add nothing.
TEST_P(KartManualFillTest, DriftingFillsTheStoreOnlyWithoutAnActiveBoost) {
    Kart* k = drivenKart(25.0f);
    k->boostType = KartBoostType::Manual;
    k->boostAmount = 2.0f;
    k->boostAmountLimit = 10.0f;
    // Such a slow burn keeps the reserve of 3 above zero for the whole ten steps.
    k->boostBurnRate = 0.01f;
    startDrift(k, 1.0f, -1.0f);
    k->boostReserve = GetParam().reserve;
    steps(10);
    if (GetParam().fills) {
        EXPECT_NEAR(k->boostAmount, 2.0f + 10 * k->driftBoostAdd * dt(), 1e-4f);
    } else {
        EXPECT_EQ(k->boostAmount, 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Reserves, KartManualFillTest, ::testing::Values(ManualFillCase{0.0f, true}, ManualFillCase{3.0f, false}));

TEST_F(KartFrameTest, ManualPressValidatesAndAHeldButtonAtTheThresholdDrainsAndClearsValidBoost) {
    Kart* k = drivenKart();
    k->boostType = KartBoostType::Manual;
    k->boostAmount = 1.0f;
    k->validBoost = false;
    const int starts = count(k->boostStartEvent);
    input->boosting = true;
    steps(3);
    EXPECT_EQ(value(starts), 1);
    EXPECT_TRUE(k->validBoost);
    EXPECT_GT(k->boostReserve, 0.0f) << "the held button moves the store into the reserve";
    // The store empties: at the threshold (0, not drifting) the held button drains instead.
    k->boostAmount = 0.0f;
    // Read just before the step, because the expected drain is measured from this value and stops
    // at zero.
    const float reserve = k->boostReserve;
    steps(1);
    EXPECT_FALSE(k->validBoost);
    EXPECT_NEAR(k->boostReserve, std::max(reserve - k->boostBurnRate * dt(), 0.0f), 1e-5f);
    // The store is filled again while the button is still down, so a boost could start here only
    // if holding counted as pressing.
    k->boostAmount = 1.0f;
    steps(3);
    EXPECT_FALSE(k->validBoost) << "a new press is needed";
    EXPECT_EQ(value(starts), 1);
}

// The same press makes a kart that is not frozen hop and arm a drift, so zero jumps shows that the
// routine was skipped.
TEST_F(KartFrameTest, FrozenKartRunsNoFrameRoutine) {
    Kart* k = drivenKart();
    k->setFreeze(true);
    const int jumps = count(k->jumpEvent);
    input->drifting = true;
    steps(5);
    EXPECT_EQ(value(jumps), 0);
    EXPECT_FALSE(k->drifting);
}

}  // namespace
}  // namespace kart_physics_test
