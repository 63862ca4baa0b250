#pragma once
// The shares of a race result's reward: the finishing rank, the start, the missions and the
// traffic cars destroyed for cash or gold.

#include "foundation/SystemHelper.h"

#include <cstdint>

enum class eRaceResultReward : int32_t {
    Ranking = 0,
    Start = 1,
    Mission = 2,
    NormalBotDestroyCash = 3,
    NormalBotDestroyGold = 4,
};

KH_ENUM_LIST(eRaceResultReward, Ranking, Start, Mission, NormalBotDestroyCash, NormalBotDestroyGold);
