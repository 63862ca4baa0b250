#pragma once
// What can be done with a car card or its car now: the flags behind the red dots and arrows of
// the car screens.

#include <cstdint>

enum class eItemStatus : int32_t {
    None = 0,
    EnableUpgrade = 1,
    EnableLevelUp = 2,
    EnableAssemble = 4,
    EnableEquipSpecialParts = 8,
};

constexpr eItemStatus operator|(eItemStatus a, eItemStatus b) {
    return static_cast<eItemStatus>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr eItemStatus& operator|=(eItemStatus& a, eItemStatus b) { return a = a | b; }
constexpr eItemStatus operator&(eItemStatus a, eItemStatus b) {
    return static_cast<eItemStatus>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
// True when every flag of `flag` is set in `status`.
constexpr bool hasFlag(eItemStatus status, eItemStatus flag) { return (status & flag) == flag; }
