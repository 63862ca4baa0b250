#pragma once
// The league points by point group and finishing rank (key MultiPoint).

#include "data/Table.h"

#include <cstdint>
#include <vector>

class MultiPointRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_groupId = toInt(cells, i);
        m_rank = toInt(cells, i);
        m_point = toInt(cells, i);
    }

    int32_t groupId() const { return m_groupId; }
    int32_t rank() const { return m_rank; }
    int32_t point() const { return m_point; }

    int32_t m_groupId = 0;
    int32_t m_rank = 0;  // finishing rank
    int32_t m_point = 0;

    KH_FIELDS_WITH_BASE(MultiPointRow, TableRow, m_groupId, m_rank, m_point)
};

class MultiPointTable : public Table<MultiPointRow> {
public:
    // The first row of that point group and finishing rank; none when none.
    const MultiPointRow* findRowByGroupAndRank(int32_t group, int32_t rank) const {
        return findRowLinq([&](const MultiPointRow& row) { return row.m_groupId == group && row.m_rank == rank; });
    }
    // The rows of the point group ordered by id.
    std::vector<const MultiPointRow*> findRowsById(int32_t groupId) const {
        return sortIdByAscending(findRowsLinq([&](const MultiPointRow& row) { return row.m_groupId == groupId; }));
    }
    // The first row in file order with that id; none when none (no message).
    const MultiPointRow* findRow(int32_t id) const {
        return findRowLinq([&](const MultiPointRow& row) { return row.id() == id; });
    }
};
