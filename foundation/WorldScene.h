#pragma once
// The world root of a scene. It becomes the current world root when it wakes; the scene
// service disposes it at the next scene change, before the UI root, which ends the run's
// per-scene services: objects handed out by the pools go back, repeating vibrations, sound
// effects and the routine host's routines stop, and time runs at scale 1 with no pause held.

#include "foundation/Scene.h"

#include "engine/core/Object.h"

namespace KorvaneHelper {

class WorldScene : public Scene {
public:
    using Disposable::Dispose;

    // The current world root; nullptr when there is none or its object has been destroyed.
    static WorldScene* instance() { return s_instance.get(); }
    // The current world root as a T; nullptr when there is none or it is not a T.
    template <class T>
    static T* instance() {
        return dynamic_cast<T*>(s_instance.get());
    }

protected:
    void awake() override;
    // When disposing, in this order: the pools take back their objects in use (the pools
    // stay), vibrations stop, the sound service empties its effect channels and clip cache
    // (the music goes on), the routine host stops its routines, and the time scale goes back
    // to 1 with the pause count at 0. Services that are not there are skipped.
    void Dispose(bool disposing) override;

private:
    static void addResetHookOnce();

    static inline engine::Ref<WorldScene> s_instance;
};

}  // namespace KorvaneHelper
