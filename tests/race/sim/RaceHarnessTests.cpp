// Whole races through the race harness on the build's tables and settings: the oval, the
// oval driven backwards and the figure-eight each end with every car reported and the result
// event, and the same race twice in one process, or in two kartsim processes, reads the same
// byte for byte.
#include "race/sim/harness/RaceHarness.h"

#include "kart/car/RacingCar.h"

#include "engine/core/Runtime.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>
#include <fstream>
#include <filesystem>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace race_harness_tests {
namespace {

// Runs whole races two ways, in this process through RaceHarness and as a child process through
// popen, and compares the texts that come out. race() condenses one harness run into an Outcome,
// while runKartsim() gathers a child's standard output and its status. The tests then compare
// those texts whole, or pick lines and numbers out of them with split(), find and sscanf. The
// engine runtime is one shared instance for the process, so race() resets it before it builds and
// again after a run.
struct Outcome {
    bool done = false;
    std::string report;
    size_t finishLines = 0;
    int32_t byLine = 0;
};

// A failed build records a test failure and returns the default Outcome, with done false and an
// empty report, so the callers' own checks fail too and need no separate error path.
Outcome race(int32_t raceId, uint64_t seed, bool camera = false) {
    engine::Runtime::instance().reset();
    Outcome out;
    RaceHarness harness;
    std::string error;
    if (!harness.build({.raceId = raceId, .seed = seed, .rootFolder = KART_BUILD_DIR, .camera = camera}, error)) {
        ADD_FAILURE() << error;
        return out;
    }
    out.done = harness.run(300.0f);
    out.report = harness.report();
    out.finishLines = harness.finishLines().size();
    // Adds a bool as 0 or 1, so byLine counts the entries with a lap time above zero. An entry
    // without a car stops at the first half of the test, before the pointer is used.
    for (const auto& e : harness.entries()) out.byLine += e.car && e.car->lapTime() > 0.0f;
    engine::Runtime::instance().reset();
    return out;
}

// The command goes through the shell, so args must already be in shell form. If popen fails, the
// text is empty and status is left alone, which is why the callers here set it to -1 before a
// call.
std::string runKartsim(const std::string& args, int& status) {
    std::string out;
    // Standard error is dropped, so log output there cannot disturb the comparison of the printed
    // race.
    FILE* pipe = popen((std::string(KART_KARTSIM) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    // pclose waits for the child and gives its wait status, not the bare exit code: on Linux an
    // exit code of 1 reads as 256. The tests therefore only compare it with 0.
    status = pclose(pipe);
    return out;
}

class RaceHarnessTest : public testing_support::EngineTest {};

TEST_F(RaceHarnessTest, EachDemonstrationRaceEndsWithEveryCarReportedTwiceTheSame) {
    struct Case {
        int32_t raceId;
        const char* track;
    };
    for (const Case& k : {Case{1, "oval"}, Case{3, "oval backwards"}, Case{4, "figure-eight"}}) {
        // Adds the track's name to a failure message, since the three races share the same checks.
        SCOPED_TRACE(k.track);
        const Outcome first = race(k.raceId, 7);
        EXPECT_TRUE(first.done) << first.report;
        EXPECT_EQ(first.finishLines, 8u);
        EXPECT_GE(first.byLine, 1) << "the player's car at least crosses the line";
        // The leading newline ties the match to the start of a line, and the trailing space keeps
        // "ranking 10" from passing for rank 1.
        EXPECT_NE(first.report.find("\nranking 1 "), std::string::npos);
        const Outcome second = race(k.raceId, 7);
        EXPECT_EQ(first.report, second.report);
    }
}

TEST_F(RaceHarnessTest, TwoKartsimProcessesPrintTheSameRace) {
    int status1 = -1;
    int status2 = -1;
    const std::string a = runKartsim("--race 1 --seed 7", status1);
    const std::string b = runKartsim("--race 1 --seed 7", status2);
    EXPECT_EQ(status1, 0);
    EXPECT_EQ(status2, 0);
    EXPECT_EQ(a, b);
    // Ties the two ways of racing together: the tool may print nothing on standard output beyond
    // the report.
    EXPECT_EQ(a, race(1, 7).report) << "the tool prints the harness's report";
}

// The lines of the text that start with the prefix, and the others.
std::pair<std::vector<std::string>, std::vector<std::string>> split(const std::string& text, const std::string& prefix) {
    // Both lists keep the order of the text. "event a\nb\n" gives {"event a"} and {"b"}: the final
    // newline adds no empty line, because the position has then reached the end of the text.
    std::pair<std::vector<std::string>, std::vector<std::string>> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        // A last line without a newline is taken up to the end of the text.
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        (line.rfind(prefix, 0) == 0 ? out.first : out.second).push_back(line);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

TEST_F(RaceHarnessTest, KartsimEventsShowThePlayersBoostsAndContactsAndLeaveTheRestAsItWas) {
    int status1 = -1;
    int status2 = -1;
    int status3 = -1;
    const std::string a = runKartsim("--race 1 --seed 7 --events", status1);
    const std::string b = runKartsim("--race 1 --seed 7 --events", status2);
    const std::string plain = runKartsim("--race 1 --seed 7", status3);
    EXPECT_EQ(status1, 0);
    EXPECT_EQ(status3, 0);
    EXPECT_EQ(a, b) << "byte for byte over two runs";
    const auto [events, rest] = split(a, "event ");
    // Compares line by line in order, so an extra, missing or moved line fails as well as a
    // changed one.
    EXPECT_EQ(rest, split(plain, "event ").second) << "the other lines and the hash stay as they were";
    EXPECT_TRUE(split(plain, "event ").first.empty());

    // Boosts on and off with their effects, in pairs.
    const auto count = [&](const std::string& part) {
        // Counts lines that hold the part, not occurrences. The leading space in the parts keeps
        // them from matching inside a longer word.
        return std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.find(part) != std::string::npos; });
    };
    EXPECT_GE(count(" boostSound on"), 1);
    EXPECT_EQ(count(" boostSound on"), count(" windTrail on"));
    EXPECT_EQ(count(" boostSound off"), count(" windTrail off"));
    // Only a lower bound: motion blur may come on more often than the boost sound does.
    EXPECT_GE(count(" motionBlur on"), count(" boostSound on"));
    // Every crash of the player's car comes right after its shake, at the same time.
    EXPECT_EQ(count(" shake "), count(" crash "));
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].find(" crash ") == std::string::npos) continue;
        // Must stop the test here, since i - 1 would wrap round for the first line and index far
        // outside the list.
        ASSERT_GT(i, 0u);
        EXPECT_NE(events[i - 1].find(" shake "), std::string::npos) << events[i];
        // Compares what stands before the keyword on both lines, which is where the time is, so a
        // shake from another moment does not count.
        EXPECT_EQ(events[i - 1].substr(0, events[i - 1].find(" shake")), events[i].substr(0, events[i].find(" crash")));
    }
}

TEST_F(RaceHarnessTest, TheRaceCameraOnThePlayersCarChangesNothingInTheRace) {
    const Outcome without = race(1, 7);
    const Outcome with = race(1, 7, true);
    EXPECT_TRUE(with.done);
    EXPECT_EQ(without.report, with.report);
}

TEST_F(RaceHarnessTest, KartsimPrintsTheSameKartsWithTheCameraAndThenWhereItLooks) {
    int status1 = -1;
    int status2 = -1;
    const std::string plain = runKartsim("--karts 8 --seed 7 --seconds 20", status1);
    const std::string seen = runKartsim("--karts 8 --seed 7 --seconds 20 --camera", status2);
    EXPECT_EQ(status1, 0);
    EXPECT_EQ(status2, 0);
    // rfind with position 0 can only match at the start, so this is a starts-with test. It has to
    // be an ASSERT because substr below throws if the output is shorter than plain.
    ASSERT_EQ(seen.rfind(plain, 0), 0u) << "identical kart lines and hash first";
    const std::string line = seen.substr(plain.size());
    float v[11] = {};
    // sscanf returns how many numbers it converted: three for the position, three for the
    // direction, one for fov and two for the viewport make 9. The digit in "kart1" is literal text
    // and is not counted.
    ASSERT_EQ(std::sscanf(line.c_str(), "camera %f %f %f forward %f %f %f fov %f kart1 viewport %f %f", &v[0], &v[1], &v[2],
                          &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]),
              9)
        << line;
    // Accepts 0.35 to 0.65 across the view.
    EXPECT_NEAR(v[7], 0.5f, 0.15f) << "kart 1 in the middle of the view";
    EXPECT_GT(v[8], 0.1f);
    EXPECT_LT(v[8], 0.6f);
    status1 = -1;
    runKartsim("--karts 2 --capture shot.png", status1);
    EXPECT_NE(status1, 0) << "a capture needs the camera";
}

TEST_F(RaceHarnessTest, KartsimSoundWritesTheMixInStepWithTheRunAndChangesNoKart) {
    // The process id in the name keeps test processes that run side by side from writing the same
    // file.
    const auto wav = std::filesystem::temp_directory_path() / ("kartsim-sound-" + std::to_string(::getpid()) + ".wav");
    int status1 = -1;
    int status2 = -1;
    const std::string plain = runKartsim("--karts 8 --seed 7 --seconds 20", status1);
    const std::string heard = runKartsim("--karts 8 --seed 7 --seconds 20 --camera --sound " + wav.string(), status2);
    EXPECT_EQ(status1, 0);
    EXPECT_EQ(status2, 0);
    ASSERT_EQ(heard.rfind(plain, 0), 0u) << "identical kart lines and hash first";
    // Takes the last "rpm " in the output. The text must be there, since substr throws when rfind
    // finds nothing.
    const std::string last = heard.substr(heard.rfind("rpm "));
    float rpm = 0.0f;
    ASSERT_EQ(std::sscanf(last.c_str(), "rpm %f", &rpm), 1) << last;
    EXPECT_GT(rpm, 900.0f);
    EXPECT_LE(rpm, 8000.0f);
    // Mono 16-bit at 48 kHz, 20 s of it.
    std::ifstream in(wav, std::ios::binary);
    ASSERT_TRUE(in);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 44 bytes is the plain PCM WAV header, so more than that means there are samples, and the
    // fixed offsets below are within the data.
    ASSERT_GT(bytes.size(), 44u);
    // Reads a little-endian number. Going through uint8_t first keeps a byte of 0x80 or more from
    // being sign-extended: 80 BB 00 00 gives 128 + 47872 = 48000.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(bytes[22], 1) << "mono";
    // The data size at offset 40, at two bytes a sample, should give 20 * 48000 = 960000 samples,
    // give or take 2400, which is 0.05 s of sound.
    EXPECT_NEAR(static_cast<double>(u32(40)) / 2.0, 20.0 * 48000.0, 48000.0 * 0.05);
    std::filesystem::remove(wav);
}

TEST_F(RaceHarnessTest, KartsimFailsWhenTheRaceDoesNotEndInTime) {
    int status = -1;
    // Ten seconds are too few to end the race, yet the report is still printed, with its car lines
    // but no ranking.
    const std::string out = runKartsim("--race 1 --seed 7 --seconds 10 --cars 101,102", status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(out.find("ranking"), std::string::npos) << "no ranking before the race has ended";
    EXPECT_NE(out.find("car slot"), std::string::npos);
    status = -1;
    runKartsim("--race 1 --cars 101,abc", status);
    EXPECT_NE(status, 0) << "a bad car list is a usage error";
}

TEST_F(RaceHarnessTest, AnUnknownRaceOrCarIsRefused) {
    engine::Runtime::instance().reset();
    std::string error;
    {
        RaceHarness harness;
        EXPECT_FALSE(harness.build({.raceId = 777, .rootFolder = KART_BUILD_DIR}, error));
        EXPECT_EQ(error, "race 777 has no race row");
    }
    engine::Runtime::instance().reset();
    {
        RaceHarness harness;
        // The message names the second car of the list, so the check goes on past a car that has
        // its row.
        EXPECT_FALSE(harness.build({.raceId = 1, .cars = {101, 999}, .rootFolder = KART_BUILD_DIR}, error));
        EXPECT_EQ(error, "car 999 has no car row");
    }
}

}  // namespace
}  // namespace race_harness_tests
