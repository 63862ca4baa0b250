// Lanes, fork steps with the branch memory, and the start and finish of each direction.
#include "tests/race/RoadTestGraphs.h"

#include "race/track/GameRoadHelper.h"
#include "race/track/IRoadStartCar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

#include <set>

namespace race_tests {
namespace {

using Dir = eRoadDrivingDirection;

// Checks three parts of the road code against small handwritten graphs: the arithmetic that turns
// a lane number into a signed sideways distance, the walk from node to node through forks, and the
// start and finish of both driving directions. RoadTest::load writes a graph out as text, reads it
// back and makes it the current road. Fork walks share state through that road, which holds a
// per-car list of remembered path ids, so the order of walks within a test matters. The start
// placement tests pass in a FakeCar and read back what the helper did to it.
class LaneTest : public RoadTest {};

TEST_F(LaneTest, LanePositionsForOneToFourLanesAndTheBackwardSign) {
    struct Case {
        int32_t lane;
        int32_t maxLane;
        float forward;  // × half width 8
    };
    // The distance is measured to the right of travel, so it changes sign with the direction while
    // the lane stays on the same side of the road. Lane 1 of 4 at half width 8 is -0.75 * 8 = -6
    // Forward and +6 Backward. Lane 0 gives the centre, 0, for every count listed with it.
    const Case cases[] = {
        {0, 1, 0.0f},   {1, 1, 0.0f},  {3, 1, 0.0f},                                  // one lane
        {0, 2, 0.0f},   {1, 2, -0.5f}, {2, 2, 0.5f},  {3, 2, 0.5f},                   // lane 3 of two: lane 2
        {1, 3, -0.5f},  {2, 3, 0.5f},  {3, 3, 0.0f},  {0, 3, 0.0f},                   // lane 3 of three: 0
        {1, 4, -0.75f}, {2, 4, -0.25f}, {3, 4, 0.25f}, {4, 4, 0.75f}, {5, 4, 0.75f},  // lane 5 of four: lane 4
        {0, 4, 0.0f},   {2, 5, 0.0f},  {1, 0, 0.0f},                                  // other counts
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GameRoadHelper::getLanePosition(c.lane, c.maxLane, 8.0f, Dir::Forward), c.forward * 8.0f)
            << "lane " << c.lane << " of " << c.maxLane;
        EXPECT_FLOAT_EQ(GameRoadHelper::getLanePosition(c.lane, c.maxLane, 8.0f, Dir::Backward), -c.forward * 8.0f)
            << "lane " << c.lane << " of " << c.maxLane << " Backward";
    }
    // Half width 10 differs from the 8 used above, so -0.75 * 10 = -7.5 can come out only if the
    // node's own width is read.
    const GameRoadPathNode node = makeNode(1, {}, 1, {}, {}, 4, 10.0f);
    EXPECT_FLOAT_EQ(GameRoadHelper::getLanePosition(1, node, Dir::Forward), -7.5f) << "the node's count and width";
}

TEST_F(LaneTest, WhereTheLaneCountChangesTheNextLaneComesFromTheTwoCountsAlone) {
    struct Case {
        int32_t current;
        int32_t next;
        int32_t lane;  // on the next node; -1: unchanged
    };
    // An entry such as {2, 4, 2} reads: from two lanes to four, take lane 2 of the four, which is
    // -0.25 * 8 = -2 Forward and +2 Backward. Lane 0, and next counts of one or five, expect the
    // centre.
    const Case cases[] = {
        {2, 2, -1}, {4, 2, 2}, {2, 4, 2}, {1, 3, 1}, {3, 1, 1}, {1, 2, 1}, {3, 2, 1}, {4, 3, 3},
        {2, 3, 2},  {3, 4, 3}, {1, 4, 1}, {5, 2, 0}, {5, 1, 1}, {2, 5, 0}, {4, 1, 1},
    };
    for (const Case& c : cases) {
        const GameRoadPathNode cur = makeNode(1, {}, 1, {}, {}, c.current, 8.0f);
        const GameRoadPathNode next = makeNode(2, {}, 1, {}, {}, c.next, 8.0f);
        for (const Dir dir : {Dir::Forward, Dir::Backward}) {
            // No lane at half width 8 lies at 3.25, so an unchanged position cannot be mistaken
            // for a recomputed one. The expected value goes through getLanePosition, so this test
            // relies on the lane table checked before it.
            const float expected = c.lane < 0 ? 3.25f : GameRoadHelper::getLanePosition(c.lane, next, dir);
            EXPECT_FLOAT_EQ(GameRoadHelper::changeLanePosition(3.25f, cur, next, dir), expected)
                << c.current << " to " << c.next << " lanes";
        }
    }
}

TEST_F(LaneTest, TheLanePositionOfAPointIsItsSignedXzDistanceFromTheLink) {
    struct Case {
        engine::Vector3 a, b, c;
        float distance;
    };
    // Positive is to the right when looking from a to b. In the last case there is no direction to
    // take a side from, so the plain length is expected: the offset (3, 4) gives 5.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 10}, {3, 0, 5}, 3.0f},     // right of +z
        {{0, 0, 0}, {0, 0, 10}, {-3, 7, 5}, -3.0f},   // left; height ignored
        {{0, 0, 0}, {10, 0, 0}, {5, 0, 2}, -2.0f},    // +z is left of +x
        {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, 0.0f},    // on the line beyond B
        {{1, 0, 1}, {1, 0, 1}, {4, 0, 5}, 5.0f},      // A = B: the distance from A
    };
    for (const Case& c : cases) EXPECT_NEAR(GameRoadHelper::calcLanePosition(c.a, c.b, c.c), c.distance, 1e-5f);
    // Right of +z is +x, so a lane position of 2 moves x from 1 to 3 and leaves the height alone.
    EXPECT_EQ(GameRoadHelper::getPosition({1, 2, 3}, 2.0f, {0, 0, 1}), engine::Vector3(3, 2, 3));
}

TEST_F(LaneTest, TheLaneOfAPointBesideANode) {
    GameRoadPathTool& road = load(twoPathsInARow());
    const GameRoadPathNode* node = road.findNode(2);  // at (15, 0, 10), travel along +z
    struct Case {
        engine::Vector3 point;
        int32_t forward;
        int32_t backward;
    };
    // A lane number names a side of the road, not a side of the driver: lane 2 lies at +x here for
    // both directions, because getLanePosition flips its sign for Backward. A point nearly in line
    // with the road gets 0; for (15.5, 0, 0) the offset is (0.5, -10) and |cos| is about 0.999.
    const Case cases[] = {
        {{25, 0, 10}, 2, 2},    // right of Forward, left of Backward: lane 2 either way
        {{5, 0, 10}, 1, 1},     // left of Forward, right of Backward
        {{15, 0, 500}, 0, 0},   // straight ahead at any distance
        {{15.5f, 0, 0}, 0, 0},  // behind, |cos| above 0.9
        {{15, 0, 10}, 1, 2},    // on the node: left
    };
    for (const Case& c : cases) {
        EXPECT_EQ(node->findLane(c.point, Dir::Forward), c.forward) << c.point.x << ", " << c.point.z;
        EXPECT_EQ(node->findLane(c.point, Dir::Backward), c.backward) << c.point.x << ", " << c.point.z;
    }
}

class ForkTest : public RoadTest {};

TEST_F(ForkTest, AForkWhoseEveryBranchIsRememberedEndsTheWalkButASingleSuccessorIsAlwaysTaken) {
    GameRoadPathTool& road = load(forkAndMerge());
    // The first argument is the car's suid and has nothing to do with node 7 further down. Paths 2
    // and 3 close both branches at node 2, and path 4 is the one that follows the single link out
    // of node 4.
    road.roadPaths().addAutoSteerExceptionPath(7, 2);
    road.roadPaths().addAutoSteerExceptionPath(7, 3);
    road.roadPaths().addAutoSteerExceptionPath(7, 4);
    GameRoadPathNode::LinkedNodeFindData find{7, 1, Dir::Forward, false, true};
    EXPECT_EQ(road.findNode(2)->getLinkedNext(find), nullptr);
    // The flag reports that a fork was met, even when the walk ends there without a node.
    EXPECT_TRUE(find.isExistCrossing);
    // Cleared by hand so that the later check shows what getNext alone does to it.
    find.isExistCrossing = false;
    EXPECT_EQ(road.findNode(4)->getNext(find)->id(), 7) << "a single successor whatever the memory";
    EXPECT_FALSE(find.isExistCrossing);
    // The three paths are still remembered at this point; with the switch off the same fork yields
    // a node again.
    find.isAddAutoSteerExceptionPath = false;
    EXPECT_NE(road.findNode(2)->getLinkedNext(find), nullptr) << "the memory is read only when asked";
}

TEST_F(ForkTest, TwoWalksThroughTheSameForkMayTakeDifferentBranchesAndWriteNoMemoryUnlessAsked) {
    GameRoadPathTool& road = load(forkAndMerge());
    // A fixed seed makes the 64 draws repeatable, so the test cannot pass on one run and fail on
    // the next.
    engine::Random::seed(11);
    std::set<int32_t> reached;
    for (int i = 0; i < 64; ++i) {
        // The second value is the number of steps: two steps from node 1 go through node 2 to node
        // 3 or node 5.
        GameRoadPathNode::LinkedNodeFindData find{3, 2, Dir::Forward, false, false};
        const GameRoadPathNode* node = road.findNode(1)->getLinkedNext(find);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(find.isExistCrossing);
        reached.insert(node->id());
    }
    // Equality demands that both branches came up and that no walk ended elsewhere.
    EXPECT_EQ(reached, (std::set<int32_t>{3, 5}));
    EXPECT_TRUE(road.roadPaths().getAutoSteerExceptionPath(3).empty());
}

TEST_F(ForkTest, AWalkThatAsksRemembersTheBranchNotTakenAndKeepsToItsBranchAfterwards) {
    GameRoadPathTool& road = load(forkAndMerge());
    GameRoadPathNode::LinkedNodeFindData find{4, 3, Dir::Forward, false, true};
    const GameRoadPathNode* first = road.findNode(1)->getLinkedNext(find);
    ASSERT_NE(first, nullptr);
    const int32_t taken = first->pathId();
    // Either branch may be drawn first, so the expectations are built from the one taken and no
    // seed is needed.
    const int32_t other = taken == 2 ? 3 : 2;
    // Path 1 also leads into the branch taken, but as the path the walk started on it is not
    // remembered, which leaves one entry.
    EXPECT_EQ(road.roadPaths().getAutoSteerExceptionPath(4), std::vector<int32_t>{other});
    // With the other branch remembered, the fork has one open choice left, so all the repeats must
    // agree with the first walk.
    for (int i = 0; i < 16; ++i) {
        GameRoadPathNode::LinkedNodeFindData again{4, 2, Dir::Forward, false, true};
        EXPECT_EQ(road.findNode(1)->getLinkedNext(again)->pathId(), taken);
    }
    GameRoadPathNode::LinkedNodeFindData noCar{0, 2, Dir::Forward, false, true};
    road.findNode(1)->getLinkedNext(noCar);
    EXPECT_TRUE(road.roadPaths().getAutoSteerExceptionPath(0).empty()) << "suid 0 has no memory";
}

TEST_F(ForkTest, EnteringAPathAtAForkRemembersThePathsAroundItsEntryButNotTheStartingPath) {
    // Node 2 (path 1) forks into path 2 and path 3; paths 5 and 1 lead into path 2, paths 6
    // and 1 into path 5; path 6 leads into paths 5 and 7.
    TestGraph g;
    g.node(makeNode(1, {10, 0, 10}, 1, {2}, {}))
        .node(makeNode(2, {10, 0, 20}, 1, {3, 4}, {1}))
        .node(makeNode(3, {10, 0, 30}, 2, {}, {2, 5}))
        .node(makeNode(4, {20, 0, 30}, 3, {}, {2}))
        .node(makeNode(5, {0, 0, 20}, 5, {3}, {6}))
        .node(makeNode(6, {0, 0, 10}, 6, {5}, {}))
        .node(makeNode(7, {0, 0, 40}, 7, {}, {}))
        .path(makePath(1, 1, 2, {2, 3}, {}))
        .path(makePath(2, 3, 3, {}, {1, 5}))
        .path(makePath(3, 4, 4, {}, {1}))
        .path(makePath(5, 5, 5, {2}, {6, 1}))
        .path(makePath(6, 6, 6, {5, 7}, {}))
        .path(makePath(7, 7, 7, {}, {}));
    bool sawPathTwo = false;
    // The branch is drawn at random, so seeds are tried until one leads into path 2. The graph is
    // loaded again for every seed, because a walk into path 3 writes memory of its own that would
    // spoil the next attempt.
    for (uint64_t seed = 1; seed < 40 && !sawPathTwo; ++seed) {
        GameRoadPathTool& road = load(g);
        engine::Random::seed(seed);
        GameRoadPathNode::LinkedNodeFindData find{9, 1, Dir::Forward, false, true};
        if (road.findNode(2)->getLinkedNext(find)->id() != 3) continue;
        sawPathTwo = true;
        // 3: the branch not taken; 5: before path 2; 6: before 5; 7: after 6; path 1 (the
        // starting path, also before 5) neither.
        EXPECT_EQ(road.roadPaths().getAutoSteerExceptionPath(9), (std::vector<int32_t>{3, 5, 6, 7}));
    }
    // Without this the test would pass with nothing checked if no seed led into path 2.
    EXPECT_TRUE(sawPathTwo);
}

TEST_F(ForkTest, EnteringAPathNeverRemembersThatPathEvenWhereTheWalkAroundItsEntryComesBackToIt) {
    // Node 2 (path 1) forks into path 2 (nodes 3, 4) and path 3; path 5 leads into path 2, path
    // 6 into paths 5 and 2: walking back from path 2's entry through 5 and 6 comes back to 2.
    TestGraph g;
    g.node(makeNode(1, {10, 0, 10}, 1, {2}, {}))
        .node(makeNode(2, {10, 0, 20}, 1, {3, 5}, {1}))
        .node(makeNode(3, {10, 0, 30}, 2, {4}, {2, 6, 7}))
        .node(makeNode(4, {10, 0, 40}, 2, {}, {3}))
        .node(makeNode(5, {20, 0, 30}, 3, {}, {2}))
        .node(makeNode(6, {0, 0, 20}, 5, {3}, {7}))
        .node(makeNode(7, {0, 0, 10}, 6, {6, 3}, {}))
        .path(makePath(1, 1, 2, {2, 3}, {}))
        .path(makePath(2, 3, 4, {}, {1, 5, 6}))
        .path(makePath(3, 5, 5, {}, {1}))
        .path(makePath(5, 6, 6, {2}, {6}))
        .path(makePath(6, 7, 7, {5, 2}, {}));
    bool sawPathTwo = false;
    for (uint64_t seed = 1; seed < 40 && !sawPathTwo; ++seed) {
        GameRoadPathTool& road = load(g);
        engine::Random::seed(seed);
        GameRoadPathNode::LinkedNodeFindData find{9, 1, Dir::Forward, false, true};
        // A walk into path 3 says nothing about the entry of path 2, so that seed is skipped.
        if (road.findNode(2)->getLinkedNext(find)->id() != 3) continue;
        sawPathTwo = true;
        // Path 6 is found both directly before path 2 and before path 5, yet is listed once.
        EXPECT_EQ(road.roadPaths().getAutoSteerExceptionPath(9), (std::vector<int32_t>{3, 5, 6}))
            << "path 2, the one entered, stays open (the node search keeps finding the car on it)";
    }
    EXPECT_TRUE(sawPathTwo);
}

class StartFinishTest : public RoadTest {};

// A car that records what the start placement asks of it.
class FakeCar : public IRoadStartCar {
public:
    // The car keeps a plain pointer to the object and does not destroy it.
    explicit FakeCar(Dir dir) : m_dir(dir), m_object(engine::GameObject::create("Car")) {}

    Dir roadDrivingDirection() const override { return m_dir; }
    // Stores the value without moving the object; the position takes effect in setNodeTransform,
    // so the lane has to be set before the node.
    void changeLanePosition(float lanePosition, bool isForce) override {
        m_lanePosition = lanePosition;
        m_isForced = isForce;
        ++m_laneCalls;
    }
    // Uses whatever lane position is stored at this moment. Called before changeLanePosition it
    // would put the car on the centre line, at x = 15 instead of 18 for the Forward case below.
    void setNodeTransform(const GameRoadPathNode& node, const engine::Vector3& positionOffset) override {
        m_object->transform()->setPosition(node.getPosition(m_lanePosition, m_dir) + positionOffset);
    }
    engine::Transform* transform() override { return m_object->transform(); }

    Dir m_dir;
    engine::GameObject* m_object;
    float m_lanePosition = 0.0f;
    // Starts as true so that a later false proves the helper passed false, not that the call was
    // left out.
    bool m_isForced = true;
    int m_laneCalls = 0;
};

TEST_F(StartFinishTest, EachDirectionReadsItsOwnPosesAndNodes) {
    // One record serves both directions: Backward swaps the roles, so its start is the pose named
    // Finish and node 5.
    GameRoadStartFinish sf = startFinish(2, 5);
    GameRoadPathTool& forward = load(twoPathsInARow(), sf, Dir::Forward);
    EXPECT_EQ(forward.getStart(Dir::Forward).name, "Start");
    EXPECT_EQ(forward.getFinish(Dir::Forward).name, "Finish");
    EXPECT_EQ(forward.getStart(Dir::Backward).name, "Finish");
    EXPECT_EQ(forward.getFinish(Dir::Backward).name, "Start");
    EXPECT_EQ(forward.getStartNode(Dir::Forward)->id(), 2);
    EXPECT_EQ(forward.getFinishNode(Dir::Forward)->id(), 5);
    EXPECT_EQ(forward.getStartNode(Dir::Backward)->id(), 5);
    EXPECT_EQ(forward.getFinishNode(Dir::Backward)->id(), 2);
    // Without an argument the direction given at load decides, which is why the same record is
    // loaded again as Backward below.
    EXPECT_EQ(forward.startNode()->id(), 2);
    GameRoadPathTool& backward = load(twoPathsInARow(), sf, Dir::Backward);
    EXPECT_EQ(backward.startNode()->id(), 5);
    EXPECT_EQ(backward.finishNode()->id(), 2);
    EXPECT_EQ(load(twoPathsInARow(), startFinish(0, 5)).getStartNode(Dir::Forward), nullptr) << "id 0: none";
}

TEST_F(StartFinishTest, TheFinishLineIsPlacedAtTheDirectionsFinishPose) {
    std::vector<std::pair<std::string, Dir>> placed;
    // The loader holds a reference to the local list. RoadTest::TearDown resets it to null, so a
    // later test's load cannot write to a list that is gone.
    GameRoadStartFinish::setRaceFinishLoader(
        [&](const LocalTransform& pose, Dir dir) { placed.emplace_back(pose.name, dir); });
    load(twoPathsInARow(), startFinish(2, 5), Dir::Forward);
    load(twoPathsInARow(), startFinish(2, 5), Dir::Backward);
    // Comparing the whole list also shows that a load places the finish line exactly once.
    EXPECT_EQ(placed, (std::vector<std::pair<std::string, Dir>>{{"Finish", Dir::Forward}, {"Start", Dir::Backward}}));
}

TEST_F(StartFinishTest, ACarIsPutOnItsDirectionsStartNodeAtItsLaneAndMovedBackAlongTheRoad) {
    struct Case {
        Dir dir;
        engine::Vector3 position;
    };
    // Start node 2 at (15, 0, 10), finish node 5 at (15, 0, 25); lane position 3, offset 4.
    const Case cases[] = {{Dir::Forward, {18, 0.5f, 6}}, {Dir::Backward, {12, 0.5f, 29}}};
    for (const Case& c : cases) {
        load(twoPathsInARow(), startFinish(2, 5), c.dir);
        FakeCar car(c.dir);
        // The helper is not handed a road; it works on the current one, so the load has to come
        // first.
        GameRoadHelper::setStartNodeTransform(car, 3.0f, 4.0f);
        EXPECT_FALSE(car.m_isForced);
        const engine::Vector3 p = car.transform()->position();
        EXPECT_NEAR(p.x, c.position.x, 1e-5f);
        EXPECT_NEAR(p.y, c.position.y, 1e-5f);
        EXPECT_NEAR(p.z, c.position.z, 1e-5f);
    }
}

TEST_F(StartFinishTest, AStartIdOfZeroOrUnknownLeavesTheCarWhereItIsWithAnError) {
    // 0 stands for no node, while 77 is an id that the graph, with nodes 1 to 6, does not contain.
    for (const int32_t startId : {0, 77}) {
        load(twoPathsInARow(), startFinish(startId, 5));
        FakeCar car(Dir::Forward);
        car.transform()->setPosition({1, 2, 3});
        // Drops what was logged so far, so the count of one below belongs to the placement call.
        clearLogs();
        GameRoadHelper::setStartNodeTransform(car, 3.0f, 4.0f);
        EXPECT_EQ(car.transform()->position(), engine::Vector3(1, 2, 3));
        // The node is looked up before the car is touched: not even the lane may change when it is
        // missing.
        EXPECT_EQ(car.m_laneCalls, 0);
        ASSERT_EQ(logsOf(engine::LogType::Error).size(), 1u);
        EXPECT_NE(logsOf(engine::LogType::Error)[0].find("start node " + std::to_string(startId)), std::string::npos);
    }
    GameRoadPathTool::clearInstance();
    FakeCar car(Dir::Forward);
    GameRoadHelper::setStartNodeTransform(car, 3.0f, 4.0f);
    // The log was not cleared after the last pass of the loop, so its one error and this new one
    // make two.
    EXPECT_EQ(logsOf(engine::LogType::Error).size(), 2u) << "no road graph";
}

TEST_F(StartFinishTest, TheStartAndFinishFileReadsItsKeysAndTheLocalTransformAppliesItsPose) {
    // The pieces join into one JSON text. The finish gives just a name, so this also covers a pose
    // whose other keys are absent.
    const auto sf = KorvaneHelper::JsonHelper::fromJson<GameRoadStartFinish>(
        R"({"start":{"name":"S","tag":"T","layer":3,"position":{"x":1,"y":2,"z":3},)"
        R"("rotation":{"x":0,"y":0.70710677,"z":0,"w":0.70710677},"localScale":{"x":20,"y":5,"z":1}},)"
        R"("finish":{"name":"F"},"startNodeId":7,"finishNodeId":9,"length":400})");
    ASSERT_TRUE(sf);
    EXPECT_EQ(sf->startNodeId, 7);
    EXPECT_EQ(sf->finishNodeId, 9);
    EXPECT_EQ(sf->length, 400);
    EXPECT_EQ(sf->finish.name, "F");
    // The rotation is a quarter turn about y (sine and cosine of 45 degrees), which carries +z
    // onto +x.
    const engine::Vector3 forward = sf->start.forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);

    engine::GameObject* object = engine::GameObject::create("Object");
    sf->start.apply(object);
    EXPECT_EQ(object->name(), "S");
    EXPECT_EQ(object->tag(), "T");
    EXPECT_EQ(object->layer(), 3);
    EXPECT_EQ(object->transform()->localScale(), engine::Vector3(20, 5, 1));
    // Reads the pose back from the object, which checks the position and rotation that apply
    // wrote.
    const LocalTransform back = LocalTransform::parse(*object);
    EXPECT_EQ(back.position, engine::Vector3(1, 2, 3));
    EXPECT_NEAR(back.rotation.y, 0.70710677f, 1e-6f);
}

}  // namespace
}  // namespace race_tests
