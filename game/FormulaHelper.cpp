#include "game/FormulaHelper.h"

#include "data/GameSettings.h"

namespace {

const GameSettings::Race::Formula& formula() { return GameSettings::instance().race().formula; }

}  // namespace

float FormulaHelper::calcMaxSpeed(float speed) { return formula().maxSpeed.realMaxSpeedWeight * speed; }

float FormulaHelper::calcUISpeed(float realSpeed) {
    const auto& ui = formula().uiSpeedExpression;
    return ui.defaultUISpeed + (realSpeed - ui.defaultRealSpeed) * ui.correctionValue;
}

float FormulaHelper::calcUIStat(eStat statType, float statValue) {
    if (statType == eStat::Speed) return calcUISpeed(calcMaxSpeed(statValue));
    return statValue;
}
