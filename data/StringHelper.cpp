/*
 * Turns enumeration values into string-table texts, and numbers, counts and times into display
 * text. Each name overload picks a fixed code in a switch and hands it to the code lookup, so the
 * wording comes from the table; a value without a case ends at one shared empty string. The lobby
 * title can pass through the race type overload on its way. Names come back as references, while
 * formats build new strings, except the race time, which can also be written into a caller's
 * buffer.
 */
#include "data/StringHelper.h"

#include "foundation/Decimal.h"
#include "foundation/Logx.h"

#include <cmath>
#include <limits>

using KorvaneHelper::FormatArg;
using KorvaneHelper::Logx;

namespace {

// The name overloads return references, so the empty result must be an object that outlives the
// call; returning a temporary would leave the caller with a dangling reference.
const std::string kEmpty;

}  // namespace

// ---- enumeration names ----

const std::string& StringHelper::get(eLobbyState lobbyState, eRaceType raceType) {
    switch (lobbyState) {
        case eLobbyState::CarInfo:
            return get("common_car_info");
        case eLobbyState::Garage:
            return get("common_garage");
        case eLobbyState::Mission:
            return get("common_mission");
        case eLobbyState::Shop:
            return get("common_shop");
        case eLobbyState::Upgrade:
            return get("common_upgrade");
        case eLobbyState::RaceMode:
            return get("common_race");
        case eLobbyState::RaceStage:
        case eLobbyState::RaceSelectCar:
            // Passing true asks for the state name, so a Gold race is titled with
            // "common_mode_gold_name" and not "common_mode_gold". Campaign has one code for both.
            return get(raceType, true);
        case eLobbyState::Main:
        case eLobbyState::StageOn:
            break;
    }
    return kEmpty;
}

const std::string& StringHelper::get(eRaceType raceType, bool isStateName) {
    switch (raceType) {
        case eRaceType::Campaign:
            return get("common_campaign");
        case eRaceType::Gold:
            // Both literals become a const char*, which selects the code lookup and not one of the
            // enumeration overloads.
            return get(isStateName ? "common_mode_gold_name" : "common_mode_gold");
        case eRaceType::Material:
            return get(isStateName ? "common_mode_parts_name" : "common_mode_material");
        case eRaceType::CarCard:
            return get(isStateName ? "common_mode_cars_name" : "common_mode_blueprint");
        default:
            break;
    }
    return kEmpty;
}

const std::string& StringHelper::get(eCustom customType) {
    switch (customType) {
        case eCustom::Body:
            return get("car_body");
        case eCustom::Wheel:
            return get("car_wheel");
        case eCustom::Paint:
            return get("car_paint");
        case eCustom::None:
            break;
    }
    return kEmpty;
}

const std::string& StringHelper::get(eStat statType) {
    switch (statType) {
        case eStat::Speed:
            return get("stat_speed");
        case eStat::Acceleration:
            return get("stat_accel");
        case eStat::Cornering:
            return get("stat_corner");
        case eStat::Nitro:
            return get("stat_nitro");
        case eStat::None:
            break;
    }
    return kEmpty;
}

const std::string& StringHelper::get(eParts partsType) {
    switch (partsType) {
        case eParts::Engine:
            return get("car_parts_engine");
        case eParts::Turbo:
            return get("car_parts_turbo");
        case eParts::Tire:
            return get("car_parts_tire");
        case eParts::Nitro:
            return get("car_parts_nitro");
    }
    return kEmpty;
}

const std::string& StringHelper::get(eCar carType) {
    switch (carType) {
        case eCar::Casual:
            return get("common_casual_car");
        case eCar::Classic:
            return get("common_classic_car");
        case eCar::Muscle:
            return get("common_muscle_car");
        case eCar::Sports:
            return get("common_sports_car");
    }
    return kEmpty;
}

const std::string& StringHelper::get(ePartsGrade grade) {
    switch (grade) {
        case ePartsGrade::D:
            return get("common_grade_common");
        case ePartsGrade::C:
            return get("common_grade_uncommon");
        case ePartsGrade::B:
            return get("common_grade_rare");
        case ePartsGrade::A:
            return get("common_grade_epic");
        case ePartsGrade::S:
            return get("common_grade_legend");
    }
    return kEmpty;
}

const std::string& StringHelper::get(eCarGrade grade) {
    switch (grade) {
        // Car grades have their own mapping: a C car is "common", while a C part is "uncommon".
        // The two switches can't be merged by grade letter.
        case eCarGrade::C:
            return get("common_grade_common");
        case eCarGrade::B:
            return get("common_grade_rare");
        case eCarGrade::A:
            return get("common_grade_epic");
        case eCarGrade::S:
            return get("common_grade_legend");
        case eCarGrade::None:
            break;
    }
    return kEmpty;
}

const std::string& StringHelper::get(eRaceResultReward rewardType) {
    switch (rewardType) {
        case eRaceResultReward::Ranking:
            return get("common_race_bonus_rank");
        case eRaceResultReward::Start:
            return get("common_race_bonus_start");
        case eRaceResultReward::Mission:
            return get("common_race_bonus_mission");
        // Cash and gold bonuses share one text, so the name alone does not tell the player which
        // currency was given.
        case eRaceResultReward::NormalBotDestroyCash:
        case eRaceResultReward::NormalBotDestroyGold:
            return get("common_race_destroy_bonus");
    }
    return kEmpty;
}

const std::string& StringHelper::get(eStartRpmResult startRpmResult) {
    switch (startRpmResult) {
        case eStartRpmResult::Miss:
            return get("common_miss");
        case eStartRpmResult::Good:
            return get("common_good");
        case eStartRpmResult::Perfect:
            return get("common_perfect");
    }
    return kEmpty;
}

const std::string& StringHelper::get(eItem itemType) {
    switch (itemType) {
        case eItem::Car:
        case eItem::CarCard:
            return get("common_car");
        case eItem::Parts:
            return get("common_parts");
        case eItem::SpecialParts:
            return get("common_specialparts");
        case eItem::Material:
            return get("common_material");
        case eItem::Currency:
            return get("common_currency");
        case eItem::CardPack:
            return get("common_cardpack");
        default:
            break;
    }
    return kEmpty;
}

// ---- formats ----

std::string StringHelper::toStr(int64_t value, bool isDigit) {
    return KorvaneHelper::StringFormat::format(isDigit ? "{0:N0}" : "{0}", value);
}

std::string StringHelper::timeToStr(int32_t h, int32_t m, int32_t s) {
    // Nothing is carried between the fields: 0, 75, 0 gives "00:75:00". The caller has to split
    // the time into hours, minutes and seconds beforehand.
    return KorvaneHelper::StringFormat::format("{0:00}:{1:00}:{2:00}", h, m, s);
}

// The extra argument selects the formatting overload, which returns a new string and not a
// reference to the stored text.
std::string StringHelper::toLevel(int32_t level) { return get("user_level", level); }

std::string StringHelper::toX(int64_t value) { return KorvaneHelper::StringFormat::format("X {0}", value); }

std::string StringHelper::toX(const KorvaneHelper::iMinMax& value) {
    // Only equal ends collapse to a single number. The ends are not reordered, so a min of 3 and a
    // max of 1 would show "X 3~1".
    if (value.min == value.max) return toX(value.min);
    return KorvaneHelper::StringFormat::format("X {0}~{1}", value.min, value.max);
}

std::string StringHelper::raceTimeToStr(float raceTime) {
    std::string text;
    raceTimeToStr(raceTime, text);
    return text;
}

const std::string& StringHelper::raceTimeToStr(float raceTime, std::string& builder) {
    // The returned reference is the builder itself, so the text changes with the next call that
    // uses the same builder, and the builder must outlive its use.
    builder.clear();
    // Whole seconds must fit a 32-bit integer (about 68 years); NaN fails both tests.
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    // Values outside the range must stop here, because converting a float that does not fit to
    // int32_t is undefined behaviour. The negated form is what catches NaN; testing for "below 0
    // or above the limit" would let it through.
    if (!(raceTime >= 0.0f && raceTime <= kLimit)) {
        if (Logx::isActive()) Logx::error("Invalid race time {0}", raceTime);
        builder += "00:00.00";
        return builder;
    }
    // The cast drops the fraction before the division: 83.456 becomes 83, then 1 minute, which
    // leaves 23.456 for the seconds.
    int32_t minutes = static_cast<int32_t>(raceTime) / 60;
    const float seconds = raceTime - static_cast<float>(minutes) * 60.0f;
    // The seconds go to the formatter as the float's 7 significant digits, the digits the
    // formatter itself keeps of a float; a Decimal of them needs no heap text.
    FormatArg(minutes).appendTo(builder, "00");
    builder += ':';
    // The start of the seconds is remembered because the minutes can take more than two digits:
    // 6000 s gives "100:", so the seconds begin at position 4 and not 3.
    const size_t secondsAt = builder.size();
    FormatArg(KorvaneHelper::Decimal::fromFloat(seconds)).appendTo(builder, "00.00");
    // The check compares the formatted text, so it follows the formatter's own rounding. For
    // 3599.996 the minutes are 59 and the seconds format as "60.00", which ends as "60:00.00";
    // there is no carry into hours.
    if (builder.compare(secondsAt, std::string::npos, "60.00") == 0) {
        // 59.995 s and above round up to a whole minute.
        builder.clear();
        // The old minutes are already in the builder, so the whole text is cleared and written
        // again with the raised value.
        ++minutes;
        FormatArg(minutes).appendTo(builder, "00");
        builder += ":00.00";
    }
    return builder;
}
