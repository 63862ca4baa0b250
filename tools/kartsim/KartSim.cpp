// kartsim: default karts racing a generated track, headless; or, with --race, a whole race of
// racing cars on a race row's track.
//
//   kartsim [--track oval|eight|flat] [--karts N] [--seconds S] [--seed N]
//           [--throttle A] [--brake B] [--steer S]
//   kartsim --race ID [--seed N] [--seconds S] [--cars 101,102,...] [--autopilot]
//           [--all-finish] [--settings FILE] [--events]
//   kartsim --help
//
// Prints one line per kart, "kart <n> position <x> <y> <z> velocity <x> <y> <z> speed <s>
// lap <t>", then "hash <hex>" of those lines. With --race: "car ..." per car after set-up,
// "finish ..." per finish report, "ranking ..." and "hash <hex>" (RaceHarness.h); --events adds
// the player's presentation calls, "event <raceTime> <kind> <detail>", before the hash. Results go to
// stdout, the engine's console and problems to stderr; the exit status is 0 on success and 1
// on any failure, a usage error and a race that did not end in time included.
#include "race/sim/KartRace.h"
#include "race/sim/harness/RaceHarness.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <algorithm>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;

constexpr const char* kUsage =
    "usage: kartsim [options]\n"
    "  --track oval|eight|flat  the generated oval (default), the figure-eight, or a flat plane\n"
    "  --karts N                karts on the grid, 1 to 10 (default 8)\n"
    "  --seconds S              game seconds to run, 0 to 3600 (default 60)\n"
    "  --seed N                 seed of the random generator (default 1)\n"
    "  --throttle A, --brake B, --steer S\n"
    "                           fixed inputs (0..1, 0..1, -1..1) in place of the road follower;\n"
    "                           a flat plane has no road and drives fixed inputs, full throttle\n"
    "                           unless given\n"
    "  --race ID                a whole race of racing cars on the race row's track (the player's\n"
    "                           car first in --cars); --seconds is then the time limit (default 300)\n"
    "  --cars A,B,...           the race's car ids, 1 to 8, the player's first\n"
    "                           (default 101,102,103,104,101,102,103,104)\n"
    "  --autopilot              with --race: the player's car drives by its AI goals too\n"
    "  --all-finish             with --race: the race stays in Racing until every car has\n"
    "                           crossed the line\n"
    "  --settings FILE          with --race: a JSON merge patch over the shipped GameSettings\n"
    "  --events                 with --race: also print the player's presentation calls\n"
    "                           (event <raceTime> <kind> <detail>: camera shakes, car sounds,\n"
    "                           wind trail, motion blur) before the hash, which leaves them out\n"
    "  --help                   print this help\n"
    "Prints one line per kart: kart <n> position <x> <y> <z> velocity <x> <y> <z> speed <s> lap <t>\n"
    "(position and velocity as hex floats, the speed along the kart's forward axis and its best\n"
    "lap time in seconds, 0 before a whole lap), then a hash of those lines. The exit status is\n"
    "0 on success and 1 on any failure.\n";

int usageError(const std::string& message) {
    std::cerr << "kartsim: " << message << "\n" << "try 'kartsim --help'\n";
    return kFailed;
}

std::optional<float> parseFloat(std::string_view text) {
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

template <class Int>
std::optional<Int> parseInt(std::string_view text) {
    Int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::vector<int32_t>> parseCars(std::string_view text) {
    std::vector<int32_t> cars;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const auto id = parseInt<int32_t>(text.substr(at, comma - at));
        if (!id || *id <= 0) return std::nullopt;
        cars.push_back(*id);
        at = comma + 1;
    }
    if (cars.empty() || cars.size() > 8) return std::nullopt;
    return cars;
}

}  // namespace

int main(int argc, char** argv) {
    KartRaceOptions options;
    RaceHarnessOptions raceOptions;
    std::optional<int32_t> raceId;
    std::optional<float> givenSeconds;
    float seconds = 60.0f;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kOk;
        }
        if (arg.rfind("--", 0) != 0) return usageError("unexpected argument '" + std::string(arg) + "'");
        if (arg == "--autopilot") {
            raceOptions.autopilot = true;
            continue;
        }
        if (arg == "--all-finish") {
            raceOptions.allFinish = true;
            continue;
        }
        if (arg == "--events") {
            raceOptions.events = true;
            continue;
        }
        if (i + 1 >= argc) return usageError(std::string(arg) + " needs a value");
        const std::string_view value = argv[++i];
        const std::string bad = "bad value '" + std::string(value) + "' for " + std::string(arg);
        if (arg == "--track") {
            if (value != "oval" && value != "eight" && value != "flat") return usageError("unknown track '" + std::string(value) + "' (oval, eight or flat)");
            options.track = std::string(value);
        } else if (arg == "--karts") {
            const auto n = parseInt<int32_t>(value);
            if (!n || *n < 1 || *n > KartRace::kMaxKarts) return usageError(bad + " (1 to 10)");
            options.karts = *n;
        } else if (arg == "--seconds") {
            const auto s = parseFloat(value);
            if (!s || *s < 0.0f || *s > 3600.0f) return usageError(bad + " (0 to 3600)");
            seconds = *s;
            givenSeconds = *s;
        } else if (arg == "--race") {
            const auto n = parseInt<int32_t>(value);
            if (!n || *n <= 0) return usageError(bad + " (a race id above 0)");
            raceId = *n;
        } else if (arg == "--cars") {
            const auto cars = parseCars(value);
            if (!cars) return usageError(bad + " (1 to 8 car ids above 0, comma separated)");
            raceOptions.cars = *cars;
        } else if (arg == "--settings") {
            std::ifstream file{std::string(value)};
            std::ostringstream text;
            if (!file || !(text << file.rdbuf())) return usageError("cannot read the settings file '" + std::string(value) + "'");
            raceOptions.settingsPatch = text.str();
            if (raceOptions.settingsPatch.empty()) return usageError("the settings file '" + std::string(value) + "' is empty");
        } else if (arg == "--seed") {
            const auto n = parseInt<uint64_t>(value);
            if (!n) return usageError(bad);
            options.seed = *n;
        } else if (arg == "--throttle" || arg == "--brake") {
            const auto a = parseFloat(value);
            if (!a || *a < 0.0f || *a > 1.0f) return usageError(bad + " (0 to 1)");
            (arg == "--throttle" ? options.throttle : options.brake) = *a;
        } else if (arg == "--steer") {
            const auto s = parseFloat(value);
            if (!s || *s < -1.0f || *s > 1.0f) return usageError(bad + " (-1 to 1)");
            options.steer = *s;
        } else {
            return usageError("unknown option '" + std::string(arg) + "'");
        }
    }

    // The report alone goes to stdout.
    engine::Log::setSink([](engine::LogType type, std::string_view text) {
        std::cerr << engine::logTypeName(type) << ": " << text << "\n";
    });
    engine::Runtime::instance().reset();
    if (raceOptions.events && !raceId) return usageError("--events needs --race");
    if (raceId) {
        raceOptions.raceId = *raceId;
        raceOptions.seed = options.seed;
        RaceHarness harness;
        std::string error;
        if (!harness.build(raceOptions, error)) {
            std::cerr << "kartsim: " << error << "\n";
            return kFailed;
        }
        const bool done = harness.run(givenSeconds.value_or(300.0f));
        std::cout << harness.report();
        std::cout.flush();
        if (!done) std::cerr << "kartsim: the race did not end within the time limit\n";
        // The race's objects and routines go before the harness does.
        engine::Runtime::instance().reset();
        return done && std::cout ? kOk : kFailed;
    }
    KartRace race;
    std::string error;
    if (!race.build(options, error)) {
        std::cerr << "kartsim: " << error << "\n";
        return kFailed;
    }
    race.run(seconds);
    std::cout << race.report();
    std::cout.flush();
    return std::cout ? kOk : kFailed;
}
