// The cost of a log call that does not pass (logging off, the release configuration).
#include "bench/AllocationCounter.h"
#include "foundation/Logx.h"

#include <benchmark/benchmark.h>

#include <string>

using KorvaneHelper::Logx;

namespace {

// Times four forms of log call while the level is Off and counts the heap allocations of each, so
// a message built only to be dropped would show. Form picks the call at compile time, which keeps
// the choice out of the measured loop. The level is shared by the whole process and goes back to
// All at the end. Sample has a toString so that it can be passed as an object.
struct Sample {
    std::string toString() const { return "sample"; }
};

template <int Form>
void BM_LogCallWithLoggingOff(benchmark::State& state) {
    Logx::setLevel(Logx::eLevel::Off);
    Logx::setFilter("");
    const std::string name = "CarTable";
    int rows = 42;
    float ratio = 0.5f;
    Sample sample;
    // Taken after the name and the other arguments exist, so only allocations made inside the loop
    // are counted.
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        if constexpr (Form == 0) Logx::trace("plain text that is dropped");
        if constexpr (Form == 1) Logx::warn("{0} rows in {1} ({2:0.0})", rows, name, ratio);
        if constexpr (Form == 2) Logx::trace(sample);
        if constexpr (Form == 3) Logx::assert_(rows < 0, "rows {0} below zero", rows);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
    Logx::setLevel(Logx::eLevel::All);
}
BENCHMARK(BM_LogCallWithLoggingOff<0>)->Name("Logx/OffPlainText");
BENCHMARK(BM_LogCallWithLoggingOff<1>)->Name("Logx/OffWithArguments");
BENCHMARK(BM_LogCallWithLoggingOff<2>)->Name("Logx/OffObject");
BENCHMARK(BM_LogCallWithLoggingOff<3>)->Name("Logx/AssertionThatHolds");

}  // namespace
