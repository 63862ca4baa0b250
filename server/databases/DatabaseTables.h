#pragma once
// The setting rows the player databases read, logged when missing.

#include "server/records/RecordTables.h"

#include "data/GameSettingTable.h"

#include "foundation/Logx.h"

#include <cstdint>

namespace db_tables {

// Game-setting row 1, or none (logged).
inline const GameSettingRow* gameSetting() {
    const GameSettingRow* row = record_tables::rowIfAny<GameSettingTable>(eTable::GameSetting, 1);
    if (!row) KorvaneHelper::Logx::error("Failed find game setting row 1");
    return row;
}

// Seconds after local midnight at which the day changes: game-setting row 1's m_timeReset
// (0 without that row, logged).
inline int32_t dailyResetTime() {
    const GameSettingRow* row = gameSetting();
    return row ? row->m_timeReset : 0;
}

}  // namespace db_tables
