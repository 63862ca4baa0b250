/*
 * Keeps a corner state for the car AI by comparing the road's direction at the car's node with the
 * direction to a node some links ahead. beginRacing fills the search data and starts the routine,
 * which calls check once a second. Without a current node, or when the search fails, the last
 * state stays.
 */
#include "kart/car/CarRoadCornerChecker.h"
#include "kart/car/Car.h"
#include "kart/car/CarAI.h"
#include "kart/input/CarInput.h"
#include "race/track/GameRoadPathTool.h"
#include "data/GameSettings.h"
#include <glm/geometric.hpp>

namespace {
constexpr float kCheckInterval = 1.0f;
constexpr float kMinDistance = 0.00001f;
}  // namespace

void CarRoadCornerChecker::beginRacing(Car& car) {
    // A second start would otherwise leave the earlier routine running beside the new one.
    stopUpdate(car);
    m_cornerType = eRoadCorner::None;
    const auto& settings = GameSettings::instance().race().cornerChecker;
    m_findData = {};
    // Filled once per race: a later change of driving direction or of the AI's goal is not seen
    // until the next beginRacing.
    m_findData.carSuid = car.suid();
    m_findData.linkCount = settings.nextLinkedCount;
    m_findData.roadDrivingDirection = car.roadDrivingDirection();
    m_findData.isExistCrossing = false;
    m_findData.isAddAutoSteerExceptionPath = car.ai() && car.ai()->isGoal(eCarAIGoal::Steer);
    m_coUpdate = car.startRoutine(coUpdate(engine::Ref<Car>(&car)));
}

void CarRoadCornerChecker::stopUpdate(Car& car) {
    if (m_coUpdate.isRunning()) car.stopRoutine(m_coUpdate);
    m_coUpdate = {};
}

engine::Routine CarRoadCornerChecker::coUpdate(engine::Ref<Car> car) {
    for (;;) {
        co_await engine::wait::seconds(kCheckInterval);
        Car* c = car.get();
        // The routine holds a Ref, not a plain reference, so it can end by itself once the car is
        // gone.
        if (!c) co_return;
        check(*c);
    }
}

void CarRoadCornerChecker::check(Car& car) {
    const GameRoadPathTool* road = GameRoadPathTool::instance();
    const CarInput* input = car.input();
    const GameRoadPathNode* node = road && input ? road->findNode(input->currentNodeId()) : nullptr;
    if (!node) return;
    const eRoadDrivingDirection dir = m_findData.roadDrivingDirection;
    const GameRoadPathNode* ahead = nullptr;
    // An active state can only go back to None here, so a left corner never turns directly into a
    // right one.
    if (isCorner()) {
        if (node->tryGetLinkedNext(m_findData, ahead) && ahead && !m_findData.isExistCrossing) {
            eRoadCorner side = eRoadCorner::None;
            m_dot = calcDot(*node, *ahead, dir, side);
            if (m_dot >= kEndCornerDot) m_cornerType = eRoadCorner::None;
        }
        return;
    }
    if (node->isCrossing()) {
        m_cornerType = eRoadCorner::Crossing;
        return;
    }
    if (!node->tryGetLinkedNext(m_findData, ahead) || !ahead) return;
    if (m_findData.isExistCrossing) {
        m_cornerType = eRoadCorner::Crossing;
        return;
    }
    eRoadCorner side = eRoadCorner::None;
    m_dot = calcDot(*node, *ahead, dir, side);
    if (GameSettings::instance().race().cornerChecker.thresholdDot >= m_dot) m_cornerType = side;
}

float CarRoadCornerChecker::calcDot(const GameRoadPathNode& curNode, const GameRoadPathNode& nextNode,
                                    eRoadDrivingDirection roadDrivingDirection, eRoadCorner& cornerType) {
    const engine::Vector3 delta = nextNode.position() - curNode.position();
    const float distance = glm::length(delta);
    const engine::Vector3 d = distance > kMinDistance ? delta / distance : engine::Vector3(0.0f);
    const engine::Vector3 n = curNode.getNextDir(roadDrivingDirection);
    // Heading along +z, n = (0, 0, 1), a next node towards d = (0.6, 0, 0.8) gives -0.6, so Right,
    // with a dot of 0.8. A node dead ahead gives 0 and counts as Left.
    cornerType = d.z * n.x - d.x * n.z < 0.0f ? eRoadCorner::Right : eRoadCorner::Left;
    return glm::dot(d, n);
}
