#pragma once
// The four stats of a car, as the car table holds them (base stats and upgrade maxima).

#include "data/CarEnums.h"

#include "foundation/Fields.h"

struct CarStats {
    float speed = 0.0f;
    float acceleration = 0.0f;
    float cornering = 0.0f;
    float nitro = 0.0f;

    // Speed speed, Acceleration acceleration, Cornering cornering, Nitro nitro; 0 for None or
    // any other value.
    float getStat(eStat statType) const {
        switch (statType) {
            case eStat::Speed:
                return speed;
            case eStat::Acceleration:
                return acceleration;
            case eStat::Cornering:
                return cornering;
            case eStat::Nitro:
                return nitro;
            case eStat::None:
                break;
        }
        return 0.0f;
    }

    // The stat a part type drives (the two enumerations share their numbers): Engine speed,
    // Turbo acceleration, Tire cornering, Nitro nitro; 0 for any other value.
    float getStat(eParts partsType) const { return getStat(static_cast<eStat>(partsType)); }

    // A copy of the four stats.
    CarStats clone() const { return *this; }

    bool operator==(const CarStats&) const = default;

    KH_FIELDS(CarStats, speed, acceleration, cornering, nitro)
};
