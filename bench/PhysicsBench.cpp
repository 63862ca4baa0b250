// The physics budget of an 8-kart race: 8 boxes resting on a 10,000-triangle mesh, with 24 ray
// casts (3 per box, into buffers of 2, skipping the caster's own body) per step.
#include "bench/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/TerrainMesh.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

struct Scene {
    std::vector<RigidBody*> boxes;
};

// 50 × 100 cells of 5 units, 10,000 triangles, like the road's: its nodes are 5 units apart, so
// a kart stands on one to four cells. The bumps are stretched to match, for road-like slopes.
// The boxes settle for a second first.
Scene makeScene() {
    Runtime::instance().reset();
    Log::setEcho(false);
    Scene scene;
    const physics_test::TerrainMesh terrain = physics_test::makeTerrain(50, 100, 5.0f, 5.0f);
    GameObject::create("Road")->addComponent<MeshCollider>()->setMesh(terrain.vertices, terrain.indices);
    for (int i = 0; i < 8; ++i) {
        GameObject* go = GameObject::create("Kart");
        go->transform()->setPosition({(i % 4) * 3.0f - 4.5f, 1.0f, (i / 4) * 4.0f - 2.0f});
        go->addComponent<BoxCollider>()->setSize({1.2f, 0.5f, 2.0f});
        auto* body = go->addComponent<RigidBody>();
        body->setConstraints(RigidBodyConstraints::FreezeRotation);
        scene.boxes.push_back(body);
    }
    for (int i = 0; i < 50; ++i) Runtime::instance().step(kStep);
    return scene;
}

int castWheels(const Scene& scene, std::array<RaycastHit, 2>& hits) {
    int total = 0;
    for (RigidBody* body : scene.boxes) {
        const Vector3 p = body->position();
        for (int w = 0; w < 3; ++w) {
            const Vector3 from = p + Vector3(w * 0.5f - 0.5f, 0.0f, w == 1 ? 0.8f : -0.8f);
            total += Physics::rayCastAll(from, {0, -1, 0}, hits, 1.5f, {.skip = body});
        }
    }
    return total;
}

void reportAllocations(benchmark::State& state, uint64_t before) {
    state.counters["allocs_per_iter"] = benchmark::Counter(static_cast<double>(bench::allocationCount() - before) /
                                                           static_cast<double>(state.iterations()));
}

// One frame holding exactly one physics step.
void BM_Step(benchmark::State& state) {
    Scene scene = makeScene();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) Runtime::instance().step(kStep);
    reportAllocations(state, before);
    Runtime::instance().reset();
}
BENCHMARK(BM_Step)->Name("Physics/Step8BoxesOnMesh");

// One step and the 24 casts of the race.
void BM_StepWithCasts(benchmark::State& state) {
    Scene scene = makeScene();
    std::array<RaycastHit, 2> hits;
    benchmark::DoNotOptimize(castWheels(scene, hits));  // warm-up: the first cast builds the casts' trees
    int total = 0;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        Runtime::instance().step(kStep);
        total += castWheels(scene, hits);
    }
    reportAllocations(state, before);
    state.counters["hits_per_iter"] = benchmark::Counter(static_cast<double>(total) / static_cast<double>(state.iterations()));
    Runtime::instance().reset();
}
BENCHMARK(BM_StepWithCasts)->Name("Physics/Step8BoxesOnMeshWith24Rays");

// The casts alone: time per iteration / 24 is the time per ray.
void BM_Rays(benchmark::State& state) {
    Scene scene = makeScene();
    std::array<RaycastHit, 2> hits;
    benchmark::DoNotOptimize(castWheels(scene, hits));  // warm-up: the first cast builds the casts' trees
    int total = 0;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) total += castWheels(scene, hits);
    reportAllocations(state, before);
    state.counters["per_ray"] = benchmark::Counter(static_cast<double>(state.iterations()) * 24,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(total);
    Runtime::instance().reset();
}
BENCHMARK(BM_Rays)->Name("Physics/24RaysOnMesh");

}  // namespace
