#pragma once
// The gold shares by finishing rank (key RaceGoldRewardRate): the ranking share and the start
// share of a race's finish gold.

#include "data/RaceEnums.h"
#include "data/Table.h"

#include <cmath>
#include <cstdint>
#include <limits>

class RaceGoldRewardRateRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_rank = toInt(cells, i);
        m_goldPercent = toFloat(cells, i);
        m_startPerfect = toFloat(cells, i);
        m_startGood = toFloat(cells, i);
        m_startMiss = toFloat(cells, i);
    }

    int32_t rank() const { return m_rank; }

    // m_goldPercent × gold in single precision, truncated toward 0.
    int32_t getRace(int32_t gold) const { return share(m_goldPercent, gold); }
    // The start result's share × gold, truncated the same way; 0 for a value outside Miss,
    // Good and Perfect.
    int32_t getStart(int32_t gold, eStartRpmResult startRpmResult) const {
        switch (startRpmResult) {
            case eStartRpmResult::Miss: return share(m_startMiss, gold);
            case eStartRpmResult::Good: return share(m_startGood, gold);
            case eStartRpmResult::Perfect: return share(m_startPerfect, gold);
        }
        return 0;
    }

    int32_t m_rank = 0;
    float m_goldPercent = 0.0f;
    float m_startPerfect = 0.0f;
    float m_startGood = 0.0f;
    float m_startMiss = 0.0f;

    KH_FIELDS_WITH_BASE(RaceGoldRewardRateRow, TableRow, m_rank, m_goldPercent, m_startPerfect, m_startGood, m_startMiss)

private:
    // The product truncated toward 0, held to the int range (a NaN gives 0).
    static int32_t share(float rate, int32_t gold) {
        const float value = std::trunc(rate * static_cast<float>(gold));
        if (!(value == value)) return 0;
        if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
        if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(value);
    }
};

class RaceGoldRewardRateTable : public Table<RaceGoldRewardRateRow> {
public:
    // The first row of that finishing rank; none when none.
    const RaceGoldRewardRateRow* findRow(int32_t rank) const {
        return findRowLinq([&](const RaceGoldRewardRateRow& row) { return row.m_rank == rank; });
    }
};
