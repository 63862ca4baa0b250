/*
 * Raises a kart's acceleration along a settings curve up to a maximum chosen by car grade, over a
 * time calculated from the acceleration stat. initialize must come first, as it sets both the
 * maximum and the time; beginRacing then starts a routine on the car that writes the kart each
 * frame. A collision recalculates the time from the current speed and starts the ramp again. The
 * old routine is stopped before each restart, so this object never has two writing at once.
 */
#include "kart/car/RacingCarAccelerationSimulator.h"
#include "kart/car/Car.h"
#include "kart/physics/Kart.h"
#include "data/GameSettings.h"
#include "game/FormulaHelper.h"
#include "engine/core/Time.h"
#include "foundation/Logx.h"
#include <algorithm>

using DrovaneKartPhysics::Kart;
using KorvaneHelper::Logx;

namespace {
// A kart without a top speed still gets a finite collision rate.
constexpr float kMinMaxSpeed = 0.01f;
}  // namespace

void RacingCarAccelerationSimulator::initialize(int32_t maxCarGrade, float accelerationStat) {
    m_accelerationStat = accelerationStat;
    setMaxAcceleration(maxCarGrade);
    m_timeToMaxAcceleration = FormulaHelper::calcTimeToMaxAcceleration(accelerationStat, 1.0f);
}

void RacingCarAccelerationSimulator::setMaxAcceleration(int32_t maxCarGrade) {
    const auto& list = GameSettings::instance().race().formula.acceleration.gradeAccelerations;
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) {
        return static_cast<int32_t>(entry.maxCarGrade) == maxCarGrade;
    });
    if (found != list.end()) {
        m_maxAcceleration = found->acceleration;
        return;
    }
    m_maxAcceleration = 0.0f;
    // The last missing grade is remembered, so repeated set-ups with it log only once.
    if (m_loggedMissingGrade != maxCarGrade) {
        m_loggedMissingGrade = maxCarGrade;
        Logx::error("RacingCarAccelerationSimulator: no gradeAccelerations entry for max grade {0}; the ramp ends at 0",
                    maxCarGrade);
    }
}

void RacingCarAccelerationSimulator::beginRacing(Car& car) {
    stopUpdate(car);
    m_coUpdate = car.startRoutine(coUpdate(engine::Ref<Car>(&car)));
}

void RacingCarAccelerationSimulator::collisionEvent(Car& car) {
    const Kart* kart = car.kart();
    // The share of top speed still held: 30 of 60 gives 0.5. Without a kart it is 0.
    const float rate = kart ? kart->getSpeed() / std::max(kart->maxSpeed, kMinMaxSpeed) : 0.0f;
    m_timeToMaxAcceleration = FormulaHelper::calcTimeToMaxAcceleration(m_accelerationStat, rate);
    if (Logx::isActive()) Logx::trace("=============== acceleration collision event maxRecoveryValueRate {0}", rate);
    beginRacing(car);
}

void RacingCarAccelerationSimulator::stopUpdate(Car& car) {
    if (m_coUpdate.isRunning()) car.stopRoutine(m_coUpdate);
    m_coUpdate = {};
}

engine::Routine RacingCarAccelerationSimulator::coUpdate(engine::Ref<Car> car) {
    const auto& curve = GameSettings::instance().race().formula.acceleration.accelerationCurve;
    float elapsed = 0.0f;
    for (;;) {
        Car* c = car.get();
        Kart* kart = c ? c->kart() : nullptr;
        if (!kart) co_return;
        // Written as a negation so that a NaN time also ends the ramp here. A time of 0 does too,
        // before the division below.
        if (!(elapsed < m_timeToMaxAcceleration)) {
            kart->acceleration = m_maxAcceleration;
            co_return;
        }
        elapsed += engine::Time::deltaTime();
        // With a time of 2 s, 0.5 s elapsed reads the curve at 0.25. The cap keeps the last
        // frame's overshoot at the curve's end.
        kart->acceleration = curve.evaluate(std::min(elapsed / m_timeToMaxAcceleration, 1.0f)) * m_maxAcceleration;
        co_await engine::wait::nextFrame();
    }
}
