#pragma once
// The game's object layers (the engine's numbers 0 to 31) and the names start-up gives them.

#include <cstdint>
#include <string_view>

enum class eLayer : int32_t {
    KartBoxCollider = 11,
    Terrain = 12,
    RaceObject = 15,
    Hud3D = 16,
};

// The layer's name: its member's name.
constexpr std::string_view eLayerName(eLayer layer) {
    switch (layer) {
        case eLayer::KartBoxCollider: return "KartBoxCollider";
        case eLayer::Terrain: return "Terrain";
        case eLayer::RaceObject: return "RaceObject";
        case eLayer::Hud3D: return "Hud3D";
    }
    return "";
}

inline constexpr eLayer kAllLayers[] = {eLayer::KartBoxCollider, eLayer::Terrain, eLayer::RaceObject, eLayer::Hud3D};

#include "engine/core/Layers.h"

#include <string>

// Gives the game's layers their names (start-up calls it once).
inline void nameGameLayers() {
    for (eLayer layer : kAllLayers) engine::Layers::setName(static_cast<int32_t>(layer), std::string(eLayerName(layer)));
}
