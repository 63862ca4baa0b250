// The road graph's node lookup by position as the race runs it: every car asks every frame
// (logging off, the release configuration). A cached lookup (the car still in the cell of its
// last answer) against a lap of 8 cars on the figure-eight, crossing cells as they go.
#include "bench/AllocationCounter.h"

#include "race/track/GameRoadPathTool.h"
#include "race/track/TrackGenerator.h"

#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <vector>

using KorvaneHelper::Logx;

namespace {

constexpr int kCars = 8;

GameRoadPathTool& loadFigureEight() {
    engine::Runtime::instance().reset();
    engine::Log::setEcho(false);
    Logx::setLevel(Logx::eLevel::Off);
    const TrackGenerator::Track track = TrackGenerator::figureEight();
    return *GameRoadPathTool::load(KorvaneHelper::JsonHelper::toJson(track.road), eRoadDrivingDirection::Forward,
                                   track.startFinish);
}

// Positions one unit apart along the lap (start to finish, the first branch at the fork), at a
// lane position and a little above the road.
std::vector<engine::Vector3> lapPositions(const GameRoadPathTool& road, float lanePosition) {
    std::vector<engine::Vector3> positions;
    const GameRoadPathNode* node = road.getStartNode(eRoadDrivingDirection::Forward);
    const GameRoadPathNode* finish = road.getFinishNode(eRoadDrivingDirection::Forward);
    while (node && node != finish) {
        const GameRoadPathNode* next = road.findNode(node->nextIds().front());
        const engine::Vector3 a = node->getPosition(lanePosition, eRoadDrivingDirection::Forward);
        const engine::Vector3 b = next->getPosition(lanePosition, eRoadDrivingDirection::Forward);
        const int steps = static_cast<int>(glm::length(b - a));
        for (int i = 0; i < steps; ++i) positions.push_back(a + (b - a) * (static_cast<float>(i) / steps) + engine::Vector3(0, 0.5f, 0));
        node = next;
    }
    return positions;
}

void BM_FindNodeCached(benchmark::State& state) {
    GameRoadPathTool& road = loadFigureEight();
    const engine::Vector3 position =
        road.getStartNode(eRoadDrivingDirection::Forward)->position() + engine::Vector3(0, 0.5f, 0);
    road.findNode(position, 1, false);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(road.findNode(position, 1, false));
    state.counters["allocs_per_lookup"] = benchmark::Counter(
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
    GameRoadPathTool::clearInstance();
}
BENCHMARK(BM_FindNodeCached);

// One iteration is one frame: each of the 8 cars (lanes −4 and +4, spread along the lap) asks
// for its node at its next position, one unit on; range(0) 1: the computer cars' check of the
// branches not taken.
void BM_FindNodeEightCarsAFrame(benchmark::State& state) {
    GameRoadPathTool& road = loadFigureEight();
    const bool isChecked = state.range(0) != 0;
    std::vector<std::vector<engine::Vector3>> laps;
    for (int car = 0; car < kCars; ++car) laps.push_back(lapPositions(road, car % 2 == 0 ? -4.0f : 4.0f));
    const size_t lapLength = laps[0].size();
    std::vector<size_t> at(kCars);
    for (int car = 0; car < kCars; ++car) at[car] = (lapLength * static_cast<size_t>(car)) / kCars;
    const auto frame = [&] {
        for (int car = 0; car < kCars; ++car) {
            const std::vector<engine::Vector3>& lap = laps[static_cast<size_t>(car)];
            benchmark::DoNotOptimize(road.findNode(lap[at[car] % lap.size()], car + 1, isChecked));
            ++at[car];
        }
    };
    // A lap first, so that every car's buffer exists.
    for (size_t i = 0; i < lapLength; ++i) frame();
    int64_t misses = 0;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) frame();
    for (int car = 0; car < kCars; ++car) {
        for (const engine::Vector3& p : laps[static_cast<size_t>(car)]) misses += road.findNode(p, -1, false) ? 0 : 1;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
    state.counters["lookups_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCars, benchmark::Counter::kIsRate);
    state.counters["lap_positions_without_node"] = static_cast<double>(misses);
    GameRoadPathTool::clearInstance();
}
BENCHMARK(BM_FindNodeEightCarsAFrame)->Arg(0)->Arg(1);

}  // namespace
