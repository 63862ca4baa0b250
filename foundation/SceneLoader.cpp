/*
 * Runs a list of steps one after the other, each started by the report that ended the one before.
 * run brings up the screen, if there is one, and starts step 0; with two steps, runItem goes
 * through 0 and 1, and index 2 fades the screen in. Scene steps hand their callback to
 * SceneHelper, whose final 1 moves the list on.
 */
#include "foundation/SceneLoader.h"

#include "foundation/Logx.h"
#include "foundation/SceneHelper.h"

namespace KorvaneHelper {

void SceneLoaderLoadSceneItem::run(ProgressCallback callback) {
    if (SceneHelper* scenes = SceneHelper::instance()) scenes->load(m_loadData, std::move(callback));
}

void SceneLoaderAsyncLoadSceneItem::run(ProgressCallback callback) {
    if (SceneHelper* scenes = SceneHelper::instance()) scenes->asyncLoad(m_loadData, std::move(callback));
}

void SceneLoader::add(std::unique_ptr<SceneLoaderItem> item) {
    Logx::assert_(item != nullptr, "Invalid SceneLoader.add parameter, item is null");
    if (item) m_items.push_back(std::move(item));
}

void SceneLoader::run() {
    Logx::assert_(!m_items.empty(), "Failed SceneLoader run, m_items is empty");
    if (m_items.empty()) return;
    m_uiLoader = createUILoader();
    UISceneLoader* screen = m_uiLoader.get();
    if (!screen) {
        runItem(0);
        return;
    }
    // The fade's callback holds the loader until the screen is up.
    screen->fadeOut([self = shared_from_this()] { self->runItem(0); });
}

void SceneLoader::runItem(size_t index) {
    if (index >= m_items.size()) {
        if (UISceneLoader* screen = m_uiLoader.get()) screen->fadeIn();
        return;
    }
    if (UISceneLoader* screen = m_uiLoader.get()) screen->setTitle(m_items[index]->name());
    // The step's callback holds the loader for as long as the step may still report.
    m_items[index]->run([self = shared_from_this(), index, isDone = false](float progress) mutable {
        // Reports after the end are dropped; a second 1 would otherwise start the next step twice.
        // The flag is set before runItem so that it already holds while the next step starts.
        if (isDone) return;
        if (UISceneLoader* screen = self->m_uiLoader.get()) screen->setProgress(progress);
        if (progress >= 1.0f) {
            isDone = true;
            self->runItem(index + 1);
        }
    });
}

}  // namespace KorvaneHelper
