// Verlet particles and constraints, the rope component, the trajectory formulas and the
// ballistic mover.
#include "foundation/BallisticEquation.h"
#include "foundation/HelperTrajectory.h"
#include "foundation/Verlet.h"
#include "foundation/VerletLine.h"

#include "tests/foundation/ExpectVector.h"
#include "tests/foundation/FoundationTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace foundation_tests {

using engine::LogType;
using engine::Vector3;
using namespace KorvaneHelper;

namespace {

// A NaN or an infinity on a single axis is enough to fail.
bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Particles are shared: the simulation and the constraints hold the same object, so a test can
// keep its own pointer and watch the particle move.
VerletParticlePtr particle(const Vector3& at) { return std::make_shared<VerletParticle>(at); }

// ---------------------------------------------------------------- Verlet

using VerletTest = FoundationTest;

TEST_F(VerletTest, FreeMotionIsVelocityTimesFrictionTimesDtPlusGravity) {
    Verlet sim;
    // With no relaxation passes, a step only integrates, and the result can be compared with the
    // formula directly.
    sim.m_relaxStepCount = 0;
    auto p = particle({0, 0, 0});
    p->lastPos = {-1, 0, 0};  // moving +x at 1 a step
    sim.addParticle(p);
    // Never relaxed with no passes, but building the pin moved the particle at once and left its
    // last position: an implied jump of (6, 5, 5).
    sim.addConstraint(std::make_shared<PinConstraint>(p, Vector3(5, 5, 5)));
    expectNear(p->pos, {5, 5, 5});
    sim.ForceUpdate(0.5f);
    // v = ((5,5,5) - (-1,0,0)) × 0.99 × 0.5; gravity (0, 0.2, 0) × 0.5.
    expectNear(p->pos, Vector3(5, 5, 5) + Vector3(6, 5, 5) * 0.99f * 0.5f + Vector3(0, 0.1f, 0));
    // The step stores the position it started from, which is what the next step derives its
    // velocity from.
    expectNear(p->lastPos, {5, 5, 5});
}

TEST_F(VerletTest, APinHoldsItsParticleEachStep) {
    Verlet sim;
    auto p = particle({1, 2, 3});
    // Without a target position, the pin holds the particle where it stands at that moment.
    auto pin = std::make_shared<PinConstraint>(p);
    sim.addParticle(p);
    sim.addConstraint(pin);
    for (int i = 0; i < 10; ++i) sim.ForceUpdate(1.0f / 60.0f);
    // Exact equality is intended: relaxing the pin puts the particle back on its stored position,
    // so ten steps of gravity leave no drift.
    EXPECT_EQ(p->pos, Vector3(1, 2, 3));
    sim.removeConstraint(pin);
    // A single free step is enough to see: gravity adds 0.2 / 60, about 0.003, to y.
    sim.ForceUpdate(1.0f / 60.0f);
    EXPECT_GT(p->pos.y, 2.0f) << "free, it rises with the default gravity (0, 0.2, 0)";
}

TEST_F(VerletTest, TwoParticlesOneApartStayOneApart) {
    Verlet sim;
    // Without gravity nothing disturbs the pair, so any drift over 1000 steps would come from the
    // constraint itself.
    sim.setGravity(Vector3(0.0f));
    auto a = particle({0, 0, 0});
    auto b = particle({1, 0, 0});
    sim.addParticle(a);
    sim.addParticle(b);
    // The last argument is the stiffness. The rest length is not passed, so it is taken from the
    // distance between the particles at construction, here 1.
    sim.addConstraint(std::make_shared<DistanceConstraint>(a, b, 1.0f));
    for (int i = 0; i < 1000; ++i) sim.ForceUpdate(1.0f / 60.0f);
    EXPECT_NEAR(glm::distance(a->pos, b->pos), 1.0f, 1e-5f);
}

TEST_F(VerletTest, APulledParticleComesBackToItsRestLengths) {
    Verlet sim;
    sim.setGravity(Vector3(0.0f));
    std::vector<VerletParticlePtr> rope;
    for (int i = 0; i < 5; ++i) {
        rope.push_back(particle({0.5f * i, 0, 0}));
        sim.addParticle(rope.back());
        // The constraint is built before the particle is displaced, so its rest length is the
        // spacing of 0.5.
        if (i > 0) sim.addConstraint(std::make_shared<DistanceConstraint>(rope[i - 1], rope[i], 1.0f));
    }
    sim.addConstraint(std::make_shared<PinConstraint>(rope.front()));
    // Both positions are set together; changing pos alone would leave lastPos behind, and the next
    // step would read the jump as velocity.
    rope[2]->pos = rope[2]->lastPos = Vector3(1.0f, 0.6f, 0.0f);
    // The segment is now sqrt(0.5² + 0.6²), about 0.78 long, against a rest length of 0.5. This
    // confirms that the rope really starts out stretched.
    EXPECT_GT(glm::distance(rope[1]->pos, rope[2]->pos), 0.75f);
    // 3000 steps are 50 simulated seconds, time for friction to damp the swing before the lengths
    // are compared.
    for (int i = 0; i < 3000; ++i) sim.ForceUpdate(1.0f / 60.0f);
    for (int i = 1; i < 5; ++i) EXPECT_NEAR(glm::distance(rope[i - 1]->pos, rope[i]->pos), 0.5f, 1e-3f) << i;
    EXPECT_EQ(rope.front()->pos, Vector3(0.0f));
}

TEST_F(VerletTest, DistanceConstraintsThatCannotPushMoveNothing) {
    auto a = particle({1, 1, 1});
    auto b = particle({1, 1, 1});
    // Constraining a particle to itself leaves both ends null and logs a message, so Relax has to
    // cope with null ends.
    DistanceConstraint self(a, a, 1.0f);
    EXPECT_EQ(self.a, nullptr);
    EXPECT_EQ(self.b, nullptr);
    EXPECT_TRUE(logged(LogType::Info, "Can't constrain a particle to itself!"));
    self.Relax(1.0f / 60.0f, 1.0f);

    DistanceConstraint coincident(a, b, 1.0f, 0.5f);  // rest length 0.5, but no direction to push along
    // The correction divides by the squared distance, which is 0 here. Without a guard the result
    // would be NaN or infinite, and it would be written into both particles.
    coincident.Relax(1.0f / 60.0f, 1.0f);
    EXPECT_EQ(a->pos, Vector3(1, 1, 1));
    EXPECT_EQ(b->pos, Vector3(1, 1, 1));

    DistanceConstraint stretched(a, particle({3, 1, 1}), 1.0f, 1.0f);
    // The gap is 2, so each end moves 1.5 and they pass each other, to 2.5 and 1.5. Their distance
    // is then 1, the rest length, though they have changed sides.
    stretched.Relax(1.0f, 1.0f);  // k = (1 - 4) / 4: each end moves 3/4 of the gap towards the other
    expectNear(a->pos, {1 + 1.5f, 1, 1});
    expectNear(stretched.b->pos, {3 - 1.5f, 1, 1});
}

TEST_F(VerletTest, ARopeWithCoincidentParticlesStaysFiniteOverTenThousandSteps) {
    Verlet sim;
    std::vector<VerletParticlePtr> rope;
    for (int i = 0; i < 10; ++i) {
        // Segment 4-5 gets a rest length of 0, and segment 5-6 one of 2. A NaN from the
        // zero-length segment would spread along the rope, because neighbouring segments share
        // particles.
        const float x = i == 5 ? 4.0f : static_cast<float>(i);  // particles 4 and 5 at one place
        rope.push_back(particle({x, 0, 0}));
        sim.addParticle(rope.back());
        if (i > 0) sim.addConstraint(std::make_shared<DistanceConstraint>(rope[i - 1], rope[i], 1.0f));
    }
    sim.addConstraint(std::make_shared<PinConstraint>(rope.front()));
    sim.addConstraint(std::make_shared<PinConstraint>(rope.back()));
    for (int i = 0; i < 10000; ++i) sim.ForceUpdate(1.0f / 60.0f);
    for (const auto& p : rope) EXPECT_TRUE(finite(p->pos)) << p->pos.x << "," << p->pos.y << "," << p->pos.z;
    EXPECT_EQ(rope.front()->pos, Vector3(0, 0, 0));
    EXPECT_EQ(rope.back()->pos, Vector3(9, 0, 0));
}

TEST_F(VerletTest, StiffnessDisposeAndTheLastParticle) {
    Verlet sim;
    // An empty simulation has no last particle: the answer is the zero vector, with one error
    // logged.
    EXPECT_EQ(sim.getLastParticlePosition(), Vector3(0.0f));
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
    auto a = particle({0, 0, 0});
    auto b = particle({0, 2, 0});
    auto distance = std::make_shared<DistanceConstraint>(a, b, 0.5f);
    auto pin = std::make_shared<PinConstraint>(a);
    sim.addParticle(a);
    sim.addParticle(b);
    sim.addConstraint(distance);
    sim.addConstraint(pin);
    // The same pin is added twice on purpose. The simulation keeps duplicates, so it holds three
    // constraints here and two after one removal.
    sim.addConstraint(pin);
    EXPECT_EQ(distance->distance, 2.0f);
    // Reaches the distance constraints already added, replacing the 0.5 given at construction.
    sim.SetStiffness(0.25f);
    EXPECT_EQ(distance->stiffness, 0.25f);
    // The last particle is the one added most recently, b.
    EXPECT_EQ(sim.getLastParticlePosition(), Vector3(0, 2, 0));
    sim.removeConstraint(pin);
    EXPECT_EQ(sim.constraints().size(), 2u) << "only the first occurrence";
    // Dispose empties the simulation's lists, while the test's own shared pointers keep the
    // particles alive for the check on b.
    sim.Dispose();
    EXPECT_EQ(sim.particleCount(), 0);
    EXPECT_TRUE(sim.constraints().empty());
    EXPECT_EQ(b->pos, Vector3(0, 2, 0)) << "the particles themselves are left as they are";
}

// ---------------------------------------------------------------- VerletLine

// A rope from given start positions, its first pin following `hand`.
class TestRope : public VerletLine {
public:
    // Offsets from the start position passed to initialize, not world positions. Left empty, they
    // give a rope without particles.
    std::vector<Vector3> positions;
    Data data{1.0f, 0.99f, Vector3(0, -1, 0)};
    // Stays at the origin unless a test sets it, so a rope started elsewhere has its start pin
    // pulled to the origin on update.
    Vector3 hand{0.0f};

protected:
    std::vector<Vector3> makeParticlePositions(const Vector3& startPosition) override {
        std::vector<Vector3> out;
        for (const Vector3& p : positions) out.push_back(startPosition + p);
        return out;
    }
    // Passes this rope's own settings to the base class overload that takes them, so the tests
    // know the gravity and friction in use.
    void createVerlet(const Vector3& startPosition) override { VerletLine::createVerlet(data, startPosition); }
    void updateStartEnd() override {
        // A rope without particles has no start pin, and it is still updated each frame, hence the
        // check.
        if (start()) start()->pos = hand;
    }
};

class VerletLineTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        engine::GameObject* go = engine::GameObject::create("Rope");
        line = go->addComponent<engine::LineRenderer>();
        rope = go->addComponent<TestRope>();
        // The rope draws through the renderer it is given here; the test assigns it by hand before
        // calling initialize.
        rope->m_lineRenderer = line;
    }
    engine::LineRenderer* line = nullptr;
    TestRope* rope = nullptr;
};

TEST_F(VerletLineTest, TheRopeIsPinnedAtBothEndsAndDrawnPointByPoint) {
    rope->positions = {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}};
    rope->initialize({10, 0, 0}, engine::Color::white());
    Verlet& sim = rope->verlet();
    ASSERT_EQ(sim.particleCount(), 4);
    ASSERT_EQ(sim.constraints().size(), 5u);  // start pin, three segments, end pin
    // The order is part of the contract: constraints are relaxed in list order, so the start pin
    // acts first and the end pin has the final word.
    EXPECT_EQ(sim.constraints().front(), rope->start());
    EXPECT_EQ(sim.constraints().back(), rope->end());
    EXPECT_EQ(sim.Gravity(), Vector3(0, -1, 0));
    EXPECT_EQ(sim.Friction(), 0.99f);
    EXPECT_EQ(line->positionCount(), 4);
    // Keeps the start pin where the rope begins; otherwise it would jump to the origin and stretch
    // the first segment.
    rope->hand = {10, 0, 0};
    frames(4);
    EXPECT_EQ(line->getPosition(0), Vector3(10, 0, 0));
    EXPECT_EQ(line->getPosition(3), Vector3(11.5f, 0, 0));
    EXPECT_LT(line->getPosition(1).y, 0.0f) << "the middle sags under the rope's gravity";
    EXPECT_EQ(rope->getLastParticlePosition(), Vector3(11.5f, 0, 0));

    // Without its end pin the end hangs free.
    rope->remove(rope->end());
    frames(8);
    EXPECT_LT(rope->getLastParticlePosition().y, 0.0f);
    rope->setActiveRenderLine(false);
    // Hiding the line deactivates the renderer's whole game object, which in this fixture is also
    // the rope's.
    EXPECT_FALSE(line->gameObject()->activeSelf());
}

TEST_F(VerletLineTest, WithoutPositionsTheRopeStaysEmpty) {
    // Three leftover points, so that the count of 0 below proves that initialize resets the
    // renderer even when there is nothing to draw.
    line->setPositionCount(3);
    rope->initialize({0, 0, 0}, engine::Color::white());
    EXPECT_EQ(rope->verlet().particleCount(), 0);
    EXPECT_TRUE(rope->verlet().constraints().empty());
    EXPECT_EQ(rope->start(), nullptr);
    EXPECT_EQ(rope->end(), nullptr);
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
    frames(2);  // steps an empty rope
    EXPECT_TRUE(logsOf(LogType::Exception).empty());
}

TEST_F(VerletLineTest, OneParticleIsPinnedTwiceAndDisposingEmptiesTheSimulation) {
    // The only particle is both first and last, so it receives both pins. The start pin follows
    // hand to the origin, then the end pin puts the particle back at (2, 3, 4).
    rope->positions = {{0, 0, 0}};
    rope->initialize({2, 3, 4}, engine::Color::white());
    EXPECT_EQ(rope->verlet().constraints().size(), 2u);
    frames(3);
    EXPECT_EQ(line->getPosition(0), Vector3(2, 3, 4)) << "the end pin is relaxed after the start pin";
    rope->Dispose();
    EXPECT_EQ(rope->verlet().particleCount(), 0);
}

// ---------------------------------------------------------------- trajectories

class TrajectoryTest : public FoundationTest {
protected:
    // g = 8: every case below comes out exact in single precision.
    void SetUp() override {
        FoundationTest::SetUp();
        // The trajectory formulas read their g from the engine's physics settings, so it has to be
        // set before any of them is called.
        engine::Physics::setGravity({0, -8, 0});
    }
};

TEST_F(TrajectoryTest, TheAngleForVSquaredEqualToGXIs45DegreesForBothArcs) {
    const Vector3 v(8, 0, 0);  // v² = 64 = g × 8
    // The root in the angle formula is of v⁴ - g²x² = 64² - 64² = 0, so the high and low arcs
    // coincide.
    EXPECT_FLOAT_EQ(HelperTrajectory::GetAngle(v, {0, 0, 0}, {8, 0, 0}, true), 45.0f);
    // The target now lies along z while the velocity points along x: only the speed and the
    // horizontal distance matter, not the direction.
    EXPECT_FLOAT_EQ(HelperTrajectory::GetAngle(v, {0, 0, 0}, {0, 0, 8}, false), 45.0f);
    // With speed 10 the root is sqrt(100² - 64²), about 76.8. The tangents are (100 ± 76.8) / 64,
    // giving about 70.1 and 19.9 degrees. On level ground the two angles add up to 90.
    const float high = HelperTrajectory::GetAngle({10, 0, 0}, {0, 0, 0}, {8, 0, 0}, true);
    const float low = HelperTrajectory::GetAngle({10, 0, 0}, {0, 0, 0}, {8, 0, 0}, false);
    EXPECT_GT(high, 45.0f);
    EXPECT_LT(low, 45.0f);
    EXPECT_NEAR(high + low, 90.0f, 1e-3f);
    // Out of reach: not a number, as documented.
    EXPECT_TRUE(std::isnan(HelperTrajectory::GetAngle({4, 0, 0}, {0, 0, 0}, {8, 0, 0}, true)));
}

TEST_F(TrajectoryTest, TimesRangeAndLaunchSpeed) {
    // The vertical speed is 8 × sin 30° = 4, and 4 / 8 = 0.5 seconds. Only the length of the
    // velocity counts; its direction comes from the angle.
    EXPECT_FLOAT_EQ(HelperTrajectory::TimeToReachApex({0, 8, 0}, 30.0f), 0.5f);
    // Straight up and back to the same height: 2 × 8 / 8 = 2 seconds.
    EXPECT_FLOAT_EQ(HelperTrajectory::TimeToReachTarget({8, 0, 0}, 90.0f, 0.0f, 0.0f), 2.0f);
    // With no launch speed only the drop remains: sqrt(2 × 4 / 8) = 1 second.
    EXPECT_FLOAT_EQ(HelperTrajectory::TimeToReachTarget({0, 0, 0}, 0.0f, 4.0f, 0.0f), 1.0f);  // dropped from 4
    // v² × sin 90° / g = 64 / 8 = 8.
    EXPECT_NEAR(HelperTrajectory::GetMaxRange({8, 0, 0}, 45.0f, 0.0f, 0.0f), 8.0f, 1e-4f);
    engine::GameObject* cannon = engine::GameObject::create("Cannon");
    const Vector3 launch = HelperTrajectory::GetVelocityWithAngleAndTarget(*cannon->transform(), {0, 0, 8}, 45.0f);
    // At 45 degrees a level target 8 away needs v² = g × 8 = 64, so speed 8. The angle sets the
    // speed only: the vector returned is level.
    expectNear(launch, {0, 0, 8});
    // At 45 degrees the launch line is only 8 high at a distance of 8, so a target at height 9
    // cannot be reached at any speed, and the root is of a negative number.
    EXPECT_TRUE(std::isnan(HelperTrajectory::GetVelocityWithAngleAndTarget(*cannon->transform(), {0, 9, 8}, 45.0f).z))
        << "a target above the launch line";
}

TEST_F(TrajectoryTest, ThePathSamplesEvenTimesAndHandlesFewPoints) {
    const Vector3 v(1, 8, 2);
    // Five points span 2 seconds in four gaps, so the samples lie 0.5 apart and include both the
    // start and the end time.
    const auto& path = HelperTrajectory::GetTrajectoryPath(v, {1, 0, 0}, 5, 2.0f);
    ASSERT_EQ(path.size(), 5u);
    // The result is a reference to a static list that later calls refill, so a caller has to use
    // or copy the path before asking for another.
    EXPECT_EQ(&path, &HelperTrajectory::pathPointsList);
    for (int i = 0; i < 5; ++i) {
        const float t = 0.5f * i;
        expectNear(path[static_cast<size_t>(i)], {1 + t, 8 * t - 4 * t * t, 2 * t});
    }
    // One point leaves no gap to divide the time by, so only the start is returned. Zero or
    // negative counts give an empty path.
    EXPECT_EQ(HelperTrajectory::GetTrajectoryPath(v, {1, 2, 3}, 1, 2.0f), (std::vector<Vector3>{{1, 2, 3}}));
    EXPECT_TRUE(HelperTrajectory::GetTrajectoryPath(v, {1, 2, 3}, 0, 2.0f).empty());
    EXPECT_TRUE(HelperTrajectory::GetTrajectoryPath(v, {1, 2, 3}, -4, 2.0f).empty());
}

// ---------------------------------------------------------------- BallisticEquation

using BallisticTest = FoundationTest;

TEST_F(BallisticTest, ALevelShotMovesAlongXAndFallsWithAFixedGravity) {
    engine::Physics::setGravity({0, -20, 0});  // not read: the fall is 4.9 t²
    engine::GameObject* bullet = engine::GameObject::create("Bullet");
    BallisticEquation shot;
    std::vector<Vector3> reported;
    // The callback receives the position reached after each update, not the starting point, so
    // four updates give four reports.
    shot.fire({1, 2, 3}, 10.0f, 0.0f, 0.0f, [&](float x, float y, float z) { reported.emplace_back(x, y, z); });
    EXPECT_EQ(shot.velocitySign(), engine::Vector2(1, 1));
    for (int i = 1; i <= 4; ++i) {
        // Engine time has to advance before update, which takes its step from the frame time.
        // After the fourth step t = 1, and the bullet is at (11, -2.9, 3).
        frame(0.25f);
        shot.update(*bullet->transform());
        const float t = 0.25f * i;
        expectNear(bullet->transform()->position(), {1 + 10 * t, 2 - 4.9f * t * t, 3});
    }
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_EQ(reported.back(), bullet->transform()->position());
    // Facing its motion, which points down: a negative turn about z.
    const Vector3 facing = bullet->transform()->rotation() * Vector3(1, 0, 0);
    EXPECT_LT(facing.y, 0.0f);
    EXPECT_NEAR(facing.z, 0.0f, 1e-6f);
    // After stop an update is ignored: the frame still passes, but nothing more is reported.
    shot.stop();
    frame(0.25f);
    shot.update(*bullet->transform());
    EXPECT_EQ(reported.size(), 4u);
}

TEST_F(BallisticTest, TheRotationFacesTheMotionOrIsNone) {
    struct Case {
        Vector3 from, to;
    };
    // Up, down and backwards: the backward cases would fail if the angle were taken from a plain
    // slope, which cannot tell (-1, -1) from (1, 1).
    const Case cases[] = {{{0, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, -1, 0}}, {{0, 0, 0}, {-1, 0.5f, 0}}, {{2, 2, 0}, {-1, -3, 0}}};
    for (const Case& c : cases) {
        // The destination comes first and the origin second. Swapping them would turn the result
        // by half a circle.
        const Vector3 facing = BallisticEquation::getRotation(c.to, c.from) * Vector3(1, 0, 0);
        expectNear(facing, glm::normalize(c.to - c.from));
    }
    // Equal points have no direction, so the result is the identity rotation, written with w
    // first.
    const engine::Quaternion none = BallisticEquation::getRotation({1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(none, engine::Quaternion(1, 0, 0, 0));
}

TEST_F(BallisticTest, TheAccelerationGrowsWithTimeAlongEachSign) {
    BallisticEquation shot;
    // The angle is in radians. Half a turn makes the x sign -1, so both the speed of 2 and the
    // acceleration of 1 act along -x. A null callback is accepted, and the updates simply report
    // nothing.
    shot.fire({0, 0, 0}, 2.0f, 1.0f, glm::radians(180.0f), nullptr);
    EXPECT_EQ(shot.velocitySign().x, -1.0f);
    engine::GameObject* bullet = engine::GameObject::create("Bullet");
    frame(0.25f);
    shot.update(*bullet->transform());  // elapsed 0 before the step: no push yet
    EXPECT_NEAR(shot.velocity().x, -2.0f, 1e-5f);
    frame(0.25f);
    shot.update(*bullet->transform());  // pushed by 1 × 0.25 along -x
    EXPECT_NEAR(shot.velocity().x, -2.25f, 1e-5f);
}

}  // namespace
}  // namespace foundation_tests
