#pragma once
// The cash prices of refreshing a daily race (key RaceDaily), by race type and entrance grade.

#include "data/ItemEnums.h"
#include "data/RaceEnums.h"
#include "data/Table.h"

#include <cstdint>

class RaceDailyRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_raceType = static_cast<eRaceType>(toInt(cells, i));
        m_entranceCarMaxGrade = static_cast<eCarGrade>(toInt(cells, i));
        m_refreshCashPrice = toInt(cells, i);
    }

    eRaceType raceType() const { return m_raceType; }
    eCarGrade entranceCarMaxGrade() const { return m_entranceCarMaxGrade; }
    int32_t refreshCashPrice() const { return m_refreshCashPrice; }

    eRaceType m_raceType = eRaceType::None;
    eCarGrade m_entranceCarMaxGrade = eCarGrade::None;
    int32_t m_refreshCashPrice = 0;

    KH_FIELDS_WITH_BASE(RaceDailyRow, TableRow, m_raceType, m_entranceCarMaxGrade, m_refreshCashPrice)
};

class RaceDailyTable : public Table<RaceDailyRow> {
public:
    // The refresh price of the first row with that race type and entrance grade. None logs
    // "Failed findRefreshCash TYPE, GRADE" with their names and gives 0.
    int32_t findRefreshCash(eRaceType raceType, eCarGrade entranceCarMaxGrade) const;
};
