#pragma once
// The UI root of a scene. It becomes the current UI root when it wakes (the previous one is
// gone with its scene by then) and sets up the UI service when it starts. The scene service
// disposes it at the next scene change, after the world root.

#include "foundation/Scene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace KorvaneHelper {

class UIScene : public Scene {
public:
    using Disposable::Dispose;

    // A full-screen object that swallows input while active; may be absent.
    engine::Ref<engine::GameObject> m_block;

    // The current UI root; nullptr when there is none or its object has been destroyed.
    static UIScene* instance() { return s_instance.get(); }
    // The current UI root as a T; nullptr when there is none or it is not a T.
    template <class T>
    static T* instance() {
        return dynamic_cast<T*>(s_instance.get());
    }

    // Without a block object does nothing; otherwise shows or hides it and, when
    // `isApplyAndroidBackButton`, adds or removes one back-key block.
    void setActiveBlock(bool isBlock, bool isApplyAndroidBackButton);

    // The back key; empty here.
    virtual void back() {}

protected:
    // Becomes the current UI root; lets the UI service, when there is one, find the scene's
    // canvases and camera.
    void awake() override;
    // Lets the UI service set the scene up, then hides the block.
    void initialize() override;
    // When disposing: disposes the UI service and, when the block is up, releases one
    // back-key block.
    void Dispose(bool disposing) override;

private:
    static void addResetHookOnce();

    static inline engine::Ref<UIScene> s_instance;
};

}  // namespace KorvaneHelper
