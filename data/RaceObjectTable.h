/*
 * Turns rows of cells into typed track-object records. Parsing walks the cells left to right
 * through one cursor shared with the base row, and the getters then hand the stored values out
 * unchanged.
 */
#pragma once
// The kinds of track objects (key RaceObject), read by row id from the track-object files.

#include "data/RaceEnums.h"
#include "data/Table.h"

#include <cstdint>

class RaceObjectRow : public TableRow {
public:
    // The cells have no names here, so the order of these reads is the column order of the data.
    // Swapping two reads, or dropping one, would shift later values into the wrong fields without
    // any type error.
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        // The cast checks nothing: a number that matches no enumerator is kept as it stands.
        m_objectType = static_cast<eRaceObjectType>(toInt(cells, i));
        m_resourceId = toInt(cells, i);
        m_effectType = static_cast<eRaceObjectEffect>(toInt(cells, i));
        m_effectValue01 = toFloat(cells, i);
        m_effectValue02 = toFloat(cells, i);
        m_destroyResId = toInt(cells, i);
        m_collisionSfxId = toInt(cells, i);
        m_moveCheck = toInt(cells, i);
    }

    eRaceObjectType objectType() const { return m_objectType; }
    int32_t resourceId() const { return m_resourceId; }
    eRaceObjectEffect effectType() const { return m_effectType; }
    float effectValue01() const { return m_effectValue01; }
    float effectValue02() const { return m_effectValue02; }
    int32_t destroyResId() const { return m_destroyResId; }
    int32_t collisionSfxId() const { return m_collisionSfxId; }
    int32_t moveCheck() const { return m_moveCheck; }

    eRaceObjectType m_objectType = eRaceObjectType::None;
    int32_t m_resourceId = 0;  // the object to place
    // Empty braces give the enum value 0 until parse runs.
    eRaceObjectEffect m_effectType{};
    float m_effectValue01 = 0.0f;
    float m_effectValue02 = 0.0f;
    int32_t m_destroyResId = 0;
    int32_t m_collisionSfxId = 0;
    int32_t m_moveCheck = 0;

    KH_FIELDS_WITH_BASE(RaceObjectRow, TableRow, m_objectType, m_resourceId, m_effectType, m_effectValue01,
                        m_effectValue02, m_destroyResId, m_collisionSfxId, m_moveCheck)
};

class RaceObjectTable : public Table<RaceObjectRow> {};
