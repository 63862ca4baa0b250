/*
 * Reads special parts from table cells and finds one by part type and grade. A row fills its
 * fields from consecutive cells, and the table's search compares two of those parsed fields, so it
 * depends on the rows having been parsed first.
 */
#pragma once
// The special parts (key SpecialParts): the row id is the part's item id.

#include "data/CarEnums.h"
#include "data/ItemEnums.h"
#include "data/Table.h"
#include "data/eCurrency.h"

#include <cstdint>

class SpecialPartsRow : public TableRow {
public:
    // The index i is shared by all reads, so the order of these calls is the column order, after
    // the base row's own cells.
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_partsType = static_cast<eParts>(toInt(cells, i));
        m_grade = static_cast<ePartsGrade>(toInt(cells, i));
        m_upgradeStatValue = toFloat(cells, i);
        m_equipPriceType = static_cast<eCurrency>(toInt(cells, i));
        m_equipPriceValue = toInt(cells, i);
    }

    eParts partsType() const { return m_partsType; }
    ePartsGrade grade() const { return m_grade; }
    float upgradeStatValue() const { return m_upgradeStatValue; }
    eCurrency equipPriceType() const { return m_equipPriceType; }
    int32_t equipPriceValue() const { return m_equipPriceValue; }

    eParts m_partsType{};
    ePartsGrade m_grade{};
    float m_upgradeStatValue = 0.0f;  // stat added when equipped
    eCurrency m_equipPriceType = eCurrency::None;
    int32_t m_equipPriceValue = 0;

    KH_FIELDS_WITH_BASE(SpecialPartsRow, TableRow, m_partsType, m_grade, m_upgradeStatValue, m_equipPriceType,
                        m_equipPriceValue)
};

class SpecialPartsTable : public Table<SpecialPartsRow> {
public:
    // The first row of that part type and grade; none when none.
    const SpecialPartsRow* findRow(eParts partsType, ePartsGrade grade) const {
        // Later rows with the same type and grade can't be reached through this search.
        return findRowLinq([&](const SpecialPartsRow& row) { return row.m_partsType == partsType && row.m_grade == grade; });
    }
};
