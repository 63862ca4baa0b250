#pragma once
// The bots that fill empty league seats (key MultiBot): a player name and a resource.

#include "data/Table.h"

#include <cstdint>
#include <string>
#include <vector>

class MultiBotRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_botName = toString(cells, i, false);
        m_resourceId = toInt(cells, i);
    }

    const std::string& botName() const { return m_botName; }
    int32_t resourceId() const { return m_resourceId; }

    std::string m_botName;  // shown as the bot's player name
    int32_t m_resourceId = 0;

    KH_FIELDS_WITH_BASE(MultiBotRow, TableRow, m_botName, m_resourceId)
};

class MultiBotTable : public Table<MultiBotRow> {
public:
    // A new list of every bot row, shuffled (SystemHelper::shuffle).
    std::vector<const MultiBotRow*> findRowsRandom() const;
    // The first row in file order with that id; none when none (no message).
    const MultiBotRow* findRow(int32_t id) const {
        return findRowLinq([&](const MultiBotRow& row) { return row.id() == id; });
    }
};
