#pragma once
// The speed correction of the computer racers by the gap between a race's rank score and the
// player's car (key AIBattleRank): half-open bands [min, max) of the gap.

#include "data/Table.h"

#include "foundation/MinMax.h"

#include <cstdint>

class AIBattleRankRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_compareRankScores.min = toFloat(cells, i);
        m_compareRankScores.max = toFloat(cells, i);
        m_statsSpeedAIPercent = toFloat(cells, i) * 0.01f;
    }

    const KorvaneHelper::fMinMax& compareRankScores() const { return m_compareRankScores; }
    float statsSpeedAIPercent() const { return m_statsSpeedAIPercent; }
    // min <= gap < max: a band's upper bound belongs to the next band.
    bool isInBand(float diffRank) const { return m_compareRankScores.min <= diffRank && diffRank < m_compareRankScores.max; }

    KorvaneHelper::fMinMax m_compareRankScores;  // the band of the gap
    float m_statsSpeedAIPercent = 0.0f;          // the percent cell times 0.01

    KH_FIELDS_WITH_BASE(AIBattleRankRow, TableRow, m_compareRankScores, m_statsSpeedAIPercent)
};

class AIBattleRankTable : public Table<AIBattleRankRow> {
public:
    // The speed share of the first band, in file order, that holds the gap; 0 when none does.
    float getCorrectionSpeedPercent(int32_t diffRank) const {
        const float gap = static_cast<float>(diffRank);
        const AIBattleRankRow* row = findRowLinq([&](const AIBattleRankRow& r) { return r.isInBand(gap); });
        return row ? row->m_statsSpeedAIPercent : 0.0f;
    }
};
