/*
 * Holds the settings and AI goals shared by the racing inputs. initialize stores the record,
 * beginRacing fetches the goals and starts the racing frames, and beginFinish switches to the
 * finish frames. Subclasses ask for goals through boosterGoal and steerGoal, not through the
 * stored pointers.
 */
#include "kart/input/RacingCarInput.h"
#include "kart/car/Car.h"
#include "kart/physics/Kart.h"
#include "data/GameSettings.h"
#include "foundation/Logx.h"

void RacingCarInput::initialize(const CarData* data, Car& car) {
    CarInput::initialize(data, car);
    m_data.reset();
    m_isMissingDataLogged = false;
    // A null record or one of another type fails the cast and leaves m_data empty, which
    // racingData answers with defaults.
    if (const auto* racing = dynamic_cast<const RacingData*>(data)) m_data = *racing;
}

void RacingCarInput::beginRacing() {
    m_racingType = eRacingType::Racing;
    Car* car = m_car.get();
    CarAI* ai = car ? car->ai() : nullptr;
    // Goals are looked up only here, so one added to the AI later is not picked up until
    // beginRacing runs again.
    m_boosterGoal = ai ? ai->getGoal<ICarAIBoosterGoal>(eCarAIGoal::Booster) : nullptr;
    m_steerGoal = ai ? ai->getGoal<ICarAISteerGoal>(eCarAIGoal::Steer) : nullptr;
}

void RacingCarInput::beginFinish() {
    Car* car = m_car.get();
    // Removes reverse speed before the finish frames hold the brake at 1.
    if (DrovaneKartPhysics::Kart* kart = car ? car->kart() : nullptr) kart->maxReverseSpeed = 0.0f;
    m_racingType = eRacingType::Finish;
}

const RacingCarInput::RacingData& RacingCarInput::racingData() const {
    if (m_data) return *m_data;
    if (!m_isMissingDataLogged) {
        m_isMissingDataLogged = true;
        KorvaneHelper::Logx::warn("RacingCarInput: no racing data; the defaults are used");
    }
    // Static, so the returned reference stays valid after the call.
    static const RacingData defaults;
    return defaults;
}

bool RacingCarInput::isAutoAcceleration() const { return racingData().isAutoAcceleration; }
float RacingCarInput::autoAcceleration() const { return racingData().autoAcceleration; }

ICarAIBoosterGoal* RacingCarInput::boosterGoal() const {
    if (!m_boosterGoal) return nullptr;
    const Car* car = m_car.get();
    const CarAI* ai = car ? car->ai() : nullptr;
    // The stored pointer is only compared, never followed, until the AI confirms it still holds
    // that same goal. This keeps a removed goal from being used.
    return ai && ai->getGoal<ICarAIBoosterGoal>(eCarAIGoal::Booster) == m_boosterGoal ? m_boosterGoal : nullptr;
}

ICarAISteerGoal* RacingCarInput::steerGoal() const {
    if (!m_steerGoal) return nullptr;
    const Car* car = m_car.get();
    const CarAI* ai = car ? car->ai() : nullptr;
    return ai && ai->getGoal<ICarAISteerGoal>(eCarAIGoal::Steer) == m_steerGoal ? m_steerGoal : nullptr;
}

void RacingCarInput::freezeAtEndSpeed() {
    Car* car = m_car.get();
    DrovaneKartPhysics::Kart* kart = car ? car->kart() : nullptr;
    if (!kart || kart->isFreeze()) return;
    if (kart->getSpeed() <= GameSettings::instance().race().finish.endSpeedBoundary) kart->setFreeze(true);
}
