#pragma once
// The computer racers (key AIBattle), read by row id: the rival and extra racers of a race,
// with their car, grade, part levels and difficulty.

#include "data/CarEnums.h"
#include "data/Table.h"

#include <cstdint>

class AIBattleRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_carId = toInt(cells, i);
        m_aiDifficultyId = toInt(cells, i);
        m_statsSpeedBonus = toFloat(cells, i);
        m_carGrade = toInt(cells, i);
        m_upgradeLevelSpeed = toInt(cells, i);
        m_upgradeLevelAccel = toInt(cells, i);
        m_upgradeLevelCorner = toInt(cells, i);
        m_upgradeLevelNitro = toInt(cells, i);
        m_customBodyId = toInt(cells, i);
        m_customWheelId = toInt(cells, i);
        m_customPaintsId = toInt(cells, i);
    }

    int32_t carId() const { return m_carId; }
    int32_t aiDifficultyId() const { return m_aiDifficultyId; }
    int32_t carGrade() const { return m_carGrade; }

    // The upgrade level of the Engine, Turbo, Tire or Nitro part; 0 for any other value.
    int32_t getLevel(eParts partsType) const {
        switch (partsType) {
            case eParts::Engine: return m_upgradeLevelSpeed;
            case eParts::Turbo: return m_upgradeLevelAccel;
            case eParts::Tire: return m_upgradeLevelCorner;
            case eParts::Nitro: return m_upgradeLevelNitro;
        }
        return 0;
    }
    // What the part's default stat is raised by: the speed bonus for the Engine, 0 otherwise.
    float getWeightStat(eParts partsType) const { return partsType == eParts::Engine ? m_statsSpeedBonus : 0.0f; }

    int32_t m_carId = 0;
    int32_t m_aiDifficultyId = 0;
    float m_statsSpeedBonus = 0.0f;
    int32_t m_carGrade = 0;  // an eCarGrade value
    int32_t m_upgradeLevelSpeed = 0;
    int32_t m_upgradeLevelAccel = 0;
    int32_t m_upgradeLevelCorner = 0;
    int32_t m_upgradeLevelNitro = 0;
    int32_t m_customBodyId = 0;
    int32_t m_customWheelId = 0;
    int32_t m_customPaintsId = 0;

    KH_FIELDS_WITH_BASE(AIBattleRow, TableRow, m_carId, m_aiDifficultyId, m_statsSpeedBonus, m_carGrade,
                        m_upgradeLevelSpeed, m_upgradeLevelAccel, m_upgradeLevelCorner, m_upgradeLevelNitro,
                        m_customBodyId, m_customWheelId, m_customPaintsId)
};

class AIBattleTable : public Table<AIBattleRow> {};
