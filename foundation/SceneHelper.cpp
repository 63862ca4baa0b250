/*
 * Changes scenes one at a time through routines that share a queue of turn numbers. Both load and
 * asyncLoad start a routine that joins the queue, waits to reach its front, runs the teardown,
 * then loads the main scene and, when one is named, the additive scene. A change replaces the load
 * record and the scene names only after its teardown, so the old roots are disposed while the old
 * names still count as current.
 */
#include "foundation/SceneHelper.h"

#include "foundation/UIScene.h"
#include "foundation/WorldScene.h"

#include "engine/scene/AsyncOperation.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>

namespace KorvaneHelper {

class SceneHelper::LoadTurn {
public:
    // Joining at the back makes the order of construction the order of the changes: with 4 and 5
    // queued, 5 waits until 4 is erased.
    LoadTurn(SceneHelper* owner, uint64_t turn) : m_owner(owner), m_turn(turn) { owner->m_loadQueue.push_back(turn); }
    LoadTurn(const LoadTurn&) = delete;
    LoadTurn& operator=(const LoadTurn&) = delete;
    ~LoadTurn() {
        // Erases by value instead of popping the front, because a change whose routine is stopped
        // while waiting leaves from further back: 4, 5, 6 without 5 becomes 4, 6.
        if (SceneHelper* owner = m_owner.get()) std::erase(owner->m_loadQueue, m_turn);
    }

private:
    engine::Ref<SceneHelper> m_owner;
    uint64_t m_turn;
};

void SceneHelper::load(std::shared_ptr<SceneLoadData> sceneLoadData, ProgressCallback callback) {
    Logx::assert_(sceneLoadData != nullptr, "_loadData is null");
    if (!sceneLoadData) return;
    Logx::assert_(!sceneLoadData->sceneName.empty(), "sceneName is null or empty");
    startRoutine(coLoad(std::move(sceneLoadData), std::move(callback)));
}

void SceneHelper::asyncLoad(std::shared_ptr<SceneLoadData> loadData, ProgressCallback callback) {
    Logx::assert_(loadData != nullptr, "Invalid SceneHelper.asyncLoad parameter, loadData is null");
    if (!loadData) return;
    Logx::assert_(!loadData->sceneName.empty(), "Invalid SceneHelper.asyncLoad parameter, loadData.sceneName is null");
    startRoutine(coAsyncLoad(std::move(loadData), std::move(callback)));
}

void SceneHelper::disposeScene() {
    if (Logx::isActive()) Logx::trace("DisposeScene {0} / Additive {1}", m_curSceneName, m_curAdditiveSceneName);
    if (WorldScene* world = WorldScene::instance()) world->Dispose();
    if (UIScene* ui = UIScene::instance()) ui->Dispose();
}

bool SceneHelper::isCurrentScene(std::string_view sceneName) const {
    Logx::assert_(!sceneName.empty(), "Invalid scene name");
    // An empty name would otherwise match the empty additive name of a scene without one.
    if (sceneName.empty()) return false;
    return sceneName == m_curSceneName || sceneName == m_curAdditiveSceneName;
}

bool SceneHelper::isOldScene(std::string_view sceneName) const {
    Logx::assert_(!sceneName.empty(), "Invalid scene name");
    if (sceneName.empty()) return false;
    return sceneName == m_oldSceneName || sceneName == m_oldAdditiveSceneName;
}

void SceneHelper::setCurSceneName(std::string sceneName, std::string additiveSceneName) {
    // The old names must be taken before the current ones are overwritten. Going from A with
    // additive B to C alone leaves A and B as old, C as current and an empty additive name.
    m_oldSceneName = std::move(m_curSceneName);
    m_oldAdditiveSceneName = std::move(m_curAdditiveSceneName);
    m_curSceneName = std::move(sceneName);
    m_curAdditiveSceneName = std::move(additiveSceneName);
}

void SceneHelper::moveCurToOld(const SceneLoadData& data) { setCurSceneName(data.sceneName, data.additiveSceneName); }

engine::Routine SceneHelper::coDisposeScene(SceneLoadConfig config) {
    disposeScene();
    // Memory is freed as objects go: there is no collector to run for isCollectGC.
    if (config.isUnloadUnUsedAssets) {
        const std::shared_ptr<engine::AsyncOperation> unload = engine::Resources::unloadUnusedAssets();
        while (unload && !unload->isDone()) co_await engine::wait::nextFrame();
    }
}

engine::Routine SceneHelper::coLoad(std::shared_ptr<SceneLoadData> data, ProgressCallback callback) {
    // Takes the number before the next line raises the counter, so the queued value and myTurn are
    // equal; otherwise the wait below would look for a number that is not in the queue.
    const LoadTurn turn(this, m_nextTurn);
    const uint64_t myTurn = m_nextTurn++;
    // The queue cannot be empty here: this routine's own number stays in it until turn is
    // destroyed.
    auto myTurnCame = engine::wait::until([this, myTurn] { return m_loadQueue.front() == myTurn; });
    co_await myTurnCame;

    engine::Routine teardown = coDisposeScene(data->config);
    co_await std::move(teardown);

    m_sceneLoadData = data;
    if (Logx::isActive()) Logx::trace("LoadScene {0}", data->sceneName);
    engine::SceneManager::loadScene(data->sceneName, engine::LoadSceneMode::Single);
    if (!data->additiveSceneName.empty()) {
        if (Logx::isActive()) Logx::trace("Additive LoadScene {0}", data->additiveSceneName);
        engine::SceneManager::loadScene(data->additiveSceneName, engine::LoadSceneMode::Additive);
    }
    moveCurToOld(*data);
    // The change still holds its place during this call, so another change asked for by the
    // callback queues behind it and starts its teardown only after this routine has ended.
    if (callback) callback(1.0f);
}

engine::Routine SceneHelper::coAsyncLoad(std::shared_ptr<SceneLoadData> data, ProgressCallback callback) {
    const LoadTurn turn(this, m_nextTurn);
    const uint64_t myTurn = m_nextTurn++;
    auto myTurnCame = engine::wait::until([this, myTurn] { return m_loadQueue.front() == myTurn; });
    co_await myTurnCame;

    engine::Routine teardown = coDisposeScene(data->config);
    co_await std::move(teardown);

    m_sceneLoadData = data;
    // The names switch before loading begins, unlike in coLoad, so isCurrentScene already answers
    // for the new scenes while they are still loading.
    moveCurToOld(*data);
    const bool isAdditive = !data->additiveSceneName.empty();

    if (Logx::isActive()) Logx::trace("LoadSceneAsync {0}", data->sceneName);
    const std::shared_ptr<engine::AsyncOperation> main =
        engine::SceneManager::loadSceneAsync(data->sceneName, engine::LoadSceneMode::Single);
    while (main && !main->isDone()) {
        // Only values below 1 are passed on, because SceneLoader takes 1 as the end of the step.
        // With an additive scene to follow, a main progress of 0.8 is reported as 0.4.
        if (callback && main->progress() < 1.0f) callback(isAdditive ? main->progress() * 0.5f : main->progress());
        co_await engine::wait::nextFrame();
    }
    co_await engine::wait::nextFrame();

    if (isAdditive) {
        if (Logx::isActive()) Logx::trace("Additive LoadSceneAsync {0}", data->additiveSceneName);
        const std::shared_ptr<engine::AsyncOperation> additive =
            engine::SceneManager::loadSceneAsync(data->additiveSceneName, engine::LoadSceneMode::Additive);
        // A null operation skips the loop and counts as finished. The additive scene fills the
        // upper half: a progress of 0.5 is reported as 0.75.
        while (additive && !additive->isDone()) {
            if (callback && additive->progress() < 1.0f) callback(0.5f + additive->progress() * 0.5f);
            co_await engine::wait::nextFrame();
        }
    }

    // Real time: a change started while the game is paused must not stop here.
    co_await engine::wait::realSeconds(0.1f);
    if (callback) callback(1.0f);
}

}  // namespace KorvaneHelper
