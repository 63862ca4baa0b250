#pragma once
// The grade-up steps of the cars (key CarExp): per exp group, the cards each step uses up,
// the user experience it gives and the stat it raises.

#include "data/CarEnums.h"
#include "data/Table.h"

#include <cstdint>

class CarExpRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_groupId = toInt(cells, i);
        m_carMaxGrade = toInt(cells, i);
        m_carCurrentGrade = toInt(cells, i);
        m_maxExp = toInt(cells, i);
        m_getUserExp = toInt(cells, i);
        m_upgradeStatsType = static_cast<eStat>(toInt(cells, i));
        m_upgradeStatsValue = toDecimal(cells, i);
    }

    int32_t groupId() const { return m_groupId; }
    int32_t carMaxGrade() const { return m_carMaxGrade; }
    int32_t carCurrentGrade() const { return m_carCurrentGrade; }
    int32_t maxExp() const { return m_maxExp; }
    int32_t getUserExp() const { return m_getUserExp; }
    eStat upgradeStatsType() const { return m_upgradeStatsType; }
    const KorvaneHelper::Decimal& upgradeStatsValue() const { return m_upgradeStatsValue; }

    int32_t m_groupId = 0;
    int32_t m_carMaxGrade = 0;      // a grade-up is allowed while the car's grade is below it
    int32_t m_carCurrentGrade = 0;  // the grade the step starts from
    int32_t m_maxExp = 0;           // car cards the step uses up
    int32_t m_getUserExp = 0;
    eStat m_upgradeStatsType = eStat::None;
    KorvaneHelper::Decimal m_upgradeStatsValue;

    KH_FIELDS_WITH_BASE(CarExpRow, TableRow, m_groupId, m_carMaxGrade, m_carCurrentGrade, m_maxExp, m_getUserExp,
                        m_upgradeStatsType, m_upgradeStatsValue)
};

class CarExpTable : public Table<CarExpRow> {
public:
    // The first row of the group whose current grade is `currentGrade`; none when none.
    const CarExpRow* findRow(int32_t groupId, int32_t currentGrade) const {
        return findRowLinq([&](const CarExpRow& row) {
            return row.m_groupId == groupId && row.m_carCurrentGrade == currentGrade;
        });
    }
    // The cards still needed to take a car of the group from `curGrade` to its last grade:
    // the sum of m_maxExp over the group's rows whose current grade is at least `curGrade`.
    // The group's rows end at its last grade, so `maxGrade` selects nothing.
    int32_t findLastExpUntilMaxGrade(int32_t groupId, int32_t /*maxGrade*/, int32_t curGrade) const {
        int32_t sum = 0;
        for (const CarExpRow* row : findRowsLinq([&](const CarExpRow& r) { return r.m_groupId == groupId; })) {
            if (row->m_carCurrentGrade >= curGrade) sum += row->m_maxExp;
        }
        return sum;
    }
};
