// The roster of a race: suids, the phases fanned out to every car still there, the rivals' start
// results, the lookups, the not-finished estimate, Dispose and a second race.
#include "tests/race/flow/RaceFlowWorld.h"

#include "kart/ai/CarAIStartRpmGoal.h"
#include "kart/car/CarAI.h"

#include "server/protocols/RaceProtocols.h"

#include "data/RaceTable.h"

#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace race_flow_tests {
namespace {

class RosterTest : public RaceFlowWorld {
protected:
    void SetUp() override {
        RaceFlowWorld::SetUp();
        const RaceRow* race = GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, 1);
        ASSERT_NE(race, nullptr);
        ASSERT_NE(GameRoadPathTool::loadRace(*race), nullptr);
        roster = RaceHelper::instance();
        roster->initialize(1);
    }
    RacingCar* load(int32_t id, eLocalCar type, float lane = 0.0f) {
        return roster->loadRacingCar(nullptr, makeCar(id, type), 1, lane, 0.0f, 1, 0.0f, 0);
    }
    // Set after the runtime reset (which drops the singleton).
    RaceHelper* roster = nullptr;
};

TEST_F(RosterTest, SuidsRunOneTwoThreeSharedWithTraffic) {
    RacingCar* a = load(101, eLocalCar::Player);
    RacingCar* b = load(102, eLocalCar::Rival);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->suid(), 1);
    EXPECT_EQ(b->suid(), 2);
    // A traffic car takes the next one from the same counter.
    EXPECT_EQ(roster->getInstanceSuid(), 3);
    RacingCar* c = load(103, eLocalCar::Extra);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->suid(), 4);
    EXPECT_EQ(roster->playerCar(), a);
    ASSERT_NE(roster->rivalCarData(), nullptr);
    EXPECT_EQ(roster->rivalCarData()->car.get(), b);
    EXPECT_EQ(IRaceRoster::current(), roster);
    EXPECT_EQ(IRaceCarSfxSwitch::current(), roster);
}

TEST_F(RosterTest, NoSavedCarMakesNoEntry) {
    EXPECT_EQ(roster->loadRacingCar(nullptr, nullptr, 1, 0.0f, 0.0f, 1, 0.0f, 0), nullptr);
    EXPECT_TRUE(roster->carDatas().empty());
}

TEST_F(RosterTest, PhasesGoInEntryOrderAndSkipADestroyedCar) {
    // No StartRpm goal on the computer cars: their start results read Good.
    GameSettings settings = GameSettings::instance();
    settings.m_carAI.active.enemy.isStartRpm = false;
    GameSettings::setInstance(settings);
    RacingCar* a = load(101, eLocalCar::Player);
    RacingCar* b = load(102, eLocalCar::Rival, 2.0f);
    RacingCar* c = load(103, eLocalCar::Extra, -2.0f);
    ASSERT_TRUE(a && b && c);
    engine::destroyImmediate(b->gameObject());
    RaceFlowLog::clear();
    roster->beginCountDown();
    roster->beginRacing(eStartRpmResult::Perfect);
    EXPECT_EQ(RaceFlowLog::calls("roster"),
              (std::vector<std::string>{"roster beginCountDown", "roster beginRacing suid 1 2", "roster beginRacing suid 3 1"}));
    EXPECT_EQ(roster->findEnemyCars(), (std::vector<RacingCar*>{c}));
    // The gone car's entry is still an enemy entry.
    EXPECT_EQ(roster->findEnemyCarDatas().size(), 2u);
}

TEST_F(RosterTest, AnEnemyStartResultComesFromItsStartRpmGoal) {
    RacingCar* a = load(101, eLocalCar::Player);
    RacingCar* b = load(102, eLocalCar::Rival);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(RaceHelper::getEnemyStartRpmResult(nullptr), eStartRpmResult::Good);
    const CarAI* ai = b->ai();
    const auto* goal = ai ? ai->getGoal<CarAIStartRpmGoal>(eCarAIGoal::StartRpm) : nullptr;
    if (goal) {
        EXPECT_EQ(RaceHelper::getEnemyStartRpmResult(b), goal->getResult());
    } else {
        EXPECT_EQ(RaceHelper::getEnemyStartRpmResult(b), eStartRpmResult::Good);
    }
}

TEST_F(RosterTest, TheClosestCarOnATieIsTheEarlierEntry) {
    RacingCar* a = load(101, eLocalCar::Player);
    RacingCar* b = load(102, eLocalCar::Rival);
    RacingCar* c = load(103, eLocalCar::Extra);
    ASSERT_TRUE(a && b && c);
    a->transform()->setPosition({0.0f, 0.0f, 0.0f});
    b->transform()->setPosition({10.0f, 0.0f, 0.0f});
    c->transform()->setPosition({-10.0f, 0.0f, 0.0f});
    const IRaceRoster::CarData* closest = roster->findClosestCarData(a);
    ASSERT_NE(closest, nullptr);
    EXPECT_EQ(closest->car.get(), b);
    c->transform()->setPosition({0.0f, 0.0f, 9.0f});
    EXPECT_EQ(roster->findClosestCarData(a)->car.get(), c);
    EXPECT_EQ(roster->findCar(*b->uuid()), b);
    EXPECT_EQ(roster->findCar("no such car"), nullptr);
}

TEST(RosterEstimate, NotFinishedTimeIsFiniteForAStoppedCar) {
    struct Row {
        float clock, distance, speed, expected;
    };
    const Row rows[] = {
        {60.0f, 100.0f, 5.0f, 80.0f},   // the worked example
        {60.0f, 100.0f, 0.0f, 160.0f},  // stopped: one unit a second
        {60.0f, 100.0f, 0.5f, 160.0f},  // crawling: still one unit a second
        {60.0f, 0.0f, 0.0f, 60.0f},     // stopped at the leader's spot
        {0.0f, 50.0f, 25.0f, 2.0f},
    };
    for (const Row& r : rows) {
        const float t = RaceHelper::estimateLapTime(r.clock, r.distance, r.speed);
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_FLOAT_EQ(t, r.expected) << r.clock << " " << r.distance << " " << r.speed;
    }
}

TEST_F(RosterTest, TheEstimateAsksTheServerForTheRankOneCar) {
    RacingCar* a = load(101, eLocalCar::Player);
    RacingCar* b = load(102, eLocalCar::Rival);
    ASSERT_TRUE(a && b);
    a->transform()->setPosition({0.0f, 0.0f, 0.0f});
    b->transform()->setPosition({30.0f, 0.0f, 40.0f});
    std::vector<float> got;
    const auto record = [&got](float t) { got.push_back(t); };
    // A missing car: the clock at once.
    roster->calcNotFinishedLapTime(nullptr, record);
    // No rank-1 car yet (empty uuid): the clock.
    roster->calcNotFinishedLapTime(a, record);
    // A rank-1 uuid that names no car here: the clock.
    auto other = std::make_shared<C2S_FinishCar>();
    other->m_carUuid = "not in this race";
    other->m_lapTime = 10.0f;
    ask<S2C_FinishCar>(other);
    roster->calcNotFinishedLapTime(a, record);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    // The rival at rank 1, 50 units away, the car standing: clock 0 + 50 / 1.
    auto rival = std::make_shared<C2S_FinishCar>();
    rival->m_carUuid = *b->uuid();
    rival->m_lapTime = 5.0f;
    ask<S2C_FinishCar>(rival);
    got.clear();
    roster->calcNotFinishedLapTime(a, record);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0], 50.0f, 1e-3f);
}

TEST_F(RosterTest, DisposeGivesTheCarsBackAndASecondRaceStartsAfresh) {
    RacingCar* a = load(101, eLocalCar::Player);
    RacingCar* b = load(102, eLocalCar::Rival);
    ASSERT_TRUE(a && b);
    const engine::Ref<RacingCar> ra(a), rb(b);
    roster->beginRacing(eStartRpmResult::Good);
    step();
    roster->updateRacing();
    EXPECT_GT(roster->lapTime(), 0.0f);
    roster->Dispose();
    EXPECT_TRUE(roster->carDatas().empty());
    EXPECT_EQ(roster->playerCar(), nullptr);
    EXPECT_EQ(roster->rivalCarData(), nullptr);
    EXPECT_EQ(IRaceRoster::current(), nullptr);
    // The option window's sound switch reaches the cars only while a race exists.
    EXPECT_EQ(IRaceCarSfxSwitch::current(), nullptr);
    // Pooled cars go back to their pool: no longer active in the world.
    EXPECT_TRUE(!ra.get() || !ra->gameObject()->activeInHierarchy());
    EXPECT_TRUE(!rb.get() || !rb->gameObject()->activeInHierarchy());

    roster->initialize(2);
    EXPECT_EQ(roster->raceId(), 2);
    EXPECT_EQ(roster->lapTime(), 0.0f);
    RacingCar* again = load(101, eLocalCar::Player);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->suid(), 1);
    EXPECT_EQ(roster->carDatas().size(), 1u);
}

}  // namespace
}  // namespace race_flow_tests
