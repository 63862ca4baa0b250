#pragma once
// An amount of gold and cash.

#include "data/eCurrency.h"

#include <cstdint>

struct Currency {
    int32_t gold = 0;
    int32_t cash = 0;

    // Adds to gold for Gold and to cash for Cash; any other kind is ignored.
    void add(eCurrency currencyType, int32_t value) {
        if (currencyType == eCurrency::Gold) gold += value;
        else if (currencyType == eCurrency::Cash) cash += value;
    }

    bool operator==(const Currency&) const = default;
};
