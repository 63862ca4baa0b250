#pragma once
// The UI service, on an object of the first scene. Each UI scene root asks it to find the
// scene's canvases and UI camera when it wakes and to set the scene up when it starts; the
// scene change disposes it with the UI root.
//
//   UIHelper::instance()->initCanvas();    // "MainCanvas", "MsgBoxCanvas", the UI camera

#include "foundation/MonoSingleton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

namespace KorvaneHelper {

class UIHelper : public MonoSingleton<UIHelper> {
public:
    // While true, the service does not open its pause message box (a loading screen is up).
    bool isNotShowPauseMsg = false;

    // Finds the scene's root canvases named "MainCanvas" and "MsgBoxCanvas" and the object
    // tagged "UICamera" (or, when there is none, "MainCamera"). What is missing stays empty.
    void initCanvas();
    // Set-up of a new UI scene; empty here, the game's service fills it.
    virtual void initScene() {}
    // Disposes the service's message bus, window stack, panel registry and HUD registry;
    // nothing is destroyed. None of these parts is held yet, so there is nothing to release.
    virtual void Dispose() {}

    engine::Canvas* mainCanvas() const { return m_mainCanvas.get(); }
    engine::Canvas* msgBoxCanvas() const { return m_msgBoxCanvas.get(); }
    engine::GameObject* uiCamera() const { return m_uiCamera.get(); }

private:
    engine::Ref<engine::Canvas> m_mainCanvas;
    engine::Ref<engine::Canvas> m_msgBoxCanvas;
    engine::Ref<engine::GameObject> m_uiCamera;
};

}  // namespace KorvaneHelper
