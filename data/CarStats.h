#pragma once
// The four stats of a car, as the car table holds them (base stats and upgrade maxima).

#include "data/CarEnums.h"

#include "foundation/Fields.h"

struct CarStats {
    float speed = 0.0f;
    float acceleration = 0.0f;
    float cornering = 0.0f;
    float nitro = 0.0f;

    // The stat a part type drives: Engine speed, Turbo acceleration, Tire cornering, Nitro
    // nitro; 0 for any other value.
    float getStat(eParts partsType) const {
        switch (partsType) {
            case eParts::Engine:
                return speed;
            case eParts::Turbo:
                return acceleration;
            case eParts::Tire:
                return cornering;
            case eParts::Nitro:
                return nitro;
        }
        return 0.0f;
    }

    bool operator==(const CarStats&) const = default;

    KH_FIELDS(CarStats, speed, acceleration, cornering, nitro)
};
