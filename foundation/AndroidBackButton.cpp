/*
 * Turns a press of Escape into a single back action. update() filters the press, starts the pause
 * that ignores further ones, then calls back(), which picks who receives it. The block count and
 * hooks are static, shared by all instances, and cleared by a runtime reset hook that the static
 * setters register on first use.
 */
#include "foundation/AndroidBackButton.h"

#include "foundation/Logx.h"
#include "foundation/UIScene.h"

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

#include <utility>

namespace KorvaneHelper {

void AndroidBackButton::addResetHookOnce() {
    static const bool added = [] {
        engine::Runtime::instance().addResetHook([] {
            m_blockReferenceCount = 0;
            s_windowBack = nullptr;
            s_lobby = nullptr;
            s_tutorial = nullptr;
        });
        return true;
    }();
    (void)added;
}

void AndroidBackButton::setActiveBlock(bool isActive) {
    addResetHookOnce();
    m_blockReferenceCount += isActive ? 1 : -1;
    if (m_blockReferenceCount < 0) {
        Logx::error("Invalid block reference count {0}", m_blockReferenceCount);
        m_blockReferenceCount = 0;
    }
}

void AndroidBackButton::setWindowBackHook(Hook hook) {
    addResetHookOnce();
    s_windowBack = std::move(hook);
}

void AndroidBackButton::setLobbyHook(Hook hook) {
    addResetHookOnce();
    s_lobby = std::move(hook);
}

void AndroidBackButton::setTutorialHook(Hook hook) {
    addResetHookOnce();
    s_tutorial = std::move(hook);
}

void AndroidBackButton::back() {
    if (isBlock()) return;
    // Asked before the window hook, so in the lobby no window gets the chance to take the press.
    if (ask(s_lobby)) {
        if (UIScene* root = UIScene::instance()) root->back();
        return;
    }
    if (ask(s_windowBack)) return;
    if (UIScene* root = UIScene::instance()) root->back();
}

void AndroidBackButton::update() {
    // A duplicate service left in a scene stays deaf: one press, one action.
    if (getInstance<AndroidBackButton>() != this) return;
    if (!m_ready || !engine::Input::getKeyDown(engine::KeyCode::Escape) || ask(s_tutorial)) return;
    // Comes before back(), so a press that a block swallows starts the pause too.
    resetReady();
    back();
}

void AndroidBackButton::resetReady() {
    m_ready = false;
    // An older pause left running would re-arm the key early: with resets at 0 s and 0.3 s, at 0.5
    // s instead of 0.8 s.
    stopRoutine(m_coReady);
    m_coReady = startRoutine(coReady());
    // An inactive object cannot run the pause; it stays ready rather than deaf for good.
    if (!m_coReady) m_ready = true;
}

engine::Routine AndroidBackButton::coReady() {
    co_await engine::wait::realSeconds(0.5f);
    m_ready = true;
    m_coReady = {};
}

}  // namespace KorvaneHelper
