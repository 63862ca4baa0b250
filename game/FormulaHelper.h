#pragma once
// The balance formulas that turn car stats into displayed values, with the weights of the
// race formula block of GameSettings. Single-precision arithmetic throughout.

#include "data/CarEnums.h"

class FormulaHelper {
public:
    FormulaHelper() = delete;

    // realMaxSpeedWeight × speed.
    static float calcMaxSpeed(float speed);
    // defaultUISpeed + (realSpeed − defaultRealSpeed) × correctionValue.
    static float calcUISpeed(float realSpeed);
    // The displayed value of a stat: for Speed calcUISpeed(calcMaxSpeed(value)); any other stat
    // as it is.
    static float calcUIStat(eStat statType, float statValue);
};
