#pragma once
// The player's car input: the race UI's touch controls (or, where a control is not registered
// or reads zero, the input manager's keyboard and pad values), the AI's Booster and Steer
// goals where the settings give the player's car those, a reserved boost that runs on after
// the button is let go, the target lane position following the car, and at the finish a stop
// that hands the race to its result event.
#include "kart/input/RacingCarInput.h"
#include "race/track/GameRoadPathNode.h"

class IUIRaceSteerInput;
class IUIRaceDrift;
class IUIRaceBooster;

class PlayerCarInput : public RacingCarInput {
public:
    void initialize(const CarData* data, Car& car) override;
    void updateRacing() override;
    void updateFinish() override;

    void registUISteerInput(IUIRaceSteerInput* steerInput) { m_uiSteerInput = steerInput; }
    void registUIDrift(IUIRaceDrift* drift) { m_uiDrift = drift; }
    void registUIBooster(IUIRaceBooster* booster) { m_uiBooster = booster; }
    void setHoldSteer(bool isHold) { m_isHoldSteer = isHold; }
    bool isHoldSteer() const { return m_isHoldSteer; }
    bool isBoostingReserve() const { return m_isBoostingReserve; }

protected:
    void updateBoosting();
    void updateDrift();
    void updateSteer();
    void updateAccel();
    // The car's lane position at its place between the current node and the next.
    void calcLanePosition();

    IUIRaceSteerInput* m_uiSteerInput = nullptr;
    IUIRaceDrift* m_uiDrift = nullptr;
    IUIRaceBooster* m_uiBooster = nullptr;
    bool m_isBoostingReserve = false;
    // The owner as a racing car: none until racing cars exist.
    Car* m_racingCar = nullptr;
    bool m_isHoldSteer = false;
    GameRoadPathNode::LinkedNodeFindData m_findData;
};
