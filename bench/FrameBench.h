#pragma once
// Measures whole engine frames: settles for a few frames, then steps one frame per iteration
// and reports the heap allocations per frame and the routines alive.

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

namespace bench {

inline void measureFrames(benchmark::State& state, float dt = 1.0f / 60.0f) {
    engine::Runtime& rt = engine::Runtime::instance();
    for (int i = 0; i < 10; ++i) rt.step(dt);
    const uint64_t allocsBefore = allocationCount();
    for (auto _ : state) rt.step(dt);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocationCount() - allocsBefore) / static_cast<double>(state.iterations()));
    state.counters["routines"] = rt.liveRoutineCount();
}

}  // namespace bench
