#pragma once
// The campaign chapters (key Chapter), read by row id; the chapter with the highest id is the
// last one (getLastRowId).

#include "data/Table.h"

#include <cstdint>

class ChapterRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_nameId = toInt(cells, i);
        m_chapterBgId = toInt(cells, i);
        m_regionBgId = toInt(cells, i);
        m_carIconId = toInt(cells, i);
        m_characterIconId = toInt(cells, i);
        m_needClearMissionCount = toInt(cells, i);
        m_nextId = toInt(cells, i);
    }

    int32_t nameId() const { return m_nameId; }
    int32_t chapterBgId() const { return m_chapterBgId; }
    int32_t regionBgId() const { return m_regionBgId; }
    int32_t carIconId() const { return m_carIconId; }
    int32_t characterIconId() const { return m_characterIconId; }
    int32_t needClearMissionCount() const { return m_needClearMissionCount; }
    int32_t nextId() const { return m_nextId; }

    int32_t m_nameId = 0;  // string id
    int32_t m_chapterBgId = 0;
    int32_t m_regionBgId = 0;
    int32_t m_carIconId = 0;
    int32_t m_characterIconId = 0;
    int32_t m_needClearMissionCount = 0;  // campaign missions cleared that open the chapter
    int32_t m_nextId = 0;

    KH_FIELDS_WITH_BASE(ChapterRow, TableRow, m_nameId, m_chapterBgId, m_regionBgId, m_carIconId, m_characterIconId,
                        m_needClearMissionCount, m_nextId)
};

class ChapterTable : public Table<ChapterRow> {};
