// The generated tracks of maps 1 and 2 keep the rules of the shipped content: they pass the
// loader's checks, stay inside their grid, above the off-road height and within the slope and
// bend limits, list every piece of road in the cells it lies in, keep the bridge out of the
// height band of the road below, and give both directions a straight, flat start grid short of
// their finish.
#include "tests/race/RoadTestGraphs.h"

#include "race/track/TrackGenerator.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <deque>
#include <map>
#include <set>

namespace race_tests {
namespace {

using Dir = eRoadDrivingDirection;

// Each test of this fixture runs once per map name in the value list below the tests. The track
// goes through JSON text and the loader before it is measured, so the checks see the graph as it
// is read back, not the generator's own structs.
class GeneratedTrackTest : public RoadTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Every name but Map01 gives the figure-eight, so a map added to the value list needs a case
    // of its own here.
    TrackGenerator::Track track() const {
        return std::string(GetParam()) == "Map01" ? TrackGenerator::oval() : TrackGenerator::figureEight();
    }
    // The track loaded as the current road for a direction.
    GameRoadPathTool& loadTrack(Dir dir = Dir::Forward) {
        const TrackGenerator::Track t = track();
        GameRoadPathTool* road = GameRoadPathTool::load(KorvaneHelper::JsonHelper::toJson(t.road), dir, t.startFinish);
        // ASSERT macros return without a value and cannot stand in a function that returns a
        // reference, so a failed load throws and the test framework reports it as a failure.
        if (!road) throw std::runtime_error("the generated track does not load");
        return *road;
    }
};

float xzDistance(const engine::Vector3& a, const engine::Vector3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The radius of the circle through three points in XZ; infinity for points in a line.
float circumradius(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c) {
    // The radius is the product of the sides over four times the area, and cross is twice the
    // area. For (0, 0), (3, 0), (3, 4) the sides are 3, 4 and 5, cross is 12, and 60 / 24 gives
    // 2.5, half the hypotenuse.
    const double ab = xzDistance(a, b), bc = xzDistance(b, c), ca = xzDistance(c, a);
    const double cross = std::fabs((double(b.x) - a.x) * (double(c.z) - a.z) - (double(b.z) - a.z) * (double(c.x) - a.x));
    // Points in a line, or two that coincide, would divide by zero or nearly so; infinity passes
    // the at-least check on bends.
    if (cross < 1e-9) return std::numeric_limits<float>::infinity();
    return static_cast<float>(ab * bc * ca / (2.0 * cross));
}

// The node ids within `links` links of `from`, either way.
std::set<int32_t> near(const GameRoadPaths& paths, int32_t from, int links) {
    // A breadth-first walk: the first visit to a node is by its shortest way, so its depth is
    // final, and ids already seen are not queued again, which ends the walk on a closed circuit.
    // The start counts as seen, so the result is never empty.
    std::set<int32_t> seen{from};
    std::deque<std::pair<int32_t, int>> queue{{from, 0}};
    while (!queue.empty()) {
        const auto [id, depth] = queue.front();
        queue.pop_front();
        if (depth == links) continue;
        const GameRoadPathNode* node = paths.findNode(id);
        for (const auto* list : {&node->nextIds(), &node->prevIds()}) {
            for (const int32_t next : *list) {
                if (seen.insert(next).second) queue.emplace_back(next, depth + 1);
            }
        }
    }
    return seen;
}

TEST_P(GeneratedTrackTest, TheFilesPassTheLoadersChecksAndAreTheSameOnEveryRun) {
    const TrackGenerator::Track t = track();
    std::vector<std::string> problems;
    const auto read = GameRoadPathTool::read(KorvaneHelper::JsonHelper::toJson(t.road, true), problems);
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->checkStartFinish(t.startFinish).empty());

    // The second list comes from a track generated anew, so the comparison covers the generation
    // as well as the writing of the text.
    const std::vector<TrackGenerator::File> once = TrackGenerator::files(t);
    const std::vector<TrackGenerator::File> again = TrackGenerator::files(track());
    ASSERT_EQ(once.size(), 5u);
    for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(once[i].path, again[i].path);
        EXPECT_EQ(once[i].text, again[i].text) << once[i].path;
    }
    EXPECT_EQ(once[0].path, "Track/" + t.name + "_RoadPath_Forward.json");
    EXPECT_EQ(once[1].text, once[0].text) << "the Backward file holds the same graph";
}

TEST_P(GeneratedTrackTest, EveryNodeKeepsTheGridMarginTheHeightTheSpacingTheSlopeAndTheBendLimits) {
    GameRoadPathTool& road = loadTrack();
    const GameRoadPaths& paths = road.roadPaths();
    const float size = static_cast<float>(road.nodeSpace().totalSize());
    EXPECT_EQ(road.nodeSpace().cellSize(), 10);
    EXPECT_FLOAT_EQ(paths.nodeDistance(), 5.0f);
    EXPECT_GE(paths.lowestNodeHeight(), 10.0f);
    for (const GameRoadPathNode& node : paths.nodes()) {
        const engine::Vector3& p = node.position();
        EXPECT_EQ(node.maxLane(), 2);
        EXPECT_FLOAT_EQ(node.halfWidth(), 8.0f);
        // The half width is taken off, so the edge of the road keeps the margin of 50: with 8 to
        // each side the centre lies between 58 and size - 58.
        EXPECT_GE(p.x - node.halfWidth(), 50.0f) << node.id();
        EXPECT_GE(p.z - node.halfWidth(), 50.0f) << node.id();
        EXPECT_LE(p.x + node.halfWidth(), size - 50.0f) << node.id();
        EXPECT_LE(p.z + node.halfWidth(), size - 50.0f) << node.id();
        EXPECT_GE(p.y, 10.0f) << node.id();
        for (const int32_t nextId : node.nextIds()) {
            const engine::Vector3& q = paths.findNode(nextId)->position();
            // Measured along the slope, unlike the run in the next check: a link of 5 may rise by
            // about 0.74 at a slope of 0.15.
            EXPECT_NEAR(glm::length(q - p), 5.0f, 0.5f) << node.id() << " to " << nextId;
            EXPECT_LE(std::fabs(q.y - p.y) / xzDistance(p, q), 0.15f) << node.id() << " to " << nextId;
            // At a fork or a merge each pair of previous and next node is a way through, so each
            // pair's bend is measured. With nodes 5 apart a radius of 39.9 is a turn of about 7.2
            // degrees per node.
            for (const int32_t prevId : node.prevIds()) {
                EXPECT_GE(circumradius(paths.findNode(prevId)->position(), p, q), 39.9f)
                    << prevId << ", " << node.id() << ", " << nextId;
            }
        }
        EXPECT_FALSE(node.nextIds().empty()) << "a closed circuit: " << node.id();
        EXPECT_FALSE(node.prevIds().empty()) << "a closed circuit: " << node.id();
    }
}

TEST_P(GeneratedTrackTest, RoadsThatOverlapAtDifferentHeightsAreAtLeast24Apart) {
    GameRoadPathTool& road = loadTrack();
    const GameRoadPaths& paths = road.roadPaths();
    int crossings = 0;
    for (const GameRoadPathNode& a : paths.nodes()) {
        std::set<int32_t> close;
        for (const GameRoadPathNode& b : paths.nodes()) {
            // Each pair is met once, with b as the higher id. The reach of 21 is two half widths
            // of 8 and one node spacing of 5, so roads whose surfaces overlap between their nodes
            // are still caught.
            if (b.id() <= a.id() || xzDistance(a.position(), b.position()) > 2 * 8.0f + 5.0f) continue;
            const float dy = std::fabs(a.position().y - b.position().y);
            if (dy < 1.0f) continue;  // the same level: a fork's mouth, or the next nodes
            // Worked out only when a pair needs it; the result holds a itself, so an empty set
            // means not yet done. Eight links are about 40 of road, well beyond the reach of 21,
            // so a slope does not count as a crossing.
            if (close.empty()) close = near(paths, a.id(), 8);
            if (close.contains(b.id())) continue;  // the same road, up or down a slope
            EXPECT_GE(dy, 24.0f) << a.id() << " and " << b.id();
            ++crossings;
        }
    }
    // Compares two truths: Map02 must have a crossing and Map01 none. Without it a figure-eight
    // that lost its bridge would pass with nothing checked.
    EXPECT_EQ(crossings > 0, std::string(GetParam()) == "Map02") << "only the figure-eight crosses itself";
}

TEST_P(GeneratedTrackTest, EveryPointOfTheRoadFindsANodeOfItsOwnLevelNearby) {
    GameRoadPathTool& road = loadTrack();
    const GameRoadPaths& paths = road.roadPaths();
    std::set<int32_t> listed;
    for (const GameRoadNodeSpaceCell& cell : road.nodeSpace().cells()) {
        for (const int32_t id : cell.nodeIds()) {
            listed.insert(id);
            // 7.08 is just over the half diagonal of a cell of 10 (7.071), so a node passes if it
            // lies within 10.1 of some point of the cell.
            EXPECT_LE(xzDistance(paths.findNode(id)->position(), cell.position()), 7.08f + 10.1f)
                << "node " << id << " in cell " << cell.index();
        }
    }
    EXPECT_EQ(listed.size(), paths.nodes().size()) << "every node is in a cell";

    for (const GameRoadPathNode& node : paths.nodes()) {
        for (const int32_t nextId : node.nextIds()) {
            const GameRoadPathNode* next = paths.findNode(nextId);
            for (const float t : {0.0f, 0.5f}) {
                const engine::Vector3 centre = node.position() + (next->position() - node.position()) * t;
                // Normalised here because the right direction is shorter than 1 on a slope, which
                // would draw the lane offsets inward.
                const engine::Vector3 right = glm::normalize(node.getRightDir(Dir::Forward));
                for (const float lane : {-7.9f, -4.0f, 0.0f, 4.0f, 7.9f}) {
                    const engine::Vector3 p = centre + right * lane + engine::Vector3(0, 0.5f, 0);
                    // A suid of -1 keeps no answer and false skips the branch memory, so the
                    // result rests on the position alone.
                    const GameRoadPathNode* found = road.findNode(p, -1, false);
                    ASSERT_NE(found, nullptr) << "beside node " << node.id() << " at " << lane;
                    // The other road at a crossing is at least 24 higher or lower, so a limit of 3
                    // shows up a node of the wrong level.
                    EXPECT_LT(std::fabs(found->position().y - centre.y), 3.0f) << "beside node " << node.id();
                    EXPECT_LT(xzDistance(found->position(), p), 22.0f) << "beside node " << node.id();
                }
            }
        }
    }
}

TEST_P(GeneratedTrackTest, BothDirectionsStartOnAFlatStraightGridShortOfTheirFinish) {
    for (const Dir dir : {Dir::Forward, Dir::Backward}) {
        GameRoadPathTool& road = loadTrack(dir);
        const GameRoadPathNode* start = road.getStartNode(dir);
        const GameRoadPathNode* finish = road.getFinishNode(dir);
        ASSERT_NE(start, nullptr);
        ASSERT_NE(finish, nullptr);
        const engine::Vector3 heading = start->getNextDir(dir);
        // The grid: up to 18 behind the start, and a node more on each side of it.
        GameRoadPathNode::LinkedNodeFindData find{0, 1, dir, false, false};
        // The walk begins one node ahead of the start and steps back, so its seven nodes are the
        // one ahead, the start itself and five behind, about 25 of road.
        const GameRoadPathNode* node = start->getNext(find);
        for (int links = 0; links <= 6; ++links) {
            ASSERT_NE(node, nullptr);
            EXPECT_NE(node, finish) << "the finish within " << links * 5 << " of the start";
            EXPECT_FALSE(node->isCrossing());
            EXPECT_FLOAT_EQ(node->position().y, start->position().y) << "flat";
            EXPECT_GT(glm::dot(node->getNextDir(dir), heading), 0.99999f) << "straight";
            node = node->getPrev(find);
        }
        EXPECT_GE(xzDistance(start->position(), finish->position()), 50.0f);
        EXPECT_GT(glm::dot(finish->getNextDir(dir), heading), 0.99999f) << "the finish on the same straight";
        // The race is nearly a lap: the finish is behind the start.
        EXPECT_GT(road.getTotalNodeCount(dir), static_cast<int32_t>(road.roadPaths().nodes().size()) / 2);
    }
}

TEST_P(GeneratedTrackTest, FromEveryNodeBothDirectionsReachTheFinish) {
    for (const Dir dir : {Dir::Forward, Dir::Backward}) {
        GameRoadPathTool& road = loadTrack(dir);
        for (const GameRoadPathNode& node : road.roadPaths().nodes()) {
            const int32_t count = road.getLastNodeCount(node.id(), dir);
            EXPECT_GE(count, 0);
            EXPECT_LE(count, static_cast<int32_t>(road.roadPaths().nodes().size()));
        }
        // getLastNodeCount still returns a count when it gives up on meeting the finish path, so
        // the count alone would not show a walk that ran in circles; the warning does.
        EXPECT_TRUE(logsOf(engine::LogType::Warning).empty()) << logsOf(engine::LogType::Warning).front();
    }
}

TEST_P(GeneratedTrackTest, AComputerCarWalkingALapWithItsBranchMemoryAlwaysFindsItsRoad) {
    for (const Dir dir : {Dir::Forward, Dir::Backward}) {
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            // Loaded again for each seed, so that branches put aside in the walk before are not
            // carried over.
            GameRoadPathTool& road = loadTrack(dir);
            engine::Random::seed(seed);
            const GameRoadPathNode* node = road.getStartNode(dir);
            int steps = 0;
            // The limit ends a walk that has missed the finish; the check after the loop then
            // fails.
            while (node != road.getFinishNode(dir) && steps < 1000) {
                GameRoadPathNode::LinkedNodeFindData find{5, 1, dir, false, true};
                node = node->getLinkedNext(find);
                ASSERT_NE(node, nullptr) << "step " << steps;
                EXPECT_FALSE(road.roadPaths().isAutoSteerExceptionPath(5, node->pathId()))
                    << "node " << node->id() << " lies on a path the car has put aside";
                // With the branch check on, a node whose path is put aside is not found, so this
                // fails if the walk and the memory disagree on the branch taken.
                const GameRoadPathNode* found = road.findNode(node->position() + engine::Vector3(0, 0.5f, 0), 5, true);
                ASSERT_NE(found, nullptr) << "no node found at node " << node->id();
                ++steps;
            }
            EXPECT_EQ(node, road.getFinishNode(dir));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, GeneratedTrackTest, ::testing::Values("Map01", "Map02"));

class FigureEightTest : public RoadTest {};

TEST_F(FigureEightTest, InTheCrossingCellsACarOnTheBridgeAndOneBelowEachGetANodeOfTheirOwnRoad) {
    const TrackGenerator::Track t = TrackGenerator::figureEight();
    GameRoadPathTool* road = GameRoadPathTool::load(KorvaneHelper::JsonHelper::toJson(t.road), Dir::Forward, t.startFinish);
    ASSERT_NE(road, nullptr);
    int crossingCells = 0;
    for (const GameRoadNodeSpaceCell& cell : road->nodeSpace().cells()) {
        // The starting values lie the wrong way round, so a cell without nodes has a spread far
        // below 24 and is skipped.
        float low = 1e9f, high = -1e9f;
        for (const int32_t id : cell.nodeIds()) {
            low = std::min(low, road->findNode(id)->position().y);
            high = std::max(high, road->findNode(id)->position().y);
        }
        if (high - low < 24.0f) continue;
        ++crossingCells;
        const engine::Vector3 centre = cell.position();
        // The two cars need different suids: a car keeps its first answer while it stays in a
        // cell, so with one suid the query on the bridge would return the road below.
        const GameRoadPathNode* below = road->findNode({centre.x, low + 0.5f, centre.z}, 1, false);
        const GameRoadPathNode* above = road->findNode({centre.x, high + 0.5f, centre.z}, 2, false);
        ASSERT_NE(below, nullptr);
        ASSERT_NE(above, nullptr);
        EXPECT_FLOAT_EQ(below->position().y, low) << "cell " << cell.index();
        EXPECT_FLOAT_EQ(above->position().y, high) << "cell " << cell.index();
        EXPECT_NE(below->pathId(), 0);
        // Each car keeps its own road while it stays in the cell.
        EXPECT_EQ(road->findNode({centre.x, low + 0.5f, centre.z}, 1, false), below);
        EXPECT_EQ(road->findNode({centre.x, high + 0.5f, centre.z}, 2, false), above);
    }
    // Keeps the loop from passing with no crossing cell seen.
    EXPECT_GE(crossingCells, 4);
}

TEST_F(FigureEightTest, TheForkLeadsIntoTwoBranchesThatMergeAgain) {
    const TrackGenerator::Track t = TrackGenerator::figureEight();
    GameRoadPathTool* road = GameRoadPathTool::load(KorvaneHelper::JsonHelper::toJson(t.road), Dir::Forward, t.startFinish);
    ASSERT_NE(road, nullptr);
    std::vector<int32_t> forks, merges;
    for (const GameRoadPathNode& node : road->roadPaths().nodes()) {
        if (node.nextIds().size() == 2) forks.push_back(node.id());
        if (node.prevIds().size() == 2) merges.push_back(node.id());
    }
    ASSERT_EQ(forks.size(), 1u);
    ASSERT_EQ(merges.size(), 1u);
    const GameRoadPathNode* fork = road->findNode(forks[0]);
    std::set<int32_t> branches;
    for (const int32_t first : fork->nextIds()) {
        const GameRoadPathNode* node = road->findNode(first);
        branches.insert(node->pathId());
        GameRoadPathNode::LinkedNodeFindData find{0, 1, Dir::Forward, false, false};
        int links = 0;
        while (node->id() != merges[0] && links++ < 100) node = node->getNext(find);
        EXPECT_EQ(node->id(), merges[0]) << "the branch from " << first << " merges";
    }
    // Two different ids show that the branches are paths of their own, not two starts into one.
    EXPECT_EQ(branches.size(), 2u);
    EXPECT_EQ(road->roadPaths().pathCount(), 4);
}

}  // namespace
}  // namespace race_tests
