#pragma once
// One unbranched run of road nodes with consecutive ids. Forward runs from m_firstNodeId to
// m_lastNodeId; the direction-dependent reads swap the ends and the next and previous lists
// for Backward. A path id of 0 means none.

#include "data/RaceEnums.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class GameRoadPath {
public:
    int32_t id() const { return m_id; }
    const std::string& name() const { return m_name; }
    int32_t firstNodeId() const { return m_firstNodeId; }
    int32_t lastNodeId() const { return m_lastNodeId; }
    const std::vector<int32_t>& nextIds() const { return m_nextIds; }
    const std::vector<int32_t>& prevIds() const { return m_prevIds; }
    int32_t lane() const { return m_lane; }

    // m_lastNodeId − m_firstNodeId + 1.
    int32_t nodeCount() const { return m_lastNodeId - m_firstNodeId + 1; }
    // Above the smaller end id and not above the larger.
    bool isInNode(int32_t nodeId) const;
    void addNextId(int32_t id) { m_nextIds.push_back(id); }
    void addPrevId(int32_t id) { m_prevIds.push_back(id); }

    int32_t getFirstNodeId(eRoadDrivingDirection dir) const;
    int32_t getLastNodeId(eRoadDrivingDirection dir) const;
    // The entry `index` of the next list for the direction; 0 past its end.
    int32_t getNextId(size_t index, eRoadDrivingDirection dir) const;
    std::span<const int32_t> getNextIdEnumerator(eRoadDrivingDirection dir) const;
    std::span<const int32_t> getPrevIdEnumerator(eRoadDrivingDirection dir) const;

    int32_t m_id = 0;
    std::string m_name;
    int32_t m_firstNodeId = 0;
    int32_t m_lastNodeId = 0;
    std::vector<int32_t> m_nextIds;
    std::vector<int32_t> m_prevIds;
    int32_t m_lane = 2;

    KH_FIELDS(GameRoadPath, m_id, m_name, m_firstNodeId, m_lastNodeId, m_nextIds, m_prevIds, m_lane)
};
