/*
 * Turns car stats into driving values, displayed numbers and a power rating. The weights are read
 * from GameSettings and the car, part and upgrade data from the game tables at each call, so
 * nothing is cached here. For the highest possible rating, calcMaxStat totals the table data for
 * each of four stats and getRank folds the totals into one integer. Missing table rows are logged
 * and counted as 0, so a total can be lower but the calculation still finishes.
 */
#include "game/FormulaHelper.h"

#include "game/GameHelper.h"

#include "data/GameSettings.h"
#include "data/GameTableHelper.h"

#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

using KorvaneHelper::Logx;
using KorvaneHelper::TimeHelper;

namespace {

const GameSettings::Race::Formula& formula() { return GameSettings::instance().race().formula; }
const GameSettings::Formula::Rank& rankFormula() { return GameSettings::instance().formula().rank; }
const GameTableHelper& tables() { return *GameTableHelper::instance(); }

int32_t statNumber(eStat statType) { return static_cast<int32_t>(statType); }

// The car row of the id; none (logged) when there is none.
const CarRow* findCarRow(int32_t carId, const char* caller) {
    // Callers have to test the result for null before using the row.
    const CarRow* car = tables().getRow<CarRow>(eTable::Car, carId);
    if (!car && Logx::isActive()) Logx::error("{0}: no car row {1}; counted 0", caller, carId);
    return car;
}

// Holds a floored rating to the 32-bit range.
int32_t toRank(float floored) {
    constexpr float kTop = 2147483648.0f;  // 2^31, the first float past the range
    // Converting a float outside the int32_t range is undefined, so both ends are cut off first.
    // The lower test is strict because -2^31 itself fits. NaN would pass both tests, so the caller
    // must have ruled it out.
    if (floored >= kTop) return std::numeric_limits<int32_t>::max();
    if (floored < -kTop) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(floored);
}

}  // namespace

// ---- kart values from stats ----

float FormulaHelper::calcMaxSpeed(float speed) { return formula().maxSpeed.realMaxSpeedWeight * speed; }

float FormulaHelper::calcMaxReverseSpeed(float maxSpeed) {
    return formula().maxSpeed.maxSpeedToReverseSpeedWeight * maxSpeed;
}

float FormulaHelper::calcMaxDriftAngle(float cornering) { return formula().cornering.realMaxDriftAngleWeight * cornering; }

float FormulaHelper::calcMinDriftAngle(float maxDriftAngle) {
    return formula().cornering.maxDriftAngleToMinDriftAngleWeight * maxDriftAngle;
}

float FormulaHelper::calcTimeToMaxAcceleration(float acceleration, float maxRecoveryValueRate) {
    const auto& a = formula().acceleration;
    const float divisor = a.accelerationRecovery * acceleration;
    // !(divisor > 0) also catches a divisor that is NaN.
    const bool isDivisor = std::isfinite(acceleration) && std::isfinite(maxRecoveryValueRate) && divisor > 0.0f;
    // With recovery 2 and acceleration 5 the divisor is 10; a maximum recovery value of 100 at
    // rate 0.5 then takes 50 / 10 = 5 s.
    const float time = isDivisor ? a.maxRecoveryValue * maxRecoveryValueRate / divisor : 0.0f;
    // The quotient needs its own test: a tiny positive divisor can still push it to infinity.
    if (!isDivisor || !std::isfinite(time)) {
        if (Logx::isActive()) {
            Logx::error("calcTimeToMaxAcceleration({0}, {1}) with recovery {2}: no finite time; the ramp takes 0 s",
                        acceleration, maxRecoveryValueRate, a.accelerationRecovery);
        }
        return 0.0f;
    }
    return time;
}

// ---- boost values ----

float FormulaHelper::calcNormalBoostSpeedAdd(float nitro) { return formula().boost.realToBoostSpeedAddWeight * nitro; }

float FormulaHelper::calcNormalBoostSpeedAdd(float nitro, float boostSpeedAddWeight) { return nitro * boostSpeedAddWeight; }

float FormulaHelper::calcPowerBoostSpeedAdd(float nitro) {
    return calcPowerBoostSpeedAdd(nitro, formula().boost.powerBoostSpeedAddWeight);
}

float FormulaHelper::calcPowerBoostSpeedAdd(float nitro, float powerBoostSpeedAddWeight) {
    // The power boost is the normal boost plus a share of it: if n is 10 and the power weight 0.5,
    // the result is 15. The three-argument overload does the same with both weights given by the
    // caller.
    const float n = formula().boost.realToBoostSpeedAddWeight * nitro;
    return n + n * powerBoostSpeedAddWeight;
}

float FormulaHelper::calcPowerBoostSpeedAdd(float nitro, float normalBoostSpeedAddWeight, float powerBoostSpeedAddWeight) {
    return nitro * normalBoostSpeedAddWeight + nitro * normalBoostSpeedAddWeight * powerBoostSpeedAddWeight;
}

float FormulaHelper::calcDriftBoostAdd(float corner, float boostSpeedAdd) {
    const auto& b = formula().boost;
    // Both inputs are weighted and summed before the common scale applies: 10 × 0.5 + 20 × 0.25 =
    // 10, and a scale of 0.1 makes that 1.
    return (b.cornerStatToDriftBoostAddWeight * corner + b.boostStatToDriftBoostAddWeight * boostSpeedAdd) *
           b.boostSpeedAddToDriftBoostAddWeight;
}

float FormulaHelper::getAddBoost(float nitro) {
    // This is one frame's share of the charge, so it should be added once per frame; scaling by
    // the frame time keeps the gain per second independent of the frame rate.
    return TimeHelper::deltaTime() * nitro * formula().boost.autoChargeParameter;
}

float FormulaHelper::calcGoodBoostSpeedAdd(float nitro) { return formula().boost.goodStartBoostWeight * nitro; }

float FormulaHelper::calcPerfectBoostSpeedAdd(float nitro) {
    const auto& b = formula().boost;
    // A perfect start gets the good-start value plus a share of it, built like the power boost.
    return b.goodStartBoostWeight * nitro + b.goodStartBoostWeight * nitro * b.perfectStartBoostWeight;
}

// ---- displayed values ----

float FormulaHelper::calcUISpeed(float realSpeed) {
    const auto& ui = formula().uiSpeedExpression;
    // A straight line through the default pair: if real 100 shows as 200 and the correction is 3,
    // real 110 shows as 230.
    return ui.defaultUISpeed + (realSpeed - ui.defaultRealSpeed) * ui.correctionValue;
}

float FormulaHelper::calcAnimationUISpeed(float curRealSpeed, float maxRealSpeed, float maxUISpeed) {
    // Read every frame by the speedometer: no logging here.
    if (!std::isfinite(curRealSpeed) || !std::isfinite(maxRealSpeed) || !std::isfinite(maxUISpeed) ||
        !(maxRealSpeed > 0.0f)) {
        return 0.0f;
    }
    float a = curRealSpeed / maxRealSpeed;
    // Below top speed the curve shapes the needle's ratio. At or above it the plain ratio is used,
    // so a boost can show more than the maximum: 120 of 100 with a UI maximum of 300 gives 360.
    if (curRealSpeed < maxRealSpeed) a = formula().uiSpeedExpression.racingConverter.evaluate(std::min(a, 1.0f));
    const float speed = a * maxUISpeed;
    return std::isfinite(speed) ? speed : 0.0f;
}

float FormulaHelper::calcUIStat(eStat statType, float statValue) {
    // The speed stat becomes a real speed first and then a displayed one; the other stats are
    // shown as they are.
    if (statType == eStat::Speed) return calcUISpeed(calcMaxSpeed(statValue));
    return statValue;
}

float FormulaHelper::kmhToMph(float kmh) { return kmh * 0.621371f; }

// ---- power rating ----

int32_t FormulaHelper::getRank(float accel, float cornering, float nitro, float maxSpeed) {
    // One bad stat would spoil the whole sum, so it is caught before any arithmetic.
    if (!std::isfinite(accel) || !std::isfinite(cornering) || !std::isfinite(nitro) || !std::isfinite(maxSpeed)) {
        if (Logx::isActive()) {
            Logx::error("getRank({0}, {1}, {2}, {3}): a stat is not finite; the rating is 0", accel, cornering, nitro,
                        maxSpeed);
        }
        return 0;
    }
    const auto& r = rankFormula();
    // With positive weights, better stats lower rest, which shrinks the root and raises the
    // rating. Take rankValue01 to 04 as 10, 500, 21 and 2: weighted stats of 100 leave rest 400,
    // the root of 21 + 4 is 5, and the rating is 2 × (10 - 5) = 10.
    float rest = r.rankValue02;
    rest = rest - r.speedMultiValue * maxSpeed;
    rest = rest - r.accelStatValue * accel;
    rest = rest - r.handleStatValue * cornering;
    rest = rest - r.nitroStatValue * nitro;
    float underRoot = r.rankValue03 + rest / 100.0f;
    // Past the top of the curve the rating stays at its highest (a root of 0).
    if (underRoot < 0.0f) underRoot = 0.0f;
    const float rank = std::floor(r.rankValue04 * (r.rankValue01 - std::sqrt(underRoot)));
    // Finite stats can still give NaN through the weights, and it slips past the test for a
    // negative root. An infinite result is left to toRank, which clamps it.
    if (std::isnan(rank)) {
        if (Logx::isActive()) Logx::error("getRank: the rank weights give no number; the rating is 0");
        return 0;
    }
    return toRank(rank);
}

int32_t FormulaHelper::getRank(const CarStats& carStats) {
    // The order is acceleration, cornering, nitro, speed; all four are floats, so a swap would
    // compile unnoticed. The raw speed stat is passed, not the result of calcMaxSpeed.
    return getRank(carStats.acceleration, carStats.cornering, carStats.nitro, carStats.speed);
}

void FormulaHelper::logMissingParts(eStat statType) {
    if (Logx::isActive()) Logx::error("calcRank: the car has no part of stat {0}; it counts 0", statNumber(statType));
}

int32_t FormulaHelper::calcMaxRank(int32_t carId) {
    // Tested up front because four zero stats need not rate 0: the weights alone can give another
    // number.
    if (!findCarRow(carId, "calcMaxRank")) return 0;
    return getRank(calcMaxStat(carId, eStat::Acceleration), calcMaxStat(carId, eStat::Cornering),
                   calcMaxStat(carId, eStat::Nitro), calcMaxStat(carId, eStat::Speed));
}

// Adds up what a fully upgraded car has of one stat. A base of 100, grade bonuses of 5 and 5,
// three part levels of 2 each and two special parts of 10 make 136.
float FormulaHelper::calcMaxStat(int32_t carId, eStat statType) {
    const CarRow* car = findCarRow(carId, "calcMaxStat");
    if (!car) return 0.0f;
    float sum = 0.0f;

    // Grade-up bonuses of the grades below the top one.
    for (int32_t grade = 1; grade < car->m_maxGrade; ++grade) {
        const CarExpRow* exp = tables().findCarExpRow(car->m_carExpGroupId, grade);
        if (!exp) {
            if (Logx::isActive()) {
                Logx::error("calcMaxStat: car {0} has no exp row of group {1} grade {2}; skipped", carId,
                            car->m_carExpGroupId, grade);
            }
            continue;
        }
        // An exp row raises a single stat, so rows for other stats add nothing here.
        if (exp->m_upgradeStatsType == statType) sum += exp->m_upgradeStatsValue.toFloat();
    }

    // Every level of the stat's part at the top grade.
    const eParts partsType = GameHelper::statToPartsType(statType);
    const auto* upgrades = tables().getTable<PartsUpgradeTable>(eTable::PartsUpgrade);
    // Without the upgrade table the maximum level is 0 and the loop below does not run.
    const int32_t maxLevel = upgrades ? upgrades->findMaxPartsLevel(partsType, car->m_maxGrade) : 0;
    // Each level's value is added, so the total counts calcUpgradeStat as the gain of that one
    // level.
    for (int32_t level = 1; level <= maxLevel; ++level) sum += car->calcUpgradeStat(partsType, car->m_maxGrade, level);

    // Every special-part slot filled with its grade's part.
    const auto* equip = tables().getRow<SpecialPartsEquipRow>(eTable::SpecialPartsEquip, car->m_specialPartsEquipId);
    if (!equip) {
        if (Logx::isActive()) {
            Logx::error("calcMaxStat: car {0} has no special parts equip row {1}; skipped", carId,
                        car->m_specialPartsEquipId);
        }
    } else {
        const auto* specialParts = tables().getTable<SpecialPartsTable>(eTable::SpecialParts);
        for (const SpecialPartsEquipRow::Grade& slot : equip->getEquipCountEnumerator()) {
            // Skipped before the lookup, so a grade without slots needs no part row and logs no
            // error.
            if (slot.maxEquipCount <= 0) continue;
            // A missing table is treated like a missing row: logged for this grade, then on to the
            // next.
            const SpecialPartsRow* row = specialParts ? specialParts->findRow(partsType, slot.grade) : nullptr;
            if (!row) {
                if (Logx::isActive()) {
                    Logx::error("calcMaxStat: no special parts of type {0} grade {1}; skipped",
                                static_cast<int32_t>(partsType), static_cast<int32_t>(slot.grade));
                }
                continue;
            }
            // The part's value counts once per slot, so three slots add it three times.
            for (int32_t i = 0; i < slot.maxEquipCount; ++i) sum += row->m_upgradeStatValue;
        }
    }

    // The car's own starting stat goes in last and counts even when every upgrade source above was
    // missing.
    return sum + car->m_defaultStat.getStat(statType);
}
