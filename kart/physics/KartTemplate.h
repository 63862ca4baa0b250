#pragma once
// The default kart template, "Kart/DefaultKart".
//
//   Kart (rigid body: mass 1, world gravity, drag 0, rotation frozen; Kart; KartPresetControl)
//   └─ Rotator (box collider 1.2 x 0.4 x 2.0 centred 0.5 up, layer KartBoxCollider)
//      ├─ VisualHolder
//      └─ WheelFL / WheelFR / WheelRL / WheelRR at (±0.6, 0.5, ±0.8): suspension 1, radius 0.3;
//         the front ones steer (steerAmount 1), the rear ones are driven
//
// With the default presets the kart rests where spring, stick and both gravities balance:
// compression c with 50 (1 - 0.5 c) - 100 (c - 0.5) = 9.81 + 10, so c = 80.19 / 125 = 0.64152,
// the wheel casts' origins 0.6415 above the ground and the collider's bottom 0.44 above it.

#include "engine/core/GameObject.h"

#include <string_view>

namespace DrovaneKartPhysics {

inline constexpr std::string_view kDefaultKartPath = "Kart/DefaultKart";
inline constexpr std::string_view kDefaultPresetFolder = "Kart/Presets/";

struct KartTemplateDims {
    static constexpr float kWheelHalfTrack = 0.6f;
    static constexpr float kWheelHeight = 0.5f;
    static constexpr float kWheelHalfBase = 0.8f;
    static constexpr float kSuspension = 1.0f;
    static constexpr float kWheelRadius = 0.3f;
    static constexpr float kBoxCentreY = 0.5f;
    static constexpr float kBoxHeight = 0.4f;
};

// Builds the default kart. With `loadPresets` the preset control reads the shipped default
// presets ("Kart/Presets/Default<Group>") when it wakes.
engine::GameObject* buildDefaultKart(engine::Transform* parent = nullptr, bool loadPresets = true);
// Registers "Kart/DefaultKart".
void registerKartTemplates();

}  // namespace DrovaneKartPhysics
