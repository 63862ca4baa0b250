#pragma once
// The other computer racers of a race (key ExtraAIGroup), read by the race's m_extraAIGroupId.

#include "data/Table.h"

#include <cstdint>
#include <vector>

class ExtraAIGroupRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_aiBattleIds.clear();
        for (int32_t n = 0; n < 6; ++n) {
            const int32_t aiBattleId = toInt(cells, i);
            if (aiBattleId >= 1) m_aiBattleIds.push_back(aiBattleId);
        }
    }

    int32_t aiBattleIdCount() const { return static_cast<int32_t>(m_aiBattleIds.size()); }
    // The AI battle id at that position; an index outside the group asserts "Invalid
    // getAIBattleId index INDEX" and gives 0.
    int32_t getAIBattleId(int32_t index) const;

    std::vector<int32_t> m_aiBattleIds;  // six cells, kept in cell order when 1 or more

    KH_FIELDS_WITH_BASE(ExtraAIGroupRow, TableRow, m_aiBattleIds)
};

class ExtraAIGroupTable : public Table<ExtraAIGroupRow> {};
