#pragma once
// The look parts of the car-model templates and the template of the car's HUD holder:
//
//   VisualHolder
//   └─ BoostLook
//      ├─ BoostFlame      (mesh renderer: "_IsActiveBoost", "_BoostColorWeight", "_IsBlue" 0)
//      ├─ ItemBoostFlame  (mesh renderer: "_IsActiveBoost", "_BoostColorWeight", "_IsBlue" 1)
//      └─ BrakeLight      (mesh renderer: a lit red material, "_EMISSION" switched by the car)
//   Rotator
//   └─ RivalIndicatorParent (the rival indicator's anchor, over the car)
//
// The HUD holder (resource 20004): CarHudImplementor with its anchors UIRankPosition,
// 3DRankPosition and InfoPosition over the car.
#include "engine/core/GameObject.h"

class RacingCar;

// Adds the boost renderers, the brake light and the rival indicator's anchor to a car-model
// template's objects and hands them to the car.
void addRacingCarLook(RacingCar& car);
// Registers the HUD holder's template under the path of resource 20004 (skipped without one).
void registerCarHudTemplate();
engine::GameObject* buildCarHudImplementor(engine::Transform* parent = nullptr);
