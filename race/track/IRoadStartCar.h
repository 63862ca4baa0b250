#pragma once
// What the start placement needs of a car: its driving direction, its target lane position,
// its placement on a node's pose, and its transform. The car entity implements it.

#include "data/RaceEnums.h"

#include "engine/core/Types.h"

class GameRoadPathNode;

namespace engine {
class Transform;
}

class IRoadStartCar {
public:
    virtual ~IRoadStartCar() = default;

    virtual eRoadDrivingDirection roadDrivingDirection() const = 0;
    // The car's target lane position; refused during the car's lane-change wait unless forced.
    virtual void changeLanePosition(float lanePosition, bool isForce) = 0;
    // Puts the car on the node's pose at its lane position, moved by the offset.
    virtual void setNodeTransform(const GameRoadPathNode& node, const engine::Vector3& positionOffset) = 0;
    virtual engine::Transform* transform() = 0;
};
