#pragma once
// Scenes: builder functions registered by name, loaded alone (single: every object not kept
// with dontDestroyOnLoad is destroyed first) or beside the loaded ones (additive), at once
// or on later frames.
//
//   SceneManager::registerScene("Title", [](SceneContext&) {
//       Builder("UIRoot").with<TitleScreen>().build();   // new root objects go to the scene
//   });
//   SceneManager::loadScene("Title");                      // built before this returns
//   auto op = SceneManager::loadSceneAsync("Lobby");       // built on a later frame
//   while (!op->isDone()) co_await wait::nextFrame();
//
// Each loaded scene has an id (GameObject::sceneId); 0 is the scene of the kept objects, 1 the
// unnamed scene the engine starts in, and every load makes a new id. Scenes are numbered in
// the build settings in the order they were registered.
//
// A single load destroys the old objects at once (their onDestroy runs inside the load):
// start it from an object that is kept across loads (a scene service), or load
// asynchronously, which builds the scene at the start of a frame. Loads and unloads asked
// for while a load or unload is under way (from a scene builder, an onDestroy or a loaded /
// unloaded listener) run right after it, in the order asked.

#include "engine/scene/AsyncOperation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class LoadSceneMode : int32_t { Single = 0, Additive = 1 };

// A loaded scene, as a value. An invalid one (id -1) stands for "no scene".
struct SceneInfo {
    int32_t id = -1;
    std::string name;
    int32_t buildIndex = -1;

    bool isValid() const { return id >= 0; }
    friend bool operator==(const SceneInfo&, const SceneInfo&) = default;
};

// What a scene builder is told about the scene it builds.
class SceneContext {
public:
    SceneContext(SceneInfo scene, LoadSceneMode mode) : m_scene(std::move(scene)), m_mode(mode) {}
    const SceneInfo& scene() const { return m_scene; }
    LoadSceneMode mode() const { return m_mode; }

private:
    SceneInfo m_scene;
    LoadSceneMode m_mode;
};

using SceneBuilder = std::function<void(SceneContext&)>;

class SceneManager {
public:
    // Registers (or replaces) a scene; a new name is added at the end of the build settings.
    static void registerScene(std::string name, SceneBuilder builder);
    static bool isRegistered(std::string_view name);
    static int32_t sceneCountInBuildSettings();
    // The registered name at a build index, or "".
    static std::string sceneNameByBuildIndex(int32_t buildIndex);
    // The build index of a registered name, or -1.
    static int32_t buildIndexOf(std::string_view name);

    // Loads at once. An unknown scene is reported with an error, changes nothing and gives
    // false.
    static bool loadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static bool loadScene(int32_t buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads on later frames: progress goes from 0 to 0.9 on the next frame, where it holds
    // while allowSceneActivation is false; on a frame after that the scene is built and the
    // operation is done. Loads are built in the order started: one held at 0.9 holds those
    // started after it. An unknown scene is reported with an error and gives none.
    static std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> loadSceneAsync(int32_t buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the objects of a loaded scene (the first of that name) and forgets it. The last
    // loaded scene cannot be unloaded; that and an unknown name are reported with an error.
    // When the active scene goes, the first scene still loaded becomes active.
    static bool unloadScene(std::string_view name);

    // The scene new root objects go to: the scene of the latest single load.
    static SceneInfo activeScene();
    static bool setActiveScene(std::string_view name);
    static SceneInfo getSceneByName(std::string_view name);
    // The loaded scenes, in load order (the scene of the kept objects is not among them).
    static int32_t sceneCount();
    static SceneInfo getSceneAt(int32_t index);

    // Raised after a scene is built / after its objects are destroyed. Listeners may add and
    // remove listeners from inside a call; one added during a call is first called for the
    // next event.
    using LoadedListener = std::function<void(const SceneInfo&, LoadSceneMode)>;
    using UnloadedListener = std::function<void(const SceneInfo&)>;
    static int32_t addSceneLoadedListener(LoadedListener listener);
    static void removeSceneLoadedListener(int32_t id);
    static int32_t addSceneUnloadedListener(UnloadedListener listener);
    static void removeSceneUnloadedListener(int32_t id);
};

}  // namespace engine
