#pragma once
// Boost use of the computer racers (key AIBattleSetting); only the row with id 1 is read.

#include "data/Table.h"

#include <cstdint>

class AIBattleSettingRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_boosterPatternNormal = toFloat(cells, i);
        m_boosterPatternPower = toFloat(cells, i);
        m_boosterUseNormal = toFloat(cells, i);
    }

    float boosterPatternNormal() const { return m_boosterPatternNormal; }
    float boosterPatternPower() const { return m_boosterPatternPower; }
    float boosterUseNormal() const { return m_boosterUseNormal; }

    float m_boosterPatternNormal = 0.0f;  // weight of the Normal boost pattern
    float m_boosterPatternPower = 0.0f;   // weight of the Power boost pattern
    float m_boosterUseNormal = 0.0f;      // chance 0 to 1 of using the normal boost

    KH_FIELDS_WITH_BASE(AIBattleSettingRow, TableRow, m_boosterPatternNormal, m_boosterPatternPower, m_boosterUseNormal)
};

class AIBattleSettingTable : public Table<AIBattleSettingRow> {};
