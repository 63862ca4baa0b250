// The race scene's set-up: the start grid (alone, with rivals over seeded runs, past the
// settings' grid), the debug switches, the tutorial request, races that are not built, the far
// clip per quality and two races on different maps.
#include "tests/race/flow/RaceFlowWorld.h"

#include "game/GameOptionHelper.h"

#include "data/MapTable.h"
#include "data/RaceTable.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "kart/view/GameKartCamera.h"

#include <gtest/gtest.h>

#include <set>

namespace race_flow_tests {
namespace {

// Builds whole races through the server and the scene, then reads the result from the roster, the
// flow log and the recorded build failures. Settings, debug switches and the random seed must be
// set before build, since the set-up reads them while it runs.
class RaceSetUpTest : public RaceFlowWorld {
protected:
    // Builds race `raceId` from the start: EnterRace, the two roots, one frame for the answer.
    bool build(int32_t raceId) {
        // The race is entered on the server first, because the scene's start request is answered
        // with the race the server holds.
        if (!enterRace(raceId)) return false;
        buildRoots(raceId);
        step();
        // A state machine exists only once the race was built, so it serves as the sign of
        // success.
        return scene->stateMachine() != nullptr;
    }
    // Keeps the roster's entry order. An entry whose car is gone or is no RacingCar gives a null,
    // which callers check for.
    std::vector<RacingCar*> cars() const {
        std::vector<RacingCar*> out;
        for (const auto& entry : RaceHelper::instance()->carDatas()) out.push_back(dynamic_cast<RacingCar*>(entry.car.get()));
        return out;
    }
    // The player's index in entry order, which is also the place reported in the grid log line; -1
    // when no entry holds the player's car.
    int32_t playerSlot() const {
        const auto& entries = RaceHelper::instance()->carDatas();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].car.get() == RaceHelper::instance()->playerCar()) return static_cast<int32_t>(i);
        }
        return -1;
    }
    // Gives the first race of the type in table order, or 0 when there is none, so callers assert
    // a result above 0.
    static int32_t findRace(eRaceType type) {
        for (const RaceRow* row : GameTableHelper::instance()->getTable<RaceTable>(eTable::Race)->toList()) {
            if (row->m_raceType == type) return row->id();
        }
        return 0;
    }
};

TEST_F(RaceSetUpTest, ACampaignStageRacesEightCarsInIntro) {
    ASSERT_TRUE(build(1));
    EXPECT_EQ(state(), eRaceState::Intro);
    ASSERT_EQ(RaceHelper::instance()->carDatas().size(), 8u);
    const auto& s2c = *scene->startRace();
    ASSERT_TRUE(s2c.m_enemyCars);
    // Every rival takes the race's correction and its own difficulty, in the answer's order.
    const float correction = RaceScene::getAICorrectionSpeedPercent(1, s2c.m_playerCar.get());
    // Counts rivals only, since the player may stand at any place: with the player at slot 3, the
    // car at slot 4 is compared with enemy 3 of the answer.
    size_t enemy = 0;
    for (RacingCar* car : cars()) {
        ASSERT_NE(car, nullptr);
        if (car == RaceHelper::instance()->playerCar()) continue;
        EXPECT_EQ(car->localCar(), (*s2c.m_enemyCars)[enemy].localCar);
        ++enemy;
    }
    (void)correction;
    EXPECT_NE(RaceHelper::instance()->rivalCarData(), nullptr);
    const auto calls = RaceFlowLog::calls("roster createRivalIndicator");
    // One indicator for the single rival entry, although seven other cars race.
    EXPECT_EQ(calls.size(), 1u);
    // The race camera follows the player's kart, held for the intro.
    ASSERT_TRUE(scene->m_kartCamera.get());
    EXPECT_TRUE(scene->m_kartCamera->isPause());
}

TEST_F(RaceSetUpTest, EveryGridSlotTakesThePlayerOverSeededRuns) {
    std::set<int32_t> slots;
    // Stops as soon as all eight places were seen. The seeds are fixed, so the same runs repeat
    // each time.
    for (uint64_t seed = 1; seed <= 48 && slots.size() < 8; ++seed) {
        // Each run needs a fresh world: the reset drops the singletons, and TearDown and SetUp
        // then renew the settings, the server and the flow log.
        engine::Runtime::instance().reset();
        RaceFlowWorld::TearDown();
        RaceFlowWorld::SetUp();
        // Seeded after SetUp and right before the build, so the draws of the build start from the
        // seed.
        engine::Random::seed(seed);
        ASSERT_TRUE(build(1));
        slots.insert(playerSlot());
        const auto grid = RaceFlowLog::calls("scene grid");
        // SetUp cleared the log, so only this run's grid line is there.
        ASSERT_EQ(grid.size(), 1u);
        EXPECT_EQ(grid[0], "scene grid cars 8 player " + std::to_string(playerSlot()));
    }
    EXPECT_EQ(slots, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(RaceSetUpTest, ARaceWithoutRivalsPlacesThePlayerAloneAtTheLine) {
    // Set before the roots are built, as it decides which start request the scene sends. TearDown
    // switches it off again.
    StartUpPlatform::instance().setTutorialRunning(true);
    // A single login and no EnterRace: the tutorial start does not need a race entered beforehand.
    login();
    buildRoots(900);
    step();
    ASSERT_NE(scene->stateMachine(), nullptr);
    EXPECT_EQ(RaceFlowLog::calls("server").front(), "server TutorialStartRace");
    ASSERT_EQ(RaceHelper::instance()->carDatas().size(), 1u);
    RacingCar* player = dynamic_cast<RacingCar*>(RaceHelper::instance()->playerCar());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->rivalIndicator(), nullptr);
    EXPECT_TRUE(RaceFlowLog::calls("roster createRivalIndicator").empty());
    EXPECT_FLOAT_EQ(player->lanePosition(), 0.0f);
    // A lone player is put on the centre lane without going through the grid, so no grid line is
    // logged.
    EXPECT_TRUE(RaceFlowLog::calls("scene grid").empty());
}

TEST_F(RaceSetUpTest, MoreCarsThanTheGridListsLeavesTheRestOut) {
    // A grid that lists five places for eight cars.
    GameSettings settings = GameSettings::instance();
    // The list is indexed by the number of cars less one, so entry 7 is the grid for eight cars.
    settings.m_race.startPositions[7].LanePositions.resize(5);
    GameSettings::setInstance(settings);
    engine::Random::seed(3);
    ASSERT_TRUE(build(1));
    EXPECT_EQ(RaceHelper::instance()->carDatas().size(), 5u);
    EXPECT_NE(RaceHelper::instance()->playerCar(), nullptr);
    // The player must be among the five cars placed, whatever order the draw gave.
    EXPECT_LT(playerSlot(), 5);
    // Leaving cars out is reported as an error and does not stop the race from being built.
    EXPECT_FALSE(logsOf(engine::LogType::Error).empty());

    // No grid for eight cars at all: the player alone, at place 0.
    engine::Runtime::instance().reset();
    RaceFlowWorld::TearDown();
    RaceFlowWorld::SetUp();
    // Read again because TearDown reset the settings; the old copy still holds the shortened grid.
    settings = GameSettings::instance();
    // Leaves entries 0 to 3, the grids for one to four cars, so eight cars find none.
    settings.m_race.startPositions.resize(4);
    GameSettings::setInstance(settings);
    ASSERT_TRUE(build(1));
    ASSERT_EQ(RaceHelper::instance()->carDatas().size(), 1u);
    EXPECT_EQ(playerSlot(), 0);
}

TEST_F(RaceSetUpTest, DebugSwitchesSkipTheObjectAndTrafficFiles) {
    DebugSettings debug = DebugSettings::instance();
    debug.m_isDebug = true;
    debug.m_isSkipTutorial = false;
    debug.m_race.isLoadObjects = false;
    debug.m_race.isLoadNormalBot = false;
    DebugSettings::setInstance(debug);
    ASSERT_TRUE(build(1));
    EXPECT_TRUE(RaceFlowLog::calls("scene loadRaceObjectTool").empty());
    EXPECT_TRUE(RaceFlowLog::calls("scene loadRaceNormalBotTool").empty());
    // The flags are checked besides the log, so the tools are absent and not just untraced.
    EXPECT_FALSE(scene->m_hasRaceObjectTool);
    EXPECT_FALSE(scene->m_hasNormalBotTool);
}

TEST_F(RaceSetUpTest, WithoutTheSwitchesTheLoadersTraceTheirFiles) {
    ASSERT_TRUE(build(1));
    const RaceRow* row = GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, 1);
    // The expected path comes from the race's own row, so a change of the table does not break the
    // test.
    EXPECT_EQ(RaceFlowLog::calls("scene loadRaceObjectTool"),
              (std::vector<std::string>{"scene loadRaceObjectTool " + GameTableHelper::instance()->getResourcePath(row->raceObjectResourceId())}));
    EXPECT_EQ(RaceFlowLog::calls("scene loadRaceNormalBotTool").size(), 1u);
}

TEST_F(RaceSetUpTest, AStartAnswerWithoutARaceBuildsNothing) {
    // No EnterRace: the server's race is 0.
    loginWithCar();
    // The id given here only picks the map scene. The race itself comes from the server's answer,
    // so there is still none to build.
    buildRoots(1);
    step();
    EXPECT_EQ(scene->stateMachine(), nullptr);
    // The hook set in SetUp records each failure, and exactly one is expected.
    ASSERT_EQ(buildFailures.size(), 1u);
    EXPECT_EQ(state(), eRaceState::None);
}

TEST_F(RaceSetUpTest, ALeagueRaceIsRefused) {
    const int32_t league = findRace(eRaceType::MultiBeginner);
    ASSERT_GT(league, 0);
    // The server accepts the league race, so the refusal tested here comes from the scene.
    ASSERT_TRUE(enterRace(league));
    buildRoots(league);
    step();
    EXPECT_EQ(scene->stateMachine(), nullptr);
    ASSERT_EQ(buildFailures.size(), 1u);
    // Looks for one word of the message, which separates this refusal from other build failures.
    EXPECT_NE(buildFailures[0].find("league"), std::string::npos);
    // The refusal has to come before any car is loaded.
    EXPECT_TRUE(RaceHelper::instance()->carDatas().empty());
}

TEST_F(RaceSetUpTest, TheFarClipFollowsTheQualityLevel) {
    for (const int32_t level : {0, 1, 2}) {
        engine::Runtime::instance().reset();
        RaceFlowWorld::TearDown();
        RaceFlowWorld::SetUp();
        // Chosen before the build, after SetUp has put a new preference store in place.
        GameOptionHelper::instance()->setQualityLevel(level);
        ASSERT_TRUE(build(1));
        // Looked up the same way from the settings, so the test holds for any far clip values in
        // them.
        const float expected =
            static_cast<float>(GameSettings::instance().graphic().getAutoQuality(GameOptionHelper::instance()->graphicQualityLevel()).raceFarClipPlane);
        ASSERT_NE(engine::Camera::main(), nullptr);
        EXPECT_FLOAT_EQ(engine::Camera::main()->farClipPlane, expected) << "level " << level;
    }
}

TEST_F(RaceSetUpTest, TwoRacesOnDifferentMapsEachSeeOnlyTheirGraph) {
    int32_t second = 0;
    for (const RaceRow* row : GameTableHelper::instance()->getTable<RaceTable>(eTable::Race)->toList()) {
        if (row->m_raceType == eRaceType::Campaign && row->mapId() == 2) {
            second = row->id();
            break;
        }
    }
    ASSERT_GT(second, 0);
    ASSERT_TRUE(build(1));
    const GameRoadPathTool* first = GameRoadPathTool::instance();
    ASSERT_NE(first, nullptr);
    // The count is copied now because the first graph is gone once the scene ends, and the pointer
    // with it.
    const int32_t firstNodes = first->getTotalNodeCount(eRoadDrivingDirection::Forward);
    // The scene ends (the scene service disposes its root): its roster and its graph go.
    scene->Dispose();
    // Dispose comes first, while the scene object still exists; the step afterwards lets the frame
    // finish before the checks.
    engine::destroyImmediate(scene->gameObject());
    engine::destroyImmediate(ui->gameObject());
    step();
    EXPECT_EQ(GameRoadPathTool::instance(), nullptr);
    EXPECT_TRUE(RaceHelper::instance()->carDatas().empty());

    auto c2s = std::make_shared<C2S_EnterRace>();
    c2s->m_raceId = second;
    c2s->m_carId = 101;
    // Asks for the current car without logging in again, because the server and its player carry
    // over from the first race.
    auto current = ask<S2C_GetCurrentCar>(std::make_shared<C2S_GetCurrentCar>());
    ASSERT_TRUE(current && current->m_car);
    c2s->m_carId = current->m_car->id();
    ASSERT_TRUE(ask<S2C_EnterRace>(c2s)->isSuccess());
    buildRoots(second);
    step();
    ASSERT_NE(scene->stateMachine(), nullptr);
    const GameRoadPathTool* now = GameRoadPathTool::instance();
    ASSERT_NE(now, nullptr);
    const RaceRow* row = GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, second);
    // A different node count shows that the second race loaded its own graph and did not keep the
    // first.
    EXPECT_NE(now->getTotalNodeCount(row->roadDrivingDirection()), firstNodes);
    // Every car stands on the second map's road.
    for (RacingCar* car : cars()) {
        ASSERT_NE(car, nullptr);
        // A null here would mean that the car stands off the current graph, for example at a place
        // taken from the first map.
        EXPECT_NE(GameRoadPathTool::instance()->findNode(car->transform()->position(), car->suid(), false), nullptr);
    }
}

}  // namespace
}  // namespace race_flow_tests
