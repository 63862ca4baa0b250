#pragma once
// Lane geometry of the road graph: the lane position of a lane for one to four lanes, the
// jump of a lane position where the lane count changes, the lateral distance of a point from
// a road link, and the placing of a car on the start grid.
//
// A lane position is a signed lateral offset from a node's centre, positive to the right of
// the driving direction; lane numbers are fixed to the road (lane 1 on the left of Forward),
// so a Backward race negates the offsets.

#include "data/RaceEnums.h"

#include "engine/core/Types.h"

#include <cstdint>

class GameRoadPathNode;
class IRoadStartCar;

class GameRoadHelper {
public:
    GameRoadHelper() = delete;

    static float getLanePosition(int32_t lane, int32_t maxLane, float roadHalfWidth, eRoadDrivingDirection dir);
    // With the node's lane count and half width.
    static float getLanePosition(int32_t lane, const GameRoadPathNode& node, eRoadDrivingDirection dir);
    // The lane position on the next node, picked from the two lane counts when they differ.
    static float changeLanePosition(float lanePosition, const GameRoadPathNode& curNode,
                                    const GameRoadPathNode& nextNode, eRoadDrivingDirection dir);
    // The signed XZ distance of C from the line through A and B: negative on the left of A to B.
    static float calcLanePosition(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c);
    // position + cross(up, nextDir) × lanePosition.
    static engine::Vector3 getPosition(const engine::Vector3& position, float lanePosition, const engine::Vector3& nextDir);
    // Puts the car on the current road graph's start node for its direction at the lane
    // position, then `startPositionOffsetY` back along the road. Without a graph or a start
    // node, logs an error and leaves the car where it is.
    static void setStartNodeTransform(IRoadStartCar& car, float lanePosition, float startPositionOffsetY);
};
