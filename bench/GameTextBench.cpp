// The race HUD's lap time: raceTimeToStr into a builder kept between frames, a frame's time
// added each call, against the form that makes a new text every call.
#include "data/StringHelper.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 30.0f;

void BM_RaceTimeToStrWithBuilder(benchmark::State& state) {
    std::string builder;
    float lapTime = 0.0f;
    StringHelper::raceTimeToStr(599.99f, builder);  // warm: the builder has its size
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        lapTime += kFrame;
        if (lapTime > 600.0f) lapTime = 0.0f;
        const std::string& text = StringHelper::raceTimeToStr(lapTime, builder);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaceTimeToStrWithBuilder)->Name("Text/RaceTimeToStr/Builder");

void BM_RaceTimeToStrNewText(benchmark::State& state) {
    float lapTime = 0.0f;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        lapTime += kFrame;
        if (lapTime > 600.0f) lapTime = 0.0f;
        std::string text = StringHelper::raceTimeToStr(lapTime);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaceTimeToStrNewText)->Name("Text/RaceTimeToStr/NewText");

}  // namespace
