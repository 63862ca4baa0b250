#include "race/sim/harness/RaceHarnessObstacles.h"

#include "race/track/GameRaceObjectBase.h"
#include "race/track/GameRoadHelper.h"
#include "race/track/GameRoadPathTool.h"

#include "data/GameTableHelper.h"
#include "data/RaceObjectTable.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/RigidBody.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

using engine::Vector3;

namespace {
constexpr int32_t kObstacleRowId = 1;
}  // namespace

// One obstacle box: its lane data for the car AI and its contacts for the count.
class RaceHarnessObstacle final : public engine::Component, public engine::PhysicsListener, public GameRaceObjectBase {
public:
    RaceHarnessObstacles* owner = nullptr;

    Vector3 raceObjectPosition() const override { return transform()->position(); }

    void onContactBegin(const engine::Contact& contact) override {
        if (owner && contact.other && contact.other->body) owner->onHit(contact.other->body.get());
    }
};

int32_t RaceHarnessObstacles::place(GameRoadPathTool& road, eRoadDrivingDirection dir, int32_t count) {
    const GameRoadPathNode* start = road.getStartNode(dir);
    const GameRoadPathNode* finish = road.getFinishNode(dir);
    if (count <= 0 || !start || !finish) return 0;

    // The route, the first branch at each fork, until the finish (or a node seen twice).
    std::vector<const GameRoadPathNode*> route{start};
    for (size_t guard = 0; route.back() != finish && guard < road.roadPaths().nodes().size(); ++guard) {
        const auto next = route.back()->getNextIds(dir);
        const GameRoadPathNode* node = next.empty() ? nullptr : road.findNode(next[0]);
        if (!node || node == start) break;
        route.push_back(node);
    }
    if (route.back() != finish) return 0;

    // Nodes with straight road and no fork for kStraightNodes on either side.
    const auto n = static_cast<int32_t>(route.size());
    std::vector<int32_t> candidates;
    for (int32_t i = kStartRoom; i + kFinishRoom < n; ++i) {
        if (i - kStraightNodes < 0 || i + kStraightNodes >= n) continue;
        const Vector3 along = route[static_cast<size_t>(i)]->getNextDir(dir);
        bool straight = true;
        for (int32_t j = i - kStraightNodes; j <= i + kStraightNodes && straight; ++j) {
            const GameRoadPathNode* node = route[static_cast<size_t>(j)];
            straight = !node->isCrossing() && glm::dot(node->getNextDir(dir), along) > 0.999f;
        }
        // Where the road graph's grid, asked for either lane, names another path (beside a fork's
        // branches), the object's lane data would belong to that path: no obstacle there.
        const GameRoadPathNode* node = route[static_cast<size_t>(i)];
        for (const float side : {kLaneOffset, -kLaneOffset}) {
            const GameRoadPathNode* found = straight ? road.findNode(node->getPosition(side, dir), -1, false) : nullptr;
            straight = found && found->pathId() == node->pathId();
        }
        if (straight) candidates.push_back(i);
    }
    if (candidates.empty()) return 0;

    // Spread over the route, at least kMinSpacing nodes apart: the first candidate, then each
    // one far enough past the one before.
    const int32_t spacing = std::max(kMinSpacing, (n - kStartRoom - kFinishRoom) / std::max(count, 1));
    std::vector<int32_t> chosen;
    for (const int32_t i : candidates) {
        if (static_cast<int32_t>(chosen.size()) >= count) break;
        if (chosen.empty() || i - chosen.back() >= spacing) chosen.push_back(i);
    }

    const auto* table = GameTableHelper::instance()->getTable<RaceObjectTable>(eTable::RaceObject);
    const RaceObjectRow* row = table && table->existRow(kObstacleRowId) ? table->getRow(kObstacleRowId) : nullptr;
    const int32_t type = static_cast<int32_t>(row ? row->objectType() : eRaceObjectType::Obstacle);
    const auto placed = static_cast<int32_t>(chosen.size());
    for (int32_t k = 0; k < placed; ++k) {
        const GameRoadPathNode* node = route[static_cast<size_t>(chosen[static_cast<size_t>(k)])];
        const float lane = (k % 2 == 0 ? 1.0f : -1.0f) * kLaneOffset;
        const Vector3 forward = node->getNextDir(dir);
        const Vector3 position = node->getPosition(lane, dir) + Vector3(0.0f, kHeight * 0.5f, 0.0f);

        engine::GameObject* object = engine::GameObject::create("RaceObstacle");
        object->setTag("RaceObject");
        object->transform()->setPositionAndRotation(position, engine::Facing(forward, Vector3(0.0f, 1.0f, 0.0f)));
        auto* box = object->addComponent<engine::BoxCollider>();
        box->setSize({kWidth, kHeight, kDepth});
        auto* obstacle = object->addComponent<RaceHarnessObstacle>();
        obstacle->owner = this;
        obstacle->m_objectType = type;

        // Lane data as a track object takes them: its node, the nodes left, the lane position on
        // that node and the band of its box across the road.
        const GameRoadPathNode* at = node;
        obstacle->m_nodeId = at->id();
        obstacle->m_lastNodeCount = road.getLastNodeCount(at->id(), dir);
        GameRoadPathNode::LinkedNodeFindData find{0, 1, dir, false, false};
        const GameRoadPathNode* next = at->getLinkedNext(find);
        obstacle->m_lanePosition = next ? GameRoadHelper::calcLanePosition(at->position(), next->position(), position) : lane;
        Vector3 right = at->getRightDir(dir);
        const float rightLength = glm::length(right);
        right = rightLength > 0.00001f ? right / rightLength : Vector3(0.0f);
        const Vector3 f = object->transform()->forward();
        const Vector3 rt = object->transform()->right();
        const float halfDiagonal = std::sqrt(kWidth * kWidth * 0.25f + kDepth * kDepth * 0.25f);
        const float m = halfDiagonal * std::max(std::fabs(glm::dot(f, right)), std::fabs(glm::dot(rt, right)));
        obstacle->m_laneRange = {obstacle->m_lanePosition - m, obstacle->m_lanePosition + m};
        obstacle->m_isOn = true;
        road.raceObjectSpace().addRaceObject(obstacle);
        m_obstacles.push_back(obstacle);
    }
    return placed;
}

void RaceHarnessObstacles::watch(const engine::RigidBody* body) {
    if (body && hits(body) == 0) m_hits.emplace_back(body, 0);
}

void RaceHarnessObstacles::onHit(const engine::RigidBody* body) {
    for (auto& [watched, count] : m_hits) {
        if (watched == body) ++count;
    }
}

int32_t RaceHarnessObstacles::hits(const engine::RigidBody* body) const {
    for (const auto& [watched, count] : m_hits) {
        if (watched == body) return count;
    }
    return 0;
}

int32_t RaceHarnessObstacles::totalHits() const {
    int32_t total = 0;
    for (const auto& entry : m_hits) total += entry.second;
    return total;
}
