#pragma once
// The sound list (key Sound): the row id is the sound manager's sound id.

#include "data/Table.h"

#include <cstdint>

class SoundRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_resourceId = toInt(cells, i);
        m_isLoop = toBool(cells, i);
        m_volume = toFloat(cells, i);
    }

    int32_t resourceId() const { return m_resourceId; }
    bool isLoop() const { return m_isLoop; }
    float volume() const { return m_volume; }

    int32_t m_resourceId = 0;  // resource row of the clip
    bool m_isLoop = false;
    float m_volume = 0.0f;

    KH_FIELDS_WITH_BASE(SoundRow, TableRow, m_resourceId, m_isLoop, m_volume)
};

class SoundTable : public Table<SoundRow> {};
