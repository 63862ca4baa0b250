#pragma once
// The balance formulas: car stats into kart values, boost amounts, displayed speeds and a car's
// power rating ("rank"). Every weight is a GameSettings value: the physics and display weights
// in the race section's formula block, the rating weights in the top-level formula block.
// Single-precision arithmetic throughout, in the order each formula is written.
//
//   kart.maxSpeed = FormulaHelper::calcMaxSpeed(stats.speed);
//   const int32_t rank = FormulaHelper::calcRank(localCar.get());   // 0 for no car
//
// Failures are logged and give 0: a ramp time that cannot be a time, a rating of a stat that
// is not a number, a car id without a row, a saved car without the part of a stat (that stat
// counts 0).

#include "data/CarEnums.h"
#include "data/CarStats.h"

#include <cstddef>
#include <cstdint>

class FormulaHelper {
public:
    FormulaHelper() = delete;

    // ---- kart values from stats ----

    // realMaxSpeedWeight × speed.
    static float calcMaxSpeed(float speed);
    // maxSpeedToReverseSpeedWeight × maxSpeed.
    static float calcMaxReverseSpeed(float maxSpeed);
    // realMaxDriftAngleWeight × cornering.
    static float calcMaxDriftAngle(float cornering);
    // maxDriftAngleToMinDriftAngleWeight × maxDriftAngle.
    static float calcMinDriftAngle(float maxDriftAngle);
    // maxRecoveryValue × maxRecoveryValueRate ÷ (accelerationRecovery × acceleration): the
    // seconds the acceleration ramp takes to reach the maximum. A divisor of 0 or below, or an
    // argument or result that is not finite, gives 0 (logged): the ramp then ends at once.
    static float calcTimeToMaxAcceleration(float acceleration, float maxRecoveryValueRate);

    // ---- boost values ----

    // realToBoostSpeedAddWeight × nitro.
    static float calcNormalBoostSpeedAdd(float nitro);
    // nitro × boostSpeedAddWeight.
    static float calcNormalBoostSpeedAdd(float nitro, float boostSpeedAddWeight);
    // calcPowerBoostSpeedAdd(nitro, powerBoostSpeedAddWeight).
    static float calcPowerBoostSpeedAdd(float nitro);
    // n + n × powerBoostSpeedAddWeight, with n = realToBoostSpeedAddWeight × nitro.
    static float calcPowerBoostSpeedAdd(float nitro, float powerBoostSpeedAddWeight);
    // nitro × normalBoostSpeedAddWeight + nitro × normalBoostSpeedAddWeight × powerBoostSpeedAddWeight.
    static float calcPowerBoostSpeedAdd(float nitro, float normalBoostSpeedAddWeight, float powerBoostSpeedAddWeight);
    // (cornerStatToDriftBoostAddWeight × corner + boostStatToDriftBoostAddWeight × boostSpeedAdd)
    // × boostSpeedAddToDriftBoostAddWeight.
    static float calcDriftBoostAdd(float corner, float boostSpeedAdd);
    // The boost charged this frame: scaled frame time × nitro × autoChargeParameter.
    static float getAddBoost(float nitro);
    // goodStartBoostWeight × nitro.
    static float calcGoodBoostSpeedAdd(float nitro);
    // g × nitro + g × nitro × perfectStartBoostWeight, with g = goodStartBoostWeight.
    static float calcPerfectBoostSpeedAdd(float nitro);

    // ---- displayed values ----

    // defaultUISpeed + (realSpeed − defaultRealSpeed) × correctionValue.
    static float calcUISpeed(float realSpeed);
    // a × maxUISpeed with a = curRealSpeed ÷ maxRealSpeed; below the maximum a is the
    // racingConverter curve at min(a, 1) instead (at or above it the plain ratio, which may
    // pass the maximum). A maximum of 0 or below, or an argument or result that is not
    // finite, gives 0.
    static float calcAnimationUISpeed(float curRealSpeed, float maxRealSpeed, float maxUISpeed);
    // The displayed value of a stat: for Speed calcUISpeed(calcMaxSpeed(value)); any other stat
    // as it is.
    static float calcUIStat(eStat statType, float statValue);
    // kmh × 0.621371.
    static float kmhToMph(float kmh);

    // ---- power rating ----

    // floor(rankValue04 × (rankValue01 − √(rankValue03 + (rankValue02 − speedMultiValue ×
    // maxSpeed − accelStatValue × accel − handleStatValue × cornering − nitroStatValue × nitro)
    // ÷ 100))), the subtractions left to right; maxSpeed is the speed stat itself. A negative
    // value under the root counts as 0 (the rating tops out at floor(rankValue04 ×
    // rankValue01)); a stat that is not finite gives 0 (logged); the result is held to the
    // 32-bit range.
    static int32_t getRank(float accel, float cornering, float nitro, float maxSpeed);
    static int32_t getRank(const CarStats& carStats);

    // The rating of a saved car from the stats of its parts (`findParts(eStat)` of the record,
    // each part's `stat()`); 0 when there is no car. A stat whose part the car lacks counts 0
    // (logged).
    template <class LocalCarT>
    static int32_t calcRank(const LocalCarT* localCar);
    static int32_t calcRank(std::nullptr_t) { return 0; }

    // getRank of calcMaxStat for Acceleration, Cornering, Nitro and Speed; 0 (logged) for a
    // car id without a row.
    static int32_t calcMaxRank(int32_t carId);
    // The highest value the stat can reach on that car: the grade-up bonuses of the stat below
    // the car's top grade, every part level of the stat's part at the top grade, every special
    // part slot filled, and the car's default stat. 0 (logged) for a car id without a row; a
    // missing experience, equip or special-parts row adds nothing (logged).
    static float calcMaxStat(int32_t carId, eStat statType);

private:
    // The stat of the car's part for `statType`; 0 (logged) when the car has no such part.
    template <class LocalCarT>
    static float partsStat(const LocalCarT& localCar, eStat statType);
    static void logMissingParts(eStat statType);
};

template <class LocalCarT>
float FormulaHelper::partsStat(const LocalCarT& localCar, eStat statType) {
    const auto* parts = localCar.findParts(statType);
    if (!parts) {
        logMissingParts(statType);
        return 0.0f;
    }
    return parts->stat();
}

template <class LocalCarT>
int32_t FormulaHelper::calcRank(const LocalCarT* localCar) {
    if (!localCar) return 0;
    return getRank(partsStat(*localCar, eStat::Acceleration), partsStat(*localCar, eStat::Cornering),
                   partsStat(*localCar, eStat::Nitro), partsStat(*localCar, eStat::Speed));
}
