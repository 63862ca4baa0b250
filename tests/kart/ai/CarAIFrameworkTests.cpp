// The goal table: one goal per kind kept in adding order, kinds without a class, the class
// check of getGoal, the goals the settings records give at each phase, and every way out of
// the table stopping a goal's routine.
#include "tests/kart/ai/AITestFixture.h"

#include "kart/ai/CarAIBoosterGoal.h"
#include "kart/ai/CarAIChangeLanePositionGoal.h"
#include "kart/ai/CarAIControlSpeedGoal.h"
#include "kart/ai/CarAIStartRpmGoal.h"
#include "kart/ai/CarAISteerGoal.h"
#include "kart/ai/EnemyCarAI.h"
#include "kart/ai/NormalBotAI.h"
#include "kart/ai/PlayerCarAI.h"
#include "data/GameSettings.h"
#include "engine/core/Routine.h"

#include <functional>

namespace ai_tests {
namespace {

// A goal that counts its initialisations and steps and logs its steps into a shared list.
struct CountingGoal final : CarAIGoal {
    // The log may be null, and steps then go unrecorded. The list belongs to the test and has to
    // outlive the goal.
    CountingGoal(int32_t tagValue, std::vector<int32_t>* log) : tag(tagValue), steps(log) {}
    void initialize(Car* car, const KorvaneHelper::Args& args) override {
        // The base call comes first in both test goals, since it sets up the car that RoutineGoal
        // then uses.
        CarAIGoal::initialize(car, args);
        ++initializations;
    }
    void fixedUpdate() override {
        if (steps) steps->push_back(tag);
    }
    int32_t tag;
    std::vector<int32_t>* steps;
    int initializations = 0;
};

// A goal whose routine touches the goal itself every frame, as the speed and boost goals do:
// a routine left running on a freed goal is a use after free.
struct RoutineGoal final : CarAIGoal {
    // The counter lives in the test, so it can still be read once the goal is gone.
    explicit RoutineGoal(int* framesSeen) : seen(framesSeen) {}
    void initialize(Car* car, const KorvaneHelper::Args& args) override {
        CarAIGoal::initialize(car, args);
        // The car runs the routine, not the goal. Freeing the goal would therefore not end it, and
        // Dispose has to stop it through the kept handle.
        handle = m_car->startRoutine(co());
        *handleOut = handle;
    }
    void Dispose(bool disposing) override {
        // A goal that was never initialised has no car and no routine to stop.
        if (disposing && m_car) m_car->stopRoutine(handle);
    }
    // Never returns by itself, so it ends when something stops it. Each pass writes to the goal's
    // own `ticks` and to the test's counter.
    engine::Routine co() {
        for (;;) {
            ++ticks;
            ++*seen;
            co_await engine::wait::nextFrame();
        }
    }
    int* seen;
    int ticks = 0;
    engine::RoutineHandle handle;
    // Must be set before the goal is inserted: insertGoal runs initialize(), which writes the
    // handle through this pointer.
    engine::RoutineHandle* handleOut = nullptr;
};

class FrameworkTest : public AITest {};

TEST_F(FrameworkTest, TheAIClassFollowsTheCarsKindAndRole) {
    TestCar* player = racingCar(true, 1);
    TestCar* enemy = racingCar(false, 2);
    TestCar* bot = makeCar();
    // Built by hand, because racingCar() offers the player and enemy roles and this car needs the
    // bot kind in its record.
    RacingCarData botData = raceRecord(eEntity::NormalBot);
    botData.suid = 3;
    bot->initialize(botData);
    bot->initAI(0);
    EXPECT_NE(dynamic_cast<PlayerCarAI*>(player->ai()), nullptr);
    EXPECT_NE(dynamic_cast<EnemyCarAI*>(enemy->ai()), nullptr);
    EXPECT_NE(dynamic_cast<NormalBotAI*>(bot->ai()), nullptr);
    EXPECT_EQ(enemy->ai()->aiBattleDifficultyId(), 1);
    // Creating the AI adds no goals; they arrive with the race phases or by explicit calls.
    EXPECT_EQ(enemy->ai()->goalCount(), 0);
    TestCar* other = makeCar();
    RacingCarData none = raceRecord(eEntity::None);
    other->initialize(none);
    other->initAI(1);
    EXPECT_EQ(other->ai(), nullptr) << "no AI for another entity kind";
}

TEST_F(FrameworkTest, AnExistingKindKeepsItsGoalAndKindsWithoutAClassCreateNothing) {
    TestCar* car = racingCar(false, 2);
    CarAI& ai = *car->ai();
    auto first = std::make_unique<CountingGoal>(1, nullptr);
    // Taken before the move, to compare later with what the table holds.
    CountingGoal* kept = first.get();
    ai.insertGoal(eCarAIGoal::Booster, std::move(first), car);
    // The kind is already taken, so this goal is dropped without being initialised. The addGoal()
    // call after it is turned away in the same manner, so both ways in follow one rule.
    ai.insertGoal(eCarAIGoal::Booster, std::make_unique<CountingGoal>(2, nullptr), car);
    ai.addGoal(eCarAIGoal::Booster, car);
    EXPECT_EQ(ai.getGoal<CountingGoal>(eCarAIGoal::Booster), kept);
    EXPECT_EQ(kept->initializations, 1) << "not initialised again";

    // ChangeLaneTest (3) never has a class; ChangeLane (2) and NormalBot (6) have one now.
    for (const int32_t kind : {3, 7, -1, 100}) {
        // The values -1 and 100 are no kinds at all, so the table has to cope with numbers outside
        // the enum and not just with unused ones.
        ai.addGoal(static_cast<eCarAIGoal>(kind), car);
        EXPECT_FALSE(ai.isGoal(static_cast<eCarAIGoal>(kind))) << "kind " << kind;
    }
    EXPECT_EQ(ai.goalCount(), 1);
    ai.removeGoal(eCarAIGoal::Steer);
    ai.removeGoal(static_cast<eCarAIGoal>(42));
    EXPECT_EQ(ai.goalCount(), 1) << "removing an absent kind does nothing";

    ai.addGoal(eCarAIGoal::Steer, car);
    EXPECT_NE(ai.getGoal<CarAISteerGoal>(eCarAIGoal::Steer), nullptr);
    // The same goal is found by its concrete class and by its interface, so the class check is a
    // cast and not an exact type match.
    EXPECT_NE(ai.getGoal<ICarAISteerGoal>(eCarAIGoal::Steer), nullptr);
    EXPECT_EQ(ai.getGoal<CarAIBoosterGoal>(eCarAIGoal::Steer), nullptr) << "another class gives none";
    // The Booster place is filled, but with the CountingGoal from above.
    EXPECT_EQ(ai.getGoal<CarAISteerGoal>(eCarAIGoal::Booster), nullptr);
    EXPECT_EQ(ai.getGoal<CarAISteerGoal>(eCarAIGoal::ControlSpeed), nullptr) << "a missing kind gives none";
}

TEST_F(FrameworkTest, GoalsStepOnceEachInAddingOrderAndTheOrderSurvivesARemoval) {
    TestCar* car = racingCar(false, 2);
    CarAI& ai = *car->ai();
    std::vector<int32_t> steps;
    // The tags 5, 0, 1 are out of numerical order on purpose: sorting by number would give 0, 1, 5
    // and fail the comparison.
    ai.insertGoal(eCarAIGoal::Booster, std::make_unique<CountingGoal>(5, &steps), car);
    ai.insertGoal(eCarAIGoal::StartRpm, std::make_unique<CountingGoal>(0, &steps), car);
    ai.insertGoal(eCarAIGoal::Steer, std::make_unique<CountingGoal>(1, &steps), car);
    ai.fixedUpdate();
    EXPECT_EQ(steps, (std::vector<int32_t>{5, 0, 1}));
    ai.removeGoal(eCarAIGoal::StartRpm);
    // The new goal goes to the end and does not take the freed middle place, so the order becomes
    // 5, 1, 4 and not 5, 4, 1.
    ai.insertGoal(eCarAIGoal::ControlSpeed, std::make_unique<CountingGoal>(4, &steps), car);
    steps.clear();
    ai.fixedUpdate();
    EXPECT_EQ(steps, (std::vector<int32_t>{5, 1, 4}));
    // Each entry is the kind's name, a separator and the goal's own text, which is empty for these
    // goals. Line breaks stand between entries, with none after the last.
    EXPECT_EQ(ai.toString(), "Booster : \nSteer : \nControlSpeed : ");
    ai.removeAllGoals();
    steps.clear();
    ai.fixedUpdate();
    EXPECT_TRUE(steps.empty());
}

struct PhaseCase {
    const char* name;
    // The switches of the record under test: nullptr keeps the shipped ones.
    std::function<void(GameSettings::CarAI::Active::Data&)> change;
    // Picks both the settings record to edit and the role of the car under test.
    bool player;
    // The three lists are the whole table at each phase, in adding order, so a surplus goal or a
    // changed order fails as well.
    std::vector<eCarAIGoal> countDown;
    std::vector<eCarAIGoal> racing;
    std::vector<eCarAIGoal> finished;
};

std::vector<eCarAIGoal> goalsOf(const CarAI& ai) {
    std::vector<eCarAIGoal> kinds;
    for (int32_t i = 0; i < ai.goalCount(); ++i) kinds.push_back(ai.goalTypeAt(i));
    return kinds;
}

class PhaseTest : public FrameworkTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseTest, EachPhaseLeavesTheGoalsTheRecordSwitchesOn) {
    const PhaseCase& c = GetParam();
    if (c.change) {
        // Edited on a copy and set back before the cars exist, so each phase below reads the
        // changed switches.
        GameSettings settings = GameSettings::instance();
        // The other role's record stays as shipped, so an AI that read the wrong record would show
        // up: the shipped player record gives no goals while the enemy one does.
        c.change(c.player ? settings.m_carAI.active.player : settings.m_carAI.active.enemy);
        GameSettings::setInstance(settings);
    }
    TestCar* car = racingCar(c.player, c.player ? 1 : 2);
    TestCar* other = racingCar(!c.player, c.player ? 2 : 1);
    // Whichever role is tested, the roster names a player car.
    roster.player = c.player ? car : other;
    CarAI& ai = *car->ai();
    ai.beginCountDown(*car);
    EXPECT_EQ(goalsOf(ai), c.countDown) << "countdown";
    ai.endCountDown();
    // The end of the countdown changes nothing. The StartRpm goal stays until racing begins.
    EXPECT_EQ(goalsOf(ai), c.countDown);
    ai.beginRacing(*car);
    EXPECT_EQ(goalsOf(ai), c.racing) << "racing";
    // One step with the full set of racing goals, to show that they can run together before the
    // finish.
    ai.fixedUpdate();
    ai.endRacing();
    // The finish removes Steer and ControlSpeed and leaves the other racing goals in the table.
    EXPECT_EQ(goalsOf(ai), c.finished) << "after the finish";
    car->disposeAI();
    EXPECT_EQ(car->ai(), nullptr);
}

using G = eCarAIGoal;
void setAll(GameSettings::CarAI::Active::Data& d, bool on) {
    d.isStartRpm = on;
    d.isSteer = on;
    d.isChangeLane = on;
    // Switched on as well, although no goal results from it, so the lists for the all-on cases
    // leave this kind out.
    d.isChangeLaneTest = on;
    d.isControlSpeed = on;
    d.isBooster = on;
}
const auto allOn = [](GameSettings::CarAI::Active::Data& d) { setAll(d, true); };
const auto allOff = [](GameSettings::CarAI::Active::Data& d) { setAll(d, false); };

// ChangeLaneTest never has a class: it creates nothing; ChangeLane stays after the finish.
INSTANTIATE_TEST_SUITE_P(
    Records, PhaseTest,
    ::testing::Values(PhaseCase{"shippedEnemy", nullptr, false, {G::StartRpm}, {G::Steer, G::ChangeLane, G::ControlSpeed, G::Booster}, {G::ChangeLane, G::Booster}},
                      PhaseCase{"shippedPlayer", nullptr, true, {}, {}, {}},
                      PhaseCase{"allOnEnemy", allOn, false, {G::StartRpm}, {G::Steer, G::ChangeLane, G::ControlSpeed, G::Booster}, {G::ChangeLane, G::Booster}},
                      PhaseCase{"allOnPlayer", allOn, true, {G::StartRpm}, {G::Steer, G::ChangeLane, G::ControlSpeed, G::Booster}, {G::ChangeLane, G::Booster}},
                      PhaseCase{"allOffEnemy", allOff, false, {}, {}, {}},
                      PhaseCase{"allOffPlayer", allOff, true, {}, {}, {}}),
    [](const ::testing::TestParamInfo<PhaseCase>& info) { return std::string(info.param.name); });

// Every way a goal leaves the table stops its routine before the goal is freed.
struct ExitCase {
    const char* name;
    // The place the test goal is put into. It has to be a kind that the exit really drops:
    // endRacing() removes ControlSpeed but would leave a goal under Booster running.
    eCarAIGoal kind;
    std::function<void(TestCar&)> exit;
};

class RoutineExitTest : public FrameworkTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(RoutineExitTest, TheRoutineStopsWithTheGoal) {
    const ExitCase& c = GetParam();
    TestCar* car = racingCar(false, 2);
    // The counter and the handle are locals of the test, so both can be checked after the goal has
    // been freed.
    int seen = 0;
    engine::RoutineHandle handle;
    auto goal = std::make_unique<RoutineGoal>(&seen);
    goal->handleOut = &handle;
    car->ai()->insertGoal(c.kind, std::move(goal), car);
    steps(3);
    // Asserted first, since a routine that never started would also pass the checks for a stopped
    // one.
    ASSERT_TRUE(handle.isRunning());
    const int before = seen;
    EXPECT_GT(before, 0);
    c.exit(*car);
    // Checked before any further step: the exit itself has to stop the routine, not the next
    // frame.
    EXPECT_FALSE(handle.isRunning());
    // Three more frames in which a surviving routine would raise the counter.
    steps(3);
    EXPECT_EQ(seen, before) << "no step after the goal left";
}

INSTANTIATE_TEST_SUITE_P(
    Routes, RoutineExitTest,
    ::testing::Values(ExitCase{"removeGoal", G::Booster, [](TestCar& car) { car.ai()->removeGoal(eCarAIGoal::Booster); }},
                      ExitCase{"removeAllGoals", G::Booster, [](TestCar& car) { car.ai()->removeAllGoals(); }},
                      ExitCase{"beginRacingDropsStartRpm", G::StartRpm, [](TestCar& car) { car.ai()->beginRacing(car); }},
                      ExitCase{"endRacingDropsControlSpeed", G::ControlSpeed, [](TestCar& car) { car.ai()->endRacing(); }},
                      ExitCase{"dispose", G::Booster, [](TestCar& car) { car.ai()->Dispose(); }},
                      ExitCase{"disposeAI", G::Booster, [](TestCar& car) { car.disposeAI(); }},
                      ExitCase{"carDisposed", G::Booster, [](TestCar& car) { car.Dispose(); }}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

TEST_F(FrameworkTest, TheRealGoalsRoutinesStopWhenTheTableEmpties) {
    TestCar* player = racingCar(true, 1);
    TestCar* car = racingCar(false, 2);
    // Set before the goals are added, so they find a player car from their first moment.
    roster.player = player;
    car->ai()->addGoal(eCarAIGoal::ControlSpeed, car);
    car->ai()->addGoal(eCarAIGoal::Booster, car);
    car->ai()->addGoal(eCarAIGoal::ChangeLane, car);
    ASSERT_NE(car->ai()->getGoal<CarAIChangeLanePositionGoal>(eCarAIGoal::ChangeLane), nullptr);
    // These pointers are valid until the table is emptied and are not used after that.
    const auto* speed = car->ai()->getGoal<CarAIControlSpeedGoal>(eCarAIGoal::ControlSpeed);
    const auto* booster = car->ai()->getGoal<CarAIBoosterGoal>(eCarAIGoal::Booster);
    ASSERT_TRUE(speed && booster);
    EXPECT_TRUE(speed->isUpdating());
    EXPECT_TRUE(booster->isUpdating());
    // Frees all three goals while their routines are waiting, which is the moment a missed stop
    // would leave one behind.
    car->ai()->removeAllGoals();
    steps(250);  // past every interval: a routine on a freed goal would show under the sanitizer
    EXPECT_EQ(car->ai()->goalCount(), 0);
}

}  // namespace
}  // namespace ai_tests
