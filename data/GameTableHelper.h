#pragma once
// The game's table registry: at start-up it loads every data table under its eTable key with
// the table key pair, and answers the lookups that many screens share (texts by id or code,
// resource paths and names, experience limits).
//
//   GameTableHelper::instance()->initialize(aesSettings.table);   // once, after the language is set
//   const std::string& title = GameTableHelper::instance()->getString("common_grade_rare");
//   const std::string path = GameTableHelper::instance()->getResourcePath(eResource::UIShopWindow);
//
// Misses are reported and give the empty text, none or 0. Main thread only.
//
// What a table's load reports is given with the table's name and asset in front, as
// `tabletool check` gives it ("Pool (Table/PoolTable): line 3: id 9, value : yes, column 6,
// ..."). A table whose load reports an error or an exception is a failed table
// (loadFailures()). In a run with the game's logger off (a release run), where the loads' own
// messages are not shown, the first failure is still reported, as one error line that says
// how many tables failed: a game without its data is not usable.

#include "data/AIBattleDifficultyTable.h"
#include "data/AIBattleLaneTable.h"
#include "data/AIBattleRankTable.h"
#include "data/AIBattleSettingTable.h"
#include "data/AIBattleSpeedTable.h"
#include "data/AIBattleTable.h"
#include "data/AINormalTable.h"
#include "data/AchievementsTable.h"
#include "data/CarDestroyTable.h"
#include "data/CarExpTable.h"
#include "data/CarTable.h"
#include "data/ChapterTable.h"
#include "data/CustomTable.h"
#include "data/DailyMissionClearRewardTable.h"
#include "data/DailyMissionTable.h"
#include "data/DecalTable.h"
#include "data/ExtraAIGroupTable.h"
#include "data/GameSettingTable.h"
#include "data/ItemBundlePackageTable.h"
#include "data/ItemCarTokenTable.h"
#include "data/ItemCardPackTable.h"
#include "data/ItemRandTable.h"
#include "data/ItemRandTypeTable.h"
#include "data/ItemRandomRewardTable.h"
#include "data/ItemRewardTable.h"
#include "data/ItemTable.h"
#include "data/ItemTypeGradeRandTable.h"
#include "data/MapTable.h"
#include "data/MissionTable.h"
#include "data/MultiBotTable.h"
#include "data/MultiPointTable.h"
#include "data/OilTable.h"
#include "data/PartsUpgradeTable.h"
#include "data/PlayerTable.h"
#include "data/RaceDailyTable.h"
#include "data/RaceEventTable.h"
#include "data/RaceGoldRewardRateTable.h"
#include "data/RaceMultiTable.h"
#include "data/RaceObjectTable.h"
#include "data/RaceSettingTable.h"
#include "data/RaceTable.h"
#include "data/ResourceTables.h"
#include "data/ShopMultiTable.h"
#include "data/ShopPackageTable.h"
#include "data/ShopRandTypeTable.h"
#include "data/ShopSaleTable.h"
#include "data/ShopSettingTable.h"
#include "data/ShopTable.h"
#include "data/ShopUpgradeTable.h"
#include "data/SoundTable.h"
#include "data/SpecialPartsEquipTable.h"
#include "data/SpecialPartsTable.h"
#include "data/StartRpmTable.h"
#include "data/StringTable.h"
#include "data/TableHelper.h"
#include "data/TutorialSettingTable.h"
#include "data/TutorialTable.h"
#include "data/eResource.h"
#include "data/eTable.h"

#include "foundation/Crypto.h"
#include "foundation/StringFormat.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// A table whose load reported a failure.
struct TableLoadFailure {
    std::string name;     // the eTable name ("Car")
    std::string asset;    // "Table/CarTable"
    std::string message;  // the first failure, as reported: "Car (Table/CarTable): ..."
    int32_t count = 0;    // the errors and exceptions its load reported
};

class GameTableHelper : public TableHelper<GameTableHelper> {
public:
    using TableHelper::load;

    GameTableHelper() = default;

    // Empties the registry, then loads every table of forEachTable in its order, each load
    // complete before the next begins, all with the same pair.
    void load(const KorvaneHelper::Crypto& crypto) override;

    // The tables of the last load that reported a failure, in load order.
    const std::vector<TableLoadFailure>& loadFailures() const { return m_loadFailures; }

    // Calls f(std::type_identity<TableClass>{}, key, name, assetPath) for every table of the
    // game, in load order. The name is the key's name in eTable ("Car").
    template <class F>
    static void forEachTable(F&& f) {
        f(std::type_identity<ItemTable>{}, eTable::Item, "Item", "Table/ItemTable");
        f(std::type_identity<CarTable>{}, eTable::Car, "Car", "Table/CarTable");
        f(std::type_identity<CarExpTable>{}, eTable::CarExp, "CarExp", "Table/Car_ExpTable");
        f(std::type_identity<PartsUpgradeTable>{}, eTable::PartsUpgrade, "PartsUpgrade", "Table/Parts_UpgradeTable");
        f(std::type_identity<SpecialPartsTable>{}, eTable::SpecialParts, "SpecialParts", "Table/Special_PartsTable");
        f(std::type_identity<SpecialPartsEquipTable>{}, eTable::SpecialPartsEquip, "SpecialPartsEquip", "Table/Special_Parts_EquipTable");
        f(std::type_identity<CustomTable>{}, eTable::Custom, "Custom", "Table/CustomTable");
        f(std::type_identity<StringTable>{}, eTable::String, "String", "Table/StringTable");
        f(std::type_identity<ResourceTable>{}, eTable::Resource, "Resource", "Table/ResourceTable");
        f(std::type_identity<PathTable>{}, eTable::Path, "Path", "Table/PathTable");
        f(std::type_identity<PoolTable>{}, eTable::Pool, "Pool", "Table/PoolTable");
        f(std::type_identity<ChapterTable>{}, eTable::Chapter, "Chapter", "Table/ChapterTable");
        f(std::type_identity<RaceTable>{}, eTable::Race, "Race", "Table/RaceTable");
        f(std::type_identity<RaceEventTable>{}, eTable::RaceEvent, "RaceEvent", "Table/Race_EventTable");
        f(std::type_identity<RaceGoldRewardRateTable>{}, eTable::RaceGoldRewardRate, "RaceGoldRewardRate", "Table/Race_Gold_Reward_RateTable");
        f(std::type_identity<ItemRewardTable>{}, eTable::ItemReward, "ItemReward", "Table/Item_RewardTable");
        f(std::type_identity<GameSettingTable>{}, eTable::GameSetting, "GameSetting", "Table/GameSettingTable");
        f(std::type_identity<PlayerTable>{}, eTable::Player, "Player", "Table/PlayerTable");
        f(std::type_identity<MissionTable>{}, eTable::Mission, "Mission", "Table/MissionTable");
        f(std::type_identity<DailyMissionTable>{}, eTable::DailyMission, "DailyMission", "Table/Daily_MissionTable");
        f(std::type_identity<AchievementsTable>{}, eTable::Achievements, "Achievements", "Table/AchievementsTable");
        f(std::type_identity<ShopTable>{}, eTable::Shop, "Shop", "Table/ShopTable");
        f(std::type_identity<ShopUpgradeTable>{}, eTable::ShopUpgrade, "ShopUpgrade", "Table/Shop_UpgradeTable");
        f(std::type_identity<ShopRandTypeTable>{}, eTable::ShopRandType, "ShopRandType", "Table/Shop_Rand_TypeTable");
        f(std::type_identity<ShopSaleTable>{}, eTable::ShopSale, "ShopSale", "Table/Shop_SaleTable");
        f(std::type_identity<ShopSettingTable>{}, eTable::ShopSetting, "ShopSetting", "Table/ShopSettingTable");
        f(std::type_identity<ShopPackageTable>{}, eTable::ShopPackage, "ShopPackage", "Table/Shop_PackageTable");
        f(std::type_identity<DailyMissionClearRewardTable>{}, eTable::DailyMissionClearReward, "DailyMissionClearReward", "Table/Daily_Mission_Clear_RewardTable");
        f(std::type_identity<StartRpmTable>{}, eTable::StartRpm, "StartRpm", "Table/Start_RpmTable");
        f(std::type_identity<CarDestroyTable>{}, eTable::CarDestroy, "CarDestroy", "Table/Car_DestroyTable");
        f(std::type_identity<ItemCardPackTable>{}, eTable::ItemCardPack, "ItemCardPack", "Table/Item_CardpackTable");
        f(std::type_identity<ItemRandTable>{}, eTable::ItemRand, "ItemRand", "Table/Item_RandTable");
        f(std::type_identity<ItemRandTypeTable>{}, eTable::ItemRandType, "ItemRandType", "Table/Item_Rand_TypeTable");
        f(std::type_identity<ItemTypeGradeRandTable>{}, eTable::ItemTypeGradeRand, "ItemTypeGradeRand", "Table/Item_Type_Grade_RandTable");
        f(std::type_identity<ItemBundlePackageTable>{}, eTable::ItemBundlePackage, "ItemBundlePackage", "Table/Item_BundlePackageTable");
        f(std::type_identity<MapTable>{}, eTable::Map, "Map", "Table/MapTable");
        f(std::type_identity<DecalTable>{}, eTable::Decal, "Decal", "Table/DecalTable");
        f(std::type_identity<RaceObjectTable>{}, eTable::RaceObject, "RaceObject", "Table/Race_ObjectTable");
        f(std::type_identity<OilTable>{}, eTable::Oil, "Oil", "Table/OilTable");
        f(std::type_identity<AIBattleSpeedTable>{}, eTable::AIBattleSpeed, "AIBattleSpeed", "Table/AI_Battle_SpeedTable");
        f(std::type_identity<AIBattleSettingTable>{}, eTable::AIBattleSetting, "AIBattleSetting", "Table/AI_Battle_SettingTable");
        f(std::type_identity<AIBattleLaneTable>{}, eTable::AIBattleLane, "AIBattleLane", "Table/AI_Battle_LaneTable");
        f(std::type_identity<AIBattleDifficultyTable>{}, eTable::AIBattleDifficulty, "AIBattleDifficulty", "Table/AI_Battle_DifficultyTable");
        f(std::type_identity<AIBattleTable>{}, eTable::AIBattle, "AIBattle", "Table/AI_BattleTable");
        f(std::type_identity<AINormalTable>{}, eTable::AINormal, "AINormal", "Table/AI_NormalTable");
        f(std::type_identity<ExtraAIGroupTable>{}, eTable::ExtraAIGroup, "ExtraAIGroup", "Table/Extra_AI_GroupTable");
        f(std::type_identity<SoundTable>{}, eTable::Sound, "Sound", "Table/SoundTable");
        f(std::type_identity<RaceSettingTable>{}, eTable::RaceSetting, "RaceSetting", "Table/Race_SettingTable");
        f(std::type_identity<AIBattleRankTable>{}, eTable::AIBattleRank, "AIBattleRank", "Table/AI_Battle_RankTable");
        f(std::type_identity<ItemCarTokenTable>{}, eTable::ItemCarToken, "ItemCarToken", "Table/Item_Car_TokenTable");
        f(std::type_identity<ItemRandomRewardTable>{}, eTable::ItemRandomReward, "ItemRandomReward", "Table/Item_Random_RewardTable");
        f(std::type_identity<TutorialTable>{}, eTable::Tutorial, "Tutorial", "Table/TutorialTable");
        f(std::type_identity<TutorialSettingTable>{}, eTable::TutorialSetting, "TutorialSetting", "Table/TutorialSettingTable");
        f(std::type_identity<RaceDailyTable>{}, eTable::RaceDaily, "RaceDaily", "Table/Race_DailyTable");
        f(std::type_identity<ShopMultiTable>{}, eTable::ShopMulti, "ShopMulti", "Table/Shop_MultiTable");
        f(std::type_identity<RaceMultiTable>{}, eTable::RaceMulti, "RaceMulti", "Table/Race_MultiTable");
        f(std::type_identity<MultiPointTable>{}, eTable::MultiPoint, "MultiPoint", "Table/Multi_PointTable");
        f(std::type_identity<MultiBotTable>{}, eTable::MultiBot, "MultiBot", "Table/Mulit_Bot_NameTable");
    }

    // ---- texts ----

    // The text of the string row with that id in the language loaded. A missing row logs the
    // table's miss message and then "Failed getString, Invalid string id ID", and gives the
    // empty text.
    const std::string& getString(int32_t id) const;
    // getString(id) used as a composite format ("{0}", "{1}", ...) for the arguments.
    template <class... Args>
        requires(sizeof...(Args) > 0)
    std::string getString(int32_t id, const Args&... args) const {
        return KorvaneHelper::StringFormat::format(getString(id), args...);
    }
    // StringTable::getString(code).
    const std::string& getString(std::string_view code) const;
    template <class... Args>
        requires(sizeof...(Args) > 0)
    std::string getString(std::string_view code, const Args&... args) const {
        return KorvaneHelper::StringFormat::format(getString(code), args...);
    }
    const std::string& getString(const char* code) const { return getString(std::string_view(code ? code : "")); }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    std::string getString(const char* code, const Args&... args) const {
        return KorvaneHelper::StringFormat::format(getString(code), args...);
    }

    // ---- resources ----

    // The resource row's path: its file name alone when its path id is 0 or less, else the
    // path row's folder and the file name joined with "/". Asserts "Invalid resource id ID"
    // for an id not above 0; a missing resource or path row is logged by the table and gives
    // the empty text.
    std::string getResourcePath(int32_t resourceId) const;
    std::string getResourcePath(eResource resourceId) const { return getResourcePath(static_cast<int32_t>(resourceId)); }
    // The resource row's file name without any folder; the empty text for a missing row.
    std::string getResourceName(int32_t resourceId) const;
    std::string getResourceName(eResource resourceId) const { return getResourceName(static_cast<int32_t>(resourceId)); }

    // ---- game rules ----

    // The experience needed to leave the level: m_maxExp of the player row whose id is the
    // level; 0 when there is none.
    int32_t getUserMaxExp(int32_t level) const;
    // CarExpTable::findRow.
    const CarExpRow* findCarExpRow(int32_t carExpGroupId, int32_t currentCarGrade) const;
    // usedOil × the oil charge time for the car's type and max grade; 0 for a missing car.
    int32_t findOilChargeTime(int32_t carId, int32_t usedOil) const;

private:
    std::vector<TableLoadFailure> m_loadFailures;
};
