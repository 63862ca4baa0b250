#pragma once
// The game's crash reporter. There is no renderer yet, so its box is a stand-in: it writes what
// the box would show to the console ("crash box: CONDITION") and, as the box's only answer,
// ends the app. With a display, a start-up failure is shown through it as well.
//
//   GameExceptionHelper::instance()->initialize(mailAddress, Crypto::empty());
//   GameExceptionHelper::instance()->show("Settings/GameSettings ...");   // the box, then quit

#include "foundation/ExceptionHelper.h"

#include <string>

class GameExceptionHelper : public KorvaneHelper::ExceptionHelper<GameExceptionHelper> {
public:
    // Asks for the box with `condition`, as an exception reported on the log does.
    void show(const std::string& condition) { logCallback(condition, {}, engine::LogType::Exception); }
    // The condition of the last box shown; empty while none was.
    const std::string& shownCondition() const { return m_shownCondition; }

protected:
    void openSendMailMsgBox(const std::string& condition, const std::string& stackTrace) override;
    void openEditorMsgBox(const std::string& condition, const std::string& stackTrace) override;

private:
    std::string m_shownCondition;
};
