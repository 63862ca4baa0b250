#pragma once
// The tokens given for surplus car cards (key ItemCarToken), by the car's max grade.

#include "data/ItemEnums.h"
#include "data/Table.h"

#include <algorithm>
#include <cstdint>
#include <limits>

class ItemCarTokenRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_maxCarGrade = static_cast<eCarGrade>(toInt(cells, i));
        m_tokenCount = toInt(cells, i);
    }

    eCarGrade maxCarGrade() const { return m_maxCarGrade; }
    int32_t tokenCount() const { return m_tokenCount; }

    eCarGrade m_maxCarGrade = eCarGrade::None;
    int32_t m_tokenCount = 0;  // tokens per surplus card

    KH_FIELDS_WITH_BASE(ItemCarTokenRow, TableRow, m_maxCarGrade, m_tokenCount)
};

class ItemCarTokenTable : public Table<ItemCarTokenRow> {
public:
    // carCardCount × the token count of the first row of that max car grade (kept within
    // 32 bits); 0 when none.
    int32_t calcTokenCount(eCarGrade maxCarGrade, int32_t carCardCount) const {
        const ItemCarTokenRow* row = findRowLinq([&](const ItemCarTokenRow& r) { return r.m_maxCarGrade == maxCarGrade; });
        if (!row) return 0;
        const int64_t tokens = static_cast<int64_t>(carCardCount) * row->m_tokenCount;
        return static_cast<int32_t>(std::clamp<int64_t>(tokens, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    }
};
