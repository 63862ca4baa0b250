#pragma once
// The body, wheel and paint choices of the cars (key Custom), with the car grade that unlocks
// each, its colour or decal and its price.

#include "data/LocalCarCustom.h"
#include "data/Table.h"
#include "data/eCurrency.h"

#include "engine/core/Types.h"

#include <cstdint>
#include <vector>

class CustomRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_customType = static_cast<eCustom>(toInt(cells, i));
        m_needCarGrade = toInt(cells, i);
        m_color = toHtmlColor(cells, i);
        m_decalId = toInt(cells, i);
        m_buyType = static_cast<eCurrency>(toInt(cells, i));
        m_buyValue = toInt(cells, i);
    }

    eCustom customType() const { return m_customType; }
    int32_t needCarGrade() const { return m_needCarGrade; }
    const engine::Color& color() const { return m_color; }
    int32_t decalId() const { return m_decalId; }
    eCurrency buyType() const { return m_buyType; }
    int32_t buyValue() const { return m_buyValue; }

    eCustom m_customType = eCustom::None;
    int32_t m_needCarGrade = 0;  // car grade that unlocks it
    engine::Color m_color;       // from an HTML colour cell (white when the cell is no colour)
    int32_t m_decalId = 0;       // DecalTable row; 0 or less shows the colour instead
    eCurrency m_buyType = eCurrency::None;
    int32_t m_buyValue = 0;

    KH_FIELDS_WITH_BASE(CustomRow, TableRow, m_customType, m_needCarGrade, m_color, m_decalId, m_buyType, m_buyValue)
};

class CustomTable : public Table<CustomRow> {
public:
    // The custom type of the first row that `carGrade` unlocks; None when none.
    eCustom findCustomType(int32_t carGrade) const {
        const CustomRow* row = findRowLinq([&](const CustomRow& r) { return r.m_needCarGrade == carGrade; });
        return row ? row->m_customType : eCustom::None;
    }
    // The needed car grade of the first row of that custom type; 0 when none.
    int32_t findNeedCarGrade(eCustom customType) const {
        const CustomRow* row = findRowLinq([&](const CustomRow& r) { return r.m_customType == customType; });
        return row ? row->m_needCarGrade : 0;
    }
    // The rows of that custom type, ordered by id.
    std::vector<const CustomRow*> findRows(eCustom customType) const {
        return sortIdByAscending(findRowsLinq([&](const CustomRow& r) { return r.m_customType == customType; }));
    }
};
