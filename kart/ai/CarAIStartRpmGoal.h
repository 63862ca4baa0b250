#pragma once
// The start of a race for the AI: a rival's start result drawn from its difficulty row, or, for
// the player's car given the race UI's start-rpm panel, the panel played: the pedal pressed
// while the needle is below the perfect area and released above it, checked at random
// intervals of up to 0.1 s. The panel is played only while it is the installed one.
#include "kart/car/CarAI.h"
#include "data/RaceEnums.h"
#include "engine/core/Routine.h"

class IStartRpmPanel;

class CarAIStartRpmGoal final : public CarAIGoal {
public:
    // Stores the car. With an argument (an IStartRpmPanel*): the panel is stored, set to AI
    // play and its routine starts on the car object.
    void initialize(Car* car, const KorvaneHelper::Args& args) override;
    void Dispose(bool disposing) override;
    // A weighted draw of the difficulty row's start result (Miss when the weights are all 0).
    eStartRpmResult getResult() const;

    IStartRpmPanel* panel() const { return m_uiStartRpm; }
    bool isPlaying() const { return m_coUIUpdate.isRunning(); }

private:
    engine::Routine coUIUpdate();

    IStartRpmPanel* m_uiStartRpm = nullptr;
    engine::RoutineHandle m_coUIUpdate;
};
