/*
 * Keeps the list of registered scenes and the list of loaded ones, and runs the builders that fill
 * a scene with root objects. Direct loads go through loadOrDefer to buildScene; asynchronous ones
 * wait in a queue that poll advances from frame to frame and then take the same path. While a
 * scene is being built or unloaded, `busy` is above zero and further loads and unloads are put
 * aside, to be run by drainDeferred when the outer one ends. Builders and listeners may therefore
 * ask for scene changes without disturbing the one in progress.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr int32_t kPollOrder = -100;
constexpr int32_t kStartSceneId = 1;
constexpr float kLoadedProgress = 0.9f;

// Listeners that may be added and removed during a call: removed ones are blanked while a
// call walks the list and swept afterwards; added ones wait for the next call.
template <class... Args>
class ListenerList {
public:
    int32_t add(std::function<void(Args...)> fn) {
        const int32_t id = m_nextId++;
        m_entries.push_back({id, std::move(fn)});
        return id;
    }
    void remove(int32_t id) {
        for (auto& e : m_entries) {
            if (e.id != id) continue;
            // Erasing during a call would shift the entries under the index of the walk and skip
            // one, so the entry is only blanked.
            if (m_depth > 0) {
                e.fn = nullptr;
                m_swept = true;
            } else {
                std::erase_if(m_entries, [id](const Entry& x) { return x.id == id; });
            }
            return;
        }
    }
    void invoke(Args... args) {
        // Ids only rise, so this marks off the listeners added during the call. With ids 1 and 2
        // in the list, `last` is 3; a listener added by the first one gets id 3 and is passed
        // over.
        const int32_t last = m_nextId;
        ++m_depth;
        // Walked by index, since a listener that adds another may make the vector move its
        // entries.
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].id >= last || !m_entries[i].fn) continue;
            auto fn = m_entries[i].fn;  // the entry may go away while it runs
            detail::guarded([&] { fn(args...); });
        }
        // Calls can nest. Only the outermost one sweeps, because the outer walks still rely on
        // their positions.
        if (--m_depth == 0 && m_swept) {
            std::erase_if(m_entries, [](const Entry& e) { return !e.fn; });
            m_swept = false;
        }
    }
    // m_nextId runs on, so an id from before the clearing cannot remove a listener added later. A
    // walk in progress ends by itself, as its size check now fails.
    void clear() {
        m_entries.clear();
        m_swept = false;
    }

private:
    struct Entry {
        int32_t id;
        std::function<void(Args...)> fn;
    };
    std::vector<Entry> m_entries;
    int32_t m_nextId = 1;
    int32_t m_depth = 0;
    bool m_swept = false;
};

class SceneLoadOperation final : public AsyncOperation {
public:
    SceneLoadOperation(int32_t buildIndex, LoadSceneMode mode) : buildIndex(buildIndex), mode(mode) {}

    // Nothing is built here. The frame is kept so that poll can hold the build back to a later
    // one, which lets callers see the progress at 0.9.
    void markLoaded(int32_t frame) {
        loaded = true;
        loadedFrame = frame;
        setProgress(kLoadedProgress);
    }
    using AsyncOperation::complete;

    const int32_t buildIndex;
    const LoadSceneMode mode;
    bool loaded = false;
    int32_t loadedFrame = 0;
};

struct RegisteredScene {
    std::string name;
    SceneBuilder builder;
};

struct SceneState {
    // Entries are only appended or changed in place until startOver, so a build index held by a
    // queued load keeps meaning the same scene.
    std::vector<RegisteredScene> registered;  // index = build index
    std::vector<SceneInfo> loaded;            // in load order
    int32_t activeId = kStartSceneId;
    int32_t nextId = kStartSceneId + 1;
    std::deque<std::shared_ptr<SceneLoadOperation>> pending;
    std::deque<std::function<void()>> deferred;
    // Counts the running calls of buildScene and unloadNow; deferred work starts only at zero.
    int32_t busy = 0;
    bool draining = false;
    ListenerList<const SceneInfo&, LoadSceneMode> loadedListeners;
    ListenerList<const SceneInfo&> unloadedListeners;
    int32_t hookId = 0;

    // Leaves one loaded scene without a name and with build index -1, so there is an active scene
    // before the first load. Build index -1 matches no registered scene.
    void startOver() {
        registered.clear();
        loaded.assign(1, SceneInfo{kStartSceneId, "", -1});
        activeId = kStartSceneId;
        nextId = kStartSceneId + 1;
        pending.clear();
        deferred.clear();
        busy = 0;
        draining = false;
        loadedListeners.clear();
        unloadedListeners.clear();
    }
};

void poll();

SceneState& state() {
    static SceneState s;
    static bool initialised = false;
    if (!initialised) {
        initialised = true;
        s.startOver();
        s.hookId = Runtime::instance().addPhaseHook(FramePhase::Input, poll, kPollOrder);
        // Runtime::reset() drops every phase hook: start over and put ours back.
        Runtime::instance().addResetHook([] {
            SceneState& st = state();
            st.startOver();
            st.hookId = Runtime::instance().addPhaseHook(FramePhase::Input, poll, kPollOrder);
        });
    }
    return s;
}

// The hook is in place before the first frame, so that it is never added during a walk of
// the frame's hooks.
[[maybe_unused]] const bool kHookInstalled = (state(), true);

int32_t indexOf(std::string_view name) {
    const auto& list = state().registered;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

const SceneInfo* loadedById(int32_t id) {
    for (const SceneInfo& info : state().loaded) {
        if (info.id == id) return &info;
    }
    return nullptr;
}

void reportUnknown(std::string_view name) {
    Log::error("Scene '" + std::string(name) + "' couldn't be loaded: no scene of that name is registered");
}

void reportUnknownIndex(int32_t buildIndex) {
    Log::error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: there are " +
               std::to_string(state().registered.size()) + " scenes in the build settings");
}

// Destroys at once every root object that `doomed` says goes.
template <class Pred>
void destroyRoots(Pred doomed) {
    // Gathered first, as destroying objects changes the root list. Each Ref is asked again before
    // use, because an earlier destruction may have taken that object along.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* root : Runtime::instance().rootObjects()) {
        if (doomed(root->sceneId())) roots.emplace_back(root);
    }
    for (const auto& r : roots) {
        if (GameObject* go = r.get()) destroyImmediate(go);
    }
}

void drainDeferred() {
    SceneState& s = state();
    // A deferred load ends in buildScene, which calls this function again. The nested call returns
    // here and the outer loop goes on, so a long queue runs in order without deepening the stack.
    if (s.draining) return;
    s.draining = true;
    while (!s.deferred.empty() && s.busy == 0) {
        // Taken off the queue before it runs, since it may append to the queue itself.
        std::function<void()> next = std::move(s.deferred.front());
        s.deferred.pop_front();
        next();
    }
    s.draining = false;
}

void buildScene(int32_t buildIndex, LoadSceneMode mode) {
    SceneState& s = state();
    Runtime& rt = Runtime::instance();
    // Raised before any object is destroyed or listener called, so that loads and unloads asked
    // for from there wait until this scene is complete.
    ++s.busy;
    if (mode == LoadSceneMode::Single) {
        destroyRoots([](int32_t sceneId) { return sceneId != kDontDestroyOnLoadScene; });
        std::vector<SceneInfo> gone;
        // Swapped out so the walk is over a local list. The unloaded listeners of a Single load
        // thus see no loaded scene at all: sceneCount() is 0 and activeScene() gives a default
        // SceneInfo.
        gone.swap(s.loaded);
        for (const SceneInfo& info : gone) s.unloadedListeners.invoke(info);
    }
    // Looked up only after the listeners have run, since one of them may register a scene and make
    // the vector move its elements.
    const RegisteredScene& entry = s.registered[static_cast<size_t>(buildIndex)];
    const SceneInfo info{s.nextId++, entry.name, buildIndex};
    s.loaded.push_back(info);
    // Root objects made while the scene is built belong to it.
    rt.setActiveSceneId(info.id);
    const SceneBuilder builder = entry.builder;  // the registry may change while it runs
    SceneContext context(info, mode);
    if (builder) detail::guarded([&] { builder(context); });
    // A Single load makes the new scene active, an additive one leaves the choice alone. With
    // scene 2 active and an additive load getting id 3, the runtime's id is 3 while the builder
    // runs and goes back to 2 below, before the loaded listeners are called.
    if (mode == LoadSceneMode::Single) s.activeId = info.id;
    rt.setActiveSceneId(s.activeId);
    s.loadedListeners.invoke(info, mode);
    // Has to come before the draining, which does nothing while `busy` is above zero.
    --s.busy;
    drainDeferred();
}

// `buildIndex` must already be checked against the registry; the callers do that. Only a deferred
// load checks the upper bound again.
void loadOrDefer(int32_t buildIndex, LoadSceneMode mode) {
    SceneState& s = state();
    if (s.busy > 0) {
        s.deferred.emplace_back([buildIndex, mode] {
            // The registry may have been emptied in the meantime.
            if (buildIndex < static_cast<int32_t>(state().registered.size())) buildScene(buildIndex, mode);
        });
        return;
    }
    buildScene(buildIndex, mode);
}

void poll() {
    SceneState& s = state();
    if (s.pending.empty()) return;
    const int32_t frame = Time::frameCount();
    for (const auto& op : s.pending) {
        // A load started in frame 10 reaches 0.9 in frame 11 and is built in frame 12 at the
        // earliest.
        if (!op->loaded && op->startFrame() < frame) op->markLoaded(frame);
    }
    // Built in the order started, each on a frame after the one where it reached 0.9.
    while (!s.pending.empty()) {
        std::shared_ptr<SceneLoadOperation> op = s.pending.front();
        // Stops at the first operation that is not ready instead of passing over it: a load held
        // back by setAllowSceneActivation(false) also holds back those started after it.
        if (!op->loaded || op->loadedFrame >= frame || !op->allowSceneActivation()) break;
        // Removed before the build, whose builder and listeners may start loads that append to
        // this queue. The local handle keeps the operation alive until it is completed.
        s.pending.pop_front();
        if (op->buildIndex < static_cast<int32_t>(s.registered.size())) loadOrDefer(op->buildIndex, op->mode);
        // Runs after the build, so a completion callback finds the scene in place. If the build
        // index is no longer registered, nothing is built but the operation still finishes, and
        // nobody waits for ever.
        op->complete();
    }
}

std::shared_ptr<AsyncOperation> startAsync(int32_t buildIndex, LoadSceneMode mode) {
    auto op = std::make_shared<SceneLoadOperation>(buildIndex, mode);
    // The queue shares ownership, so the scene is built even if the caller drops the handle.
    state().pending.push_back(op);
    return op;
}

void unloadNow(int32_t sceneId) {
    SceneState& s = state();
    const SceneInfo* found = loadedById(sceneId);
    // Checked again here because an unload may have been deferred: by now the scene can be gone,
    // or be the last one left, which has to stay.
    if (!found || s.loaded.size() < 2) return;
    ++s.busy;
    // A copy, because the erase below invalidates `found` while the listeners still need the
    // details.
    const SceneInfo info = *found;
    destroyRoots([sceneId](int32_t id) { return id == sceneId; });
    std::erase_if(s.loaded, [sceneId](const SceneInfo& x) { return x.id == sceneId; });
    if (s.activeId == sceneId && !s.loaded.empty()) {
        // The scene loaded longest ago among those left takes over, so that new root objects do
        // not go to the scene just removed.
        s.activeId = s.loaded.front().id;
        Runtime::instance().setActiveSceneId(s.activeId);
    }
    s.unloadedListeners.invoke(info);
    --s.busy;
    drainDeferred();
}

}  // namespace

// ---- registration and build settings ----

void SceneManager::registerScene(std::string name, SceneBuilder builder) {
    SceneState& s = state();
    const int32_t index = indexOf(name);
    if (index >= 0) {
        // Registering a name again replaces only the builder; the scene keeps its build index and
        // a scene already loaded is not rebuilt.
        s.registered[static_cast<size_t>(index)].builder = std::move(builder);
        return;
    }
    s.registered.push_back({std::move(name), std::move(builder)});
}

bool SceneManager::isRegistered(std::string_view name) { return indexOf(name) >= 0; }

int32_t SceneManager::sceneCountInBuildSettings() { return static_cast<int32_t>(state().registered.size()); }

std::string SceneManager::sceneNameByBuildIndex(int32_t buildIndex) {
    const auto& list = state().registered;
    if (buildIndex < 0 || buildIndex >= static_cast<int32_t>(list.size())) return {};
    return list[static_cast<size_t>(buildIndex)].name;
}

int32_t SceneManager::buildIndexOf(std::string_view name) { return indexOf(name); }

// ---- loading ----

bool SceneManager::loadScene(std::string_view name, LoadSceneMode mode) {
    const int32_t index = indexOf(name);
    if (index < 0) {
        reportUnknown(name);
        return false;
    }
    loadOrDefer(index, mode);
    return true;
}

bool SceneManager::loadScene(int32_t buildIndex, LoadSceneMode mode) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        reportUnknownIndex(buildIndex);
        return false;
    }
    loadOrDefer(buildIndex, mode);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name, LoadSceneMode mode) {
    const int32_t index = indexOf(name);
    if (index < 0) {
        reportUnknown(name);
        // An unknown scene gives no operation at all, so callers must test the handle before
        // waiting on it.
        return nullptr;
    }
    return startAsync(index, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int32_t buildIndex, LoadSceneMode mode) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        reportUnknownIndex(buildIndex);
        return nullptr;
    }
    return startAsync(buildIndex, mode);
}

bool SceneManager::unloadScene(std::string_view name) {
    SceneState& s = state();
    // Names need not be unique among loaded scenes, as a scene can be loaded additively twice; the
    // one loaded first is taken.
    auto it = std::find_if(s.loaded.begin(), s.loaded.end(), [&](const SceneInfo& x) { return x.name == name; });
    if (it == s.loaded.end()) {
        Log::error("Scene '" + std::string(name) + "' couldn't be unloaded: it is not loaded");
        return false;
    }
    if (s.loaded.size() < 2) {
        Log::error("Scene '" + std::string(name) + "' couldn't be unloaded: it is the last loaded scene");
        return false;
    }
    const int32_t id = it->id;
    if (s.busy > 0) {
        // The id is captured, not the iterator or the name: the list may change before this runs,
        // and the id still means this very scene. True then says the unload is queued, and
        // unloadNow decides again when its turn comes.
        s.deferred.emplace_back([id] { unloadNow(id); });
        return true;
    }
    unloadNow(id);
    return true;
}

// ---- loaded scenes ----

SceneInfo SceneManager::activeScene() {
    const SceneInfo* info = loadedById(state().activeId);
    return info ? *info : SceneInfo{};
}

bool SceneManager::setActiveScene(std::string_view name) {
    SceneState& s = state();
    for (const SceneInfo& info : s.loaded) {
        if (info.name != name) continue;
        // Both places must change together: activeId is what activeScene() reports and what
        // buildScene restores, while the runtime's id decides where new root objects go.
        s.activeId = info.id;
        Runtime::instance().setActiveSceneId(info.id);
        return true;
    }
    Log::error("Scene '" + std::string(name) + "' couldn't be made active: it is not loaded");
    return false;
}

SceneInfo SceneManager::getSceneByName(std::string_view name) {
    for (const SceneInfo& info : state().loaded) {
        if (info.name == name) return info;
    }
    return {};
}

int32_t SceneManager::sceneCount() { return static_cast<int32_t>(state().loaded.size()); }

SceneInfo SceneManager::getSceneAt(int32_t index) {
    const auto& list = state().loaded;
    // An index out of range gives a default SceneInfo and logs nothing.
    if (index < 0 || index >= static_cast<int32_t>(list.size())) return {};
    return list[static_cast<size_t>(index)];
}

// ---- events ----

int32_t SceneManager::addSceneLoadedListener(LoadedListener listener) {
    return state().loadedListeners.add(std::move(listener));
}

void SceneManager::removeSceneLoadedListener(int32_t id) { state().loadedListeners.remove(id); }

int32_t SceneManager::addSceneUnloadedListener(UnloadedListener listener) {
    return state().unloadedListeners.add(std::move(listener));
}

void SceneManager::removeSceneUnloadedListener(int32_t id) { state().unloadedListeners.remove(id); }

}  // namespace engine
