/*
 * Publishes the scene's UI root through a static handle and leads the UI service through the
 * root's life: canvases are bound in awake, the scene is set up in initialize, and its state is
 * dropped in Dispose. Each of these calls is skipped when no service is live.
 */
#include "foundation/UIScene.h"

#include "foundation/AndroidBackButton.h"
#include "foundation/UIHelper.h"

#include "engine/core/Runtime.h"

namespace KorvaneHelper {

void UIScene::addResetHookOnce() {
    static const bool added = [] {
        engine::Runtime::instance().addResetHook([] { s_instance.reset(); });
        return true;
    }();
    (void)added;
}

void UIScene::awake() {
    addResetHookOnce();
    s_instance = this;
    if (IUIHelper* ui = IUIHelper::current()) ui->initCanvas();
}

void UIScene::initialize() {
    if (IUIHelper* ui = IUIHelper::current()) ui->initScene();
    // Passes false for the back key: this is only the initial hiding, with no back-key block of
    // its own to release.
    setActiveBlock(false, false);
}

void UIScene::setActiveBlock(bool isBlock, bool isApplyAndroidBackButton) {
    engine::GameObject* block = m_block.get();
    // Without a block object the back key is left alone as well, which matches Dispose releasing
    // nothing in that case.
    if (!block) return;
    block->setActive(isBlock);
    if (isApplyAndroidBackButton) AndroidBackButton::setActiveBlock(isBlock);
}

void UIScene::Dispose(bool disposing) {
    if (disposing) {
        if (IUIHelper* ui = IUIHelper::current()) ui->Dispose();
        engine::GameObject* block = m_block.get();
        if (block && block->activeSelf()) AndroidBackButton::setActiveBlock(false);
    }
    Scene::Dispose(disposing);
}

}  // namespace KorvaneHelper
