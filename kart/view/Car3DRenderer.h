#pragma once
// One car shown in a UI window (the shop's package window, the league match window): an
// overlay camera stacked on the main camera that sees only layer 17 "Car3DTexture", and a holder
// where the car stands. The shown car's whole tree moves to that layer while it is shown (its
// own layers are recorded and given back) and its render optimiser is off; the camera's far
// plane is animated to fade the car in and out.
//
//   auto* preview = GameResourceHelper::instantiate(20008)->getComponent<Car3DRenderer>();
//   preview->initialize();
//   preview->loadCar(101, true);
//
// Destroyed without Dispose (with its window), it still leaves the overlay stack and gives its
// car back to its pool.

#include "foundation/Disposable.h"
#include "foundation/GraphicHelper.h"

#include "engine/core/Object.h"

#include <cstdint>

class RacingCar;
namespace engine {
class Camera;
class GameObject;
}

class Car3DRenderer final : public KorvaneHelper::Disposable {
public:
    using Disposable::Dispose;

    engine::Ref<engine::Camera> m_camera;
    engine::Ref<engine::GameObject> m_carPosition;
    float m_targetFarClip = 20.0f;
    float m_fadeOutTime = 0.2f;
    float m_fadeInTime = 0.5f;
    engine::Ref<RacingCar> m_car;
    KorvaneHelper::GraphicHelper::LayerRecord m_carOldLayers;

    // Adds the camera to the end of the main camera's overlay stack.
    void initialize();
    // Shows the car of `carId` (a display car of the lobby), fading it in when asked. A car
    // that cannot be loaded leaves nothing shown and no layers recorded.
    void loadCar(int32_t carId, bool isFadeIn);
    // Gives the shown car's layers back, switches its optimiser on and returns it to its pool.
    void disposeCar();
    void restoreCarLayers();
    void setEnableCarOptimizer(bool isActive);
    void fadeIn();
    void fadeOut();
    void setFadeInOut(float startFar, float destFar, float fadeTime);
    void setActive(bool isActive);

protected:
    void onDisable() override;
    void onDestroy() override;
    void Dispose(bool disposing) override;

private:
    void leaveStack();

    engine::Ref<engine::Camera> m_stackBase;
};

// The preview's two window templates, "World/PackageCarRenderer" (20008) and
// "World/MultiMatchCarRenderer" (20011), and the race motion blur's "World/GameMotionBlurController"
// (20006), registered under their resource paths (the resource and path tables must be loaded;
// a row without a path is skipped).
void registerViewTemplates();
engine::GameObject* buildCar3DRenderer(const char* name, float viewportX, float viewportY, float viewportWidth,
                                       float viewportHeight, engine::Transform* parent = nullptr);
