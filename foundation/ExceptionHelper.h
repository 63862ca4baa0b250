#pragma once
// The crash reporter base. It listens to the engine's log; every message of exception
// severity (an exception nobody caught, or one reported through Logx::exception) asks the
// player, through openSendMailMsgBox, whether to send a report by mail. The game's reporter
// supplies the box and then calls sendMail and quitApplication.
//
//   class GameExceptionHelper : public KorvaneHelper::ExceptionHelper<GameExceptionHelper> {
//   protected:
//       void openSendMailMsgBox(const std::string& condition, const std::string& stackTrace) override;
//       void openEditorMsgBox(const std::string& condition, const std::string& stackTrace) override;
//   };
//   GameExceptionHelper::instance()->initialize(settings.helpMailAddress, Crypto::empty());
//
// One box at a time: from the moment the box is asked for until the reporter says it is closed
// (closeMsgBox), further exceptions open nothing, also those raised while the box opens.

#include "foundation/AES.h"
#include "foundation/Crypto.h"
#include "foundation/NonMonoSingleton.h"
#include "foundation/SystemHelper.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <string>
#include <string_view>

namespace KorvaneHelper {

template <class T>
class ExceptionHelper : public NonMonoSingleton<T> {
public:
    // Stores the report address and key pair (an empty pair sends reports plain) and
    // subscribes logCallback to the engine's log. A second call replaces both and keeps one
    // subscription.
    void initialize(std::string mailAddress, const Crypto& crypto) {
        m_mailAddress = std::move(mailAddress);
        m_crypto.set(crypto);
        if (m_logListener != 0) engine::Log::removeListener(m_logListener);
        m_logListener = engine::Log::addListener([this](const engine::LogMessage& message) {
            logCallback(message.text, message.stackTrace, message.type);
        });
    }

    // An exception-severity message asks for a report, unless a box is already up; every other
    // severity is ignored.
    void logCallback(std::string_view condition, std::string_view stackTrace, engine::LogType type) {
        if (type != engine::LogType::Exception || m_isMsgBoxOpen) return;
        m_isMsgBoxOpen = true;
        try {
            openSendMailMsgBox(std::string(condition), std::string(stackTrace));
        } catch (...) {
            m_isMsgBoxOpen = false;  // no box came up; a later exception may ask again
            throw;
        }
    }

    // Mails the report (stackTraceToString) to the report address with the subject
    // "<product name>(<version>) exception"; `data`, when given, follows the report.
    void sendMail(std::string_view condition, std::string_view stackTrace, const std::string& data = {}) {
        SystemHelper::sendExceptionMail(stackTraceToString(condition, stackTrace), m_mailAddress, data);
    }

    // "<product name>\n<version>\n\n<condition>\n<stack trace>\n\nFrom Android\n", enciphered
    // into one Base64 line when the key pair is not empty.
    std::string stackTraceToString(std::string_view condition, std::string_view stackTrace) const {
        const SystemHelper::Platform& p = SystemHelper::platform();
        std::string text;
        text += p.productName;
        text += '\n';
        text += p.version;
        text += "\n\n";
        text += condition;
        text += '\n';
        text += checkStackTrace(stackTrace);
        text += "\n\n";
        text += "From Android\n";
        if (m_crypto.isEmpty()) return text;
        return AES::Encode(text, m_crypto, true);
    }

    // The given stack trace, or the current call's when it is empty.
    std::string checkStackTrace(std::string_view stackTrace) const {
        if (!stackTrace.empty()) return std::string(stackTrace);
        return engine::Log::captureStackTrace();
    }

    // Ends the app: the frame loop stops after the current frame and the app quits.
    void quitApplication() { engine::Application::quit(); }

    // Whether a report box has been asked for and not closed since.
    bool isMsgBoxOpen() const { return m_isMsgBoxOpen; }

protected:
    ExceptionHelper() = default;
    virtual ~ExceptionHelper() {
        if (m_logListener != 0) engine::Log::removeListener(m_logListener);
    }

    // Asks the player whether to send the report; supplied by the game's reporter.
    virtual void openSendMailMsgBox(const std::string& condition, const std::string& stackTrace) = 0;
    // The same question for the editor; supplied by the game's reporter.
    virtual void openEditorMsgBox(const std::string& condition, const std::string& stackTrace) = 0;

    // The reporter's box went away without ending the app: the next exception may ask again.
    void closeMsgBox() { m_isMsgBoxOpen = false; }

    Crypto m_crypto;
    std::string m_mailAddress;

private:
    int m_logListener = 0;
    bool m_isMsgBoxOpen = false;
};

}  // namespace KorvaneHelper
