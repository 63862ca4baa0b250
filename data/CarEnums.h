#pragma once
// The kinds of cars, parts and stats that the car tables and the car records share.

#include <cstdint>

// Car types.
enum class eCar : int32_t { Casual = 1, Classic = 2, Muscle = 3, Sports = 4 };

// Part types; each drives the stat of the same number.
enum class eParts : int32_t { Engine = 1, Turbo = 2, Tire = 3, Nitro = 4 };

// Car stats.
enum class eStat : int32_t { None = 0, Speed = 1, Acceleration = 2, Cornering = 3, Nitro = 4 };
