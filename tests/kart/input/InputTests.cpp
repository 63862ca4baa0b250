/*
 * Tests how a car's input class is chosen and how each class turns controls, AI goals and the
 * distance to the player into steer, accelerator, drift and boost, up to braking after the finish.
 * Most tests make a car, call initInput and beginRacing, then run single input updates by hand
 * through tick. The order matters, because an input whose racing type is still None leaves the
 * kart alone. UI controls, goals and the roster are small fakes; the road, the roster and the
 * input manager are shared static state.
 */
#include "tests/kart/car/CarFixture.h"

#include "kart/IRaceRoster.h"
#include "kart/IUIRaceControls.h"
#include "kart/input/EnemyCarInput.h"
#include "kart/input/NormalBotInput.h"
#include "kart/input/PlayerCarInput.h"
#include "kart/input/PlayerCarInputMulti.h"
#include "race/track/GameRoadHelper.h"
#include "game/GameMsgHelper.h"
#include "tests/race/RoadTestGraphs.h"

#include <algorithm>

namespace car_tests {
namespace {

using DrovaneKartPhysics::InputManager;
using eRacingType = CarInput::eRacingType;

struct FakeSteer final : IUIRaceSteerInput {
    float value = 0.0f;
    float steer() const override { return value; }
};
struct FakeDrift final : IUIRaceDrift {
    bool pressed = false;
    bool isDrifting() const override { return pressed; }
};
// Registered by address and changed between ticks, so a fake must stay alive until the last tick
// that reads it.
struct FakeBooster final : IUIRaceBooster {
    bool pressed = false;
    bool isBoosting() const override { return pressed; }
};
struct FakeRoster final : IRaceRoster {
    Car* player = nullptr;
    Car* playerCar() const override { return player; }
};
// Derives from both types because insertGoal takes it as a CarAIGoal, while the booster state is
// offered through the separate interface.
struct FakeBoosterGoal final : CarAIGoal, ICarAIBoosterGoal {
    explicit FakeBoosterGoal(bool on) : m_isBoosting(on) {}
    bool boosting() const override { return m_isBoosting; }
    bool m_isBoosting;
};
struct FakeSteerGoal final : CarAIGoal, ICarAISteerGoal {
    explicit FakeSteerGoal(bool on) : m_isDrifting(on) {}
    bool isDrifting() const override { return m_isDrifting; }
    bool m_isDrifting;
};

// A base input whose count and racing type a test can set.
class ProbeInput : public CarInput {
public:
    // Lets a test plant a count that the road would not give, so that a recomputation becomes
    // visible.
    void setCount(int32_t count) { m_lastNodeCount = count; }
    // Sets the type directly, since this class derives from the plain CarInput and the tests start
    // racing through RacingCarInput.
    void setRacingType(eRacingType type) { m_racingType = type; }
};

class InputTest : public CarTest {
protected:
    // The current roster can be a local variable of the test body, so the static pointer to it is
    // dropped here, before the base teardown runs.
    void TearDown() override {
        IRaceRoster::setCurrent(nullptr);
        GameRoadPathTool::clearInstance();
        CarTest::TearDown();
    }
    // A racing (or traffic) car with its input; the player's when asked.
    TestCar* raceCar(bool player, eEntity type = eEntity::RacingCar) {
        TestCar* car = makeCar();
        // Set before initialize and before any initInput call, because the input class depends on
        // it.
        car->player = player;
        car->initialize(raceRecord(type));
        return car;
    }
    // A frame of the input alone: the kart's own frame and step do not run.
    static void tick(CarInput* input) { input->updateInput(); }
    GameRoadPathTool* loadRoad() {
        return GameRoadPathTool::load(race_tests::twoPathsInARow().text(), eRoadDrivingDirection::Forward,
                                      race_tests::startFinish(1, 6));
    }
    static void placeAt(Car* car, Vector3 p) { car->transform()->setPosition(p); }
};

struct CreateCase {
    eEntity type;
    bool others;
    bool player;
    const char* expected;  // "player", "multi", "enemy", "bot" or "none"
};

class InputCreateTest : public InputTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(InputCreateTest, TheInputClassFollowsTheCarsRole) {
    const CreateCase c = GetParam();
    TestCar* car = raceCar(c.player, c.type);
    RacingCarInput::RacingData data;
    CarInput* input = car->initInput(&data, c.others);
    const std::string expected = c.expected;
    // A null input is the expected result for this row, so the test has to leave before the checks
    // below dereference it.
    if (expected == "none") {
        EXPECT_EQ(input, nullptr);
        return;
    }
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->car(), car);
    EXPECT_EQ(car->input(), input);
    if (expected == "player") {
        EXPECT_NE(dynamic_cast<PlayerCarInput*>(input), nullptr);
    }
    if (expected == "multi") {
        EXPECT_NE(dynamic_cast<PlayerCarInputMulti*>(input), nullptr);
    }
    if (expected == "enemy") {
        EXPECT_NE(dynamic_cast<EnemyCarInput*>(input), nullptr);
    }
    if (expected == "bot") {
        EXPECT_NE(dynamic_cast<NormalBotInput*>(input), nullptr);
        EXPECT_EQ(input->racingType(), eRacingType::Racing) << "a traffic car races at once";
        EXPECT_FLOAT_EQ(input->accel(), 0.3f);
    } else {
        EXPECT_EQ(input->racingType(), eRacingType::None);
    }
}

// Read the rows as a decision order. The entity type comes first: a traffic car gets the bot input
// whatever the flags say, and type None gets no input. For a racing car the others flag beats the
// player flag, so {true, true} is "multi"; only with others false does player choose between
// "player" and "enemy".
INSTANTIATE_TEST_SUITE_P(Roles, InputCreateTest,
                         ::testing::Values(CreateCase{eEntity::RacingCar, false, true, "player"},
                                           CreateCase{eEntity::RacingCar, false, false, "enemy"},
                                           CreateCase{eEntity::RacingCar, true, true, "multi"},
                                           CreateCase{eEntity::RacingCar, true, false, "multi"},
                                           CreateCase{eEntity::NormalBot, false, false, "bot"},
                                           CreateCase{eEntity::NormalBot, true, false, "bot"},
                                           CreateCase{eEntity::None, false, true, "none"}));

// beginRacing is deliberately not called. The targets 0.9 and 1.0 are set on the input, yet after
// three steps the kart must still hold the 0.7, 0.2 and -0.4 written to it directly.
TEST_F(InputTest, RacingTypeNoneLeavesTheKartsLastInputs) {
    TestCar* car = raceCar(false);
    RacingCarInput::RacingData data;
    CarInput* input = car->initInput(&data, false);
    Kart* k = car->kart();
    k->SetAccel(0.7f);
    k->SetBrake(0.2f);
    k->SetSteer(-0.4f);
    input->setTargetSteer(0.9f);
    input->setTargetBrake(1.0f);
    steps(3);
    EXPECT_FLOAT_EQ(k->accelInput(), 0.7f);
    EXPECT_FLOAT_EQ(k->brakeInput(), 0.2f);
    EXPECT_FLOAT_EQ(k->steerInput(), -0.4f);
}

TEST_F(InputTest, NodeTrackingFindsKeepsAndCountsOnlyOnAChangeOfNode) {
    TestCar* car = raceCar(false);
    auto* input = car->gameObject()->addComponent<ProbeInput>();
    input->initialize(nullptr, *car);
    input->setRacingType(eRacingType::Racing);
    // The position is on the graph that is loaded later, so the first tick fails for want of a
    // road and not because of the place.
    placeAt(car, {15, 0, 10});
    tick(input);
    EXPECT_EQ(input->currentNodeId(), 0) << "no road graph: nothing";
    EXPECT_FALSE(input->isFindCurrentNode());

    GameRoadPathTool* road = loadRoad();
    ASSERT_NE(road, nullptr);
    tick(input);
    ASSERT_TRUE(input->isFindCurrentNode());
    const int32_t first = input->currentNodeId();
    EXPECT_GT(first, 0);
    EXPECT_EQ(input->lastNodeCount(), road->getLastNodeCount(first, eRoadDrivingDirection::Forward));

    // A count of -5 serves as a marker. It survives the next tick because the car is still on the
    // same node, and it is replaced further down once the car reaches another one.
    input->setCount(-5);
    tick(input);
    EXPECT_EQ(input->lastNodeCount(), -5) << "the same node: the count is not recomputed";

    // Far from every path the search fails: the found flag drops, but the last node id stays, so
    // readers of the id still get the last known place.
    placeAt(car, {900, 0, 900});
    tick(input);
    EXPECT_FALSE(input->isFindCurrentNode());
    EXPECT_EQ(input->currentNodeId(), first) << "a failed search keeps the node";

    placeAt(car, {15, 0, 25});
    tick(input);
    EXPECT_NE(input->currentNodeId(), first);
    EXPECT_EQ(input->lastNodeCount(), road->getLastNodeCount(input->currentNodeId(), eRoadDrivingDirection::Forward));

    Vector3 position, dir;
    EXPECT_TRUE(input->getCurrentNodeTransform(position, dir));
    input->resetCurrentNodeId(1);
    EXPECT_EQ(input->currentNodeId(), 1);
    // An id that is not in the graph is ignored, so the 1 accepted just before remains.
    input->resetCurrentNodeId(999);
    EXPECT_EQ(input->currentNodeId(), 1) << "an unknown id keeps the node";
}

TEST_F(InputTest, WithoutACurrentNodeTheNodeTransformIsZero) {
    TestCar* car = raceCar(false);
    CarInput* input = car->initInput(nullptr, false);
    // Both vectors start at 1, so the zeros below prove that the call writes them even when it
    // returns false.
    Vector3 position{1.0f}, dir{1.0f};
    EXPECT_FALSE(input->getCurrentNodeTransform(position, dir));
    EXPECT_EQ(position, Vector3(0.0f));
    EXPECT_EQ(dir, Vector3(0.0f));
}

struct SteerCase {
    bool registered;
    float control;
    float axis;
    bool hold;
    float expected;
};

class PlayerSteerTest : public InputTest, public ::testing::WithParamInterface<SteerCase> {};

// Covers the priority of the steer sources: hold first, then a registered control with a value
// that is not practically zero, then the input manager's axis.
TEST_P(PlayerSteerTest, TheSteerTargetComesFromTheControlThenTheAxis) {
    const SteerCase c = GetParam();
    TestCar* car = raceCar(true);
    RacingCarInput::RacingData data;
    auto* input = dynamic_cast<PlayerCarInput*>(car->initInput(&data, false));
    ASSERT_NE(input, nullptr);
    FakeSteer control;
    control.value = c.control;
    if (c.registered) input->registUISteerInput(&control);
    InputManager::steerInput = c.axis;
    input->setHoldSteer(c.hold);
    input->beginRacing();
    tick(input);
    EXPECT_FLOAT_EQ(input->steer(), c.expected);
    EXPECT_FLOAT_EQ(input->accel(), 1.0f) << "the automatic accelerator";
}

// 0.0000005 counts as no input: with an axis of 0.3 the result is 0.3, and with an axis of 0 it is
// 0 and not the tiny value. Holding gives -0.01 in both cases, even against a control at 0.6.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerSteerTest,
                         ::testing::Values(SteerCase{true, 0.0f, 0.3f, false, 0.3f},
                                           SteerCase{true, 0.0000005f, 0.0f, false, 0.0f},
                                           SteerCase{true, 0.0000005f, 0.3f, false, 0.3f},
                                           SteerCase{true, 0.6f, 0.3f, false, 0.6f},
                                           SteerCase{true, 0.6f, 0.3f, true, -0.01f},
                                           SteerCase{false, 0.0f, -0.4f, false, -0.4f},
                                           SteerCase{false, 0.0f, 0.0f, true, -0.01f}));

// Follows one boost through its life, with the button state and kart state changed one at a time
// between ticks. The amount of 5 lies above the manual minimum of 1, so only the drift stands in
// the way at first.
TEST_F(InputTest, APlayerBoostPressWhileDriftingDoesNothingAndAReservedBoostOutlastsThePress) {
    TestCar* car = raceCar(true);
    RacingCarInput::RacingData data;
    auto* input = dynamic_cast<PlayerCarInput*>(car->initInput(&data, false));
    FakeBooster button;
    input->registUIBooster(&button);
    input->beginRacing();
    Kart* k = car->kart();
    k->manualEnableMinBoostAmount = 1.0f;
    k->boostAmount = 5.0f;
    k->validBoost = true;

    k->drifting = true;
    button.pressed = true;
    tick(input);
    EXPECT_FALSE(input->isBoosting());
    EXPECT_FALSE(input->isBoostingReserve());

    // The button is still down from the refused press. Ending the drift is enough for the boost to
    // start, without a new press.
    k->drifting = false;
    tick(input);
    EXPECT_TRUE(input->isBoosting());
    EXPECT_TRUE(input->isBoostingReserve());

    button.pressed = false;
    tick(input);
    EXPECT_TRUE(input->isBoosting()) << "released: the reserved boost goes on";

    k->boostAmount = 0.0f;
    tick(input);
    EXPECT_FALSE(input->isBoostingReserve()) << "used up: the reservation ends";
    // The reservation ends in the tick that finds the amount at 0; the boost itself is checked
    // only after one more tick.
    tick(input);
    EXPECT_FALSE(input->isBoosting());
}

TEST_F(InputTest, ThePlayersDriftAndBoostFallBackToTheInputManager) {
    TestCar* car = raceCar(true);
    RacingCarInput::RacingData data;
    auto* input = dynamic_cast<PlayerCarInput*>(car->initInput(&data, false));
    input->beginRacing();
    car->kart()->manualEnableMinBoostAmount = 1.0f;
    car->kart()->boostAmount = 5.0f;
    // No UI control is registered here, so the input reads the static buttons instead.
    InputManager::driftButton = true;
    InputManager::boostButton = true;
    tick(input);
    EXPECT_TRUE(input->isDrifting());
    EXPECT_TRUE(input->isBoosting());
}

TEST_F(InputTest, WithoutRacingDataTheAcceleratorReadsTheDefaultsLoggedOnce) {
    TestCar* car = raceCar(true);
    // A plain CarData is passed where the player's input looks for RacingData, so data() stays
    // empty and the accelerator falls back to its default of 1.
    CarInput::CarData other;
    auto* input = dynamic_cast<PlayerCarInput*>(car->initInput(&other, false));
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->data().has_value());
    input->beginRacing();
    // Cleared after beginRacing, so the single warning expected below is counted over the two
    // ticks alone.
    clearLogs();
    tick(input);
    tick(input);
    EXPECT_FLOAT_EQ(input->accel(), 1.0f);
    const auto warnings = logsOf(engine::LogType::Warning);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& t) { return t.find("no racing data") != std::string::npos; }),
              1);
}

TEST_F(InputTest, TheGoalsBoostAndDriftAComputerCarAndTheSteerGoalOwnsThePlayersSteer) {
    TestCar* enemy = raceCar(false);
    // The AI has to exist before goals can be inserted. insertGoal takes each goal as a
    // unique_ptr, so the test gives up ownership.
    enemy->initAI(1);
    enemy->ai()->insertGoal(eCarAIGoal::Booster, std::make_unique<FakeBoosterGoal>(true), enemy);
    enemy->ai()->insertGoal(eCarAIGoal::Steer, std::make_unique<FakeSteerGoal>(true), enemy);
    RacingCarInput::RacingData data;
    data.autoAcceleration = 0.8f;
    CarInput* enemyInput = enemy->initInput(&data, false);
    dynamic_cast<RacingCarInput*>(enemyInput)->beginRacing();
    tick(enemyInput);
    EXPECT_TRUE(enemyInput->isBoosting());
    EXPECT_TRUE(enemyInput->isDrifting());
    EXPECT_FLOAT_EQ(enemyInput->accel(), 0.8f);

    TestCar* player = raceCar(true, eEntity::RacingCar);
    player->initAI(1);
    player->ai()->insertGoal(eCarAIGoal::Steer, std::make_unique<FakeSteerGoal>(false), player);
    auto* input = dynamic_cast<PlayerCarInput*>(player->initInput(&data, false));
    FakeSteer control;
    control.value = 0.5f;
    FakeDrift drift;
    drift.pressed = true;
    input->registUISteerInput(&control);
    input->registUIDrift(&drift);
    input->beginRacing();
    // Three sources disagree on purpose: the steer goal is present, the target is -0.7 and the
    // control says 0.5. While the goal exists the target wins, and the goal's false drift flag
    // beats the pressed button.
    input->setTargetSteer(-0.7f);
    tick(input);
    EXPECT_FLOAT_EQ(input->steer(), -0.7f) << "the steer goal writes the steer itself";
    EXPECT_FALSE(input->isDrifting()) << "the goal's drift flag, not the button";

    // Once the AI drops its goals the input no longer reads them.
    player->disposeAI();
    // The control and the button have not changed since the last tick. Only the goals are gone, so
    // 0.5 and the pressed drift now come through.
    tick(input);
    EXPECT_FLOAT_EQ(input->steer(), 0.5f);
    EXPECT_TRUE(input->isDrifting());
}

struct TrafficCase {
    float distance;
    bool withRoster;
    float expected;
};

class TrafficAccelTest : public InputTest, public ::testing::WithParamInterface<TrafficCase> {};

TEST_P(TrafficAccelTest, FarFromThePlayerTheTrafficCarSlows) {
    const TrafficCase c = GetParam();
    TestCar* player = raceCar(true);
    // Both cars stand at height 20 and z 0, so the row's x value is exactly the distance between
    // them.
    placeAt(player, {0, 20, 0});
    TestCar* bot = raceCar(false, eEntity::NormalBot);
    CarInput::CarData data;
    CarInput* input = bot->initInput(&data, false);
    FakeRoster roster;
    roster.player = player;
    if (c.withRoster) IRaceRoster::setCurrent(&roster);
    placeAt(bot, {c.distance, 20, 0});
    // No beginRacing is needed, since a traffic car's input is already racing once it is created.
    tick(input);
    EXPECT_FLOAT_EQ(input->accel(), c.expected);
}

// At 200 the accelerator drops from 0.3 to 0.1, while at exactly 150 it is still 0.3. Without a
// roster there is no player to measure against, and even 200 keeps 0.3.
INSTANTIATE_TEST_SUITE_P(Distances, TrafficAccelTest,
                         ::testing::Values(TrafficCase{200.0f, true, 0.1f}, TrafficCase{150.0f, true, 0.3f},
                                           TrafficCase{200.0f, false, 0.3f}));

int resultEvents(const std::vector<std::string>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& t) {
        return t.find("SetRaceStateMsg ResultEvent") != std::string::npos;
    }));
}

TEST_F(InputTest, ThePlayerBrakesAfterTheFinishAndPostsTheResultEventOnlyWhenSlow) {
    GameObject::create("Msgs")->addComponent<GameMsgHelper>();
    TestCar* car = raceCar(true);
    RacingCarInput::RacingData data;
    auto* input = dynamic_cast<PlayerCarInput*>(car->initInput(&data, false));
    input->beginRacing();
    input->beginFinish();
    EXPECT_TRUE(car->isFinish());
    EXPECT_EQ(car->kart()->maxReverseSpeed, 0.0f);
    struct Row {
        float speed;
        int posts;
    };
    // The limit is inclusive: 10.5 posts nothing and 10.0 posts. The row at 3.0 posts again, so
    // the event repeats on every slow tick while the input is finishing, and a receiver must
    // expect more than one.
    for (const Row& r : {Row{20.0f, 0}, Row{10.5f, 0}, Row{10.0f, 1}, Row{3.0f, 1}}) {
        // The velocity is written straight to the body, and tick runs no physics step, so the
        // input sees exactly this speed in spite of the full brake.
        car->kart()->rb->setVelocity({0, 0, r.speed});
        clearLogs();
        tick(input);
        EXPECT_EQ(resultEvents(logsOf(engine::LogType::Info)), r.posts) << r.speed;
        EXPECT_FLOAT_EQ(car->kart()->brakeInput(), 1.0f);
        EXPECT_FLOAT_EQ(car->kart()->accelInput(), 0.0f);
        EXPECT_FLOAT_EQ(input->steer(), 0.0f);
        EXPECT_TRUE(input->isDrifting());
        EXPECT_FALSE(input->isBoosting());
    }
    // The kart still moves at 3.0, slow enough to post. The silence after this call therefore
    // comes from leaving the finishing state, not from the speed.
    input->beginFinishEvent();
    clearLogs();
    tick(input);
    EXPECT_EQ(resultEvents(logsOf(engine::LogType::Info)), 0) << "no longer finishing: no post";
}

// Cars without a local player do not wait for a result event: once at 10 or below they freeze. The
// others flag switches between the rival's input and the remote one, and both must use the same
// limit.
TEST_F(InputTest, ComputerAndRemoteCarsFreezeOnceSlowAfterTheFinish) {
    for (bool others : {false, true}) {
        TestCar* car = raceCar(false);
        RacingCarInput::RacingData data;
        auto* input = dynamic_cast<RacingCarInput*>(car->initInput(&data, others));
        ASSERT_NE(input, nullptr);
        input->beginRacing();
        input->beginFinish();
        car->kart()->rb->setVelocity({0, 0, 10.5f});
        tick(input);
        EXPECT_FALSE(car->isFreeze()) << others;
        car->kart()->rb->setVelocity({0, 0, 10.0f});
        tick(input);
        EXPECT_TRUE(car->isFreeze()) << others;
    }
}

TEST_F(InputTest, ThePlayersLanePositionFollowsTheCarAtMostOnceASecond) {
    ASSERT_NE(loadRoad(), nullptr);
    TestCar* car = raceCar(true);
    RacingCarInput::RacingData data;
    auto* input = dynamic_cast<PlayerCarInput*>(car->initInput(&data, false));
    input->beginRacing();
    placeAt(car, {18, 0, 10});
    tick(input);
    ASSERT_GT(input->currentNodeId(), 0);
    const float first = car->lanePosition();
    // The path's centre lies at x = 15, so x = 18 is 3 off it and x = 20 is 5 off. The absolute
    // value leaves open which side counts as positive.
    EXPECT_NEAR(std::fabs(first), 3.0f, 1e-4f);

    placeAt(car, {20, 0, 10});
    tick(input);
    EXPECT_FLOAT_EQ(car->lanePosition(), first) << "inside the wait the lane stays";

    // 9 × 0.125 = 1.125 s, just over the one-second wait.
    frames(9, 0.125f);
    // Those frames ran the whole car with its accelerator on, so it is put back at x = 20 before
    // the tick that must read 5.
    placeAt(car, {20, 0, 10});
    tick(input);
    EXPECT_NEAR(std::fabs(car->lanePosition()), 5.0f, 1e-4f);
}

}  // namespace
}  // namespace car_tests
