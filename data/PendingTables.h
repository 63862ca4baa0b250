#pragma once
// The tables whose row classes are not written yet. Each is registered so that the whole
// list loads: its row reads the id, and the player row also reads the leading columns that
// the registry's own lookups use (player level experience). The other cells of a line are
// left unread. A table moves to a header of its own, with its full row class, when the code
// that reads it is written.

#include "data/ItemEnums.h"
#include "data/Table.h"

#include <cstdint>

// ---- the row the registry reads (leading columns only) ----

class PlayerRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_level = toInt(cells, i);
        m_maxExp = toInt(cells, i);
    }

    int32_t level() const { return m_level; }
    int32_t maxExp() const { return m_maxExp; }

    int32_t m_level = 0;
    int32_t m_maxExp = 0;  // experience needed to leave the level

    KH_FIELDS_WITH_BASE(PlayerRow, TableRow, m_level, m_maxExp)
};

class PlayerTable : public Table<PlayerRow> {};

// ---- the rows read by id alone until their columns are written ----

class ChapterRow : public TableRow {};
class ChapterTable : public Table<ChapterRow> {};
class RaceRow : public TableRow {};
class RaceTable : public Table<RaceRow> {};
class RaceEventRow : public TableRow {};
class RaceEventTable : public Table<RaceEventRow> {};
class RaceGoldRewardRateRow : public TableRow {};
class RaceGoldRewardRateTable : public Table<RaceGoldRewardRateRow> {};
class GameSettingRow : public TableRow {};
class GameSettingTable : public Table<GameSettingRow> {};
class MissionRow : public TableRow {};
class MissionTable : public Table<MissionRow> {};
class DailyMissionRow : public TableRow {};
class DailyMissionTable : public Table<DailyMissionRow> {};
class AchievementsRow : public TableRow {};
class AchievementsTable : public Table<AchievementsRow> {};
class ShopRow : public TableRow {};
class ShopTable : public Table<ShopRow> {};
class ShopUpgradeRow : public TableRow {};
class ShopUpgradeTable : public Table<ShopUpgradeRow> {};
class ShopRandTypeRow : public TableRow {};
class ShopRandTypeTable : public Table<ShopRandTypeRow> {};
class ShopSaleRow : public TableRow {};
class ShopSaleTable : public Table<ShopSaleRow> {};
class ShopSettingRow : public TableRow {};
class ShopSettingTable : public Table<ShopSettingRow> {};
class ShopPackageRow : public TableRow {};
class ShopPackageTable : public Table<ShopPackageRow> {};
class DailyMissionClearRewardRow : public TableRow {};
class DailyMissionClearRewardTable : public Table<DailyMissionClearRewardRow> {};
class StartRpmRow : public TableRow {};
class StartRpmTable : public Table<StartRpmRow> {};
class MapRow : public TableRow {};
class MapTable : public Table<MapRow> {};
class RaceObjectRow : public TableRow {};
class RaceObjectTable : public Table<RaceObjectRow> {};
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
class SoundRow : public TableRow {};
class SoundTable : public Table<SoundRow> {};
class RaceSettingRow : public TableRow {};
class RaceSettingTable : public Table<RaceSettingRow> {};
class AIBattleRankRow : public TableRow {};
class AIBattleRankTable : public Table<AIBattleRankRow> {};
class TutorialRow : public TableRow {};
class TutorialTable : public Table<TutorialRow> {};
class TutorialSettingRow : public TableRow {};
class TutorialSettingTable : public Table<TutorialSettingRow> {};
class RaceDailyRow : public TableRow {};
class RaceDailyTable : public Table<RaceDailyRow> {};
class ShopMultiRow : public TableRow {};
class ShopMultiTable : public Table<ShopMultiRow> {};
class RaceMultiRow : public TableRow {};
class RaceMultiTable : public Table<RaceMultiRow> {};
class MultiPointRow : public TableRow {};
class MultiPointTable : public Table<MultiPointRow> {};
class MultiBotRow : public TableRow {};
class MultiBotTable : public Table<MultiBotRow> {};
