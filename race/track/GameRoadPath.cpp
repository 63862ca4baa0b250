/*
 * Answers membership, end and neighbour queries for one run of nodes, serving Backward from the
 * same stored ends and lists with their roles exchanged, so both directions need just one record.
 */
#include "race/track/GameRoadPath.h"

#include <algorithm>

bool GameRoadPath::isInNode(int32_t nodeId) const {
    // The ends are sorted first, so their stored order does not matter: for ends 10 and 20, node
    // 10 is outside while 11 and 20 are inside.
    const int32_t low = std::min(m_firstNodeId, m_lastNodeId);
    const int32_t high = std::max(m_firstNodeId, m_lastNodeId);
    return nodeId > low && nodeId <= high;
}

int32_t GameRoadPath::getFirstNodeId(eRoadDrivingDirection dir) const {
    return dir == eRoadDrivingDirection::Backward ? m_lastNodeId : m_firstNodeId;
}

int32_t GameRoadPath::getLastNodeId(eRoadDrivingDirection dir) const {
    return dir == eRoadDrivingDirection::Backward ? m_firstNodeId : m_lastNodeId;
}

int32_t GameRoadPath::getNextId(size_t index, eRoadDrivingDirection dir) const {
    const std::span<const int32_t> ids = getNextIdEnumerator(dir);
    return index < ids.size() ? ids[index] : 0;
}

std::span<const int32_t> GameRoadPath::getNextIdEnumerator(eRoadDrivingDirection dir) const {
    return dir == eRoadDrivingDirection::Backward ? m_prevIds : m_nextIds;
}

std::span<const int32_t> GameRoadPath::getPrevIdEnumerator(eRoadDrivingDirection dir) const {
    return dir == eRoadDrivingDirection::Backward ? m_nextIds : m_prevIds;
}
