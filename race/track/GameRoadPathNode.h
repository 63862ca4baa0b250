#pragma once
// One node of the road graph: a point on the road's centre line with its half width, lane
// count and links. The walks (one or more links ahead or back, with a random choice at forks
// and the car's memory of branches not taken) and the lane of a point beside the node.
//
//   GameRoadPathNode::LinkedNodeFindData find{carSuid, 6, eRoadDrivingDirection::Forward};
//   const GameRoadPathNode* ahead = node->getLinkedNext(find);   // null past the road's end
//
// A node resolves ids through the graph it belongs to (GameRoadPaths::initialize sets it);
// a node outside a graph finds no neighbours.

#include "data/RaceEnums.h"

#include "foundation/Fields.h"
#include "foundation/MinMax.h"

#include "engine/core/Types.h"

#include <cstdint>
#include <span>
#include <vector>

class GameRoadPaths;

class GameRoadPathNode {
public:
    // The record of one walk; see the fields.
    struct LinkedNodeFindData {
        // The car the walk runs for; 0 or below: no car (branch memory neither read nor written).
        int32_t carSuid = 0;
        // Links to walk.
        int32_t linkCount = 0;
        eRoadDrivingDirection roadDrivingDirection = eRoadDrivingDirection::Forward;
        // Out: the walk met a fork (a list of two or more ids).
        bool isExistCrossing = false;
        // Skip the branches the car has put aside and remember the ones not taken.
        bool isAddAutoSteerExceptionPath = false;
    };

    const engine::Vector3& position() const { return m_position; }
    int32_t id() const { return m_id; }
    float halfWidth() const { return m_halfWidth; }
    int32_t pathId() const { return m_pathId; }
    int32_t maxLane() const { return m_maxLane; }
    const std::vector<int32_t>& nextIds() const { return m_nextIds; }
    const std::vector<int32_t>& prevIds() const { return m_prevIds; }

    // Two or more next ids or two or more previous ids, whatever the direction.
    bool isCrossing() const { return m_nextIds.size() >= 2 || m_prevIds.size() >= 2; }
    void addNextId(int32_t id) { m_nextIds.push_back(id); }
    void addPrevId(int32_t id) { m_prevIds.push_back(id); }
    std::span<const int32_t> getNextIds(eRoadDrivingDirection dir) const;
    std::span<const int32_t> getPrevIds(eRoadDrivingDirection dir) const;

    // The unit direction of travel: towards the single next node, else away from the single
    // previous node, else (or for a length of 1e-5 or less) zero. It follows the slope.
    engine::Vector3 getNextDir(eRoadDrivingDirection dir) const;
    // The mirror: towards the single previous node, else away from the single next node.
    engine::Vector3 getPrevDir(eRoadDrivingDirection dir) const;
    // cross(up, next direction) and cross(next direction, up); not normalised again.
    engine::Vector3 getRightDir(eRoadDrivingDirection dir) const;
    engine::Vector3 getLeftDir(eRoadDrivingDirection dir) const;
    // The node's position moved sideways by the lane position.
    engine::Vector3 getPosition(float lanePosition, eRoadDrivingDirection dir) const;
    // The point on the lane raised by 1, and the next direction.
    void getTransform(float lanePosition, eRoadDrivingDirection dir, engine::Vector3& position,
                      engine::Vector3& nextDir) const;
    // (−half width, +half width).
    KorvaneHelper::fMinMax getWidthRange() const { return {-m_halfWidth, m_halfWidth}; }

    // The lane (0, 1 or 2) of a point beside the node.
    int32_t findLane(const engine::Vector3& targetPosition, eRoadDrivingDirection dir) const;

    // One step through a list of candidate ids (null for none).
    const GameRoadPathNode* getNextOrPrev(LinkedNodeFindData& findData, std::span<const int32_t> nodeIds) const;
    // One step through the next or previous ids for the walk's direction; isExistCrossing is
    // not reset.
    const GameRoadPathNode* getNext(LinkedNodeFindData& findData) const;
    const GameRoadPathNode* getPrev(LinkedNodeFindData& findData) const;
    // linkCount steps (isExistCrossing reset first); null when a step finds nothing; this node
    // for a linkCount of 0 or below.
    const GameRoadPathNode* getLinkedNext(LinkedNodeFindData& findData) const;
    const GameRoadPathNode* getLinkedPrev(LinkedNodeFindData& findData) const;
    bool tryGetLinkedNext(LinkedNodeFindData& findData, const GameRoadPathNode*& nextNode) const;

    // The graph whose ids the node's lists name (set by GameRoadPaths::initialize).
    void setGraph(GameRoadPaths* paths) { m_paths = paths; }
    GameRoadPaths* graph() const { return m_paths; }

    engine::Vector3 m_position{0.0f};
    int32_t m_id = 0;
    float m_halfWidth = 0.0f;
    std::vector<int32_t> m_nextIds;
    std::vector<int32_t> m_prevIds;
    int32_t m_pathId = 0;
    int32_t m_maxLane = 2;

    KH_FIELDS(GameRoadPathNode, m_position, m_id, m_halfWidth, m_nextIds, m_prevIds, m_pathId, m_maxLane)

private:
    const GameRoadPathNode* findLinked(int32_t nodeId) const;
    // Towards the single node of `towards`, else away from the single node of `away`, else zero.
    engine::Vector3 directionAlong(std::span<const int32_t> towards, std::span<const int32_t> away) const;

    GameRoadPaths* m_paths = nullptr;
};
