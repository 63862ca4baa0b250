#pragma once
// The car-damage table (key CarDestroy): loaded with the others; no lookup of its own.

#include "data/Table.h"

#include <cstdint>
#include <vector>

class CarDestroyRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_carHp = toInt(cells, i);
        m_carDamage = toList<int32_t>(cells, ',', i);
        m_repairPriceType = toInt(cells, i);
        m_repairPriceValue = toInt(cells, i);
    }

    int32_t m_carHp = 0;
    std::vector<int32_t> m_carDamage;  // one cell, "," separated
    int32_t m_repairPriceType = 0;
    int32_t m_repairPriceValue = 0;

    KH_FIELDS_WITH_BASE(CarDestroyRow, TableRow, m_carHp, m_carDamage, m_repairPriceType, m_repairPriceValue)
};

class CarDestroyTable : public Table<CarDestroyRow> {};
