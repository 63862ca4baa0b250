// Eight racing cars racing race 1 (the oval) through the race harness: the build's tables and
// settings, the car-model templates, stand-in drivers and the on-device server, from the start
// (the end of the countdown) to the last finish report and the result event, in frames of
// 1/60 s (50 Hz physics), with the logger off as in a release build. Reports frames per second
// and the multiple of real time, and allocations per frame; a frame
// that starts a routine (the start sequence, the boost and ramp routines) allocates its routine's
// frame, and a frame that sends a request or posts a message (a finish report, the player's
// boost start or end, the stop after the line) allocates its record; the frames with
// allocations are counted by those causes, and the others apart.
// Goals: 9,000 frames per second, 150 times real time, no allocation outside frames that start
// a routine.
#include "bench/AllocationCounter.h"

#include "race/sim/harness/RaceHarness.h"

#include "kart/car/RacingCar.h"

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "foundation/Logx.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// The routines a racing car runs, as bits: a bit that turns on in a frame is a routine started.
uint32_t routineBits(const RacingCar& car) {
    auto& c = const_cast<RacingCar&>(car);
    return (car.isStartSequenceRunning() ? 1u : 0u) | (car.isStartCollisionWindowRunning() ? 2u : 0u) |
           (c.accelerationSimulator().isRunning() ? 4u : 0u) | (car.cornerChecker()->isRunning() ? 8u : 0u) |
           (c.boost().isReadyToPowerRunning() ? 16u : 0u);
}

bool startedCarRoutine(const RaceHarness& race, std::vector<uint32_t>& bits) {
    bool started = false;
    bits.resize(race.entries().size(), 0u);
    for (size_t i = 0; i < race.entries().size(); ++i) {
        const uint32_t now = race.entries()[i].car ? routineBits(*race.entries()[i].car) : 0u;
        started |= (now & ~bits[i]) != 0u;
        bits[i] = now;
    }
    return started;
}

void RacingCars8(benchmark::State& state) {
    int64_t frames = 0;
    double seconds = 0.0;
    uint64_t allocations = 0;
    int64_t allocatingFrames = 0;
    int64_t routineFrames = 0;
    uint64_t allocationsOutsideRoutineFrames = 0;
    int64_t framesOutsideRoutineFramesAllocating = 0;
    int64_t explainedFrames = 0;
    bool allDone = true;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Runtime::instance().reset();
        engine::Log::setEcho(false);
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
        {
            RaceHarness race;
            std::string error;
            if (!race.build({.raceId = 1, .seed = 7, .rootFolder = KART_BUILD_DIR}, error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            constexpr float kFrame = 1.0f / 60.0f;
            while (race.phase() != RaceHarness::ePhase::Racing && race.frames() < 1000) race.step(kFrame);
            state.ResumeTiming();
            const auto begin = std::chrono::steady_clock::now();
            const int64_t startFrame = race.frames();
            std::vector<uint32_t> bits;
            startedCarRoutine(race, bits);
            const int64_t limit = startFrame + 300 * 60;
            while (!race.isDone() && race.frames() < limit) {
                const uint64_t before = bench::allocationCount();
                const int32_t live = engine::RoutineScheduler::instance().liveCount();
                const size_t reports = race.finishLines().size();
                const bool wasBoosting = race.player() && race.player()->isBoosting();
                const bool hadResultEvent = race.hasResultEvent();
                race.step(kFrame);
                const uint64_t made = bench::allocationCount() - before;
                const bool startedRoutine =
                    startedCarRoutine(race, bits) | (engine::RoutineScheduler::instance().liveCount() > live);
                allocations += made;
                // The finish reports go to the server, a boost start or end of the player's car
                // posts the motion-blur message and the stop after the line posts the race-state
                // message: each allocates its record.
                const bool reported = race.finishLines().size() != reports;
                const bool boostChanged = race.player() && wasBoosting != race.player()->isBoosting();
                const bool resultEvent = !hadResultEvent && race.hasResultEvent();
                const bool sentMessage = reported || boostChanged || resultEvent;
                if (made > 0 && !startedRoutine && sentMessage) ++explainedFrames;
                if (made > 0) ++allocatingFrames;
                if (startedRoutine) ++routineFrames;
                if (made > 0 && !startedRoutine && !sentMessage) {
                    allocationsOutsideRoutineFrames += made;
                    ++framesOutsideRoutineFramesAllocating;
                }
            }
            const auto end = std::chrono::steady_clock::now();
            state.PauseTiming();
            frames += race.frames() - startFrame;
            seconds += std::chrono::duration<double>(end - begin).count();
            allDone = allDone && race.isDone();
        }
        engine::Runtime::instance().reset();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        state.ResumeTiming();
    }
    const double fps = seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0;
    state.counters["frames_per_s"] = fps;
    state.counters["x_real_time"] = fps / 60.0;
    state.counters["frames_per_race"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["allocating_frames_per_race"] = static_cast<double>(allocatingFrames) / static_cast<double>(state.iterations());
    state.counters["routine_start_frames_per_race"] = static_cast<double>(routineFrames) / static_cast<double>(state.iterations());
    state.counters["unexplained_allocating_frames_per_race"] =
        static_cast<double>(framesOutsideRoutineFramesAllocating) / static_cast<double>(state.iterations());
    state.counters["message_frames_per_race"] = static_cast<double>(explainedFrames) / static_cast<double>(state.iterations());
    state.counters["unexplained_allocs_per_race"] =
        static_cast<double>(allocationsOutsideRoutineFrames) / static_cast<double>(state.iterations());
    if (!allDone) state.SkipWithError("a race did not end");
}
BENCHMARK(RacingCars8)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
