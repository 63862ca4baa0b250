/*
 * Looks up a race object and turns its effect into a change on the car: boost added at once, or a
 * timed push. apply picks the kind from the row; setBooster fixes the strength and hands
 * coApplyBoost to the car, which runs it as a routine.
 */
#include "kart/car/RacingCarItemEffectApplyer.h"
#include "kart/car/RacingCar.h"
#include "kart/physics/Kart.h"
#include "data/GameTableHelper.h"
#include "data/RaceObjectTable.h"
#include "game/FormulaHelper.h"
#include "foundation/Logx.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>

using KorvaneHelper::Logx;

const RaceObjectRow* RacingCarItemEffectApplyer::apply(int32_t raceObjectId, RacingCar& car) const {
    GameTableHelper* tables = GameTableHelper::instance();
    const RaceObjectRow* row =
        tables && tables->getTable<RaceObjectTable>(eTable::RaceObject) ? tables->getRow<RaceObjectRow>(eTable::RaceObject, raceObjectId) : nullptr;
    if (!row) {
        Logx::error("RacingCarItemEffectApplyer.apply: no race object {0}; nothing is applied", raceObjectId);
        return nullptr;
    }
    switch (row->effectType()) {
        case eRaceObjectEffect::NitroCharge: setNitroCharge(row->effectValue01(), car); break;
        case eRaceObjectEffect::Booster: setBooster(row->effectValue01(), row->effectValue02(), car); break;
        // The row is still returned for other kinds; RacingCar::applyItemEffect then reports
        // false.
        default: break;
    }
    return row;
}

void RacingCarItemEffectApplyer::setNitroCharge(float value, RacingCar& car) const {
    if (DrovaneKartPhysics::Kart* kart = car.kart()) kart->AddBoost(value);
}

void RacingCarItemEffectApplyer::setBooster(float boostTime, float weight, RacingCar& car) const {
    // The speed is worked out once, from the nitro at the start; later nitro changes do not alter
    // a running push.
    car.startRoutine(coApplyBoost(car, boostTime, FormulaHelper::calcPowerBoostSpeedAdd(car.nitro(), weight)));
}

engine::Routine RacingCarItemEffectApplyer::coApplyBoost(RacingCar& car, float boostTime, float boostSpeed) {
    if (Logx::isActive()) Logx::trace("coApplyStartBoost, boostTime {0}, boostSpeed {1}", boostTime, boostSpeed);
    car.setActiveItemBoostShaderGraph(true);
    float elapsed = 0.0f;
    // The routine runs on the car, so the car is there at every step of it.
    for (;;) {
        co_await engine::wait::fixedStep();
        // Also guards the division below: a boost time of 0 leaves here before anything is divided
        // or pushed.
        if (!(elapsed < boostTime)) break;
        elapsed += engine::Time::deltaTime();
        // The last step can overshoot the boost time; without the clamp the force would turn
        // negative and brake the kart. With a boost time of 2, a boost speed of 10 and steps of
        // 0.02, the first push is 9.9.
        const float t = std::clamp(elapsed / boostTime, 0.0f, 1.0f);
        const float force = boostSpeed * (1.0f - t);
        DrovaneKartPhysics::Kart* kart = car.kart();
        if (kart && kart->rb) kart->rb->addForce(kart->forwardDir * force, engine::ForceMode::Acceleration);
    }
    car.setActiveItemBoostShaderGraph(false);
}
