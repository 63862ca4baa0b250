#pragma once
// The texts the player reads: rows of the string table by id or code, in the language loaded;
// the names of the game's enumerations; and the number, time and mission formats that several
// screens share.
//
//   StringHelper::get("common_not_enough_gold");
//   StringHelper::get("system_protocol_error_occur", errorCode);     // "{0}" placeholders
//   StringHelper::get(ePartsGrade::A);                               // the grade's name
//   StringHelper::raceTimeToStr(83.456f);                            // "01:23.46"
//
// Lookups go through GameTableHelper::getString: an unknown id or code is logged and gives the
// empty text. A value outside an enumeration's map gives the empty text without a lookup.
// Every format goes through the foundation's formatter (StringFormat): midpoints round away
// from zero, so 60.125 s shows "01:00.13".

#include "data/CarEnums.h"
#include "data/GameTableHelper.h"
#include "data/ItemEnums.h"
#include "data/LocalCarCustom.h"
#include "data/MissionTable.h"
#include "data/RaceEnums.h"
#include "data/eLobbyState.h"
#include "data/eRaceResultReward.h"

#include "foundation/MinMax.h"
#include "foundation/StringFormat.h"
#include "foundation/TypeName.h"

#include <cstdint>
#include <string>
#include <string_view>

class StringHelper {
public:
    StringHelper() = delete;

    // ---- rows ----

    static const std::string& get(int32_t id) { return GameTableHelper::instance()->getString(id); }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static std::string get(int32_t id, const Args&... args) {
        return GameTableHelper::instance()->getString(id, args...);
    }

    static const std::string& get(std::string_view code) { return GameTableHelper::instance()->getString(code); }
    static const std::string& get(const char* code) { return get(std::string_view(code ? code : "")); }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static std::string get(std::string_view code, const Args&... args) {
        return GameTableHelper::instance()->getString(code, args...);
    }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static std::string get(const char* code, const Args&... args) {
        return get(std::string_view(code ? code : ""), args...);
    }

    // ---- enumeration names ----

    // The title of a lobby state: CarInfo "common_car_info", Garage "common_garage", Mission
    // "common_mission", Shop "common_shop", Upgrade "common_upgrade", RaceMode "common_race";
    // RaceStage and RaceSelectCar give the state name of the race type; other states nothing.
    static const std::string& get(eLobbyState lobbyState, eRaceType raceType);
    // Campaign "common_campaign"; Gold "common_mode_gold_name" (state name) or
    // "common_mode_gold"; Material "common_mode_parts_name" or "common_mode_material"; CarCard
    // "common_mode_cars_name" or "common_mode_blueprint"; other types nothing.
    static const std::string& get(eRaceType raceType, bool isStateName);
    // Body "car_body", Wheel "car_wheel", Paint "car_paint".
    static const std::string& get(eCustom customType);
    // "stat_speed", "stat_accel", "stat_corner", "stat_nitro".
    static const std::string& get(eStat statType);
    // "car_parts_engine", "car_parts_turbo", "car_parts_tire", "car_parts_nitro".
    static const std::string& get(eParts partsType);
    // "common_casual_car", "common_classic_car", "common_muscle_car", "common_sports_car".
    static const std::string& get(eCar carType);
    // The name of a parts grade D to S: "common_grade_common", "common_grade_uncommon",
    // "common_grade_rare", "common_grade_epic", "common_grade_legend".
    static const std::string& get(ePartsGrade grade);
    // The name of a car grade C to S: "common_grade_common", "common_grade_rare",
    // "common_grade_epic", "common_grade_legend".
    static const std::string& get(eCarGrade grade);
    // Ranking "common_race_bonus_rank", Start "common_race_bonus_start", Mission
    // "common_race_bonus_mission"; both destroy bonuses "common_race_destroy_bonus".
    static const std::string& get(eRaceResultReward rewardType);
    // Miss "common_miss", Good "common_good", Perfect "common_perfect".
    static const std::string& get(eStartRpmResult startRpmResult);
    // Car and CarCard "common_car", Parts "common_parts", SpecialParts "common_specialparts",
    // Material "common_material", Currency "common_currency", CardPack "common_cardpack".
    static const std::string& get(eItem itemType);

    // ---- formats ----

    // With isDigit the number with group separators ("N0": "1,234,567"), else plain.
    static std::string toStr(int64_t value, bool isDigit);
    // "hh:mm:ss", each at least two digits.
    static std::string timeToStr(int32_t h, int32_t m, int32_t s);
    // "user_level" with the level.
    static std::string toLevel(int32_t level);
    // "X 3"; a range "X 1~3", or "X 1" when both ends are equal.
    static std::string toX(int64_t value);
    static std::string toX(const KorvaneHelper::iMinMax& value);

    // A lap time "mm:ss.ff": whole minutes, then the seconds left rounded to hundredths (83.456
    // gives "01:23.46"). Seconds that round up to 60 carry into the minutes (119.996 gives
    // "02:00.00"). A negative, non-finite or too large time is logged and shows "00:00.00".
    static std::string raceTimeToStr(float raceTime);
    // The same, written into `builder` (cleared first), which is returned: a builder kept
    // between frames allocates nothing once it has grown to the text's length.
    static const std::string& raceTimeToStr(float raceTime, std::string& builder);

    // T's type name, "_" and the id ("UIShopWindow_3").
    template <class T>
    static std::string getTypeName(int32_t id) {
        return KorvaneHelper::typeName<T>() + "_" + std::to_string(id);
    }

    // ---- mission progress ----
    //
    // A mission record M has m_type (eMission) and getCurrentValue(index) and
    // getNeedValue(index) (floats) for its counters 0 and 1. The texts show a counter's current
    // and needed values in the formatter's default float text.

    // RaceFinish, RaceWinOverRival, PerfectDrive: "(cur/need)" of counter 0; RaceRanking: of
    // counter 1; any other mission: the empty text.
    template <class M>
    static std::string getStagePostMission(const M& mission) {
        switch (mission.m_type) {
            case eMission::RaceFinish:
            case eMission::RaceWinOverRival:
            case eMission::PerfectDrive:
                return progress(mission, 0, false);
            case eMission::RaceRanking:
                return progress(mission, 1, false);
            default:
                return {};
        }
    }
    // Drift, RaceLength: "(cur/needm)" of counter 0; StartPerfect, StartGoodOver: the empty
    // text; RaceRanking: "(cur/need)" of counter 1; any other: "(cur/need)" of counter 0.
    template <class M>
    static std::string getRacingPostMission(const M& mission) {
        switch (mission.m_type) {
            case eMission::StartPerfect:
            case eMission::StartGoodOver:
                return {};
            default:
                return getMenuPostMission(mission);
        }
    }
    // Drift, RaceLength: "(cur/needm)" of counter 0; RaceRanking: "(cur/need)" of counter 1;
    // any other: "(cur/need)" of counter 0.
    template <class M>
    static std::string getMenuPostMission(const M& mission) {
        switch (mission.m_type) {
            case eMission::Drift:
            case eMission::RaceLength:
                return progress(mission, 0, true);
            case eMission::RaceRanking:
                return progress(mission, 1, false);
            default:
                return progress(mission, 0, false);
        }
    }

private:
    template <class M>
    static std::string progress(const M& mission, int32_t index, bool isMeter) {
        const float current = mission.getCurrentValue(index);
        const float need = mission.getNeedValue(index);
        return KorvaneHelper::StringFormat::format(isMeter ? "({0}/{1}m)" : "({0}/{1})", current, need);
    }
};
