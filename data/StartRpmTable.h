#pragma once
// The areas of the start-rpm gauge that give a good and a perfect start (key StartRpm); car
// rows name their row.

#include "data/Table.h"

#include "foundation/MinMax.h"

#include <cstdint>

class StartRpmRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_goodArea = KorvaneHelper::fRange(toList<float>(cells, ',', i));
        m_perfectArea = KorvaneHelper::fRange(toList<float>(cells, ',', i));
    }

    const KorvaneHelper::fRange& goodArea() const { return m_goodArea; }
    const KorvaneHelper::fRange& perfectArea() const { return m_perfectArea; }

    KorvaneHelper::fRange m_goodArea;     // one cell "start,end", floats as written
    KorvaneHelper::fRange m_perfectArea;

    KH_FIELDS_WITH_BASE(StartRpmRow, TableRow, m_goodArea, m_perfectArea)
};

class StartRpmTable : public Table<StartRpmRow> {};
