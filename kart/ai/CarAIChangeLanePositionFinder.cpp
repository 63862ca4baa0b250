/*
 * Picks the lateral position a computer-driven car should steer to: past the cars ahead, on the
 * inner side of a bend, or around or onto track objects. Cars and obstacles become lane bands,
 * which are merged, sorted and inverted into the free gaps of the road; one gap then yields the
 * position. The queries share the member work lists, so a result that points into them lasts only
 * until the next query. setFindData must run before the queries, since the look-ahead along the
 * road uses the search data it fills.
 */
#include "kart/ai/CarAIChangeLanePositionFinder.h"
#include "kart/IRaceRoster.h"
#include "kart/car/Car.h"
#include "kart/input/CarInput.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRoadPathTool.h"
#include "data/GameSettings.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

using DrovaneKartPhysics::Kart;
using engine::Vector3;
using fMinMax = KorvaneHelper::fMinMax;

namespace {

float carHalfWidth() { return GameSettings::instance().race().racingCar.halfWidth; }

const auto& changeLaneSettings() { return GameSettings::instance().carAI().goal.changeLane; }

// The cast only gives a const car access to its transform; the position is read, not changed.
Vector3 positionOf(const Car& car) { return const_cast<Car&>(car).transform()->position(); }

// The branch memory says the car has put the path aside at a fork.
bool isPutAside(const Car& car, int32_t pathId) {
    const GameRoadPathTool* road = GameRoadPathTool::instance();
    return road && road->roadPaths().isAutoSteerExceptionPath(car.suid(), pathId);
}

// Insertion sort: stable, in place, no buffer (the lists hold a handful of items).
template <class T, class Less>
void insertionSort(std::vector<T>& items, Less less) {
    for (size_t i = 1; i < items.size(); ++i) {
        T item = items[i];
        size_t j = i;
        while (j > 0 && less(item, items[j - 1])) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
}

}  // namespace

void CarAIChangeLanePositionFinder::setFindData(const Car& car) {
    m_findData = {};
    m_findData.carSuid = car.suid();
    // A starting value only: getNodeAhead overwrites it with the steering goal's own offset before
    // it searches.
    m_findData.linkCount = GameSettings::instance().carAI().goal.steer.next2LinkedCount;
    m_findData.roadDrivingDirection = car.roadDrivingDirection();
    m_findData.isExistCrossing = false;
    m_findData.isAddAutoSteerExceptionPath = true;
    // The work lists sized once for a full grid of cars and a busy stretch of track objects, so
    // that the queries of a race allocate nothing.
    constexpr size_t kRanges = 16;
    constexpr size_t kObjects = 32;
    for (auto* list : {&m_bands, &m_combined, &m_gaps, &m_cornerRanges}) list->reserve(kRanges);
    for (auto* list : {&m_nearRaceObjects, &m_findRaceObjects, &m_closestRaceObjects}) list->reserve(kObjects);
}

// ---- cars ahead

bool CarAIChangeLanePositionFinder::isFrontOfThisCar(const Car& thisCar, const Car& otherCar) {
    // Counts as in front within about 45 degrees of the kart's forward direction, as 0.7 is
    // roughly the cosine of that angle. Two cars at the same spot give a zero direction and a dot
    // product of 0, so neither is in front of the other.
    const Kart* kart = thisCar.kart();
    if (!kart || !kart->rotator) return false;
    const Vector3 d = positionOf(otherCar) - positionOf(thisCar);
    const float length = glm::length(d);
    const Vector3 dir = length > 0.00001f ? d / length : Vector3(0.0f);
    return glm::dot(dir, kart->rotator->forward()) > 0.7f;
}

bool CarAIChangeLanePositionFinder::findFrontCarLaneRangesOfThisCar(const Car& thisCar, std::vector<fMinMax>& out) const {
    out.clear();
    const IRaceRoster* roster = IRaceRoster::current();
    const CarInput* input = thisCar.input();
    if (!roster || !input) return false;
    // Node counts fall towards the finish, so a smaller count means further ahead. With a count of
    // 120 and a boundary of 10, cars from 110 to 119 are taken, a car at 120 only if it passes the
    // direction test, and cars at 121 or 109 are skipped.
    const int32_t a = input->lastNodeCount();
    const int32_t boundary = changeLaneSettings().diffFrontCarNodeCountBoundary;
    for (const IRaceRoster::CarData& entry : roster->carDatas()) {
        const Car* other = entry.car.get();
        if (!other || other->suid() == thisCar.suid()) continue;
        const CarInput* otherInput = other->input();
        if (!otherInput) continue;
        // A car on a branch this car has put aside cannot be in its way. A car without a current
        // node is still considered.
        if (const GameRoadPathNode* node = otherInput->currentNode(); node && isPutAside(thisCar, node->pathId())) continue;
        const int32_t b = otherInput->lastNodeCount();
        if (b > a) continue;
        if (b == a && !isFrontOfThisCar(thisCar, *other)) continue;
        if (a - b > boundary) continue;
        const KorvaneHelper::fRange band = other->getWidthRange();
        out.emplace_back(band.start, band.end);
    }
    return !out.empty();
}

// Merges each band into the first collected one it touches, in one pass. The result depends on the
// input order and can still hold overlaps: with [-3,-1], [1,3] and then [-2,2], the last joins the
// first as [-3,2] while [1,3] stays separate. parseEmptyLaneRanges is written to cope with that.
void CarAIChangeLanePositionFinder::combineLaneRanges(std::span<const fMinMax> laneRanges, std::vector<fMinMax>& out) {
    out.clear();
    for (const fMinMax& range : laneRanges) {
        bool merged = false;
        for (fMinMax& into : out) {
            if (into.isCollision(range)) {
                into.combine(range);
                merged = true;
                break;
            }
        }
        if (!merged) out.push_back(range);
    }
}

void CarAIChangeLanePositionFinder::sortLaneRanges(std::vector<fMinMax>& laneRanges) {
    insertionSort(laneRanges, [](const fMinMax& x, const fMinMax& y) { return x.min < y.min; });
}

// Sweeps from the left road edge to the right one and collects the free stretches between the
// bands, which must be sorted by their min. On a road of half width 5 with a car 2 wide, the bands
// [-3,-1] and [2,4] leave only [-1,2]: the stretch [-5,-3] is exactly 2 wide and [4,5] is 1 wide,
// and a gap must be wider than the car. No bands at all gives no gaps, not the whole road.
void CarAIChangeLanePositionFinder::parseEmptyLaneRanges(std::span<const fMinMax> laneRanges, float nodeHalfWidth,
                                                         std::vector<fMinMax>& out) {
    out.clear();
    if (laneRanges.empty()) return;
    const float carWidth = 2.0f * carHalfWidth();
    // A gap on the road: clipped to it first, kept only when a whole car fits with room.
    const auto addGap = [&](float from, float to) {
        const float lo = std::max(from, -nodeHalfWidth);
        const float hi = std::min(to, nodeHalfWidth);
        if (hi - lo > carWidth) out.emplace_back(lo, hi);
    };
    // The edge is the running maximum of the ends: two bands that the combine left apart while
    // they overlap never open a gap inside the first.
    float edge = -nodeHalfWidth;
    for (const fMinMax& range : laneRanges) {
        if (edge < range.min) addGap(edge, range.min);
        edge = std::max(edge, range.max);
        // The bands reach the right edge, so nothing after this one can leave a gap.
        if (edge >= nodeHalfWidth) return;
    }
    addGap(edge, nodeHalfWidth);
}

const GameRoadPathNode* CarAIChangeLanePositionFinder::getNodeAhead(const Car& thisCar) {
    const CarInput* input = thisCar.input();
    const GameRoadPathNode* current = input ? input->currentNode() : nullptr;
    if (!current) return nullptr;
    const CarAI* ai = thisCar.ai();
    // The look-ahead follows the steering goal, so the gaps are judged at the node the car is
    // steering for. The count stays in m_findData after the call.
    m_findData.linkCount = ai ? ai->steerGoalNextNodeOffset() : 0;
    const GameRoadPathNode* ahead = nullptr;
    if (!current->tryGetLinkedNext(m_findData, ahead)) return nullptr;
    return ahead;
}

// Null and an empty list mean different things: null says there is no car ahead to avoid or no
// node to look at, empty says the cars ahead leave no room. getCornerLanePosition depends on the
// difference. The list is m_gaps, which the next query overwrites.
const std::vector<fMinMax>* CarAIChangeLanePositionFinder::findEmptyLaneRangesToAvoidOtherCars(const Car& thisCar) {
    if (!findFrontCarLaneRangesOfThisCar(thisCar, m_bands)) return nullptr;
    combineLaneRanges(m_bands, m_combined);
    sortLaneRanges(m_combined);
    const GameRoadPathNode* ahead = getNodeAhead(thisCar);
    if (!ahead) return nullptr;
    // No null test is needed here, because getNodeAhead returns a node only when the input and its
    // current node exist.
    const GameRoadPathNode* current = thisCar.input()->currentNode();
    // The narrower of the two nodes limits the gaps, so that a gap fits the road both here and at
    // the node ahead.
    parseEmptyLaneRanges(m_combined, std::min(current->halfWidth(), ahead->halfWidth()), m_gaps);
    return &m_gaps;
}

// Chooses the range whose centre is nearest to the current lane and takes a position from it after
// reducing it by half a car width. Without ranges it returns false and a position of 0. On equal
// distances the earlier range wins.
bool CarAIChangeLanePositionFinder::getLanePosition(const std::vector<fMinMax>* laneRanges, float current, bool smooth,
                                                    float& lanePosition) {
    lanePosition = 0.0f;
    if (!laneRanges || laneRanges->empty()) return false;
    const fMinMax* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const fMinMax& range : *laneRanges) {
        const float distance = std::fabs(current - range.center());
        if (!nearest || distance < best) {
            nearest = &range;
            best = distance;
        }
    }
    const float h = carHalfWidth();
    fMinMax shrunk = *nearest;
    shrunk.reduce(h);
    float position = shrunk.value();
    if (smooth) {
        const auto& smoothChange = changeLaneSettings().smoothChange;
        // A far target is replaced by one short step from the current lane, so that the car does
        // not swerve. With a half width of 1 and multipliers of 2 and 0.5, a car at 0 with a
        // target of 3 gets 0.5, while a target of 1.5 is used as it is.
        if (std::fabs(position - current) > h * smoothChange.maxCarHalfWidthMultiplier) {
            const float step = h * smoothChange.minCarHalfWidthMultiplier;
            position = current > position ? current - step : current + step;
        }
    }
    lanePosition = position;
    return true;
}

bool CarAIChangeLanePositionFinder::getLanePositionToAvoidOtherCars(const Car& thisCar, float& lanePosition) {
    return getLanePosition(findEmptyLaneRangesToAvoidOtherCars(thisCar), thisCar.lanePosition(), true, lanePosition);
}

// ---- bends

bool CarAIChangeLanePositionFinder::getCornerLanePosition(const Car& thisCar, eRoadCorner cornerType, float& lanePosition) {
    // Cuts the free gaps down to the inner half of the road, where negative positions are left of
    // the centre. From [-4,-2], [-1,3] and [4,6], a right bend keeps [0,3] and [4,6], and a left
    // bend keeps [-4,-2] and [-1,0].
    lanePosition = 0.0f;
    if (cornerType != eRoadCorner::Left && cornerType != eRoadCorner::Right) return false;
    const GameRoadPathNode* ahead = getNodeAhead(thisCar);
    if (!ahead) return false;
    const std::vector<fMinMax>* gaps = findEmptyLaneRangesToAvoidOtherCars(thisCar);
    m_cornerRanges.clear();
    const auto take = [&](fMinMax range) {
        if (cornerType == eRoadCorner::Right) {
            if (range.max < 0.0f) return true;
            if (range.min < 0.0f) range.min = 0.0f;
            m_cornerRanges.push_back(range);
            return true;
        }
        if (range.max < 0.0f) {
            m_cornerRanges.push_back(range);
            return true;
        }
        // The first range that reaches the centre ends the scan; it keeps only its left part,
        // and a range wholly right of the centre has none.
        if (range.min < 0.0f) {
            range.max = 0.0f;
            m_cornerRanges.push_back(range);
        }
        // Stopping here relies on the gaps being sorted from left to right: those that follow lie
        // further right and have no left part.
        return false;
    };
    if (gaps) {
        for (const fMinMax& range : *gaps) {
            if (!take(range)) break;
        }
    } else {
        // With no cars to avoid, the full width of the node ahead stands as one gap. When the cars
        // leave no gap, the other branch collects nothing and the query returns false.
        const KorvaneHelper::fMinMax width = ahead->getWidthRange();
        take(width);
    }
    return getLanePosition(&m_cornerRanges, thisCar.lanePosition(), true, lanePosition);
}

// ---- track objects

float CarAIChangeLanePositionFinder::getRaceObjectLookAhead(float speed) {
    const auto& s = changeLaneSettings();
    // The result is in nodes and may be fractional. With a multiplier of 0.5 and a maximum of 15,
    // a speed of 10 looks 5 nodes ahead and a speed of 40 is capped at 15.
    return std::min(s.raceObjectBoundarySpeedMultiplier * speed, static_cast<float>(s.diffRaceObjectNodeCountBoundary.max));
}

bool CarAIChangeLanePositionFinder::isKeptRaceObject(const Car& thisCar, const GameRaceObjectBase& raceObject,
                                                     int32_t carCount, const GameRoadPathNode* carNode, float lookAhead,
                                                     float lookAheadDistance) const {
    const GameRoadPathTool* road = GameRoadPathTool::instance();
    const GameRoadPathNode* node = road ? road->findNode(raceObject.m_nodeId) : nullptr;
    if (!node) return false;
    // Objects level with the car or behind it are dropped, so diff is at least 1 below.
    if (raceObject.m_lastNodeCount >= carCount) return false;
    const int32_t diff = carCount - raceObject.m_lastNodeCount;
    // Beyond the look-ahead an object on the car's own path is too far. On another path the node
    // counts may not match the real distance, so the straight-line distance decides instead.
    if (static_cast<float>(diff) > lookAhead) {
        if (carNode && node->pathId() == carNode->pathId()) return false;
        if (glm::length(raceObject.raceObjectPosition() - positionOf(thisCar)) > lookAheadDistance) return false;
    }
    // Drops objects that are closer than the minimum node distance.
    if (diff < changeLaneSettings().diffRaceObjectNodeCountBoundary.min) return false;
    if (isPutAside(thisCar, node->pathId())) return false;
    const fMinMax& band = raceObject.m_laneRange;
    const float hw = node->halfWidth();
    // Drops a band that lies wholly off one side of the road; one that reaches onto it partly is
    // kept.
    if ((band.min < -hw && band.max < -hw) || (band.min > hw && band.max > hw)) return false;
    return raceObject.m_isOn;
}

bool CarAIChangeLanePositionFinder::getRaceObjectLanePosition(const Car& thisCar, float& lanePosition) {
    lanePosition = 0.0f;
    // The group and its type are members that outlive the call, so they are reset before the first
    // return; otherwise a query that finds nothing would leave the previous group in place.
    m_closestRaceObjects.clear();
    m_findRaceObjects.clear();
    m_groupType = eRaceObjectType::None;
    GameRoadPathTool* road = GameRoadPathTool::instance();
    const CarInput* input = thisCar.input();
    if (!road || !input) return false;
    const Vector3 carPosition = positionOf(thisCar);
    road->raceObjectSpace().findRaceObjects(carPosition, m_nearRaceObjects);
    if (m_nearRaceObjects.empty()) return false;

    const Kart* kart = thisCar.kart();
    // Without a kart or a body the speed is 0, and so is the look-ahead, which drops the objects
    // on the car's own path.
    const float speed = kart && kart->rb ? glm::length(kart->rb->velocity()) : 0.0f;
    const float lookAhead = getRaceObjectLookAhead(speed);
    const float lookAheadDistance = lookAhead * road->roadPaths().nodeDistance();
    const int32_t carCount = input->lastNodeCount();
    const GameRoadPathNode* carNode = input->currentNode();
    for (GameRaceObjectBase* raceObject : m_nearRaceObjects) {
        if (raceObject && isKeptRaceObject(thisCar, *raceObject, carCount, carNode, lookAhead, lookAheadDistance)) {
            m_findRaceObjects.push_back(raceObject);
        }
    }
    if (m_findRaceObjects.empty()) return false;

    // The nearest ahead first: the most nodes left to the finish.
    insertionSort(m_findRaceObjects, [](const GameRaceObjectBase* x, const GameRaceObjectBase* y) {
        return x->m_lastNodeCount > y->m_lastNodeCount;
    });
    const GameRaceObjectBase* first = m_findRaceObjects.front();
    m_closestRaceObjects.push_back(m_findRaceObjects.front());
    m_groupType = first->objectType();
    for (size_t i = 1; i < m_findRaceObjects.size(); ++i) {
        GameRaceObjectBase* other = m_findRaceObjects[i];
        // Grouping goes by node id while the list is sorted by node count, so a distant id skips
        // one object and does not end the loop. With the first object at node 50, ids 47 to 53
        // join the group, but only an obstacle at 49, 50 or 51 turns the whole group into one to
        // avoid.
        const int32_t apart = std::abs(other->m_nodeId - first->m_nodeId);
        if (apart > 3) continue;
        m_closestRaceObjects.push_back(other);
        if (apart <= 1 && other->isObstacle()) m_groupType = eRaceObjectType::Obstacle;
    }

    if (m_groupType == eRaceObjectType::Obstacle) {
        m_bands.clear();
        // In an obstacle group the bands of the pick-ups and assists count as blocked too.
        for (const GameRaceObjectBase* raceObject : m_closestRaceObjects) m_bands.push_back(raceObject->m_laneRange);
        combineLaneRanges(m_bands, m_combined);
        sortLaneRanges(m_combined);
        const GameRoadPathNode* ahead = getNodeAhead(thisCar);
        if (!ahead || m_combined.empty() || !carNode) return false;
        parseEmptyLaneRanges(m_combined, std::min(carNode->halfWidth(), ahead->halfWidth()), m_gaps);
        if (m_gaps.empty()) return false;
        // Not smoothed: the car heads straight for the gap instead of moving over in short steps.
        return getLanePosition(&m_gaps, thisCar.lanePosition(), false, lanePosition);
    }

    // A pick-up or an assist: the lane of the nearest one that is not an obstacle.
    const GameRaceObjectBase* nearest = nullptr;
    float best = 0.0f;
    for (const GameRaceObjectBase* raceObject : m_closestRaceObjects) {
        // Obstacles two or three nodes from the first object can be in this group without having
        // changed its type, so they are skipped here.
        if (raceObject->isObstacle()) continue;
        const float distance = glm::length(raceObject->raceObjectPosition() - carPosition);
        if (!nearest || distance < best) {
            nearest = raceObject;
            best = distance;
        }
    }
    if (!nearest) return false;
    lanePosition = nearest->m_lanePosition;
    // A lane outside the road at the car's current node is replaced by the centre, and the query
    // still succeeds.
    if (carNode && !carNode->getWidthRange().isIn(lanePosition)) lanePosition = 0.0f;
    return true;
}
