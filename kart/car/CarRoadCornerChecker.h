#pragma once
// Tells the car AI, once a second of game time, whether the road ahead of a racing car is a
// crossing, a left or a right corner, or straight. A corner starts when the road's direction
// and the direction to the node some links ahead part below the settings' threshold dot and
// ends only at a dot of 0.99 or more; in between the current state stays.
#include "race/track/GameRoadPathNode.h"
#include "data/RaceEnums.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include <cstdint>

class Car;

enum class eRoadCorner : int32_t { None = 0, Crossing = 1, Left = 2, Right = 3 };

class CarRoadCornerChecker {
public:
    static constexpr float kEndCornerDot = 0.99f;

    bool isCorner() const { return m_cornerType != eRoadCorner::None; }
    eRoadCorner cornerType() const { return m_cornerType; }
    float dot() const { return m_dot; }
    bool isRunning() const { return m_coUpdate.isRunning(); }

    void beginRacing(Car& car);
    void endRacing(Car& car) { stopUpdate(car); }
    void stopUpdate(Car& car);
    void Dispose(Car& car) { stopUpdate(car); }

    // The dot of the unit direction from the current node to the next one (zero for nodes at
    // most 0.00001 apart) with the current node's direction; the side is Right when the next
    // node lies to the right of that direction, else Left.
    static float calcDot(const GameRoadPathNode& curNode, const GameRoadPathNode& nextNode,
                         eRoadDrivingDirection roadDrivingDirection, eRoadCorner& cornerType);

    // One check of the road at the car (the routine runs it each second).
    void check(Car& car);

private:
    engine::Routine coUpdate(engine::Ref<Car> car);

    engine::RoutineHandle m_coUpdate;
    float m_dot = 0.0f;
    eRoadCorner m_cornerType = eRoadCorner::None;
    GameRoadPathNode::LinkedNodeFindData m_findData;
};
