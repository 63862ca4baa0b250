#pragma once
// What the foundation needs of the UI service (the UI kit's facade, on an object of the first
// scene): each UI scene root asks it to bind the scene's canvases and UI camera when it wakes,
// to set the scene up when it starts, and to drop its per-scene state when the root is
// disposed; the scene loaders keep the pause box away while a loading screen is up.
//
//   if (IUIHelper* ui = IUIHelper::current()) ui->initCanvas();
//   if (IUIHelper* ui = IUIHelper::current()) ui->isNotShowPauseMsg = true;

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace KorvaneHelper {

class IUIHelper {
public:
    virtual ~IUIHelper() = default;

    // While true, the next background pause opens no pause box (it only clears the flag).
    bool isNotShowPauseMsg = false;

    // Binds the scene's canvas roots and the camera that renders the UI.
    virtual void initCanvas() = 0;
    // Set-up of a new UI scene.
    virtual void initScene() = 0;
    // Drops the per-scene state (message bus, window stack, panels, HUDs).
    virtual void Dispose() = 0;

    // The live UI service, or nullptr when there is none (or its object is gone).
    static IUIHelper* current();

protected:
    // The service registers its component when it wakes.
    static void setCurrent(engine::Component* service);
};

}  // namespace KorvaneHelper
