/*
 * Puts a base Car, through the fixture's counting subclass, on a kart above a flat plane and
 * checks how it answers to its record, its scene and its missing parts. A test makes a bare car,
 * usually gives it a record with initialize, and then adds an input or an AI if it needs one. That
 * order matters, because the scene, lane, direction and entity type come from the record and
 * decide what later calls do. Time moves in frames of a chosen length, so waits can be worked out
 * by hand, and refusals are read from the return state and the log.
 */
#include "tests/kart/car/CarFixture.h"

#include "kart/car/CarMeshCollider.h"
#include "kart/input/CarInput.h"
#include "race/track/GameRoadPathNode.h"
#include "data/eLayer.h"
#include "tests/race/RoadTestGraphs.h"

#include <glm/geometric.hpp>

namespace car_tests {
namespace {

// A change that applies starts a wait of 1 s, and until it runs out only a forced change gets
// through. A new car has no wait running, so its first unforced change applies at once.
TEST_F(CarTest, ALaneChangeInsideTheWaitIsRefusedUnlessForcedAndTheWaitRunsInScaledTime) {
    TestCar* car = makeCar();
    car->initialize(raceRecord());
    car->changeLanePosition(1.0f, false);
    EXPECT_FLOAT_EQ(car->lanePosition(), 1.0f);
    EXPECT_FLOAT_EQ(car->changeLaneWaitTime(), 1.0f);

    frame(0.25f);
    // Kept so that the refused change below can be shown to leave the wait exactly as it was,
    // neither restarted nor shortened.
    const float waitLeft = car->changeLaneWaitTime();
    EXPECT_NEAR(waitLeft, 0.75f, 1e-5f);
    car->changeLanePosition(2.0f, false);
    EXPECT_FLOAT_EQ(car->lanePosition(), 1.0f);
    EXPECT_FLOAT_EQ(car->changeLaneWaitTime(), waitLeft) << "a refused change does not restart the wait";

    car->changeLanePosition(-3.0f, true);
    EXPECT_FLOAT_EQ(car->lanePosition(), -3.0f);
    EXPECT_FLOAT_EQ(car->changeLaneWaitTime(), 1.0f) << "a forced change restarts the wait";

    // At half speed a second of real frames uses half the wait.
    engine::Time::setTimeScale(0.5f);
    frames(4, 0.25f);
    EXPECT_NEAR(car->changeLaneWaitTime(), 0.5f, 1e-5f);
    engine::Time::setTimeScale(1.0f);
    // Three frames pass 0.75 s, more than the 0.5 s left. The scale is put back first, because at
    // half speed they would use only 0.375 s and the change would be refused.
    frames(3, 0.25f);
    car->changeLanePosition(4.0f, false);
    EXPECT_FLOAT_EQ(car->lanePosition(), 4.0f) << "after the wait a change applies";
}

// One row of the dispatch rules. carUpdate needs an initialised, unfrozen car outside the
// car-assemble scene; updateCarAssemble needs an initialised car in that scene and ignores the
// freeze; carFixedUpdate stops only for the freeze and runs even before initialisation.
struct DispatchCase {
    eScene scene;
    bool frozen;
    bool initialized;
    bool expectUpdate;
    bool expectAssemble;
    bool expectFixed;
};

class CarDispatchTest : public CarTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(CarDispatchTest, FrameAndStepCallsFollowSceneFreezeAndInitialisation) {
    const DispatchCase c = GetParam();
    TestCar* car = makeCar();
    // Without this call the row's scene never reaches the car, so the Race in the uninitialised
    // rows has no effect.
    if (c.initialized) car->initialize(raceRecord(eEntity::RacingCar, c.scene));
    car->setFreeze(c.frozen);
    // Each frame is one fixed step long, so both kinds of call get their chance. The checks ask
    // only whether a call came at all, not how many.
    steps(5);
    EXPECT_EQ(car->updates > 0, c.expectUpdate);
    EXPECT_EQ(car->assembleUpdates > 0, c.expectAssemble);
    EXPECT_EQ(car->fixedUpdates > 0, c.expectFixed);
}

// The two frozen, initialised rows show the difference: in Race nothing runs, while in CarAssemble
// the assemble update goes on and just the fixed step stops.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarDispatchTest,
    ::testing::Values(DispatchCase{eScene::Race, false, true, true, false, true},
                      DispatchCase{eScene::Race, true, true, false, false, false},
                      DispatchCase{eScene::CarAssemble, false, true, false, true, true},
                      DispatchCase{eScene::CarAssemble, true, true, false, true, false},
                      DispatchCase{eScene::Lobby, false, true, true, false, true},
                      DispatchCase{eScene::Race, false, false, false, false, true},
                      DispatchCase{eScene::Race, true, false, false, false, false}));

// The kart is first put in a state that differs from the start state, so a value that initKart
// forgets to reset shows up as a failure.
TEST_F(CarTest, InitKartPutsTheKartInItsRaceStartState) {
    TestCar* car = makeCar();
    car->initialize(raceRecord());
    Kart* k = car->kart();
    ASSERT_NE(k, nullptr);
    k->rb->setVelocity({3, 0, 4});
    k->rotator->setLocalRotation(engine::eulerToQuaternion({0, 30, 0}));
    k->visualHolder->setLocalPosition({0, 1, 0});
    k->SetAccel(1.0f);
    k->SetSteer(0.5f);
    k->boostAmount = 5.0f;
    k->boostReserve = 2.0f;
    k->aiSpeedPercent = 0.3f;
    k->isKartBoxTrigger = true;
    // Only layer 0 is in the mask. Finding it there afterwards together with RaceObject and
    // Terrain proves that initKart adds layers instead of replacing the mask.
    k->wheelCastMask = engine::LayerMask{1u};

    car->initKart();
    EXPECT_EQ(k->rb->velocity(), Vector3(0.0f));
    // The quaternion constructor takes w first, so (1, 0, 0, 0) is no rotation, and the length of
    // the difference allows for rounding.
    EXPECT_NEAR(glm::length(k->rotator->localRotation() - engine::Quaternion(1, 0, 0, 0)), 0.0f, 1e-6f);
    EXPECT_EQ(k->visualHolder->localPosition(), Vector3(0.0f));
    EXPECT_EQ(k->accelInput(), 0.0f);
    EXPECT_EQ(k->steerInput(), 0.0f);
    EXPECT_EQ(k->boostAmount, 0.0f);
    EXPECT_EQ(k->boostReserve, 0.0f);
    EXPECT_EQ(k->maxBoosts, 1);
    EXPECT_FALSE(k->isKartBoxTrigger);
    EXPECT_EQ(k->kartBoxTriggerCount(), 0);
    // The expected values are read from the settings and not written out, so tuning the kart does
    // not break the test.
    const auto& s = GameSettings::instance().race().racingCar.kart;
    EXPECT_EQ(k->wallFriction, s.wallFriction);
    EXPECT_EQ(k->slopeFriction, s.slopeFriction);
    EXPECT_EQ(k->wallBounceTurnAmount, s.wallBounceTurnAmount);
    EXPECT_EQ(k->oneWheelCastPerFrame, s.oneWheelCastPerFrame);
    EXPECT_EQ(k->aiSpeedPercent, 0.0f);
    EXPECT_TRUE(k->wheelCastMask.contains(0)) << "the layers already in the mask stay";
    EXPECT_TRUE(k->wheelCastMask.contains(static_cast<int32_t>(eLayer::RaceObject)));
    EXPECT_TRUE(k->wheelCastMask.contains(static_cast<int32_t>(eLayer::Terrain)));
}

// The lane is an offset to the right as seen by the driver. On the road at x = 15, lane 3 gives x
// = 18 when driving along +z but x = 12 when driving back, and lane -2 gives 13.
struct NodeCase {
    eRoadDrivingDirection dir;
    float lane;
    Vector3 position;  // expected, on node 2 of a straight road along +z at x = 15, z = 10
    Vector3 forward;
};

class CarNodeTransformTest : public CarTest, public ::testing::WithParamInterface<NodeCase> {
protected:
    // The road tool is a shared instance, so it is cleared here to keep one test's road from
    // reaching the next.
    void TearDown() override {
        GameRoadPathTool::clearInstance();
        CarTest::TearDown();
    }
};

TEST_P(CarNodeTransformTest, TheCarStandsOnItsLaneFacingItsDirection) {
    const NodeCase c = GetParam();
    GameRoadPathTool* road =
        GameRoadPathTool::load(race_tests::twoPathsInARow().text(), c.dir, race_tests::startFinish(0, 0));
    ASSERT_NE(road, nullptr);
    TestCar* car = makeCar();
    RacingCarData data = raceRecord();
    // The road and the record get the same direction, since the car's side of the road and its
    // facing both depend on it. Lane and direction are set before initialize, which takes them
    // over.
    data.roadDrivingDirection = c.dir;
    data.lanePosition = c.lane;
    car->initialize(data);
    car->setNodeTransform(*road->findNode(2), {0, 0.5f, 0});
    EXPECT_NEAR(glm::length(car->transform()->position() - c.position), 0.0f, 1e-4f);
    // The dot product of two unit vectors is 1 only when they point the same way; a car facing
    // backwards would give -1.
    EXPECT_NEAR(glm::dot(car->transform()->forward(), c.forward), 1.0f, 1e-4f);
}

// The node's pose is one unit above the road; the offset adds half a unit.
INSTANTIATE_TEST_SUITE_P(
    Lanes, CarNodeTransformTest,
    ::testing::Values(NodeCase{eRoadDrivingDirection::Forward, 3.0f, {18, 1.5f, 10}, {0, 0, 1}},
                      NodeCase{eRoadDrivingDirection::Forward, -2.0f, {13, 1.5f, 10}, {0, 0, 1}},
                      NodeCase{eRoadDrivingDirection::Backward, 3.0f, {12, 1.5f, 10}, {0, 0, -1}}));

// A null node is allowed: the car logs a warning and does not move, not even by the offset.
TEST_F(CarTest, WithoutANodeTheCarStaysWhereItIs) {
    TestCar* car = makeCar();
    const Vector3 before = car->transform()->position();
    car->setNodeTransform(nullptr, {0, 1, 0});
    EXPECT_EQ(car->transform()->position(), before);
    EXPECT_FALSE(logsOf(engine::LogType::Warning).empty());
}

// The change is forced so that no wait can refuse it. The half width must be above zero, or both
// ends would fall on 3 and swapped signs would go unnoticed.
TEST_F(CarTest, TheWidthRangeIsTheLanePositionPlusMinusTheHalfWidth) {
    TestCar* car = makeCar();
    car->changeLanePosition(3.0f, true);
    const float h = GameSettings::instance().race().racingCar.halfWidth;
    ASSERT_GT(h, 0.0f);
    const KorvaneHelper::fRange range = car->getWidthRange();
    EXPECT_FLOAT_EQ(range.start, 3.0f - h);
    EXPECT_FLOAT_EQ(range.end, 3.0f + h);
}

// The two limits differ in kind. Boosting needs more than the minimum, so 3.0 is not enough and
// 3.01 is, while the meter counts as full on reaching its limit of 10.
TEST_F(CarTest, BoostFlagsAtTheirBoundaries) {
    TestCar* car = makeCar();
    Kart* k = car->kart();
    k->manualEnableMinBoostAmount = 3.0f;
    k->boostAmountLimit = 10.0f;
    struct Row {
        float amount;
        bool enable;
        bool full;
    };
    for (const Row& r : {Row{3.0f, false, false}, Row{3.01f, true, false}, Row{10.0f, true, true}, Row{0.0f, false, false}}) {
        k->boostAmount = r.amount;
        EXPECT_EQ(car->isEnableBoost(), r.enable) << r.amount;
        EXPECT_EQ(car->isBoostFull(), r.full) << r.amount;
    }
}

// Code that asks a car for its finish before initInput, or after the input is gone, therefore gets
// true.
TEST_F(CarTest, ACarWithoutAnInputCountsAsFinished) {
    TestCar* car = makeCar();
    EXPECT_TRUE(car->isFinish());
    car->initialize(raceRecord());
    CarInput::CarData data;
    car->initInput(&data, false);
    ASSERT_NE(car->input(), nullptr);
    EXPECT_FALSE(car->isFinish());
}

// The collider's trigger flag is the opposite of the active argument. The inactive case runs
// first, so the second call has to turn the flag back.
TEST_F(CarTest, TheKartBoxColliderIsSolidWhenActiveAndATriggerOtherwise) {
    TestCar* car = makeCar();
    GameObject* box = GameObject::create("KartBox", car->transform());
    auto* collider = box->addComponent<engine::BoxCollider>();
    car->setKartBoxCollider(box);
    car->setActiveBoxKartCollider(false);
    EXPECT_TRUE(collider->isTrigger());
    car->setActiveBoxKartCollider(true);
    EXPECT_FALSE(collider->isTrigger());
}

// The car has no input, AI, effects, meshes or box collider, and each call here must cope with
// that. The steps at the end take the base per-frame update through the same state.
TEST_F(CarTest, EveryOptionalPartMayBeAbsent) {
    TestCar* car = makeCar();
    car->initialize(raceRecord());
    EXPECT_EQ(car->effectLoader(), nullptr);
    EXPECT_EQ(car->kartEffects(), nullptr);
    car->setActiveMeshes(false);
    car->setActiveBoxKartCollider(true);
    car->destroyInput();
    car->disposeAI();
    car->beginRacing();
    car->endRacing();
    car->resetRace();
    EXPECT_EQ(car->input(), nullptr);
    EXPECT_EQ(car->ai(), nullptr);
    steps(3);
    EXPECT_GT(car->updates, 0);
}

TEST_F(CarTest, TheMeshesAreShownAndHidden) {
    TestCar* car = makeCar();
    GameObject* meshes = GameObject::create("Meshes", car->transform());
    car->setMeshes(meshes);
    car->setActiveMeshes(false);
    EXPECT_FALSE(meshes->activeSelf());
    car->setActiveMeshes(true);
    EXPECT_TRUE(meshes->activeSelf());
}

struct EffectCase {
    eScene scene;
    int loads;
};

class CarEffectTest : public CarTest, public ::testing::WithParamInterface<EffectCase> {};

// The loader is put on before initialize, which is what triggers the load: once for Race and
// CarAssemble, not at all for Lobby or None.
TEST_P(CarEffectTest, EffectsLoadInTheRaceAndTheCarAssembleSceneOnly) {
    TestCar* car = makeCar(true);
    car->initialize(raceRecord(eEntity::RacingCar, GetParam().scene));
    ASSERT_NE(car->effectLoader(), nullptr);
    EXPECT_EQ(car->effectLoader()->loadCount(), GetParam().loads);
}

INSTANTIATE_TEST_SUITE_P(Scenes, CarEffectTest,
                         ::testing::Values(EffectCase{eScene::Lobby, 0}, EffectCase{eScene::CarAssemble, 1},
                                           EffectCase{eScene::Race, 1}, EffectCase{eScene::None, 0}));

// The entity type says racing car, but the object is a plain EntityData. The refusal must leave
// the car untouched, so its own type stays None instead of being half taken over.
TEST_F(CarTest, ARecordThatIsNoCarRecordIsRefused) {
    TestCar* car = makeCar();
    EntityData plain;
    plain.entityType = eEntity::RacingCar;
    car->initialize(plain);
    EXPECT_FALSE(car->isInitialized());
    EXPECT_EQ(car->entityType(), eEntity::None);
    EXPECT_FALSE(logsOf(engine::LogType::Error).empty());
}

// Runs one car through a race, its return and a second start. initialize brings the new lane and
// direction, and initKart clears what the kart kept, so a reused car needs both.
TEST_F(CarTest, AReusedCarStartsCleanForItsNextRace) {
    TestCar* car = makeCar();
    car->initialize(raceRecord());
    car->initAI(3);
    ASSERT_NE(car->ai(), nullptr);
    EXPECT_EQ(car->ai()->aiBattleDifficultyId(), 3);
    CarInput::CarData data;
    car->initInput(&data, false);
    car->beginRacing();
    EXPECT_TRUE(car->reset().isRacing());
    car->kart()->isKartBoxTrigger = true;

    // The input goes here, before endRacing, so endRacing also has to work on a car without one.
    car->pushRestore();
    EXPECT_EQ(car->input(), nullptr);
    car->endRacing();
    EXPECT_FALSE(car->reset().isRacing());

    RacingCarData next = raceRecord();
    next.lanePosition = -2.0f;
    next.roadDrivingDirection = eRoadDrivingDirection::Backward;
    car->initialize(next);
    car->initKart();
    EXPECT_FLOAT_EQ(car->lanePosition(), -2.0f);
    EXPECT_EQ(car->roadDrivingDirection(), eRoadDrivingDirection::Backward);
    EXPECT_FALSE(car->kart()->isKartBoxTrigger);
    car->disposeAI();
    EXPECT_EQ(car->ai(), nullptr);
}

TEST_F(CarTest, TheMeshColliderTagsItsObjectAndKeepsTheCar) {
    TestCar* car = makeCar();
    GameObject* mesh = GameObject::create("Mesh", car->transform());
    auto* collider = mesh->addComponent<CarMeshCollider>();
    collider->initialize(car);
    EXPECT_EQ(collider->car(), car);
    EXPECT_EQ(mesh->tag(), "RacingCar");
}

// The type comes from the record, so initialize must run before initAI. Each type gets a new car,
// so an AI made for an earlier type cannot be mistaken for this one's.
TEST_F(CarTest, OnlyRacingAndTrafficCarsGetAnAI) {
    for (eEntity type : {eEntity::RacingCar, eEntity::NormalBot, eEntity::None}) {
        TestCar* car = makeCar();
        car->initialize(raceRecord(type));
        car->initAI(1);
        EXPECT_EQ(car->ai() != nullptr, type != eEntity::None) << static_cast<int>(type);
    }
}

}  // namespace
}  // namespace car_tests
