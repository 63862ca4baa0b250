// One default kart driving on a flat plane: the kart's physics step alone (casts included),
// and a whole frame with one fixed step (the world's step and the kart's together). Reports
// allocations per iteration (goal 0).
#include "bench/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartTemplate.h"

#include <benchmark/benchmark.h>

using namespace engine;
using namespace DrovaneKartPhysics;

namespace {

Kart* makeScene() {
    Runtime::instance().reset();
    Log::setEcho(false);
    GameObject* plane = GameObject::create("Plane");
    plane->transform()->setPosition({0, 10, 0});
    const float e = 100000.0f;
    plane->addComponent<MeshCollider>()->setMesh({{-e, 0, -e}, {e, 0, -e}, {e, 0, e}, {-e, 0, e}}, {0, 2, 1, 0, 3, 2});
    GameObject* go = buildDefaultKart(nullptr, false);
    go->transform()->setPosition({0, 10.15f, 0});
    Kart* kart = go->getComponent<Kart>();
    kart->SetAccel(1.0f);
    kart->SetSteer(0.3f);
    for (int i = 0; i < 100; ++i) Runtime::instance().step(Time::fixedDeltaTime());
    return kart;
}

void reportAllocations(benchmark::State& state, uint64_t before) {
    state.counters["allocs_per_iter"] = benchmark::Counter(static_cast<double>(bench::allocationCount() - before) /
                                                           static_cast<double>(state.iterations()));
}

void BM_KartPhysicsStep(benchmark::State& state) {
    Kart* kart = makeScene();
    kart->oneWheelCastPerFrame = state.range(0) != 0;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        kart->physicsStep();
        benchmark::DoNotOptimize(kart->localVel);
    }
    reportAllocations(state, before);
    Runtime::instance().reset();
}
BENCHMARK(BM_KartPhysicsStep)->Arg(0)->Arg(1)->ArgName("oneWheelCastPerFrame");

void BM_KartFrameWithOneFixedStep(benchmark::State& state) {
    Kart* kart = makeScene();
    const float fixedStart = Time::fixedTime();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        Runtime::instance().step(Time::fixedDeltaTime());
        benchmark::DoNotOptimize(kart->localVel);
    }
    reportAllocations(state, before);
    state.counters["fixed_steps_per_iter"] = benchmark::Counter(
        static_cast<double>((Time::fixedTime() - fixedStart) / Time::fixedDeltaTime()) / static_cast<double>(state.iterations()));
    Runtime::instance().reset();
}
BENCHMARK(BM_KartFrameWithOneFixedStep);

}  // namespace
