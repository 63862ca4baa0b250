// One lane-finder query of each kind (the cars ahead, the bend ahead, the track objects ahead)
// on a busy straight: race 1 (the oval) just after the start, every car on its goals, the car
// at the back of the grid with the seven others ahead within five nodes and six objects filed
// in the object grid on the nodes ahead of it. Reports the time per query and the heap
// allocations per query (goal: within 5 µs, no allocation).
#include "bench/AllocationCounter.h"

#include "race/sim/harness/RaceHarness.h"

#include "kart/ai/CarAIChangeLanePositionFinder.h"
#include "kart/car/RacingCar.h"
#include "kart/input/CarInput.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRaceObjectBase.h"
#include "race/track/GameRoadPathTool.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "foundation/Logx.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

struct BenchObject final : GameRaceObjectBase {
    engine::Vector3 at{0.0f};
    engine::Vector3 raceObjectPosition() const override { return at; }
};

enum class eQuery { Cars, Corner, Objects };

void FinderQuery(benchmark::State& state, eQuery query) {
    engine::Runtime::instance().reset();
    engine::Log::setEcho(false);
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    {
        RaceHarness race;
        std::string error;
        RaceHarnessOptions options{.raceId = 1, .seed = 7, .rootFolder = KART_BUILD_DIR};
        options.autopilot = true;
        if (!race.build(options, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        while (race.phase() != RaceHarness::ePhase::Racing && race.frames() < 1000) race.step();
        for (int i = 0; i < 5; ++i) race.step();
        // The car at the back of the grid.
        RacingCar* back = nullptr;
        for (const auto& e : race.entries()) {
            if (!back || e.car->input()->lastNodeCount() > back->input()->lastNodeCount()) back = e.car;
        }
        GameRoadPathTool* road = GameRoadPathTool::instance();
        const GameRoadPathNode* node = back ? back->input()->currentNode() : nullptr;
        if (!node || !road) {
            state.SkipWithError("the back car has no node");
            return;
        }
        // Six objects on the nodes 4 to 9 ahead: obstacles on the right lane, pick-ups on the
        // left, a free gap between them.
        std::vector<std::unique_ptr<BenchObject>> objects;
        GameRoadPathNode::LinkedNodeFindData find{0, 1, back->roadDrivingDirection(), false, false};
        const GameRoadPathNode* at = node;
        for (int i = 1; i <= 9 && at; ++i) {
            at = at->getLinkedNext(find);
            if (!at || i < 4) continue;
            auto o = std::make_unique<BenchObject>();
            const bool obstacle = i % 2 == 0;
            const float lane = obstacle ? 4.5f : -5.0f;
            o->at = at->getPosition(lane, back->roadDrivingDirection());
            o->m_nodeId = at->id();
            o->m_lastNodeCount = road->getLastNodeCount(at->id(), back->roadDrivingDirection());
            o->m_lanePosition = lane;
            o->m_laneRange = obstacle ? KorvaneHelper::fMinMax{3.0f, 6.0f} : KorvaneHelper::fMinMax{-6.0f, -4.0f};
            o->m_objectType = static_cast<int32_t>(obstacle ? eRaceObjectType::Obstacle : eRaceObjectType::Item);
            road->raceObjectSpace().addRaceObject(o.get());
            objects.push_back(std::move(o));
        }
        back->kart()->rb->setVelocity(back->kart()->rotator->forward() * 50.0f);
        CarAIChangeLanePositionFinder finder;
        finder.setFindData(*back);
        float lane = 0.0f;
        const auto once = [&] {
            switch (query) {
                case eQuery::Cars: return finder.getLanePositionToAvoidOtherCars(*back, lane);
                case eQuery::Corner: return finder.getCornerLanePosition(*back, eRoadCorner::Right, lane);
                case eQuery::Objects: return finder.getRaceObjectLanePosition(*back, lane);
            }
            return false;
        };
        // The pack blocks every gap among the cars (no lane found), which the query learns only
        // at its end; the objects leave one.
        state.counters["found"] = once() ? 1.0 : 0.0;
        if (query == eQuery::Cars) {
            std::vector<KorvaneHelper::fMinMax> bands;
            finder.findFrontCarLaneRangesOfThisCar(*back, bands);
            state.counters["cars_ahead"] = static_cast<double>(bands.size());
        }
        if (query == eQuery::Objects) state.counters["objects_kept"] = static_cast<double>(finder.findRaceObjects().size());
        uint64_t allocations = 0;
        int64_t queries = 0;
        double seconds = 0.0;
        for (auto _ : state) {
            const uint64_t before = bench::allocationCount();
            const auto begin = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(once());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            allocations += bench::allocationCount() - before;
            ++queries;
        }
        state.counters["ns_per_query"] = queries > 0 ? seconds * 1e9 / static_cast<double>(queries) : 0.0;
        state.counters["allocs_per_query"] = queries > 0 ? static_cast<double>(allocations) / static_cast<double>(queries) : 0.0;
        for (const auto& o : objects) road->raceObjectSpace().removeRaceObject(o.get());
    }
    engine::Runtime::instance().reset();
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
}
BENCHMARK_CAPTURE(FinderQuery, CarsAhead, eQuery::Cars);
BENCHMARK_CAPTURE(FinderQuery, BendAhead, eQuery::Corner);
BENCHMARK_CAPTURE(FinderQuery, ObjectsAhead, eQuery::Objects);

}  // namespace
