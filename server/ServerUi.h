#pragma once
// What the game server asks of the UI and the scene flow, which sit above it: the message
// boxes, the window stack by window name (the name of the window's eResource value), the shop
// window's tab, the race-scene test, the lobby load and the lobby-state change. The app sets
// the real one; until the UI exists the default logs what it would show.

#include "data/eLobbyState.h"
#include "data/eShopCategory.h"

#include "foundation/Args.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ServerUi {
public:
    virtual ~ServerUi() = default;

    // The game's message box with OK and Cancel; either callback may be empty.
    virtual void openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()> okCallback,
                                    std::function<void()> cancelCallback) = 0;
    // The game's message box with one button; the callback may be empty.
    virtual void openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()> centerCallback) = 0;

    virtual bool isOpenWindow(std::string_view windowName) const = 0;
    virtual bool isCurrentWindow(std::string_view windowName) const = 0;
    virtual void closeUntilTargetWindow(std::string_view windowName) = 0;
    virtual void closeAllWindow() = 0;
    // The shop window's tab (UIShopWindow.onClickTabItem).
    virtual void selectShopTab(eShopCategory tab, bool isFirstSetTab) = 0;

    // Whether the current scene is the race scene.
    virtual bool isRaceScene() const = 0;
    // Loads the lobby asynchronously under the loading screen, starting in `lobbyState`.
    virtual void loadLobby(eLobbyState lobbyState, KorvaneHelper::Args args) = 0;
    // Switches the lobby's state machine at once (SetLobbyStateMsg without delay).
    virtual void setLobbyState(eLobbyState lobbyState, KorvaneHelper::Args args) = 0;
};

// Logs each request; answers no window open, not the race scene.
class LoggingServerUi final : public ServerUi {
public:
    void openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()> okCallback,
                            std::function<void()> cancelCallback) override;
    void openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()> centerCallback) override;
    bool isOpenWindow(std::string_view) const override { return false; }
    bool isCurrentWindow(std::string_view) const override { return false; }
    void closeUntilTargetWindow(std::string_view windowName) override;
    void closeAllWindow() override;
    void selectShopTab(eShopCategory tab, bool isFirstSetTab) override;
    bool isRaceScene() const override { return false; }
    void loadLobby(eLobbyState lobbyState, KorvaneHelper::Args args) override;
    void setLobbyState(eLobbyState lobbyState, KorvaneHelper::Args args) override;
};
