#pragma once
// The sound ids that the game's screens name: the music tracks and the interface effects. A
// sound id is a row id of the sound table (key Sound 48); music, interface effects and race
// sounds share that one id space.
//
// Both enumerations are listed with their names (SystemHelper::getEnumValues), so that the
// content check can ask the sound table for every one of them.

#include "foundation/SystemHelper.h"

#include <cstdint>

// Music.
enum class eBgm : int32_t {
    None = 0,
    Lobby_01 = 1,
    Lobby_02 = 2,
    Lobby_03 = 3,
    AssembleCar = 4,
    Race_01 = 5,
    Race_02 = 6,
    Race_03 = 7,
    Race_04 = 8,
};

// Interface effects.
enum class eSfx : int32_t {
    None = 0,
    ButtonNormal = 100,
    ButtonTab = 101,
    OpenMenu = 102,
    OpenToast = 103,
    OpenPopup = 104,
    CarInfo = 105,
    GetItem = 106,
    CarUpgrade = 107,
    CarLevelUp = 108,
    PlayerLevelUp = 109,
    StageUnlock = 110,
    CardOpen = 111,
    CardReverse = 112,
    ItemUpgrade = 113,
    CardDown = 114,
    CarStar = 115,
    Shutter = 116,
    MultiInfo = 117,
    MultiMatch = 118,
};

KH_ENUM_LIST(eBgm, None, Lobby_01, Lobby_02, Lobby_03, AssembleCar, Race_01, Race_02, Race_03, Race_04);
KH_ENUM_LIST(eSfx, None, ButtonNormal, ButtonTab, OpenMenu, OpenToast, OpenPopup, CarInfo, GetItem, CarUpgrade,
             CarLevelUp, PlayerLevelUp, StageUnlock, CardOpen, CardReverse, ItemUpgrade, CardDown, CarStar, Shutter,
             MultiInfo, MultiMatch);
