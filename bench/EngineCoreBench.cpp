// One frame of the engine with many live routines.
#include "bench/AllocationCounter.h"
#include "bench/FrameBench.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Times one engine frame under a thousand routines of three waiting kinds or a thousand updating
// components, and the hiding and showing of a small object tree. Each benchmark resets the shared
// runtime before it builds its objects and again at its end, so one load does not weigh on the
// next. Host is an empty component: it owns the routines and gives the toggled children something
// to carry.
struct Host : Component {};

// Never ends by itself and writes through a pointer to the benchmark's local counter, so the
// runtime must be reset before that local goes out of scope.
Routine coEveryFrame(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await wait::nextFrame();
    }
}

Routine coTimed(int* ticks) {
    for (;;) {
        ++*ticks;
        // At 60 frames a second this is about three frames, so in most frames the routine is only
        // checked, not resumed.
        co_await wait::seconds(0.05f);
    }
}

Routine coUntil(int* ticks, const bool* flag) {
    for (;;) {
        // The flag stays true for the whole run, so the test passes whenever it is made. The
        // nextFrame below makes the loop give up the frame on every round.
        co_await wait::until([flag] { return *flag; });
        ++*ticks;
        co_await wait::nextFrame();
    }
}

// 1,000 routines on 100 objects, resumed (or tested) every frame.
template <int Kind>
void BM_FrameWith1000Routines(benchmark::State& state) {
    Runtime& rt = Runtime::instance();
    rt.reset();
    int ticks = 0;
    bool flag = true;
    for (int o = 0; o < 100; ++o) {
        auto* host = GameObject::create("host")->addComponent<Host>();
        for (int r = 0; r < 10; ++r) {
            if constexpr (Kind == 0) host->startRoutine(coEveryFrame(&ticks));
            if constexpr (Kind == 1) host->startRoutine(coTimed(&ticks));
            if constexpr (Kind == 2) host->startRoutine(coUntil(&ticks, &flag));
        }
    }
    bench::measureFrames(state);
    benchmark::DoNotOptimize(ticks);
    rt.reset();
}
BENCHMARK(BM_FrameWith1000Routines<0>)->Name("Frame/1000RoutinesEveryFrame");
BENCHMARK(BM_FrameWith1000Routines<1>)->Name("Frame/1000RoutinesTimed");
BENCHMARK(BM_FrameWith1000Routines<2>)->Name("Frame/1000RoutinesUntil");

// An empty frame with 1,000 components that update.
struct Updater : Component {
    int n = 0;
    void update() override { ++n; }
};
void BM_FrameWith1000Updaters(benchmark::State& state) {
    Runtime& rt = Runtime::instance();
    rt.reset();
    for (int i = 0; i < 1000; ++i) GameObject::create("u")->addComponent<Updater>();
    // One untimed step, so that work done only on a component's first frame is not measured.
    rt.step(1.0f / 60.0f);
    for (auto _ : state) rt.step(1.0f / 60.0f);
    rt.reset();
}
BENCHMARK(BM_FrameWith1000Updaters)->Name("Frame/1000Updaters");

}  // namespace

namespace {

// Hiding and showing an object with children (what a pool does on push and pop).
void BM_SetActiveToggle(benchmark::State& state) {
    Runtime& rt = Runtime::instance();
    rt.reset();
    GameObject* root = GameObject::create("pooled");
    for (int i = 0; i < 4; ++i) GameObject::create("part", root->transform())->addComponent<Host>();
    // One round before the count is taken, so that first-time allocations do not show up in
    // allocs_per_toggle.
    root->setActive(false);
    root->setActive(true);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        root->setActive(false);
        root->setActive(true);
    }
    state.counters["allocs_per_toggle"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
    rt.reset();
}
BENCHMARK(BM_SetActiveToggle)->Name("Objects/HideAndShowWithFourChildren");

}  // namespace
