#pragma once
// The tables whose row classes are not written yet. Each is registered so that the whole
// list loads: its row reads the id, and four of them also read the leading columns that the
// registry's own lookups use (player level experience, car type and grade, car grade-up
// steps, oil charge times). The other cells of a line are left unread. A table moves to a
// header of its own, with its full row class, when the code that reads it is written.

#include "data/ItemEnums.h"
#include "data/Table.h"

#include <cstdint>

// Car types.
enum class eCar : int32_t { Casual = 1, Classic = 2, Muscle = 3, Sports = 4 };

// ---- the rows the registry reads (leading columns only) ----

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

class CarRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_carType = static_cast<eCar>(toInt(cells, i));
        m_maxGrade = toInt(cells, i);
    }

    eCar carType() const { return m_carType; }
    int32_t maxGrade() const { return m_maxGrade; }

    eCar m_carType{};
    int32_t m_maxGrade = 0;  // an eCarGrade value

    KH_FIELDS_WITH_BASE(CarRow, TableRow, m_carType, m_maxGrade)
};

class CarTable : public Table<CarRow> {};

class CarExpRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_groupId = toInt(cells, i);
        m_carMaxGrade = toInt(cells, i);
        m_carCurrentGrade = toInt(cells, i);
    }

    int32_t groupId() const { return m_groupId; }
    int32_t carMaxGrade() const { return m_carMaxGrade; }
    int32_t carCurrentGrade() const { return m_carCurrentGrade; }

    int32_t m_groupId = 0;
    int32_t m_carMaxGrade = 0;
    int32_t m_carCurrentGrade = 0;

    KH_FIELDS_WITH_BASE(CarExpRow, TableRow, m_groupId, m_carMaxGrade, m_carCurrentGrade)
};

class CarExpTable : public Table<CarExpRow> {
public:
    // The first row of the group whose current grade is `currentGrade`; none when none.
    const CarExpRow* findRow(int32_t groupId, int32_t currentGrade) const {
        return findRowLinq([&](const CarExpRow& row) {
            return row.m_groupId == groupId && row.m_carCurrentGrade == currentGrade;
        });
    }
};

class OilRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_carType = static_cast<eCar>(toInt(cells, i));
        m_carMaxGrade = static_cast<eCarGrade>(toInt(cells, i));
        m_oilChargeTime = toInt(cells, i);
    }

    eCar carType() const { return m_carType; }
    eCarGrade carMaxGrade() const { return m_carMaxGrade; }
    int32_t oilChargeTime() const { return m_oilChargeTime; }

    eCar m_carType{};
    eCarGrade m_carMaxGrade = eCarGrade::None;
    int32_t m_oilChargeTime = 0;  // charge time of one unit of oil

    KH_FIELDS_WITH_BASE(OilRow, TableRow, m_carType, m_carMaxGrade, m_oilChargeTime)
};

class OilTable : public Table<OilRow> {
public:
    // The first row of that car type and car max grade; none when none.
    const OilRow* findRow(eCar carType, eCarGrade carMaxGrade) const {
        return findRowLinq([&](const OilRow& row) { return row.m_carType == carType && row.m_carMaxGrade == carMaxGrade; });
    }
    // That row's charge time; 0 when there is none.
    int32_t findChargeTime(eCar carType, eCarGrade carMaxGrade) const {
        const OilRow* row = findRow(carType, carMaxGrade);
        return row ? row->m_oilChargeTime : 0;
    }
};

// ---- the rows read by id alone until their columns are written ----

class ItemRow : public TableRow {};
class ItemTable : public Table<ItemRow> {};
class PartsUpgradeRow : public TableRow {};
class PartsUpgradeTable : public Table<PartsUpgradeRow> {};
class SpecialPartsRow : public TableRow {};
class SpecialPartsTable : public Table<SpecialPartsRow> {};
class SpecialPartsEquipRow : public TableRow {};
class SpecialPartsEquipTable : public Table<SpecialPartsEquipRow> {};
class CustomRow : public TableRow {};
class CustomTable : public Table<CustomRow> {};
class ChapterRow : public TableRow {};
class ChapterTable : public Table<ChapterRow> {};
class RaceRow : public TableRow {};
class RaceTable : public Table<RaceRow> {};
class RaceEventRow : public TableRow {};
class RaceEventTable : public Table<RaceEventRow> {};
class RaceGoldRewardRateRow : public TableRow {};
class RaceGoldRewardRateTable : public Table<RaceGoldRewardRateRow> {};
class ItemRewardRow : public TableRow {};
class ItemRewardTable : public Table<ItemRewardRow> {};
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
class CarDestroyRow : public TableRow {};
class CarDestroyTable : public Table<CarDestroyRow> {};
class ItemCardPackRow : public TableRow {};
class ItemCardPackTable : public Table<ItemCardPackRow> {};
class ItemRandRow : public TableRow {};
class ItemRandTable : public Table<ItemRandRow> {};
class ItemRandTypeRow : public TableRow {};
class ItemRandTypeTable : public Table<ItemRandTypeRow> {};
class ItemTypeGradeRandRow : public TableRow {};
class ItemTypeGradeRandTable : public Table<ItemTypeGradeRandRow> {};
class ItemBundlePackageRow : public TableRow {};
class ItemBundlePackageTable : public Table<ItemBundlePackageRow> {};
class MapRow : public TableRow {};
class MapTable : public Table<MapRow> {};
class DecalRow : public TableRow {};
class DecalTable : public Table<DecalRow> {};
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
class ItemCarTokenRow : public TableRow {};
class ItemCarTokenTable : public Table<ItemCarTokenRow> {};
class ItemRandomRewardRow : public TableRow {};
class ItemRandomRewardTable : public Table<ItemRandomRewardRow> {};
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
