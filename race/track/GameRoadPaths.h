#pragma once
// The nodes and paths of a road graph, found by id, and the per-car memory of the branches a
// car has put aside at forks.
//
// initialize() builds the id maps and links every node to this graph; the object must stay
// where it is from then on (it is not copied or moved after initialize).

#include "race/track/GameRoadPath.h"
#include "race/track/GameRoadPathNode.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

// The branch memory of every car of one road graph.
class GameRoadPathsRacingData {
public:
    struct RacingData {
        std::set<int32_t> autoSteerExcpetionPathIds;
    };

    // The car's entry, created empty on first use.
    RacingData& getRacingData(int32_t carSuid) { return m_racingDatas[carSuid]; }
    const RacingData* findRacingData(int32_t carSuid) const;

private:
    std::map<int32_t, RacingData> m_racingDatas;
};

class GameRoadPaths {
public:
    GameRoadPaths() = default;

    // Builds the node and path maps (from m_nodes and m_gamePaths) and links the nodes to this
    // graph.
    void initialize();

    const GameRoadPathNode* findNode(int32_t nodeId) const;
    const GameRoadPath* findPath(int32_t pathId) const;
    int32_t pathCount() const { return static_cast<int32_t>(m_gamePaths.size()); }
    float nodeDistance() const { return m_nodeDistance; }
    const std::vector<GameRoadPathNode>& nodes() const { return m_nodes; }
    const std::vector<GameRoadPath>& gamePaths() const { return m_gamePaths; }
    const std::vector<GameRoadPath>& editorPaths() const { return m_editorPaths; }
    // The lowest node height (y) of the graph; 0 for a graph without nodes.
    float lowestNodeHeight() const;

    // The squared distance from the position to the node one link ahead (branch memory not
    // written); 0 for an unknown node or when there is none ahead.
    float getNextNodeSqrtDistance(int32_t carSuid, int32_t curNodeId, const engine::Vector3& curPosition,
                                  eRoadDrivingDirection dir) const;

    // False for a suid of 0 or below.
    bool isAutoSteerExceptionPath(int32_t carSuid, int32_t pathId) const;
    // Nothing for a suid of 0 or below.
    void addAutoSteerExceptionPath(int32_t carSuid, int32_t pathId);
    std::vector<int32_t> getAutoSteerExceptionPath(int32_t carSuid);
    GameRoadPathsRacingData& racingData() { return m_racingData; }

    std::vector<GameRoadPathNode> m_nodes;
    std::vector<GameRoadPath> m_editorPaths;
    std::vector<GameRoadPath> m_gamePaths;
    float m_nodeDistance = 0.0f;

    KH_FIELDS(GameRoadPaths, m_nodes, m_editorPaths, m_gamePaths, m_nodeDistance)

private:
    std::unordered_map<int32_t, GameRoadPathNode*> m_dicNodes;
    std::unordered_map<int32_t, const GameRoadPath*> m_dicPaths;
    GameRoadPathsRacingData m_racingData;
};
