// The steer goal's step for the eight cars of race 1 (the oval) through the race harness, every
// car on its goals (the player's on autopilot), taken a few seconds into the race so the cars
// are spread along the road at speed. One iteration steps every car's steer goal once; reports
// the time per car and the heap allocations per step (goal: under 1 µs per car, no
// allocation).
#include "bench/AllocationCounter.h"

#include "race/sim/harness/RaceHarness.h"

#include "kart/ai/CarAISteerGoal.h"
#include "kart/car/RacingCar.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "foundation/Logx.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

void SteerGoalStep(benchmark::State& state) {
    engine::Runtime::instance().reset();
    engine::Log::setEcho(false);
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    {
        RaceHarness race;
        std::string error;
        RaceHarnessOptions options{.raceId = 1, .seed = 7, .rootFolder = KART_BUILD_DIR};
        options.autopilot = true;
        if (!race.build(options, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Into the race: the countdown, then six seconds of racing.
        while (race.phase() != RaceHarness::ePhase::Racing && race.frames() < 1000) race.step();
        for (int i = 0; i < 300; ++i) race.step();
        std::vector<CarAISteerGoal*> goals;
        for (const auto& e : race.entries()) {
            CarAI* ai = e.car ? e.car->ai() : nullptr;
            if (CarAISteerGoal* goal = ai ? ai->getGoal<CarAISteerGoal>(eCarAIGoal::Steer) : nullptr) goals.push_back(goal);
        }
        if (goals.size() != race.entries().size()) {
            state.SkipWithError("a car has no steer goal");
            return;
        }
        uint64_t allocations = 0;
        int64_t steps = 0;
        double seconds = 0.0;
        for (auto _ : state) {
            const uint64_t before = bench::allocationCount();
            const auto begin = std::chrono::steady_clock::now();
            for (CarAISteerGoal* goal : goals) goal->fixedUpdate();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            allocations += bench::allocationCount() - before;
            ++steps;
            benchmark::ClobberMemory();
        }
        const double cars = static_cast<double>(steps) * static_cast<double>(goals.size());
        state.counters["ns_per_car"] = cars > 0.0 ? seconds * 1e9 / cars : 0.0;
        state.counters["allocs_per_step"] = steps > 0 ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0;
    }
    engine::Runtime::instance().reset();
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
}
BENCHMARK(SteerGoalStep);

}  // namespace
