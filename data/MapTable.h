#pragma once
// The maps (key Map), read by row id: the race scene and the road-path files of each
// direction.

#include "data/RaceEnums.h"
#include "data/Table.h"

#include <cstdint>

class MapRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_sceneId = toInt(cells, i);
        m_forwardRoadPathId = toInt(cells, i);
        m_backwardRoadPathId = toInt(cells, i);
    }

    int32_t sceneId() const { return m_sceneId; }
    int32_t forwardRoadPathId() const { return m_forwardRoadPathId; }
    int32_t backwardRoadPathId() const { return m_backwardRoadPathId; }

    // The backward road path for Backward, the forward one for every other value.
    int32_t getRoadPathId(eRoadDrivingDirection roadDrivingDirection) const {
        return roadDrivingDirection == eRoadDrivingDirection::Backward ? m_backwardRoadPathId : m_forwardRoadPathId;
    }

    int32_t m_sceneId = 0;  // resource id of the race scene
    int32_t m_forwardRoadPathId = 0;
    int32_t m_backwardRoadPathId = 0;

    KH_FIELDS_WITH_BASE(MapRow, TableRow, m_sceneId, m_forwardRoadPathId, m_backwardRoadPathId)
};

class MapTable : public Table<MapRow> {};
