// Whole races with 30 traffic cars and every car on its AI goals, until every car is over the
// line: the oval both ways and the figure-eight both ways, seeds 1 to 3. Every racing car
// crosses the line, traffic is smashed, every reset is logged with its watchdog, the player's
// record counts its smashes with their rows' values, and the same race reads the same byte for
// byte twice in one process and in two kartsim processes. Also the stalled car and the track
// file options.
#include "race/sim/harness/RaceHarness.h"
#include "race/sim/harness/RaceHarnessTraffic.h"

#include "kart/car/NormalBot.h"
#include "kart/car/RacingCar.h"

#include "race/track/TrackGenerator.h"
#include "foundation/JsonHelper.h"
#include "engine/core/Runtime.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace race_harness_tests {
namespace {

// Races the harness with traffic for a set of race and seed pairs and checks the report as text.
// runRace() gives the in-process result, linesOf() picks report lines by their prefix and field()
// takes a named number out of a line, so that the totals on the finish lines can be held against
// the reset lines and the player's record. Two kartsim processes race the same case alongside, and
// their flags must stay in step with the options in runRace(), or the texts will differ. The
// remaining tests work through kartsim alone.
struct TrafficCase {
    int32_t raceId;
    uint64_t seed;
};

struct Outcome {
    std::string report;
    bool done = false;
    int32_t placed = 0;
    int32_t smashedByPlayer = 0;
};

// The default of 30 has to match the --traffic 30 given to the processes, since their output is
// compared with this report.
Outcome runRace(const TrafficCase& c, int32_t traffic = 30) {
    engine::Runtime::instance().reset();
    Outcome out;
    {
        // The harness lives in an inner block so that after a run it is destroyed before the
        // runtime is reset.
        RaceHarness harness;
        std::string error;
        RaceHarnessOptions options{.raceId = c.raceId, .seed = c.seed, .rootFolder = KART_BUILD_DIR};
        options.autopilot = true;
        options.allFinish = true;
        options.traffic = traffic;
        if (!harness.build(options, error)) {
            ADD_FAILURE() << error;
            return out;
        }
        // Read before the run, so this is what the build placed.
        out.placed = harness.traffic().placedCount();
        out.done = harness.run(300.0f);
        out.report = harness.report();
        // Has to be read while the harness is alive; only the plain number leaves the block.
        out.smashedByPlayer = harness.traffic().smashedBy(harness.player());
    }
    engine::Runtime::instance().reset();
    return out;
}

// Returns only when the child has ended. The race test opens its pipes itself instead, to have two
// children running at once.
std::string runKartsim(const std::string& args, int& status) {
    std::string out;
    FILE* pipe = popen((std::string(KART_KARTSIM) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    status = pclose(pipe);
    return out;
}

// Keeps the report's order and drops the newlines. The prefixes in use end in a space, so "finish
// " does not match a longer first word.
std::vector<std::string> linesOf(const std::string& report, const char* prefix) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

// Finds the whole number after the name: "smashed" in "finish 1 smashed 4" gives 4. The spaces
// round the name keep it from matching part of a longer one. A missing field gives -1, so sums
// over lines need the field on each of them. The name goes into the pattern unescaped and must be
// plain letters.
int32_t field(const std::string& line, const std::string& name) {
    const std::regex re(" " + name + " (-?[0-9]+)");
    std::smatch m;
    return std::regex_search(line, m, re) ? std::stoi(m[1]) : -1;
}

class TrafficRaceTest : public testing_support::EngineTest, public ::testing::WithParamInterface<TrafficCase> {};

TEST_P(TrafficRaceTest, EveryCarFinishesBesideTheTrafficAndTheRaceReadsTheSameEveryTime) {
    const TrafficCase c = GetParam();
    const std::string args = "--race " + std::to_string(c.raceId) + " --seed " + std::to_string(c.seed) +
                             " --autopilot --all-finish --traffic 30";
    // Both children start before the in-process race and run beside it. A child that fills its
    // pipe waits until it is read at the end of the test, and no output is lost.
    FILE* first = popen((std::string(KART_KARTSIM) + " " + args + " 2>/dev/null").c_str(), "r");
    FILE* second = popen((std::string(KART_KARTSIM) + " " + args + " 2>/dev/null").c_str(), "r");
    const Outcome out = runRace(c);
    EXPECT_TRUE(out.done) << out.report;
    EXPECT_GT(out.placed, 20) << "most of the 30 cars find a node beyond the start distance";
    const std::vector<std::string> finishes = linesOf(out.report, "finish ");
    ASSERT_EQ(finishes.size(), 8u) << out.report;
    int32_t smashed = 0;
    int32_t resets = 0;
    for (const std::string& line : finishes) {
        EXPECT_NE(line.find(" by line "), std::string::npos) << line;
        smashed += field(line, "smashed");
        // The three counters match the three watchdog names that the reset lines may carry.
        resets += field(line, "resetWrongWay") + field(line, "resetStuck") + field(line, "resetOffRoad");
    }
    EXPECT_GT(smashed, 0) << "the field smashes traffic";
    // Every reset of a racing car has its line with the watchdog's name.
    const std::vector<std::string> resetLines = linesOf(out.report, "reset car ");
    int32_t racingResets = 0;
    for (const std::string& line : resetLines) {
        // regex_match needs the whole line to fit, so text after the three decimals fails too.
        EXPECT_TRUE(std::regex_match(line, std::regex("reset car [0-9]+ watchdog (wrongway|stuck|offroad) time [0-9]+\\.[0-9]{3}"))) << line;
        // "reset car " is 10 characters, so the number starts at position 10 and stoi stops at the
        // space after it. "reset car 12 watchdog ..." gives 12, which is above the eight racing
        // cars and is not counted.
        racingResets += std::stoi(line.substr(10)) <= 8 ? 1 : 0;
    }
    EXPECT_EQ(racingResets, resets);
    // The player's record: a destroy count for each smash, gold and cash as their rows give
    // (the shipped rows: gold 20, cash 2, booster 0.3).
    bool foundPlayer = false;
    for (const std::string& line : finishes) {
        const int32_t total = field(line, "normalBotDestroyCount");
        // Tells the player's line from the others by its numbers. With 3 smashed, a destroy count
        // of 3 is the player's, a count of 0 is another car's and passes, and a count of 2 fails.
        if (total != field(line, "smashed")) {
            EXPECT_EQ(total, 0) << "only the player's car counts: " << line;
            continue;
        }
        // Zero smashed and zero counted fits any car, so such a line neither checks the bonuses
        // nor counts as the player's.
        if (total == 0) continue;
        foundPlayer = true;
        const int32_t gold = field(line, "normalBotGoldDestroyCount");
        const int32_t cash = field(line, "normalBotCashDestroyCount");
        // A smashed car need not be a gold or a cash one, so the two may add up to less than the
        // total.
        EXPECT_LE(gold + cash, total);
        // Three gold cars must give 60, and below, three cash cars must give 6.
        EXPECT_EQ(field(line, "normalBotGoldBonus"), 20 * gold) << line;
        EXPECT_EQ(field(line, "normalBotCashBonus"), 2 * cash) << line;
    }
    // A player who smashed nothing has no line to find, so one is asked for only when the harness
    // counted a smash.
    if (out.smashedByPlayer > 0) EXPECT_TRUE(foundPlayer);
    EXPECT_EQ(runRace(c).report, out.report) << "twice in one process";
    int s1 = -1;
    int s2 = -1;
    std::string a;
    std::string b;
    std::array<char, 4096> buffer{};
    // Each tuple holds pointers to its text and status, so the copies in the list still fill a, b,
    // s1 and s2. The pipes are read one after the other, each to its end, and a pipe that never
    // opened leaves -1.
    for (auto [pipe, text, status] : {std::tuple{first, &a, &s1}, std::tuple{second, &b, &s2}}) {
        size_t n = 0;
        while (pipe && (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text->append(buffer.data(), n);
        *status = pipe ? pclose(pipe) : -1;
    }
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 0);
    EXPECT_EQ(a, out.report) << "a kartsim process prints the same race";
    EXPECT_EQ(b, out.report);
}

// Four races with three seeds each make twelve cases.
std::vector<TrafficCase> allCases() {
    std::vector<TrafficCase> cases;
    for (const int32_t race : {1, 3, 4, 5}) {
        for (uint64_t seed = 1; seed <= 3; ++seed) cases.push_back({race, seed});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Races, TrafficRaceTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<TrafficCase>& info) {
                             // Gives names such as race1seed2: letters and digits only, as test
                             // names need, and different for each pair.
                             return "race" + std::to_string(info.param.raceId) + "seed" + std::to_string(info.param.seed);
                         });

class KartsimTrafficTest : public testing_support::EngineTest {};

TEST_F(KartsimTrafficTest, AStalledCarStandsAndIsResetByTheStuckWatchdog) {
    int status = -1;
    const std::string out = runKartsim("--race 1 --seed 2 --autopilot --stall 3 --seconds 40", status);
    // The space after the 3 keeps the lines of a car 30 or higher out.
    const std::vector<std::string> resets = linesOf(out, "reset car 3 ");
    // Without this an empty list would pass the loop below unchecked.
    ASSERT_FALSE(resets.empty()) << out;
    for (const std::string& line : resets) EXPECT_NE(line.find(" watchdog stuck "), std::string::npos) << line;
    // The racing slots end at 8, so 9 is the first number past them.
    runKartsim("--race 1 --stall 9", status);
    EXPECT_NE(status, 0) << "no car 9 to stall";
}

TEST_F(KartsimTrafficTest, TrackFilesReplaceTheGeneratedOnesAndBadOnesAreRefused) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kartsim-track-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const TrackGenerator::Track track = TrackGenerator::oval();
    // The temporary stream closes at the end of the statement, so the file is complete before
    // kartsim opens it.
    std::ofstream(dir / "road.json") << KorvaneHelper::JsonHelper::toJson(track.road);
    std::ofstream(dir / "start.json") << KorvaneHelper::JsonHelper::toJson(track.startFinish);
    std::ofstream(dir / "bad.json") << "{not json";
    int status = -1;
    const std::string given = runKartsim("--race 1 --seed 3 --road " + (dir / "road.json").string() + " --start-finish " +
                                             (dir / "start.json").string(),
                                         status);
    EXPECT_EQ(status, 0);
    int plainStatus = -1;
    // The files hold the same oval that race 1 runs on by default, so giving them must change
    // nothing in the output.
    EXPECT_EQ(given, runKartsim("--race 1 --seed 3", plainStatus)) << "the oval's own files race the same race";
    // Each bad file is given alone, with the other part left at its default, so the refusal can
    // only come from that file.
    runKartsim("--race 1 --road " + (dir / "bad.json").string(), status);
    EXPECT_NE(status, 0);
    runKartsim("--race 1 --start-finish " + (dir / "bad.json").string(), status);
    EXPECT_NE(status, 0);
    runKartsim("--traffic 3", status);
    EXPECT_NE(status, 0) << "--traffic needs --race";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace race_harness_tests
