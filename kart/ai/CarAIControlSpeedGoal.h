#pragma once
// The catch-up and slow-down control of a computer-driven car: every interval (the settings'
// controlSpeed updateTime, read once) it compares the car's remaining road nodes with those of
// the car it measures against (the player's car; for the player's car, the nearest roster
// entry) and sets the kart's extra speed share from the AI speed table.
#include "kart/car/CarAI.h"
#include "data/AIBattleSpeedTable.h"
#include "engine/core/Routine.h"

class CarAIControlSpeedGoal final : public CarAIGoal {
public:
    using eSpeedType = AIBattleSpeedRow::eType;

    // Stores the car and starts the routine on the car object.
    void initialize(Car* car, const KorvaneHelper::Args& args) override;
    // "{type}/{percent:0.0}%" with the kart's aiSpeedPercent × 100.
    std::string toString() const override;
    void Dispose(bool disposing) override;

    // The speed type None and the share 0; for a type other than None, the squared horizontal
    // distance between the two car objects is looked up in the table's rows of the type, and
    // a matching row gives its share and the type. The kart's aiSpeedPercent takes the share.
    void setSpeedPercent(eSpeedType speedType, const AIBattleSpeedTable* aiBattleSpeedTable, const Car* otherCar);

    eSpeedType speedType() const { return m_speedType; }
    bool isUpdating() const { return m_coUpdate.isRunning(); }

private:
    engine::Routine coUpdate();

    engine::RoutineHandle m_coUpdate;
    eSpeedType m_speedType = eSpeedType::None;
};
