/*
 * Chooses a car's boost mode and writes the result into the kart, its effects and the HUD.
 * autoChargeBoost fills the meter and picks Normal or the delayed route through ReadyPower to
 * Power, and setBoostMode is where m_boostMode changes. The start push is a separate routine that
 * borrows the flame colour and hands it back from m_boostMode. Both routines hold the car by
 * reference, so it must outlive them.
 */
#include "kart/car/CarBoost.h"
#include "kart/car/Car.h"
#include "kart/car/KartEffects.h"
#include "kart/physics/Kart.h"
#include "data/GameSettings.h"
#include "game/FormulaHelper.h"
#include "game/GameSoundHelper.h"
#include "game/eUIMessage.h"
#include "ui/kit/UIHelper.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "foundation/Logx.h"
#include <algorithm>

using DrovaneKartPhysics::Kart;
using KorvaneHelper::Logx;

void CarBoost::initialize(Car& car) { setBoostMode(car, eBoostMode::Normal); }

void CarBoost::setBoostMode(Car& car, eBoostMode mode) {
    // autoChargeBoost asks for Normal on each call that finds the meter below full, so without
    // this test the HUD message would be sent again each time.
    if (mode == m_boostMode) return;
    m_boostMode = mode;
    if (mode == eBoostMode::Power) {
        setPowerBoostSpeed(car);
    } else if (mode == eBoostMode::Normal) {
        setNormalBoostSpeed(car);
    }
    setBoostEffectColor(car, mode);
    if (!car.isPlayer()) return;
    if (auto* ui = KorvaneHelper::UIHelper::getInstance<KorvaneHelper::UIHelper>()) ui->sendMessage(eUIMessage::SetBoostMode, mode);
    if (mode == eBoostMode::Power) {
        if (GameSoundHelper* sound = GameSoundHelper::getInstance()) sound->playShare(kPowerReadySoundId);
    }
}

void CarBoost::setNormalBoostSpeed(Car& car) { setBoostSpeed(car, FormulaHelper::calcNormalBoostSpeedAdd(car.nitro())); }

void CarBoost::setPowerBoostSpeed(Car& car) { setBoostSpeed(car, FormulaHelper::calcPowerBoostSpeedAdd(car.nitro())); }

void CarBoost::setBoostSpeed(Car& car, float boostSpeedAdd) {
    Kart* kart = car.kart();
    if (!kart) return;
    kart->boostSpeedAdd = boostSpeedAdd;
    // The drift value is derived from the boost speed, so the two are written together; setting
    // one alone would leave the other stale.
    kart->driftBoostAdd = FormulaHelper::calcDriftBoostAdd(car.corner(), boostSpeedAdd);
}

void CarBoost::setBoostEffectColor(Car& car, eBoostMode mode) {
    KartEffects* effects = car.kartEffects();
    if (!effects) return;
    const auto& settings = GameSettings::instance().race().effect;
    // None and ReadyPower match neither test below, so the flame is white during the wait before
    // Power.
    engine::Color color = engine::Color::white();
    if (mode == eBoostMode::Power) color = settings.powerBoosterColor;
    if (mode == eBoostMode::Normal) color = settings.normalBoosterColor;
    effects->setBoostEffectColor(engine::Vector4(color.r, color.g, color.b, color.a));
}

void CarBoost::applyStartBoost(Car& car, eStartRpmResult startRpmResult) {
    float boostSpeed = 0.0f;
    eBoostMode colorMode = eBoostMode::None;
    switch (startRpmResult) {
        case eStartRpmResult::Perfect:
            boostSpeed = FormulaHelper::calcPerfectBoostSpeedAdd(car.nitro());
            colorMode = eBoostMode::Power;
            break;
        case eStartRpmResult::Good:
            boostSpeed = FormulaHelper::calcGoodBoostSpeedAdd(car.nitro());
            colorMode = eBoostMode::Normal;
            break;
        default:
            return;
    }
    setBoostEffectColor(car, colorMode);
    car.startRoutine(coApplyStartBoost(car, boostSpeed));
}

engine::Routine CarBoost::coApplyStartBoost(Car& car, float boostSpeed) {
    const float boostTime = GameSettings::instance().race().boost.startRpmApplyTime;
    float elapsed = 0.0f;
    if (Logx::isActive()) Logx::trace("coApplyStartBoost, boostSpeed {0}, boostTime {1}", boostSpeed, boostTime);
    for (;;) {
        if (!(elapsed < boostTime)) {
            // Reads the mode now, not when the push began, so a switch made during the push keeps
            // its own colour.
            setBoostEffectColor(car, m_boostMode);
            co_return;
        }
        elapsed += engine::Time::deltaTime();
        // The push falls linearly: boostSpeed 10, boostTime 2 and elapsed 0.5 give t = 0.25 and an
        // acceleration of 7.5. The clamp keeps a last step beyond boostTime from pushing
        // backwards, and the test above keeps a zero boostTime out of the division.
        const float t = std::clamp(elapsed / boostTime, 0.0f, 1.0f);
        Kart* kart = car.kart();
        if (kart && kart->rb) kart->rb->addForce(kart->forwardDir * (boostSpeed * (1.0f - t)), engine::ForceMode::Acceleration);
        co_await engine::wait::fixedStep();
    }
}

void CarBoost::autoChargeBoost(Car& car) {
    Kart* kart = car.kart();
    if (!kart || kart->boostReserve > 0.0f) return;
    kart->AddBoost(FormulaHelper::getAddBoost(car.nitro()));
    // Compared after the charge is added, so the call that fills the meter also starts the switch
    // to Power.
    if (kart->boostAmount >= kart->boostAmountLimit) {
        startReadyToBoostPowerMode(car);
    } else {
        setBoostMode(car, eBoostMode::Normal);
    }
}

void CarBoost::startReadyToBoostPowerMode(Car& car) {
    if (m_boostMode == eBoostMode::ReadyPower || m_boostMode == eBoostMode::Power) return;
    // A second routine would overwrite the handle, and stopReadyToBoostPowerMode could no longer
    // reach the first.
    if (m_coReadyToPowerBoost.isRunning()) return;
    m_coReadyToPowerBoost = car.startRoutine(coReadyToPowerBoost(car));
}

void CarBoost::stopReadyToBoostPowerMode(Car& car) {
    if (m_coReadyToPowerBoost.isRunning()) car.stopRoutine(m_coReadyToPowerBoost);
    m_coReadyToPowerBoost = {};
}

engine::Routine CarBoost::coReadyToPowerBoost(Car& car) {
    setBoostMode(car, eBoostMode::ReadyPower);
    co_await engine::wait::seconds(GameSettings::instance().race().boost.normalToPowerDelay);
    setBoostMode(car, eBoostMode::Power);
    m_coReadyToPowerBoost = {};
}
