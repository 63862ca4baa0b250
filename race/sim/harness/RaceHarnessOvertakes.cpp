/*
 * Counts overtakes in a fixed list of cars by ranking them at a set interval and comparing each
 * ranking with the one before. The per-car arrays share one index, the car's place in the list
 * given to initialize, which sizes them and restarts the count. After that, update gathers time
 * and triggers rank, which sorts the cars and then saves its result as the baseline for the next
 * comparison.
 */
#include "race/sim/harness/RaceHarnessOvertakes.h"

#include "kart/car/RacingCar.h"
#include "kart/input/CarInput.h"
#include "race/track/GameRoadPathTool.h"

#include "engine/core/Transform.h"

#include <glm/geometric.hpp>

#include <limits>

namespace {

// The squared distance from the car to its next road node; 0 without one.
float nextNodeSqrDistance(const GameRoadPathTool& road, const RacingCar& car, eRoadDrivingDirection dir) {
    const CarInput* input = car.input();
    const GameRoadPathNode* node = input ? road.findNode(input->currentNodeId()) : nullptr;
    if (!node) return 0.0f;
    const engine::Vector3 at = const_cast<RacingCar&>(car).transform()->position();
    float best = std::numeric_limits<float>::infinity();
    bool open = false;
    for (const int32_t id : node->getNextIds(dir)) {
        const GameRoadPathNode* next = road.findNode(id);
        if (!next) continue;
        // A branch on the car's exception path counts only while no other branch is found: the
        // first open one replaces the best so far, even if farther. With squared distances 4
        // (aside) then 9 (open), the result is 9.
        const bool aside = road.roadPaths().isAutoSteerExceptionPath(car.suid(), next->pathId());
        const engine::Vector3 d = next->position() - at;
        const float distance = glm::dot(d, d);
        if (aside && open) continue;
        if (!aside && !open) {
            open = true;
            best = distance;
            continue;
        }
        if (distance < best) best = distance;
    }
    return best == std::numeric_limits<float>::infinity() ? 0.0f : best;
}

}  // namespace

void RaceHarnessOvertakes::initialize(std::vector<RacingCar*> cars) {
    m_cars = std::move(cars);
    const size_t n = m_cars.size();
    m_order.assign(n, 0);
    m_places.assign(n, 0);
    m_lastPlaces.assign(n, 0);
    m_racing.assign(n, 0);
    m_lastRacing.assign(n, 0);
    m_distances.assign(n, 0.0f);
    m_hasLast = false;
    m_time = 0.0f;
    m_count = 0;
}

void RaceHarnessOvertakes::update(float deltaTime, const GameRoadPathTool& road, eRoadDrivingDirection dir) {
    m_time += deltaTime;
    // A small slack: fifty steps of 0.02 s add up to a hair under the interval in float.
    if (m_time + 1e-4f < kInterval) return;
    // Subtracting keeps the remainder for the next interval. A call ranks at most once, so a long
    // frame's surplus waits for later calls.
    m_time -= kInterval;
    rank(road, dir);
}

void RaceHarnessOvertakes::rank(const GameRoadPathTool& road, eRoadDrivingDirection dir) {
    const size_t n = m_cars.size();
    for (size_t i = 0; i < n; ++i) {
        const RacingCar* car = m_cars[i];
        m_order[i] = static_cast<int32_t>(i);
        // A lap time of zero or less means still racing; a null car counts as not racing.
        m_racing[i] = car && car->lapTime() <= 0.0f ? 1 : 0;
        m_distances[i] = car ? nextNodeSqrDistance(road, *car, dir) : 0.0f;
    }
    // Finished cars come first by lap time, then racing cars by fewest nodes left, with distance
    // only breaking ties; null cars go last.
    const auto ahead = [&](int32_t x, int32_t y) {
        const RacingCar* a = m_cars[static_cast<size_t>(x)];
        const RacingCar* b = m_cars[static_cast<size_t>(y)];
        if (!a || !b) return a != nullptr && b == nullptr;
        const bool aRacing = m_racing[static_cast<size_t>(x)] != 0;
        const bool bRacing = m_racing[static_cast<size_t>(y)] != 0;
        if (aRacing != bRacing) return !aRacing;
        if (!aRacing) return a->lapTime() < b->lapTime();
        const int32_t aLeft = a->input() ? a->input()->lastNodeCount() : 0;
        const int32_t bLeft = b->input() ? b->input()->lastNodeCount() : 0;
        if (aLeft != bLeft) return aLeft < bLeft;
        return m_distances[static_cast<size_t>(x)] < m_distances[static_cast<size_t>(y)];
    };
    // Insertion sort: stable (equal keys keep grid order) and free of allocation.
    for (size_t i = 1; i < n; ++i) {
        const int32_t item = m_order[i];
        size_t j = i;
        while (j > 0 && ahead(item, m_order[j - 1])) {
            m_order[j] = m_order[j - 1];
            --j;
        }
        m_order[j] = item;
    }
    // Turns the order inside out: order {2, 0, 1} gives places {1, 2, 0}.
    for (size_t place = 0; place < n; ++place) m_places[static_cast<size_t>(m_order[place])] = static_cast<int32_t>(place);
    if (m_hasLast) {
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                // Both cars must be racing in both rankings, so reordering caused by a finish is
                // not counted.
                if (!m_racing[i] || !m_racing[j] || !m_lastRacing[i] || !m_lastRacing[j]) continue;
                // Each swapped pair adds one: a car passing two others between rankings adds 2,
                // while a pass undone in between adds nothing.
                if ((m_places[i] < m_places[j]) != (m_lastPlaces[i] < m_lastPlaces[j])) ++m_count;
            }
        }
    }
    m_lastPlaces = m_places;
    m_lastRacing = m_racing;
    m_hasLast = true;
}
