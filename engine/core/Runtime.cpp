/*
 * Drives the frame and the life of objects and components. step advances the clocks, then runs
 * phase hooks, component callbacks and routine passes in a fixed order, and carries out queued
 * destructions at its end. Callbacks may create, hide or destroy anything, so lists are walked by
 * index, removed entries are only blanked until compact, and a Ref shows whether an object
 * survived a call. quit and reset tear down the object trees through the same destruction path.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Clock.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

namespace {

struct AppState {
    int32_t targetFrameRate = -1;
    bool keepScreenOn = false;
    bool quitRequested = false;
    bool paused = false;
    bool headless = true;
};

AppState& app() {
    static AppState s;
    return s;
}

// An object and its active children, depth first, as handles: the
// callbacks that follow may destroy any of them.
void collectSubtree(GameObject* go, std::vector<Ref<GameObject>>& out) {
    out.emplace_back(go);
    for (Transform* child : go->transform()->children()) {
        GameObject* c = child->gameObject();
        // A child that is switched off itself keeps its whole branch out, as nothing below it
        // changes state with an ancestor.
        if (c->activeSelf()) collectSubtree(c, out);
    }
}

}  // namespace

int32_t Application::targetFrameRate() { return app().targetFrameRate; }
// Zero and negative rates are all stored as -1; runRealtime then does not sleep between frames.
void Application::setTargetFrameRate(int32_t fps) { app().targetFrameRate = fps <= 0 ? -1 : fps; }
bool Application::keepScreenOn() { return app().keepScreenOn; }
void Application::setKeepScreenOn(bool keep) { app().keepScreenOn = keep; }
void Application::quit() { app().quitRequested = true; }
bool Application::isQuitRequested() { return app().quitRequested; }
bool Application::isPaused() { return app().paused; }
bool Application::isHeadless() { return app().headless; }
void Application::setHeadless(bool headless) { app().headless = headless; }

Runtime::Runtime() = default;

Runtime& Runtime::instance() {
    static Runtime r;
    return r;
}

int32_t Runtime::liveRoutineCount() const { return RoutineScheduler::instance().liveCount(); }

// ---- objects ----

void Runtime::registerRoot(GameObject* go) { m_roots.push_back(go); }

void Runtime::unregisterRoot(GameObject* go) {
    auto it = std::find(m_roots.begin(), m_roots.end(), go);
    if (it != m_roots.end()) m_roots.erase(it);
}

void Runtime::insertRoot(GameObject* go, int index) {
    unregisterRoot(go);
    // Clamped after the removal, when the list is one shorter: moving A to 5 in A, B, C leaves B,
    // C, clamps to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(m_roots.size()));
    m_roots.insert(m_roots.begin() + index, go);
}

// Takes a component as far as its state allows: awake once, even while disabled, then onEnable,
// then a place in the queue for start. Each flag is set before its callback, so a nested
// activation from inside the callback does not repeat it.
void Runtime::activateComponent(Component* c) {
    if (!c->m_isBehaviour) return;
    const Ref<Component> ref(c);
    if (!c->m_awake) {
        c->m_awake = true;
        c->m_behaviourIndex = static_cast<int32_t>(m_behaviours.size());
        m_behaviours.push_back(c);
        detail::guarded([c] { c->awake(); });
        // awake may have destroyed the component; c must not be touched after that.
        if (!ref) return;
    }
    if (c->m_enabled && !c->m_enableCalled && c->m_gameObject->activeInHierarchy() && !c->m_gameObject->m_destroying) {
        c->m_enableCalled = true;
        detail::guarded([c] { c->onEnable(); });
        if (!ref) return;
        // start is not called here but in processStarts. A component that is disabled before then
        // loses its place and is queued again by its next onEnable.
        if (!c->m_started && !c->m_startQueued) {
            c->m_startQueued = true;
            m_pendingStarts.push_back(ref);
        }
    }
}

void Runtime::deactivateComponent(Component* c) {
    // Pairs each onDisable with an earlier onEnable; the flag is cleared first so that a nested
    // call does nothing.
    if (!c->m_enableCalled) return;
    c->m_enableCalled = false;
    detail::guarded([c] { c->onDisable(); });
}

void Runtime::forgetBehaviour(Component* c) {
    const auto i = static_cast<size_t>(c->m_behaviourIndex);
    if (i < m_behaviours.size() && m_behaviours[i] == c) {
        // Blanked instead of erased, because a walk over m_behaviours may be under way. An index
        // of -1 becomes a huge size_t and fails the range test above.
        m_behaviours[i] = nullptr;
        m_behavioursDirty = true;
    }
    c->m_behaviourIndex = -1;
}

void Runtime::setHierarchyActive(GameObject* go, bool active) {
    // Showing and hiding objects is frequent (pools): the walk reuses its list. Callbacks may
    // show or hide other objects, so each nesting depth has a list of its own.
    // (Indexed, not referenced: a nested call may grow the list of lists.)
    const size_t depth = m_subtreeDepth++;
    if (depth == m_subtreeBuffers.size()) m_subtreeBuffers.emplace_back();
    m_subtreeBuffers[depth].clear();
    collectSubtree(go, m_subtreeBuffers[depth]);
    // The whole subtree gets its new state before the first callback, so no callback sees it half
    // switched.
    for (const auto& r : m_subtreeBuffers[depth]) r->m_activeInHierarchy = active;
    RoutineScheduler& routines = RoutineScheduler::instance();
    for (size_t k = 0; k < m_subtreeBuffers[depth].size(); ++k) {
        // A callback may have destroyed the object or flipped its state again.
        const Ref<GameObject> r = m_subtreeBuffers[depth][k];
        for (size_t i = 0; r && r->m_activeInHierarchy == active && i < r->m_components.size(); ++i) {
            Component* c = r->m_components[i].get();
            if (active) {
                activateComponent(c);
            } else {
                // onDisable may destroy the component. Routines are stopped here, when the object
                // is hidden; deactivateComponent by itself leaves them running.
                const Ref<Component> ref(c);
                deactivateComponent(c);
                if (ref) routines.stopAllOf(c);
            }
        }
    }
    --m_subtreeDepth;
}

void Runtime::queueDestroy(Object* object, float delay) {
    if (!object) return;
    if (delay > 0.0f) {
        // Due in game time: a delay of 1.5 at time 12.0 falls due at 13.5, and not while the time
        // scale is 0. The object is not marked as pending, so an immediate request can still
        // overtake this one.
        m_timedDestroys.push_back({Ref<Object>(object), detail::timeState().time + delay});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // A repeated request for the same object is dropped, so it is queued once.
        if (go->m_destroyPending) return;
        go->m_destroyPending = true;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (!c->m_isBehaviour) {
            Log::error("Destroying the transform component is not permitted. Destroy the game object instead.");
            return;
        }
        if (c->m_destroyPending) return;
        c->m_destroyPending = true;
    }
    m_pendingDestroys.emplace_back(object);
}

void Runtime::destroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        destroyObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (!c->m_isBehaviour) {
            Log::error("Destroying the transform component is not permitted. Destroy the game object instead.");
            return;
        }
        destroyComponentNow(c);
    }
}

// Destroys an object with everything below it: hide the tree, which runs onDisable and stops
// routines, then call onDestroy on its components, then delete the root. Objects that leave the
// tree during the hiding are spared.
void Runtime::destroyObjectNow(GameObject* go) {
    if (go->m_destroying) return;
    std::vector<Ref<GameObject>> subtree;
    std::vector<Ref<GameObject>> all;
    // Every object below, active or not.
    struct Walk {
        static void run(GameObject* g, std::vector<Ref<GameObject>>& out) {
            out.emplace_back(g);
            for (Transform* child : g->transform()->children()) run(child->gameObject(), out);
        }
    };
    Walk::run(go, all);
    for (const auto& r : all) {
        // Set before the hiding so that a queueDestroy from an onDisable hook for one of these
        // objects is dropped.
        r->m_destroyPending = true;
    }
    if (go->m_activeInHierarchy) setHierarchyActive(go, false);
    // From here on activateComponent withholds onEnable from these objects, and a nested call to
    // destroy one of them returns at once.
    for (const auto& r : all) r->m_destroying = true;
    RoutineScheduler& routines = RoutineScheduler::instance();
    // An object that a disable hook above it moved out of the tree (a pooled object given back
    // to its pool) is no longer part of this destruction: it lives on, deactivated.
    std::vector<Ref<GameObject>> escaped;
    for (const auto& r : all) {
        if (r && r.get() != go && !r->transform()->isChildOf(go->transform())) {
            escaped.push_back(r);
            continue;
        }
        for (size_t i = 0; r && i < r->m_components.size(); ++i) {
            Component* c = r->m_components[i].get();
            routines.stopAllOf(c);
            // Only components whose awake has run get onDestroy.
            if (c->m_awake && c->m_isBehaviour) detail::guarded([c] { c->onDestroy(); });
        }
    }
    for (const auto& r : escaped) {
        if (!r) continue;
        // Both flags have to go: one would keep onEnable from running again, the other would make
        // queueDestroy ignore the object.
        r->m_destroying = false;
        r->m_destroyPending = false;
    }
    // The first entry is go itself. A callback may have deleted it, so the handle is tested before
    // the raw pointer is used again.
    if (!all.front()) return;
    go->m_transform->detach();
    delete go;
}

void Runtime::destroyComponentNow(Component* c) {
    GameObject* go = c->m_gameObject;
    // While the whole object is being destroyed, destroyObjectNow takes care of its components.
    if (!go || go->m_destroying) return;
    const Ref<Component> ref(c);
    c->m_destroyPending = true;
    deactivateComponent(c);
    if (!ref) return;
    RoutineScheduler::instance().stopAllOf(c);
    if (c->m_awake) detail::guarded([c] { c->onDestroy(); });
    if (!ref) return;
    auto& list = go->m_components;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == c) {
            // Moved out first, so the list is already consistent when the component's destructor
            // runs at the end of this block.
            auto owned = std::move(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

// ---- frame ----

int32_t Runtime::addPhaseHook(FramePhase phase, std::function<void()> hook, int32_t order) {
    const int32_t id = m_nextHookId++;
    if (m_walkingHooks) {
        // A hook that adds a hook: the lists must not move under the running one.
        m_addedHooks.push_back({phase, Hook{id, order, std::move(hook)}});
        // The id is valid although the hook is not in its list yet; removePhaseHook searches the
        // waiting ones too.
        return id;
    }
    insertHook(phase, Hook{id, order, std::move(hook)});
    return id;
}

void Runtime::insertHook(FramePhase phase, Hook hook) {
    auto& list = m_hooks[static_cast<int>(phase)];
    // upper_bound puts a hook behind those of equal order: with orders 0, 0, 10, a new 0 lands at
    // index 2. Equal hooks thus run in the order they were added.
    auto it = std::upper_bound(list.begin(), list.end(), hook.order, [](int32_t o, const Hook& h) { return o < h.order; });
    list.insert(it, std::move(hook));
}

void Runtime::removePhaseHook(int32_t id) {
    for (auto& list : m_hooks) {
        for (auto& h : list) {
            if (h.id == id) {
                // Only emptied, so the indices of a running walk hold; runPhase skips it and
                // compact erases it.
                h.fn = nullptr;
                m_hooksDirty = true;
            }
        }
    }
    std::erase_if(m_addedHooks, [id](const auto& pending) { return pending.second.id == id; });
}

void Runtime::runPhase(FramePhase phase) {
    auto& list = m_hooks[static_cast<int>(phase)];
    if (list.empty()) return;
    // A hook may run another phase. Only the outermost walk merges the added hooks, when no list
    // is being walked any more.
    const bool outer = !m_walkingHooks;
    m_walkingHooks = true;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].fn) detail::guarded(list[i].fn);
    }
    if (!outer) return;
    m_walkingHooks = false;
    for (auto& [p, hook] : m_addedHooks) insertHook(p, std::move(hook));
    m_addedHooks.clear();
}

void Runtime::processStarts() {
    // Starts queued by a start callback wait for the next call; the erase at the end removes just
    // these first n.
    const size_t n = m_pendingStarts.size();
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_pendingStarts[i].get();
        if (!c) continue;
        // Cleared even when start is skipped for a disabled component, otherwise activateComponent
        // would not queue it again.
        c->m_startQueued = false;
        if (c->m_started || !c->m_enableCalled) continue;
        c->m_started = true;
        detail::guarded([c] { c->start(); });
    }
    m_pendingStarts.erase(m_pendingStarts.begin(), m_pendingStarts.begin() + static_cast<std::ptrdiff_t>(n));
}

void Runtime::callOnBehaviours(void (Component::*method)()) {
    // Components added by a callback are left for the next round. Entries are read by index
    // because adding may move the list.
    const size_t n = m_behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_behaviours[i];
        if (!c || !c->m_started || !c->m_enableCalled) continue;
        try {
            (c->*method)();
        } catch (...) {
            Log::exception(std::current_exception());
        }
    }
}

void Runtime::processTimedDestroys() {
    if (m_timedDestroys.empty()) return;
    const double now = detail::timeState().time;
    for (size_t i = 0; i < m_timedDestroys.size();) {
        if (!m_timedDestroys[i].target) {
            m_timedDestroys.erase(m_timedDestroys.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (m_timedDestroys[i].at <= now) {
            Object* target = m_timedDestroys[i].target.get();
            m_timedDestroys.erase(m_timedDestroys.begin() + static_cast<std::ptrdiff_t>(i));
            queueDestroy(target, 0.0f);
        } else {
            ++i;
        }
    }
}

void Runtime::flushDestroys() {
    // The size is read each time, so objects queued by the callbacks of a destruction are
    // destroyed in this same flush.
    for (size_t i = 0; i < m_pendingDestroys.size(); ++i) {
        if (Object* o = m_pendingDestroys[i].get()) destroyNow(o);
    }
    m_pendingDestroys.clear();
}

void Runtime::compact() {
    if (m_behavioursDirty) {
        size_t w = 0;
        for (size_t r = 0; r < m_behaviours.size(); ++r) {
            if (Component* c = m_behaviours[r]) {
                // Survivors keep their order and learn their new index: A, null, B becomes A, B
                // with B at 1. This must run outside the walks.
                c->m_behaviourIndex = static_cast<int32_t>(w);
                m_behaviours[w++] = c;
            }
        }
        m_behaviours.resize(w);
        m_behavioursDirty = false;
    }
    if (m_hooksDirty) {
        for (auto& list : m_hooks) std::erase_if(list, [](const Hook& h) { return !h.fn; });
        m_hooksDirty = false;
    }
    RoutineScheduler::instance().compact();
}

void Runtime::step(float unscaledDelta) {
    detail::TimeState& t = detail::timeState();
    RoutineScheduler& routines = RoutineScheduler::instance();
    m_inFrame = true;

    ++t.frameCount;
    const double unscaled = std::max(0.0, static_cast<double>(unscaledDelta));
    // The cap holds for game time only. With a maximum of 0.1 and a time scale of 0.5, a 2 second
    // hitch adds 2 to the unscaled time but 0.05 to the game time.
    const double scaled = std::min(unscaled, t.maximumDelta) * t.timeScale;
    t.unscaledDelta = unscaled;
    t.unscaledTime += unscaled;
    t.delta = scaled;
    t.time += scaled;
    // Moves a fifth of the way to the new value: 0.020 followed by a frame of 0.030 gives 0.022.
    // The first frame sets it directly.
    t.smoothDelta = t.frameCount == 1 ? scaled : t.smoothDelta + (scaled - t.smoothDelta) * 0.2;

    runPhase(FramePhase::Input);
    processStarts();

    // Physics steps, accumulated in scaled time; a hair of tolerance keeps sums of
    // step-sized frames from losing a step to rounding.
    t.fixedAccumulator += scaled;
    const double tolerance = t.fixedDelta * 1e-6;
    // With a fixed step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over to the next
    // frame.
    while (t.fixedAccumulator + tolerance >= t.fixedDelta) {
        t.fixedAccumulator -= t.fixedDelta;
        t.fixedTime += t.fixedDelta;
        t.inFixedStep = true;
        callOnBehaviours(&Component::fixedUpdate);
        runPhase(FramePhase::FixedStep);
        // Raised before the resume, which only takes routines whose mark is below the counter.
        ++t.fixedStepsDone;
        routines.resumeAfterFixedStep();
        t.inFixedStep = false;
    }
    // The tolerance can allow a step slightly early, which leaves a tiny negative rest.
    if (t.fixedAccumulator < 0.0) t.fixedAccumulator = 0.0;

    // A second round, so that components enabled during the physics steps get start before their
    // first update.
    processStarts();
    callOnBehaviours(&Component::update);
    routines.resumeAfterUpdate();
    processTimedDestroys();
    runPhase(FramePhase::Animate);
    callOnBehaviours(&Component::lateUpdate);
    runPhase(FramePhase::Layout);
    runPhase(FramePhase::Render);
    ++t.framesEnded;
    routines.resumeAtEndOfFrame();
    // Destruction comes after rendering and the end-of-frame routines, so an object queued earlier
    // in the frame is still there for them. compact follows once the walks are over.
    flushDestroys();
    compact();
    m_inFrame = false;
}

void Runtime::stepFrames(int32_t frames, float unscaledDelta) {
    for (int32_t i = 0; i < frames; ++i) step(unscaledDelta);
}

int64_t Runtime::runRealtime(const std::function<bool()>& keepRunning) {
    using clock = std::chrono::steady_clock;
    int64_t frames = 0;
    auto last = clock::now();
    while (!Application::isQuitRequested() && (!keepRunning || keepRunning())) {
        const auto frameStart = clock::now();
        // The first frame has no predecessor to measure from and gets a delta of 0.
        const float dt = frames == 0 ? 0.0f : std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        step(dt);
        ++frames;
        if (const int32_t fps = Application::targetFrameRate(); fps > 0) {
            // Measured from the start of the frame, so its own work counts: at 50 frames per
            // second, 12 ms of work leaves 8 ms of sleep.
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps)));
        }
    }
    // Runs whichever condition ended the loop. Application::quit only raises the flag; the
    // callbacks and the teardown happen here.
    quit();
    return frames;
}

void Runtime::setApplicationPaused(bool paused) {
    app().paused = paused;
    const size_t n = m_behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_behaviours[i];
        // Disabled components are told as well, as long as their object is active.
        if (c && c->m_gameObject->activeInHierarchy()) detail::guarded([c, paused] { c->onApplicationPause(paused); });
    }
}

void Runtime::quit() {
    app().quitRequested = true;
    const size_t n = m_behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        if (Component* c = m_behaviours[i]) detail::guarded([c] { c->onApplicationQuit(); });
    }
    // Copied as handles, because destroying a root can change m_roots and take other roots with
    // it.
    std::vector<Ref<GameObject>> roots(m_roots.begin(), m_roots.end());
    for (const auto& r : roots) {
        if (r) destroyObjectNow(r.get());
    }
    flushDestroys();
    compact();
}

void Runtime::reset() {
    // Objects go first, while hooks and routines still exist for their callbacks. Unlike quit,
    // this calls no onApplicationQuit.
    std::vector<Ref<GameObject>> roots(m_roots.begin(), m_roots.end());
    for (const auto& r : roots) {
        if (r) destroyObjectNow(r.get());
    }
    flushDestroys();
    m_roots.clear();
    m_pendingDestroys.clear();
    m_timedDestroys.clear();
    m_pendingStarts.clear();
    m_behaviours.clear();
    m_behavioursDirty = false;
    RoutineScheduler::instance().reset();
    for (auto& list : m_hooks) list.clear();
    m_addedHooks.clear();
    m_hooksDirty = false;
    m_walkingHooks = false;
    detail::timeState() = detail::TimeState{};
    m_activeSceneId = 1;
    app() = AppState{};
    Layers::resetNames();
    Random::seed(0);
    Clock::setSource(nullptr);
    // By index, on a copy: a reset hook may register another one.
    for (size_t i = 0; i < m_resetHooks.size(); ++i) {
        const std::function<void()> hook = m_resetHooks[i];
        hook();
    }
}

void Runtime::addResetHook(std::function<void()> hook) { m_resetHooks.push_back(std::move(hook)); }

}  // namespace engine
