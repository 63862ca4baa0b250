/*
 * Looks up a road graph's nodes and paths by id through maps that point into the graph's own
 * vectors. initialize() must run first, and again after either vector changes, or lookups miss or
 * dangle. The per-car sets of excepted path ids are separate and survive a rebuild.
 */
#include "race/track/GameRoadPaths.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>

const GameRoadPathsRacingData::RacingData* GameRoadPathsRacingData::findRacingData(int32_t carSuid) const {
    const auto it = m_racingDatas.find(carSuid);
    return it == m_racingDatas.end() ? nullptr : &it->second;
}

void GameRoadPaths::initialize() {
    m_dicNodes.clear();
    m_dicPaths.clear();
    m_dicNodes.reserve(m_nodes.size());
    // emplace keeps the first entry, so of two nodes sharing an id the later one is never found.
    for (GameRoadPathNode& node : m_nodes) {
        node.setGraph(this);
        m_dicNodes.emplace(node.m_id, &node);
    }
    // Only game paths are indexed; an id found only in m_editorPaths yields null.
    for (const GameRoadPath& path : m_gamePaths) m_dicPaths.emplace(path.m_id, &path);
}

const GameRoadPathNode* GameRoadPaths::findNode(int32_t nodeId) const {
    const auto it = m_dicNodes.find(nodeId);
    return it == m_dicNodes.end() ? nullptr : it->second;
}

const GameRoadPath* GameRoadPaths::findPath(int32_t pathId) const {
    const auto it = m_dicPaths.find(pathId);
    return it == m_dicPaths.end() ? nullptr : it->second;
}

float GameRoadPaths::lowestNodeHeight() const {
    if (m_nodes.empty()) return 0.0f;
    float lowest = std::numeric_limits<float>::max();
    for (const GameRoadPathNode& node : m_nodes) lowest = std::min(lowest, node.m_position.y);
    return lowest;
}

// No root is taken: a next node 3 away in x and 4 in z gives 25.
float GameRoadPaths::getNextNodeSqrtDistance(int32_t carSuid, int32_t curNodeId, const engine::Vector3& curPosition,
                                             eRoadDrivingDirection dir) const {
    const GameRoadPathNode* node = findNode(curNodeId);
    if (!node) return 0.0f;
    GameRoadPathNode::LinkedNodeFindData find{carSuid, 1, dir, false, false};
    const GameRoadPathNode* next = node->getLinkedNext(find);
    if (!next) return 0.0f;
    const engine::Vector3 d = next->position() - curPosition;
    return glm::dot(d, d);
}

bool GameRoadPaths::isAutoSteerExceptionPath(int32_t carSuid, int32_t pathId) const {
    if (carSuid <= 0) return false;
    // The find variant adds no entry for a car that has none, which keeps this query const.
    const GameRoadPathsRacingData::RacingData* data = m_racingData.findRacingData(carSuid);
    return data && data->autoSteerExcpetionPathIds.contains(pathId);
}

void GameRoadPaths::addAutoSteerExceptionPath(int32_t carSuid, int32_t pathId) {
    if (carSuid <= 0) return;
    m_racingData.getRacingData(carSuid).autoSteerExcpetionPathIds.insert(pathId);
}

// Ids come out ascending, in set order.
std::vector<int32_t> GameRoadPaths::getAutoSteerExceptionPath(int32_t carSuid) {
    const auto& ids = m_racingData.getRacingData(carSuid).autoSteerExcpetionPathIds;
    return {ids.begin(), ids.end()};
}
