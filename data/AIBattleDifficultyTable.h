#pragma once
// How well a computer racer drives (key AIBattleDifficulty): object detection, drift and
// start-result weights.

#include "data/RaceEnums.h"
#include "data/Table.h"

#include <cstdint>

class AIBattleDifficultyRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_checkDistance = toFloat(cells, i);
        m_raceObjectDetectionPercentage = toFloat(cells, i);
        m_driftPerfect = toFloat(cells, i);
        m_driftEarly = toFloat(cells, i);
        m_driftLate = toFloat(cells, i);
        m_rpmPerfect = toFloat(cells, i);
        m_rpmGood = toFloat(cells, i);
        m_rpmMiss = toFloat(cells, i);
    }

    float driftPerfect() const { return m_driftPerfect; }
    float driftEarly() const { return m_driftEarly; }
    float driftLate() const { return m_driftLate; }

    // A start result chosen by weight: Miss by m_rpmMiss, Good by m_rpmGood, Perfect by
    // m_rpmPerfect (Miss when every weight is 0 or less).
    eStartRpmResult getStartRpmResult() const;
    // The chance test of noticing a track object.
    bool isDetectionRaceObject() const;

    float m_checkDistance = 0.0f;
    float m_raceObjectDetectionPercentage = 0.0f;  // 0 to 1
    float m_driftPerfect = 0.0f;
    float m_driftEarly = 0.0f;
    float m_driftLate = 0.0f;
    float m_rpmPerfect = 0.0f;
    float m_rpmGood = 0.0f;
    float m_rpmMiss = 0.0f;

    KH_FIELDS_WITH_BASE(AIBattleDifficultyRow, TableRow, m_checkDistance, m_raceObjectDetectionPercentage,
                        m_driftPerfect, m_driftEarly, m_driftLate, m_rpmPerfect, m_rpmGood, m_rpmMiss)
};

class AIBattleDifficultyTable : public Table<AIBattleDifficultyRow> {
public:
    // The lowest row id; 0 for an empty table.
    int32_t getFirstRowId() const;
};
