/*
 * Builds the race's main camera as one object that carries the camera, the follow behaviour and
 * the audio listener. Lens values come from the constants of RaceCameraRig, and castMask limits
 * the follow camera's casts to two layers.
 */
#include "kart/view/RaceCameraRig.h"

#include "kart/view/GameKartCamera.h"

#include "data/eLayer.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Builder.h"
#include "engine/render/Camera.h"

engine::LayerMask RaceCameraRig::castMask() {
    return engine::LayerMask::of({0, static_cast<int32_t>(eLayer::Terrain)});
}

engine::GameObject* buildRaceCameraRig(engine::Transform* parent) {
    return engine::Builder("Main Camera")
        .tag("MainCamera")
        .with<engine::Camera>([](engine::Camera& camera) {
            camera.fieldOfView = RaceCameraRig::kFieldOfView;
            camera.nearClipPlane = RaceCameraRig::kNearClip;
            camera.farClipPlane = RaceCameraRig::kFarClip;
            camera.renderData.rendererIndex = RaceCameraRig::kRendererIndex;
            camera.backgroundColor = RaceCameraRig::kSkyColor;
            // The car preview's layer is drawn by its own overlay camera only.
            camera.cullingMask.value &= ~(1u << static_cast<uint32_t>(eLayer::Car3DTexture));
        })
        .with<GameKartCamera>([](GameKartCamera& camera) { camera.castMask = RaceCameraRig::castMask(); })
        .with<engine::AudioListener>()
        .build(parent);
}
