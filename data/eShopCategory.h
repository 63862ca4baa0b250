#pragma once
// The shop's categories (its tabs), and the sub types of the normal packages sold in the
// Package category.

#include <cstdint>

enum class eShopCategory : int32_t {
    None = 0,
    Package = 1,
    CardPack = 2,
    Currency = 3,
    Parts = 4,
    Car = 5,
};

// The sub type of an item of main type NormalPackage: how the shop sells the package.
enum class eNormalPackage : int32_t {
    None = 0,
    Time = 1,
    Always = 2,
    Day = 3,
};
