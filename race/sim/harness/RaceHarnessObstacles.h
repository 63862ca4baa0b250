#pragma once
// Obstacles for a harness race: race-object row 1 (an obstacle) as a code-built solid box
// across one lane, placed on the straights of the race's route, alternating right and left
// lanes, each filed in the road graph's object grid with its lane data taken from its node and
// its box. Counts every car's hits (contacts begun with a box).
//
//   RaceHarnessObstacles obstacles;
//   obstacles.place(*road, dir, 6);
//   obstacles.watch(car->kart()->rb);   // before the race
//   int hits = obstacles.hits(car->kart()->rb);

#include "data/RaceEnums.h"

#include "engine/core/Types.h"

#include <cstdint>
#include <utility>
#include <vector>

class GameRoadPathTool;
class GameRoadPathNode;
class RaceHarnessObstacle;
namespace engine {
class RigidBody;
}

class RaceHarnessObstacles {
public:
    // The box: across the lane, this high and this deep.
    static constexpr float kWidth = 6.0f;
    static constexpr float kHeight = 1.5f;
    static constexpr float kDepth = 1.5f;
    // Its centre's lane position (the lane's middle on a road of half width 8).
    static constexpr float kLaneOffset = 4.0f;
    // Straight road wanted on each side of an obstacle's node, and the room kept clear after
    // the start (the computer cars change no lane in the first 3 s of the race and look again
    // a second later, 120 units or so from the grid) and before the finish.
    static constexpr int32_t kStraightNodes = 4;
    static constexpr int32_t kStartRoom = 36;
    static constexpr int32_t kFinishRoom = 6;
    // Obstacles stand at least this many nodes apart: a computer car that has just swerved
    // holds its lane for the goal's cool time (3 s) and looks again at most a normal wait (1 s)
    // later, 200 units at a boosting car's 50 units/s, 40 nodes of 5; a closer one could not be
    // answered.
    static constexpr int32_t kMinSpacing = 40;

    // Places up to `count` obstacles on the straight stretches of the route from the start node
    // to the finish node (the first branch at a fork), spread over it and at least kMinSpacing
    // nodes apart; the number placed (fewer when the route has no room for more).
    int32_t place(GameRoadPathTool& road, eRoadDrivingDirection dir, int32_t count);
    // Counts the contacts the body begins with any obstacle.
    void watch(const engine::RigidBody* body);
    int32_t hits(const engine::RigidBody* body) const;
    int32_t totalHits() const;
    const std::vector<RaceHarnessObstacle*>& obstacles() const { return m_obstacles; }

    // An obstacle's report of a contact begun with a body.
    void onHit(const engine::RigidBody* body);

private:
    std::vector<RaceHarnessObstacle*> m_obstacles;
    std::vector<std::pair<const engine::RigidBody*, int32_t>> m_hits;
};
