#pragma once
// A kart input that drives its kart along a road graph: it steers toward the road a few
// links ahead on its lane, holds the drift button through bends, and counts laps at the
// finish node. Headless tests, the race benchmark and kartsim use it in place of a driver.
//
//   auto* follower = kartObject->addComponent<RoadFollower>();
//   follower->setRoad(road, eRoadDrivingDirection::Forward, -4.0f);   // lane 4 left of centre
//
// It takes the first branch at every fork and draws nothing at random.

#include "kart/physics/KartInput.h"

#include "data/RaceEnums.h"

#include <cstdint>
#include <limits>

class GameRoadPathTool;
class GameRoadPathNode;

class RoadFollower : public DrovaneKartPhysics::KartInput {
public:
    // Driving.
    float throttle = 1.0f;
    // Steering gain per radian of heading error toward the aim point.
    float steerGain = 2.5f;
    // Seconds of travel the aim point lies ahead (at least minAimLinks links).
    float aimTime = 0.6f;
    int32_t minAimLinks = 3;
    // Drifting: the bend (degrees of heading change over the next bendLinks links) that starts
    // a drift and the one below which it ends; no drifting below minDriftSpeedMargin above
    // the kart's own minimum drift speed. drift = false drives without drifting.
    bool drift = true;
    int32_t bendLinks = 8;
    float driftStartBend = 25.0f;
    float driftEndBend = 10.0f;
    float minDriftSpeedMargin = 5.0f;
    // While drifting: the steering gain's factor, and the heading error away from the drift's
    // side (radians) at which the kart has turned too far in and lets go.
    float driftSteerFactor = 4.0f;
    float overTurn = 0.5f;
    // A drift neither starts nor goes on this close to a wall.
    float wallMargin = 2.0f;

    // The road to follow; the node the kart is at is found as the nearest one.
    void setRoad(const GameRoadPathTool* road, eRoadDrivingDirection dir, float lanePosition);
    const GameRoadPathNode* node() const { return m_node; }

    // Laps: a lap ends at each pass of the finish node; the first pass ends the run-up from
    // the grid, which is no lap. Times in game seconds.
    int32_t finishPasses() const { return m_finishPasses; }
    int32_t laps() const { return m_finishPasses > 0 ? m_finishPasses - 1 : 0; }
    // The best whole lap, or 0 before the first.
    float bestLap() const { return m_bestLap == std::numeric_limits<float>::max() ? 0.0f : m_bestLap; }
    float lastLap() const { return m_lastLap; }

    // Works out the targets for this frame (the component's update, before feeding the kart).
    void steer();

protected:
    void update() override;

private:
    const GameRoadPathNode* next(const GameRoadPathNode* node) const;
    const GameRoadPathNode* ahead(const GameRoadPathNode* node, int32_t links) const;
    void advance();

    const GameRoadPathTool* m_road = nullptr;
    eRoadDrivingDirection m_dir = eRoadDrivingDirection::Forward;
    float m_lane = 0.0f;
    const GameRoadPathNode* m_node = nullptr;
    int32_t m_finishNodeId = 0;
    int32_t m_finishPasses = 0;
    float m_lapStart = 0.0f;
    float m_bestLap = std::numeric_limits<float>::max();
    float m_lastLap = 0.0f;
    float m_stuckTime = 0.0f;
    float m_backTime = 0.0f;
    float m_sinceRelease = 1.0f;
};
