#pragma once
// The platform services' options of `kart`:
//   --background          end the run with the app sent to the background (what is scheduled
//                         then stays in "notifications.json" of the data folder)
//   --list-notifications  print one line per scheduled notification and exit, without the game
//   --more-games          after the start-up, open the more-games window and print its entries
//                         (or "no network") once the list and icons have come or failed
//   --store-url URL       the update information endpoint (instead of DesktopPlatform.json's)
//   --cross-app-url URL   the more-games download endpoint (instead of the settings' UrlPrefix)
//
//   PlatformCommand run(options.platform);
//   run.start();                              // once the start-up is through
//   while (!run.isDone()) runFrame();
//   for (auto& line : run.lines()) std::cout << line << "\n";

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UIPortraitController;

struct PlatformCommandLine {
    bool background = false;
    bool listNotifications = false;
    bool moreGames = false;
    std::optional<std::string> storeUrl;
    std::optional<std::string> crossAppUrl;

    static constexpr const char* kUsage =
        "  --background  end the run with the app sent to the background (its reminders are scheduled)\n"
        "  --list-notifications  print the scheduled notifications of the data folder and exit\n"
        "  --more-games  after the start-up, open the more-games window and print its entries\n"
        "  --store-url URL  the store's update information endpoint (a local server)\n"
        "  --cross-app-url URL  the more-games download endpoint (a local server)\n";

    static bool isOption(std::string_view arg);
    static bool takesValue(std::string_view arg) { return arg == "--store-url" || arg == "--cross-app-url"; }
    // Takes the option (and its value); false after reporting a bad value.
    bool take(std::string_view arg, const char* value);
    // Whether something runs after the start-up.
    bool runsAfterStartUp() const { return background || moreGames; }
};

// Prints the schedule of the data folder's "notifications.json"; 0, or 1 when it does not read.
int listNotifications(std::ostream& out);

// Points the platform settings at --store-url (before the start-up).
void applyPlatformEndpoints(const PlatformCommandLine& options);

class PlatformCommand {
public:
    static constexpr int kAnswerBound = 20;  // seconds of real time

    explicit PlatformCommand(PlatformCommandLine options) : m_options(std::move(options)) {}

    void start();
    bool isStarted() const { return m_started; }
    bool isDone() const;
    bool isOverdue() const;
    // The entries, or "no network"; "more games: no window" when it did not open.
    std::vector<std::string> lines() const;
    // Whether the lines were printed (once a run).
    bool isReported() const { return m_reported; }
    void markReported() { m_reported = true; }

private:
    PlatformCommandLine m_options;
    bool m_started = false;
    bool m_noWindow = false;
    bool m_reported = false;
    std::chrono::steady_clock::time_point m_startedAt;
};
