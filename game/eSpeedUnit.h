#pragma once
// The unit in which speeds are shown; stored as its integer under "SpeedUnit".

#include "foundation/SystemHelper.h"

#include <cstdint>

enum class eSpeedUnit : int32_t {
    KMH = 0,
    MPH = 1,
    Unknown = 2,  // not chosen yet: start-up picks one from the game language
};

KH_ENUM_LIST(eSpeedUnit, KMH, MPH, Unknown);
