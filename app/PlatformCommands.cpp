/*
 * Carries out the platform options of the command line. take fills a PlatformCommandLine; the
 * notification listing and the update endpoint are handled by free functions, while
 * PlatformCommand does the work that follows the start-up. Its start applies the options once,
 * isDone and isOverdue are then polled between frames, and lines reads the result from the live
 * window and manager, so it has to be called while they still exist.
 */
#include "app/PlatformCommands.h"

#include "ui/common/GameUIHelper.h"
#include "ui/common/UIPortraitController.h"

#include "services/CrossAppManager.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/services/HttpClient.h"
#include "engine/platform/services/LocalNotifications.h"
#include "engine/platform/services/PlatformSettings.h"

#include <ostream>

bool PlatformCommandLine::isOption(std::string_view arg) {
    return arg == "--background" || arg == "--list-notifications" || arg == "--more-games" || takesValue(arg);
}

// An argument that is no option changes nothing and also returns true; isOption tells the two
// apart.
bool PlatformCommandLine::take(std::string_view arg, const char* value) {
    if (arg == "--background") {
        background = true;
    } else if (arg == "--list-notifications") {
        listNotifications = true;
    } else if (arg == "--more-games") {
        moreGames = true;
    } else if (takesValue(arg)) {
        // A missing value goes through the same check as an empty address.
        const std::string url = value ? value : "";
        if (!engine::HttpClient::isAllowedUrl(url)) {
            engine::Log::error("kart: " + std::string(arg) + " takes an http or https address, not \"" + url + "\"");
            return false;
        }
        (arg == "--store-url" ? storeUrl : crossAppUrl) = url;
    }
    return true;
}

// The result is meant as an exit code. Ticks of the current time go to describe, and an empty
// schedule still prints a line and counts as success.
int listNotifications(std::ostream& out) {
    const std::filesystem::path file = engine::DesktopNotifications::defaultFile();
    std::string error;
    const auto entries = engine::DesktopNotifications::read(file, &error);
    if (!entries) {
        engine::Log::error("kart: " + error);
        return 1;
    }
    if (entries->empty()) out << "no notifications scheduled\n";
    for (const std::string& line : engine::DesktopNotifications::describe(*entries, engine::Clock::nowTicks())) out << line << "\n";
    return 0;
}

void applyPlatformEndpoints(const PlatformCommandLine& options) {
    if (!options.storeUrl) return;
    // The settings are copied, changed and set as a whole, so the other fields keep their values.
    engine::PlatformSettings settings = engine::PlatformSettings::instance();
    settings.updateInfoUrl = *options.storeUrl;
    engine::PlatformSettings::set(std::move(settings));
}

namespace {
// Looked up anew on each call, so no window pointer is held between frames; null when there is no
// helper or the current window is another one.
UIPortraitController* moreGamesWindow() {
    GameUIHelper* ui = GameUIHelper::getInstance();
    return ui ? ui->getCurrentWindow<UIPortraitController>() : nullptr;
}
}  // namespace

// The download address is set before the window opens, so that anything opening it starts already
// finds the new one. Going to the background comes last, after the window has been asked for.
void PlatformCommand::start() {
    m_started = true;
    m_startedAt = std::chrono::steady_clock::now();
    if (m_options.crossAppUrl && !CrossApp::CrossAppManager::isNullInstance()) {
        CrossApp::CrossAppManager::instance()->UrlPrefix = *m_options.crossAppUrl;
    }
    if (m_options.moreGames) {
        GameUIHelper* ui = GameUIHelper::getInstance();
        m_noWindow = !ui || !ui->openMoreGamesWindow(false);
    }
    if (m_options.background) {
        engine::Log::info("kart: the app goes to the background");
        engine::Runtime::instance().setApplicationPaused(true);
    }
}

// A window that failed to open, or has gone since, counts as done; otherwise the caller would wait
// for an answer that cannot come. With --background alone this is true right after start.
bool PlatformCommand::isDone() const {
    if (!m_started) return false;
    if (!m_options.moreGames || m_noWindow) return true;
    const UIPortraitController* window = moreGamesWindow();
    return !window || window->isSettled();
}

// Measured on the steady clock, so changes to the system time do not matter. Independent of
// isDone: the caller has to ask both to stop waiting on a window that never settles.
bool PlatformCommand::isOverdue() const {
    return m_started && std::chrono::steady_clock::now() - m_startedAt > std::chrono::seconds(kAnswerBound);
}

std::vector<std::string> PlatformCommand::lines() const {
    std::vector<std::string> out;
    if (!m_options.moreGames) return out;
    const UIPortraitController* window = m_noWindow ? nullptr : moreGamesWindow();
    if (!window) {
        out.push_back("more games: no window");
        return out;
    }
    // Not an early return: what has arrived so far is still listed after this line.
    if (!window->isSettled()) out.push_back("more games: not settled in time");
    const CrossApp::CrossAppManager* manager = CrossApp::CrossAppManager::isNullInstance() ? nullptr : CrossApp::CrossAppManager::instance();
    if (!manager || !manager->appData || !window->noNetwork || window->noNetwork->activeSelf()) {
        out.push_back("more games: no network");
        return out;
    }
    const CrossApp::MainData& main = manager->appData->mainData;
    // With mainRoot inactive, an entry whose own object is active is still printed as hidden.
    const bool blocks = window->mainRoot && window->mainRoot->activeSelf();
    out.push_back("featured " + main.package + " \"" + main.title + "\" " + (blocks ? "shown" : "hidden"));
    for (const CrossApp::UINormalData* entry : window->entries()) {
        // An entry the manager has no data for is kept, with an empty title and the mark
        // "download".
        const CrossApp::NormalData* app = manager->GetAppData(entry->package);
        std::string marks;
        if (app && app->newUpdate) marks += " new";
        marks += app && app->m_installed ? " installed" : " download";
        const bool shown = blocks && entry->gameObject()->activeSelf();
        out.push_back("app " + entry->package + " \"" + (app ? app->title : std::string()) + "\"" + marks + " " + (shown ? "shown" : "hidden"));
    }
    return out;
}
