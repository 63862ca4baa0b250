// The racing car: set-up by scene and for a remote league car, its stats from the saved car,
// the start sequence frame by frame, the start-collision window, the finish by the line and
// by the estimate, and a pooled car used again.
#include "tests/kart/car/RacingCarFixture.h"

#include "kart/car/CarMeshCollider.h"
#include "kart/input/EnemyCarInput.h"
#include "kart/input/PlayerCarInput.h"
#include "kart/input/PlayerCarInputMulti.h"
#include "game/FormulaHelper.h"
#include "game/GameMsgHelper.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace racing_car_tests {
namespace {

// Counts matching lines, not occurrences, so a line that holds the part twice still counts once,
// and an empty list gives 0.
int logsContaining(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; }));
}

class RacingCarSetUpTest : public RacingCarTest {
protected:
    // The base set-up has to run first. The oval is loaded here, before any test body builds a
    // car, because initialize places a race car at the road's start node.
    void SetUp() override {
        RacingCarTest::SetUp();
        road = loadOval();
    }
    GameRoadPathTool* road = nullptr;
};

// Runs one table through both entry points. Each row builds a fresh car, initializes it for a
// scene and role, and checks input class, AI, role, name and position together, so a change to one
// scene's set-up shows up under that row's trace name.
TEST_F(RacingCarSetUpTest, TheSceneDecidesInputAIRecordAndPlacement) {
    struct Case {
        const char* what;
        eScene scene;
        bool multi;
        eLocalCar role;
        const char* input;  // "none", "player", "enemy", "multi"
        bool placed;
        // Differs from role in one row only: a league car saved as Player comes out of
        // initializeMulti as Extra, while the other rows keep the saved role.
        eLocalCar roleAfter;
    };
    const Case cases[] = {
        {"scene 0", eScene::None, false, eLocalCar::Player, "none", false, eLocalCar::Player},
        {"the lobby", eScene::Lobby, false, eLocalCar::Player, "none", false, eLocalCar::Player},
        {"car assemble", eScene::CarAssemble, false, eLocalCar::Player, "none", false, eLocalCar::Player},
        {"the player's race car", eScene::Race, false, eLocalCar::Player, "player", true, eLocalCar::Player},
        {"a rival's race car", eScene::Race, false, eLocalCar::Rival, "enemy", true, eLocalCar::Rival},
        {"a remote league car", eScene::Race, true, eLocalCar::Player, "multi", true, eLocalCar::Extra},
    };
    const GameRoadPathNode* start = road->getStartNode(eRoadDrivingDirection::Forward);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The 4.0 given to record has to be the same 4.0 that is passed to getPosition below,
        // since the placement check compares the two results.
        RacingCarData data = record(savedCar(k.role), k.scene, 4.0f);
        data.userName = "Racer";
        clearLogs();  // the saved car's parts look for tables the fixture does not load
        GameObject* go = buildRacingCar();
        // Parked far from the start so that a car left alone by initialize cannot pass for a
        // placed one. In the lobby row it stays near (-500, -500) and the distance test gives
        // false, as the row expects.
        go->transform()->setPosition({-500, 50, -500});
        auto* car = go->getComponent<RacingCar>();
        if (k.multi) {
            car->initializeMulti(data);
        } else {
            car->initialize(data);
        }
        EXPECT_EQ(go->tag(), "RacingCar");
        // A null input is caught before any cast, and the first cast that succeeds names the
        // class. An input of a class not listed becomes "other", which no row expects, so it fails
        // with a readable name.
        const std::string input = !car->input()                                         ? "none"
                                  : dynamic_cast<PlayerCarInputMulti*>(car->input()) ? "multi"
                                  : dynamic_cast<PlayerCarInput*>(car->input())      ? "player"
                                  : dynamic_cast<EnemyCarInput*>(car->input())       ? "enemy"
                                                                                     : "other";
        EXPECT_EQ(input, k.input);
        EXPECT_EQ(car->ai() != nullptr, k.scene == eScene::Race);
        EXPECT_EQ(car->carType(), k.roleAfter);
        // The name is set in the record for every row, yet only the car set up by initializeMulti
        // is expected to keep it.
        EXPECT_EQ(car->userName(), k.multi ? "Racer" : "");
        const Vector3 expected = start->getPosition(4.0f, eRoadDrivingDirection::Forward);
        const Vector3 at = go->transform()->position();
        // Compares two booleans, so a row fails both when a race car is not placed and when a
        // lobby car is. Only x and z count; the height is left out.
        EXPECT_EQ(std::hypot(at.x - expected.x, at.z - expected.z) < 0.01f, k.placed);
        if (k.scene == eScene::Race) {
            EXPECT_EQ(car->boost().boostMode(), eBoostMode::Normal);
            EXPECT_EQ(car->rank(), 0);
            EXPECT_EQ(car->lapTime(), 0.0f);
            EXPECT_GT(car->accelerationSimulator().timeToMaxAcceleration(), 0.0f);
        }
        // The message calls front() on a list that is empty when the check passes. That holds
        // because gtest evaluates the streamed part only after a failure.
        EXPECT_TRUE(logsOf(engine::LogType::Error).empty()) << logsOf(engine::LogType::Error).front();
        // A frame runs after the destroy, so the engine gets a turn before the next row builds its
        // car.
        engine::destroy(go);
        frames(1);
    }
}

TEST_F(RacingCarSetUpTest, ARaceCarWithoutMeshColliderLogsIt) {
    GameObject* go = buildRacingCar();
    auto* car = go->getComponent<RacingCar>();
    // The collider must be taken away before initialize, which is where its absence is noticed.
    // The search is by text, so other errors in the log do not disturb the count of one.
    car->setMeshCollider(nullptr);
    car->initialize(record(savedCar(eLocalCar::Rival)));
    EXPECT_EQ(logsContaining(logsOf(engine::LogType::Error), "MeshCollider is null"), 1);
}

TEST_F(RacingCarSetUpTest, StatsScaleTheTopSpeedByTheCorrectionAndDeriveTheRest) {
    struct Case {
        float correction;
        float expectedTop;  // speed stat 140 × 0.25 = 35
        bool logged;
    };
    // The factor is 1 + correction: 35 × 1.1 = 38.5 and 35 × 0.92 = 32.2. A correction of -2 would
    // give 35 × -1 = -35; the top speed is held at 0 instead and an error is logged.
    const Case cases[] = {{0.0f, 35.0f, false}, {0.1f, 38.5f, false}, {-0.08f, 32.2f, false}, {-2.0f, 0.0f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.correction);
        clearLogs();
        // The checks below tie three of the four stats to a result: 140 gives the top speed, 60
        // the corner value and drift angles, 50 the nitro and boost speed.
        RacingCar* car = makeCar(record(savedCar(eLocalCar::Rival, {140, 100, 60, 50}), eScene::Race, 0.0f, k.correction));
        const Kart& kart = *car->kart();
        EXPECT_NEAR(kart.maxSpeed, k.expectedTop, 1e-4f);
        EXPECT_FLOAT_EQ(kart.maxReverseSpeed, FormulaHelper::calcMaxReverseSpeed(kart.maxSpeed)) << "from the corrected top";
        EXPECT_EQ(kart.acceleration, 0.0f) << "the ramp raises it in the race";
        EXPECT_FLOAT_EQ(kart.maxDriftAngle, FormulaHelper::calcMaxDriftAngle(60.0f));
        // The limits form a chain: the corner stat gives the maximum drift angle, and the minimum
        // is worked out from that maximum, so the maximum has to be set first.
        EXPECT_FLOAT_EQ(kart.minDriftAngle, FormulaHelper::calcMinDriftAngle(kart.maxDriftAngle));
        EXPECT_FLOAT_EQ(car->maxUISpeed(), FormulaHelper::calcUISpeed(kart.maxSpeed));
        EXPECT_FLOAT_EQ(car->nitro(), 50.0f);
        EXPECT_FLOAT_EQ(car->corner(), 60.0f);
        EXPECT_FLOAT_EQ(kart.boostSpeedAdd, FormulaHelper::calcNormalBoostSpeedAdd(50.0f));
        EXPECT_EQ(logsContaining(logsOf(engine::LogType::Error), "below -1"), k.logged ? 1 : 0);
        engine::destroy(car->gameObject());
        frames(1);
    }
}

// With a null saved car there are no stats to derive from, so the values already on the kart are
// the source. They are therefore written before initialize, and the reverse speed and minimum
// drift angle must follow from them.
TEST_F(RacingCarSetUpTest, ACarWithoutSavedRecordTakesTheLimitsFromItsCurrentKart) {
    GameObject* go = buildRacingCar();
    auto* car = go->getComponent<RacingCar>();
    Kart& kart = *go->getComponent<Kart>();
    kart.maxSpeed = 24.0f;
    kart.maxDriftAngle = 2.0f;
    kart.acceleration = 0.7f;
    car->initialize(record(nullptr, eScene::CarAssemble));
    EXPECT_EQ(kart.maxSpeed, 24.0f);
    // Unlike a car with saved stats, whose acceleration is set to 0, this one keeps the value it
    // had.
    EXPECT_EQ(kart.acceleration, 0.7f);
    EXPECT_FLOAT_EQ(kart.maxReverseSpeed, FormulaHelper::calcMaxReverseSpeed(24.0f));
    EXPECT_FLOAT_EQ(kart.minDriftAngle, FormulaHelper::calcMinDriftAngle(2.0f));
    EXPECT_EQ(kart.boostAmountLimit, 10.0f);
    EXPECT_EQ(kart.boostReserveLimit, 1.0f);
    EXPECT_EQ(kart.manualEnableMinBoostAmount, 1.0f);
    EXPECT_FALSE(car->isPlayer());
}

// ---- start

class RacingCarStartTest : public RacingCarTest {
protected:
    void SetUp() override {
        RacingCarTest::SetUp();
        loadOval();
    }
};

// Takes a snapshot after each frame of the start sequence and then checks at which index each flag
// changes. Moving a step of the sequence by even one frame fails here.
TEST_F(RacingCarStartTest, TheStartSequenceTakesTenFramesMovingAtOnceRacingFromTheFifthStep) {
    RacingCar* car = makeRaceCar(eLocalCar::Rival);
    car->beginIntro();
    frames(5);
    // An assertion that ends the test, because "released at once" below would prove nothing if the
    // intro had not frozen the car.
    ASSERT_TRUE(car->isFreeze());
    car->beginRacing(eStartRpmResult::Good);
    struct Seen {
        bool frozen, racing, inputRacing, rampRunning, cornerRunning, sequence;
        eStartRpmResult recorded;
    };
    std::vector<Seen> seen;
    const auto look = [&] {
        // The racing input may be null, so the lambda guards it and records false rather than
        // stopping the test.
        const auto* in = car->racingInput();
        seen.push_back({car->isFreeze(), car->isRacing(), in && in->racingType() == CarInput::eRacingType::Racing,
                        car->accelerationSimulator().isRunning(), car->cornerChecker()->isRunning(),
                        car->isStartSequenceRunning(), car->raceRecord().record().startRpmResult});
    };
    // This first look happens before any frame has run, so seen[i] is the state after i frames and
    // the vector ends with 11 entries, 0 to 10.
    look();
    for (int i = 0; i < 10; ++i) {
        frame(dt());
        look();
    }
    EXPECT_FALSE(seen[0].frozen) << "released at once";
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        // Entries 0 and 1 still show Miss, the record's value before the sequence writes the
        // result passed to beginRacing. Good appears from the second frame on.
        EXPECT_EQ(seen[i].recorded, i >= 2 ? eStartRpmResult::Good : eStartRpmResult::Miss);
        EXPECT_EQ(seen[i].inputRacing, i >= 3);
        EXPECT_EQ(seen[i].racing, i >= 4);
        EXPECT_EQ(seen[i].cornerRunning, i >= 7);
        // The acceleration ramp comes last. It starts in the same frame in which the sequence
        // stops reporting itself as running, so at i = 10 one flag turns on and the other off.
        EXPECT_EQ(seen[i].rampRunning, i >= 10);
        EXPECT_EQ(seen[i].sequence, i < 10);
    }
}

TEST_F(RacingCarStartTest, TheKartBoxIsATriggerAtOnceAndSolidAfterFiveSecondsOnceClear) {
    RacingCar* car = makeRaceCar(eLocalCar::Rival);
    auto* box = car->kartBoxCollider()->getComponent<engine::BoxCollider>();
    // The box has to be solid beforehand, so that the trigger state seen next can only come from
    // beginRacing.
    ASSERT_FALSE(box->isTrigger());
    car->beginRacing(eStartRpmResult::Miss);
    EXPECT_TRUE(box->isTrigger());
    // 4.9 s falls just inside the five-second window and 4.9 + 0.2 = 5.1 s just past it. No other
    // car is near, so the end of the window alone makes the box solid again.
    seconds(4.9f);
    EXPECT_TRUE(box->isTrigger());
    seconds(0.2f);
    EXPECT_FALSE(box->isTrigger());
    EXPECT_FALSE(car->isStartCollisionWindowRunning());
}

// The window's end is not enough to make a box solid while another kart is inside it. The two
// passes cover both ways out: the other car moves off, or its object is deactivated while still
// overlapping.
TEST_F(RacingCarStartTest, OverlappingCarsStayTriggersUntilApartOrUntilOneIsPutAway) {
    for (const bool putAway : {false, true}) {
        SCOPED_TRACE(putAway);
        RacingCar* a = makeRaceCar(eLocalCar::Rival, 0.0f);
        RacingCar* b = makeRaceCar(eLocalCar::Rival, 0.5f);
        a->beginRacing(eStartRpmResult::Miss);
        b->beginRacing(eStartRpmResult::Miss);
        auto* boxA = a->kartBoxCollider()->getComponent<engine::BoxCollider>();
        // Held together while the window runs.
        for (int i = 0; i < 300; ++i) {
            // Both cars drive off by themselves, so the second is put back beside the first before
            // each frame to keep the boxes overlapping.
            b->transform()->setPosition(a->transform()->position() + Vector3(0.3f, 0.0f, 0.0f));
            frame(dt());
        }
        ASSERT_TRUE(a->kart()->isKartBoxTrigger);
        // From here on the cars are no longer repositioned. The box must still be a trigger after
        // this extra second because nothing has separated them.
        seconds(1.0f);
        EXPECT_TRUE(boxA->isTrigger()) << "still inside the other's box after 5 s";
        if (putAway) {
            // A deactivated car never moves out of the box, so the overlap must end through the
            // deactivation itself or the first car would stay a trigger.
            b->gameObject()->setActive(false);
        } else {
            b->transform()->setPosition(a->transform()->position() + Vector3(30.0f, 0.0f, 0.0f));
        }
        frames(3);
        EXPECT_FALSE(boxA->isTrigger());
        engine::destroy(a->gameObject());
        engine::destroy(b->gameObject());
        frames(1);
    }
}

// ---- finish

class RacingCarFinishTest : public RacingCarTest {
protected:
    void SetUp() override {
        RacingCarTest::SetUp();
        loadOval();
        // The message helper is created before any car races, and the tests see its posts through
        // the info log.
        GameObject::create("Msgs")->addComponent<GameMsgHelper>();
    }
    static engine::ColliderInfo tagged(const char* tag) {
        engine::ColliderInfo info;
        info.tag = tag;
        info.instanceId = 99;
        return info;
    }
    // A car racing (its start sequence done).
    RacingCar* racing(eLocalCar role) {
        RacingCar* car = makeRaceCar(role);
        car->beginRacing(eStartRpmResult::Good);
        // Twelve frames cover the ten of the start sequence with two to spare, so the start result
        // is already in the race record when a test reaches the finish.
        frames(12);
        return car;
    }
    // Counts posts since the last clearLogs, so a test clears the log just before the event it
    // wants to measure.
    int finishPosts() const { return logsContaining(logsOf(engine::LogType::Info), "SetRaceStateMsg Finish"); }
};

TEST_F(RacingCarFinishTest, TheFinishLineReportsOnceAndThePlayerPostsFinishOnce) {
    RacingCar* car = racing(eLocalCar::Player);
    roster.clock = 61.25f;
    clearLogs();
    car->onTriggerEnter(tagged("AutoBrakeCollider"));
    car->onTriggerEnter(tagged("Untagged"));
    EXPECT_EQ(reportCount(), 0);
    EXPECT_FALSE(car->isFinish());
    car->onTriggerEnter(tagged("RaceFinish"));
    // The clock moves on between the two contacts. If the second one were handled again, the lap
    // time would read 70 instead of 61.25 and the counts would be 2.
    roster.clock = 70.0f;
    car->onTriggerEnter(tagged("RaceFinish"));
    EXPECT_EQ(reportCount(), 1);
    EXPECT_EQ(finishPosts(), 1);
    const auto sent = reported(*car);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->lapTime, 61.25f);
    EXPECT_EQ(sent->record.startRpmResult, eStartRpmResult::Good);
    // Compared as JSON text, so every field that is serialized takes part without being listed
    // here.
    EXPECT_EQ(KorvaneHelper::JsonHelper::toJson(sent->record), KorvaneHelper::JsonHelper::toJson(car->raceRecord().record()));
    EXPECT_EQ(car->lapTime(), 61.25f);
    EXPECT_TRUE(car->isFinish());
    EXPECT_EQ(car->kart()->maxReverseSpeed, 0.0f);
    // A finished car is not estimated.
    car->beginFinish();
    EXPECT_EQ(roster.estimates, 0);
}

TEST_F(RacingCarFinishTest, AComputerCarFinishingPostsNothingAndWithoutRoadNothingHappens) {
    RacingCar* rival = racing(eLocalCar::Rival);
    clearLogs();
    rival->onTriggerEnter(tagged("RaceFinish"));
    EXPECT_EQ(reportCount(), 1);
    EXPECT_EQ(finishPosts(), 0);
    RacingCar* player = racing(eLocalCar::Player);
    // The road is dropped only after both cars have gone through set-up and start, which use it.
    // The player's contact then changes nothing, and the report count stays at the rival's 1.
    GameRoadPathTool::clearInstance();
    player->onTriggerEnter(tagged("RaceFinish"));
    EXPECT_FALSE(player->isFinish());
    EXPECT_EQ(reportCount(), 1);
}

TEST_F(RacingCarFinishTest, TheEstimateReportsTheRostersTimeAndKeepsTheLapTimeZero) {
    RacingCar* car = racing(eLocalCar::Rival);
    roster.clock = 60.0f;
    roster.estimateAdd = 20.0f;
    car->beginFinish();
    EXPECT_EQ(roster.estimates, 1);
    const auto sent = reported(*car);
    ASSERT_TRUE(sent);
    // 60 on the clock plus the roster's 20 makes 80. That figure goes to the report only; the
    // car's own lap time stays 0 because it never crossed the line.
    EXPECT_EQ(sent->lapTime, 80.0f);
    EXPECT_EQ(car->lapTime(), 0.0f);
    EXPECT_TRUE(car->isFinish());
    EXPECT_EQ(car->kart()->maxReverseSpeed, 0.0f);
    car->onTriggerEnter(tagged("RaceFinish"));
    EXPECT_EQ(reportCount(), 1) << "already finished";
}

TEST_F(RacingCarFinishTest, ThePlayerBrakesAfterTheLineToTheResultEvent) {
    RacingCar* car = racing(eLocalCar::Player);
    seconds(2.5f);  // the ramp and the automatic accelerator
    // The result event comes at a speed of 10 or less, so the car must be clearly faster at the
    // line; otherwise the test would pass without any braking.
    ASSERT_GT(car->kart()->getSpeed(), 12.0f);
    car->onTriggerEnter(tagged("RaceFinish"));
    clearLogs();
    int framesToEvent = 0;
    // The log is not cleared inside the loop, so the first post ends it. The limit of 500 frames
    // turns a car that never slows down into a failure instead of an endless loop.
    while (framesToEvent < 500 && logsContaining(logsOf(engine::LogType::Info), "SetRaceStateMsg ResultEvent") == 0) {
        frame(dt());
        ++framesToEvent;
    }
    EXPECT_LT(framesToEvent, 500);
    EXPECT_LE(car->kart()->getSpeed(), 10.0f);
}

TEST_F(RacingCarFinishTest, ACarUsedAgainKeepsNoListenerNorRecordOfItsLastRace) {
    RacingCar* car = racing(eLocalCar::Player);
    car->raceRecord().incCollisionCount();
    car->kart()->boostAmount = car->kart()->boostAmountLimit;
    car->boost().autoChargeBoost(*car);
    seconds(1.5f);
    // Makes sure the race really left a changed boost mode behind; without it the later check for
    // Normal would show nothing about the reset.
    ASSERT_EQ(car->boost().boostMode(), eBoostMode::Power);
    car->endRacing();
    const Kart& kart = *car->kart();
    // Taken after endRacing and before the second initialize. If initialize added its listeners on
    // top of those already there, the sum would grow and each collision would be handled twice.
    const int before = kart.collisionEnterEvent.listenerCount() + kart.landEvent.listenerCount() +
                       kart.contactPointCollisionEnterEvent.listenerCount();
    car->initialize(record(savedCar(eLocalCar::Rival)));
    EXPECT_EQ(kart.collisionEnterEvent.listenerCount() + kart.landEvent.listenerCount() +
                  kart.contactPointCollisionEnterEvent.listenerCount(),
              before);
    // The sum alone could hide one event gaining a listener while another loses one, so this event
    // is also checked for exactly one.
    EXPECT_EQ(kart.collisionEnterEvent.listenerCount(), 1);
    EXPECT_EQ(car->raceRecord().record().collisionCount, 0);
    EXPECT_EQ(car->boost().boostMode(), eBoostMode::Normal);
    EXPECT_FALSE(car->isRacing());
    EXPECT_FALSE(car->isFinish());
}

}  // namespace
}  // namespace racing_car_tests
