#pragma once
// The game-wide starting values (key GameSetting; the game reads row 1).

#include "data/Table.h"

#include "foundation/IdValue.h"

#include <cstdint>

class GameSettingRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_defaultGold = toInt(cells, i);
        m_defaultCash = toInt(cells, i);
        m_defaultCarId = toInt(cells, i);
        m_defaultPartsItem = KorvaneHelper::IdCount(toList<int32_t>(cells, ',', i));
        m_timeReset = toInt(cells, i);
        m_freeOilChargeCount = toInt(cells, i);
    }

    int32_t defaultGold() const { return m_defaultGold; }
    int32_t defaultCash() const { return m_defaultCash; }
    int32_t defaultCarId() const { return m_defaultCarId; }
    const KorvaneHelper::IdCount& defaultPartsItem() const { return m_defaultPartsItem; }
    int32_t timeReset() const { return m_timeReset; }
    int32_t freeOilChargeCount() const { return m_freeOilChargeCount; }

    int32_t m_defaultGold = 0;   // gold of a new player
    int32_t m_defaultCash = 0;   // cash of a new player
    int32_t m_defaultCarId = 0;  // car given at login to a player past the tutorial without a car
    KorvaneHelper::IdCount m_defaultPartsItem;  // one cell "id,count": an item a new player owns
    int32_t m_timeReset = 0;           // seconds after local midnight at which the day changes
    int32_t m_freeOilChargeCount = 0;  // free oil charges of a new player record

    KH_FIELDS_WITH_BASE(GameSettingRow, TableRow, m_defaultGold, m_defaultCash, m_defaultCarId, m_defaultPartsItem,
                        m_timeReset, m_freeOilChargeCount)
};

class GameSettingTable : public Table<GameSettingRow> {};
