#pragma once
// The object templates of the four car models (resource rows 30101 to 30104), built in code:
//
//   Kart (the default kart, Manual boost scheme; KartEffects, CarEffectLoader, RacingCar,
//         CarRenderOptimizer)
//   └─ Rotator (the kart's body box, on the kart-body layer, which meets no kart)
//      ├─ VisualHolder
//      │  └─ Meshes (the car's mesh holder; the templates put the placeholder body in it)
//      ├─ KartBoxCollider (the car's kart box: box collider, layer KartBoxCollider, KartBoxCollider)
//      ├─ MeshCollider (CarMeshCollider)
//      └─ the boost renderers, brake light and rival indicator anchor (RacingCarLookTemplates.h)
//
// registerRacingCarTemplates() registers each under its resource path, which needs the
// resource and path tables loaded; a row without a path is skipped (logged).
#include "engine/core/GameObject.h"
#include <array>
#include <cstdint>

// The layer of the kart's body box: it collides with neither itself nor the kart boxes.
inline constexpr int32_t kKartBodyLayer = 10;

inline constexpr std::array<int32_t, 4> kRacingCarModelIds{30101, 30102, 30103, 30104};

engine::GameObject* buildRacingCar(engine::Transform* parent = nullptr);
void registerRacingCarTemplates();
