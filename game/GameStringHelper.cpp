#include "game/GameStringHelper.h"

#include "game/FormulaHelper.h"
#include "game/GameHelper.h"

#include "foundation/StringFormat.h"

#include <cmath>

std::string GameStringHelper::toUIStat(eStat statType, float value) {
    const bool isSpeed = statType == eStat::Speed;
    const float scale = isSpeed ? 10.0f : 100.0f;
    const float uiValue = FormulaHelper::calcUIStat(statType, value);
    // float × float stays a float here: 0.29f × 100 is 29, where a double product would give
    // 28.99… and truncate to 0.28.
    const float scaled = uiValue * scale;
    const float shown = std::trunc(scaled) / scale;
    return KorvaneHelper::StringFormat::format(isSpeed ? "{0:0.0}" : "{0:0.00}", shown);
}

std::string GameStringHelper::toUIStat(eParts partsType, float value) {
    return toUIStat(GameHelper::partsToStatType(partsType), value);
}
