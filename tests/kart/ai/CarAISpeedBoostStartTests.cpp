// The goals that do not steer: the catch-up speed share by distance and progress, the booster's
// cycles, and the start: a rival's drawn result and the player's panel played.
#include "tests/kart/ai/AITestFixture.h"

#include "kart/ai/CarAIBoosterGoal.h"
#include "kart/ai/CarAIControlSpeedGoal.h"
#include "kart/ai/CarAIStartRpmGoal.h"
#include "kart/ai/IStartRpmPanel.h"
#include "kart/input/CarInput.h"
#include "data/AIBattleSpeedTable.h"
#include "data/GameSettings.h"
#include "engine/core/Random.h"

#include <any>
#include <map>

namespace ai_tests {
namespace {

using SpeedType = AIBattleSpeedRow::eType;

// The tests in this fixture call the goal's setSpeedPercent() directly or let adding the goal
// trigger it. The table is looked up on each speeds() call, so a test gets whatever
// GameTableHelper holds at that moment.
class ControlSpeedTest : public AITest {
protected:
    const AIBattleSpeedTable* speeds() const {
        return GameTableHelper::instance()->getTable<AIBattleSpeedTable>(eTable::AIBattleSpeed);
    }
    static void place(Car* car, Vector3 p) { car->transform()->setPosition(p); }
};

// One distance tried against one type of row. A row of 0 stands for no match, which the test
// expects as type None together with a share of 0.
struct DistanceCase {
    SpeedType type;
    float distance;  // along x; the squared distance is what the rows hold
    int32_t row;     // the row expected to match; 0: none
};

// The goal is inserted as a ready object and the other car is passed in by hand, so the result
// depends on the two positions and the table alone, not on the roster.
TEST_F(ControlSpeedTest, TheShareIsTheRowOfTheFarthestBoundReachedAndHeightIsIgnored) {
    TestCar* car = racingCar(false, 2, {0, 0, 0});
    TestCar* other = racingCar(true, 1, {0, 0, 0});
    car->ai()->insertGoal(eCarAIGoal::ControlSpeed, std::make_unique<CarAIControlSpeedGoal>(), car);
    auto* goal = car->ai()->getGoal<CarAIControlSpeedGoal>(eCarAIGoal::ControlSpeed);
    ASSERT_NE(goal, nullptr);
    // The shipped rows: Chase rows 1 to 4 at 0, 10, 30, 60; SlowDown rows 5 to 8 the same.
    const DistanceCase cases[] = {
        {SpeedType::Chase, 60.0f, 4},     {SpeedType::Chase, 59.99f, 3},    {SpeedType::Chase, 30.0f, 3},
        {SpeedType::Chase, 29.99f, 2},    {SpeedType::Chase, 10.0f, 2},     {SpeedType::Chase, 9.99f, 1},
        {SpeedType::Chase, 0.0f, 1},      {SpeedType::SlowDown, 60.0f, 8},  {SpeedType::SlowDown, 59.99f, 7},
        {SpeedType::SlowDown, 30.0f, 7},  {SpeedType::SlowDown, 29.99f, 6}, {SpeedType::SlowDown, 10.0f, 6},
        {SpeedType::SlowDown, 9.99f, 5},  {SpeedType::None, 60.0f, 0},
    };
    // Pins one shipped share to a literal. The loop compares the kart with the same table the goal
    // reads, so a share loaded in the wrong unit, 12 instead of 0.12, would pass there and only be
    // noticed here.
    EXPECT_FLOAT_EQ(speeds()->getRow(4)->speedPercent(), 0.12f);
    for (const DistanceCase& c : cases) {
        place(car, {500, 40, 500});
        // The 29 of height would change the row if it counted: at 9.99 along x the full distance
        // is about 30.7, which reaches the bound of 30 and row 3 instead of row 1.
        place(other, {500.0f + c.distance, 11, 500});  // a height apart: only x and z count
        // Seeded with a share none of the cases expects, so a pass means the goal wrote the value.
        // With no match it must write 0, not leave the 0.5 in place.
        car->kart()->aiSpeedPercent = 0.5f;
        goal->setSpeedPercent(c.type, speeds(), other);
        EXPECT_EQ(goal->speedType(), c.row > 0 ? c.type : SpeedType::None) << c.distance;
        EXPECT_FLOAT_EQ(car->kart()->aiSpeedPercent, c.row > 0 ? speeds()->getRow(c.row)->speedPercent() : 0.0f)
            << c.distance;
    }
    goal->setSpeedPercent(SpeedType::Chase, nullptr, other);
    EXPECT_EQ(goal->speedType(), SpeedType::None) << "no rows: no match";
    EXPECT_FLOAT_EQ(car->kart()->aiSpeedPercent, 0.0f);

    // A table with a single bound of 50. The shipped rows begin at a bound of 0, where some row is
    // reached at any distance, so they can't show a type whose rows are all too far away.
    writeAsset("Table/Far.txt", "id\tm_type\tm_sqrtDistance\tm_speedPercent\n1\t1\t50\t10\n");
    AIBattleSpeedTable far;
    far.load("Table/Far", KorvaneHelper::Crypto::empty());
    // The first car still stands at x 500 from the last case, so the gap is 10 and stays below the
    // only bound of 50.
    place(other, {510, 11, 500});
    goal->setSpeedPercent(SpeedType::Chase, &far, other);
    EXPECT_EQ(goal->speedType(), SpeedType::None) << "no row reached";
    EXPECT_FLOAT_EQ(car->kart()->aiSpeedPercent, 0.0f);
}

// One pairing of progress along the road. The expected type follows from comparing the nodes left
// for the two cars, and the distance then picks the row within that type.
struct ProgressCase {
    const char* name;
    int32_t carNode;    // on the straight: fewer nodes left further along
    int32_t otherNode;
    SpeedType expected;
    float percent;
};

class ControlSpeedProgressTest : public ControlSpeedTest, public ::testing::WithParamInterface<ProgressCase> {};

// Progress decides between chasing and slowing. On 30 nodes the car at node 3 has more left than
// the player at node 10, so it chases; 70 apart it reaches the bound of 60 and gets 0.12.
TEST_P(ControlSpeedProgressTest, BehindItChasesAheadItSlowsAndEvenItKeepsItsShare) {
    const ProgressCase& c = GetParam();
    GameRoadPathTool* road = loadRoad(straight(30), 1, 30);
    ASSERT_NE(road, nullptr);
    TestCar* player = racingCar(true, 1, road->findNode(c.otherNode)->position());
    TestCar* car = racingCar(false, 2, road->findNode(c.carNode)->position());
    // A rival measures itself against the roster's player, so this must be set before the goal is
    // added, as adding it already sets the share.
    roster.player = player;
    for (Car* each : {static_cast<Car*>(player), static_cast<Car*>(car)}) {
        auto* input = dynamic_cast<RacingCarInput*>(each->input());
        input->beginRacing();
        input->updateInput();  // finds its node by position
    }
    // A count of 0 would mean the node search found nothing. Both cars would then look even, and
    // the "even" case would pass without comparing any progress.
    ASSERT_NE(car->input()->lastNodeCount(), 0);
    // The two 60 or more apart when they differ, so that a row of either type is reached.
    player->transform()->setPosition(car->transform()->position() + Vector3(0, 0, 70));
    // Written before the goal is added. The "even" case expects exactly this value back, which
    // shows that equal progress writes nothing, unlike a missing row, which writes 0.
    car->kart()->aiSpeedPercent = 0.33f;
    car->ai()->addGoal(eCarAIGoal::ControlSpeed, car);
    auto* goal = car->ai()->getGoal<CarAIControlSpeedGoal>(eCarAIGoal::ControlSpeed);
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(goal->isUpdating());
    EXPECT_EQ(goal->speedType(), c.expected) << "set at once";
    EXPECT_FLOAT_EQ(car->kart()->aiSpeedPercent, c.percent);
}

// The name field becomes the suffix of the test's name, so it must be unique and hold only
// letters, digits and underscores. The 0.33 of "even" is the share seeded in the test body, and
// the two must change together.
INSTANTIATE_TEST_SUITE_P(Progress, ControlSpeedProgressTest,
                         ::testing::Values(ProgressCase{"behind", 3, 10, SpeedType::Chase, 0.12f},
                                           // The table keeps hundredths cut toward zero: −9.99 %.
                                           ProgressCase{"ahead", 10, 3, SpeedType::SlowDown, -0.0999f},
                                           ProgressCase{"even", 6, 6, SpeedType::None, 0.33f}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

// Distances from the player at (100, 0, 0): a is 40 away along z, b 40 along x, c 80. The tie
// between a and b can only be settled by their order in the list.
TEST_F(ControlSpeedTest, ThePlayersCarMeasuresAgainstTheClosestEntryTheEarlierOnEqualDistances) {
    TestCar* player = racingCar(true, 1, {100, 0, 0});
    TestCar* a = racingCar(false, 2, {100, 0, 40});
    TestCar* b = racingCar(false, 3, {140, 0, 0});
    TestCar* c = racingCar(false, 4, {100, 0, 80});
    roster.player = player;
    // The player and the farther c come before a, so taking the first entry, or the first that is
    // not the player, would give the wrong car.
    roster.entries = {{nullptr, player}, {nullptr, c}, {nullptr, a}, {nullptr, b}};
    const IRaceRoster::CarData* closest = roster.findClosestCarData(player);
    ASSERT_NE(closest, nullptr);
    EXPECT_EQ(closest->car.get(), a) << "a and b are 40 away; a comes first; the player's own entry is skipped";
    // The same cars with a and b swapped: now b must win, which shows that list order breaks the
    // tie and not something about the cars themselves.
    roster.entries = {{nullptr, player}, {nullptr, c}, {nullptr, b}, {nullptr, a}};
    EXPECT_EQ(roster.findClosestCarData(player)->car.get(), b);
    // The entry for b stays in the list. The frame lets the destruction take effect, after which
    // the search must pass over the dead entry and fall back to a, also 40 away.
    engine::destroy(b->gameObject());
    frame(dt());
    EXPECT_EQ(roster.findClosestCarData(player)->car.get(), a) << "a destroyed car is no entry";
    EXPECT_EQ(roster.findClosestCarData(nullptr), nullptr);
}

// Covers both ways of having nobody to measure against: no player when the goal is added, and a
// player who disappears while the goal is already running.
TEST_F(ControlSpeedTest, AMissingOrVanishedOtherCarEndsTheControl) {
    TestCar* car = racingCar(false, 2);
    roster.player = nullptr;
    car->ai()->addGoal(eCarAIGoal::ControlSpeed, car);
    EXPECT_FALSE(car->ai()->getGoal<CarAIControlSpeedGoal>(eCarAIGoal::ControlSpeed)->isUpdating()) << "no player's car";

    TestCar* player = racingCar(true, 1);
    TestCar* other = racingCar(false, 3);
    roster.player = player;
    other->ai()->addGoal(eCarAIGoal::ControlSpeed, other);
    auto* goal = other->ai()->getGoal<CarAIControlSpeedGoal>(eCarAIGoal::ControlSpeed);
    EXPECT_TRUE(goal->isUpdating());
    // Destroying the car and clearing the roster together leaves the goal neither the car it
    // started with nor a new one to find at its next interval.
    engine::destroy(player->gameObject());
    roster.player = nullptr;
    // Set after the goal has started, because starting may write a share of its own. The value
    // must survive, so a control that ends leaves the kart's share as it is and does not reset it
    // to 0.
    other->kart()->aiSpeedPercent = 0.25f;
    steps(60);  // past the 1 s interval
    EXPECT_FALSE(goal->isUpdating()) << "the player's car has gone";
    EXPECT_FLOAT_EQ(other->kart()->aiSpeedPercent, 0.25f);
}

TEST_F(ControlSpeedTest, TheKartsTargetSpeedGainsTopSpeedTimesTheShare) {
    // Two karts on the plane at full throttle: the one with a share of 12 % settles about
    // 12 % of the top speed faster.
    float settled[2] = {0.0f, 0.0f};
    // The karts run one after the other, and the first is destroyed before the second is made, so
    // they can't disturb each other. Apart from the starting place, only the share differs.
    for (int i = 0; i < 2; ++i) {
        TestCar* car = makeCar(false, {100.0f + 200.0f * static_cast<float>(i), 0, 0});
        Kart* kart = car->kart();
        kart->maxSpeed = 30.0f;
        kart->aiSpeedPercent = i == 1 ? 0.12f : 0.0f;
        car_tests::CarTest::steps(1);
        for (int s = 0; s < 50 * 25; ++s) {
            kart->SetAccel(1.0f);
            frame(dt());
        }
        settled[i] = kart->getSpeed();
        engine::destroy(car->gameObject());
        frame(dt());
    }
    // The kart without a share must get well past two thirds of its top speed of 30 before its
    // figure is worth comparing.
    EXPECT_GT(settled[0], 20.0f);
    // The expected gain is 30 × 0.12 = 3.6 and the tolerance a quarter of that, 0.9, so a
    // difference between 2.7 and 4.5 passes. The margin is there because the speeds come out of a
    // simulation.
    EXPECT_NEAR(settled[1] - settled[0], 30.0f * 0.12f, 30.0f * 0.12f * 0.25f);
}

// ---- booster

class BoosterTest : public AITest {
protected:
    // A goal on a car whose kart starts with the meter given; the routine's own cycles are
    // left out of the picture by driving updateBoosting() directly.
    CarAIBoosterGoal* booster(TestCar* car, CarAIBoosterGoal::ePattern pattern) {
        // Minimum and meter are set before the goal is added, so that a cycle run on adding finds
        // an empty meter and can't start a boost before the test does.
        car->kart()->manualEnableMinBoostAmount = 1.0f;
        car->kart()->boostAmount = 0.0f;
        car->ai()->addGoal(eCarAIGoal::Booster, car);
        auto* goal = car->ai()->getGoal<CarAIBoosterGoal>(eCarAIGoal::Booster);
        // Force the pattern: draw until the wanted one comes.
        for (int i = 0; i < 200 && goal->pattern() != pattern; ++i) {
            // Removing the goal ends the old object, so the pointer is fetched again after each
            // new draw; the earlier one must not be used any more.
            car->ai()->removeGoal(eCarAIGoal::Booster);
            car->ai()->addGoal(eCarAIGoal::Booster, car);
            goal = car->ai()->getGoal<CarAIBoosterGoal>(eCarAIGoal::Booster);
        }
        // An EXPECT and not an ASSERT, because an ASSERT returns without a value and so can't
        // stand in a function that returns a pointer. If 200 draws never give the pattern, the
        // test fails but runs on.
        EXPECT_EQ(goal->pattern(), pattern);
        return goal;
    }
};

// The gain the goal sees is second minus first, and the second value is also compared with the
// minimum of 1 and the full meter of 10.
struct MeterCase {
    const char* name;
    CarAIBoosterGoal::ePattern pattern;
    float first;   // the meter at the first cycle
    float second;  // and at the second
    bool drifting;
    bool expected;  // boosting after the second cycle
};

class BoosterMeterTest : public BoosterTest, public ::testing::WithParamInterface<MeterCase> {};

// Two cycles are needed because the goal measures the gain from the meter it saw at the cycle
// before. From 2 to 2.9 is a gain of 0.9 and too little; measured from 0 it would be 2.9 and
// enough.
TEST_P(BoosterMeterTest, TheCycleStartsByPatternAndMeter) {
    const MeterCase& c = GetParam();
    TestCar* car = racingCar(false, 2);
    CarAIBoosterGoal* goal = booster(car, c.pattern);
    Kart* kart = car->kart();
    // A chance draw of the normal boost always passes: the shipped chance is 0.6, and the
    // state below draws exactly 0.
    kart->boostAmount = c.first;
    goal->updateBoosting();
    kart->boostAmount = c.second;
    kart->drifting = c.drifting;
    // Set right before the second cycle, since any draw in between would advance the state and the
    // chance draw would no longer be 0.
    engine::Random::setState({{1u, 0u, 0u, 0u}});
    goal->updateBoosting();
    EXPECT_EQ(goal->boosting(), c.expected);
    EXPECT_EQ(goal->isBoostingReserve(), c.expected) << "a start commits the boost";
}

using P = CarAIBoosterGoal::ePattern;
// Normal needs a meter above the minimum and a gain of 1, so 0 to 1 fails on the minimum although
// the gain is 1. A full meter does without the gain: 9.9 to 10 starts. Power waits for the full
// 10, so a gain of 5 or a meter of 9.99 is refused. A drift blocks a start in either pattern.
INSTANTIATE_TEST_SUITE_P(
    Meter, BoosterMeterTest,
    ::testing::Values(MeterCase{"normalAtTheMinimum", P::Normal, 0.0f, 1.0f, false, false},
                      MeterCase{"normalJustAboveTheMinimum", P::Normal, 0.0f, 1.01f, false, true},
                      MeterCase{"normalGainOfOne", P::Normal, 2.0f, 3.0f, false, true},
                      MeterCase{"normalGainOfNineTenths", P::Normal, 2.0f, 2.9f, false, false},
                      MeterCase{"normalFull", P::Normal, 9.9f, 10.0f, false, true},
                      MeterCase{"normalDrifting", P::Normal, 2.0f, 5.0f, true, false},
                      MeterCase{"powerGainOfFive", P::Power, 2.0f, 7.0f, false, false},
                      MeterCase{"powerJustBelowFull", P::Power, 2.0f, 9.99f, false, false},
                      MeterCase{"powerFull", P::Power, 2.0f, 10.0f, false, true},
                      MeterCase{"powerFullDrifting", P::Power, 2.0f, 10.0f, true, false}),
    [](const ::testing::TestParamInfo<MeterCase>& info) { return std::string(info.param.name); });

// A boost ends in two cycles: the first drops the commitment and the pattern while boosting still
// reads true, the second clears boosting and draws a new pattern. Code that watches boosting()
// therefore sees the end one cycle late.
TEST_F(BoosterTest, ACommittedBoostRunsThroughADriftUntilTheMeterIsEmptyOrInvalid) {
    for (const bool invalid : {false, true}) {
        SCOPED_TRACE(invalid ? "invalid" : "empty");
        TestCar* car = racingCar(false, invalid ? 3 : 2);
        CarAIBoosterGoal* goal = booster(car, P::Power);
        Kart* kart = car->kart();
        kart->boostAmount = 10.0f;
        goal->updateBoosting();
        ASSERT_TRUE(goal->boosting());
        ASSERT_TRUE(goal->isBoostingReserve());
        // A drift and a meter of 4 would each refuse a new Power start. The boost goes on because
        // a committed one is only checked for an empty or invalid meter.
        kart->drifting = true;
        kart->boostAmount = 4.0f;
        goal->updateBoosting();
        EXPECT_TRUE(goal->boosting()) << "through the drift";
        if (invalid) {
            // The meter stays at 4 here, so the end can only come from the flag; in the other pass
            // the flag is untouched and the meter alone ends the boost.
            kart->validBoost = false;
        } else {
            kart->boostAmount = 0.0f;
        }
        goal->updateBoosting();
        EXPECT_TRUE(goal->boosting()) << "held until the next cycle";
        EXPECT_FALSE(goal->isBoostingReserve());
        EXPECT_EQ(goal->pattern(), P::None) << "a new pattern comes at the next cycle";
        goal->updateBoosting();
        EXPECT_FALSE(goal->boosting());
        EXPECT_NE(goal->pattern(), P::None);
    }
}

TEST_F(BoosterTest, WeightsAndChancesOfZero) {
    writeAsset("Table/AI_Battle_SettingTable.txt", "id\tn\tp\tu\n1\t0\t0\t0\n");
    // Loads the tables again so that the row just written replaces the shipped one. It has to
    // happen before the goal is added, which already draws a pattern from it.
    GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
    // Weights 0: either pattern, each about half the time.
    std::map<P, int> drawn;
    TestCar* car = racingCar(false, 2);
    car->ai()->addGoal(eCarAIGoal::Booster, car);
    auto* goal = car->ai()->getGoal<CarAIBoosterGoal>(eCarAIGoal::Booster);
    // Seeded after the goal is added, so the goal's own first draw doesn't shift the sequence.
    // With an even chance 400 draws give about 200 of each pattern with a spread of about 10, so
    // the floor of 150 is generous.
    engine::Random::seed(3);
    for (int i = 0; i < 400; ++i) ++drawn[goal->getPattern()];
    EXPECT_GT(drawn[P::Normal], 150);
    EXPECT_GT(drawn[P::Power], 150);
    // A chance of 0 on a forced draw of exactly 0 (second word 0): never.
    engine::Random::setState({{1u, 0u, 0u, 0u}});
    EXPECT_FLOAT_EQ(engine::Random::range(0.0f, 1.0f), 0.0f) << "the state draws 0";
    // The check above used up the draw of 0, so the state is set again. The draw then equals the
    // chance, 0 against 0, and must still be refused; a comparison that lets equality pass would
    // break this.
    engine::Random::setState({{1u, 0u, 0u, 0u}});
    EXPECT_FALSE(goal->isUseNormal());
}

TEST_F(BoosterTest, AMissingSettingRowReadsAsZerosLoggedOnce) {
    // The table loads and has a row, but with id 2, so the lookup of row 1 fails by id and not
    // because the file is absent.
    writeAsset("Table/AI_Battle_SettingTable.txt", "id\tn\tp\tu\n2\t1\t1\t1\n");
    GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
    // Cleared before the goal is added, because adding it may be what first reads the row.
    // Anything logged from here on counts toward the single warning expected.
    clearLogs();
    TestCar* car = racingCar(false, 2);
    car->ai()->addGoal(eCarAIGoal::Booster, car);
    const auto* goal = car->ai()->getGoal<CarAIBoosterGoal>(eCarAIGoal::Booster);
    EXPECT_FALSE(goal->isUseNormal());
    const auto warnings = logsOf(engine::LogType::Warning);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& t) { return t.find("no AI setting row 1") != std::string::npos; }),
              1);
}

// ---- start rpm

// A needle the test moves by hand, and the pedal it hears.
struct FakePanel final : IStartRpmPanel {
    bool ai = false;
    // Needle and result are set independently, so a test can pair a needle above the area with a
    // perfect result and see which of the two the routine obeys.
    float needle = 0.0f;
    eStartRpmResult result = eStartRpmResult::Miss;
    bool pedal = false;
    // The counters catch what the pedal flag can't: pressing an already pressed pedal again leaves
    // the flag the same but raises the count.
    int presses = 0;
    int releases = 0;
    bool isAI() const override { return ai; }
    void setAI(bool isAI) override { ai = isAI; }
    int32_t startRpmId() const override { return 1; }  // perfect area 0.69 to 0.8
    eStartRpmResult getResult(float& ratio) const override {
        ratio = needle;
        return result;
    }
    void stepOnAccel() override {
        pedal = true;
        ++presses;
    }
    void stepOffAccel() override {
        pedal = false;
        ++releases;
    }
};

class StartRpmTest : public AITest {
protected:
    // The panel is a local of the test body and is gone by now, so the global pointer to it is
    // cleared before the base class takes the cars down. This also covers a test left early by a
    // failed ASSERT.
    void TearDown() override {
        IStartRpmPanel::setCurrent(nullptr);
        AITest::TearDown();
    }
};

TEST_F(StartRpmTest, ARivalsResultIsDrawnByItsDifficultyWeights) {
    // Row 1: perfect 0.1, good 0.5, miss 0.4.
    engine::Random::seed(21);
    std::map<eStartRpmResult, int> drawn;
    for (int i = 0; i < 20; ++i) {
        TestCar* car = racingCar(false, 2 + i);
        car->ai()->beginCountDown(*car);
        const auto* goal = car->ai()->getGoal<CarAIStartRpmGoal>(eCarAIGoal::StartRpm);
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->panel(), nullptr);
        // Each getResult() call is a fresh draw, so 20 cars with 150 calls give the 3000 samples
        // below. For the weight of 0.5 the spread is about 0.009, well inside the tolerance of
        // 0.03.
        for (int k = 0; k < 150; ++k) ++drawn[goal->getResult()];
        engine::destroy(car->gameObject());
    }
    const double n = 3000.0;
    EXPECT_NEAR(drawn[eStartRpmResult::Perfect] / n, 0.1, 0.03);
    EXPECT_NEAR(drawn[eStartRpmResult::Good] / n, 0.5, 0.03);
    EXPECT_NEAR(drawn[eStartRpmResult::Miss] / n, 0.4, 0.03);
}

TEST_F(StartRpmTest, AMissingDifficultyRowIsLoggedOnceAndReadsAsZeros) {
    // The last argument is the car's difficulty, an id the table has no row for.
    TestCar* car = racingCar(false, 2, {100, 0, 0}, 99);
    car->ai()->beginCountDown(*car);
    const auto* goal = car->ai()->getGoal<CarAIStartRpmGoal>(eCarAIGoal::StartRpm);
    ASSERT_NE(goal, nullptr);
    // Cleared after the countdown has begun, so the warning is counted over the five results and
    // the row read below: six calls that together may log only once.
    clearLogs();
    // Every weight 0: the foundation's selector then picks any result.
    for (int i = 0; i < 5; ++i) EXPECT_LE(static_cast<int32_t>(goal->getResult()), 2);
    EXPECT_FLOAT_EQ(goal->getDifficultyRow().driftEarly(), 0.0f);
    const auto warnings = logsOf(engine::LogType::Warning);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& t) { return t.find("no AI difficulty row 99") != std::string::npos; }),
              1);
}

TEST_F(StartRpmTest, ThePanelRoutinePressesBelowThePerfectAreaReleasesAboveAndLeavesItInside) {
    GameSettings settings = GameSettings::instance();
    settings.m_carAI.active.player.isStartRpm = true;
    GameSettings::setInstance(settings);
    FakePanel panel;
    // The panel must be current before the countdown begins, because the goal is given its panel
    // at that moment.
    IStartRpmPanel::setCurrent(&panel);
    TestCar* car = racingCar(true, 1);
    car->ai()->beginCountDown(*car);
    const auto* goal = car->ai()->getGoal<CarAIStartRpmGoal>(eCarAIGoal::StartRpm);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->panel(), &panel);
    EXPECT_TRUE(panel.ai) << "the panel ignores touches";
    EXPECT_TRUE(goal->isPlaying());
    EXPECT_TRUE(panel.pedal) << "the needle at 0: pressed at once";

    // Fifteen steps span more than one cycle, so a routine that pressed or released again in every
    // cycle would push the counters past the totals checked below.
    const auto run = [&](float needle, eStartRpmResult result) {
        panel.needle = needle;
        panel.result = result;
        steps(15);  // cycles of at most 0.1 s
    };
    run(0.75f, eStartRpmResult::Miss);
    EXPECT_TRUE(panel.pedal) << "inside the area: untouched";
    run(0.85f, eStartRpmResult::Perfect);
    EXPECT_TRUE(panel.pedal) << "a perfect result: untouched";
    // The same needle as in the run before with only the result changed, so it was the perfect
    // result, not the position, that kept the pedal down.
    run(0.85f, eStartRpmResult::Miss);
    EXPECT_FALSE(panel.pedal) << "above: released";
    // Inside the area again, now with the pedal up. Together with the first run this shows that
    // the area keeps either state and doesn't force the pedal down.
    run(0.75f, eStartRpmResult::Good);
    EXPECT_FALSE(panel.pedal);
    run(0.5f, eStartRpmResult::Good);
    EXPECT_TRUE(panel.pedal) << "below: pressed again";
    // One press at the start and one at 0.5, with a single release at 0.85 between them: the
    // routine acts only when the pedal has to change.
    EXPECT_EQ(panel.presses, 2);
    EXPECT_EQ(panel.releases, 1);

    IStartRpmPanel::setCurrent(nullptr);
    steps(15);
    EXPECT_FALSE(goal->isPlaying()) << "a panel taken down is not played";
    // The goal is still there after its panel has gone, merely not playing; it is the change to
    // racing that removes it.
    car->ai()->beginRacing(*car);
    EXPECT_FALSE(car->ai()->isGoal(eCarAIGoal::StartRpm));
}

TEST_F(StartRpmTest, WithoutAPanelThePlayersGoalHasNoArgument) {
    GameSettings settings = GameSettings::instance();
    // The setting is switched on so that the absent panel is the only reason left for the goal not
    // to play.
    settings.m_carAI.active.player.isStartRpm = true;
    GameSettings::setInstance(settings);
    TestCar* car = racingCar(true, 1);
    car->ai()->beginCountDown(*car);
    const auto* goal = car->ai()->getGoal<CarAIStartRpmGoal>(eCarAIGoal::StartRpm);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->panel(), nullptr);
    EXPECT_FALSE(goal->isPlaying());
}

}  // namespace
}  // namespace ai_tests
