#pragma once
// The story events shown around a race (key RaceEvent), read by the race's m_raceEventId.

#include "data/Table.h"

#include <cstdint>
#include <vector>

class RaceEventRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override;

    int32_t characterBigId() const { return m_characterBigId; }
    int32_t characterSmallId() const { return m_characterSmallId; }
    int32_t characterNameId() const { return m_characterNameId; }

    // The number of script string ids (0 to 4).
    int32_t scriptCount() const { return static_cast<int32_t>(m_characterScriptIds.size()); }
    // The script string id at that position; an index outside the list logs and gives 0.
    int32_t getScript(int32_t index) const;

    int32_t m_characterBigId = 0;
    int32_t m_characterSmallId = 0;
    int32_t m_characterNameId = 0;              // string id
    std::vector<int32_t> m_characterScriptIds;  // four cells, kept in cell order when 1 or more

    KH_FIELDS_WITH_BASE(RaceEventRow, TableRow, m_characterBigId, m_characterSmallId, m_characterNameId,
                        m_characterScriptIds)
};

class RaceEventTable : public Table<RaceEventRow> {};
