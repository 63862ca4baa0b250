#pragma once
// Overtakes in a harness race: every 0.5 s of race time the cars are ranked by the race HUD's
// rule (cars over the line first, by lap time; then by nodes left to the finish, fewer ahead;
// then by the squared distance to the next road node, nearer ahead; equal keys by grid order),
// and every pair of cars, both still racing at both rankings, whose order changed counts once.
//
// At a fork the next node is the branch the car has not put aside (the nearer when both are
// open), read without a draw, so the ranking never touches the race's random sequence.

#include "data/RaceEnums.h"

#include <cstdint>
#include <vector>

class GameRoadPathTool;
class RacingCar;

class RaceHarnessOvertakes {
public:
    static constexpr float kInterval = 0.5f;

    // The cars in grid order; the lists are sized once here.
    void initialize(std::vector<RacingCar*> cars);
    // Advances the clock by the race time passed; ranks at every interval.
    void update(float deltaTime, const GameRoadPathTool& road, eRoadDrivingDirection dir);
    // Ranks now and counts the changes of order since the previous ranking.
    void rank(const GameRoadPathTool& road, eRoadDrivingDirection dir);
    int32_t count() const { return m_count; }
    // The cars' places (0 first) at the last ranking, in grid order.
    const std::vector<int32_t>& places() const { return m_places; }

private:
    std::vector<RacingCar*> m_cars;
    std::vector<int32_t> m_order;
    std::vector<int32_t> m_places;
    std::vector<int32_t> m_lastPlaces;
    std::vector<char> m_racing;
    std::vector<char> m_lastRacing;
    std::vector<float> m_distances;
    bool m_hasLast = false;
    float m_time = 0.0f;
    int32_t m_count = 0;
};
