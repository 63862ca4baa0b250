#pragma once
// The game's object tags; each tag's text is its member's name (SystemHelper::getEnumName).

#include "foundation/SystemHelper.h"

#include <cstdint>

enum class eTag : int32_t {
    MiniMapCamera = 5,
    RacingCar = 6,
    NormalBot = 7,
    RaceObject = 9,
};
KH_ENUM_LIST(eTag, MiniMapCamera, RacingCar, NormalBot, RaceObject);
