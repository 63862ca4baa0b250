#pragma once
// The tutorial's race and the car lent for it (key TutorialSetting; the game reads row 1).

#include "data/Table.h"

#include <cstdint>

class TutorialSettingRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_raceId = toInt(cells, i);
        m_raceCarId = toInt(cells, i);
    }

    int32_t raceId() const { return m_raceId; }
    int32_t raceCarId() const { return m_raceCarId; }

    int32_t m_raceId = 0;     // the tutorial's race
    int32_t m_raceCarId = 0;  // the car row lent for it

    KH_FIELDS_WITH_BASE(TutorialSettingRow, TableRow, m_raceId, m_raceCarId)
};

class TutorialSettingTable : public Table<TutorialSettingRow> {};
