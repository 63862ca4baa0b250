#pragma once
// The object templates of the four car models (resource rows 30101 to 30104), built in code:
//
//   Kart (the default kart, Manual boost scheme; KartEffects, CarEffectLoader, RacingCar)
//   └─ Rotator (its box collider, layer KartBoxCollider, is the car's kart box: KartBoxCollider)
//      ├─ VisualHolder
//      │  └─ Meshes (the car's mesh holder)
//      └─ MeshCollider (CarMeshCollider)
//
// registerRacingCarTemplates() registers each under its resource path, which needs the
// resource and path tables loaded; a row without a path is skipped (logged).
#include "engine/core/GameObject.h"
#include <array>
#include <cstdint>

inline constexpr std::array<int32_t, 4> kRacingCarModelIds{30101, 30102, 30103, 30104};

engine::GameObject* buildRacingCar(engine::Transform* parent = nullptr);
void registerRacingCarTemplates();
