#pragma once
// The scene service: the only way scenes are changed. A change disposes the current world and
// UI roots, optionally releases unused assets, then loads a main scene and an optional additive
// scene, at once or asynchronously with progress; under a loading screen when a loader is used.
//
//   auto data = std::make_shared<SceneLoadData>("Lobby");
//   SceneHelper::instance()->asyncLoad<StartSceneLoader>(data, false);   // under its screen
//   SceneHelper::instance()->load(data, nullptr);                        // no screen
//
// Loads run as routines on the service's object, which is kept across scene changes. A change
// asked for while another one is under way waits until that one has ended, then tears down
// and loads in its turn: changes run one after the other in the order asked.

#include "foundation/Logx.h"
#include "foundation/MonoSingleton.h"
#include "foundation/SceneLoadData.h"
#include "foundation/SceneLoader.h"

#include "engine/core/Routine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace KorvaneHelper {

class SceneHelper : public MonoSingleton<SceneHelper> {
public:
    using ProgressCallback = SceneLoaderItem::ProgressCallback;

    // Dispose(true).
    void Dispose() { Dispose(true); }
    // Set-up at start; empty here.
    virtual void initialize() {}

    // At once when `isImmediately` (load(data, nullptr)); otherwise under a TLoader with one
    // step named "Scene Load".
    template <class TLoader>
    void load(std::shared_ptr<SceneLoadData> sceneLoadData, bool isImmediately) {
        if (isImmediately) {
            load(std::move(sceneLoadData), ProgressCallback());
            return;
        }
        auto loader = std::make_shared<TLoader>();
        loader->add(std::make_unique<SceneLoaderLoadSceneItem>("Scene Load", std::move(sceneLoadData)));
        loader->run();
    }
    // As load<TLoader>, loading asynchronously.
    template <class TLoader>
    void asyncLoad(std::shared_ptr<SceneLoadData> sceneLoadData, bool isImmediately) {
        if (isImmediately) {
            asyncLoad(std::move(sceneLoadData), ProgressCallback());
            return;
        }
        auto loader = std::make_shared<TLoader>();
        loader->add(std::make_unique<SceneLoaderAsyncLoadSceneItem>("Scene Load", std::move(sceneLoadData)));
        loader->run();
    }

    // Tears down and loads the scenes at once; `callback` (may be empty) gets 1 at the end.
    void load(std::shared_ptr<SceneLoadData> sceneLoadData, ProgressCallback callback);
    // Tears down and loads the scenes on later frames; `callback` (may be empty) gets the
    // progress, the main scene filling 0 to 0.5 and the additive one 0.5 to 1 when there is
    // one, and 1 at the end.
    void asyncLoad(std::shared_ptr<SceneLoadData> loadData, ProgressCallback callback);

    // Disposes the current world root, then the current UI root; missing roots are skipped.
    void disposeScene();

    // The current main or additive scene has this name (exact). An empty name is reported
    // ("Invalid scene name") and gives false.
    bool isCurrentScene(std::string_view sceneName) const;
    // The main or additive scene before the last change had this name (exact); an empty name
    // as for isCurrentScene.
    bool isOldScene(std::string_view sceneName) const;
    // Moves the current names to the old ones and takes these as current, without loading.
    void setCurSceneName(std::string sceneName, std::string additiveSceneName);

    // The record of the last load; none before the first.
    const std::shared_ptr<SceneLoadData>& sceneLoadData() const { return m_sceneLoadData; }
    template <class T>
    std::shared_ptr<T> sceneLoadData() const {
        return std::dynamic_pointer_cast<T>(m_sceneLoadData);
    }
    const std::string& curSceneName() const { return m_curSceneName; }
    const std::string& curAdditiveSceneName() const { return m_curAdditiveSceneName; }
    const std::string& oldSceneName() const { return m_oldSceneName; }
    const std::string& oldAdditiveSceneName() const { return m_oldAdditiveSceneName; }

    // A scene change is running or waiting for its turn.
    bool isLoading() const { return !m_loadQueue.empty(); }

protected:
    // Empty here.
    virtual void Dispose(bool disposing) { (void)disposing; }

    std::shared_ptr<SceneLoadData> m_sceneLoadData;
    std::string m_oldSceneName;
    std::string m_oldAdditiveSceneName;
    std::string m_curSceneName;
    std::string m_curAdditiveSceneName;

private:
    // Holds a change's place in the queue for as long as its routine lives: the change leaves
    // the queue when it ends or when its routine is stopped.
    class LoadTurn;

    engine::Routine coLoad(std::shared_ptr<SceneLoadData> data, ProgressCallback callback);
    engine::Routine coAsyncLoad(std::shared_ptr<SceneLoadData> data, ProgressCallback callback);
    // Waits until it is this change's turn.
    engine::Routine coWaitTurn(uint64_t turn);
    // The teardown before every load.
    engine::Routine coDisposeScene(SceneLoadConfig config);
    void moveCurToOld(const SceneLoadData& data);

    std::deque<uint64_t> m_loadQueue;
    uint64_t m_nextTurn = 1;
};

}  // namespace KorvaneHelper
