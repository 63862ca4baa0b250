#include "kart/ai/CarAISteerGoal.h"
#include "kart/car/Car.h"
#include "kart/input/CarInput.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRoadHelper.h"
#include "data/AIBattleDifficultyTable.h"
#include "data/GameSettings.h"
#include "foundation/ProbabilityHelper.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

using DrovaneKartPhysics::Kart;
using engine::Vector3;

namespace {
// A normalised vector, or zero for a length of 0.00001 or less.
Vector3 normalised(const Vector3& v) {
    const float length = glm::length(v);
    return length > 0.00001f ? v / length : Vector3(0.0f);
}
}  // namespace

void CarAISteerGoal::initialize(Car* car, const KorvaneHelper::Args& args) {
    CarAIGoal::initialize(car, args);
    const auto& steer = GameSettings::instance().carAI().goal.steer;
    if (Kart* kart = m_car ? m_car->kart() : nullptr) kart->maxDriftAngle = steer.maxDriftAngle;
    m_findData = {};
    m_findData.carSuid = m_car ? m_car->suid() : 0;
    m_findData.linkCount = steer.next2LinkedCount;
    m_findData.roadDrivingDirection = m_car ? m_car->roadDrivingDirection() : eRoadDrivingDirection::Forward;
    m_findData.isExistCrossing = false;
    m_findData.isAddAutoSteerExceptionPath = true;
    setDifficultyPercentage();
    setOnSteerThreshhold();
}

void CarAISteerGoal::setDifficultyPercentage() {
    const AIBattleDifficultyRow& row = getDifficultyRow();
    m_perfectPercentage = row.driftPerfect();
    m_earlyPercentage = row.driftEarly();
    m_latePercentage = row.driftLate();
}

void CarAISteerGoal::setOnSteerThreshhold() {
    const auto& steer = GameSettings::instance().carAI().goal.steer;
    if (m_car && m_car->isPlayer()) {
        m_startThreshold = steer.driftStartPerfectThreshold;
    } else {
        KorvaneHelper::ProbabilityHelper::Selector selector;
        selector.add(static_cast<int32_t>(eDriftTiming::Perfect), m_perfectPercentage);
        selector.add(static_cast<int32_t>(eDriftTiming::Early), m_earlyPercentage);
        selector.add(static_cast<int32_t>(eDriftTiming::Late), m_latePercentage);
        switch (static_cast<eDriftTiming>(selector.selectId())) {
            case eDriftTiming::Early: m_startThreshold = steer.driftStartEarlyThreshold; break;
            case eDriftTiming::Late: m_startThreshold = steer.driftStartLateThreshold; break;
            default: m_startThreshold = steer.driftStartPerfectThreshold; break;
        }
    }
    m_endThreshold = steer.driftEndThreshold;
}

std::string CarAISteerGoal::toString() const {
    char text[48];
    std::snprintf(text, sizeof(text), "steer %g", static_cast<double>(m_targetSteer));
    return text;
}

void CarAISteerGoal::fixedUpdate() {
    if (!m_car) return;
    const auto& S = GameSettings::instance().carAI().goal.steer;
    CarInput* input = m_car->input();
    Kart* kart = m_car->kart();

    // 1-2. The look-ahead, kept for the lane finder.
    const int32_t k = getSteerGoalNextNodeOffset();
    if (CarAI* ai = m_car->ai()) ai->setSteerGoalNextNodeOffset(k);
    m_findData.linkCount = k;
    const GameRoadPathNode* current = input ? input->currentNode() : nullptr;
    if (!current || !kart || !kart->rotator) return;

    // 3-4. Node A k links ahead, node B next2LinkedCount links beyond it.
    const GameRoadPathNode* a = nullptr;
    if (!current->tryGetLinkedNext(m_findData, a) || !a) return;
    m_findData.linkCount = S.next2LinkedCount;
    const GameRoadPathNode* b = nullptr;
    if (!a->tryGetLinkedNext(m_findData, b) || !b) return;

    // 5. The lane carried over where the lane count changes (refused during the wait).
    const eRoadDrivingDirection dir = m_car->roadDrivingDirection();
    if (current->maxLane() != a->maxLane()) {
        m_car->changeLanePosition(GameRoadHelper::changeLanePosition(m_car->lanePosition(), *current, *a, dir), false);
    }

    // 6-8. The aim slides from A's lane point towards B's as the car closes in on A.
    const Vector3 p1 = a->getPosition(m_car->lanePosition(), dir);
    const Vector3 p2 = b->getPosition(m_car->lanePosition(), dir);
    const Vector3 c = m_car->transform()->position();
    const float product = S.distanceAdvanceFactor * glm::length(c - p1);
    const float t = product < 0.0f ? 1.0f : std::clamp(1.0f - std::min(product, 1.0f), 0.0f, 1.0f);
    m_target = p1 + (p2 - p1) * t;

    // 9-10. Where the aim and the road lie, seen from the kart.
    const Vector3 d = normalised(m_target - c);
    const Vector3 forward = kart->rotator->forward();
    const Vector3 right = kart->rotator->right();
    const float side = glm::dot(d, right);
    const float ahead = glm::dot(d, forward);
    const Vector3 road = normalised(p2 - p1);
    const float px = kart->rotator->inverseTransformDirection(road).x;

    // 11-12. The drift value and the decision with hysteresis.
    const float speed = kart->rb ? glm::length(kart->rb->velocity()) : 0.0f;
    m_driftValue = std::fabs(side + px) * std::min(S.driftSpeedMultiplier * speed, S.driftSpeedMultiplierCap);
    if (m_isDrifting) {
        if (m_driftValue < m_endThreshold) m_isDrifting = false;
    } else if (m_driftValue > m_startThreshold) {
        m_isDrifting = true;
    }

    // 13. Steer towards the aim; full lock when it lies beside or behind.
    const float steer = ahead > 0.0f ? side * S.steerForce : (side >= 0.0f ? 1.0f : -1.0f);
    m_targetSteer = steer;
    input->setTargetSteer(steer);

    // 14. Brake only while the aim lies behind, harder the faster, up to maxAutoBrake.
    const float brake = kart->velMag * -ahead;
    input->setTargetBrake(brake < 0.0f ? 0.0f : std::min(brake, S.maxAutoBrake));

    // 15. No drift against the steer.
    if (m_isDrifting && side * steer < 0.0f) m_isDrifting = false;
}
