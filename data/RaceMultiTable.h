#pragma once
// The league modes (key RaceMulti); the row id is the eRaceMultiType value.

#include "data/RaceEnums.h"
#include "data/Table.h"

#include <cstdint>
#include <vector>

class RaceMultiRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_nameId = toInt(cells, i);
        m_iconId = toInt(cells, i);
        m_bgResourceId = toInt(cells, i);
        m_gradeResourceId = toInt(cells, i);
        m_entranceCarMaxGrades = toList<int32_t>(cells, ',', i);
        m_pointGroupId = toInt(cells, i);
    }

    int32_t nameId() const { return m_nameId; }
    int32_t iconId() const { return m_iconId; }
    int32_t bgResourceId() const { return m_bgResourceId; }
    int32_t gradeResourceId() const { return m_gradeResourceId; }
    const std::vector<int32_t>& entranceCarMaxGrades() const { return m_entranceCarMaxGrades; }
    int32_t pointGroupId() const { return m_pointGroupId; }

    // The max-grade entrance rule of the races over the mode's list.
    bool isEnableEntranceCarMaxGrade(int32_t maxGrade) const {
        return race_entrance::isEnableMaxGrade(m_entranceCarMaxGrades, maxGrade);
    }

    int32_t m_nameId = 0;  // string id
    int32_t m_iconId = 0;
    int32_t m_bgResourceId = 0;
    int32_t m_gradeResourceId = 0;
    std::vector<int32_t> m_entranceCarMaxGrades;  // one grade, or an inclusive range of two
    int32_t m_pointGroupId = 0;                   // MultiPointTable group of the mode

    KH_FIELDS_WITH_BASE(RaceMultiRow, TableRow, m_nameId, m_iconId, m_bgResourceId, m_gradeResourceId,
                        m_entranceCarMaxGrades, m_pointGroupId)
};

class RaceMultiTable : public Table<RaceMultiRow> {
public:
    // The row whose id is the mode's value; none when none (no message).
    const RaceMultiRow* findRow(eRaceMultiType multiType) const {
        const int32_t id = static_cast<int32_t>(multiType);
        return findRowLinq([&](const RaceMultiRow& row) { return row.id() == id; });
    }
};
