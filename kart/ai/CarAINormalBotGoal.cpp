/*
 * Drives a traffic car with two independent jobs in each physics step: steering towards a point on
 * the road ahead, and changing lane at random once a cool time has run out. The lane change only
 * sets the bot's lane number, while steering aims by the car's lane position.
 */
#include "kart/ai/CarAINormalBotGoal.h"
#include "kart/car/NormalBot.h"
#include "kart/input/CarInput.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRoadPathNode.h"
#include "data/GameSettings.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdio>

namespace {
const auto& botSettings() { return GameSettings::instance().carAI().goal.normalBot; }
}  // namespace

void CarAINormalBotGoal::initialize(Car* car, const KorvaneHelper::Args& args) {
    CarAIGoal::initialize(car, args);
    setChangeLaneCoolTime();
}

void CarAINormalBotGoal::setChangeLaneCoolTime() { m_changeLaneCoolTime = botSettings().changeLaneCoolTime.value(); }

void CarAINormalBotGoal::fixedUpdate() {
    updateSteer();
    updateChangeLane();
}

void CarAINormalBotGoal::updateSteer() {
    Car* car = m_car;
    if (!car) return;
    const GameRoadPathNode* node = getNextNode(car, botSettings().nextNodeOffset);
    if (!node) return;
    DrovaneKartPhysics::Kart* kart = car->kart();
    CarInput* input = car->input();
    if (!kart || !kart->rotator || !input) return;
    const engine::Vector3 target = node->getPosition(car->lanePosition(), car->roadDrivingDirection());
    engine::Vector3 d = target - car->transform()->position();
    const float length = glm::length(d);
    // A target practically on top of the car gives a zero direction instead of a division by
    // almost zero.
    d = length < 0.00001f ? engine::Vector3(0.0f) : d / length;
    const float side = glm::dot(d, kart->rotator->right());
    float steer = 0.0f;
    // With the target in front, the steer grows with the sideways share of the direction: 30
    // degrees to the right gives a side of 0.5, which is then scaled by steerForce. Beside or
    // behind, side shrinks again as the target moves further back, so full lock is used instead.
    if (glm::dot(d, kart->rotator->forward()) > 0.0f) {
        steer = side * botSettings().steerForce;
    } else {
        steer = side >= 0.0f ? 1.0f : -1.0f;
    }
    m_targetSteer = steer;
    input->setTargetSteer(steer);
}

void CarAINormalBotGoal::updateChangeLane() {
    if (m_changeLaneCoolTime > 0.0f) {
        m_changeLaneCoolTime -= engine::Time::fixedDeltaTime();
        return;
    }
    auto* bot = dynamic_cast<NormalBot*>(m_car);
    const CarInput* input = m_car ? m_car->input() : nullptr;
    const GameRoadPathNode* node = input ? input->currentNode() : nullptr;
    if (!bot || !node) return;
    const int32_t lane = bot->lane();
    // The limits can turn a draw into no move: in lane 3 of 3, a draw of 1 gives min(4, 3) = 3.
    // The cool time restarts all the same. It does not restart when the bot or its node is
    // missing, so that case is tried again on the next step.
    const int32_t next = engine::Random::range(0, 2) == 1 ? std::min(lane + 1, node->maxLane()) : std::max(lane - 1, 1);
    bot->setLane(next);
    setChangeLaneCoolTime();
}

std::string CarAINormalBotGoal::toString() const {
    char text[64];
    std::snprintf(text, sizeof(text), "steer %g coolTime %g", static_cast<double>(m_targetSteer),
                  static_cast<double>(m_changeLaneCoolTime));
    return text;
}
