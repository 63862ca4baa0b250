// The lane-change goal on a stepped clock: the quiet start, the cool time after any attempted
// change, crossings (objects count, cars do not), one random change per bend, no change while
// drifting, the chance of the AI lane row (0 never, 1 always) and a missing row.
#include "tests/kart/ai/AITestFixture.h"

#include "kart/ai/CarAIChangeLanePositionGoal.h"
#include "kart/car/CarRoadCornerChecker.h"
#include "kart/input/CarInput.h"
#include "race/track/GameRaceObjectBase.h"
#include "data/GameSettings.h"
#include "engine/core/Random.h"

namespace ai_tests {
namespace {

// A racing car whose corner checker and drift flag the test sets.
class LaneCar final : public Car {
public:
    // Mutable because the const cornerChecker() hands out a non-const pointer, as the override's
    // signature asks. A test drives this member directly and the goal sees the result through the
    // car.
    mutable CarRoadCornerChecker checker;
    bool drifting = false;
    CarRoadCornerChecker* cornerChecker() const override { return &checker; }
    bool isDrifting() const override { return drifting; }
    // As a racing car does while it races: the AI's goals step with the physics.
    void carFixedUpdate() override {
        // A car without an AI still steps; the goals then get no call.
        if (CarAI* carAI = ai()) carAI->fixedUpdate();
    }
};

// Reports whatever position the test puts in `at`. The track space is not told the node, the
// remaining node count or the lane band by this type, so a test fills those fields before adding
// the object.
struct TestObject final : GameRaceObjectBase {
    Vector3 at{0.0f};
    engine::Vector3 raceObjectPosition() const override { return at; }
};

// The straight of 40 nodes with a stub branch at node 10 (nodes 41 to 43): node 10 is a fork.
race_tests::TestGraph forkedStraight() {
    using race_tests::makeNode;
    race_tests::TestGraph g;
    for (int32_t id = 1; id <= 40; ++id) {
        std::vector<int32_t> next = id < 40 ? std::vector<int32_t>{id + 1} : std::vector<int32_t>{};
        // Node 10 gets the successors 11 and 41, which makes it the fork. The nodes before and
        // after it keep one successor each.
        if (id == 10) next.push_back(41);
        std::vector<int32_t> prev = id > 1 ? std::vector<int32_t>{id - 1} : std::vector<int32_t>{};
        // Nodes lie 5 units apart along z at x = 100, so node 10 is at z = 45 and node 16 at z =
        // 75. Path 1 ends with the fork and path 2 starts at node 11.
        g.node(makeNode(id, {100.0f, kRoadY, 5.0f * static_cast<float>(id - 1)}, id <= 10 ? 1 : 2, next, prev));
    }
    for (int32_t id = 41; id <= 43; ++id) {
        std::vector<int32_t> next = id < 43 ? std::vector<int32_t>{id + 1} : std::vector<int32_t>{};
        // The stub's first node links back to the fork, not to node 40, which has the id just
        // below it.
        std::vector<int32_t> prev{id == 41 ? 10 : id - 1};
        g.node(makeNode(id, {120.0f + 5.0f * static_cast<float>(id - 41), kRoadY, 50.0f}, 3, next, prev));
    }
    // Path 1 leads into both 2 and 3, and each of those names 1 as its predecessor, matching the
    // node links built above.
    g.path(race_tests::makePath(1, 1, 10, {2, 3}, {}))
        .path(race_tests::makePath(2, 11, 40, {}, {1}))
        .path(race_tests::makePath(3, 41, 43, {}, {1}));
    withRoadCells(g);
    return g;
}

race_tests::TestGraph roadStraight() {
    race_tests::TestGraph g = straight(40);
    withRoadCells(g);
    return g;
}

class GoalTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        // Copied before the half width is edited, so TearDown can put back exactly what this test
        // began with.
        m_settings = GameSettings::instance();
        // The cars' bands of the tests: lane position ± 2.
        GameSettings s = GameSettings::instance();
        // A car in lane 0 then covers -2 to 2, and two cars are clear of each other when their
        // lanes differ by 2 + 2 = 4. The lane distances expected below rest on this value.
        s.m_race.racingCar.halfWidth = 2.0f;
        GameSettings::setInstance(s);
    }
    void TearDown() override {
        GameSettings::setInstance(m_settings);
        AITest::TearDown();
    }
    // Settings for the test: edits on the shipped ones.
    template <class F>
    void editSettings(F edit) {
        // Works on a copy of the current settings, so the half width from SetUp survives the edit.
        GameSettings s = GameSettings::instance();
        edit(s.m_carAI.goal.changeLane);
        GameSettings::setInstance(s);
    }
    void laneTable(const std::string& rows) {
        // Columns are tab separated. The row "1\t0\t50\t50\t0" means id 1, chance 0, a wait of 50
        // to 50 seconds and an end length of 0. Cars from carAt have AI id 1, so row 1 is theirs.
        writeAsset("Table/AI_Battle_LaneTable.txt",
                   "id\tm_changePercentage\tm_changeWaitTime.min\tm_changeWaitTime.max\tm_noChangeEndLength\n" + rows);
        // The tables are initialised again after the write, so a test calls laneTable before it
        // creates its goal.
        GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
    }

    LaneCar* carAt(int32_t suid, int32_t nodeId, float lane) {
        engine::GameObject* go = DrovaneKartPhysics::buildDefaultKart(nullptr, false);
        auto* car = go->addComponent<LaneCar>();
        RacingCarData data = raceRecord();
        data.suid = suid;
        car->initialize(data);
        car->initAI(1);
        RacingCarInput::RacingData inputData;
        car->initInput(&inputData, false);
        car->changeLanePosition(lane, true);
        auto* input = dynamic_cast<RacingCarInput*>(car->input());
        input->beginRacing();
        const GameRoadPathNode* node = GameRoadPathTool::instance()->findNode(nodeId);
        // The lane is added to world x, which is across the road where the nodes run along z, as
        // in forkedStraight. The car is placed 1 unit above the node.
        go->transform()->setPosition(node->position() + Vector3(lane, 1.0f, 0.0f));
        input->updateInput();
        car->ai()->setSteerGoalNextNodeOffset(2);
        // It holds the accelerator: a top speed of 0 keeps it where it stands.
        car->kart()->maxSpeed = 0.0f;
        roster.entries.push_back({nullptr, engine::Ref<Car>(car)});
        return car;
    }
    // The corner type from one check of the road at the car (the checker's routine stopped).
    static eRoadCorner checkCorner(LaneCar* car) {
        // The check needs a begun checker, but its routine would go on updating the type. Stopping
        // it first leaves the result of this single check in place for the rest of the test,
        // however long the clock runs.
        car->checker.beginRacing(*car);
        car->checker.stopUpdate(*car);
        car->checker.check(*car);
        return car->checker.cornerType();
    }
    static CarAIChangeLanePositionGoal* goalOf(Car* car) {
        // The goal is fetched back through the table, so the result is null if the kind created
        // nothing or another class. The table owns it.
        car->ai()->addGoal(eCarAIGoal::ChangeLane, car);
        return car->ai()->getGoal<CarAIChangeLanePositionGoal>(eCarAIGoal::ChangeLane);
    }
    // Steps the clock by `seconds` in physics steps.
    void run(float seconds) { steps(static_cast<int>(std::lround(seconds / dt()))); }

    // The track space is given raw pointers, so the objects are kept here. As a fixture member the
    // list outlives the test body and TearDown.
    std::vector<std::unique_ptr<TestObject>> objects;

private:
    GameSettings m_settings;
};

TEST_F(GoalTest, NoChangeInTheFirstSecondsThenTheNormalRoutineAnswersTheCarAhead) {
    ASSERT_NE(loadRoad(roadStraight(), 1, 40), nullptr);
    laneTable("1\t0\t50\t50\t0\n");  // no random changes
    LaneCar* self = carAt(1, 10, 0.0f);
    // Two nodes ahead in the same lane, so the normal routine has something to avoid.
    carAt(2, 12, 0.0f);
    CarAIChangeLanePositionGoal* goal = goalOf(self);
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(goal->isStartRunning());
    // Ends just inside the 3 second quiet start. The next run takes the clock to 3.06 s, just past
    // it.
    run(2.96f);
    EXPECT_EQ(goal->changeCount(), 0);
    EXPECT_FALSE(goal->isNormalRunning());
    run(0.1f);
    EXPECT_TRUE(goal->isNormalRunning());
    EXPECT_TRUE(goal->isRegularRunning());
    EXPECT_EQ(goal->changeCount(), 0) << "the first after one interval";
    // At 4.06 s one interval of the normal routine is over. The random chance is 0, so this change
    // can come from the normal routine alone.
    run(1.0f);
    EXPECT_EQ(goal->changeCount(), 1);
    // Own half width 2 plus the other car's 2 gives 4. Either side is accepted, hence the absolute
    // value, and the small tolerance covers float rounding.
    EXPECT_GE(std::fabs(self->lanePosition()), 4.0f - 1e-4f) << "beside the car ahead, whole width clear";
    EXPECT_NEAR(goal->changedCoolTime(), 3.0f - 0.04f, 0.1f) << "the cool time runs";
    // About 1 s of the cool time is left after this run, and the run after it goes past the end.
    run(2.0f);
    EXPECT_EQ(goal->changeCount(), 1) << "held for the cool time";
    run(2.0f);
    EXPECT_EQ(goal->changeCount(), 2);
}

TEST_F(GoalTest, ARefusedChangeStillStartsTheCoolTime) {
    ASSERT_NE(loadRoad(roadStraight(), 1, 40), nullptr);
    LaneCar* self = carAt(1, 10, 1.0f);
    self->changeLanePosition(1.0f, false);  // the car's own lane-change wait runs
    CarAIChangeLanePositionGoal* goal = goalOf(self);
    // The car turns the request down, but the goal has made an attempt and that alone starts the
    // cool time. The expected length is read from the settings, not written as a number here.
    goal->changeLanePosition(5.0f);
    EXPECT_FLOAT_EQ(self->lanePosition(), 1.0f) << "refused by the car";
    EXPECT_FLOAT_EQ(goal->changedCoolTime(), GameSettings::instance().carAI().goal.changeLane.changedCoolTime);
    EXPECT_TRUE(goal->isContinueUpdate());
}

TEST_F(GoalTest, AtACrossingObjectsCountAndCarsDoNot) {
    GameRoadPathTool* road = loadRoad(forkedStraight(), 1, 40);
    ASSERT_NE(road, nullptr);
    LaneCar* self = carAt(1, 10, 0.0f);
    carAt(2, 12, 0.0f);
    // The crossing type comes from the fork at the car's own node. It has to be found before
    // changeLane(), which treats cars differently there.
    ASSERT_EQ(checkCorner(self), eRoadCorner::Crossing);
    CarAIChangeLanePositionGoal* goal = goalOf(self);
    run(1.1f);  // past the car's own lane-change wait (its lane was set at the start)
    // Set after the last clock step of this test, so no later step changes the speed before the
    // direct calls below.
    setSpeed(self, 300.0f, 400.0f);
    EXPECT_TRUE(goal->isCrossing());
    // Called directly. The clock stands at 1.1 s, inside the quiet start, so no routine adds to
    // the count.
    goal->changeLane();
    EXPECT_EQ(goal->changeCount(), 0) << "the car ahead is ignored at a crossing";
    EXPECT_FLOAT_EQ(self->lanePosition(), 0.0f);

    auto o = std::make_unique<TestObject>();
    o->at = road->findNode(16)->position() + Vector3(0.0f, 0.5f, 0.0f);
    // Six nodes ahead of the car at node 10. Node id and remaining node count are set by hand and
    // must agree with the position above.
    o->m_nodeId = 16;
    o->m_lastNodeCount = road->getLastNodeCount(16, Dir::Forward);
    o->m_laneRange = {-3.0f, 3.0f};
    o->m_objectType = static_cast<int32_t>(eRaceObjectType::Obstacle);
    // The space gets the raw address first. Moving the unique_ptr into the list afterwards does
    // not move the object, so that address stays valid.
    ASSERT_TRUE(road->raceObjectSpace().addRaceObject(o.get()));
    objects.push_back(std::move(o));
    goal->changeLane();
    EXPECT_EQ(goal->changeCount(), 1) << "the obstacle is answered";
    // The obstacle reaches 3 to either side and the car needs its half width of 2 beyond that, so
    // the nearest clear lanes are -5 and 5.
    EXPECT_GE(std::fabs(self->lanePosition()), 5.0f - 1e-4f) << "clear of the obstacle's band";
}

TEST_F(GoalTest, NoRandomChangeWhileATrackObjectIsInReach) {
    GameRoadPathTool* road = loadRoad(roadStraight(), 1, 40);
    ASSERT_NE(road, nullptr);
    laneTable("1\t1\t1\t1\t0\n");
    LaneCar* self = carAt(1, 10, 0.0f);
    carAt(2, 12, 0.0f);
    CarAIChangeLanePositionGoal* goal = goalOf(self);
    setSpeed(self, 30.0f, 400.0f);
    // The car at node 12 is not a race object and does not count here.
    EXPECT_FALSE(goal->isRaceObjectAhead());
    auto o = std::make_unique<TestObject>();
    o->at = road->findNode(20)->position();
    o->m_nodeId = 20;
    o->m_lastNodeCount = road->getLastNodeCount(20, Dir::Forward);
    // Overlaps the car's band of -2 to 2 between -2 and -1, so the object is in the way although
    // its centre is not.
    o->m_laneRange = {-7.0f, -1.0f};
    o->m_objectType = static_cast<int32_t>(eRaceObjectType::Obstacle);
    ASSERT_TRUE(road->raceObjectSpace().addRaceObject(o.get()));
    objects.push_back(std::move(o));
    EXPECT_TRUE(goal->isRaceObjectAhead()) << "ten nodes ahead, within the look-ahead at 30 units/s";
    // Nothing but the speed changes, which shows that the reach is worked out from the speed at
    // each call.
    self->kart()->rb->setVelocity(Vector3(0.0f));
    EXPECT_FALSE(goal->isRaceObjectAhead()) << "at rest the car looks no node ahead";
}

TEST_F(GoalTest, TheRegularRoutineChangesOncePerBend) {
    ASSERT_NE(loadRoad(bend(), 1, 20), nullptr);
    laneTable("1\t1\t1\t1\t0\n");  // every second, always
    editSettings([](auto& c) {
        c.normalWaitTime = 1000.0f;  // the normal routine out of the way
        c.changedCoolTime = 0.5f;
    });
    LaneCar* self = carAt(1, 5, 0.0f);
    // The checker stays stopped, so the type remains Right and both runs below count as one bend.
    ASSERT_EQ(checkCorner(self), eRoadCorner::Right);
    CarAIChangeLanePositionGoal* goal = goalOf(self);
    // 3 s of quiet start and one wait of 1 s, so the first random change has just happened.
    run(4.05f);
    EXPECT_EQ(goal->changeCount(), 1) << "the first test in the bend lets the change through";
    EXPECT_GE(self->lanePosition(), 2.0f - 1e-4f) << "towards the inside (right)";
    // The shortened cool time of 0.5 s ends early in this run and the chance is 1. Neither holds a
    // second change back, which leaves the rule of one change per bend.
    run(5.0f);
    EXPECT_EQ(goal->changeCount(), 1) << "not again in the same bend";
}

TEST_F(GoalTest, ACornerOnlyPassesTheFirstTestOfABend) {
    ASSERT_NE(loadRoad(bend(), 1, 20), nullptr);
    LaneCar* self = carAt(1, 5, 0.0f);
    CarAIChangeLanePositionGoal* goal = goalOf(self);
    // A call without a corner does not use up the first test of the bend that follows.
    EXPECT_FALSE(goal->isInCornering()) << "no corner";
    ASSERT_EQ(checkCorner(self), eRoadCorner::Right);
    // The call has a side effect: the first one in a bend answers false and marks the bend, and
    // later ones answer true. An extra call anywhere would shift these results.
    EXPECT_FALSE(goal->isInCornering()) << "the first test of the bend";
    EXPECT_TRUE(goal->isInCornering());
    EXPECT_TRUE(goal->isInCornering());
}

TEST_F(GoalTest, ADriftingCarAttemptsNoChange) {
    ASSERT_NE(loadRoad(roadStraight(), 1, 40), nullptr);
    laneTable("1\t1\t1\t1\t0\n");
    LaneCar* self = carAt(1, 10, 0.0f);
    carAt(2, 12, 0.0f);
    self->drifting = true;
    CarAIChangeLanePositionGoal* goal = goalOf(self);
    // Long past the quiet start and several intervals, with a car ahead and a chance of 1, so
    // drifting is what holds the goal back.
    run(7.9f);
    EXPECT_EQ(goal->changeCount(), 0);
    self->drifting = false;
    // A blocked interval must not count as an attempt. Had one at about 7 s started the 3 s cool
    // time, nothing could change before 10 s, yet a change is due by 8.95 s.
    run(1.05f);
    EXPECT_EQ(goal->changeCount(), 1);
}

struct ChanceCase {
    // Goes into the m_changePercentage column as a fraction from 0 to 1. A negative value behaves
    // like 0.
    float chance;
    bool expected;
};
class ChanceTest : public GoalTest, public ::testing::WithParamInterface<ChanceCase> {};

TEST_P(ChanceTest, TheChanceOnForcedDraws) {
    ASSERT_NE(loadRoad(roadStraight(), 1, 40), nullptr);
    laneTable("1\t" + std::to_string(GetParam().chance) + "\t1\t1\t0\n");
    LaneCar* self = carAt(1, 10, 0.0f);
    CarAIChangeLanePositionGoal* goal = goalOf(self);
    // A draw of exactly 0 and one near 1.
    engine::Random::setState({{1u, 0u, 0u, 0u}});
    // Pins the edge of the comparison: a draw of 0 must fail against a chance of 0, so equality
    // does not let a change through.
    EXPECT_EQ(goal->isEnableChange(), GetParam().expected) << "a draw of 0";
    bool any = false;
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        engine::Random::seed(seed);
        // The call stands left of the ||, so it runs for each seed. The other way round it would
        // be skipped once `any` is true.
        any = goal->isEnableChange() || any;
        if (GetParam().expected) {
            EXPECT_TRUE(goal->isEnableChange());
        }
    }
    EXPECT_EQ(any, GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Chances, ChanceTest,
                         ::testing::Values(ChanceCase{0.0f, false}, ChanceCase{-0.5f, false}, ChanceCase{1.0f, true}));

TEST_F(GoalTest, WithoutTheLaneRowOnlyTheNormalRoutineRunsLoggedOnce) {
    ASSERT_NE(loadRoad(roadStraight(), 1, 40), nullptr);
    // The table has a row for id 2 alone, while the car's AI id is 1.
    laneTable("2\t1\t1\t1\t0\n");
    // Cleared before the goal exists, so the count at the end covers this goal's warnings from its
    // creation on.
    clearLogs();
    LaneCar* self = carAt(1, 10, 0.0f);
    carAt(2, 12, 0.0f);
    CarAIChangeLanePositionGoal* goal = goalOf(self);
    EXPECT_FALSE(goal->hasLaneRow());
    EXPECT_FALSE(goal->isEnableChange());
    run(4.05f);
    EXPECT_FALSE(goal->isRegularRunning());
    EXPECT_TRUE(goal->isNormalRunning());
    EXPECT_EQ(goal->changeCount(), 1) << "the normal routine answers the car ahead";
    const auto warnings = logsOf(engine::LogType::Warning);
    // The direct queries and 4 s of stepping all meet the missing row, and still one warning is
    // expected.
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.find("no AI lane row") != std::string::npos; }),
              1);
}

TEST_F(GoalTest, TheRoutinesEndWhenTheCarLosesItsInputAndStopWithTheGoal) {
    ASSERT_NE(loadRoad(roadStraight(), 1, 40), nullptr);
    LaneCar* self = carAt(1, 10, 0.0f);
    CarAIChangeLanePositionGoal* goal = goalOf(self);
    run(3.05f);
    ASSERT_TRUE(goal->isNormalRunning());
    // isBreakUpdate() turns true at once, but a waiting routine notices when it next wakes. The
    // run below is long enough for both to do so.
    self->destroyInput();
    EXPECT_TRUE(goal->isBreakUpdate());
    run(5.1f);
    EXPECT_FALSE(goal->isNormalRunning());
    EXPECT_FALSE(goal->isRegularRunning());

    LaneCar* other = carAt(2, 20, 0.0f);
    CarAIChangeLanePositionGoal* second = goalOf(other);
    run(3.05f);
    ASSERT_TRUE(second->isNormalRunning());
    // This frees the goal, so `second` must not be used afterwards; the table is asked instead.
    other->ai()->removeGoal(eCarAIGoal::ChangeLane);
    EXPECT_EQ(other->ai()->getGoal<CarAIChangeLanePositionGoal>(eCarAIGoal::ChangeLane), nullptr);
}

}  // namespace
}  // namespace ai_tests
