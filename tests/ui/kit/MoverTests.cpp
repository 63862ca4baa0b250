/*
 * Flies movers from the UI kit over one test object at a fixed frame step and checks positions,
 * reports and arrivals frame by frame. The fixture creates the object; fly() sets the callbacks,
 * starts the mover and records a Flight, in which frame 0 is the work done inside move() itself.
 * Many expected frame numbers are counts of steps of 0.125 s, so they change if that step does.
 * Later tests call move() directly to control who owns the mover, which object it has and which
 * component runs it. Boundary and direction helpers are checked without the fixture.
 */
#include "ui/kit/UIMoves.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"

#include "tests/support/EngineTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kit_tests {
namespace {

using engine::Vector3;
using namespace KorvaneHelper;

// An eighth of a second is exact in binary, so sums of steps give exact fractions such as 0.25 and
// 0.5, and reports can be compared for equality without a tolerance.
constexpr float kDt = 0.125f;

// A screen that runs a mover on itself.
class Owner : public engine::Component {};

// One flight, frame by frame: frame 0 is the call to move().
struct Flight {
    std::vector<Vector3> positions;  // after each frame, from frame 0
    // Frame number first, then the value given to the move callback, in the order of the calls.
    std::vector<std::pair<int, float>> reports;
    int arrivals = 0;
    // Stays -1 until the first arrival, so a test must assert an arrival before using this as an
    // index into positions.
    int arrivalFrame = -1;
};

class MoverTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // With a fixed seed, a mover that draws from this generator takes the same path in each
        // run.
        engine::Random::seed(43);
        m_host = engine::GameObject::create("CoroutineHelper")->addComponent<CoroutineHelper>();
        m_object = engine::GameObject::create("Moved");
        frame(kDt);  // the first step inside move() sees a frame time of kDt
    }

    // Starts the mover on `m_object` and runs `frames` frames, recording everything.
    Flight fly(const std::shared_ptr<BaseMove>& mover, int frames, float dt = kDt,
               const std::function<void(int)>& beforeFrame = {}) {
        // The callbacks stay in the mover, which the caller may hold after this method returns.
        // They share ownership of the record and the frame counter instead of pointing at locals
        // that would be gone.
        auto flight = std::make_shared<Flight>();
        auto frameNo = std::make_shared<int>(0);
        // The object must be set before move(), which otherwise logs an error and starts nothing.
        mover->setMoveObject(m_object);
        mover->setMoveCallback([flight, frameNo](float t) { flight->reports.push_back({*frameNo, t}); });
        mover->setArriveCallback([flight, frameNo] {
            ++flight->arrivals;
            // Only the first arrival sets the frame, while arrivals goes on counting, so a
            // repeated callback shows up without hiding when the first one came.
            if (flight->arrivalFrame < 0) flight->arrivalFrame = *frameNo;
        });
        // The counter is still 0 here, so whatever the mover reports from inside this call is
        // filed under frame 0.
        mover->move();
        record(*flight);
        // The counter moves on before the frame runs, so callbacks carry the number of the frame
        // they came in. With the record taken after move(), positions ends up with frames + 1
        // entries and positions[i] is the state after frame i.
        for (int i = 1; i <= frames; ++i) {
            *frameNo = i;
            // The hook runs ahead of the step, so a stop() made in it for frame 2 takes effect
            // before that frame is run.
            if (beforeFrame) beforeFrame(i);
            frame(dt);
            record(*flight);
        }
        // Returns a copy; callbacks that come later write to the shared record and no longer reach
        // the caller's result.
        return *flight;
    }
    // A null object is recorded as NaN in each component. That keeps one entry per frame, and a
    // later comparison with a real position fails instead of passing by accident.
    void record(Flight& f) {
        f.positions.push_back(m_object ? m_object->transform()->position() : Vector3(std::nanf("")));
    }
    // Tests take this count before a flight and compare it afterwards, which shows leftover
    // routines without knowing how many run for other reasons.
    static int liveRoutines() { return engine::RoutineScheduler::instance().liveCount(); }

    CoroutineHelper* m_host = nullptr;
    engine::GameObject* m_object = nullptr;
};

// Compares component by component so that a failure names the axis that is off.
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The scale is a range for the sideways bend. Equal bounds pin it, as {2, 2} does in the curve
// test, while the default leaves it open and suits tests that look at timing or end points.
std::shared_ptr<BezierMove> bezier(const Vector3& from, const Vector3& to, float speed, fMinMax scale = {0.0f, 3.0f}) {
    auto m = std::make_shared<BezierMove>();
    m->setSpeed(speed);
    m->setStartPosition(from);
    m->setDestPosition(to);
    m->setCenterCurveScale(scale);
    return m;
}

// The smoothing time of the burst equals one frame of kDt, which keeps the burst short, and the
// radius of 1 is what the burst test measures against. The speed is fixed at 10, so a test that
// wants another must set it afterwards.
std::shared_ptr<RadialAndLinearMove> radial(const Vector3& from, const Vector3& to, const Vector3& axis, float wait) {
    auto m = std::make_shared<RadialAndLinearMove>();
    m->setSpeed(10.0f);
    m->setStartPosition(from);
    m->setDestPosition(to);
    m->setRadialAxis(axis);
    m->setRadialLength(1.0f);
    m->setRadialSmoothTime(0.125f);
    m->setRadialMoveEndWait(wait);
    return m;
}

// ---------------------------------------------------------------- Bezier

TEST_F(MoverTest, BezierTakesDistanceOverSpeedOfUnscaledTimeThenRestsAFrame) {
    // At time scale 0 scaled time stands still. Expecting the same table in both passes is what
    // shows that the flight runs on unscaled time.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        engine::Time::setTimeScale(scale);
        // 5 units at 10 a second take 0.5 s, which is four steps of 0.125 s with a quarter of the
        // way in each.
        const Flight f = fly(bezier({0, 0, 0}, {5, 0, 0}, 10.0f), 8);
        // 1.25 units a frame: reports in frames 0..3, the last exactly 1, the arrival one frame later.
        const std::vector<std::pair<int, float>> reports{{0, 0.25f}, {1, 0.5f}, {2, 0.75f}, {3, 1.0f}};
        EXPECT_EQ(f.reports, reports);
        EXPECT_EQ(f.arrivalFrame, 4);
        EXPECT_EQ(f.arrivals, 1);
        expectNear(f.positions[3], {5, 0, 0});
        // Four frames after the arrival the object must still rest on the destination.
        expectNear(f.positions[8], {5, 0, 0});
    }
}

TEST_F(MoverTest, BezierCurvesOffTheLineWithinTheScreenPlaneAndFliesStraightAtScaleZero) {
    // 8 units at 8 a second make eight steps of 1/8, so the middle of the flight, where the bend
    // is widest, falls exactly on frame 3.
    const Flight curved = fly(bezier({0, 0, 0}, {8, 0, 0}, 8.0f, {2.0f, 2.0f}), 10);
    // The control point is 2 to the side in y: the middle of the flight leaves the line by up to 1.
    float off = 0.0f;
    for (const Vector3& p : curved.positions) {
        // The absolute value accepts a bend to either side of the line.
        off = std::max(off, std::fabs(p.y));
        EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    }
    // The lower bound proves that the path really bends; the upper one holds it to half the
    // control point's offset of 2.
    EXPECT_GT(off, 0.5f);
    EXPECT_LE(off, 1.0f + 1e-4f);

    const Flight straight = fly(bezier({0, 0, 0}, {8, 0, 0}, 8.0f, {0.0f, 0.0f}), 10);
    // Starts below the first x so that the first comparison holds. Equal neighbours are allowed
    // because the object rests at the end for the last frames.
    float lastX = -1.0f;
    for (const Vector3& p : straight.positions) {
        EXPECT_NEAR(p.y, 0.0f, 1e-5f);
        EXPECT_GE(p.x, lastX);
        lastX = p.x;
    }
    // The steps fill frames 0 to 7 and the arrival follows one frame after the last of them.
    EXPECT_EQ(straight.arrivalFrame, 8);
}

TEST_F(MoverTest, BezierWithStartAtDestinationArrivesAtOnceWithoutReports) {
    const Flight f = fly(bezier({2, 2, 0}, {2, 2, 0}, 10.0f), 3);
    // Frame 0 means that the callback ran inside move(), before any frame passed.
    EXPECT_EQ(f.arrivalFrame, 0);
    EXPECT_TRUE(f.reports.empty());
}

// ---------------------------------------------------------------- radial

TEST_F(MoverTest, RadialBurstsOntoTheCircleThenFliesStraightTheFrameAfter) {
    const Vector3 start{0, 0, 0};
    const Vector3 dest{0, 5, 0};
    const Flight f = fly(radial(start, dest, {0, 0, -1}, 0.0f), 40);
    // Both checks must stop the test on failure: front() and back() on an empty list are
    // undefined, and the frame indices below are derived from them.
    ASSERT_EQ(f.arrivals, 1);
    ASSERT_FALSE(f.reports.empty());
    // The burst stays in the screen plane and settles on the circle of radius 1.
    const int firstReport = f.reports.front().first;
    // The first report belongs to the straight phase, so the position one frame earlier is where
    // the burst ended.
    const Vector3 radialPoint = f.positions[firstReport - 1];
    // The tolerance of 0.04 is wide because a smoothed approach may end just short of its target
    // radius.
    EXPECT_NEAR(glm::length(radialPoint - start), 1.0f, 0.04f);
    for (int i = 0; i < firstReport; ++i) EXPECT_NEAR(f.positions[i].z, 0.0f, 1e-5f);
    // Wait 0: the straight phase starts in the frame after the burst's last step.
    EXPECT_GT(glm::length(f.positions[firstReport - 2] - radialPoint), 0.0f);
    // The line's end report comes a frame after its report of 1, and the flight, checking each
    // frame, arrives in the frame after that.
    EXPECT_FLOAT_EQ(f.reports.back().second, 1.0f);
    EXPECT_EQ(f.arrivalFrame, f.reports.back().first + 2);
    expectNear(f.positions.back(), dest);
}

TEST_F(MoverTest, RadialWithoutABurstStaysAtTheStartUntilTheLine) {
    // An axis along x, and a zero axis: the radial point is the start itself.
    for (const Vector3 axis : {Vector3(1, 0, 0), Vector3(0, 0, 0)}) {
        SCOPED_TRACE(axis.x);
        // The wait of 0.25 s equals two frames of kDt, which keeps the expected frame a whole
        // number.
        const Flight f = fly(radial({1, 1, 0}, {1, 3, 0}, axis, 0.25f), 20);
        ASSERT_FALSE(f.reports.empty());
        for (int i = 0; i < f.reports.front().first; ++i) expectNear(f.positions[i], {1, 1, 0});
        // The burst calls back at once; the wait of 0.25 s starts the frame after and lasts two.
        EXPECT_EQ(f.reports.front().first, 3);
        EXPECT_EQ(f.arrivals, 1);
        // Normalising a zero axis would divide 0 by 0, and the NaN would spread into the
        // positions.
        for (const Vector3& p : f.positions) EXPECT_FALSE(std::isnan(p.x));
    }
}

TEST_F(MoverTest, RadialStoppedInItsBurstNeverArrivesAndLeavesNoRoutine) {
    const int before = liveRoutines();
    auto mover = radial({0, 0, 0}, {0, 5, 0}, {0, 0, -1}, 0.0f);
    // A full second of smoothing, eight frames, replaces the short default of radial() so that the
    // burst is still going in frame 2.
    mover->setRadialSmoothTime(1.0f);
    const Flight f = fly(mover, 30, kDt, [&](int frameNo) {
        if (frameNo == 2) mover->stop();
    });
    EXPECT_EQ(f.arrivals, 0);
    EXPECT_TRUE(f.reports.empty());
    // Comparing frame 29 with frame 2 shows that the object stayed where the stop left it.
    expectNear(f.positions[29], f.positions[2]);
    // The burst's own routine must be gone along with the flight that was waiting for it.
    EXPECT_EQ(liveRoutines(), before);
}

// ---------------------------------------------------------------- line, smooth, forward, bounce

TEST_F(MoverTest, LineWithStartAtDestinationEndsAtOnce) {
    auto m = std::make_shared<LerpMove>();
    m->setStartPosition({3, 0, 3});
    m->setDestPosition({3, 0, 3});
    const Flight f = fly(m, 2);
    // The speed is left unset: with no way to go the line ends inside move() whatever its speed
    // is.
    EXPECT_EQ(f.arrivalFrame, 0);
    EXPECT_TRUE(f.reports.empty());
}

TEST_F(MoverTest, LineReportsFractionsOfScaledTimeAndTurnsTowardItsWay) {
    auto m = std::make_shared<LerpMove>();
    // One unit at 2 a second takes 0.5 s, hence four steps and fractions that grow by 0.25.
    m->setSpeed(2.0f);
    m->setStartPosition({0, 0, 0});
    m->setDestPosition({1, 0, 0});
    m->setIsRotation(true);
    m->setRotationWeight(8.0f);  // a full turn in one frame of 0.125 s
    const Flight f = fly(m, 6);
    const std::vector<std::pair<int, float>> reports{{0, 0.25f}, {1, 0.5f}, {2, 0.75f}, {3, 1.0f}};
    EXPECT_EQ(f.reports, reports);
    EXPECT_EQ(f.arrivalFrame, 4);
    expectNear(f.positions[2], {0.75f, 0, 0});
    // The object faced +z before, so facing +x shows that the weight of 8 times 0.125 s gave a
    // whole turn.
    expectNear(m_object->transform()->forward(), {1, 0, 0});
}

TEST_F(MoverTest, SmoothRotationArrivesOnlyWhenBothPartsHave) {
    struct Row {
        bool isRotation;
        float rotationRate;
    };
    // The rows cover no turn at all, a turn much slower than the move, and a turn much faster than
    // it.
    for (const Row row : {Row{false, 1.0f}, Row{true, 0.5f}, Row{true, 100.0f}}) {
        SCOPED_TRACE(row.rotationRate);
        // The rows share one object, so both position and rotation must be put back or a row would
        // start where the last one ended.
        m_object->transform()->setPosition({0, 0, 0});
        m_object->transform()->setRotation(engine::Quaternion(1, 0, 0, 0));
        auto m = std::make_shared<SmoothRotationMove>();
        m->setStartPosition({0, 0, 0});
        m->setDestPosition({4, 0, 0});
        m->setSmoothMoveTime(0.25f);
        m->setIsRotation(row.isRotation);
        m->setSmoothRotationTime(row.rotationRate);
        const engine::Quaternion dest = engine::angleAxis(90.0f, {0, 1, 0});
        m->setStartRotation(engine::Quaternion(1, 0, 0, 0));
        m->setDestRotation(dest);
        // 400 frames are 50 s, enough for the slow turn to finish.
        const Flight f = fly(m, 400);
        // Without an arrival the frame would be -1 and the indexing below would read outside the
        // list.
        ASSERT_EQ(f.arrivals, 1);
        // The position has settled (within the smoothing's threshold) by the arrival, not
        // before: the frame before it was still outside.
        const Vector3 at = f.positions[f.arrivalFrame];
        // The threshold is on the squared distance: 0.001 is about 0.032 units.
        EXPECT_LE(glm::dot(at - Vector3(4, 0, 0), at - Vector3(4, 0, 0)), 0.001f);
        if (row.isRotation) {
            EXPECT_TRUE(engine::sameRotation(m_object->transform()->rotation(), dest));
        }
        if (row.rotationRate == 0.5f) {
            // The move alone has a smoothing time of 0.25 s, while 40 frames are 5 s, so only the
            // turn can hold the arrival back this long.
            EXPECT_GT(f.arrivalFrame, 40);  // the slow turn decides
        }
        // Only without a turn does the position alone decide the arrival, so only this row can
        // check that the object was still outside the threshold shortly before.
        if (!row.isRotation) {
            const Vector3 before = f.positions[f.arrivalFrame - 2];
            EXPECT_GT(glm::dot(before - Vector3(4, 0, 0), before - Vector3(4, 0, 0)), 0.001f);
        }
    }
}

TEST_F(MoverTest, SmoothTimeZeroLandsOnTheTarget) {
    auto m = std::make_shared<SmoothRotationMove>();
    m->setStartPosition({0, 0, 0});
    m->setDestPosition({4, 0, 0});
    m->setSmoothMoveTime(0.0f);
    const Flight f = fly(m, 3);
    EXPECT_EQ(f.arrivals, 1);
    EXPECT_LE(f.arrivalFrame, 1);
    // With no smoothing time the whole way is covered inside move(), so the first recorded
    // position is already the target.
    expectNear(f.positions[0], {4, 0, 0});
}

TEST_F(MoverTest, ForwardMoveStopsAtItsTimeLimit) {
    auto m = std::make_shared<ForwardMove>();
    m->setSpeed(1.0f);
    // At 1 unit a second the target is 100 s away, so the flight can end only through the limit of
    // 0.5 s.
    m->setDestPosition({0, 0, 100});
    m->setMaxMoveTime(0.5f);
    const Flight f = fly(m, 10);
    // Four steps of 0.125 s along the facing (+z), then the limit.
    EXPECT_EQ(f.arrivalFrame, 4);
    expectNear(f.positions.back(), {0, 0, 0.5f});
    // Frames 0 to 3 each take a step, yet one report fewer than that is expected.
    EXPECT_EQ(f.reports.size(), 3u);
}

TEST_F(MoverTest, ForwardMoveWithFixedAxesStaysOnItsPlane) {
    auto m = std::make_shared<ForwardMove>();
    m->setSpeed(4.0f);
    m->setRotationWeight(8.0f);
    m->setFixAxis(MoveHelper::eFixAxis::Y);
    // The target lies 10 units up, on the fixed axis. The height must neither pull the object off
    // its plane nor keep it from arriving.
    m->setDestPosition({6, 10, 0});
    m_object->transform()->setRotation(engine::angleAxis(90.0f, {0, 1, 0}));  // facing +x
    const Flight f = fly(m, 40);
    EXPECT_EQ(f.arrivals, 1);
    for (const Vector3& p : f.positions) EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    // One step is 4 × 0.125 = 0.5 units, so the object may stop up to one step away from the
    // target.
    EXPECT_NEAR(f.positions.back().x, 6.0f, 0.5f);
}

TEST_F(MoverTest, BoundingMoveBouncesOnceOffEachSide) {
    struct Row {
        Vector3 dest;
        Vector3 wallPoint;  // where it meets the wall
    };
    const Row rows[] = {
        {{15, 0, 5}, {10, 0, 5}},   // RX
        {{-5, 0, 5}, {0, 0, 5}},    // LX
        {{5, 0, 15}, {5, 0, 10}},   // TY
        {{5, 0, -5}, {5, 0, 0}},    // BY
    };
    for (const Row& row : rows) {
        // Gives each row its own number in the trace: the destination (15, 0, 5) shows as 1505 and
        // (-5, 0, 5) as -495.
        SCOPED_TRACE(row.dest.x * 100 + row.dest.z);
        m_object->transform()->setPosition({5, 0, 5});
        auto m = std::make_shared<BoundingMove>();
        m->setSpeed(5.0f);
        m->setRotationWeight(8.0f);
        m->setStartPosition({5, 0, 5});
        // The destination is 10 units away and the wall 5, so half of the way is left after the
        // bounce. A step is 0.625 units, which puts the eighth one exactly on the wall.
        m->setDestPosition(row.dest);
        m->setMoveBoundary(std::make_shared<MoveBoundaryRect>(engine::Rect{0, 0, 10, 10}));
        const Flight f = fly(m, 40);
        ASSERT_EQ(f.arrivals, 1);
        bool touched = false;
        for (const Vector3& p : f.positions) {
            // The bounds are strict, without a tolerance: a step may not overshoot the wall even
            // for one frame.
            EXPECT_TRUE(p.x >= 0 && p.x <= 10 && p.z >= 0 && p.z <= 10);
            touched = touched || glm::length(p - row.wallPoint) < 1e-4f;
        }
        EXPECT_TRUE(touched);
        // After the wall the rest of the way (5 units) leads back toward the middle.
        const Vector3 end = f.positions[f.arrivalFrame];
        EXPECT_LT(glm::length(end - Vector3(5, 0, 5)), glm::length(end - row.wallPoint));
        // This mover arrives without calling the move callback on the way.
        EXPECT_TRUE(f.reports.empty());
    }
}

// ---------------------------------------------------------------- boundaries and helpers

TEST(MoveBoundaryTest, RectangleCollisionsClampsAndInside) {
    MoveBoundaryRect rect(engine::Rect{0, 0, 10, 5});
    using C = MoveBoundary::eCollision;
    // The rectangle lies in x and z. A point on an edge already collides, as (0, 0, 2) and (5, 0,
    // 5) show, the height 9 is ignored, and at the corner (-1, 0, -1) the left side wins over the
    // bottom.
    const std::pair<Vector3, C> rows[] = {
        {{0, 0, 2}, C::LX}, {{12, 0, 2}, C::RX}, {{5, 0, -1}, C::BY}, {{5, 9, 2}, C::None},
        {{5, 0, 5}, C::TY}, {{-1, 0, -1}, C::LX},
    };
    for (const auto& [p, c] : rows) EXPECT_EQ(rect.isCollision(p), c) << p.x << "," << p.z;
    // Unlike the collision test, this one counts the edge as inside.
    EXPECT_TRUE(rect.isIn({10, 3, 5}));
    EXPECT_FALSE(rect.isIn({10.01f, 0, 5}));
    Vector3 p{12, 7, -3};
    rect.check(p);
    // x is cut from 12 to 10 and z raised from -3 to 0, while the height of 7 passes through
    // untouched.
    expectNear(p, {10, 7, 0});

    MoveBoundaryRect none(engine::Rect{0, 0, -2, -2});  // crossed: keeps to one edge, defined
    Vector3 q{5, 0, 5};
    none.check(q);
    EXPECT_FALSE(std::isnan(q.x));
}

TEST(MoveBoundaryTest, CircleKeepsPositionsOnOrInsideTheSphere) {
    MoveBoundaryCircle circle;
    circle.setCenter({1, 0, 0});
    circle.setRadius(2.0f);
    Vector3 far{4, 0, 4};
    circle.check(far);
    // The offset from the centre is (3, 0, 4) with length 5, so its direction is (0.6, 0, 0.8).
    // Two units along it from the centre give (2.2, 0, 1.6).
    expectNear(far, Vector3(1, 0, 0) + Vector3(0.6f, 0, 0.8f) * 2.0f);
    Vector3 inside{1.5f, 0, 0};
    circle.check(inside);
    expectNear(inside, {1.5f, 0, 0});
    EXPECT_TRUE(circle.isIn({3, 0, 0}));
    EXPECT_FALSE(circle.isIn({3.1f, 0, 0}));
    MoveBoundaryCircle point;  // radius 0: the centre itself
    Vector3 c{0, 0, 0};
    // The point is at the centre, so there is no direction to normalise and the result must still
    // be finite.
    point.check(c);
    expectNear(c, {0, 0, 0});
    MoveBoundary base;
    // The plain base class has no area and so contains no point.
    EXPECT_FALSE(base.isIn({0, 0, 0}));
}

TEST(MoveHelperTest, FixedAxesAreLeftOutOfTheDirection) {
    using A = MoveHelper::eFixAxis;
    struct Row {
        A axes;
        Vector3 dir;
        float len;
    };
    // The offset is (3, 4, 12) with length 13. Leaving out z gives length 5, leaving out y as well
    // gives 3, and with all axes fixed both direction and length are zero.
    const Row rows[] = {
        {A::None, Vector3(3, 4, 12) / 13.0f, 13.0f},
        {A::Z, Vector3(0.6f, 0.8f, 0), 5.0f},
        {A::Y | A::Z, Vector3(1, 0, 0), 3.0f},
        {A::All, Vector3(0, 0, 0), 0.0f},
    };
    for (const Row& row : rows) {
        Vector3 dir;
        // No length is negative, so a call that forgot to write the result would fail in each row,
        // also in the one that expects 0.
        float len = -1;
        MoveHelper::getMoveDir({1, 1, 1}, {4, 5, 13}, row.axes, dir, len);
        EXPECT_NEAR(len, row.len, 1e-4f);
        expectNear(dir, row.dir);
    }
}

// ---------------------------------------------------------------- cut short

TEST_F(MoverTest, EveryMoverEndsQuietlyWhenItsObjectIsDestroyedInFlight) {
    // The table holds factories, not movers: a mover stored here would be kept alive by the table
    // and the weak pointer below could not expire.
    const std::vector<std::pair<std::string, std::function<std::shared_ptr<BaseMove>()>>> rows{
        {"bezier", [] { return bezier({0, 0, 0}, {20, 0, 0}, 5.0f); }},
        {"radial", [] { return radial({0, 0, 0}, {20, 0, 0}, {0, 0, -1}, 0.0f); }},
        {"lerp", [] {
             auto m = std::make_shared<LerpMove>();
             m->setDestPosition({20, 0, 0});
             return std::shared_ptr<BaseMove>(m);
         }},
        {"forward", [] {
             auto m = std::make_shared<ForwardMove>();
             m->setDestPosition({0, 0, 20});
             return std::shared_ptr<BaseMove>(m);
         }},
        {"bounding", [] {
             auto m = std::make_shared<BoundingMove>();
             m->setDestPosition({0, 0, 20});
             return std::shared_ptr<BaseMove>(m);
         }},
        {"smooth", [] {
             auto m = std::make_shared<SmoothRotationMove>();
             m->setDestPosition({20, 0, 0});
             m->setIsRotation(true);
             m->setSmoothRotationTime(0.01f);
             m->setDestRotation(engine::angleAxis(90.0f, {0, 1, 0}));
             return std::shared_ptr<BaseMove>(m);
         }},
    };
    for (const auto& [name, make] : rows) {
        SCOPED_TRACE(name);
        const int before = liveRoutines();
        std::weak_ptr<BaseMove> watch;
        int arrivals = 0;
        {
            auto mover = make();
            watch = mover;
            mover->setMoveObject(m_object);
            mover->setArriveCallback([&arrivals] { ++arrivals; });
            mover->move();
        }
        frames(2, kDt);
        engine::destroyImmediate(m_object);
        // 50 s are longer than the flights would take, so a late arrival or error would have come
        // by then.
        frames(400, kDt);
        EXPECT_EQ(arrivals, 0);
        EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
        EXPECT_TRUE(logsOf(engine::LogType::Exception).empty());
        EXPECT_EQ(liveRoutines(), before);
        EXPECT_TRUE(watch.expired());  // the mover went with its routines
        // The next row needs a living object, and the old pointer must not be used again.
        m_object = engine::GameObject::create("Moved");
    }
}

TEST_F(MoverTest, AnInvalidSpeedIsAnErrorAndArrivesAtOnce) {
    for (float speed : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(speed);
        // The logs are cleared per speed so that the count below covers just this speed's two
        // movers.
        clearLogs();
        const int before = liveRoutines();
        m_object->transform()->setPosition({0, 0, 0});
        for (const std::shared_ptr<BaseMove>& m :
             {std::shared_ptr<BaseMove>(bezier({0, 0, 0}, {3, 0, 0}, speed)),
              std::shared_ptr<BaseMove>(radial({0, 0, 0}, {3, 0, 0}, {0, 0, -1}, 0.0f))}) {
            // radial() sets a speed of 10 itself, so the invalid one has to be put in afterwards.
            m->setSpeed(speed);
            const Flight f = fly(m, 1);
            EXPECT_EQ(f.arrivalFrame, 0);
            EXPECT_EQ(f.arrivals, 1);
            expectNear(f.positions[0], {3, 0, 0});
        }
        // One error from each of the two movers, not one per frame.
        EXPECT_EQ(logsOf(engine::LogType::Error).size(), 2u);
        EXPECT_EQ(liveRoutines(), before);
    }
}

TEST_F(MoverTest, MoveWithoutAnObjectIsAnErrorAndStartsNothing) {
    const int before = liveRoutines();
    auto m = bezier({0, 0, 0}, {3, 0, 0}, 10.0f);
    m->move();
    EXPECT_TRUE(logged(engine::LogType::Error, "m_moveObject is null"));
    EXPECT_EQ(liveRoutines(), before);
}

TEST_F(MoverTest, AMoverOnAComponentStopsWithIt) {
    auto* owner = engine::GameObject::create("Screen")->addComponent<Owner>();
    auto m = bezier({0, 0, 0}, {20, 0, 0}, 5.0f);
    int arrivals = 0;
    m->setMoveObject(m_object);
    m->setArriveCallback([&arrivals] { ++arrivals; });
    // The flight runs on the given component, while the object it moves is a different one that
    // stays alive.
    m->move(owner);
    frame(kDt);
    EXPECT_TRUE(m->isMoving());
    engine::destroyImmediate(owner->gameObject());
    // 20 units at 5 a second need 32 frames, so after 60 a flight still running would have
    // arrived.
    frames(60, kDt);
    EXPECT_FALSE(m->isMoving());
    EXPECT_EQ(arrivals, 0);
}

}  // namespace
}  // namespace kit_tests
