/*
 * Turns a race type into text for messages.
 */
#include "data/RaceEnums.h"

std::string raceTypeName(eRaceType raceType) {
    switch (raceType) {
        case eRaceType::None: return "None";
        case eRaceType::Campaign: return "Campaign";
        case eRaceType::Gold: return "Gold";
        case eRaceType::Material: return "Material";
        case eRaceType::CarCard: return "CarCard";
        case eRaceType::MultiBeginner: return "MultiBeginner";
        case eRaceType::MultiPro: return "MultiPro";
        case eRaceType::Tutorial: return "Tutorial";
    }
    // The switch has no default, so compilers can warn when a new enumerator lacks a name. A value
    // of 7 gives "7".
    return std::to_string(static_cast<int32_t>(raceType));
}
