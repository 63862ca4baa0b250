#pragma once
// One share of a race result's reward: its kind and value, and the currency it pays in. The
// race database collects them while a race is settled; the race-result answer carries them.

#include "data/eCurrency.h"
#include "data/eRaceResultReward.h"

#include "foundation/Fields.h"

#include <cstdint>

struct RaceResultReward {
    eRaceResultReward rewardType = eRaceResultReward::Ranking;
    int32_t rewardValue = 0;
    eCurrency currencyType = eCurrency::None;
    int32_t currencyValue = 0;

    bool operator==(const RaceResultReward&) const = default;

    KH_FIELDS(RaceResultReward, rewardType, rewardValue, currencyType, currencyValue)
};
