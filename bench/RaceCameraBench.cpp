// The race camera's follow step behind a kart on the generated oval: the target pose with its two
// view casts (the point above the kart, then the line to the camera) and the camera's move, the
// kart standing in a bend after some laps' worth of driving; and the same step with a wall
// blocking the view, so that the second cast hits. Reports allocations per step (goal 0) and
// the time per step (goal under 5 µs).
#include "bench/AllocationCounter.h"

#include "kart/view/GameKartCamera.h"
#include "kart/view/PresentationRandom.h"
#include "kart/view/RaceCameraRig.h"

#include "race/sim/KartRace.h"

#include "kart/physics/Kart.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Resources.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Scene {
    std::unique_ptr<KartRace> race = std::make_unique<KartRace>();
    GameKartCamera* camera = nullptr;
};

Scene makeScene(bool blocked) {
    engine::Runtime::instance().reset();
    engine::Log::setEcho(false);
    engine::Resources::setRootFolder(KART_SOURCE_DIR);
    Scene scene;
    std::string error;
    scene.race->build({.track = "oval", .karts = 1, .seed = 7}, error);
    DrovaneKartPhysics::Kart* kart = scene.race->karts().front();
    PresentationRandom::seed(7);
    scene.camera = buildRaceCameraRig()->getComponent<GameKartCamera>();
    scene.camera->Initialize(kart);
    scene.camera->setCountDownData();
    scene.camera->beginRacing();
    for (int i = 0; i < 50 * 12; ++i) scene.race->step();
    if (blocked) {
        // A wall on the road's layer between the point above the kart and the camera.
        engine::GameObject* wall = engine::GameObject::create("Wall");
        const engine::Vector3 high = scene.camera->highPoint;
        const engine::Vector3 cam = scene.camera->transform()->position();
        wall->transform()->setPositionAndRotation(high + (cam - high) * 0.5f, scene.camera->transform()->rotation());
        wall->addComponent<engine::BoxCollider>()->setSize({6.0f, 6.0f, 0.1f});
        scene.race->step();
    }
    return scene;
}

void BM_RaceCameraStep(benchmark::State& state) {
    Scene scene = makeScene(state.range(0) != 0);
    GameKartCamera* camera = scene.camera;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        camera->FixedUpdate();
        benchmark::DoNotOptimize(camera->targetPos);
    }
    const uint64_t allocations = bench::allocationCount() - before;
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["castDist"] = benchmark::Counter(camera->castDist);
    scene.race.reset();
    engine::Runtime::instance().reset();
}
BENCHMARK(BM_RaceCameraStep)->Arg(0)->Arg(1)->ArgName("blocked")->Unit(benchmark::kMicrosecond);

}  // namespace
