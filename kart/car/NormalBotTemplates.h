#pragma once
// The object templates of the three traffic models (resource rows 30401 to 30403) and of the
// traffic car's explosion effect (20600), built in code:
//
//   Kart (the default kart, body mass kNormalBotMass; KartEffects, NormalBot)
//   └─ Rotator (the kart's body box, on the kart-body layer)
//      ├─ VisualHolder
//      │  └─ Meshes (the placeholder body in the model's colour)
//      └─ KartBoxCollider (tagged "NormalBot": box collider on layer KartBoxCollider, KartBoxCollider;
//                          the kart's otherCollisionKartFriction kNormalBotKartFriction)
//
//   Eff_CarExplore (PoolParticle) └─ Particle (one placeholder particle system)
//
// The mass only matters to the smash: the kart's own forces are accelerations. The explosion
// pushes with force 20000 for one 50 Hz step, at full strength (its centre is the car's own
// position, so the distance is 0) and straight up (the centre lowered by the upward modifier
// lies right under the car): Δv = F·dt / m = 20000 × 0.02 / 50 = 8 units/s, less gravity's
// 9.81 × 0.02 ≈ 0.2 in that step, about 7.8 units/s up: inside 5 to 10 (m from 40 to 80 would do).
//
// registerNormalBotTemplates() registers each under its resource path (the resource and path
// tables loaded); a row without a path is skipped.
#include "engine/core/GameObject.h"
#include <array>
#include <cstdint>

inline constexpr std::array<int32_t, 3> kNormalBotModelIds{30401, 30402, 30403};
inline constexpr float kNormalBotMass = 50.0f;
// The slow-down a racing kart takes from running into a traffic car (the kart's impact).
inline constexpr float kNormalBotKartFriction = 2.0f;

engine::GameObject* buildNormalBot(engine::Transform* parent = nullptr);
engine::GameObject* buildExplosionEffect(engine::Transform* parent = nullptr);
void registerNormalBotTemplates();
