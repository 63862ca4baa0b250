#pragma once
// The device's back key (Escape on the desktop), one "back" action at a time: it closes the top
// window of the window stack or, when none is open (and always in the lobby), hands the key to
// the current UI scene root. Screens block the key with a counted block while they animate or
// wait; the count is process-wide and outlives scene changes.
//
//   AndroidBackButton::setActiveBlock(true);    // a loading screen comes up
//   AndroidBackButton::setActiveBlock(false);   // ... and goes
//
// The service sits on an object of the first scene. What it must know of the layers above is
// given through hooks, each answering no while unset:
//
//   AndroidBackButton::setWindowBackHook([] { return ui->backWindow(); });   // the window stack
//   AndroidBackButton::setLobbyHook([] { return LobbyScene exists; });      // the lobby takes it
//   AndroidBackButton::setTutorialHook([] { return a tutorial runs; });    // the key is off

#include "foundation/MonoSingleton.h"

#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>

namespace KorvaneHelper {

class AndroidBackButton : public MonoSingleton<AndroidBackButton> {
public:
    using Hook = std::function<bool()>;

    // True adds one block, false removes one. Removing below zero logs the error
    // "Invalid block reference count {0}" and sets the count to 0.
    static void setActiveBlock(bool isActive);
    static int32_t blockReferenceCount() { return m_blockReferenceCount; }
    // True while a block is held: the back key is ignored.
    static bool isBlock() { return m_blockReferenceCount > 0; }

    // Gives the key to the window stack: true when a window took it.
    static void setWindowBackHook(Hook hook);
    // True while the current world scene is the lobby, whose UI root takes every press.
    static void setLobbyHook(Hook hook);
    // True while a tutorial runs: presses are ignored and start no re-arm pause.
    static void setTutorialHook(Hook hook);

    // The back action: nothing while blocked; in the lobby the UI root's back(); otherwise the
    // window stack's current window, or the UI root's back() when no window is open.
    void back();
    // Starts the re-arm pause: presses are ignored for 0.5 s of real time.
    void resetReady();
    bool isReady() const { return m_ready; }

protected:
    void update() override;

private:
    static void addResetHookOnce();
    static bool ask(const Hook& hook) { return hook && hook(); }
    engine::Routine coReady();

    static inline int32_t m_blockReferenceCount = 0;
    static inline Hook s_windowBack;
    static inline Hook s_lobby;
    static inline Hook s_tutorial;

    bool m_ready = true;
    engine::RoutineHandle m_coReady;
};

}  // namespace KorvaneHelper
