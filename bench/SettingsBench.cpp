// A settings read on a per-frame path: after the first access it is a read of the held
// record's pointer (no lookup, no allocation, no disk).
#include "bench/AllocationCounter.h"
#include "data/GameSettings.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SettingsAccess(benchmark::State& state) {
    GameSettings::instance();  // the first access reads the asset
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        const float amount = GameSettings::instance().race().boost.maxBoostAmount;
        benchmark::DoNotOptimize(amount);
    }
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
    state.counters["asset_loaded"] = GameSettings::isAssetLoaded() ? 1 : 0;
}
BENCHMARK(BM_SettingsAccess)->Name("Settings/InstanceFieldRead");

void BM_SettingsGradeColor(benchmark::State& state) {
    GameSettings::instance();
    int32_t grade = 0;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        const engine::Color color = GameSettings::instance().item().getGradeGlowColor(eItem::Parts, grade);
        benchmark::DoNotOptimize(color);
        grade = (grade + 1) & 7;
    }
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SettingsGradeColor)->Name("Settings/GradeGlowColor");

}  // namespace
