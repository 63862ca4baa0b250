// The steer goal and the helpers every goal shares: the walk ahead from the car's node, the
// speed-dependent look-ahead, the aim between A and B, full lock and braking for a target
// behind, the drift hysteresis, the drawn thresholds, the lane carried over and no node.
#include "tests/kart/ai/AITestFixture.h"

#include "kart/ai/CarAISteerGoal.h"
#include "kart/input/CarInput.h"
#include "race/track/GameRoadHelper.h"
#include "data/GameSettings.h"
#include "engine/core/Random.h"

#include <glm/gtc/quaternion.hpp>

#include <map>

namespace ai_tests {
namespace {

// The tests place a car by hand, call the goal's fixedUpdate() themselves and read back the
// target, the steer and the brake. The car's node stays where it was put unless the input is
// updated, so position and node can be varied separately.
class SteerTest : public AITest {
protected:
    // A car of the test with its input racing on node `nodeId` (found or not by position).
    TestCar* carOn(bool player, int32_t suid, int32_t nodeId, Vector3 at) {
        TestCar* car = racingCar(player, suid, at);
        auto* input = dynamic_cast<RacingCarInput*>(car->input());
        input->beginRacing();
        // With a nodeId of 0 this is skipped and the car has no current node until its input
        // searches for one; some tests rely on exactly that.
        if (nodeId > 0) input->resetCurrentNodeId(nodeId);
        car->transform()->setPosition(at);
        return car;
    }
    // Turns the kart's rotator about the vertical axis (degrees, positive to the right); the
    // goal reads the kart's directions from it.
    static void yaw(Car* car, float degrees) {
        car->kart()->rotator->setRotation(glm::angleAxis(glm::radians(degrees), Vector3(0, 1, 0)));
    }
    // The thresholds are drawn when the goal is added, so settings and seed must be ready before
    // this call. The pointer belongs to the car's AI and is dead once the goal is removed or the
    // car destroyed.
    static CarAISteerGoal* steerOf(Car* car) {
        car->ai()->addGoal(eCarAIGoal::Steer, car);
        return car->ai()->getGoal<CarAISteerGoal>(eCarAIGoal::Steer);
    }
};

// ---- shared helpers

TEST_F(SteerTest, TheNextNodeNeedsACurrentNodeAndUsesTheBranchMemoryOnlyWithASteerGoal) {
    GameRoadPathTool* road = loadRoad(fork());
    ASSERT_NE(road, nullptr);
    TestCar* car = carOn(false, 2, 0, {100, 11, 0});
    // The probe is never handed to the car's AI, so the car counts as having no Steer goal
    // although the shared helpers can be called on it.
    CarAIGoal probe;
    probe.initialize(car, {});
    EXPECT_EQ(probe.getNextNode(car, 1), nullptr) << "no current node";
    dynamic_cast<RacingCarInput*>(car->input())->resetCurrentNodeId(1);
    ASSERT_NE(probe.getNextNode(car, 1), nullptr);
    EXPECT_EQ(probe.getNextNode(car, 1)->id(), 2);
    EXPECT_EQ(probe.getNextNode(car, 0)->id(), 1);
    EXPECT_EQ(probe.getNextNode(car, 40), nullptr) << "past the road's end";

    // Four nodes ahead lies beyond the fork, so each walk has to choose a branch. The 2 in the
    // check below is the car's suid, not the path of the same number.
    for (int i = 0; i < 8; ++i) probe.getNextNode(car, 4);
    EXPECT_TRUE(road->roadPaths().getAutoSteerExceptionPath(2).empty()) << "no Steer goal: no memory written";
    // From here the walk remembers: the first one picks a branch and puts the other aside for this
    // car. If it took path 2, the memory holds 3, and the reverse.
    car->ai()->addGoal(eCarAIGoal::Steer, car);
    const GameRoadPathNode* through = probe.getNextNode(car, 4);
    ASSERT_NE(through, nullptr);
    const int32_t taken = through->pathId();
    EXPECT_EQ(road->roadPaths().getAutoSteerExceptionPath(2), std::vector<int32_t>{taken == 2 ? 3 : 2});
    // Choosing afresh with even odds, sixteen walks would agree with the first about once in
    // 65,000 tries, so agreement means the memory is being used.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(probe.getNextNode(car, 4)->pathId(), taken) << "kept to its branch";
}

struct LookAheadCase {
    float rate;      // speed ÷ top speed
    float maxSpeed;  // 0: no top speed, counted as full speed
    int32_t expected;
};

TEST_F(SteerTest, TheLookAheadFollowsTheShippedSpeedRatesAndIsOneForAnEmptyList) {
    TestCar* car = racingCar(false, 2);
    CarAIGoal probe;
    probe.initialize(car, {});
    // The shipped list, scanned from its last entry: see assets/Settings/GameSettings.json.
    const LookAheadCase cases[] = {
        {0.0f, 40.0f, 2}, {0.39f, 40.0f, 2}, {0.4f, 40.0f, 3}, {0.7f, 40.0f, 5},
        {1.0f, 40.0f, 5}, {1.5f, 40.0f, 5}, {0.5f, 0.0f, 5},
    };
    for (const LookAheadCase& c : cases) {
        // With a top speed of 0 the rate can't be formed, so the car is given a real speed, 0.5 ×
        // 40 = 20, and the expected 5 is the full-speed entry and not the result of a standing
        // car.
        setSpeed(car, c.rate * (c.maxSpeed > 0.0f ? c.maxSpeed : 40.0f), c.maxSpeed);
        EXPECT_EQ(probe.getSteerGoalNextNodeOffset(), c.expected) << "rate " << c.rate << " top " << c.maxSpeed;
    }
    GameSettings settings = GameSettings::instance();
    // Works on a copy that is then installed, so the list read by the goal is empty as a whole.
    // The fallback of 1 still makes the walk look at a node ahead of the car.
    settings.m_carAI.goal.steer.nextNodeOffsets.clear();
    GameSettings::setInstance(settings);
    setSpeed(car, 20.0f, 40.0f);
    EXPECT_EQ(probe.getSteerGoalNextNodeOffset(), 1);
}

// ---- the steering step

TEST_F(SteerTest, FarFromAItAimsAtAsLanePointAndAtAAtBs) {
    GameRoadPathTool* road = loadRoad(straight(30));
    ASSERT_NE(road, nullptr);
    TestCar* car = carOn(false, 2, 1, {100, 11, 0});
    car->changeLanePosition(2.5f, true);
    CarAISteerGoal* goal = steerOf(car);
    ASSERT_NE(goal, nullptr);
    // Set before the look-ahead is asked for, because that depends on the speed. Standing still
    // gives 2 with the shipped list, so A is node 3.
    setSpeed(car, 0.0f, 40.0f);
    const int32_t k = goal->getSteerGoalNextNodeOffset();
    const int32_t b = GameSettings::instance().carAI().goal.steer.next2LinkedCount;
    const GameRoadPathNode* nodeA = road->findNode(1 + k);
    const GameRoadPathNode* nodeB = road->findNode(1 + k + b);
    const Vector3 p1 = nodeA->getPosition(2.5f, Dir::Forward);
    const Vector3 p2 = nodeB->getPosition(2.5f, Dir::Forward);
    EXPECT_FLOAT_EQ(p1.x, 102.5f) << "the lane point lies to the right";

    // The aim moves from A to B over the last 20 units, by 1 − distance ÷ 20 and never below 0: at
    // 25 and 20 it is A, at 10 half way, at 0 it is B. The distance runs to the lane point; from
    // the node itself the last case would still be 2.5 away and miss B.
    car->transform()->setPosition(p1 - Vector3(0, 0, 25));
    goal->fixedUpdate();
    EXPECT_EQ(car->ai()->steerGoalNextNodeOffset(), k);
    EXPECT_NEAR(glm::length(goal->target() - p1), 0.0f, 1e-4f) << "25 from A";
    car->transform()->setPosition(p1 - Vector3(0, 0, 20));
    goal->fixedUpdate();
    EXPECT_NEAR(glm::length(goal->target() - p1), 0.0f, 1e-4f) << "20 from A";
    car->transform()->setPosition(p1 - Vector3(0, 0, 10));
    goal->fixedUpdate();
    EXPECT_NEAR(glm::length(goal->target() - (p1 + (p2 - p1) * 0.5f)), 0.0f, 1e-3f) << "half way at 10";
    car->transform()->setPosition(p1);
    goal->fixedUpdate();
    EXPECT_NEAR(glm::length(goal->target() - p2), 0.0f, 1e-4f) << "at A";
}

// One facing of the car against a straight road, with the steer and brake expected after a single
// fixedUpdate().
struct BehindCase {
    float yawDegrees;  // the car against the road (+z)
    float velMag;
    float steer;       // the expected steer (NaN: side × steerForce)
    float brake;
};

// The brake is the speed times how squarely the target lies behind, at most 0.5. At 170 degrees
// that factor is cos 10° = 0.985, so a speed of 0.3 gives about 0.295, while 2 would give 1.97 and
// is capped.
TEST_F(SteerTest, ATargetBehindGivesFullLockAndABrakeByTheSpeedCappedOneAheadNoBrake) {
    GameRoadPathTool* road = loadRoad(straight(30));
    ASSERT_NE(road, nullptr);
    const BehindCase cases[] = {
        {-170.0f, 0.3f, 1.0f, 0.3f * 0.985f},  // facing back, the road on the car's right:
        {-170.0f, 2.0f, 1.0f, 0.5f},           // full right lock
        {170.0f, 0.3f, -1.0f, 0.3f * 0.985f},  // on its left: full left lock
        {170.0f, 40.0f, -1.0f, 0.5f},
        {10.0f, 40.0f, NAN, 0.0f},             // ahead, pointing right of the road: no brake
    };
    for (const BehindCase& c : cases) {
        TestCar* car = carOn(false, 2, 5, road->findNode(5)->position() + Vector3(0, 1, 0));
        CarAISteerGoal* goal = steerOf(car);
        yaw(car, c.yawDegrees);
        car->kart()->velMag = c.velMag;
        goal->fixedUpdate();
        RacingCarInput* input = dynamic_cast<RacingCarInput*>(car->input());
        // NaN equals nothing, itself included, so the marker has to be tested with isnan and not
        // by comparison.
        if (std::isnan(c.steer)) {
            EXPECT_LT(goal->targetSteer(), 0.0f) << "back to the left, in proportion";
            EXPECT_GT(goal->targetSteer(), -1.0f);
        } else {
            EXPECT_FLOAT_EQ(goal->targetSteer(), c.steer) << c.yawDegrees;
        }
        // The goal passes its steer on to the input unchanged, and the input is what drives the
        // car.
        EXPECT_FLOAT_EQ(input->steer(), goal->targetSteer());
        EXPECT_NEAR(input->targetBrake, c.brake, 0.01f) << c.yawDegrees << " at " << c.velMag;
        // The next case makes a car with the same suid on the same spot, so this one has to be
        // gone first.
        engine::destroy(car->gameObject());
        frame(dt());
    }
}

TEST_F(SteerTest, ADriftStartsAboveItsThresholdAndHoldsUntilTheValueFallsBelowTheEnd) {
    GameRoadPathTool* road = loadRoad(straight(40));
    ASSERT_NE(road, nullptr);
    TestCar* car = carOn(true, 1, 5, road->findNode(5)->position() + Vector3(0, 1, 0));
    CarAISteerGoal* goal = steerOf(car);
    EXPECT_FLOAT_EQ(goal->startThreshold(), 1.0f) << "the player's car: always perfect";
    EXPECT_FLOAT_EQ(goal->endThreshold(), 0.2f);
    yaw(car, -30.0f);
    // Puts the car back on the same spot and node each time, so the angle to the target stays
    // fixed and the drift value changes with the speed alone.
    const auto at = [&](float speed) {
        car->transform()->setPosition(road->findNode(5)->position() + Vector3(0, 1, 0));
        dynamic_cast<RacingCarInput*>(car->input())->resetCurrentNodeId(5);
        car->kart()->rb->setVelocity(Vector3(0, 0, speed));
        goal->fixedUpdate();
        return goal->driftValue();
    };
    // The angle fixed, the value scales with the speed (below the cap): find its unit.
    const float unit = at(50.0f);  // factor 1
    // A very small unit would need extreme speeds: at 0.6 the value 1.05 already takes 50 × 1.05 ÷
    // 0.6 = 87.5. A unit above 1 would start the drift during the measurement and spoil the first
    // check below.
    ASSERT_GT(unit, 0.6f);
    const auto speedFor = [&](float value) { return 50.0f * value / unit; };
    // The order of these calls is the test, as the state carries over from one to the next. 0.9 is
    // tried before and after the drift and starts nothing, whereas the lower 0.5 and 0.21 hold a
    // drift already running.
    at(speedFor(0.9f));
    EXPECT_FALSE(goal->isDrifting()) << "0.9: below the start";
    at(speedFor(1.05f));
    EXPECT_TRUE(goal->isDrifting()) << "1.05: started";
    at(speedFor(0.5f));
    EXPECT_TRUE(goal->isDrifting()) << "0.5: held";
    at(speedFor(0.21f));
    EXPECT_TRUE(goal->isDrifting()) << "0.21: held";
    at(speedFor(0.19f));
    EXPECT_FALSE(goal->isDrifting()) << "0.19: ended";
    at(speedFor(0.9f));
    EXPECT_FALSE(goal->isDrifting()) << "not started again below the start";
}

TEST_F(SteerTest, ThresholdsAreDrawnOnceByTheDifficultyWeightsAndThePlayersIsAlwaysPerfect) {
    // Row 1: perfect 0.2, early 0.5, late 0.3.
    const auto& steer = GameSettings::instance().carAI().goal.steer;
    engine::Random::seed(5);
    // Floats can serve as keys here because the goal hands back the settings' own values without
    // arithmetic. The three thresholds must differ, or their counts would merge.
    std::map<float, int> drawn;
    TestCar* car = racingCar(false, 2);
    for (int i = 0; i < 600; ++i) {
        // A goal keeps the threshold it drew, so each sample needs a new one. Over 600 draws the
        // spread is about 0.02 at most, against a tolerance of 0.05.
        car->ai()->removeGoal(eCarAIGoal::Steer);
        ++drawn[steerOf(car)->startThreshold()];
    }
    EXPECT_NEAR(drawn[steer.driftStartPerfectThreshold] / 600.0, 0.2, 0.05);
    EXPECT_NEAR(drawn[steer.driftStartEarlyThreshold] / 600.0, 0.5, 0.05);
    EXPECT_NEAR(drawn[steer.driftStartLateThreshold] / 600.0, 0.3, 0.05);
    // Adding the goal also writes the kart's drift angle limit, a side effect outside the goal
    // itself.
    EXPECT_FLOAT_EQ(car->kart()->maxDriftAngle, steer.maxDriftAngle);
    TestCar* player = racingCar(true, 1);
    for (int i = 0; i < 50; ++i) {
        player->ai()->removeGoal(eCarAIGoal::Steer);
        EXPECT_FLOAT_EQ(steerOf(player)->startThreshold(), steer.driftStartPerfectThreshold);
    }
}

TEST_F(SteerTest, TheLaneIsCarriedOverWhereTheLaneCountChangesButNotDuringTheWait) {
    // Nodes 1 to 6 with two lanes, 7 on with one: lane positions map to the centre line.
    race_tests::TestGraph g = straight(20);
    // The lane count is changed in the graph's data before it is loaded, so the road is built with
    // the narrower part from the start.
    for (auto& node : g.file.m_roadPaths.m_nodes) {
        if (node.m_id >= 7) node.m_maxLane = 1;
    }
    GameRoadPathTool* road = loadRoad(g);
    ASSERT_NE(road, nullptr);
    TestCar* car = carOn(false, 2, 6, road->findNode(6)->position() + Vector3(0, 1, 0));
    CarAISteerGoal* goal = steerOf(car);
    setSpeed(car, 0.0f, 40.0f);
    const int32_t k = goal->getSteerGoalNextNodeOffset();
    ASSERT_GE(6 + k, 7) << "A must lie on the one-lane part";

    // A lane change starts a wait during which another is refused. The goal runs into it at once
    // and so has to leave the lane at 4 although A already lies on the one-lane part.
    car->changeLanePosition(4.0f, true);
    ASSERT_GT(car->changeLaneWaitTime(), 0.0f);
    goal->fixedUpdate();
    EXPECT_FLOAT_EQ(car->lanePosition(), 4.0f) << "refused during the wait";
    steps(60);  // the wait runs out
    ASSERT_LE(car->changeLaneWaitTime(), 0.0f);
    // The 60 steps ran the simulation, so node and speed may have moved on. Both are put back so
    // that the look-ahead, and with it A, is the same as before the wait.
    dynamic_cast<RacingCarInput*>(car->input())->resetCurrentNodeId(6);
    setSpeed(car, 0.0f, 40.0f);
    goal->fixedUpdate();
    // The lane is converted between the car's node 6 and A, node 8 with a look-ahead of 2. The
    // literal 0 checked below keeps this from only comparing the helper with itself.
    const float expected = GameRoadHelper::changeLanePosition(4.0f, *road->findNode(6), *road->findNode(6 + k), Dir::Forward);
    EXPECT_FLOAT_EQ(car->lanePosition(), expected);
    EXPECT_FLOAT_EQ(expected, 0.0f);
    EXPECT_NEAR(goal->target().x, 100.0f, 1e-4f) << "aimed on the new layout";
}

TEST_F(SteerTest, WithoutANodeTheTargetsStayButTheLookAheadIsStored) {
    GameRoadPathTool* road = loadRoad(straight(10));
    ASSERT_NE(road, nullptr);
    TestCar* car = carOn(false, 2, 0, {300, 11, 300});
    CarAISteerGoal* goal = steerOf(car);
    auto* input = dynamic_cast<RacingCarInput*>(car->input());
    // Values the goal would hardly arrive at by itself, so finding them afterwards shows that the
    // step wrote neither steer nor brake.
    input->setTargetSteer(0.3f);
    input->setTargetBrake(0.2f);
    // An impossible look-ahead, so the check below can tell a freshly stored value from one left
    // over.
    car->ai()->setSteerGoalNextNodeOffset(-5);
    setSpeed(car, 0.0f, 40.0f);
    goal->fixedUpdate();
    EXPECT_FLOAT_EQ(input->steer(), 0.3f);
    EXPECT_FLOAT_EQ(input->targetBrake, 0.2f);
    EXPECT_FALSE(goal->isDrifting());
    EXPECT_EQ(car->ai()->steerGoalNextNodeOffset(), goal->getSteerGoalNextNodeOffset());
    // A node whose A or B lies past the road's end: the same.
    input->resetCurrentNodeId(9);
    goal->fixedUpdate();
    EXPECT_FLOAT_EQ(input->steer(), 0.3f);
    // The goal's text shows its own steer, still 0, not the 0.3 that was written straight to the
    // input.
    EXPECT_EQ(goal->toString(), "steer 0");
}

TEST_F(SteerTest, ThePlayersCarSkipsPutAsideBranchesInItsNodeSearchOnlyWhileASteerGoalDrivesIt) {
    // Past the fork at node 3, node 4 (path 2) and node 7 (path 3) share a cell; node 7 lies
    // nearer its centre.
    race_tests::TestGraph g;
    using race_tests::makeNode;
    g.node(makeNode(1, {105, kRoadY, 0}, 1, {2}, {}))
        .node(makeNode(2, {105, kRoadY, 5}, 1, {3}, {1}))
        .node(makeNode(3, {105, kRoadY, 9}, 1, {4, 7}, {2}))
        .node(makeNode(4, {101, kRoadY, 15}, 2, {}, {3}))
        .node(makeNode(7, {104, kRoadY, 15}, 3, {}, {3}))
        .path(race_tests::makePath(1, 1, 3, {2, 3}, {}))
        .path(race_tests::makePath(2, 4, 4, {}, {1}))
        .path(race_tests::makePath(3, 7, 7, {}, {1}));
    // The cells group the nodes by position, so they are built after the last node has been added
    // and before the road is loaded.
    withCells(g);
    GameRoadPathTool* road = loadRoad(g);
    ASSERT_NE(road, nullptr);
    struct Case {
        bool player;
        bool steerGoal;
        int32_t expected;
    };
    int32_t suid = 20;
    // Path 3 is put aside in all three cases. The player without a Steer goal still lands on its
    // node 7; with the goal the search skips it and takes node 4, as it does for a computer's car
    // even without the goal.
    for (const Case& c : {Case{true, false, 7}, Case{true, true, 4}, Case{false, false, 4}}) {
        // The memory of branches is kept per suid, so each case gets a number of its own and
        // starts without entries from the one before.
        ++suid;
        road->roadPaths().addAutoSteerExceptionPath(suid, 3);
        // At x 102.5 the car is 1.5 from both nodes, at 101 and 104, so its own distance to them
        // does not favour either.
        TestCar* car = carOn(c.player, suid, 0, {102.5f, 11, 15});
        // The goal has to be there before the input is updated, because it is the node search in
        // that update that asks for it.
        if (c.steerGoal) steerOf(car);
        car->input()->updateInput();
        ASSERT_NE(car->input()->currentNode(), nullptr);
        EXPECT_EQ(car->input()->currentNodeId(), c.expected) << (c.player ? "player" : "computer") << (c.steerGoal ? " with a steer goal" : "");
    }
}

TEST_F(SteerTest, OnTheBendTheCarIsSteeredIntoTheTurn) {
    GameRoadPathTool* road = loadRoad(bend());
    ASSERT_NE(road, nullptr);
    TestCar* car = carOn(false, 2, 6, road->findNode(6)->position() + Vector3(0, 1, 0));
    CarAISteerGoal* goal = steerOf(car);
    // A quarter of the top speed lies below the 0.4 at which the shipped list moves on to 3, so
    // the look-ahead is 2 and the car on node 6 aims from node 8 onward, where the road has to
    // pull it to the right.
    setSpeed(car, 10.0f, 40.0f);
    goal->fixedUpdate();
    EXPECT_GT(goal->targetSteer(), 0.0f) << "the bend turns right";
    EXPECT_FLOAT_EQ(dynamic_cast<RacingCarInput*>(car->input())->targetBrake, 0.0f);
}

}  // namespace
}  // namespace ai_tests
