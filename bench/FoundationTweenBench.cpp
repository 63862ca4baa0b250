// One frame of the routine host with 1,000 running value tweens.
#include "bench/AllocationCounter.h"
#include "bench/FrameBench.h"
#include "foundation/CoroutineHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

using KorvaneHelper::CoroutineHelper;

namespace {

// 1,000 value tweens on the host, each reporting to its own callback every frame; long enough
// that none ends while measured.
template <bool IsUnscaled>
void BM_FrameWith1000ValueTweens(benchmark::State& state) {
    engine::Runtime& rt = engine::Runtime::instance();
    rt.reset();
    auto* host = engine::GameObject::create("CoroutineHelper")->addComponent<CoroutineHelper>();
    float sink = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        host->changeValue(0.0f, static_cast<float>(i + 1), CoroutineHelper::createTimeType(1.0e6f + static_cast<float>(i), IsUnscaled),
                          [&sink](float value, bool) { sink += value; });
    }
    bench::measureFrames(state);
    benchmark::DoNotOptimize(sink);
    rt.reset();
}
BENCHMARK(BM_FrameWith1000ValueTweens<false>)->Name("Frame/1000ValueTweens");
BENCHMARK(BM_FrameWith1000ValueTweens<true>)->Name("Frame/1000ValueTweensUnscaled");

}  // namespace
