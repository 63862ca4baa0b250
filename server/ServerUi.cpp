/*
 * Answers UI requests by writing a trace line and doing nothing else. No window, tab or lobby
 * state is remembered between calls, so a request has no effect on what the header's inline
 * queries answer.
 */
#include "server/ServerUi.h"

#include "foundation/Logx.h"

// The callbacks are unnamed because neither is run: a caller that continues in one of them gets no
// answer from this box.
void LoggingServerUi::openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()>,
                                         std::function<void()>) {
    KorvaneHelper::Logx::trace("Server UI: OK/Cancel box \"{0}\": {1}", title, body);
}

void LoggingServerUi::openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()>) {
    KorvaneHelper::Logx::trace("Server UI: box \"{0}\": {1}", title, body);
}

void LoggingServerUi::closeUntilTargetWindow(std::string_view windowName) {
    KorvaneHelper::Logx::trace("Server UI: close windows down to {0}", windowName);
}

void LoggingServerUi::closeAllWindow() { KorvaneHelper::Logx::trace("Server UI: close all windows"); }

void LoggingServerUi::selectShopTab(eShopCategory tab, bool isFirstSetTab) {
    KorvaneHelper::Logx::trace("Server UI: shop tab {0} (first setting {1})", static_cast<int32_t>(tab), isFirstSetTab);
}

void LoggingServerUi::loadLobby(eLobbyState lobbyState, KorvaneHelper::Args args) {
    // Only the number of arguments is logged, not their contents.
    KorvaneHelper::Logx::trace("Server UI: load the lobby in state {0} ({1} arguments)", static_cast<int32_t>(lobbyState), static_cast<int32_t>(args.size()));
}

void LoggingServerUi::setLobbyState(eLobbyState lobbyState, KorvaneHelper::Args args) {
    KorvaneHelper::Logx::trace("Server UI: lobby state {0} ({1} arguments)", static_cast<int32_t>(lobbyState), static_cast<int32_t>(args.size()));
}
