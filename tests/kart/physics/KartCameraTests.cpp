// The follow camera on a kart held still on the flat plane (its body kinematic, its step
// frozen), so that each test sets the kart's pose and velocity by hand.
#include "kart/physics/InputManager.h"
#include "kart/physics/KartCamera.h"
#include "tests/kart/physics/KartFixture.h"

#include "engine/core/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace kart_physics_test {
namespace {

using engine::Quaternion;

// Moves a kart by hand at a constant world velocity in each physics step, before the step's
// end where the camera follows.
class HandMover final : public engine::Component {
public:
    Kart* kart = nullptr;
    Vector3 velocity{0.0f};

protected:
    void fixedUpdate() override {
        kart->tr->setPosition(kart->tr->position() + velocity * engine::Time::fixedDeltaTime());
        // The kart's own step is frozen and does not work out its velocity, so it is written here
        // in the rotator's frame, where the camera tests expect it.
        kart->localVel = kart->rotator->inverseTransformDirection(velocity);
    }
};

struct CameraSet {
    const char* name;
    float dist, height, pitch, yawOffset;
};

class KartCameraTest : public KartTest {
protected:
    void SetUp() override {
        KartTest::SetUp();
        // The look-back button and the camera stick are static and outlive a test, so they are
        // cleared before each test and again after it.
        InputManager::resetStatics();
        kart = makeKart();
        kart->setFreeze(true);
        kart->rb->setKinematic(true);
        GameObject* go = GameObject::create("Main Camera");
        camera = go->addComponent<engine::Camera>();
        follow = go->addComponent<KartCamera>();
    }
    void TearDown() override {
        InputManager::resetStatics();
        KartTest::TearDown();
    }

    // Distance, height, pitch and yaw come from the set, while the velocity limit of 0.2 and the
    // smoothing rate of 10 are the same for every set; the expected numbers below rest on those
    // two.
    void apply(const CameraSet& set) {
        follow->initialDist = set.dist;
        follow->initialHeight = set.height;
        follow->RotationX = set.pitch;
        follow->smoothOffsetEuler = Vector3(0.0f, set.yawOffset, 0.0f);
        follow->maxVelDist = 0.2f;
        follow->smoothRate = 10.0f;
    }

    // The share of the remaining gap that the smoothing closes in one step, at most all of it.
    // With a step of 0.02, for example, a rate of 10 gives 0.2.
    float k() const { return engine::Clamp01(follow->smoothRate * dt()); }
    Vector3 camPos() const { return follow->transform()->position(); }
    Vector3 camForward() const { return follow->transform()->forward(); }

    Kart* kart = nullptr;
    engine::Camera* camera = nullptr;
    KartCamera* follow = nullptr;
};

constexpr float kEps = 1e-4f;

TEST_F(KartCameraTest, AtRestSitsBehindAndAboveTheKartPitchedDownForEachShippedSet) {
    const CameraSet sets[] = {{"countdown", 4.5f, 2.0f, 12.0f, 0.0f},
                              {"racing", 3.5f, 1.8f, 15.0f, 0.0f},
                              {"finish", 6.0f, 2.5f, 20.0f, 20.0f}};
    // The kart is turned away from the world axes, so that an offset wrongly taken in world space
    // would miss the expected position.
    kart->rotator->setRotation(engine::eulerToQuaternion({0.0f, 30.0f, 0.0f}));
    for (const CameraSet& set : sets) {
        SCOPED_TRACE(set.name);
        apply(set);
        // The same camera is initialised again for each set, so this also covers repeated calls to
        // Initialize.
        follow->Initialize(kart);
        follow->setImmediatelyTransform();
        // The yaw offset is applied on top of the kart's heading: for the finish set the camera's
        // frame points to 30 + 20 = 50 degrees.
        const Quaternion frame = kart->rotator->rotation() * engine::eulerToQuaternion({0.0f, set.yawOffset, 0.0f});
        const Vector3 expected = kart->rotator->position() + frame * Vector3(0.0f, set.height, -set.dist);
        EXPECT_NEAR(glm::length(camPos() - expected), 0.0f, kEps);
        // Looking along the frame's forward, pitched down by the set's angle.
        const Vector3 fwd = camForward();
        // For a unit forward vector the downward part is the sine of the pitch, so 12 degrees
        // gives a y of about -0.208.
        EXPECT_NEAR(fwd.y, -std::sin(glm::radians(set.pitch)), kEps);
        const Vector3 flatFrame = frame * Vector3(0, 0, 1);
        // Only the headings are compared, which leaves the pitch out of it. They are 30 or 50
        // degrees, far from the jump of atan2 at 180.
        EXPECT_NEAR(std::atan2(fwd.x, fwd.z), std::atan2(flatFrame.x, flatFrame.z), kEps);
        // Steps at rest keep it there.
        steps(5);
        EXPECT_NEAR(glm::length(camPos() - expected), 0.0f, kEps);
    }
}

TEST_F(KartCameraTest, DistanceGrowsWithHorizontalSpeedUpToTheLimit) {
    struct Row {
        Vector3 vel;
        float added;
    };
    // The distance grows by 0.1 per unit of speed until the limit of 0.2, so 30 adds no more than
    // 2 does. The last row has length 2 made of 1.2 and 1.6, which shows that sideways speed
    // counts too.
    const Row rows[] = {{{0, 0, 0}, 0.0f}, {{0, 0, 1}, 0.1f}, {{0, 0, 2}, 0.2f}, {{0, 0, 30}, 0.2f}, {{1.2f, 0, 1.6f}, 0.2f}};
    apply({"racing", 3.5f, 1.8f, 15.0f, 0.0f});
    follow->Initialize(kart);
    for (const Row& row : rows) {
        kart->localVel = row.vel;
        follow->setImmediatelyTransform();
        EXPECT_NEAR(follow->distance, 3.5f + row.added, kEps) << row.vel.z;
        EXPECT_NEAR(follow->height, 1.8f, kEps);
    }
}

TEST_F(KartCameraTest, HeightDropsWhenRisingAndGrowsWhenFallingWithinTheLimit) {
    apply({"racing", 3.5f, 1.8f, 15.0f, 0.0f});
    follow->Initialize(kart);
    // The height changes by 0.1 per unit of vertical speed against the motion, limited to 0.2:
    // rising at 5 gives 1.8 - 0.2 = 1.6, falling at 5 gives 2.0, and rising at 1 gives 1.7.
    const std::pair<float, float> rows[] = {{5.0f, 1.6f}, {-5.0f, 2.0f}, {1.0f, 1.7f}};
    for (const auto& [vy, h] : rows) {
        kart->localVel = Vector3(0.0f, vy, 0.0f);
        follow->setImmediatelyTransform();
        EXPECT_NEAR(follow->height, h, kEps) << vy;
        EXPECT_NEAR(follow->distance, 3.5f, kEps);
    }
}

TEST_F(KartCameraTest, SidewaysSpeedLeansTheSmoothedFrameAgainstTheSlide) {
    apply({"racing", 3.5f, 1.8f, 15.0f, 0.0f});
    follow->Initialize(kart);
    const std::pair<float, float> rows[] = {{1.0f, 0.1f}, {-1.0f, -0.1f}, {10.0f, 0.2f}};
    for (const auto& [vx, lean] : rows) {
        kart->localVel = Vector3(vx, 0.0f, 0.0f);
        follow->setImmediatelyTransform();
        // A slide to the right moves the smoothed frame to the left, hence the minus sign: a speed
        // of 1 shifts it by 0.1, and 10 is held at the limit of 0.2.
        const Vector3 expected = kart->rotator->position() - kart->rotator->right() * lean;
        EXPECT_NEAR(glm::length(follow->smoothObj->position() - expected), 0.0f, kEps) << vx;
    }
}

TEST_F(KartCameraTest, SmoothedVelocityGapShrinksGeometrically) {
    apply({"racing", 3.5f, 1.8f, 15.0f, 0.0f});
    follow->Initialize(kart);
    follow->setImmediatelyTransform();
    // The speed jumps only after the camera has been placed at rest, so the smoothed velocity
    // starts from 0 with a gap of exactly 10.
    kart->localVel = Vector3(0.0f, 0.0f, 10.0f);
    for (int n = 1; n <= 20; ++n) {
        // Called directly rather than through a physics step, so that each pass of the loop is
        // exactly one smoothing update.
        follow->FixedUpdate();
        // Every update leaves 1 - k of the gap. With k at 0.2 the gap would go 10, 8, 6.4, so
        // after n updates it is 10 times 0.8 to the power n.
        EXPECT_NEAR(10.0f - follow->smoothVel.z, 10.0f * std::pow(1.0f - k(), static_cast<float>(n)), 1e-3f) << n;
    }
}

TEST_F(KartCameraTest, ConstantSpeedKeepsAConstantDistanceAtEveryStep) {
    apply({"racing", 3.5f, 1.8f, 15.0f, 0.0f});
    auto* mover = kart->gameObject()->addComponent<HandMover>();
    mover->kart = kart;
    mover->velocity = Vector3(0.0f, 0.0f, 12.0f);
    // Set before the camera is placed, so that its smoothing starts at the steady speed and there
    // is no settling phase to allow for.
    kart->localVel = mover->velocity;
    follow->Initialize(kart);
    follow->setImmediatelyTransform();
    for (int i = 0; i < 100; ++i) {
        steps(1);
        const Vector3 gap = kart->rotator->position() - camPos();
        // At a speed of 12 the added distance is at its limit, so the gap is 3.5 + 0.2 = 3.7 from
        // the first step on. It stays constant only if the camera moves after the kart within each
        // step.
        ASSERT_NEAR(gap.z, 3.5f + 0.2f, kEps) << i;
        ASSERT_NEAR(gap.y, -1.8f, kEps) << i;
    }
}

TEST_F(KartCameraTest, AWallBetweenPullsTheCameraInAtOnceAndItEasesBackOut) {
    apply({"racing", 3.5f, 1.8f, 15.0f, 0.0f});
    follow->Initialize(kart);
    follow->setImmediatelyTransform();
    // The view line runs from this point above the kart to the free camera position; both are kept
    // from the unblocked state to work out the expected values.
    const Vector3 high = follow->highPoint;
    const Vector3 free = camPos();
    // A thin wall on the road's layer, across the view line a quarter of the way to the camera.
    GameObject* wall = GameObject::create("Wall");
    const Vector3 at = high + (free - high) * 0.25f;
    wall->transform()->setPosition(at);
    wall->addComponent<engine::BoxCollider>()->setSize({10.0f, 10.0f, 0.02f});
    steps(1);
    const float length = glm::length(free - high);
    // castDist is measured from the free camera position, 0 there and 1 at the high point. The
    // view line is 3.5 long and the wall's centre lies 0.875 along it; less half the wall's
    // thickness that is 0.865, so the value is 1 - 0.865 / 3.5, about 0.753.
    const float blocked = 1.0f - (glm::length(at - high) - 0.01f) / length;
    EXPECT_NEAR(follow->castDist, blocked, 2e-3f);
    // The camera has to stay on the view line, moved towards the high point by the share castDist.
    EXPECT_NEAR(glm::length(camPos() - (free + (high - free) * follow->castDist)), 0.0f, kEps);
    // Removed at once, so that the very next step already finds the line free and the easing can
    // be counted from there.
    engine::destroyImmediate(wall);
    float expected = follow->castDist;
    for (int n = 0; n < 10; ++n) {
        steps(1);
        // Pulling in takes one step, but going out is smoothed: each step keeps 1 - k of castDist,
        // so with k at 0.2 it goes from 0.753 to 0.602 and then 0.482.
        expected *= 1.0f - k();
        EXPECT_NEAR(follow->castDist, expected, 1e-4f) << n;
    }
}

TEST_F(KartCameraTest, ARivalBetweenAndTheKartsOwnBodyDoNotPullTheCameraIn) {
    apply({"racing", 3.5f, 1.8f, 15.0f, 0.0f});
    follow->Initialize(kart);
    follow->setImmediatelyTransform();
    const Vector3 free = camPos();
    // The rival stands at z = -2, between the kart at 0 and the camera at -3.5, and is stretched
    // to ten times its height below so that it really crosses the view line.
    Kart* rival = makeKart({0.0f, 0.0f, -2.0f});
    rival->setFreeze(true);
    rival->rb->setKinematic(true);
    rival->rotator->gameObject()->transform()->setLocalScale({4.0f, 10.0f, 1.0f});
    steps(3);
    EXPECT_FLOAT_EQ(follow->castDist, 0.0f);
    EXPECT_NEAR(glm::length(camPos() - free), 0.0f, kEps);
    // Every layer blocks now, but the followed kart's own colliders are still skipped.
    rival->gameObject()->setActive(false);
    follow->castMask = engine::LayerMask::everything();
    steps(3);
    EXPECT_FLOAT_EQ(follow->castDist, 0.0f);
    EXPECT_NEAR(glm::length(follow->highPoint - (kart->rotator->position() + Vector3(0, 1.8f, 0))), 0.0f, kEps);
}

TEST_F(KartCameraTest, LookBackFlipsToTheFrontAtOnceAndBack) {
    apply({"racing", 3.5f, 1.8f, 15.0f, 0.0f});
    follow->Initialize(kart);
    follow->setImmediatelyTransform();
    const Vector3 kartPos = kart->rotator->position();
    InputManager::lookBackButton = true;
    steps(1);
    // One step is enough to go from 3.5 behind to 3.5 ahead, so the flip must not pass through the
    // smoothing.
    EXPECT_NEAR(camPos().z - kartPos.z, 3.5f, kEps);
    EXPECT_LT(camForward().z, -0.9f);  // looking back at the kart
    InputManager::lookBackButton = false;
    steps(1);
    EXPECT_NEAR(camPos().z - kartPos.z, -3.5f, kEps);
    EXPECT_GT(camForward().z, 0.9f);
}

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(KartCameraTest, StickStraightBackTurnsTheOrbitRoundWithoutNaN) {
    apply({"racing", 3.5f, 1.8f, 15.0f, 0.0f});
    follow->Initialize(kart);
    follow->setImmediatelyTransform();
    // The camera's rest direction is -z and this stick position asks for +z. Between exact
    // opposites a turn has no unique axis and a plain blend can shrink to zero length, which
    // normalising would turn into NaN.
    InputManager::camRotInput = engine::Vector2(0.0f, -1.0f);
    for (int i = 0; i < 200; ++i) {
        steps(1);
        ASSERT_TRUE(finite(follow->localDir)) << i;
        ASSERT_TRUE(finite(camPos())) << i;
        // The orbit has to stay level and go round the kart, not over or under it.
        ASSERT_NEAR(follow->localDir.y, 0.0f, kEps);
    }
    // Come round to the front: the camera now sits ahead of the kart.
    EXPECT_GT(follow->localDir.z, 0.99f);
    EXPECT_GT(camPos().z - kart->rotator->position().z, 3.0f);
    // Below the dead zone the stick counts as centred.
    InputManager::camRotInput = engine::Vector2(0.05f, -0.05f);
    steps(200);
    EXPECT_LT(follow->localDir.z, -0.99f);
}

TEST_F(KartCameraTest, AKartNoseUpKeepsTheLastRotationAndStaysFinite) {
    // With neither height nor pitch, a kart pointing straight up places the camera's offset
    // straight below it. The view line is then vertical and gives no heading, which is the case
    // under test.
    apply({"racing", 3.5f, 0.0f, 0.0f, 0.0f});
    follow->smoothRate = 50.0f;  // k = 1: the frame follows the kart at once
    follow->Initialize(kart);
    follow->setImmediatelyTransform();
    const Quaternion before = follow->transform()->rotation();
    kart->rotator->setRotation(engine::eulerToQuaternion({-90.0f, 0.0f, 0.0f}));
    steps(3);
    EXPECT_TRUE(finite(camPos()));
    const Quaternion after = follow->transform()->rotation();
    EXPECT_TRUE(std::isfinite(after.w) && std::isfinite(after.x));
    EXPECT_TRUE(engine::sameRotation(before, after));
}

TEST_F(KartCameraTest, TheSmoothedFrameTakesTheShorterArc) {
    apply({"racing", 3.5f, 1.8f, 15.0f, 0.0f});
    follow->Initialize(kart);
    follow->setImmediatelyTransform();
    // The same rotation stored as its negative must not send the frame the long way round.
    kart->rotator->setRotation(-kart->rotator->rotation());
    // A quaternion and its negative are the same rotation. The smoothed frame now has the opposite
    // sign to the rotation that the kart gets next, so a blend that ignores the sign would turn
    // through about 350 degrees instead of 10.
    follow->smoothObj->setRotation(-follow->smoothObj->rotation());
    kart->rotator->setRotation(engine::eulerToQuaternion({0.0f, 10.0f, 0.0f}));
    follow->FixedUpdate();
    const float yaw = follow->smoothObj->eulerAngles().y;
    // A single update covers the share k of the 10 degrees, which is 2 degrees when k is 0.2.
    EXPECT_NEAR(yaw, 10.0f * k(), 0.05f);
}

TEST_F(KartCameraTest, WithoutAKartOrCameraTheStepDoesNothing) {
    const Vector3 start = camPos();
    follow->Initialize(nullptr);
    steps(2);
    EXPECT_EQ(camPos(), start);
    follow->Initialize(kart);
    // The kart goes away while the camera still follows it, so the step has to notice that and
    // leave the camera where it is.
    engine::destroyImmediate(kart->gameObject());
    steps(2);
    EXPECT_EQ(camPos(), start);
}

TEST_F(KartCameraTest, DestroyingTheCameraRemovesItsSmoothingNodes) {
    follow->Initialize(kart);
    // Held as Ref, not as raw pointers, because a Ref tests false once its object is destroyed and
    // so can still be asked afterwards.
    engine::Ref<engine::Transform> smoother = follow->smoothObj;
    engine::Ref<engine::Transform> rotator = follow->tempRot;
    ASSERT_TRUE(smoother && rotator);
    EXPECT_EQ(smoother->gameObject()->name(), "Kart Camera Smoother");
    EXPECT_EQ(rotator->gameObject()->name(), "Kart Camera Rotator");
    engine::destroy(follow->gameObject());
    // The step lets the destruction take effect before the references are tested.
    steps(1);
    EXPECT_FALSE(smoother);
    EXPECT_FALSE(rotator);
}

}  // namespace
}  // namespace kart_physics_test
