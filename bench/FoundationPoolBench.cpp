// Handing out and taking back a pooled object (logging off, the release configuration).
#include "bench/AllocationCounter.h"
#include "foundation/Logx.h"
#include "foundation/Pool.h"
#include "foundation/PoolHelper.h"
#include "foundation/PoolObject.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/scene/Templates.h"

#include <benchmark/benchmark.h>

using KorvaneHelper::Logx;
using KorvaneHelper::PoolHelper;
using KorvaneHelper::PoolObject;

namespace {

class Effect : public PoolObject {};

// range(0): free instances in the pool; range(1): 1 when the caller moves the object into the
// world between pop and push, as the game does.
void BM_PopAndPush(benchmark::State& state) {
    engine::Runtime& rt = engine::Runtime::instance();
    rt.reset();
    engine::Log::setEcho(false);
    Logx::setLevel(Logx::eLevel::Off);
    const int32_t count = static_cast<int32_t>(state.range(0));
    const bool moved = state.range(1) != 0;
    engine::Templates::add("Effect/Spark", engine::Builder("Spark").with<Effect>().child(engine::Builder("Glow")));
    auto* pools = engine::GameObject::create("PoolHelper")->addComponent<PoolHelper>();
    pools->createPool("Effect/Spark", count, -1, false, false, 2);
    engine::Transform* world = engine::GameObject::create("Track")->transform();
    rt.step(1.0f / 60.0f);
    // Once round, so that every list has reached its size.
    pools->pop<Effect>("Effect/Spark")->Dispose();

    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        Effect* e = pools->pop<Effect>("Effect/Spark");
        if (moved) e->transform()->setParent(world);
        e->Dispose();
        benchmark::DoNotOptimize(e);
    }
    state.counters["allocs_per_pop_push"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
    state.counters["free"] = pools->getPool("Effect/Spark")->freeCount();
    Logx::setLevel(Logx::eLevel::All);
    rt.reset();
    engine::Log::setEcho(true);
}
BENCHMARK(BM_PopAndPush)->Name("Pool/PopPush")->ArgNames({"free", "moved"})->Args({100, 0})->Args({1000, 0})->Args({100, 1})->Args({1000, 1});

// The engine's share of the above: showing and hiding one instance of the same template, which
// pop and push each do once.
void BM_ShowAndHide(benchmark::State& state) {
    engine::Runtime& rt = engine::Runtime::instance();
    rt.reset();
    engine::GameObject* go = engine::Builder("Spark").with<Effect>().child(engine::Builder("Glow")).build();
    rt.step(1.0f / 60.0f);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        go->setActive(true);
        go->setActive(false);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_show_hide"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
    rt.reset();
}
BENCHMARK(BM_ShowAndHide)->Name("Engine/ShowHideOfTheSameTemplate");

}  // namespace
