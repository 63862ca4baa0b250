/*
 * Derives directions, sideways offsets and lanes from the positions of a node's neighbours, which
 * it looks up by id through the graph. A walk repeats single steps through getNextOrPrev, which
 * follows a lone link directly and draws at random where several links remain. When the walk asks
 * for it, a step also reads and writes the car's put-aside paths held by the graph, so one walk
 * changes what later walks of that car may pick. The caller's find data carries the direction and
 * the crossing flag from step to step.
 */
#include "race/track/GameRoadPathNode.h"

#include "race/track/GameRoadPaths.h"

#include "data/GameSettings.h"

#include "engine/core/Random.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace {

constexpr float kMinLength = 1e-5f;
const engine::Vector3 kUp(0.0f, 1.0f, 0.0f);

// The unit vector from `from` to `to`; zero for a length of kMinLength or less.
engine::Vector3 unitTowards(const engine::Vector3& from, const engine::Vector3& to) {
    const engine::Vector3 d = to - from;
    const float length = glm::length(d);
    // Coincident points would otherwise divide by zero and carry NaN into the offsets and lanes
    // computed from the direction.
    if (length <= kMinLength) return engine::Vector3(0.0f);
    return d / length;
}

}  // namespace

std::span<const int32_t> GameRoadPathNode::getNextIds(eRoadDrivingDirection dir) const {
    return dir == eRoadDrivingDirection::Backward ? m_prevIds : m_nextIds;
}

std::span<const int32_t> GameRoadPathNode::getPrevIds(eRoadDrivingDirection dir) const {
    return dir == eRoadDrivingDirection::Backward ? m_nextIds : m_prevIds;
}

const GameRoadPathNode* GameRoadPathNode::findLinked(int32_t nodeId) const {
    return m_paths ? m_paths->findNode(nodeId) : nullptr;
}

engine::Vector3 GameRoadPathNode::directionAlong(std::span<const int32_t> towards, std::span<const int32_t> away) const {
    if (towards.size() == 1) {
        const GameRoadPathNode* node = findLinked(towards[0]);
        return node ? unitTowards(m_position, node->m_position) : engine::Vector3(0.0f);
    }
    // Reached when the road ahead forks or ends: the direction then continues that of the link
    // behind. A lone id in `towards` that resolves to no node gives zero above and does not fall
    // back to this.
    if (away.size() == 1) {
        const GameRoadPathNode* node = findLinked(away[0]);
        return node ? unitTowards(node->m_position, m_position) : engine::Vector3(0.0f);
    }
    return engine::Vector3(0.0f);
}

engine::Vector3 GameRoadPathNode::getNextDir(eRoadDrivingDirection dir) const {
    return directionAlong(getNextIds(dir), getPrevIds(dir));
}

engine::Vector3 GameRoadPathNode::getPrevDir(eRoadDrivingDirection dir) const {
    return directionAlong(getPrevIds(dir), getNextIds(dir));
}

engine::Vector3 GameRoadPathNode::getRightDir(eRoadDrivingDirection dir) const {
    // For travel along +Z, cross((0,1,0), (0,0,1)) is (1,0,0), so right is +X. On a slope the
    // result is horizontal and shorter than 1.
    return glm::cross(kUp, getNextDir(dir));
}

engine::Vector3 GameRoadPathNode::getLeftDir(eRoadDrivingDirection dir) const {
    return glm::cross(getNextDir(dir), kUp);
}

engine::Vector3 GameRoadPathNode::getPosition(float lanePosition, eRoadDrivingDirection dir) const {
    // A positive lane position moves to the right of travel. Where the direction is zero, the
    // result is the centre position whatever the lane position.
    return m_position + glm::cross(kUp, getNextDir(dir)) * lanePosition;
}

void GameRoadPathNode::getTransform(float lanePosition, eRoadDrivingDirection dir, engine::Vector3& position,
                                    engine::Vector3& nextDir) const {
    nextDir = getNextDir(dir);
    position = m_position + glm::cross(kUp, nextDir) * lanePosition + engine::Vector3(0.0f, 1.0f, 0.0f);
}

int32_t GameRoadPathNode::findLane(const engine::Vector3& targetPosition, eRoadDrivingDirection dir) const {
    const engine::Vector3 d = unitTowards(m_position, targetPosition);
    const engine::Vector3 n = getNextDir(dir);
    // The dot product of two unit vectors is the cosine between them, so a point almost straight
    // ahead or behind reaches the threshold and counts as lane 0.
    if (std::fabs(glm::dot(d, n)) >= GameSettings::instance().race().road.lane0Radian) return 0;
    const bool isRight = d.x * n.z - d.z * n.x > 0.0f;
    // Lane numbers stay with the road, not with the direction of travel. With the road along +Z, a
    // point at +X is right of Forward travel and gets 2; Backward it is on the left and gets 2
    // again.
    if (dir == eRoadDrivingDirection::Backward) return isRight ? 1 : 2;
    return isRight ? 2 : 1;
}

const GameRoadPathNode* GameRoadPathNode::getNextOrPrev(LinkedNodeFindData& findData,
                                                        std::span<const int32_t> nodeIds) const {
    if (nodeIds.empty()) return nullptr;
    // A lone link is followed even if its path is put aside, and it leaves the crossing flag as it
    // was.
    if (nodeIds.size() == 1) return findLinked(nodeIds[0]);

    findData.isExistCrossing = true;
    if (!m_paths) return nullptr;
    const bool isMemory = findData.isAddAutoSteerExceptionPath;
    const int32_t suid = findData.carSuid;

    // Forks have two or three branches; a small fixed buffer keeps the step free of allocation.
    constexpr size_t kMaxCandidates = 8;
    const GameRoadPathNode* candidates[kMaxCandidates];
    size_t count = 0;
    for (const int32_t id : nodeIds) {
        const GameRoadPathNode* node = findLinked(id);
        if (!node) continue;
        // Put-aside branches drop out before the draw. If that leaves no candidate, the step
        // returns null although the road goes on.
        if (isMemory && m_paths->isAutoSteerExceptionPath(suid, node->m_pathId)) continue;
        if (count < kMaxCandidates) candidates[count++] = node;
    }
    if (count == 0) return nullptr;

    size_t chosenIndex = 0;
    if (count >= 2) {
        // The upper bound must be exclusive: with 3 candidates a draw of 3 would read an unfilled
        // entry.
        chosenIndex = static_cast<size_t>(engine::Random::range(0, static_cast<int32_t>(count)));
        if (isMemory) {
            for (size_t i = 0; i < count; ++i) {
                if (i != chosenIndex) m_paths->addAutoSteerExceptionPath(suid, candidates[i]->m_pathId);
            }
        }
    }
    const GameRoadPathNode* chosen = candidates[chosenIndex];
    if (chosen->m_pathId == m_pathId || !isMemory) return chosen;

    // Entering another path: remember the paths around its entry. The starting node's own
    // path is neither remembered nor followed further at any level, and the path being entered
    // is never remembered: the car is about to drive it.
    const eRoadDrivingDirection dir = findData.roadDrivingDirection;
    const int32_t entered = chosen->m_pathId;
    const GameRoadPath* chosenPath = m_paths->findPath(entered);
    if (!chosenPath) return chosen;
    const auto remember = [&](int32_t pathId) {
        if (pathId != entered) m_paths->addAutoSteerExceptionPath(suid, pathId);
    };
    // Goes two levels back from the entered path and one forward again. Entering path 5 from path
    // 1, with 1 and 4 before 5, 3 before 4, and 4 and 6 after 3: 1 is skipped, then 4, 3 and 6 are
    // put aside.
    for (const int32_t p1 : chosenPath->getPrevIdEnumerator(dir)) {
        if (p1 == m_pathId) continue;
        remember(p1);
        const GameRoadPath* path1 = m_paths->findPath(p1);
        if (!path1) continue;
        for (const int32_t p2 : path1->getPrevIdEnumerator(dir)) {
            if (p2 == m_pathId) continue;
            remember(p2);
            const GameRoadPath* path2 = m_paths->findPath(p2);
            if (!path2) continue;
            for (const int32_t p3 : path2->getNextIdEnumerator(dir)) {
                if (p3 == m_pathId) continue;
                remember(p3);
            }
        }
    }
    return chosen;
}

const GameRoadPathNode* GameRoadPathNode::getNext(LinkedNodeFindData& findData) const {
    return getNextOrPrev(findData, getNextIds(findData.roadDrivingDirection));
}

const GameRoadPathNode* GameRoadPathNode::getPrev(LinkedNodeFindData& findData) const {
    return getNextOrPrev(findData, getPrevIds(findData.roadDrivingDirection));
}

const GameRoadPathNode* GameRoadPathNode::getLinkedNext(LinkedNodeFindData& findData) const {
    findData.isExistCrossing = false;
    const GameRoadPathNode* node = this;
    // The steps only raise the crossing flag, so a fork met early stays recorded even when a later
    // step finds nothing and ends the loop.
    for (int32_t i = 0; i < findData.linkCount && node; ++i) node = node->getNext(findData);
    return node;
}

const GameRoadPathNode* GameRoadPathNode::getLinkedPrev(LinkedNodeFindData& findData) const {
    findData.isExistCrossing = false;
    const GameRoadPathNode* node = this;
    for (int32_t i = 0; i < findData.linkCount && node; ++i) node = node->getPrev(findData);
    return node;
}

bool GameRoadPathNode::tryGetLinkedNext(LinkedNodeFindData& findData, const GameRoadPathNode*& nextNode) const {
    nextNode = getLinkedNext(findData);
    return nextNode != nullptr;
}
