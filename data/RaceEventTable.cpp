/*
 * Reads a race event's cells and serves its script ids by position.
 */
#include "data/RaceEventTable.h"

#include "foundation/Logx.h"

void RaceEventRow::parse(TableCells cells, int32_t& i) {
    TableRow::parse(cells, i);
    m_characterBigId = toInt(cells, i);
    m_characterSmallId = toInt(cells, i);
    m_characterNameId = toInt(cells, i);
    // Clearing first keeps a second parse from appending to old ids.
    m_characterScriptIds.clear();
    for (int32_t n = 0; n < 4; ++n) {
        // Each cell is read even when dropped, so later positions close up: 12, 0, 15, 0 gives 12
        // and 15, with 15 at index 1.
        const int32_t scriptId = toInt(cells, i);
        if (scriptId >= 1) m_characterScriptIds.push_back(scriptId);
    }
}

int32_t RaceEventRow::getScript(int32_t index) const {
    if (index < 0 || index >= scriptCount()) {
        KorvaneHelper::Logx::assert_(false, "Invalid getScript index {0}, race event {1}", index, m_id);
        return 0;
    }
    return m_characterScriptIds[static_cast<size_t>(index)];
}
