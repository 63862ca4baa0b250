#pragma once
// The catch-up steps of the computer racers (key AIBattleSpeed): by the distance to the car a
// racer measures against, the share of its speed to drive at.
//
//   float percent = 0.0f;
//   speeds->getSpeedPercent(AIBattleSpeedRow::eType::Chase, squaredDistance, percent);  // 0 when none
//
// At the end of the load every row is filed under its type, each type's list in descending
// row id, and a lookup takes the first row of the list whose squared distance the given one
// reaches: with distances rising with the id, the row of the largest distance reached.

#include "data/Table.h"

#include <cstdint>
#include <map>
#include <vector>

class AIBattleSpeedRow : public TableRow {
public:
    enum class eType : int32_t { None = 0, Chase = 1, SlowDown = 2 };

    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_type = static_cast<eType>(toInt(cells, i));
        const float distance = toFloat(cells, i);
        m_sqrtDistance = distance * distance;
        m_speedPercent = toFloat(cells, i) * 0.01f;
    }

    eType type() const { return m_type; }
    float sqrtDistance() const { return m_sqrtDistance; }
    float speedPercent() const { return m_speedPercent; }

    eType m_type = eType::None;
    float m_sqrtDistance = 0.0f;  // the distance cell times itself
    float m_speedPercent = 0.0f;  // the percent cell times 0.01

    KH_FIELDS_WITH_BASE(AIBattleSpeedRow, TableRow, m_type, m_sqrtDistance, m_speedPercent)
};

class AIBattleSpeedTable : public Table<AIBattleSpeedRow> {
public:
    struct Data {
        std::vector<const AIBattleSpeedRow*> rows;  // descending row id
    };

    // The speed share of the first row of the type's list whose squared distance is at most
    // `sqrtDistance` (a squared distance too). False, `speedPercent` set to 0, when the type
    // has no rows or no row is reached.
    bool getSpeedPercent(AIBattleSpeedRow::eType type, float sqrtDistance, float& speedPercent) const;

    const std::map<AIBattleSpeedRow::eType, Data>& rowsByType() const { return m_rowsByType; }

protected:
    void loadDone() override;

private:
    std::map<AIBattleSpeedRow::eType, Data> m_rowsByType;
};
