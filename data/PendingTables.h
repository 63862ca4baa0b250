#pragma once
// The tables whose row classes are not written yet. Each is registered so that the whole
// list loads: its row reads the id alone and leaves the other cells of a line unread. A
// table moves to a header of its own, with its full row class, when the code that reads it
// is written.

#include "data/ItemEnums.h"
#include "data/Table.h"

#include <cstdint>

// ---- the rows read by id alone until their columns are written ----

class AIBattleSpeedRow : public TableRow {};
class AIBattleSpeedTable : public Table<AIBattleSpeedRow> {};
class AIBattleSettingRow : public TableRow {};
class AIBattleSettingTable : public Table<AIBattleSettingRow> {};
class AIBattleLaneRow : public TableRow {};
class AIBattleLaneTable : public Table<AIBattleLaneRow> {};
class AIBattleDifficultyRow : public TableRow {};
class AIBattleDifficultyTable : public Table<AIBattleDifficultyRow> {};
class AIBattleRow : public TableRow {};
class AIBattleTable : public Table<AIBattleRow> {};
class AINormalRow : public TableRow {};
class AINormalTable : public Table<AINormalRow> {};
class ExtraAIGroupRow : public TableRow {};
class ExtraAIGroupTable : public Table<ExtraAIGroupRow> {};
class AIBattleRankRow : public TableRow {};
class AIBattleRankTable : public Table<AIBattleRankRow> {};
class RaceMultiRow : public TableRow {};
class RaceMultiTable : public Table<RaceMultiRow> {};
class MultiPointRow : public TableRow {};
class MultiPointTable : public Table<MultiPointRow> {};
class MultiBotRow : public TableRow {};
class MultiBotTable : public Table<MultiBotRow> {};
