// The racing car's companions: the acceleration ramp (its time from the stat and from a
// collision's speed, its curve frame by frame, its edge cases), the road-corner checker on
// hand-made roads, and the race record fed by a real kart through the events adapter.
#include "tests/kart/car/RacingCarFixture.h"
#include "tests/race/RoadTestGraphs.h"

#include "kart/car/CarRoadCornerChecker.h"
#include "kart/input/CarInput.h"
#include "game/FormulaHelper.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"

#include <cmath>

namespace racing_car_tests {
namespace {

// The ramp is tested through the car that owns it, so its steps run with the frames and its result
// is read from the kart's acceleration.
class RampTest : public RacingCarTest {
protected:
    void SetUp() override {
        RacingCarTest::SetUp();
        loadOval();
        car = makeRaceCar();
        frames(5);
    }
    RacingCarAccelerationSimulator& ramp() { return car->accelerationSimulator(); }
    RacingCar* car = nullptr;
};

// The stat sets the full ramp time and the grade sets the maximum: grade 3 gives 0.9. A collision
// then picks a time from the speed the car still has.
TEST_F(RampTest, AStatOf100TakesThreeSecondsAndACollisionAtHalfSpeedOneAndAHalf) {
    ramp().initialize(3, 100.0f);
    EXPECT_FLOAT_EQ(ramp().timeToMaxAcceleration(), 3.0f);
    EXPECT_FLOAT_EQ(ramp().maxAcceleration(), 0.9f);
    Kart& kart = *car->kart();
    // Set directly and followed at once by the collision, so no frame can change the speed and the
    // ratio is exactly one half: 3 s becomes 1.5 s.
    kart.rb->setVelocity(kart.forwardDir * (kart.maxSpeed * 0.5f));
    ramp().collisionEvent(*car);
    EXPECT_FLOAT_EQ(ramp().timeToMaxAcceleration(), 1.5f);
    EXPECT_TRUE(ramp().isRunning()) << "the ramp starts again from the beginning";
}

TEST_F(RampTest, TheRampFollowsTheCurveFrameByFrameAndEndsAtTheMaximum) {
    ramp().initialize(4, 100.0f);  // 3 s to 0.95
    // Must come after initialize, which works out the time from the stat and would overwrite this
    // one.
    ramp().setTimeToMaxAcceleration(0.1f);
    Kart& kart = *car->kart();
    ramp().beginRacing(*car);
    // The first step runs at once with this frame's time; the fixture curve is the line 0 to 1.
    std::vector<float> seen{kart.acceleration};
    for (int i = 0; i < 6; ++i) {
        frame(0.02f);
        seen.push_back(kart.acceleration);
    }
    const float last = engine::Time::deltaTime();
    // Makes sure that the frames really took 0.02 s, as the expected values below assume.
    ASSERT_FLOAT_EQ(last, 0.02f);
    // seen[i] holds the value after i + 1 steps, because beginRacing already ran one. So seen[1]
    // is 0.04 / 0.1 * 0.95 = 0.38, and seen[4] has reached the full 0.95.
    for (size_t i = 1; i < 5; ++i) EXPECT_NEAR(seen[i], std::min(0.02f * static_cast<float>(i + 1) / 0.1f, 1.0f) * 0.95f, 1e-4f) << i;
    EXPECT_FLOAT_EQ(seen.back(), 0.95f);
    EXPECT_FALSE(ramp().isRunning());
}

// Two of the cases would divide by zero, one by the ramp time and one by the top speed, and the
// third has no maximum to rise to. All three must still end, with a finite time.
TEST_F(RampTest, EdgeCasesEndTheRampWithTheirOwnValue) {
    struct Case {
        const char* what;
        int32_t grade;
        float stat;
        float maxSpeed;
        float expected;  // acceleration when the ramp has ended
    };
    const Case cases[] = {
        {"a ramp time of 0 sets the maximum at the first step", 3, 0.0f, 30.0f, 0.9f},
        {"a grade without an entry ends at 0", 6, 100.0f, 30.0f, 0.0f},
        {"a kart without a top speed", 5, 100.0f, 0.0f, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clearLogs();
        Kart& kart = *car->kart();
        kart.maxSpeed = k.maxSpeed;
        // A value that no case expects, so even the expected 0 has to be written by the ramp.
        kart.acceleration = -1.0f;
        ramp().initialize(k.grade, k.stat);
        // Started through a collision because that path also divides the speed by the top speed,
        // which is 0 in the last case. The top speed must therefore be set before it.
        ramp().collisionEvent(*car);
        EXPECT_TRUE(std::isfinite(ramp().timeToMaxAcceleration()));
        // Longer than the 3 s that a stat of 100 gives, so even a full ramp has ended.
        seconds(3.5f);
        EXPECT_FLOAT_EQ(kart.acceleration, k.expected);
        EXPECT_FALSE(ramp().isRunning());
    }
}

// Both calls look up the same missing grade, and only one of them may add an error. Only messages
// that name the grade are counted, so other errors don't disturb the result.
TEST_F(RampTest, AMissingGradeIsLoggedOnceNamingTheGrade) {
    ramp().initialize(6, 100.0f);
    ramp().setMaxAcceleration(6);
    int named = 0;
    for (const std::string& e : logsOf(engine::LogType::Error)) named += e.find("max grade 6") != std::string::npos;
    EXPECT_EQ(named, 1);
}

TEST_F(RampTest, PausedTimeHoldsTheRampAndStoppingKeepsTheValue) {
    ramp().initialize(3, 100.0f);  // 3 s
    ramp().beginRacing(*car);
    // One of three seconds on the straight fixture curve, so about a third of 0.9. The two bounds
    // only make sure that the ramp is neither untouched nor finished.
    seconds(1.0f);
    const float partway = car->kart()->acceleration;
    EXPECT_GT(partway, 0.0f);
    EXPECT_LT(partway, 0.9f);
    // Frames keep running at scale 0 but bring no game time, so a ramp counting frames or real
    // time would move on.
    engine::Time::setTimeScale(0.0f);
    seconds(5.0f);
    EXPECT_FLOAT_EQ(car->kart()->acceleration, partway) << "no game time, no ramp";
    // Time has to run again before the stop is tested, otherwise the pause alone would hold the
    // value.
    engine::Time::setTimeScale(1.0f);
    ramp().stopUpdate(*car);
    // Enough to finish the ramp if it were still running.
    seconds(3.0f);
    EXPECT_FLOAT_EQ(car->kart()->acceleration, partway);
}

// ---- corner checker

using race_tests::makeNode;
using race_tests::makePath;

// Nodes 1 to 12 five apart along +z from (50, 0, 5), then turning by `degreesPerNode` at every
// later node (positive turns right, toward +x) for 12 more nodes.
race_tests::TestGraph bend(float degreesPerNode) {
    race_tests::TestGraph g;
    engine::Vector3 p{50.0f, 0.0f, 5.0f};
    float heading = 0.0f;
    const int32_t n = 24;
    for (int32_t id = 1; id <= n; ++id) {
        g.node(makeNode(id, p, 1, id < n ? std::vector<int32_t>{id + 1} : std::vector<int32_t>{},
                        id > 1 ? std::vector<int32_t>{id - 1} : std::vector<int32_t>{}));
        // The heading changes after node 12 is placed, so node 12 still lies on the straight and
        // the link leaving it is the first to turn.
        if (id >= 12) heading += degreesPerNode * 3.14159265f / 180.0f;
        p += engine::Vector3(std::sin(heading), 0.0f, std::cos(heading)) * 5.0f;
    }
    g.path(makePath(1, 1, n, {}, {}));
    g.file.m_nodeSpace.m_cellSize = 40;
    return g;
}

class CornerCheckerTest : public RacingCarTest {
protected:
    // Drops the road of an earlier call before loading the new one, so a test can use several
    // roads in turn. The car is made after the road, and its input before the checker starts,
    // since the checker reads the current node through it.
    void use(const race_tests::TestGraph& graph) {
        GameRoadPathTool::clearInstance();
        ASSERT_NE(GameRoadPathTool::load(graph.text(), eRoadDrivingDirection::Forward, race_tests::startFinish(1, 2)), nullptr);
        RacingCarData data = record(savedCar(eLocalCar::Rival), eScene::Lobby);
        car = makeCar(data);
        car->initInput(&car->inputData(), false);
        car->cornerChecker()->beginRacing(*car);
    }
    // Puts the car on a node by id, without driving there, and checks at once instead of waiting
    // for the timer. The checker keeps its last type between calls, so the answer can depend on
    // the nodes asked before.
    eRoadCorner at(int32_t nodeId) {
        car->input()->resetCurrentNodeId(nodeId);
        car->cornerChecker()->check(*car);
        return car->cornerChecker()->cornerType();
    }
    RacingCar* car = nullptr;
};

TEST_F(CornerCheckerTest, TheRoadSixLinksAheadGivesStraightLeftOrRight) {
    struct Case {
        float degreesPerNode;
        eRoadCorner expected;
    };
    for (const Case k : {Case{0.0f, eRoadCorner::None}, Case{-12.0f, eRoadCorner::Left}, Case{12.0f, eRoadCorner::Right}}) {
        SCOPED_TRACE(k.degreesPerNode);
        // A new road and a new car for each case, so no corner is carried over from the last one.
        use(bend(k.degreesPerNode));
        // Six links from node 2 lead to node 8, before the bend. From node 12 they lead to node
        // 18, well inside it.
        EXPECT_EQ(at(2), eRoadCorner::None) << "straight ahead";
        EXPECT_EQ(at(12), k.expected);
    }
}

// Two thresholds keep the type from flickering. A corner starts at a dot of 0.93 or less, an angle
// of about 21.6 degrees, and ends only at 0.99, about 8.1 degrees. Between them the last answer
// stands, so the nodes are walked in order in both directions.
TEST_F(CornerCheckerTest, ACornerStartsBelowTheThresholdAndEndsOnlyAt099) {
    use(bend(12.0f));
    // Walking into the bend: dots between 0.93 and 0.99 start no corner.
    bool bandSeenOutside = false;
    eRoadCorner type = eRoadCorner::None;
    for (int32_t id = 1; id <= 12 && type == eRoadCorner::None; ++id) {
        type = at(id);
        const float dot = car->cornerChecker()->dot();
        if (type == eRoadCorner::None) {
            EXPECT_GT(dot, 0.93f) << "node " << id;
            bandSeenOutside |= dot < 0.99f;
        } else {
            EXPECT_LE(dot, 0.93f) << "node " << id;
        }
    }
    ASSERT_EQ(type, eRoadCorner::Right);
    // Without a node in the band on the way in, the loop would pass even if there were only one
    // threshold. The matching flag on the way back serves the same purpose.
    EXPECT_TRUE(bandSeenOutside);
    // Walking back toward the straight: the corner holds through the band, ends at 0.99.
    bool bandSeenInside = false;
    for (int32_t id = 11; id >= 1; --id) {
        type = at(id);
        const float dot = car->cornerChecker()->dot();
        if (dot < 0.99f) {
            EXPECT_EQ(type, eRoadCorner::Right) << "node " << id << " dot " << dot;
            bandSeenInside |= dot > 0.93f;
        } else {
            EXPECT_EQ(type, eRoadCorner::None) << "node " << id << " dot " << dot;
            break;
        }
    }
    EXPECT_TRUE(bandSeenInside);
    EXPECT_EQ(type, eRoadCorner::None);
}

// Nodes 1 to 5 along +z, a fork at 5 into two straight branches of nine nodes (6 to 14 and 16
// to 24), every link straight ahead.
race_tests::TestGraph straightFork() {
    race_tests::TestGraph g;
    for (int32_t id = 1; id <= 5; ++id) {
        g.node(makeNode(id, {50, 0, 5.0f * id}, 1, id < 5 ? std::vector<int32_t>{id + 1} : std::vector<int32_t>{6, 16},
                        id > 1 ? std::vector<int32_t>{id - 1} : std::vector<int32_t>{}));
    }
    for (const int32_t first : {6, 16}) {
        for (int32_t k = 0; k < 9; ++k) {
            const int32_t id = first + k;
            // The first node of each branch links back to the fork at node 5, the others to the
            // node before them. The last one has no way on.
            g.node(makeNode(id, {50, 0, 30.0f + 5.0f * k}, first == 6 ? 2 : 3, k < 8 ? std::vector<int32_t>{id + 1} : std::vector<int32_t>{},
                            std::vector<int32_t>{k == 0 ? 5 : id - 1}));
        }
    }
    g.path(makePath(1, 1, 5, {2, 3}, {})).path(makePath(2, 6, 14, {}, {1})).path(makePath(3, 16, 24, {}, {1}));
    g.file.m_nodeSpace.m_cellSize = 40;
    return g;
}

// The calls build on each other. From node 1 the six links pass the fork and end in a branch,
// while from node 6 they end at node 12 or its like without meeting it. Node 5 is asked again
// before node 14 so that there is a crossing to hold; asked straight after node 6, the held answer
// would be none.
TEST_F(CornerCheckerTest, ACrossingGivesCrossingEvenOnAStraightUntilAStraightWithoutCrossing) {
    use(straightFork());
    EXPECT_EQ(at(1), eRoadCorner::Crossing) << "a crossing on the way";
    EXPECT_EQ(at(2), eRoadCorner::Crossing) << "held: the crossing is still on the way";
    EXPECT_EQ(at(5), eRoadCorner::Crossing) << "a crossing node";
    EXPECT_EQ(at(6), eRoadCorner::None) << "a straight stretch without crossing: dot 1";
    EXPECT_EQ(at(5), eRoadCorner::Crossing) << "the crossing node itself, though the road beyond is straight";
    EXPECT_EQ(at(14), eRoadCorner::Crossing) << "no node six links ahead: nothing changes";
}

// Here the checker runs on its own timer. The car is already at the bend, so the type stays at
// none until the first check, which falls between 0.9 and 1.1 s.
TEST_F(CornerCheckerTest, ItChecksOnceASecondOfGameTime) {
    use(bend(12.0f));
    car->input()->resetCurrentNodeId(12);
    seconds(0.9f);
    EXPECT_EQ(car->cornerChecker()->cornerType(), eRoadCorner::None);
    seconds(0.2f);
    EXPECT_EQ(car->cornerChecker()->cornerType(), eRoadCorner::Right);
    car->cornerChecker()->endRacing(*car);
    EXPECT_FALSE(car->cornerChecker()->isRunning());
}

// ---- race record

class RecordTest : public RacingCarTest {
protected:
    void SetUp() override {
        RacingCarTest::SetUp();
        loadOval();
    }
};

TEST_F(RecordTest, ABoostingDriftingKartFeedsTotalsAndTheHudStreakThroughTheAdapter) {
    RacingCar* car = makeRaceCar(eLocalCar::Player);
    Kart& kart = *car->kart();
    // Full acceleration from the start, so the speed does not depend on how far a ramp has come.
    kart.acceleration = 1.0f;
    // The kart's buttons held every frame.
    const auto hold = [&](float s, bool drift, bool boost, float steer) {
        for (int i = 0; i < static_cast<int>(s / dt()); ++i) {
            kart.SetAccel(1.0f);
            kart.SetSteer(steer);
            kart.SetDrift(drift);
            kart.SetBoost(boost);
            frame(dt());
        }
    };
    hold(2.0f, false, false, 0.0f);
    // Both are references to the live record, so each later read sees the current values.
    const LocalRaceRecord& total = car->raceRecord().record();
    const CarRaceRecord& record = car->raceRecord();
    // A boost from a full meter along the start straight.
    kart.boostAmount = kart.boostAmountLimit;
    hold(0.5f, false, true, 0.0f);
    EXPECT_GT(record.recordForHud().boostLength, 5.0f) << "the streak while boosting";
    // This is the first boost of the race, so the streak and the total are still the same length.
    EXPECT_EQ(record.recordForHud().boostLength, total.boostLength);
    // Long enough for the boost to end after the button is let go.
    hold(1.5f, false, false, 0.0f);
    // A copy, unlike the references above. The last line compares it with the total to show that
    // the drift added nothing to the boost length.
    const float boosted = total.boostLength;
    EXPECT_GT(boosted, 5.0f);
    EXPECT_EQ(record.recordForHud().boostLength, 0.0f) << "an ended boost resets only the HUD length";
    // A drift held for half a second, then let go.
    hold(0.6f, true, false, 0.4f);
    hold(0.5f, false, false, 0.0f);
    EXPECT_GT(total.driftLength, 2.0f) << "the kart drifted";
    EXPECT_FALSE(car->isDrifting());
    EXPECT_EQ(record.recordForHud().driftLength, 0.0f);
    EXPECT_EQ(total.boostLength, boosted);
}

TEST_F(RecordTest, AFlightCountsAirTimeUnlessABounceObjectThrewTheCar) {
    // Both passes do the same jump and differ only in the flag, so the missing air time in the
    // second comes from the flag alone.
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored);
        RacingCar* car = makeRaceCar();
        frames(50);
        Kart& kart = *car->kart();
        ASSERT_TRUE(kart.grounded);
        // Taken off below, because the fall onto the grid at the start has already been counted as
        // air time.
        const float settled = car->raceRecord().record().inTheAirTime;  // the drop onto the grid
        car->raceRecord().isIgnoreInTheAirCallback(ignored);
        kart.rb->setVelocity({0.0f, 12.0f, 0.0f});
        seconds(0.5f);
        // Read while the car is still in the air. The three seconds after it leave time to land,
        // which ends the flight and clears the flag.
        const float inFlight = car->raceRecord().record().inTheAirTime - settled;
        seconds(3.0f);
        if (ignored) {
            EXPECT_EQ(inFlight, 0.0f);
            // The landing must not add the ignored flight afterwards either.
            EXPECT_EQ(car->raceRecord().record().inTheAirTime, settled);
            EXPECT_FALSE(car->raceRecord().isIgnoreInTheAirCallback()) << "cleared on landing";
        } else {
            EXPECT_GT(inFlight, 0.2f);
            EXPECT_EQ(car->raceRecord().recordForHud().inTheAirTime, 0.0f) << "the HUD flight ends on landing";
        }
        // Removes the car and lets a frame pass before the next pass makes its own, so the two
        // don't share the track.
        engine::destroy(car->gameObject());
        frames(1);
    }
}

}  // namespace
}  // namespace racing_car_tests
