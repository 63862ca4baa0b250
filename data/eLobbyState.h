#pragma once
// The states of the lobby's state machine; the keys of its cases.

#include "foundation/SystemHelper.h"

#include <cstdint>

enum class eLobbyState : int32_t {
    Main = 1,
    CarInfo = 2,
    Garage = 3,
    Mission = 4,
    Shop = 5,
    StageOn = 6,
    Upgrade = 7,
    RaceMode = 8,
    RaceStage = 9,
    RaceSelectCar = 10,
};

KH_ENUM_LIST(eLobbyState, Main, CarInfo, Garage, Mission, Shop, StageOn, Upgrade, RaceMode, RaceStage, RaceSelectCar);
