#pragma once
// What the road graph and the car AI know of a track object: its road node, the nodes left
// from it to the finish, the lateral band it blocks and its lane position on that node, its
// kind and whether it is active. The track objects derive from it and give their current world
// position, which files them in the object grid (GameRaceObjectSpace).
//
// The lane data follow the road's lane convention: lateral offsets from the node's centre
// line, positive to the right of the driving direction.

#include "data/RaceEnums.h"

#include "foundation/MinMax.h"

#include "engine/core/Types.h"

#include <cstdint>

class GameRaceObjectBase {
public:
    virtual ~GameRaceObjectBase() = default;

    // The object's current world position.
    virtual engine::Vector3 raceObjectPosition() const = 0;

    int32_t nodeId() const { return m_nodeId; }
    int32_t lastNodeCount() const { return m_lastNodeCount; }
    const KorvaneHelper::fMinMax& laneRange() const { return m_laneRange; }
    float lanePosition() const { return m_lanePosition; }
    eRaceObjectType objectType() const { return static_cast<eRaceObjectType>(m_objectType); }
    bool isObstacle() const { return objectType() == eRaceObjectType::Obstacle; }
    bool isOn() const { return m_isOn; }

    // Nodes from the object's node to the finish.
    int32_t m_lastNodeCount = 0;
    // The object's road node; 0: none.
    int32_t m_nodeId = 0;
    // The lateral band the object blocks, in lane-position units.
    KorvaneHelper::fMinMax m_laneRange;
    // The object's lateral position on its node.
    float m_lanePosition = 0.0f;
    // eRaceObjectType.
    int32_t m_objectType = 0;
    // The object is active.
    bool m_isOn = true;
};
