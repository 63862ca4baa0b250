/*
 * Drives two cars round the generated oval through their input classes and checks that both
 * complete a lap and that the run can be repeated exactly. runLap builds the race, steps it while
 * passing the followers' steer and brake values to the inputs, and returns flags with the race's
 * report. The test calls it twice with the same seed and compares the reports as text, so state
 * carried over from the first run would show as a difference.
 */
#include "tests/kart/car/CarFixture.h"

#include "kart/input/EnemyCarInput.h"
#include "kart/input/PlayerCarInput.h"
#include "race/sim/KartRace.h"
#include "race/track/GameRoadPathTool.h"
#include "engine/core/Runtime.h"

namespace car_tests {
namespace {

using DrovaneKartPhysics::InputManager;
constexpr auto kDir = eRoadDrivingDirection::Forward;

struct LapRun {
    bool playerLapped = false;
    bool enemyLapped = false;
    bool playerReachedFinishCount = false;
    bool enemyReachedFinishCount = false;
    std::string report;
};

// Two cars on the generated oval: the player's car steered through the input manager's steer
// axis, and a rival whose steer and brake targets are set from outside, both worked out by
// road followers that no longer feed the karts themselves.
LapRun runLap(uint64_t seed) {
    // The runtime, the road and the input manager are global, so they are reset before the race is
    // built; the second run would otherwise start from what the first left.
    engine::Runtime::instance().reset();
    GameRoadPathTool::clearInstance();
    engine::Resources::setRootFolder(KART_SOURCE_DIR);
    InputManager::resetStatics();
    LapRun out;
    KartRace race;
    std::string error;
    if (!race.build({.track = "oval", .karts = 2, .seed = seed}, error)) {
        ADD_FAILURE() << error;
        return out;
    }
    const int32_t finishCount =
        race.road()->getLastNodeCount(race.road()->getFinishNode(kDir)->id(), kDir);
    std::vector<TestCar*> cars;
    for (size_t i = 0; i < 2; ++i) {
        RoadFollower* follower = race.followers()[i];
        follower->drift = false;
        // Stops the follower's own updates only. Its steer() is still called by hand in the loop
        // below.
        follower->setEnabled(false);
        auto* car = follower->gameObject()->addComponent<TestCar>();
        // The role must be set before initInput, which picks the input class from it.
        car->player = i == 0;
        RacingCarData data;
        data.entityType = eEntity::RacingCar;
        data.scene = static_cast<int32_t>(eScene::Race);
        data.suid = static_cast<int32_t>(i) + 1;
        car->initialize(data);
        RacingCarInput::RacingData inputData;
        auto* input = dynamic_cast<RacingCarInput*>(car->initInput(&inputData, false));
        input->beginRacing();
        cars.push_back(car);
    }
    auto* player = dynamic_cast<PlayerCarInput*>(cars[0]->input());
    auto* enemy = dynamic_cast<EnemyCarInput*>(cars[1]->input());
    if (!player || !enemy) {
        ADD_FAILURE() << "the inputs are not the player's and the rival's";
        return out;
    }
    RoadFollower* playerDriver = race.followers()[0];
    RoadFollower* enemyDriver = race.followers()[1];
    // 150 × 50 = 7500 steps, at 50 steps per second the 150 s named in the test's messages.
    for (int i = 0; i < 150 * 50 && (playerDriver->laps() < 1 || enemyDriver->laps() < 1); ++i) {
        playerDriver->steer();
        InputManager::steerInput = playerDriver->targetSteer;
        enemyDriver->steer();
        enemy->setTargetSteer(enemyDriver->targetSteer);
        enemy->setTargetBrake(enemyDriver->targetBrake);
        race.step();
        // Checked on every step and kept once true, since the count matches only while the car is
        // at the finish node. A match before the first pass does not count.
        if (playerDriver->finishPasses() >= 1 && player->lastNodeCount() == finishCount) out.playerReachedFinishCount = true;
        if (enemyDriver->finishPasses() >= 1 && enemy->lastNodeCount() == finishCount) out.enemyReachedFinishCount = true;
    }
    out.playerLapped = playerDriver->laps() >= 1;
    out.enemyLapped = enemyDriver->laps() >= 1;
    out.report = race.report();
    return out;
}

class HeadlessLapTest : public CarTest {};

TEST_F(HeadlessLapTest, ThePlayersCarAndARivalEachLapTheOvalAndTwoRunsMatchBitForBit) {
    const LapRun first = runLap(3);
    EXPECT_TRUE(first.playerLapped) << "the player's car laps within 150 s";
    EXPECT_TRUE(first.enemyLapped) << "the rival laps within 150 s";
    EXPECT_TRUE(first.playerReachedFinishCount);
    EXPECT_TRUE(first.enemyReachedFinishCount);
    const LapRun second = runLap(3);
    EXPECT_EQ(first.report, second.report);
}

}  // namespace
}  // namespace car_tests
