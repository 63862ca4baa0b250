#pragma once
// Small road graphs written by hand for the road tests, on a 10 × 10 grid of cells of 10, and
// a fixture that loads them through the road file reader (so every graph is also a file).

#include "race/track/GameRoadPathTool.h"

#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Random.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace race_tests {

inline GameRoadPathNode makeNode(int32_t id, engine::Vector3 position, int32_t pathId, std::vector<int32_t> next,
                                 std::vector<int32_t> prev, int32_t maxLane = 2, float halfWidth = 8.0f) {
    GameRoadPathNode node;
    node.m_id = id;
    node.m_position = position;
    node.m_pathId = pathId;
    node.m_nextIds = std::move(next);
    node.m_prevIds = std::move(prev);
    node.m_maxLane = maxLane;
    node.m_halfWidth = halfWidth;
    return node;
}

inline GameRoadPath makePath(int32_t id, int32_t first, int32_t last, std::vector<int32_t> next,
                             std::vector<int32_t> prev) {
    GameRoadPath path;
    path.m_id = id;
    path.m_firstNodeId = first;
    path.m_lastNodeId = last;
    path.m_nextIds = std::move(next);
    path.m_prevIds = std::move(prev);
    return path;
}

// A file of nodes and paths on a 10 × 10 grid of cells of 10; `cells` as (index, node ids).
struct TestGraph {
    GameRoadPathTool file;

    TestGraph() {
        file.m_roadPaths.m_nodeDistance = 5.0f;
        file.m_nodeSpace.m_cellWidth = 10;
        file.m_nodeSpace.m_cellSize = 10;
    }
    TestGraph& node(GameRoadPathNode n) {
        file.m_roadPaths.m_nodes.push_back(std::move(n));
        return *this;
    }
    TestGraph& path(GameRoadPath p) {
        file.m_roadPaths.m_gamePaths.push_back(std::move(p));
        return *this;
    }
    TestGraph& cell(int64_t index, std::vector<int32_t> ids) {
        file.m_nodeSpace.m_cells.emplace_back(index, ids);
        return *this;
    }
    std::string text() const { return KorvaneHelper::JsonHelper::toJson(file); }
};

// Path 1 (nodes 1 to 3) then path 2 (nodes 4 to 6), straight along +z at x = 15.
inline TestGraph twoPathsInARow() {
    TestGraph g;
    g.node(makeNode(1, {15, 0, 5}, 1, {2}, {}))
        .node(makeNode(2, {15, 0, 10}, 1, {3}, {1}))
        .node(makeNode(3, {15, 0, 15}, 1, {4}, {2}))
        .node(makeNode(4, {15, 0, 20}, 2, {5}, {3}))
        .node(makeNode(5, {15, 0, 25}, 2, {6}, {4}))
        .node(makeNode(6, {15, 0, 30}, 2, {}, {5}))
        .path(makePath(1, 1, 3, {2}, {}))
        .path(makePath(2, 4, 6, {}, {1}));
    for (int32_t row = 0; row <= 3; ++row) g.cell(1 + row * 10, {});
    g.file.m_nodeSpace.m_cells[0].m_nodeIds = {1};
    g.file.m_nodeSpace.m_cells[1].m_nodeIds = {2, 3};
    g.file.m_nodeSpace.m_cells[2].m_nodeIds = {4, 5};
    g.file.m_nodeSpace.m_cells[3].m_nodeIds = {6};
    return g;
}

// Path 1 (1, 2) forks at node 2 into path 2 (3, 4) and path 3 (5, 6), which merge into
// path 4 (7, 8) at node 7.
inline TestGraph forkAndMerge() {
    TestGraph g;
    g.node(makeNode(1, {50, 0, 10}, 1, {2}, {}))
        .node(makeNode(2, {50, 0, 20}, 1, {3, 5}, {1}))
        .node(makeNode(3, {40, 0, 30}, 2, {4}, {2}))
        .node(makeNode(4, {40, 0, 40}, 2, {7}, {3}))
        .node(makeNode(5, {60, 0, 30}, 3, {6}, {2}))
        .node(makeNode(6, {60, 0, 40}, 3, {7}, {5}))
        .node(makeNode(7, {50, 0, 50}, 4, {8}, {4, 6}))
        .node(makeNode(8, {50, 0, 60}, 4, {}, {7}))
        .path(makePath(1, 1, 2, {2, 3}, {}))
        .path(makePath(2, 3, 4, {4}, {1}))
        .path(makePath(3, 5, 6, {4}, {1}))
        .path(makePath(4, 7, 8, {}, {2, 3}));
    return g;
}

// One path of ten nodes round a square, the last linked back to the first.
inline TestGraph loop() {
    TestGraph g;
    const engine::Vector3 corners[10] = {{20, 0, 20}, {30, 0, 20}, {40, 0, 20}, {50, 0, 20}, {50, 0, 30},
                                         {50, 0, 40}, {40, 0, 40}, {30, 0, 40}, {20, 0, 40}, {20, 0, 30}};
    for (int32_t id = 1; id <= 10; ++id) {
        g.node(makeNode(id, corners[id - 1], 1, {id == 10 ? 1 : id + 1}, {id == 1 ? 10 : id - 1}));
    }
    g.path(makePath(1, 1, 10, {1}, {1}));
    return g;
}

// Two straight roads crossing in cell 55 (x 50 to 60, z 50 to 60): path 1 along +z at y 0
// (nodes 1 to 3), path 2 along +x on a bridge at y 30 (nodes 4 to 6).
inline TestGraph bridge() {
    TestGraph g;
    g.node(makeNode(1, {55, 0, 45}, 1, {2}, {}))
        .node(makeNode(2, {55, 0, 55}, 1, {3}, {1}))
        .node(makeNode(3, {55, 0, 65}, 1, {}, {2}))
        .node(makeNode(4, {45, 30, 55}, 2, {5}, {}))
        .node(makeNode(5, {55, 30, 55}, 2, {6}, {4}))
        .node(makeNode(6, {65, 30, 55}, 2, {}, {5}))
        .path(makePath(1, 1, 3, {}, {}))
        .path(makePath(2, 4, 6, {}, {}))
        .cell(55, {2, 5});
    return g;
}

inline GameRoadStartFinish startFinish(int32_t startNodeId, int32_t finishNodeId) {
    GameRoadStartFinish record;
    record.startNodeId = startNodeId;
    record.finishNodeId = finishNodeId;
    record.start.name = "Start";
    record.finish.name = "Finish";
    record.start.position = {1, 2, 3};
    record.finish.position = {4, 5, 6};
    return record;
}

class RoadTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        GameRoadPathTool::clearInstance();
    }
    void TearDown() override {
        GameRoadPathTool::clearInstance();
        GameRoadStartFinish::setRaceFinishLoader(nullptr);
        EngineTest::TearDown();
    }

    // Loads the graph as the current road (Forward unless told otherwise); fails the test when
    // it does not load.
    GameRoadPathTool& load(const TestGraph& graph, GameRoadStartFinish sf = startFinish(0, 0),
                           eRoadDrivingDirection dir = eRoadDrivingDirection::Forward) {
        GameRoadPathTool* tool = GameRoadPathTool::load(graph.text(), dir, std::move(sf));
        EXPECT_NE(tool, nullptr) << "the test graph loads";
        if (!tool) throw std::runtime_error("test graph did not load");
        return *tool;
    }
};

}  // namespace race_tests
