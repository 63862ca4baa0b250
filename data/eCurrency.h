#pragma once
// Currencies and price kinds. Gold, Cash, Token and LeaguePoint are owned as currency items;
// Ads, Package and Free are only price kinds.

#include <cstdint>

enum class eCurrency : int32_t {
    None = 0,
    Gold = 1,
    Cash = 2,
    Ads = 3,
    Package = 5,
    Free = 6,
    Token = 7,
    LeaguePoint = 8,
};
