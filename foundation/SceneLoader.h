#pragma once
// A scene change as a list of steps run one after the other under a loading screen: the screen
// comes up, each step runs with its name as the title and its progress on the bar, and once
// the last step reports 1 the screen goes away.
//
//   auto loader = std::make_shared<StartSceneLoader>();
//   loader->add(std::make_unique<SceneLoaderAsyncLoadSceneItem>("Scene Load", data));
//   loader->run();
//
// A loader is made with std::make_shared: while it runs, the steps' callbacks keep it alive,
// and it goes when its last step has reported 1 (or when the routine a step waits in is
// stopped). The game's loaders override createUILoader to bring their own screen.

#include "foundation/SceneLoadData.h"
#include "foundation/UISceneLoader.h"

#include "engine/core/Object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KorvaneHelper {

class SceneLoaderItem {
public:
    // Gets the step's progress, 0 to 1; 1 or more ends the step.
    using ProgressCallback = std::function<void(float progress)>;

    explicit SceneLoaderItem(std::string name) : m_name(std::move(name)) {}
    SceneLoaderItem(const SceneLoaderItem&) = delete;
    SceneLoaderItem& operator=(const SceneLoaderItem&) = delete;
    virtual ~SceneLoaderItem() = default;

    // The title shown while the step runs.
    const std::string& name() const { return m_name; }
    // Runs the step; empty here (such a step never ends).
    virtual void run(ProgressCallback callback) { (void)callback; }

protected:
    std::string m_name;
};

// A step that loads through SceneHelper::load.
class SceneLoaderLoadSceneItem : public SceneLoaderItem {
public:
    SceneLoaderLoadSceneItem(std::string name, std::shared_ptr<SceneLoadData> loadData)
        : SceneLoaderItem(std::move(name)), m_loadData(std::move(loadData)) {}
    void run(ProgressCallback callback) override;

protected:
    std::shared_ptr<SceneLoadData> m_loadData;
};

// A step that loads through SceneHelper::asyncLoad.
class SceneLoaderAsyncLoadSceneItem : public SceneLoaderItem {
public:
    SceneLoaderAsyncLoadSceneItem(std::string name, std::shared_ptr<SceneLoadData> loadData)
        : SceneLoaderItem(std::move(name)), m_loadData(std::move(loadData)) {}
    void run(ProgressCallback callback) override;

protected:
    std::shared_ptr<SceneLoadData> m_loadData;
};

class SceneLoader : public std::enable_shared_from_this<SceneLoader> {
public:
    SceneLoader() = default;
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;
    virtual ~SceneLoader() = default;

    // Appends a step; a missing one is reported ("Invalid SceneLoader.add parameter, item is
    // null") and left out.
    void add(std::unique_ptr<SceneLoaderItem> item);
    // Runs the steps: at once without a loading screen; with one, once the screen has come up.
    // An empty list is reported ("Failed SceneLoader run, m_items is empty") and runs nothing.
    void run();

    // The loading screen, or none (none here).
    virtual UISceneLoader* createUILoader() { return nullptr; }

    const std::vector<std::unique_ptr<SceneLoaderItem>>& items() const { return m_items; }
    // The loading screen while it exists.
    UISceneLoader* uiLoader() const { return m_uiLoader.get(); }

protected:
    std::vector<std::unique_ptr<SceneLoaderItem>> m_items;

private:
    void runItem(size_t index);

    engine::Ref<UISceneLoader> m_uiLoader;
};

}  // namespace KorvaneHelper
