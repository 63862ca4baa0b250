// The road file reader's checks and the instance: a bad file is refused with one error per
// problem, leaves no graph and takes the previous race's graph away.
#include "tests/race/RoadTestGraphs.h"

#include "engine/core/Runtime.h"

namespace race_tests {
namespace {

// The bad graphs are small edits of one sound graph, where path 1 holds nodes 1 to 3 and path 2
// nodes 4 to 6, so each expected error comes from the edit alone.
class RoadFileTest : public RoadTest {};

TEST_F(RoadFileTest, ABadFileIsRefusedWithAClearErrorAndNoInstanceRemains) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> errors;  // each found in one logged error, in order
    };
    TestGraph zeroWidth = twoPathsInARow();
    zeroWidth.file.m_nodeSpace.m_cellWidth = 0;
    TestGraph smallGrid = twoPathsInARow();
    // 3 x 5 is 15, one short of the least. The object grid divides the total size by 16 in
    // integers, so 15 would give cells of size 0.
    smallGrid.file.m_nodeSpace.m_cellWidth = 3;
    smallGrid.file.m_nodeSpace.m_cellSize = 5;
    TestGraph duplicate = twoPathsInARow();
    // Two problems in one file, to show that the reader goes on after the first: m_nodes[5] has id
    // 6 and m_cells[0] has index 1.
    duplicate.file.m_roadPaths.m_nodes.push_back(duplicate.file.m_roadPaths.m_nodes[5]);
    duplicate.file.m_nodeSpace.m_cells.push_back(duplicate.file.m_nodeSpace.m_cells[0]);
    TestGraph dangling = twoPathsInARow();
    dangling.file.m_roadPaths.m_nodes[2].m_nextIds = {40};
    TestGraph unknownCell = twoPathsInARow();
    unknownCell.file.m_nodeSpace.m_cells[1].m_nodeIds.push_back(12);
    TestGraph strayPath = twoPathsInARow();
    // One edit to the path and one to the node give three errors: the link to path 9, and the
    // mismatch of node 1 seen once from path 1's range and once from path 2's.
    strayPath.file.m_roadPaths.m_gamePaths[0].m_nextIds = {9};
    strayPath.file.m_roadPaths.m_nodes[0].m_pathId = 2;
    const Case cases[] = {
        {"not JSON", "{\"m_roadPaths\": [", {"the file is not JSON"}},
        {"empty", "", {"the file is empty"}},
        {"wrong type", "{\"m_nodeSpace\":{\"m_cellWidth\":\"ten\"}}", {"m_nodeSpace.m_cellWidth"}},
        {"cell width 0", zeroWidth.text(), {"m_cellWidth is 0: it must be above 0"}},
        {"grid below 16", smallGrid.text(), {"m_cellWidth x m_cellSize is 15: it must be at least 16"}},
        {"duplicate id",
         duplicate.text(),
         {"node id 6 appears more than once", "cell index 1 appears more than once"}},
        {"dangling next id", dangling.text(), {"node 3: next node id 40 names no node"}},
        {"cell naming an unknown node", unknownCell.text(), {"cell 11: node id 12 names no node"}},
        {"path and node disagree",
         strayPath.text(),
         {"path 1: next path id 9 names no path", "path 1: node 1 of its range belongs to path 2",
          "node 1: it lies outside the node ids 4 to 6 of its path 2"}},
    };
    for (const Case& c : cases) {
        // A sound graph is in place before each bad file, so the null instance shows that it was
        // taken away.
        load(twoPathsInARow());
        ASSERT_NE(GameRoadPathTool::instance(), nullptr);
        clearLogs();
        EXPECT_EQ(GameRoadPathTool::load(c.text, eRoadDrivingDirection::Forward, startFinish(1, 5)), nullptr) << c.name;
        EXPECT_EQ(GameRoadPathTool::instance(), nullptr) << c.name << ": the previous race's graph is gone";
        const std::vector<std::string> errors = logsOf(engine::LogType::Error);
        // The count has to match exactly, so an extra error that follows from an expected one
        // fails the case too; the loop then relies on equal lengths.
        ASSERT_EQ(errors.size(), c.errors.size()) << c.name << ": " << (errors.empty() ? "" : errors[0]);
        for (size_t i = 0; i < errors.size(); ++i) {
            EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << c.name << ": " << errors[i];
            EXPECT_NE(errors[i].find("Failed to load the road path file"), std::string::npos) << errors[i];
        }
    }
}

TEST_F(RoadFileTest, ASoundFileReadsBackWithItsDefaultsAndTheObjectGridSpansTheSameSquare) {
    TestGraph g = twoPathsInARow();
    GameRoadPathTool& road = load(g);
    EXPECT_EQ(road.nodeFaceInterval(), 12);
    EXPECT_EQ(road.defaultStartOffset(), 5);
    EXPECT_EQ(road.defaultFinishOffset(), 10);
    EXPECT_FALSE(road.isLoopPath());
    EXPECT_EQ(road.roadPaths().pathCount(), 2);
    EXPECT_EQ(road.findPath(2)->nodeCount(), 3);
    EXPECT_EQ(road.findPath(3), nullptr);
    EXPECT_EQ(road.findNode(7), nullptr);
    EXPECT_EQ(road.raceObjectSpace().cellWidth(), 16);
    // Integer division makes the cells 6 wide. In the next check x 13 is then in column 13 / 6 = 2
    // and z 7 in row 7 / 6 = 1, which is cell 18.
    EXPECT_EQ(road.raceObjectSpace().cellSize(), 100 / 16);
    EXPECT_EQ(road.raceObjectSpace().calcCellIndex({13, 0, 7}), 2 + 1 * 16);
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
    EXPECT_EQ(GameRoadPathTool::instance(), &road);
}

TEST_F(RoadFileTest, TheInstanceEndsWithClearInstanceAndWithTheRuntimeReset) {
    load(twoPathsInARow());
    GameRoadPathTool::clearInstance();
    EXPECT_EQ(GameRoadPathTool::instance(), nullptr);
    // The first instance is already gone, so the reset needs a graph of its own to clear.
    load(twoPathsInARow());
    engine::Runtime::instance().reset();
    EXPECT_EQ(GameRoadPathTool::instance(), nullptr);
}

TEST_F(RoadFileTest, AStartAndFinishRecordIsCheckedAgainstTheGraph) {
    GameRoadPathTool& road = load(twoPathsInARow());
    EXPECT_TRUE(road.checkStartFinish(startFinish(1, 5)).empty());
    // Both problems are reported in one call, and 0 has its own wording because it stands for no
    // node.
    EXPECT_EQ(road.checkStartFinish(startFinish(0, 50)),
              (std::vector<std::string>{"startNodeId is 0: it names no node", "finishNodeId 50 names no node"}));
}

TEST_F(RoadFileTest, PathEndsAndListsReadByDirection) {
    // Backward swaps the two ends and the two lists: its first node is 14, and its previous paths
    // are the next list, 4 and 5.
    const GameRoadPath path = makePath(3, 10, 14, {4, 5}, {1});
    EXPECT_EQ(path.getFirstNodeId(eRoadDrivingDirection::Forward), 10);
    EXPECT_EQ(path.getFirstNodeId(eRoadDrivingDirection::Backward), 14);
    EXPECT_EQ(path.getLastNodeId(eRoadDrivingDirection::Backward), 10);
    EXPECT_EQ(path.getNextId(1, eRoadDrivingDirection::Forward), 5);
    // An index past the end of the list gives 0, which stands for no path.
    EXPECT_EQ(path.getNextId(2, eRoadDrivingDirection::Forward), 0);
    EXPECT_EQ(path.getNextId(0, eRoadDrivingDirection::Backward), 1);
    EXPECT_EQ(path.getPrevIdEnumerator(eRoadDrivingDirection::Backward).size(), 2u);
    // The range leaves out its first node and takes in its last: of 10 to 14, 10 is out while 11
    // and 14 are in.
    EXPECT_FALSE(path.isInNode(10));
    EXPECT_TRUE(path.isInNode(11));
    EXPECT_TRUE(path.isInNode(14));
    EXPECT_TRUE(GameRoadPathTool::isInNode(14, 10, 12));
    EXPECT_FALSE(GameRoadPathTool::isInNode(14, 10, 10));
}

}  // namespace
}  // namespace race_tests
