// Whole races with every car on its AI goals (the player's car on autopilot) that stay in
// Racing until every car is over the line: the oval both ways and the figure-eight both ways,
// seeds 1 to 3. Every car crosses the line without a physics step off the road, and the same
// race reads the same byte for byte twice in one process and in two kartsim processes. The
// computer cars change lanes: every race has overtakes, and with six obstacles on the
// straights the cars hit them in fewer than one pass in ten.
#include "race/sim/harness/RaceHarness.h"
#include "race/sim/harness/RaceHarnessObstacles.h"

#include "kart/car/RacingCar.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace race_harness_tests {
namespace {

// Runs races in this process and in kartsim processes and reads everything from their text
// reports. runRace builds, runs and destroys a RaceHarness between two resets of the runtime, so
// that no object of one race is left for the next. startKartsim has to ask for the same options as
// runRace, because their outputs are compared as whole strings. The off-road test instead steps a
// harness by hand and reads its counters directly. A case's race id and seed also make up the
// test's name.
struct RaceCase {
    int32_t raceId;
    uint64_t seed;
};

// done tells whether the race came to its end within 300 s. A failed build adds a test failure,
// sets done to false and returns an empty report. placed may be null; otherwise it receives the
// number of obstacles really put on the road.
std::string runRace(const RaceCase& c, bool& done, int32_t obstacles = 0, int32_t* placed = nullptr) {
    engine::Runtime::instance().reset();
    std::string report;
    {
        // The inner block ends the harness's life before the second reset, so its destructor runs
        // while the runtime it was built on is still in place.
        RaceHarness harness;
        std::string error;
        RaceHarnessOptions options{.raceId = c.raceId, .seed = c.seed, .rootFolder = KART_BUILD_DIR};
        options.autopilot = true;
        options.allFinish = true;
        options.obstacles = obstacles;
        if (!harness.build(options, error)) {
            ADD_FAILURE() << error;
            done = false;
            return report;
        }
        done = harness.run(300.0f);
        report = harness.report();
        // Read while the harness is alive. A race without an obstacles object counts as 0.
        if (placed) *placed = harness.obstacles() ? static_cast<int32_t>(harness.obstacles()->obstacles().size()) : 0;
    }
    engine::Runtime::instance().reset();
    return report;
}

// Returns as soon as the process is started, so the caller can run its own race meanwhile. The
// pipe must then go to finishOf, which reads and closes it.
FILE* startKartsim(const RaceCase& c, int32_t obstacles = 0) {
    const std::string command = std::string(KART_KARTSIM) + " --race " + std::to_string(c.raceId) + " --seed " +
                                std::to_string(c.seed) + " --autopilot --all-finish" +
                                (obstacles > 0 ? " --obstacles " + std::to_string(obstacles) : std::string()) +
                                " 2>/dev/null";
    return popen(command.c_str(), "r");
}

// Reads to the end of the output before closing, and so waits for the process. Without a pipe
// status is left as it was, which is why callers start it at -1 and expect 0.
std::string finishOf(FILE* pipe, int& status) {
    std::string out;
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    status = pclose(pipe);
    return out;
}

std::vector<std::string> finishLines(const std::string& report) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("finish ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// The number after `key` on the first line that has it; -1 without one.
int32_t numberAfter(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    // atoi stops at the first character that is not a digit, so " obstacles 3 smashed" with the
    // key " obstacles " gives 3.
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

class AutopilotRaceTest : public testing_support::EngineTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(AutopilotRaceTest, EveryCarCrossesTheLineOnTheRoadTheSameEveryTime) {
    const RaceCase c = GetParam();
    // The two processes run beside the in-process races.
    FILE* first = startKartsim(c);
    FILE* second = startKartsim(c);
    bool done = false;
    const std::string report = runRace(c, done);
    EXPECT_TRUE(done) << report;
    const std::vector<std::string> lines = finishLines(report);
    EXPECT_EQ(lines.size(), 8u) << report;
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(" by line "), std::string::npos) << line;
        // The blanks on both sides make this a match on a whole field with exactly this value, so
        // the layout of the finish line is part of what is tested.
        EXPECT_NE(line.find(" offroad 0 "), std::string::npos) << line;
        EXPECT_NE(line.find(" obstacles 0 "), std::string::npos) << line;
        // Without traffic no car is reset and none smashes anything.
        EXPECT_NE(line.find(" resetWrongWay 0 resetStuck 0 resetOffRoad 0 smashed 0 "), std::string::npos) << line;
    }
    // The newline in the key ties it to the start of a line.
    const int32_t overtakes = numberAfter(report, "\novertakes ");
    EXPECT_GE(overtakes, 1) << report;
    std::printf("race %d seed %llu: overtakes %d\n", c.raceId, static_cast<unsigned long long>(c.seed), overtakes);
    bool again = false;
    // Both runs start from a reset runtime, so a difference here would come from state that
    // outlives the reset, such as a static variable.
    EXPECT_EQ(runRace(c, again), report) << "twice in one process";
    int status1 = -1;
    int status2 = -1;
    // The pipes are read only now. A process that has filled its pipe simply waits until this
    // point, and nothing is lost.
    const std::string a = finishOf(first, status1);
    const std::string b = finishOf(second, status2);
    EXPECT_EQ(status1, 0);
    EXPECT_EQ(status2, 0);
    EXPECT_EQ(a, report) << "a kartsim process prints the same race";
    EXPECT_EQ(b, report);
}

class ObstacleRaceTest : public testing_support::EngineTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(ObstacleRaceTest, CarsSwerveAroundObstaclesOnTheStraights) {
    const RaceCase c = GetParam();
    constexpr int32_t kObstacles = 6;
    FILE* process = startKartsim(c, kObstacles);
    bool done = false;
    int32_t placed = 0;
    const std::string report = runRace(c, done, kObstacles, &placed);
    // Fewer obstacles than asked for may be placed, so the passes below are worked out from placed
    // and not from kObstacles.
    EXPECT_GE(placed, 2) << "the route has room for some";
    EXPECT_TRUE(done) << report;
    const std::vector<std::string> lines = finishLines(report);
    ASSERT_EQ(lines.size(), 8u) << report;
    int32_t hits = 0;
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(" by line "), std::string::npos) << line;
        const int32_t h = numberAfter(line, " obstacles ");
        // A missing field reads as -1 and would lower the sum of the hits.
        EXPECT_GE(h, 0) << line;
        hits += h;
    }
    // Counts each car as passing each obstacle once: 8 cars and 6 obstacles make 48 passes.
    const int32_t passes = static_cast<int32_t>(lines.size()) * placed;
    std::printf("race %d seed %llu: obstacle hits %d in %d passes\n", c.raceId, static_cast<unsigned long long>(c.seed),
                hits, passes);
    // One in ten without a division: of 48 passes 4 hits are accepted, as 40 is below 48, and 5
    // are not.
    EXPECT_LT(hits * 10, passes) << report;
    int status = -1;
    EXPECT_EQ(finishOf(process, status), report) << "a kartsim process prints the same race";
    EXPECT_EQ(status, 0);
}

class OffroadCountTest : public testing_support::EngineTest {};

// Shows that the off-road counter can rise at all, without which the zeros asked for in the whole
// races would prove little.
TEST_F(OffroadCountTest, ACarTakenOffTheRoadCountsItsStepsAndTheOthersNone) {
    engine::Runtime::instance().reset();
    {
        RaceHarness harness;
        std::string error;
        RaceHarnessOptions options{.raceId = 1, .seed = 2, .rootFolder = KART_BUILD_DIR};
        options.autopilot = true;
        ASSERT_TRUE(harness.build(options, error)) << error;
        while (harness.phase() != RaceHarness::ePhase::Racing && harness.frames() < 1000) harness.step();
        for (int i = 0; i < 100; ++i) harness.step();
        // The counters must be at zero before the move, so that whatever is counted afterwards
        // comes from it.
        for (const auto& e : harness.entries()) EXPECT_EQ(harness.offroadSteps(e), 0);
        // Held by reference because the loop below tells the moved car from the others by its
        // address.
        const RaceHarness::Entry& moved = harness.entries()[3];
        // The shift of 12 ends beyond 8 for a car that was less than 4 to the left of the centre
        // line.
        moved.car->transform()->setPosition(moved.car->transform()->position() +
                                            moved.car->transform()->right() * 12.0f);
        harness.step();
        EXPECT_GE(harness.offroadSteps(moved), 1) << "12 to the side of its lane, past the half width of 8";
        for (const auto& e : harness.entries()) {
            if (&e != &moved) {
                EXPECT_EQ(harness.offroadSteps(e), 0);
            }
        }
    }
    engine::Runtime::instance().reset();
}

std::vector<RaceCase> allCases() {
    std::vector<RaceCase> cases;
    // Four races with three seeds each give twelve cases, and both suites below run all of them.
    for (const int32_t race : {1, 3, 4, 5}) {
        for (uint64_t seed = 1; seed <= 3; ++seed) cases.push_back({race, seed});
    }
    return cases;
}

// gives names such as race3seed2. gtest allows only letters, digits and underscores there, and the
// names within a suite must differ.
INSTANTIATE_TEST_SUITE_P(Races, AutopilotRaceTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<RaceCase>& info) {
                             return "race" + std::to_string(info.param.raceId) + "seed" + std::to_string(info.param.seed);
                         });
INSTANTIATE_TEST_SUITE_P(Races, ObstacleRaceTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<RaceCase>& info) {
                             return "race" + std::to_string(info.param.raceId) + "seed" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace race_harness_tests
