#pragma once
// The game's crash reporter. Its box is the game's OK/Cancel box (1012), "common_information" /
// "system_exception_msg": OK mails the report (with the cloud-save data in a debug run) and
// ends the app, Cancel ends the app. Where no box can be shown (no UI yet, or its template not
// registered) the report is only written to the console ("crash box: CONDITION") and the app
// ends. With a display, a start-up failure is shown through it as well.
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
