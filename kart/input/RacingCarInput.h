#pragma once
// The input of a racing car (the player's, a rival's, a remote league car's): its record of
// accelerator settings and the AI's Booster and Steer goals once the race begins.
#include "kart/input/CarInput.h"
#include <optional>

class ICarAIBoosterGoal;
class ICarAISteerGoal;

class RacingCarInput : public CarInput {
public:
    class RacingData : public CarData {
    public:
        float autoSteerForce = 1.0f;  // carried; no input reads it
        bool isAutoAcceleration = true;
        float autoAcceleration = 1.0f;
    };

    // Keeps a copy of the record when it is a RacingData; without one the accelerator
    // settings read the record's defaults (logged once).
    void initialize(const CarData* data, Car& car) override;
    virtual void beginRacing();
    void beginFinish();
    void endFinish() { m_racingType = eRacingType::None; }
    void beginFinishEvent() { m_racingType = eRacingType::None; }
    void autoSteer(float steer) { (void)steer; }

    const std::optional<RacingData>& data() const { return m_data; }
    bool isAutoAcceleration() const;
    float autoAcceleration() const;

protected:
    // The goals fetched at beginRacing, while the car's AI still holds them (null once removed).
    ICarAIBoosterGoal* boosterGoal() const;
    ICarAISteerGoal* steerGoal() const;
    // After the finish (computer and remote cars): freezes the kart once it is slower than the
    // finish settings' end speed.
    void freezeAtEndSpeed();
    // The settings in use: the record, or the defaults.
    const RacingData& racingData() const;

    std::optional<RacingData> m_data;
    ICarAIBoosterGoal* m_boosterGoal = nullptr;
    ICarAISteerGoal* m_steerGoal = nullptr;

private:
    mutable bool m_isMissingDataLogged = false;
};
