#pragma once
// A computer rival's input: the AI goals steer and brake it through setTargetSteer and
// setTargetBrake and hold its boost and drift; the accelerator is the record's automatic one.
#include "kart/input/RacingCarInput.h"

class EnemyCarInput : public RacingCarInput {
public:
    void updateRacing() override;
    void updateFinish() override;
};
