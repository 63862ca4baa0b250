// The road graph: the node grid's lookup by position, the directions at nodes and the nodes
// left to the finish.
#include "tests/race/RoadTestGraphs.h"

#include <cmath>
#include <limits>

namespace race_tests {
namespace {

using Dir = eRoadDrivingDirection;

// A query is answered from the nodes listed in the cell under the position. The tests take its
// rules in turn: the answer kept per car, the distance to the cell centre, the height band, the
// branches put aside and the edges of the grid.
class NodeGridTest : public RoadTest {};

TEST_F(NodeGridTest, ACarKeepsItsAnswerWhileItStaysInTheCellButOtherCarsAndUncachedQueriesSeeTheHeight) {
    // In the bridge graph node 2 is on the low road and node 5 on the bridge, both listed in the
    // cell that spans 50 to 60 in x and z.
    GameRoadPathTool& road = load(bridge());
    EXPECT_EQ(road.findNode({52, 0, 52}, 1, false)->id(), 2) << "below: the low road";
    EXPECT_EQ(road.findNode({58, 30, 58}, 1, false)->id(), 2) << "climbed within the cell: the first answer stays";
    EXPECT_EQ(road.findNode({58, 30, 58}, 2, false)->id(), 5) << "another car on the bridge";
    EXPECT_EQ(road.findNode({58, 30, 58}, -1, false)->id(), 5);
    EXPECT_EQ(road.findNode({58, 0, 58}, -1, false)->id(), 2) << "a suid below 0 is never cached";
    EXPECT_EQ(road.findNode({58, 0, 58}, 0, false)->id(), 2);
    EXPECT_EQ(road.findNode({58, 30, 58}, 0, false)->id(), 2) << "a suid of 0 is cached";
}

TEST_F(NodeGridTest, TheNodeNearestTheCellCentreWinsAndTheFirstOfEquals) {
    TestGraph g;
    g.node(makeNode(1, {52, 0, 55}, 1, {}, {}))   // 3 from the centre (55, 55)
        .node(makeNode(2, {58, 0, 55}, 1, {}, {}))  // 3 too
        .node(makeNode(3, {55, 0, 59}, 1, {}, {}))  // 4
        .path(makePath(1, 1, 3, {}, {}))
        .cell(55, {3, 2, 1});
    // The query at (51, 51) is closer to node 1 than to node 2, yet 2 wins: the distance counts
    // from the cell centre, and of two equals the one earlier in the cell's list is taken.
    // Swapping them in the list makes it node 1.
    EXPECT_EQ(load(g).findNode({51, 0, 51}, -1, false)->id(), 2);
    g.file.m_nodeSpace.m_cells[0].m_nodeIds = {3, 1, 2};
    EXPECT_EQ(load(g).findNode({51, 0, 51}, -1, false)->id(), 1);
}

TEST_F(NodeGridTest, TheHeightBandTakesANodeEighteenAboveButNotEighteenPointZeroOne) {
    struct Case {
        float nodeY;
        bool found;
    };
    // The band is inclusive on both sides. Roads that cross at least 24 apart stay outside each
    // other's band of 18, so a car on the lower one is not given the bridge.
    for (const Case c : {Case{18.0f, true}, Case{18.01f, false}, Case{-18.0f, true}, Case{-18.01f, false}}) {
        TestGraph g;
        g.node(makeNode(1, {55, c.nodeY, 55}, 1, {}, {})).path(makePath(1, 1, 1, {}, {})).cell(55, {1});
        EXPECT_EQ(load(g).findNode({55, 0, 55}, -1, false) != nullptr, c.found) << "node at y " << c.nodeY;
    }
}

TEST_F(NodeGridTest, ACarIsCheckedAgainstItsBranchesNotTakenOnlyWhenAskedAndNeverForSuidZero) {
    GameRoadPathTool& road = load(bridge());
    road.roadPaths().addAutoSteerExceptionPath(7, 1);
    // The entry for suid 0 is there to be ignored; without it the check for suid 0 further down
    // would prove nothing.
    road.roadPaths().addAutoSteerExceptionPath(0, 1);
    EXPECT_EQ(road.findNode({55, 0, 55}, 7, true), nullptr) << "the low road is put aside; the bridge is out of the band";
    EXPECT_EQ(road.findNode({55, 0, 55}, 8, true)->id(), 2);
    EXPECT_EQ(road.findNode({55, 0, 55}, 0, true)->id(), 2) << "no memory for suid 0";
    EXPECT_EQ(road.findNode({55, 0, 55}, -1, false)->id(), 2) << "unchecked";
}

TEST_F(NodeGridTest, ANullAnswerIsRecomputedOnTheNextQueryInTheCell) {
    GameRoadPathTool& road = load(bridge());
    // At y 100 both roads are out of the band. If the null were kept like a found node, the next
    // query in the same cell would also get nothing.
    EXPECT_EQ(road.findNode({55, 100, 55}, 3, false), nullptr);
    EXPECT_EQ(road.findNode({55, 30, 55}, 3, false)->id(), 5);
}

TEST_F(NodeGridTest, PositionsOffTheGridOnEverySideFindNothingInsteadOfACellOfAnotherRow) {
    TestGraph g;
    // Column 9 of row 0, column 0 of row 1 and column 0 of row 0: the cells an off-grid
    // position would alias by plain truncation.
    g.node(makeNode(1, {95, 0, 5}, 1, {}, {}))
        .node(makeNode(2, {5, 0, 15}, 1, {}, {}))
        .node(makeNode(3, {5, 0, 5}, 1, {}, {}))
        .node(makeNode(4, {95, 0, 95}, 1, {}, {}))
        .path(makePath(1, 1, 4, {}, {}))
        .cell(9, {1})
        .cell(10, {2})
        .cell(0, {3})
        .cell(99, {4});
    GameRoadPathTool& road = load(g);
    // NaN, infinity and 1e30 have no value as an integer, and converting them is undefined in C++,
    // so they have to be turned away before a cell index is computed.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        engine::Vector3 position;
        int32_t node;  // 0: none
    };
    const Case cases[] = {
        {{-5, 0, 5}, 3},      // both sides of x = 0 share column 0
        {{5, 0, -5}, 3},      // and of z = 0 row 0
        {{-15, 0, 15}, 0},    // column −1 of row 1 would be cell 9
        {{105, 0, 5}, 0},     // column 10 of row 0 would be cell 10
        {{5, 0, -15}, 0},     // row −1 would be cell −10
        {{95, 0, 95}, 4},     // the far corner is on the grid
        {{95, 0, 105}, 0},    // row 10 has no cells
        {{1e30f, 0, 5}, 0},   // far beyond the integers
        {{5, 0, 1e30f}, 0},
        {{nan, 0, 5}, 0},
        {{5, 0, nan}, 0},
        {{5, nan, 5}, 0},
        {{inf, 0, 5}, 0},
        {{5, 0, -inf}, 0},
    };
    for (const Case& c : cases) {
        const GameRoadPathNode* node = road.findNode(c.position, -1, false);
        EXPECT_EQ(node ? node->id() : 0, c.node) << c.position.x << ", " << c.position.y << ", " << c.position.z;
    }
}

TEST_F(NodeGridTest, CellCentresComeFromTheIndexInIntegerArithmetic) {
    TestGraph g = twoPathsInARow();
    g.file.m_nodeSpace.m_cellSize = 7;
    GameRoadPathTool& road = load(g);
    // With ten columns index 21 is column 1, row 2. Half of 7 is 3 in integers, so the centre is
    // at (10, 17) and not at (10.5, 17.5).
    const GameRoadNodeSpaceCell* cell = road.nodeSpace().findCell(21);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->position(), engine::Vector3(7 * 1 + 3, 0, 7 * 2 + 3));
}

// A node takes its direction from a single link: towards the next node if there is just one, else
// away from the previous node if there is just one.
class NodeDirectionTest : public RoadTest {};

TEST_F(NodeDirectionTest, NextAndPreviousDirectionsFollowTheSingleLinks) {
    GameRoadPathTool& road = load(forkAndMerge());
    const GameRoadPathNode* one = road.findNode(1);
    EXPECT_EQ(one->getNextDir(Dir::Forward), engine::Vector3(0, 0, 1));
    EXPECT_EQ(one->getPrevDir(Dir::Forward), engine::Vector3(0, 0, -1)) << "away from the single next node";
    EXPECT_EQ(one->getNextDir(Dir::Backward), engine::Vector3(0, 0, -1));
    EXPECT_EQ(one->getRightDir(Dir::Forward), engine::Vector3(1, 0, 0)) << "travel along +z: right is +x";
    EXPECT_EQ(one->getLeftDir(Dir::Forward), engine::Vector3(-1, 0, 0));

    const GameRoadPathNode* fork = road.findNode(2);  // two next ids, one previous
    EXPECT_TRUE(fork->isCrossing());
    EXPECT_EQ(fork->getNextDir(Dir::Forward), engine::Vector3(0, 0, 1)) << "points away from the previous node";
    EXPECT_EQ(fork->getPrevDir(Dir::Backward), engine::Vector3(0, 0, 1));

    // With two links on each side there is no single one to follow and the direction is the zero
    // vector, which must not be normalised.
    TestGraph g;
    g.node(makeNode(1, {50, 0, 50}, 1, {2, 3}, {4, 5}))
        .node(makeNode(2, {60, 0, 60}, 1, {}, {}))
        .node(makeNode(3, {40, 0, 60}, 1, {}, {}))
        .node(makeNode(4, {60, 0, 40}, 1, {}, {}))
        .node(makeNode(5, {40, 0, 40}, 1, {}, {}))
        .path(makePath(1, 1, 5, {}, {}));
    const GameRoadPathNode* both = load(g).findNode(1);
    EXPECT_EQ(both->getNextDir(Dir::Forward), engine::Vector3(0.0f));
    EXPECT_EQ(both->getPrevDir(Dir::Forward), engine::Vector3(0.0f));
}

TEST_F(NodeDirectionTest, TheDirectionFollowsTheSlopeAndTheLanePointIsRaisedByOne) {
    TestGraph g;
    // The link runs (0, 3, 4), length 5, so the direction is (0, 0.6, 0.8). The right direction is
    // built from the level part alone, 0.8 long, so a lane offset of 5 moves x by 4, from 50 to
    // 54.
    g.node(makeNode(1, {50, 0, 50}, 1, {2}, {})).node(makeNode(2, {50, 3, 54}, 1, {}, {1})).path(makePath(1, 1, 2, {}, {}));
    const GameRoadPathNode* node = load(g).findNode(1);
    const engine::Vector3 next = node->getNextDir(Dir::Forward);
    EXPECT_FLOAT_EQ(next.y, 0.6f);
    EXPECT_FLOAT_EQ(next.z, 0.8f);
    EXPECT_FLOAT_EQ(node->getRightDir(Dir::Forward).x, 0.8f) << "not normalised again";
    engine::Vector3 position;
    engine::Vector3 nextDir;
    node->getTransform(5.0f, Dir::Forward, position, nextDir);
    EXPECT_EQ(nextDir, next);
    EXPECT_FLOAT_EQ(position.x, 54.0f);
    EXPECT_FLOAT_EQ(position.y, 1.0f);
}

class LastNodeCountTest : public RoadTest {};

TEST_F(LastNodeCountTest, CountsAreIdDifferencesAlongTheFirstNextPaths) {
    struct Case {
        Dir dir;
        int32_t finish;
        int32_t from;
        int32_t count;
    };
    // The nodes are 1 to 3 on path 1 and 4 to 6 on path 2. From 1 to 5 the count is (3 - 1) + (5 -
    // 4) = 3: the step from node 3 to node 4 is not counted.
    const Case cases[] = {
        {Dir::Forward, 5, 1, 3},   // 2 on path 1, then 1 into the finish path
        {Dir::Forward, 5, 4, 1},   // on the finish path, finish ahead
        {Dir::Forward, 5, 5, 0},
        {Dir::Forward, 5, 6, 0},   // past the finish: the road ends
        {Dir::Forward, 5, 0, 0},
        {Dir::Forward, 5, 99, 0},  // unknown node
        {Dir::Backward, 2, 6, 3},  // Backward swaps the ends and the lists
        {Dir::Backward, 2, 3, 1},
        {Dir::Backward, 2, 1, 0},
    };
    for (const Case& c : cases) {
        // Backward reads the record's start id as its finish.
        const GameRoadStartFinish sf = c.dir == Dir::Forward ? startFinish(1, c.finish) : startFinish(c.finish, 6);
        GameRoadPathTool& road = load(twoPathsInARow(), sf, c.dir);
        EXPECT_EQ(road.getLastNodeCount(c.from, c.dir), c.count) << "from " << c.from << " to " << c.finish;
    }
}

TEST_F(LastNodeCountTest, PastTheFinishOnALoopTheWalkComesRoundToTheFinishPathAgain) {
    // The finish, 3, lies just behind the start, 4. Each sum splits the walk where the circuit
    // closes: from 5 it is 5 to the end and 2 on to the finish, and from the start, one node
    // earlier, 6 and 2.
    GameRoadPathTool& road = load(loop(), startFinish(4, 3));
    EXPECT_EQ(road.getLastNodeCount(5, Dir::Forward), 5 + 2);
    EXPECT_EQ(road.getLastNodeCount(2, Dir::Forward), 1);
    EXPECT_EQ(road.getTotalNodeCount(Dir::Forward), 6 + 2);
    EXPECT_FLOAT_EQ(road.getTotalLength(Dir::Forward), 8 * 5.0f);
    EXPECT_TRUE(logsOf(engine::LogType::Warning).empty());
}

TEST_F(LastNodeCountTest, AWalkThatNeverMeetsTheFinishPathStopsAfterPathCountPlusOnePathsWithAWarning) {
    // Paths 1 and 2 lead only to each other and the finish lies on path 3, which nothing links to,
    // so without a limit the walk would never end.
    TestGraph g;
    g.node(makeNode(1, {10, 0, 10}, 1, {2}, {3}))
        .node(makeNode(2, {20, 0, 10}, 1, {3}, {1}))
        .node(makeNode(3, {30, 0, 10}, 2, {1}, {2}))
        .node(makeNode(4, {90, 0, 90}, 3, {}, {}))
        .path(makePath(1, 1, 2, {2}, {2}))
        .path(makePath(2, 3, 3, {1}, {1}))
        .path(makePath(3, 4, 4, {}, {}));
    GameRoadPathTool& road = load(g, startFinish(1, 4));
    // 1 on path 1, then four paths (pathCount 3 + 1): 1 + 2 + 1 + 2.
    EXPECT_EQ(road.getLastNodeCount(1, Dir::Forward), 1 + 1 + 2 + 1 + 2);
    EXPECT_TRUE(logged(engine::LogType::Warning, "Too many getLastNodeCount, curNodeId 1, road direction Forward"));
}

TEST_F(LastNodeCountTest, TheNextNodeDistanceIsSquaredAndZeroAtTheEnd) {
    GameRoadPathTool& road = load(twoPathsInARow());
    // The result is the square of the distance in spite of the name: 9 for a distance of 3. A node
    // with no next one and an unknown id both give 0, so 0 does not mean that the next node is
    // reached.
    EXPECT_FLOAT_EQ(road.roadPaths().getNextNodeSqrtDistance(1, 1, {15, 0, 7}, Dir::Forward), 9.0f);
    EXPECT_FLOAT_EQ(road.roadPaths().getNextNodeSqrtDistance(1, 6, {15, 0, 7}, Dir::Forward), 0.0f);
    EXPECT_FLOAT_EQ(road.roadPaths().getNextNodeSqrtDistance(1, 42, {15, 0, 7}, Dir::Forward), 0.0f);
}

TEST_F(LastNodeCountTest, TheGraphReportsItsLowestNodeHeight) {
    EXPECT_FLOAT_EQ(load(bridge()).roadPaths().lowestNodeHeight(), 0.0f);
    TestGraph g = bridge();
    // Lifting the whole graph shows that the least is taken from the nodes themselves; a search
    // that began at 0 would still report 0.
    for (GameRoadPathNode& node : g.file.m_roadPaths.m_nodes) node.m_position.y += 12.5f;
    EXPECT_FLOAT_EQ(load(g).roadPaths().lowestNodeHeight(), 12.5f);
}

}  // namespace
}  // namespace race_tests
