// The reset watchdogs on a small straight road with a stepped clock: the wrong-way, stuck and
// off-road checks once a second from 2 s on, their limits, the reset's placement and flicker,
// the wrong-way sign, the fall height, and the watchdogs' life with the car.
#include "tests/kart/ai/AITestFixture.h"

#include "kart/car/CarReset.h"
#include "kart/input/CarInput.h"
#include "race/track/GameRoadPathNode.h"
#include "race/track/TrackGenerator.h"
#include "race/track/TrackGeometry.h"
#include "game/GameMsgHelper.h"
#include "game/GameSceneTargets.h"
#include "foundation/UIScene.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"

#include <functional>
#include <glm/geometric.hpp>

namespace ai_tests {
namespace {

using W = CarReset::eWatchdog;

std::vector<bool> g_signs;

class SignUI : public KorvaneHelper::UIScene, public IUIRaceScene {
public:
    void setActiveRoadSignNo(bool isActive) override { g_signs.push_back(isActive); }
};

class CarResetTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        g_signs.clear();
        engine::GameObject::create("Msg")->addComponent<GameMsgHelper>();
        engine::GameObject::create("UI")->addComponent<SignUI>();
        // Traffic inputs hold no accelerator here: the cars stand unless a test moves them.
        patch([](GameSettings& s) {
            s.m_race.normalBot.inputAccel = 0.0f;
            s.m_race.normalBot.inputAccelWhenAwayFromPlayer = 0.0f;
        });
        frame(dt());
    }

    static void patch(const std::function<void(GameSettings&)>& change) {
        GameSettings s = GameSettings::instance();
        change(s);
        GameSettings::setInstance(s);
    }

    // A car on the straight road at a node, facing +z (or -z), with a traffic input (which
    // races at once and finds its node each frame) and a mesh holder; racing.
    TestCar* car(int32_t nodeId = 3, bool facingBack = false, bool player = false, float lane = 0.0f) {
        const GameRoadPathNode* node = GameRoadPathTool::instance()->findNode(nodeId);
        TestCar* c = makeCar(false, {node->position().x, 0.0f, node->position().z});
        c->player = player;
        CarData data;
        data.entityType = eEntity::NormalBot;
        data.suid = ++m_suid;
        data.lanePosition = lane;
        c->initialize(data);
        c->initInput(nullptr, false);
        engine::GameObject* meshes = engine::GameObject::create("Meshes", c->kart()->visualHolder);
        c->setMeshes(meshes);
        m_meshes = meshes;
        if (facingBack) face(c, {0, 0, -1});
        frames(2);
        c->beginRacing();
        return c;
    }
    static void face(Car* c, Vector3 dir) {
        c->transform()->setRotation(engine::Facing(dir, {0, 1, 0}));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(dt());
    }
    // Runs to the middle between checks: half a second past the k-th check (k-th at 1 + k s).
    void toAfterCheck(int k) {
        const int target = static_cast<int>(((1.0f + static_cast<float>(k) + 0.5f) / dt()) + 0.5f);
        while (m_frames < target) {
            frame(dt());
            ++m_frames;
        }
    }
    void startClock() { m_frames = 0; }
    int countLogs(const std::string& part) const {
        int n = 0;
        for (const auto& log : logs()) n += log.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    int32_t m_suid = 0;
    int m_frames = 0;
    engine::GameObject* m_meshes = nullptr;
};

// ---- the watchdogs' limits, as a table ----

struct LimitCase {
    const char* name;
    float forwardTime, minSpeedTime, currentNodeTime;
    W watchdog;
    int actsAtCheck;
};

class CarResetLimits : public CarResetTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CarResetLimits, EachWatchdogActsAtTheCheckThatPassesItsOwnLimit) {
    const LimitCase& k = GetParam();
    loadRoad(straight(40), 1, 40);
    patch([&](GameSettings& s) {
        s.m_race.reset.checkForwardTime = k.forwardTime;
        s.m_race.reset.checkMinSpeedTime = k.minSpeedTime;
        s.m_race.reset.checkCurrentNodeTime = k.currentNodeTime;
        // Each case looks at one watchdog: the wrong-way case has no slow car, the others no
        // wrong way.
        if (k.watchdog == W::WrongWay) s.m_race.reset.minSpeed = -1.0f;
        if (k.watchdog != W::WrongWay) s.m_race.reset.invalidForwardDot = -2.0f;
    });
    TestCar* c = nullptr;
    if (k.watchdog == W::OffRoad) {
        // Far beside the road: no node is found.
        c = makeCar(false, {400, 0, 40});
        CarData data;
        data.entityType = eEntity::NormalBot;
        data.suid = 99;
        c->initialize(data);
        c->initInput(nullptr, false);
        frames(2);
        c->beginRacing();
    } else {
        c = car(3, k.watchdog == W::WrongWay);
    }
    startClock();
    toAfterCheck(k.actsAtCheck - 1);
    EXPECT_EQ(c->reset().resetCount(k.watchdog), 0) << "not before check " << k.actsAtCheck;
    toAfterCheck(k.actsAtCheck);
    EXPECT_EQ(c->reset().resetCount(k.watchdog), 1) << "at check " << k.actsAtCheck;
    for (W other : {W::WrongWay, W::Stuck, W::OffRoad}) {
        if (other != k.watchdog) EXPECT_EQ(c->reset().resetCount(other), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Watchdogs, CarResetLimits,
    ::testing::Values(
        // The shipped limits: counting 1, 2, 3, 4 passes 3 at the fourth check.
        LimitCase{"WrongWayDefault", 3, 3, 3, W::WrongWay, 4}, LimitCase{"StuckDefault", 3, 3, 3, W::Stuck, 4},
        // (Slow and lost alike: the stuck watchdog would act first at the same limit.)
        LimitCase{"OffRoadDefault", 10, 3, 3, W::OffRoad, 4},
        // The pin: wrong way counts to the minimum-speed time, stuck to the forward time.
        LimitCase{"WrongWayCountsToMinSpeedTime", 2, 5, 3, W::WrongWay, 6},
        LimitCase{"StuckCountsToForwardTime", 2, 5, 3, W::Stuck, 3},
        LimitCase{"OffRoadCountsToCurrentNodeTime", 10, 5, 3, W::OffRoad, 4}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(CarResetTest, ARightWayCheckBetweenWrongWayChecksRestartsTheCount) {
    loadRoad(straight(40), 1, 40);
    patch([](GameSettings& s) { s.m_race.reset.minSpeed = -1.0f; });
    TestCar* c = car(3, true);
    startClock();
    toAfterCheck(2);  // checks 1 and 2 wrong way
    face(c, {0, 0, 1});
    toAfterCheck(3);  // check 3 right way
    face(c, {0, 0, -1});
    toAfterCheck(6);  // checks 4, 5, 6: counts 1 to 3
    EXPECT_EQ(c->reset().resetCount(W::WrongWay), 0);
    toAfterCheck(7);
    EXPECT_EQ(c->reset().resetCount(W::WrongWay), 1);
    // The reset faces the car down the road again.
    frames(2);
    EXPECT_GT(c->kart()->forwardDir.z, 0.99f);
}

TEST_F(CarResetTest, TheWrongWaySignGoesOutForThePlayerOnlyAndOnlyWhenTheFlagChanges) {
    loadRoad(straight(40), 1, 40);
    patch([](GameSettings& s) { s.m_race.reset.minSpeed = -1.0f; });
    TestCar* player = car(3, true, true);
    TestCar* rival = car(8, true, false);
    startClock();
    toAfterCheck(3);  // counting since check 1: one "on"
    EXPECT_EQ(g_signs, std::vector<bool>{true});
    toAfterCheck(4);  // the reset: "off"
    EXPECT_EQ(g_signs, (std::vector<bool>{true, false}));
    EXPECT_EQ(rival->reset().resetCount(W::WrongWay), 1) << "the rival is reset all the same, silently";
    EXPECT_EQ(player->reset().resetCount(W::WrongWay), 1);
    toAfterCheck(8);  // facing right since the reset: no change, no message
    EXPECT_EQ(g_signs, (std::vector<bool>{true, false}));
}

TEST_F(CarResetTest, AStuckCarWithNineNodesLeftIsResetInPlaceAndWithTenJumpsToTheNextNode) {
    // Nodes 10 apart, one to a cell of the node grid, so that the input finds every node.
    race_tests::TestGraph g;
    for (int32_t id = 1; id <= 40; ++id) {
        std::vector<int32_t> next = id < 40 ? std::vector<int32_t>{id + 1} : std::vector<int32_t>{};
        std::vector<int32_t> prev = id > 1 ? std::vector<int32_t>{id - 1} : std::vector<int32_t>{};
        g.node(race_tests::makeNode(id, {105.0f, kRoadY, 10.0f * static_cast<float>(id - 1) + 5.0f}, 1, next, prev));
    }
    g.path(race_tests::makePath(1, 1, 40, {}, {}));
    withCells(g);
    GameRoadPathTool* road = loadRoad(g, 1, 40);
    int32_t nine = 0;
    int32_t ten = 0;
    for (int32_t id = 1; id <= 40; ++id) {
        if (road->getLastNodeCount(id, Dir::Forward) == 9) nine = id;
        if (road->getLastNodeCount(id, Dir::Forward) == 10) ten = id;
    }
    ASSERT_GT(nine, 0);
    ASSERT_GT(ten, 0);
    // The input finds its own node near the placement: the case is the count it reads.
    bool seen[2] = {false, false};
    for (int32_t nodeId = std::min(nine, ten) - 2; nodeId <= std::max(nine, ten) + 2; ++nodeId) {
        SCOPED_TRACE(nodeId);
        TestCar* c = car(nodeId, false, false, 1.5f);
        const int32_t count = c->input()->lastNodeCount();
        const int32_t current = c->input()->currentNodeId();
        if ((count != 9 && count != 10) || seen[count - 9]) {
            engine::destroy(c->gameObject());
            frame(dt());
            continue;
        }
        seen[count - 9] = true;
        const int32_t expectedNode = count == 9 ? current : current + 1;
        startClock();
        toAfterCheck(4);
        ASSERT_EQ(c->reset().resetCount(W::Stuck), 1);
        const Vector3 at = road->findNode(expectedNode)->position();
        EXPECT_NEAR(c->transform()->position().x, at.x, 0.3f);
        EXPECT_NEAR(c->transform()->position().z, at.z, 0.3f);
        EXPECT_EQ(c->lanePosition(), 0.0f);
        engine::destroy(c->gameObject());
        frame(dt());
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both counts met";
}

TEST_F(CarResetTest, ResetToNextNodeWithoutANextNodeResetsAtTheCurrentNode) {
    GameRoadPathTool* road = loadRoad(straight(12), 1, 12);
    TestCar* c = car(12);
    ASSERT_EQ(c->input()->currentNodeId(), 12);
    c->reset().resetToNextNode(*c);
    const Vector3 at = road->findNode(12)->position();
    EXPECT_NEAR(c->transform()->position().x, at.x, 1e-4f);
    EXPECT_NEAR(c->transform()->position().z, at.z, 1e-4f);
    // Raised by 1 above the lane point, which is itself 1 above the node.
    EXPECT_NEAR(c->transform()->position().y, at.y + 2.0f, 1e-4f);
}

TEST_F(CarResetTest, AResetKeepsTheSpeedSetsLaneZeroStraightensTheKartAndFlickers) {
    loadRoad(straight(40), 1, 40);
    TestCar* c = car(5, false, false, 2.0f);
    Kart& kart = *c->kart();
    kart.rb->setVelocity({1.0f, 0.5f, 7.0f});
    kart.rotator->setLocalRotation(engine::Facing({1, 0, 0}, {0, 1, 0}));
    kart.visualHolder->setLocalPosition({0.3f, 0.2f, 0.1f});
    c->reset().reset(*c);
    EXPECT_EQ(kart.rb->velocity(), Vector3(1.0f, 0.5f, 7.0f));
    EXPECT_EQ(c->lanePosition(), 0.0f);
    EXPECT_EQ(kart.visualHolder->localPosition(), Vector3(0.0f));
    EXPECT_NEAR(glm::dot(kart.rotator->forward(), Vector3(0, 0, 1)), 1.0f, 1e-5f);
    EXPECT_TRUE(c->reset().isFlickering());
    EXPECT_FALSE(m_meshes->activeSelf());
    // Three blinks of 0.1 s off and 0.1 s on: shown again after 0.6 s, for good.
    for (int i = 0; i < 40; ++i) frame(dt());
    EXPECT_FALSE(c->reset().isFlickering());
    EXPECT_TRUE(m_meshes->activeSelf());
    EXPECT_FALSE(static_cast<bool>(c->reset().coFlicker())) << "an ended routine's handle counts as empty";
}

TEST_F(CarResetTest, AResetDropsAFallButKeepsTheSpeedAlongTheRoad) {
    // A car falling off a bridge at 45 units/s, put back on the deck with its fall, went on
    // through the deck and was reset there every second for the rest of the race.
    loadRoad(straight(40), 1, 40);
    TestCar* c = car(5);
    c->kart()->rb->setVelocity({1.0f, -45.0f, 7.0f});
    c->reset().reset(*c);
    EXPECT_EQ(c->kart()->rb->velocity(), Vector3(1.0f, 0.0f, 7.0f));
}

TEST_F(CarResetTest, ChecksAreSkippedWhileTheCarFlickers) {
    loadRoad(straight(40), 1, 40);
    // 7 blinks of 0.5 s: 3.5 s of flicker from the start, over the checks at 2 and 3 s.
    patch([](GameSettings& s) {
        s.m_race.reset.flickerCount = 6.5f;
        s.m_race.reset.flickerTime = 0.25f;
    });
    TestCar* c = car(3);
    startClock();
    c->reset().reset(*c);
    toAfterCheck(5);  // counted from check 3 (4 s) on; without the skip it acted at check 4
    EXPECT_EQ(c->reset().resetCount(W::Stuck), 0);
    toAfterCheck(6);
    EXPECT_EQ(c->reset().resetCount(W::Stuck), 1);
}

TEST_F(CarResetTest, AFinishedCarStopsEveryWatchdogAndTheFlickerWithTheMeshesShown) {
    loadRoad(straight(40), 1, 40);
    TestCar* c = car(3);
    c->reset().reset(*c);
    ASSERT_FALSE(m_meshes->activeSelf());
    // No input: the car counts as finished.
    c->destroyInput();
    frames(15);
    EXPECT_FALSE(c->reset().isFlickering());
    EXPECT_TRUE(m_meshes->activeSelf());
    for (int i = 0; i < 150; ++i) frame(dt());
    EXPECT_FALSE(static_cast<bool>(c->reset().coCheckForward()));
    EXPECT_FALSE(static_cast<bool>(c->reset().coCheckSpeed()));
    EXPECT_FALSE(static_cast<bool>(c->reset().coCheckCurrentNode()));
    for (W w : {W::WrongWay, W::Stuck, W::OffRoad}) EXPECT_EQ(c->reset().resetCount(w), 0);
}

TEST_F(CarResetTest, WithoutACurrentNodeTheResetUsesTheStartNodeOfTheCarsDirection) {
    GameRoadPathTool* road = loadRoad(straight(12), 2, 12);
    TestCar* c = makeCar(false, {400, 0, 0});
    CarData data;
    data.entityType = eEntity::NormalBot;
    data.suid = 5;
    c->initialize(data);
    c->initInput(nullptr, false);
    ASSERT_EQ(c->input()->currentNode(), nullptr);
    c->reset().reset(*c);
    const Vector3 start = road->getStartNode(Dir::Forward)->position();
    EXPECT_NEAR(c->transform()->position().x, start.x, 1e-4f);
    EXPECT_NEAR(c->transform()->position().z, start.z, 1e-4f);
    EXPECT_NEAR(glm::dot(c->transform()->forward(), Vector3(0, 0, 1)), 1.0f, 1e-4f);

    // No road at all: the car stays, and says so once.
    GameRoadPathTool::clearInstance();
    clearLogs();
    c->transform()->setPosition({400, 11, 0});
    c->reset().reset(*c);
    c->reset().reset(*c);
    EXPECT_EQ(c->transform()->position(), Vector3(400, 11, 0));
    EXPECT_EQ(countLogs("no current node"), 1);
}

TEST_F(CarResetTest, OnDisableStopsTheWatchdogsAndOnEnableStartsThemAgain) {
    loadRoad(straight(40), 1, 40);
    TestCar* c = car(3);
    EXPECT_TRUE(static_cast<bool>(c->reset().coCheckSpeed()));
    c->gameObject()->setActive(false);
    c->reset().onDisable(*c);
    EXPECT_FALSE(static_cast<bool>(c->reset().coCheckSpeed()));
    c->gameObject()->setActive(true);
    c->reset().onEnable(*c);
    EXPECT_TRUE(static_cast<bool>(c->reset().coCheckForward()));
    EXPECT_TRUE(static_cast<bool>(c->reset().coCheckSpeed()));
    EXPECT_TRUE(static_cast<bool>(c->reset().coCheckCurrentNode()));
    // Started afresh: the first check 2 s after onEnable.
    startClock();
    toAfterCheck(3);
    EXPECT_EQ(c->reset().resetCount(W::Stuck), 0);
    toAfterCheck(4);
    EXPECT_EQ(c->reset().resetCount(W::Stuck), 1);
    // Not racing: onEnable starts nothing.
    c->endRacing();
    c->reset().onEnable(*c);
    EXPECT_FALSE(static_cast<bool>(c->reset().coCheckSpeed()));
}

TEST_F(CarResetTest, APooledCarUsedAgainGetsItsWatchdogsBack) {
    loadRoad(straight(40), 1, 40);
    TestCar* c = car(3);
    c->pushRestore();
    EXPECT_FALSE(static_cast<bool>(c->reset().coCheckSpeed()));
    c->initInput(nullptr, false);
    frames(2);
    c->beginRacing();
    startClock();
    toAfterCheck(4);
    EXPECT_EQ(c->reset().resetCount(W::Stuck), 1);
}

// ---- the fall height ----

TEST_F(CarResetTest, TheFallHeightIsZeroAboveOneLayerSpacingAndBelowTheLowestNodeOtherwise) {
    EXPECT_EQ(CarReset::fallHeight(), 0.0f) << "no road";
    loadRoad(straight(12), 1, 12);  // nodes at 10, spacing 18
    EXPECT_EQ(CarReset::fallHeight(), 10.0f - 18.0f);
    race_tests::TestGraph high = straight(12);
    for (GameRoadPathNode& node : high.file.m_roadPaths.m_nodes) node.m_position.y = 40.0f;
    loadRoad(high, 1, 12);
    EXPECT_EQ(CarReset::fallHeight(), 0.0f);
}

class CarResetOvalTest : public CarResetTest {
protected:
    // The generated oval lowered to y = -50, with its ground.
    GameRoadPathTool* loadLowOval() {
        TrackGenerator::Track track = TrackGenerator::oval();
        for (GameRoadPathNode& node : track.road.m_roadPaths.m_nodes) node.m_position.y -= 50.0f;
        track.startFinish.start.position.y -= 50.0f;
        track.startFinish.finish.position.y -= 50.0f;
        GameRoadPathTool* road = GameRoadPathTool::load(KorvaneHelper::JsonHelper::toJson(track.road), Dir::Forward, track.startFinish);
        EXPECT_NE(road, nullptr);
        if (road) TrackGeometry::create(road->roadPaths());
        return road;
    }
};

TEST_F(CarResetOvalTest, OnTheOvalLoweredBelowZeroADrivingCarIsNeverResetAndAFallingOneOnce) {
    GameRoadPathTool* road = loadLowOval();
    ASSERT_NE(road, nullptr);
    EXPECT_LT(CarReset::fallHeight(), -50.0f);
    // Two cars on the lowered road, driving (their speed keeps the stuck and off-road counts at
    // zero); the second drops off the world's edge.
    patch([](GameSettings& s) { s.m_race.reset.minSpeed = -1.0f; });
    const GameRoadPathNode* start = road->getStartNode(Dir::Forward);
    GameRoadPathNode::LinkedNodeFindData find{-1, 10, Dir::Forward, false, false};
    const GameRoadPathNode* ahead = start->getLinkedNext(find);
    ASSERT_NE(ahead, nullptr);
    auto makeAt = [&](const GameRoadPathNode& node, int32_t suid) {
        TestCar* c = makeCar(false, node.position());
        CarData data;
        data.entityType = eEntity::NormalBot;
        data.suid = suid;
        c->initialize(data);
        c->setNodeTransform(node, Vector3(0.0f));
        c->initInput(nullptr, false);
        return c;
    };
    // Apart: the falling car's reset puts it back at the start node.
    TestCar* onRoad = makeAt(*ahead, 1);
    TestCar* falling = makeAt(*start, 2);
    frames(2);
    onRoad->beginRacing();
    falling->beginRacing();
    // The falling car: lifted far beside the road where no ground is, it falls.
    falling->transform()->setPosition(start->position() + Vector3(0.0f, 1.0f, 3000.0f));
    for (int i = 0; i < 8 * 50; ++i) frame(dt());
    for (W w : {W::WrongWay, W::Stuck, W::OffRoad}) EXPECT_EQ(onRoad->reset().resetCount(w), 0) << static_cast<int>(w);
    EXPECT_EQ(falling->reset().resetCount(W::OffRoad), 1) << "reset once, then on the road for good";
    EXPECT_GT(falling->transform()->position().y, start->position().y - 2.0f);
}

}  // namespace
}  // namespace ai_tests
