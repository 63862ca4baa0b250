#include "race/sim/RoadFollower.h"

#include "race/track/GameRoadPathNode.h"
#include "race/track/GameRoadPathTool.h"

#include "kart/physics/Kart.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

using DrovaneKartPhysics::Kart;
using engine::Vector3;

namespace {
constexpr float kRadToDeg = 57.29578f;
// A kart slower than this for kStuckSeconds with the throttle open backs out for kBackSeconds.
constexpr float kStuckSpeed = 1.0f;
constexpr float kStuckSeconds = 1.5f;
constexpr float kBackSeconds = 1.0f;
// The least time between releasing the drift button and pressing it again.
constexpr float kRepressSeconds = 0.3f;

// The signed heading change from a to b about the up axis, in radians (positive: to the right).
float headingChange(const Vector3& a, const Vector3& b) {
    return std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z);
}
}  // namespace

void RoadFollower::setRoad(const GameRoadPathTool* road, eRoadDrivingDirection dir, float lanePosition) {
    m_road = road;
    m_dir = dir;
    m_lane = lanePosition;
    m_node = nullptr;
    m_finishNodeId = 0;
    m_finishPasses = 0;
    m_bestLap = std::numeric_limits<float>::max();
    m_lastLap = 0.0f;
    m_lapStart = engine::Time::time();
    if (!road) return;
    if (const GameRoadPathNode* finish = road->getFinishNode(dir)) m_finishNodeId = finish->id();
    const Vector3 at = transform()->position();
    float best = std::numeric_limits<float>::max();
    for (const GameRoadPathNode& n : road->roadPaths().nodes()) {
        const Vector3 d = n.position() - at;
        const float d2 = glm::dot(d, d);
        if (d2 < best) {
            best = d2;
            m_node = &n;
        }
    }
}

const GameRoadPathNode* RoadFollower::next(const GameRoadPathNode* node) const {
    if (!node || !node->graph()) return nullptr;
    const std::span<const int32_t> ids = node->getNextIds(m_dir);
    return ids.empty() ? nullptr : node->graph()->findNode(ids.front());
}

const GameRoadPathNode* RoadFollower::ahead(const GameRoadPathNode* node, int32_t links) const {
    for (int32_t i = 0; i < links && node; ++i) {
        const GameRoadPathNode* n = next(node);
        if (!n) break;
        node = n;
    }
    return node;
}

void RoadFollower::advance() {
    const Vector3 at = transform()->position();
    for (int32_t i = 0; i < 32 && m_node; ++i) {
        const GameRoadPathNode* n = next(m_node);
        if (!n) return;
        const Vector3 link = n->position() - m_node->position();
        if (glm::dot(at - n->position(), link) < 0.0f) return;
        m_node = n;
        if (m_node->id() != m_finishNodeId) continue;
        const float now = engine::Time::time();
        if (m_finishPasses > 0) {
            m_lastLap = now - m_lapStart;
            m_bestLap = std::min(m_bestLap, m_lastLap);
        }
        m_lapStart = now;
        ++m_finishPasses;
    }
}

void RoadFollower::steer() {
    const Kart* kart = theKart.get();
    if (!kart || !kart->rotator || !m_node) return;
    advance();
    const float dt = engine::Time::deltaTime();
    const float speed = kart->localVel.z;

    // The aim point: far enough ahead for the speed.
    const float aimDistance = std::max(speed, 0.0f) * aimTime;
    const GameRoadPathNode* aim = m_node;
    float walked = 0.0f;
    for (int32_t links = 0; links < 64; ++links) {
        const GameRoadPathNode* n = next(aim);
        if (!n) break;
        walked += glm::length(n->position() - aim->position());
        aim = n;
        if (links + 1 >= minAimLinks && walked >= aimDistance) break;
    }
    // A drift aims at the centre line: the drift's curve is tighter than the lane's.
    const Vector3 local = kart->rotator->inverseTransformPoint(aim->getPosition(drifting ? 0.0f : m_lane, m_dir));
    const float error = std::atan2(local.x, local.z);
    float steerValue = std::clamp(error * steerGain, -1.0f, 1.0f);

    // Backing out of a wall.
    if (m_backTime > 0.0f) {
        m_backTime -= dt;
        targetAccel = 0.0f;
        targetBrake = 1.0f;
        targetSteer = -steerValue;
        drifting = false;
        return;
    }
    if (throttle > 0.0f && std::fabs(speed) < kStuckSpeed && !kart->spinningOut) {
        m_stuckTime += dt;
        if (m_stuckTime >= kStuckSeconds) {
            m_stuckTime = 0.0f;
            m_backTime = kBackSeconds;
        }
    } else {
        m_stuckTime = 0.0f;
    }

    // Drifting where the road bends.
    const GameRoadPathNode* bendEnd = ahead(m_node, bendLinks);
    const float bend = headingChange(m_node->getNextDir(m_dir), bendEnd->getNextDir(m_dir)) * kRadToDeg;
    const bool fastEnough = speed > kart->minDriftSpeed + minDriftSpeedMargin;
    // How far the kart is from the centre line: a drift lets go near either wall.
    const Vector3 across = kart->tr->position() - m_node->position();
    const float offset = glm::dot(across, glm::normalize(m_node->getRightDir(m_dir)));
    const bool nearWall = std::fabs(offset) > m_node->halfWidth() - wallMargin;
    m_sinceRelease += dt;
    if (drifting) {
        const bool settled = kart->grounded && kart->jumpTime == 0.0f;
        const bool overTurned = kart->driftDir != 0 && error * static_cast<float>(kart->driftDir) < -overTurn;
        if (std::fabs(bend) < driftEndBend || !fastEnough || overTurned || nearWall || (settled && !kart->drifting)) {
            drifting = false;
            m_sinceRelease = 0.0f;
        } else if (kart->driftDir == 0) {
            // Until the side is taken, steer into the bend.
            steerValue = bend > 0.0f ? 1.0f : -1.0f;
        } else {
            // The steering moves the drift's curve between its two angles: a firmer hand.
            steerValue = std::clamp(error * steerGain * driftSteerFactor, -1.0f, 1.0f);
        }
    } else if (drift && kart->canDrift && fastEnough && std::fabs(bend) > driftStartBend && m_sinceRelease >= kRepressSeconds &&
               error * bend >= 0.0f && !nearWall) {
        drifting = true;
        steerValue = bend > 0.0f ? 1.0f : -1.0f;
    }

    targetAccel = throttle;
    targetBrake = 0.0f;
    targetSteer = steerValue;
    boosting = false;
}

void RoadFollower::update() {
    steer();
    feedKart();
}
