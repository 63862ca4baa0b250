#pragma once
// The game's crash reporter. Its box is the game's OK/Cancel box (1012), "common_information" /
// "system_exception_msg": OK mails the report (with the cloud-save data in a debug run) and
// ends the app, Cancel ends the app, and so does a box that goes without an answer (the back
// key, or any other close). Where no box can be shown (no UI yet, its template not registered,
// or opening it fails) the report is only written to the console ("crash box: CONDITION") and
// the app ends. With a display, a start-up failure is shown through it as well.
//
// The debug run's save goes in the mail only while the mail link stays under kMaxMailLinkBytes
// (a large save escaped runs to hundreds of KiB, past what a link handler takes as one
// argument); otherwise it is written whole to "crash-save-<ticks>.txt" in the persistent data
// folder and the mail names that file.
//
//   GameExceptionHelper::instance()->initialize(mailAddress, Crypto::empty());
//   GameExceptionHelper::instance()->show("Settings/GameSettings ...");   // the box, then quit

#include "foundation/ExceptionHelper.h"

#include <cstddef>
#include <string>

class GameExceptionHelper : public KorvaneHelper::ExceptionHelper<GameExceptionHelper> {
public:
    static constexpr size_t kMaxMailLinkBytes = 32 * 1024;

    // Asks for the box with `condition`, as an exception reported on the log does.
    void show(const std::string& condition) { logCallback(condition, {}, engine::LogType::Exception); }
    // The condition of the last box shown; empty while none was.
    const std::string& shownCondition() const { return m_shownCondition; }

    // Mails the report with `payload` (attached, or written to a file when the link would be
    // too long). The file written, or empty.
    std::string sendDataMail(const std::string& condition, const std::string& stackTrace, const std::string& payload);
    // The length of the mail link of a report with that body and data.
    size_t mailLinkLength(const std::string& body, const std::string& data) const;

protected:
    void openSendMailMsgBox(const std::string& condition, const std::string& stackTrace) override;
    void openEditorMsgBox(const std::string& condition, const std::string& stackTrace) override;

private:
    std::string m_shownCondition;
};
