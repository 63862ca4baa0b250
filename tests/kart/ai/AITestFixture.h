#pragma once
// The car AI tests' fixture: the car fixture's flat plane and test cars, over a scratch asset
// folder that holds the repository's kart and settings assets and its tables (plain), with the
// AI factories installed; a fake roster and small hand-built road graphs (a straight, a 90°
// bend, a fork) on the plane's surface.
#include "tests/kart/car/CarFixture.h"
#include "tests/race/RoadTestGraphs.h"
#include "tests/support/Repository.h"

#include "kart/IRaceRoster.h"
#include "kart/ai/CarAIFactory.h"
#include "kart/input/RacingCarInput.h"
#include "race/track/GameRoadPathTool.h"
#include "data/GameTableHelper.h"
#include "foundation/Crypto.h"
#include "engine/physics/RigidBody.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ai_tests {

using car_tests::Kart;
using car_tests::TestCar;
using engine::Vector3;
using Dir = eRoadDrivingDirection;

// The roster of a test: the player's car and the entries it is given.
struct FakeRoster final : IRaceRoster {
    Car* player = nullptr;
    std::vector<CarData> entries;
    Car* playerCar() const override { return player; }
    std::span<const CarData> carDatas() const override { return entries; }
};

// Node positions at the plane's surface height.
inline constexpr float kRoadY = car_tests::kPlaneTop;

// Fills the node grid: cells of 10 on a grid 1000 wide, each listing the nodes standing in it.
inline race_tests::TestGraph& withCells(race_tests::TestGraph& g) {
    g.file.m_nodeSpace.m_cellWidth = 100;
    g.file.m_nodeSpace.m_cellSize = 10;
    std::map<int64_t, std::vector<int32_t>> cells;
    for (const GameRoadPathNode& node : g.file.m_roadPaths.m_nodes) {
        const auto col = static_cast<int64_t>(node.m_position.x / 10.0f);
        const auto row = static_cast<int64_t>(node.m_position.z / 10.0f);
        cells[col + row * 100].push_back(node.m_id);
    }
    for (const auto& [index, ids] : cells) g.cell(index, ids);
    return g;
}

// Cells of 5 on a grid 2000 wide, each node listed in the cells of its row that its road
// (half width 8 either side) covers in x: a car anywhere across a straight along +z finds the
// node of its row, the only one listed there.
inline race_tests::TestGraph& withRoadCells(race_tests::TestGraph& g) {
    g.file.m_nodeSpace.m_cellWidth = 400;
    g.file.m_nodeSpace.m_cellSize = 5;
    g.file.m_nodeSpace.m_cells.clear();
    std::map<int64_t, std::vector<int32_t>> cells;
    for (const GameRoadPathNode& node : g.file.m_roadPaths.m_nodes) {
        const auto row = static_cast<int64_t>(node.m_position.z / 5.0f);
        for (auto col = static_cast<int64_t>((node.m_position.x - 8.0f) / 5.0f);
             col <= static_cast<int64_t>((node.m_position.x + 8.0f) / 5.0f); ++col) {
            cells[col + row * 400].push_back(node.m_id);
        }
    }
    for (const auto& [index, ids] : cells) g.cell(index, ids);
    return g;
}

// One path of `count` nodes from (x, kRoadY, 0) along +z, spaced 5 (ids 1 to count).
inline race_tests::TestGraph straight(int32_t count = 12, float x = 100.0f, int32_t maxLane = 2) {
    race_tests::TestGraph g;
    for (int32_t id = 1; id <= count; ++id) {
        std::vector<int32_t> next = id < count ? std::vector<int32_t>{id + 1} : std::vector<int32_t>{};
        std::vector<int32_t> prev = id > 1 ? std::vector<int32_t>{id - 1} : std::vector<int32_t>{};
        g.node(race_tests::makeNode(id, {x, kRoadY, 5.0f * static_cast<float>(id - 1)}, 1, next, prev, maxLane));
    }
    g.path(race_tests::makePath(1, 1, count, {}, {}));
    withCells(g);
    return g;
}

// Six nodes along +z, then a quarter circle of radius 20 turning right (towards +x) in eight
// pieces, then six nodes along +x: one path.
inline race_tests::TestGraph bend() {
    std::vector<Vector3> points;
    for (int i = 0; i < 6; ++i) points.push_back({100.0f, kRoadY, 5.0f * static_cast<float>(i)});
    const Vector3 centre{120.0f, kRoadY, 25.0f};
    for (int i = 1; i <= 8; ++i) {
        const float a = 3.14159265f * 0.5f * static_cast<float>(i) / 8.0f;
        points.push_back({centre.x - 20.0f * std::cos(a), kRoadY, centre.z + 20.0f * std::sin(a)});
    }
    for (int i = 1; i <= 6; ++i) points.push_back({120.0f + 5.0f * static_cast<float>(i), kRoadY, 45.0f});
    race_tests::TestGraph g;
    const auto n = static_cast<int32_t>(points.size());
    for (int32_t id = 1; id <= n; ++id) {
        std::vector<int32_t> next = id < n ? std::vector<int32_t>{id + 1} : std::vector<int32_t>{};
        std::vector<int32_t> prev = id > 1 ? std::vector<int32_t>{id - 1} : std::vector<int32_t>{};
        g.node(race_tests::makeNode(id, points[static_cast<size_t>(id - 1)], 1, next, prev));
    }
    g.path(race_tests::makePath(1, 1, n, {}, {}));
    withCells(g);
    return g;
}

// A stem (path 1: nodes 1 to 3 along +z) forking at node 3 into path 2 (nodes 4 to 6, bearing
// left) and path 3 (nodes 7 to 9, bearing right).
inline race_tests::TestGraph fork() {
    race_tests::TestGraph g;
    using race_tests::makeNode;
    g.node(makeNode(1, {100, kRoadY, 0}, 1, {2}, {}))
        .node(makeNode(2, {100, kRoadY, 5}, 1, {3}, {1}))
        .node(makeNode(3, {100, kRoadY, 10}, 1, {4, 7}, {2}))
        .node(makeNode(4, {97, kRoadY, 15}, 2, {5}, {3}))
        .node(makeNode(5, {94, kRoadY, 20}, 2, {6}, {4}))
        .node(makeNode(6, {91, kRoadY, 25}, 2, {}, {5}))
        .node(makeNode(7, {103, kRoadY, 15}, 3, {8}, {3}))
        .node(makeNode(8, {106, kRoadY, 20}, 3, {9}, {7}))
        .node(makeNode(9, {109, kRoadY, 25}, 3, {}, {8}))
        .path(race_tests::makePath(1, 1, 3, {2, 3}, {}))
        .path(race_tests::makePath(2, 4, 6, {}, {1}))
        .path(race_tests::makePath(3, 7, 9, {}, {1}));
    withCells(g);
    return g;
}

class AITest : public car_tests::CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        m_root = std::filesystem::temp_directory_path() / ("kart-ai-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(m_root);
        const std::filesystem::path source = testing_support::repositoryRoot() / "assets";
        std::filesystem::create_directories(m_root / "assets" / "Table");
        for (const char* folder : {"Kart", "Settings", "Sounds"}) {
            if (std::filesystem::exists(source / folder)) std::filesystem::create_directory_symlink(source / folder, m_root / "assets" / folder);
        }
        for (const auto& entry : std::filesystem::directory_iterator(source / "tables")) {
            if (entry.path().extension() != ".tsv") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            writeAsset("Table/" + entry.path().stem().string() + ".txt", text.str());
        }
        engine::Resources::setRootFolder(m_root);
        GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
        CarAIFactory::install();
        IRaceRoster::setCurrent(&roster);
    }
    void TearDown() override {
        IRaceRoster::setCurrent(nullptr);
        CarAI::installFactories(nullptr, nullptr);
        GameRoadPathTool::clearInstance();
        CarTest::TearDown();
        std::filesystem::remove_all(m_root);
    }

    void writeAsset(const std::string& relative, const std::string& content) const {
        const std::filesystem::path file = m_root / "assets" / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    // A racing car (the player's when asked) with its record, its AI and its input, at a place
    // on the plane, facing +z.
    TestCar* racingCar(bool player, int32_t suid, Vector3 at = {100, 0, 0}, int32_t difficultyId = 1,
                       Dir dir = Dir::Forward) {
        TestCar* car = makeCar(false, at);
        car->player = player;
        RacingCarData data = raceRecord();
        data.suid = suid;
        data.roadDrivingDirection = dir;
        car->initialize(data);
        car->initAI(difficultyId);
        RacingCarInput::RacingData inputData;
        car->initInput(&inputData, false);
        return car;
    }

    GameRoadPathTool* loadRoad(const race_tests::TestGraph& graph, int32_t startNodeId = 0, int32_t finishNodeId = 0,
                               Dir dir = Dir::Forward) {
        GameRoadPathTool* road = GameRoadPathTool::load(graph.text(), dir, race_tests::startFinish(startNodeId, finishNodeId));
        EXPECT_NE(road, nullptr) << "the test graph loads";
        return road;
    }

    // The car's kart moving at `speed` along its forward axis with the given top speed.
    static void setSpeed(Car* car, float speed, float maxSpeed) {
        Kart* kart = car->kart();
        kart->maxSpeed = maxSpeed;
        kart->rb->setVelocity(kart->rotator->forward() * speed);
        kart->velMag = std::fabs(speed);
    }

    FakeRoster roster;

private:
    std::filesystem::path m_root;
};

}  // namespace ai_tests
