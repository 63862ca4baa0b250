/*
 * Chooses and attaches the input component for a car, then runs its step each frame. The racing
 * type decides whether updateRacing or updateFinish sets the targets, and feedKart follows either
 * one. Road tracking keeps the last node found and a count tied to it, which the subclasses'
 * steering and lane code build on. A car must be set through initialize before tracking can do
 * anything.
 */
#include "kart/input/CarInput.h"
#include "kart/input/EnemyCarInput.h"
#include "kart/input/NormalBotInput.h"
#include "kart/input/PlayerCarInput.h"
#include "kart/input/PlayerCarInputMulti.h"
#include "kart/car/Car.h"
#include "race/track/GameRoadPathNode.h"
#include "race/track/GameRoadPathTool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "foundation/Logx.h"

using KorvaneHelper::Logx;

CarInput* CarInput::create(Car& car, const CarData* data, bool others) {
    engine::GameObject* go = car.gameObject();
    CarInput* input = nullptr;
    switch (car.entityType()) {
        case eEntity::NormalBot:
            input = go->addComponent<NormalBotInput>();
            break;
        case eEntity::RacingCar:
            // Tested before isPlayer, so a car created with others set gets the remote input
            // whatever its player flag says.
            if (others) {
                input = go->addComponent<PlayerCarInputMulti>();
            } else if (car.isPlayer()) {
                input = go->addComponent<PlayerCarInput>();
            } else {
                input = go->addComponent<EnemyCarInput>();
            }
            break;
        default:
            return nullptr;
    }
    input->initialize(data, car);
    return input;
}

Car* CarInput::car() const { return m_car.get(); }

// Gives 0 while no node has been found yet.
int32_t CarInput::currentNodeId() const { return m_currentNode ? m_currentNode->id() : 0; }

void CarInput::initialize(const CarData* data, Car& car) {
    (void)data;
    m_car = &car;
    m_racingType = eRacingType::None;
}

void CarInput::updateInput() {
    switch (m_racingType) {
        case eRacingType::Racing:
            updateRacing();
            feedKart();
            break;
        case eRacingType::Finish:
            updateFinish();
            feedKart();
            break;
        case eRacingType::None:
            break;
    }
}

void CarInput::updateRacing() { setCurrentNode(); }

void CarInput::updateFinish() {
    // These targets are written again on every finish frame, so a value set from outside through
    // setTargetSteer or setTargetBrake does not last.
    drifting = true;
    boosting = false;
    targetSteer = 0.0f;
    targetAccel = 0.0f;
    targetBrake = 1.0f;
}

void CarInput::setCurrentNode() {
    GameRoadPathTool* road = GameRoadPathTool::instance();
    Car* car = m_car.get();
    // Leaves the found flag, the node and the count as they were.
    if (!road || !car) return;
    // Computer-driven cars skip the branches their walks put aside; so does the player's car
    // while a Steer goal drives it. A hand-driven player's car searches every branch.
    const CarAI* ai = car->ai();
    const bool isBranchCheck = !car->isPlayer() || (ai && ai->isGoal(eCarAIGoal::Steer));
    const GameRoadPathNode* node = road->findNode(transform()->position(), car->suid(), isBranchCheck);
    // The flag tells about this search only. When it fails, m_currentNode keeps the last node
    // found, so callers that need a fresh position must check isFindCurrentNode as well.
    m_isFindCurrentNode = node != nullptr;
    if (!node) return;
    // Compares ids so that the count to the finish is worked out only when the car enters another
    // node, not on each frame.
    if (!m_currentNode || node->id() != m_currentNode->id()) {
        m_lastNodeCount = road->getLastNodeCount(node->id(), car->roadDrivingDirection());
        m_currentNode = node;
    }
}

bool CarInput::getCurrentNodeTransform(engine::Vector3& position, engine::Vector3& dir) const {
    const Car* car = m_car.get();
    if (!m_currentNode || !car) {
        position = engine::Vector3(0.0f);
        dir = engine::Vector3(0.0f);
        return false;
    }
    m_currentNode->getTransform(car->lanePosition(), car->roadDrivingDirection(), position, dir);
    return true;
}

void CarInput::resetCurrentNodeId(int32_t nodeId) {
    GameRoadPathTool* road = GameRoadPathTool::instance();
    // A missing road graph is handled like an unknown id.
    const GameRoadPathNode* node = road ? road->findNode(nodeId) : nullptr;
    if (!node) {
        Logx::warn("CarInput.resetCurrentNodeId: no node {0}; the current node stays", nodeId);
        return;
    }
    // The count is next refreshed when setCurrentNode finds a node with a different id.
    m_currentNode = node;
}
