#pragma once
// The text formats of StringHelper that need the game's balance formulas: a stat as the car
// screens show it.
//
//   GameStringHelper::toUIStat(eStat::Speed, car.speed);     // "212.3"
//
// Everything of StringHelper is reachable through it as well.

#include "data/CarEnums.h"
#include "data/StringHelper.h"

#include <string>

class GameStringHelper : public StringHelper {
public:
    // The displayed value of the stat (FormulaHelper::calcUIStat) truncated toward zero in
    // single precision: to 1 decimal for Speed ("{0:0.0}"), to 2 otherwise ("{0:0.00}").
    static std::string toUIStat(eStat statType, float value);
    // The same for the stat of the part type (GameHelper::partsToStatType).
    static std::string toUIStat(eParts partsType, float value);
};
