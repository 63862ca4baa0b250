#pragma once
// The game's object layers (the engine's numbers 0 to 31); start-up names each after its member.

#include "foundation/SystemHelper.h"

#include "engine/core/Layers.h"

#include <cstdint>
#include <string>

enum class eLayer : int32_t {
    KartBoxCollider = 11,
    Terrain = 12,
    RaceObject = 15,
    Hud3D = 16,
    // Seen only by the car preview's camera (the car shown in a window).
    Car3DTexture = 17,
};
KH_ENUM_LIST(eLayer, KartBoxCollider, Terrain, RaceObject, Hud3D, Car3DTexture);

// Gives the game's layers their names (start-up calls it once).
inline void nameGameLayers() {
    for (const auto& [layer, name] : KorvaneHelper::EnumList<eLayer>::items) {
        engine::Layers::setName(static_cast<int32_t>(layer), std::string(name));
    }
}
