/*
 * Drives rigid bodies through single fixed steps and compares their velocity and position with
 * values worked out by hand. Most tests set up one box, act on it through RigidBody or its
 * transform, call steps() and read the result back. Where exact speeds matter, the box is made
 * with gravity off, so that only the tested push changes it. The later tests cover what surrounds
 * the body: scaled time, refused input, a reset of the runtime, deactivation and a drive over a
 * bumpy mesh.
 */
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/TerrainMesh.h"

#include "engine/physics/detail/BulletCheck.h"

#include <cmath>
#include <limits>

using namespace engine;

namespace physics_test {
namespace {

// The length of one fixed step in seconds. The expected values are derived from it, as are the
// literals 0.02, 0.04 and 0.06 further down, so they change together.
constexpr float kDt = 0.02f;

// Bullet's scalar type is chosen by a build define. If the library and the code including its
// headers disagree, the same structures have different layouts and every later result is
// meaningless.
TEST(BulletBuild, HeadersAndLibraryAgreeOnPrecision) { EXPECT_TRUE(detail::bulletMatchesHeaders()); }

// The mode decides whether the step length and the mass count. A push of 10 on mass 4 gives 10 ·
// 0.02 / 4 = 0.05 as Force, 0.2 as Acceleration, 10 / 4 = 2.5 as Impulse and 10 as VelocityChange.
struct ForceCase {
    ForceMode mode;
    float mass;
    float expected;  // velocity change along x after one step of a push of 10
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, VelocityChangeAfterOneStep) {
    const ForceCase c = GetParam();
    RigidBody* body = bodyBox("Box", {0, 0, 0}, Vector3(1.0f), false);
    body->setMass(c.mass);
    body->setAngularDrag(0.0f);
    body->addForce({10, 0, 0}, c.mode);
    body->addForce({10, 0, 0}, c.mode);  // forces accumulate
    steps(1);
    EXPECT_NEAR(body->velocity().x, 2 * c.expected, 1e-5f);
    EXPECT_FLOAT_EQ(body->velocity().y, 0.0f);
    // The accumulated push is cleared by the step that used it, so a second step without a new
    // call leaves the speed as it was.
    steps(1);  // and act once
    EXPECT_NEAR(body->velocity().x, 2 * c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 1.0f, 10 * kDt},
                                           ForceCase{ForceMode::Force, 4.0f, 10 * kDt / 4},
                                           ForceCase{ForceMode::Acceleration, 1.0f, 10 * kDt},
                                           ForceCase{ForceMode::Acceleration, 4.0f, 10 * kDt},
                                           ForceCase{ForceMode::Impulse, 1.0f, 10.0f},
                                           ForceCase{ForceMode::Impulse, 4.0f, 2.5f},
                                           ForceCase{ForceMode::VelocityChange, 1.0f, 10.0f},
                                           ForceCase{ForceMode::VelocityChange, 4.0f, 10.0f}));

// The expected speed is 100 · (1 - distance / radius), not below 0; a radius of 0 means full
// strength at any distance.
struct ExplosionCase {
    float distance;  // of the centre below... beside the body, along -x
    float radius;
    float expectedSpeed;
};

class ExplosionTest : public PhysicsTest, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionTest, StrengthFallsLinearlyToTheRadius) {
    const ExplosionCase c = GetParam();
    RigidBody* body = bodyBox("Box", {0, 0, 0}, Vector3(1.0f), false);
    // The blast sits on the -x side, so the push must point along +x. VelocityChange keeps mass
    // and step length out of the numbers.
    body->addExplosionForce(100.0f, {-c.distance, 0, 0}, c.radius, 0.0f, ForceMode::VelocityChange);
    steps(1);
    EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-4f);
    EXPECT_NEAR(body->velocity().y, 0.0f, 1e-6f);
}

// Halfway out, 2 of 4 gives 50. At 6 of 4 the bare formula would give -50, a pull towards the
// blast, so the strength has to stop at 0. The last case has radius 0 and still gets the full 100
// from 50 units away.
INSTANTIATE_TEST_SUITE_P(Distances, ExplosionTest,
                         ::testing::Values(ExplosionCase{1e-3f, 4.0f, 100.0f * (1 - 1e-3f / 4)},
                                           ExplosionCase{2.0f, 4.0f, 50.0f}, ExplosionCase{4.0f, 4.0f, 0.0f},
                                           ExplosionCase{6.0f, 4.0f, 0.0f}, ExplosionCase{50.0f, 0.0f, 100.0f}));

TEST_F(PhysicsTest, ExplosionAtTheBodyWithUpwardsModifierPushesStraightUp) {
    RigidBody* body = bodyBox("Box", {3, 1, 2}, Vector3(1.0f), false);
    // Blast and body share a centre, so only the upwards modifier gives a direction. The strength
    // still goes by the real distance of 0: measured from a point 5 units lower it would be
    // outside the radius of 1 and give nothing instead of 20.
    body->addExplosionForce(20.0f, {3, 1, 2}, 1.0f, 5.0f, ForceMode::VelocityChange);
    steps(1);
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(body->velocity().y, 20.0f, 1e-4f);
    EXPECT_NEAR(body->velocity().z, 0.0f, 1e-6f);
}

TEST_F(PhysicsTest, ExplosionAtTheBodyWithoutModifierDoesNothing) {
    RigidBody* body = bodyBox("Box", {3, 1, 2}, Vector3(1.0f), false);
    // Without a modifier the direction has zero length, and normalising it would put NaN into the
    // velocity and then the position. The body must stay at rest instead.
    body->addExplosionForce(20.0f, {3, 1, 2}, 1.0f, 0.0f, ForceMode::VelocityChange);
    steps(1);
    const Vector3 v = body->velocity();
    EXPECT_EQ(v, Vector3(0.0f));
    EXPECT_FALSE(std::isnan(body->transform()->position().x));
}

TEST_F(PhysicsTest, DragFollowsItsFormula) {
    RigidBody* body = bodyBox("Box", {0, 0, 0}, Vector3(1.0f), false);
    body->setDrag(5.0f);
    body->setVelocity({10, 0, 0});
    steps(1);
    // One step leaves 10 · (1 - 5 · 0.02) = 9.
    EXPECT_NEAR(body->velocity().x, 10.0f * (1 - 5.0f * kDt), 1e-5f);
    // Here 100 · 0.02 = 2, so the factor 1 - 2 would be -1 and send the body backwards at full
    // speed if it weren't held at 0.
    body->setDrag(100.0f);  // more than one step's worth stops the body, never reverses it
    steps(1);
    EXPECT_EQ(body->velocity().x, 0.0f);
}

TEST_F(PhysicsTest, RotationFrozenBoxHitOffCentreDoesNotTurn) {
    staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    RigidBody* frozen = bodyBox("Frozen", {-3, 0.5f, 0});
    frozen->setConstraints(RigidBodyConstraints::FreezeRotation);
    RigidBody* free = bodyBox("Free", {3, 0.5f, 0});
    // Hammers hit each box near its corner.
    for (float x : {-3.0f, 3.0f}) {
        // The offset of 0.45 puts the blow near the box's side edge, which gives it leverage. At
        // 15 units per second the hammer covers the 3 units in 0.2 s, well within the 0.6 s that
        // are run.
        RigidBody* hammer = bodyBox("Hammer", {x + 0.45f, 0.9f, -3}, Vector3(0.3f), false);
        hammer->setMass(5.0f);
        hammer->setVelocity({0, 0, 15});
    }
    steps(30);
    EXPECT_EQ(frozen->angularVelocity(), Vector3(0.0f));
    const Quaternion q = frozen->transform()->rotation();
    // q and -q are the same rotation, so no turn means w is 1 or -1.
    EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-6f);
    // Spin and turn are added up because the free box may have come to rest again by now; either
    // one proves that the hit turned it.
    EXPECT_GT(glm::length(free->angularVelocity()) + std::abs(1 - std::abs(free->transform()->rotation().w)), 1e-3f)
        << "the unfrozen box is turned by the same hit";
}

TEST_F(PhysicsTest, XZFrozenBodyOnlyFalls) {
    RigidBody* body = bodyBox("Kart", {0, 5, 0});
    body->setConstraints(RigidBodyConstraints::FreezeRotation | RigidBodyConstraints::FreezePositionX |
                         RigidBodyConstraints::FreezePositionZ);
    body->setVelocity({4, 0, 3});
    // Velocity, impulse and the tilted ramp below each try to move the body sideways. The frozen
    // axes must ignore all three, which is why the positions are compared with exactly 0.
    body->addForce({100, 0, 100}, ForceMode::Impulse);
    staticBox("Ramp", {0, 0, 0}, {4, 1, 4})->transform()->setEulerAngles({30, 0, 20});
    steps(60);
    EXPECT_EQ(body->transform()->position().x, 0.0f);
    EXPECT_EQ(body->transform()->position().z, 0.0f);
    EXPECT_LT(body->transform()->position().y, 5.0f);
}

TEST_F(PhysicsTest, NodeMovedByCodeTeleportsAndKeepsVelocity) {
    RigidBody* body = bodyBox("Box", {0, 0, 0}, Vector3(1.0f), false);
    body->setVelocity({1, 0, 0});
    steps(1);
    // The jump must not be read as motion: 100 units in one step would be a speed of 5000. The
    // body goes on from the new place at its old speed, adding 1 · 0.02.
    body->transform()->setPosition({100, 0, 0});
    steps(1);
    EXPECT_NEAR(body->transform()->position().x, 100.0f + 0.02f, 1e-4f);
    EXPECT_NEAR(body->velocity().x, 1.0f, 1e-6f);
}

TEST_F(PhysicsTest, StepsFollowScaledTime) {
    RigidBody* body = bodyBox("Box", {0, 100, 0});
    frame(0.1f);  // five steps at time scale 1
    EXPECT_NEAR(body->velocity().y, -9.81f * 0.1f, 1e-4f);
    // With time stopped no step runs, so the position is compared exactly and the speed keeps its
    // value from the first frame.
    Time::setTimeScale(0.0f);
    const Vector3 p = body->transform()->position();
    frames(3, 0.1f);
    EXPECT_EQ(body->transform()->position(), p);
    EXPECT_NEAR(body->velocity().y, -9.81f * 0.1f, 1e-4f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsNodeAndReportsThatVelocity) {
    RigidBody* body = bodyBox("Platform", {0, 0, 0});
    body->setKinematic(true);
    // This step settles the body at its starting place, so that the next one measures the move
    // alone: 0.1 / 0.02 = 5.
    steps(1);
    body->transform()->setPosition({0.1f, 0, 0});
    steps(1);
    EXPECT_NEAR(body->velocity().x, 5.0f, 1e-3f);
    EXPECT_EQ(body->transform()->position(), Vector3(0.1f, 0, 0)) << "gravity does not move it";
    EXPECT_NEAR(body->pointVelocity({3, 2, 1}).x, 5.0f, 1e-3f);
}

TEST_F(PhysicsTest, PointVelocityAddsTheTurn) {
    RigidBody* body = bodyBox("Box", {0, 0, 0}, Vector3(1.0f), false);
    body->setAngularVelocity({0, 2, 0});
    body->setVelocity({1, 0, 0});
    // No step is run: the point's velocity comes straight from the values just set, as velocity
    // plus angular velocity × offset from the body.
    const Vector3 v = body->pointVelocity({0, 0, 1});
    EXPECT_NEAR(v.x, 1.0f + 2.0f, 1e-6f);  // (0,2,0) x (0,0,1) = (2,0,0)
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

TEST_F(PhysicsTest, FastBodyDoesNotPassThroughAThinWall) {
    staticBox("Wall", {0, 0, 10}, {10, 10, 1});
    RigidBody* body = bodyBox("Bullet", {0, 0, 0}, Vector3(0.5f), false);
    // At 200 the box moves 4 units a step. From z = 0 it would stand at 8 and then at 12, clear of
    // the wall between 9.5 and 10.5, so checking only where each step ends would miss it.
    body->setContinuousCollision(true);
    body->setVelocity({0, 0, 200});
    steps(10);
    EXPECT_LT(body->transform()->position().z, 10.0f);
}

TEST_F(PhysicsTest, NonFiniteInputIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RigidBody* body = bodyBox("Box", {0, 0, 0}, Vector3(1.0f), false);
    body->setVelocity({1, 0, 0});
    // From here each bad value must be refused with one error and leave the earlier state alone:
    // four calls with NaN or infinity, two bad masses and, after the step, the NaN position make
    // the 7 errors counted below.
    body->setVelocity({nan, 0, 0});
    body->setAngularVelocity({0, inf, 0});
    body->addForce({0, nan, 0}, ForceMode::Impulse);
    body->addExplosionForce(nan, {0, 0, 0}, 1.0f);
    body->setMass(-1.0f);
    body->setMass(inf);
    steps(1);
    body->transform()->setPosition({nan, 0, 0});
    steps(1);
    EXPECT_EQ(logsOf(LogType::Error).size(), 7u);
    EXPECT_NEAR(body->velocity().x, 1.0f, 1e-6f);
    EXPECT_EQ(body->angularVelocity(), Vector3(0.0f));
    EXPECT_EQ(body->mass(), 1.0f);
    // Two steps at the speed of 1 give 0.04. The refused node position is also replaced by the
    // body's own, so the two agree again.
    EXPECT_NEAR(body->position().x, 0.04f, 1e-5f);
    EXPECT_EQ(body->transform()->position(), body->position());
    RaycastHit hit;
    EXPECT_FALSE(Physics::rayCast({nan, 0, 0}, {1, 0, 0}, hit, 10.0f));
}

TEST_F(PhysicsTest, ResetTearsTheWorldDown) {
    // Gravity and the layer table belong to the world, not to a body, so they would leak into the
    // next test if a reset left them.
    Physics::setGravity({0, -1, 0});
    Physics::setLayerCollision(3, 4, false);
    bodyBox("Box", {0, 0, 0});
    steps(1);
    Runtime::instance().reset();
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    EXPECT_TRUE(Physics::layerCollision(3, 4));
    // The earlier body went with the reset, so a new one proves that the world can be built again
    // and uses the default gravity.
    RigidBody* body = bodyBox("Box", {0, 0, 0});
    steps(1);
    EXPECT_NEAR(body->velocity().y, -9.81f * kDt, 1e-5f);
}

TEST_F(PhysicsTest, DisabledBodyKeepsItsVelocityForItsReturn) {
    RigidBody* body = bodyBox("Box", {0, 0, 0}, Vector3(1.0f), false);
    body->setVelocity({2, 0, 0});
    steps(1);
    // Changed after the first step, so that the speed brought back must be the latest one, 3, and
    // not the 2 the body began with.
    body->setVelocity({3, 0, 0});
    steps(1);
    body->gameObject()->setActive(false);
    steps(5);
    const Vector3 p = body->transform()->position();
    body->gameObject()->setActive(true);
    steps(1);
    EXPECT_NEAR(body->velocity().x, 3.0f, 1e-6f);
    // One step after the return adds 3 · 0.02 = 0.06 to where it stood while inactive: it neither
    // catches up on the five missed steps nor loses one.
    EXPECT_NEAR(body->transform()->position().x, p.x + 0.06f, 1e-5f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, FastBodyDrivesOverBumpyGroundAsFarAsASlowSweepLetsIt) {
    // Two karts on the same bumps, one with continuous collision: the sweep must not catch on
    // the ground the kart already touches.
    const TerrainMesh terrain = makeTerrain(200, 10, 1.0f);
    GameObject::create("Ground")->addComponent<MeshCollider>()->setMesh(terrain.vertices, terrain.indices);
    float travelled[2] = {};
    for (int ccd = 0; ccd < 2; ++ccd) {
        RigidBody* body = bodyBox("Kart", {-90, 0.6f, ccd * 3.0f - 1.5f}, {1, 0.5f, 2});
        body->setContinuousCollision(ccd == 1);
        body->setConstraints(RigidBodyConstraints::FreezeRotation);
        // Zero friction combined by minimum stays zero whatever the ground has, so speed is lost
        // only to the bumps.
        body->gameObject()->getComponent<BoxCollider>()->setMaterial(
            {.friction = 0.0f, .frictionCombine = CombineMode::Minimum});
        // The kart settles on the ground first; the sweep is then tested while it already touches
        // the mesh.
        steps(20);
        body->setVelocity({40, 0, 0});
        steps(100);
        travelled[ccd] = body->transform()->position().x + 90.0f;
        EXPECT_GT(body->transform()->position().y, -0.5f);
        // Removed at once, so that the second kart drives without the first in the world.
        destroyImmediate(body->gameObject());
    }
    // 100 steps at 40 are 80 units at best. This bound makes sure that the kart without the sweep
    // is a fair measure for the other one.
    EXPECT_GT(travelled[0], 60.0f);
    // A sweep that meets a slope ahead ends that step there: some distance goes, not the drive.
    EXPECT_GT(travelled[1], travelled[0] * 0.8f);
}

}  // namespace
}  // namespace physics_test
