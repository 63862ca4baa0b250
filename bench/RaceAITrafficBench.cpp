// The whole race with traffic, headless: race 4 through the race harness, 8 racing cars driven by
// their AI goals (the player's too), 30 traffic cars spread along the road, smashes and resets
// included, frames of 1/50 s with one physics step each, races back to back, the logger off as
// in a release build. Counted from 1 s after racing begins to the last car over the line:
// realtime_factor (race seconds per wall second) and allocs_per_step; the steps that send a
// finish report (a server request) are counted apart, as are the smashes and resets seen.
// Goals: realtime_factor at least 200, allocs_per_step 0.
#include "bench/AllocationCounter.h"

#include "race/sim/harness/RaceHarness.h"
#include "race/sim/harness/RaceHarnessTraffic.h"

#include "kart/car/RacingCar.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "foundation/Logx.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void RaceAITraffic(benchmark::State& state) {
    int64_t steps = 0;
    double raceSeconds = 0.0;
    double wallSeconds = 0.0;
    uint64_t allocations = 0;
    uint64_t reportAllocations = 0;
    int64_t allocatingSteps = 0;
    int64_t resets = 0;
    int64_t smashes = 0;
    bool allDone = true;
    uint64_t seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Runtime::instance().reset();
        engine::Log::setEcho(false);
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
        {
            RaceHarness race;
            std::string error;
            RaceHarnessOptions options;
            options.raceId = 4;
            options.seed = ++seed;
            options.rootFolder = KART_BUILD_DIR;
            options.autopilot = true;
            options.allFinish = true;
            options.traffic = 30;
            if (!race.build(options, error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            race.traffic().setRecordsLines(false);
            const float dt = engine::Time::fixedDeltaTime();
            while (race.phase() != RaceHarness::ePhase::Racing && race.frames() < 1000) race.step();
            const int64_t warm = static_cast<int64_t>(1.0f / dt + 0.5f);
            for (int64_t i = 0; i < warm; ++i) race.step();
            state.ResumeTiming();
            const auto begin = std::chrono::steady_clock::now();
            const int64_t startFrame = race.frames();
            const int64_t limit = startFrame + static_cast<int64_t>(300.0f / dt);
            auto overTheLine = [&race] {
                for (const auto& e : race.entries()) {
                    if (e.car && e.car->lapTime() <= 0.0f) return false;
                }
                return true;
            };
            while (!overTheLine() && race.frames() < limit) {
                const uint64_t before = bench::allocationCount();
                const size_t reports = race.finishLines().size();
                race.step();
                const uint64_t made = bench::allocationCount() - before;
                if (race.finishLines().size() != reports) {
                    reportAllocations += made;
                } else {
                    allocations += made;
                    if (made > 0) ++allocatingSteps;
                }
            }
            const auto end = std::chrono::steady_clock::now();
            state.PauseTiming();
            const int64_t n = race.frames() - startFrame;
            steps += n;
            raceSeconds += static_cast<double>(n) * static_cast<double>(dt);
            wallSeconds += std::chrono::duration<double>(end - begin).count();
            allDone = allDone && overTheLine();
            for (const auto w : {CarReset::eWatchdog::WrongWay, CarReset::eWatchdog::Stuck, CarReset::eWatchdog::OffRoad}) {
                resets += race.traffic().resetCount(w);
            }
            for (const auto& e : race.entries()) smashes += race.traffic().smashedBy(e.car);
        }
        engine::Runtime::instance().reset();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        state.ResumeTiming();
    }
    const auto races = static_cast<double>(state.iterations());
    state.counters["realtime_factor"] = wallSeconds > 0.0 ? raceSeconds / wallSeconds : 0.0;
    state.counters["steps_per_race"] = static_cast<double>(steps) / races;
    state.counters["allocs_per_step"] = steps > 0 ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0;
    state.counters["allocating_steps_per_race"] = static_cast<double>(allocatingSteps) / races;
    state.counters["report_step_allocs_per_race"] = static_cast<double>(reportAllocations) / races;
    state.counters["smashes_per_race"] = static_cast<double>(smashes) / races;
    state.counters["resets_per_race"] = static_cast<double>(resets) / races;
    if (!allDone) state.SkipWithError("a race did not end");
}
BENCHMARK(RaceAITraffic)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
