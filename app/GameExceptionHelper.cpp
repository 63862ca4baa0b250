/*
 * Puts up the crash box, mails the report when the player agrees, and ends the application. The OK
 * button goes to sendMail() or, in a debug run with a server, to sendDataMail(), which measures
 * the link with mailLinkLength() and moves a large payload into a file through writeWhole(). A
 * flag shared by both buttons and CrashBoxGuard records that the box has been answered, so that
 * closing it does not quit a second time.
 */
#include "app/GameExceptionHelper.h"

#include "ui/common/GameUIHelper.h"

#include "server/GameCloudData.h"
#include "server/GameServer.h"

#include "data/DebugSettings.h"
#include "data/StringHelper.h"

#include "foundation/Mail.h"
#include "foundation/StringFormat.h"

#include "engine/core/Builder.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/AppFolders.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace {

// On the crash box: a box that goes away unanswered (the back key, any close) ends the app.
class CrashBoxGuard : public engine::Component {
public:
    // Null until openSendMailMsgBox() assigns it, just after the component is added.
    std::shared_ptr<bool> answered;

protected:
    void onDisable() override { check(); }
    void onDestroy() override { check(); }

private:
    void check() {
        // Disabling and destroying can both lead here for one box; the flag lets only the first
        // unanswered call quit.
        if (!answered || *answered) return;
        *answered = true;
        engine::Log::info("crash box: closed without an answer; the app ends");
        engine::Application::quit();
    }
};

// Writes `text` whole to `file` (a temporary file, then a rename); false on failure.
bool writeWhole(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system.
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        // The inner scope closes the stream before the file is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

}  // namespace

// Measures the text after escaping, since escaping makes a link longer than the raw report. The
// result is right only while the subject and the blank line before the data match the mail that is
// sent.
size_t GameExceptionHelper::mailLinkLength(const std::string& body, const std::string& data) const {
    const KorvaneHelper::SystemHelper::Platform& p = KorvaneHelper::SystemHelper::platform();
    const std::string subject = KorvaneHelper::StringFormat::format("{0}({1}) exception", p.productName, p.version);
    std::string fullBody = body;
    if (!data.empty()) fullBody += "\n\n" + data;
    using KorvaneHelper::Mail;
    return std::string("mailto:").size() + Mail::escapeUrl(m_mailAddress).size() + std::string("?subject=").size() +
           Mail::escapeUrl(subject).size() + std::string("&body=").size() + Mail::escapeUrl(fullBody).size();
}

std::string GameExceptionHelper::sendDataMail(const std::string& condition, const std::string& stackTrace, const std::string& payload) {
    // One stack for the measure and the mail.
    const std::string trace = checkStackTrace(stackTrace);
    const std::string body = stackTraceToString(condition, trace);
    // The limit itself is already too long: a link of 32767 bytes carries the payload, one of
    // 32768 does not. An empty payload takes this path however long the body is, as there is
    // nothing to move to a file.
    if (payload.empty() || mailLinkLength(body, payload) < kMaxMailLinkBytes) {
        sendMail(condition, trace, payload);
        return {};
    }
    // The tick count in the name keeps reports made at different moments apart.
    const std::filesystem::path file =
        engine::AppFolders::persistentDataFolder() / ("crash-save-" + std::to_string(engine::Clock::nowTicks()) + ".txt");
    std::string note;
    if (writeWhole(file, payload)) {
        note = "The save (" + std::to_string(payload.size()) + " bytes) is in " + file.string();
    } else {
        engine::Log::error("crash box: cannot write the save to " + file.string());
        note = "The save (" + std::to_string(payload.size()) + " bytes) was too large to attach and could not be written";
    }
    sendMail(condition, trace, note);
    return std::filesystem::exists(file) ? file.string() : std::string();
}

// The condition is stored and logged before a box is tried, so both happen even where the app ends
// without one.
void GameExceptionHelper::openSendMailMsgBox(const std::string& condition, const std::string& stackTrace) {
    m_shownCondition = condition;
    engine::Log::info("crash box: " + condition);
    GameUIHelper* ui = GameUIHelper::getInstance();
    KorvaneHelper::UIMsgBox* box = nullptr;
    // On the heap because the buttons are pressed after this function has returned. Each button
    // sets it before quitting, so the guard stays quiet when the box then closes.
    auto answered = std::make_shared<bool>(false);
    if (ui) {
        try {
            box = ui->openOkCancelMsgBox(
                StringHelper::get("common_information"), StringHelper::get("system_exception_msg"),
                [this, condition, stackTrace, answered] {
                    *answered = true;
                    GameServer* server = GameServer::getInstance();
                    // The save is collected when OK is pressed, not when the box opens.
                    if (DebugSettings::instance().isDebug() && server) {
                        sendDataMail(condition, stackTrace, makeGameCloudDataParser(*server).getData());
                    } else {
                        sendMail(condition, stackTrace);
                    }
                    quitApplication();
                },
                [this, answered] {
                    *answered = true;
                    quitApplication();
                });
        } catch (const std::exception& e) {
            engine::Log::error(std::string("crash box: the box did not open: ") + e.what());
            box = nullptr;
        } catch (...) {
            engine::Log::error("crash box: the box did not open");
            box = nullptr;
        }
    }
    // A missing UI and a failed opening both end here. The return also keeps the null pointer away
    // from the guard's line below.
    if (!box) {
        quitApplication();
        return;
    }
    box->gameObject()->addComponent<CrashBoxGuard>()->answered = answered;
}

void GameExceptionHelper::openEditorMsgBox(const std::string& condition, const std::string& /*stackTrace*/) {
    m_shownCondition = condition;
    engine::Log::info("crash box: " + condition);
    GameUIHelper* ui = GameUIHelper::getInstance();
    KorvaneHelper::UIMsgBox* box = nullptr;
    try {
        box = ui ? ui->openCenterMsgBox(StringHelper::get("common_information"), StringHelper::get("system_exception_msg"),
                                        [this] { quitApplication(); })
                 : nullptr;
    } catch (const std::exception& e) {
        engine::Log::error(std::string("crash box: the box did not open: ") + e.what());
    }
    // The box is null without a UI and also after a caught exception, as the assignment was then
    // never reached.
    if (!box) quitApplication();
}
