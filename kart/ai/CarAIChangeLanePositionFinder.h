#pragma once
// Where a computer-driven car should move sideways: a free gap among the cars just ahead, the
// inside of the bend ahead, or the lane for the track objects ahead (a gap around an obstacle
// within reach, else the lane of the nearest pick-up). Every answer is a lane position: a
// lateral offset from the node's centre line, positive to the right of the driving direction.
//
//   CarAIChangeLanePositionFinder finder;
//   finder.setFindData(car);
//   float lane = 0.0f;
//   if (finder.getLanePositionToAvoidOtherCars(car, lane)) car.changeLanePosition(lane, false);
//
// The finder works on lateral ranges: the bands of other cars and objects (h = the racing-car
// half width of the settings on each side) and the gaps between them. All work lists are kept
// in the finder and reused, so a query allocates nothing once they have grown.
#include "kart/car/CarRoadCornerChecker.h"
#include "race/track/GameRaceObjectBase.h"
#include "race/track/GameRoadPathNode.h"
#include "foundation/MinMax.h"

#include <cstdint>
#include <span>
#include <vector>

class Car;

class CarAIChangeLanePositionFinder {
public:
    using fMinMax = KorvaneHelper::fMinMax;

    // The path search record: the car's id, next2LinkedCount links, its driving direction, no
    // crossing, the branch memory on.
    void setFindData(const Car& car);
    void initialize(const Car& car) { setFindData(car); }

    // A free gap among the cars ahead, smoothed.
    bool getLanePositionToAvoidOtherCars(const Car& thisCar, float& lanePosition);
    // The inside of a Left or Right bend; not found for any other corner type.
    bool getCornerLanePosition(const Car& thisCar, eRoadCorner cornerType, float& lanePosition);
    // The lane for the track objects ahead.
    bool getRaceObjectLanePosition(const Car& thisCar, float& lanePosition);

    // ---- the steps, for the goal's tests and the benchmarks ----

    // The direction from this car to the other (zero when they coincide) has a dot product
    // above 0.7 with this kart's forward direction.
    static bool isFrontOfThisCar(const Car& thisCar, const Car& otherCar);
    // Fills `out` with the bands (target lane ± h) of the roster's cars within
    // diffFrontCarNodeCountBoundary nodes ahead, in roster order; false when there is none.
    bool findFrontCarLaneRangesOfThisCar(const Car& thisCar, std::vector<fMinMax>& out) const;
    // One pass: each range grows the first result range it overlaps or touches, else is
    // appended; merges do not cascade.
    static void combineLaneRanges(std::span<const fMinMax> laneRanges, std::vector<fMinMax>& out);
    // By min, ascending (stable, allocation-free).
    static void sortLaneRanges(std::vector<fMinMax>& laneRanges);
    // The gaps between sorted ranges on a road from −nodeHalfWidth to nodeHalfWidth: the edge is
    // the running maximum of the ends, each gap is clipped to the road and kept only when its
    // width is above 2h.
    static void parseEmptyLaneRanges(std::span<const fMinMax> laneRanges, float nodeHalfWidth,
                                     std::vector<fMinMax>& out);
    // The gaps among the cars ahead; null (no list) when no car is ahead or there is no node
    // ahead. The list lives in the finder until the next query.
    const std::vector<fMinMax>* findEmptyLaneRangesToAvoidOtherCars(const Car& thisCar);
    // In the gap whose centre is nearest to `current` (the first of equals), shrunk by h at
    // both ends, a uniform draw; with `smooth`, a move of more than h × maxCarHalfWidthMultiplier
    // is cut to h × minCarHalfWidthMultiplier. Not found (0) for no list or an empty one.
    static bool getLanePosition(const std::vector<fMinMax>* laneRanges, float current, bool smooth,
                                float& lanePosition);

    // The node `steerGoalNextNodeOffset` links ahead of the car's current node, or null.
    const GameRoadPathNode* getNodeAhead(const Car& thisCar);
    // The look-ahead in nodes for a speed: min(multiplier × speed, the boundary's max).
    static float getRaceObjectLookAhead(float speed);

    // The objects the last object query kept (nearest ahead first) and its closest group.
    const std::vector<GameRaceObjectBase*>& findRaceObjects() const { return m_findRaceObjects; }
    const std::vector<GameRaceObjectBase*>& closestRaceObjects() const { return m_closestRaceObjects; }
    eRaceObjectType groupType() const { return m_groupType; }
    const GameRoadPathNode::LinkedNodeFindData& findData() const { return m_findData; }

private:
    bool isKeptRaceObject(const Car& thisCar, const GameRaceObjectBase& raceObject, int32_t carCount,
                          const GameRoadPathNode* carNode, float lookAhead, float lookAheadDistance) const;

    GameRoadPathNode::LinkedNodeFindData m_findData;
    std::vector<GameRaceObjectBase*> m_closestRaceObjects;
    std::vector<GameRaceObjectBase*> m_findRaceObjects;
    eRaceObjectType m_groupType = eRaceObjectType::None;
    // The grid's answer and the range lists of a query.
    std::vector<GameRaceObjectBase*> m_nearRaceObjects;
    std::vector<fMinMax> m_bands;
    std::vector<fMinMax> m_combined;
    std::vector<fMinMax> m_gaps;
    std::vector<fMinMax> m_cornerRanges;
};
