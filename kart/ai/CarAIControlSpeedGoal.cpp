/*
 * Adjusts a car's extra speed share by whether it is ahead of or behind one other car. A routine
 * on the car object picks that other car once, then at each interval compares the two node counts
 * and calls setSpeedPercent with Chase or SlowDown. That call turns the distance into a share
 * through the table and writes it to the kart, where toString also reads it back.
 */
#include "kart/ai/CarAIControlSpeedGoal.h"
#include "kart/IRaceRoster.h"
#include "kart/car/Car.h"
#include "kart/input/CarInput.h"
#include "kart/physics/Kart.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "game/GameHelper.h"
#include "engine/core/Transform.h"

#include <cstdio>

namespace {
const char* speedTypeName(AIBattleSpeedRow::eType type) {
    switch (type) {
        case AIBattleSpeedRow::eType::Chase: return "Chase";
        case AIBattleSpeedRow::eType::SlowDown: return "SlowDown";
        default: return "None";
    }
}
}  // namespace

void CarAIControlSpeedGoal::initialize(Car* car, const KorvaneHelper::Args& args) {
    CarAIGoal::initialize(car, args);
    if (m_car) m_coUpdate = m_car->startRoutine(coUpdate());
}

std::string CarAIControlSpeedGoal::toString() const {
    const DrovaneKartPhysics::Kart* kart = m_car ? m_car->kart() : nullptr;
    char text[64];
    std::snprintf(text, sizeof(text), "%s/%.1f%%", speedTypeName(m_speedType),
                  static_cast<double>(kart ? kart->aiSpeedPercent * 100.0f : 0.0f));
    return text;
}

void CarAIControlSpeedGoal::Dispose(bool disposing) {
    if (!disposing) return;
    // The routine runs on the car but uses this goal's members, so it has to be stopped before the
    // goal goes away.
    if (m_car && m_coUpdate.isRunning()) m_car->stopRoutine(m_coUpdate);
    m_coUpdate = {};
}

void CarAIControlSpeedGoal::setSpeedPercent(eSpeedType speedType, const AIBattleSpeedTable* aiBattleSpeedTable,
                                            const Car* otherCar) {
    // Type and share start from their neutral values, so a missing table, a missing car or a
    // distance that matches no row clears what an earlier call had set. The write to the kart
    // below is therefore made in every case, not only on a match.
    m_speedType = eSpeedType::None;
    float percent = 0.0f;
    if (speedType != eSpeedType::None && aiBattleSpeedTable && m_car && otherCar) {
        const float sqrtDistance = GameHelper::sqrtDistanceNoHeight(m_car->transform()->position(),
                                                                    const_cast<Car*>(otherCar)->transform()->position());
        float matched = 0.0f;
        if (aiBattleSpeedTable->getSpeedPercent(speedType, sqrtDistance, matched)) {
            percent = matched;
            m_speedType = speedType;
        }
    }
    if (DrovaneKartPhysics::Kart* kart = m_car ? m_car->kart() : nullptr) kart->aiSpeedPercent = percent;
}

engine::Routine CarAIControlSpeedGoal::coUpdate() {
    const float interval = GameSettings::instance().carAI().goal.controlSpeed.updateTime;
    const IRaceRoster* roster = IRaceRoster::current();
    engine::Ref<Car> other;
    // The opponent is chosen once: for the player's car, the entry that is closest at this moment
    // stays the reference even if another car comes nearer later.
    if (roster && m_car) {
        if (m_car->isPlayer()) {
            if (const IRaceRoster::CarData* entry = roster->findClosestCarData(m_car)) other = entry->car;
        } else {
            other = roster->playerCar();
        }
    }
    if (!other) co_return;
    const auto* table = GameTableHelper::instance()->getTable<AIBattleSpeedTable>(eTable::AIBattleSpeed);
    for (;;) {
        // A car that has gone ends the control, as one missing from the start does.
        const Car* otherCar = other.get();
        if (!otherCar || !m_car) co_return;
        const CarInput* mine = m_car->input();
        const CarInput* theirs = otherCar->input();
        if (mine && theirs) {
            // The counts are nodes still to go, so the smaller one is ahead: with 120 left for
            // this car and 100 for the other, this car chases. On equal counts neither branch runs
            // and the last share stays in force.
            if (theirs->lastNodeCount() < mine->lastNodeCount()) {
                setSpeedPercent(eSpeedType::Chase, table, otherCar);
            } else if (mine->lastNodeCount() < theirs->lastNodeCount()) {
                setSpeedPercent(eSpeedType::SlowDown, table, otherCar);
            }
        }
        co_await engine::wait::seconds(interval);
    }
}
