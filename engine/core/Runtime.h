#pragma once
// The frame loop and the process-wide engine state.
//
// One frame: input → physics steps (0..n, in scaled time: fixed updates, step hooks, routines
// waiting for the step's end) → update → routines → animators → late update → layout →
// render → end-of-frame routines → deferred destroys.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

enum class FramePhase : int32_t { Input = 0, FixedStep, Animate, Layout, Render, Count };

class Application {
public:
    // The frame cap of the real-time loop; -1 means uncapped.
    static int32_t targetFrameRate();
    static void setTargetFrameRate(int32_t fps);
    static bool keepScreenOn();
    static void setKeepScreenOn(bool keep);
    // Asks the real-time loop to stop after the current frame.
    static void quit();
    static bool isQuitRequested();
    static bool isPaused();
    static bool isHeadless();
    static void setHeadless(bool headless);
};

class Runtime {
public:
    static Runtime& instance();

    // Runs one frame in which `unscaledDelta` seconds of real time have passed.
    void step(float unscaledDelta);
    void stepFrames(int32_t frames, float unscaledDelta);
    // Runs frames on the wall clock, capped to the target frame rate, until Application::quit
    // or `keepRunning` says no; then quits the application (see quit()). Returns the frames run.
    int64_t runRealtime(const std::function<bool()>& keepRunning = {});

    // Engine services plug into the frame: hooks of a phase run in ascending order.
    int32_t addPhaseHook(FramePhase phase, std::function<void()> hook, int32_t order = 0);
    void removePhaseHook(int32_t id);

    // Tells every woken component that the app went to the background (true) or came back.
    void setApplicationPaused(bool paused);
    // Tells every woken component that the app quits, then destroys every object.
    void quit();

    int32_t activeSceneId() const { return m_activeSceneId; }
    void setActiveSceneId(int32_t sceneId) { m_activeSceneId = sceneId; }
    const std::vector<GameObject*>& rootObjects() const { return m_roots; }
    int32_t liveRoutineCount() const;

    // Destroys everything and puts the engine back to its start state (for tests). Reset hooks,
    // such as the singletons' static registrations, run last.
    void reset();
    void addResetHook(std::function<void()> hook);

    // ---- used by GameObject and Component ----
    void registerRoot(GameObject* go);
    void unregisterRoot(GameObject* go);
    void insertRoot(GameObject* go, int index);
    void setHierarchyActive(GameObject* go, bool active);
    void forgetBehaviour(Component* c);
    void activateComponent(Component* c);
    void deactivateComponent(Component* c);
    void queueDestroy(Object* object, float delay);
    void destroyNow(Object* object);

private:
    Runtime();

    struct Hook {
        int32_t id;
        int32_t order;
        std::function<void()> fn;
    };
    struct TimedDestroy {
        Ref<Object> target;
        double at;
    };

    void runPhase(FramePhase phase);
    void insertHook(FramePhase phase, Hook hook);
    void processStarts();
    void callOnBehaviours(void (Component::*method)());
    void flushDestroys();
    void processTimedDestroys();
    void compact();
    void destroyObjectNow(GameObject* go);
    void destroyComponentNow(Component* c);

    std::vector<GameObject*> m_roots;
    std::vector<Component*> m_behaviours;     // woken components, in wake order; null when gone
    std::vector<Ref<Component>> m_pendingStarts;
    std::vector<Ref<Object>> m_pendingDestroys;
    std::vector<TimedDestroy> m_timedDestroys;
    std::vector<Hook> m_hooks[static_cast<int>(FramePhase::Count)];
    std::vector<std::pair<FramePhase, Hook>> m_addedHooks;  // added while hooks run
    bool m_walkingHooks = false;
    std::vector<std::function<void()>> m_resetHooks;
    int32_t m_nextHookId = 1;
    int32_t m_activeSceneId = 1;
    std::vector<std::vector<Ref<GameObject>>> m_subtreeBuffers;  // one per nesting depth
    size_t m_subtreeDepth = 0;
    bool m_behavioursDirty = false;
    bool m_hooksDirty = false;
    bool m_inFrame = false;

    friend class Component;
};

namespace detail {
// Calls `fn`, logging anything it throws at exception severity.
template <class F>
void guarded(F&& fn) {
    try {
        fn();
    } catch (...) {
        Log::exception(std::current_exception());
    }
}
}  // namespace detail

}  // namespace engine
