#pragma once
// The decals of the custom rows (key Decal), read by row id.

#include "data/Table.h"

#include <cstdint>

class DecalRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_spriteId = toInt(cells, i);
        m_textureId = toInt(cells, i);
    }

    int32_t spriteId() const { return m_spriteId; }
    int32_t textureId() const { return m_textureId; }

    int32_t m_spriteId = 0;
    int32_t m_textureId = 0;

    KH_FIELDS_WITH_BASE(DecalRow, TableRow, m_spriteId, m_textureId)
};

class DecalTable : public Table<DecalRow> {};
