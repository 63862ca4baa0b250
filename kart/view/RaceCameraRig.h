#pragma once
// The race's main camera: an object "Main Camera" tagged "MainCamera" with a camera (60° of
// vertical view, near plane 0.3, far plane 800, renderer 1 for the race's post effects, a sky
// blue clear colour, every layer but the car preview's), the
// race camera (its view casts blocked only by the road and wall layers, so neither the
// followed kart nor a rival passing between pulls it in) and the audio listener. Used by the
// race scene, kartsim and the tests.
//
//   GameKartCamera* camera = buildRaceCameraRig()->getComponent<GameKartCamera>();
//   camera->Initialize(kart);
//   camera->setCountDownData();

#include "engine/core/Layers.h"
#include "engine/core/Types.h"

#include <cstdint>

namespace engine {
class GameObject;
class Transform;
}

struct RaceCameraRig {
    static constexpr float kFieldOfView = 60.0f;
    static constexpr float kNearClip = 0.3f;
    static constexpr float kFarClip = 800.0f;
    static constexpr int32_t kRendererIndex = 1;
    // The clear colour: a sky.
    static constexpr engine::Color kSkyColor{0.52f, 0.74f, 0.93f, 1.0f};
    // The layers that block the view: the road and its walls (layer 0) and the terrain.
    static engine::LayerMask castMask();
};

engine::GameObject* buildRaceCameraRig(engine::Transform* parent = nullptr);
