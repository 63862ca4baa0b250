#pragma once
// Lane changes of the computer racers (key AIBattleLane); only the row with id 1 is read.

#include "data/Table.h"

#include "foundation/MinMax.h"
#include "foundation/ProbabilityHelper.h"

#include <cstdint>

class AIBattleLaneRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_changePercentage = toFloat(cells, i);
        m_changeWaitTime.min = toFloat(cells, i);
        m_changeWaitTime.max = toFloat(cells, i);
        m_noChangeEndLength = toFloat(cells, i);
    }

    const KorvaneHelper::fMinMax& changeWaitTime() const { return m_changeWaitTime; }
    // The chance test of a due lane change.
    bool isInChangePercentage() const { return KorvaneHelper::ProbabilityHelper::isIn(m_changePercentage); }
    float getNoChangeEndLength() const { return m_noChangeEndLength; }

    float m_changePercentage = 0.0f;         // 0 to 1
    KorvaneHelper::fMinMax m_changeWaitTime;  // seconds between lane-change checks
    float m_noChangeEndLength = 0.0f;        // no change once the road left is shorter

    KH_FIELDS_WITH_BASE(AIBattleLaneRow, TableRow, m_changePercentage, m_changeWaitTime, m_noChangeEndLength)
};

class AIBattleLaneTable : public Table<AIBattleLaneRow> {
public:
    // A draw of row 1's wait range, the seconds before the next lane-change check; 0 without
    // the row (logged by getRow).
    float getChangeWaitTime() const {
        const AIBattleLaneRow* row = getRow(1);
        return row ? row->m_changeWaitTime.value() : 0.0f;
    }
    // Row 1's chance test; false without the row.
    bool isEnableChange() const {
        const AIBattleLaneRow* row = getRow(1);
        return row && row->isInChangePercentage();
    }
};
