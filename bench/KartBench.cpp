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
#include "race/sim/KartRace.h"
#include "race/track/GameRoadPathTool.h"
#include "engine/scene/Resources.h"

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

// Eight default karts lapping the generated oval under road followers (drifts, boosts, walls
// and kart-to-kart contacts included) for 3 minutes of race time after 5 s of warm-up, one
// physics step per frame. Goal: 10,000 steps per second (200 times real time at 50 Hz) and no
// allocation per step. The argument casts one wheel per step, as the game's race cars do (its
// settings' oneWheelCastPerFrame), instead of the default template's every wheel.
void Race8Karts(benchmark::State& state) {
    Runtime::instance().reset();
    Log::setEcho(false);
    Resources::setRootFolder(KART_SOURCE_DIR);
    KartRace race;
    std::string error;
    if (!race.build({.track = "oval", .karts = 8, .seed = 1}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (Kart* kart : race.karts()) kart->oneWheelCastPerFrame = state.range(0) != 0;
    race.run(5.0f);
    constexpr int64_t kSteps = 3 * 60 * 50;
    const uint64_t before = bench::allocationCount();
    int64_t steps = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < kSteps; ++i) race.step();
        steps += kSteps;
    }
    // Read before the counters are filled in: their names and map nodes are allocations too.
    const uint64_t allocations = bench::allocationCount() - before;
    state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(steps));
    int32_t laps = 0;
    for (const RoadFollower* f : race.followers()) laps += f->laps();
    state.counters["laps"] = benchmark::Counter(static_cast<double>(laps));
    Runtime::instance().reset();
    GameRoadPathTool::clearInstance();
}
BENCHMARK(Race8Karts)->Arg(0)->Arg(1)->ArgName("oneWheelCastPerFrame")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
