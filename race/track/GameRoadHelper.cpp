/*
 * Turns lane numbers into signed sideways offsets and offsets into world positions, and measures
 * the offset of a point from a road link. The functions keep no state and share one sign rule,
 * right of travel positive, so calcLanePosition and getPosition agree on sides.
 * setStartNodeTransform is the one that acts on a car, using the loaded road graph.
 */
#include "race/track/GameRoadHelper.h"

#include "race/track/GameRoadPathNode.h"
#include "race/track/GameRoadPathTool.h"
#include "race/track/IRoadStartCar.h"

#include "foundation/Logx.h"

#include "engine/core/Transform.h"

#include <glm/geometric.hpp>

using KorvaneHelper::Logx;

// Offsets are fractions of the half width: at 8, four lanes lie at -6, -2, 2 and 6 for Forward,
// with the signs turned for Backward. A lane above maxLane becomes the last one, and a lane or
// lane count without a case gives the centre, 0.
float GameRoadHelper::getLanePosition(int32_t lane, int32_t maxLane, float roadHalfWidth, eRoadDrivingDirection dir) {
    if (lane > maxLane) lane = maxLane;
    float position = 0.0f;
    switch (maxLane) {
        case 2:
        case 3:
            if (lane == 1) position = -0.5f * roadHalfWidth;
            if (lane == 2) position = 0.5f * roadHalfWidth;
            break;
        case 4:
            if (lane == 1) position = -0.75f * roadHalfWidth;
            if (lane == 2) position = -0.25f * roadHalfWidth;
            if (lane == 3) position = 0.25f * roadHalfWidth;
            if (lane == 4) position = 0.75f * roadHalfWidth;
            break;
        default:
            break;
    }
    return dir == eRoadDrivingDirection::Backward ? -position : position;
}

float GameRoadHelper::getLanePosition(int32_t lane, const GameRoadPathNode& node, eRoadDrivingDirection dir) {
    return getLanePosition(lane, node.maxLane(), node.halfWidth(), dir);
}

// The old offset survives only while the lane count stays the same; otherwise the two counts alone
// pick the lane. From two lanes to four it is lane 2, so -2 at half width 8 going Forward. Lane 0
// matches no case in getLanePosition and gives the centre.
float GameRoadHelper::changeLanePosition(float lanePosition, const GameRoadPathNode& curNode,
                                         const GameRoadPathNode& nextNode, eRoadDrivingDirection dir) {
    const int32_t current = curNode.maxLane();
    const int32_t next = nextNode.maxLane();
    if (current == next) return lanePosition;
    const bool isKnownCurrent = current >= 1 && current <= 4;
    int32_t lane = 0;
    switch (next) {
        case 1:
            lane = 1;
            break;
        case 2:
            lane = current == 4 ? 2 : (isKnownCurrent ? 1 : 0);
            break;
        case 3:
            lane = current == 1 ? 1 : current == 2 ? 2 : current == 4 ? 3 : 0;
            break;
        case 4:
            lane = current == 1 ? 1 : current == 2 ? 2 : current == 3 ? 3 : 0;
            break;
        default:
            lane = 0;
            break;
    }
    return getLanePosition(lane, nextNode, dir);
}

// Heights are ignored, and the line runs on past A and B. For A (0, 0), B (0, 10) and C (3, 4) in
// (x, z), the foot is (0, 4) and the result 3. When A and B coincide, u is zero and the result is
// the plain distance to A.
float GameRoadHelper::calcLanePosition(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c) {
    const glm::vec2 a2(a.x, a.z);
    const glm::vec2 ab(b.x - a.x, b.z - a.z);
    const float length = glm::length(ab);
    const glm::vec2 u = length <= 1e-5f ? glm::vec2(0.0f) : ab / length;
    const glm::vec2 w(c.x - a.x, c.z - a.z);
    const glm::vec2 foot = a2 + u * glm::dot(u, w);
    const float distance = glm::length(foot - glm::vec2(c.x, c.z));
    // u and w in (x, z): negative when C lies on the left of A to B.
    return u.y * w.x - u.x * w.y < 0.0f ? -distance : distance;
}

engine::Vector3 GameRoadHelper::getPosition(const engine::Vector3& position, float lanePosition,
                                            const engine::Vector3& nextDir) {
    // For a direction along +z the cross product is +x, the right-hand side. Its y is always 0, so
    // the height stays; a sloping or unnormalised direction changes the length of the offset.
    return position + glm::cross(engine::Vector3(0.0f, 1.0f, 0.0f), nextDir) * lanePosition;
}

void GameRoadHelper::setStartNodeTransform(IRoadStartCar& car, float lanePosition, float startPositionOffsetY) {
    const eRoadDrivingDirection dir = car.roadDrivingDirection();
    const GameRoadPathTool* tool = GameRoadPathTool::instance();
    if (!tool) {
        Logx::error("setStartNodeTransform: no road graph is loaded; the car stays where it is");
        return;
    }
    const GameRoadPathNode* node = tool->getStartNode(dir);
    if (!node) {
        Logx::error("setStartNodeTransform: the start node {0} of direction {1} is not in the road graph; the car "
                    "stays where it is",
                    tool->getStartFinish().getStartNodeId(dir), static_cast<int32_t>(dir));
        return;
    }
    car.changeLanePosition(lanePosition, false);
    car.setNodeTransform(*node, engine::Vector3(0.0f, 0.5f, 0.0f));
    if (engine::Transform* transform = car.transform()) {
        // Despite its name the offset runs along getPrevDir, not upwards. It is added to the
        // transform's current position, so it has to follow setNodeTransform.
        transform->setPosition(transform->position() + node->getPrevDir(dir) * startPositionOffsetY);
    }
}
