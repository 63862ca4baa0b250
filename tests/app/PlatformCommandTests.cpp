// `kart --background`, `--list-notifications`, `--more-games`, `--store-url` and
// `--cross-app-url`: each run is the built kart as a child process with its own data folder;
// the local servers are loopback servers in the test process.
#include "tests/app/ToolRun.h"
#include "tests/engine/storage/StorageTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace app_tests {
namespace {

namespace fs = std::filesystem;

using KartRun = ToolRun;

// Runs the built kart once or several times against a data folder and judges it by exit status,
// printed lines and files left behind. Runs that share a TempFolder see each other's saved state,
// which is how a schedule written by one process is read back by the next; a case that needs a
// fresh player takes a new folder. Where the game needs a server, the test first sets routes on a
// loopback server, then passes its address as an option. linesWith picks the printed lines to
// count, and png supplies icon bytes.
KartRun runKart(const std::vector<std::string>& args, const fs::path& dataHome) { return runTool("kart", args, dataHome); }

// Matches by substring and returns whole lines without their newline. A line that holds the part
// twice still counts once, so size() is a number of lines, and output without a match gives an
// empty list.
std::vector<std::string> linesWith(const std::string& out, const std::string& part) {
    std::vector<std::string> found;
    std::stringstream s(out);
    std::string line;
    while (std::getline(s, line)) {
        if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
}

// Makes a real 4 by 4 PNG to serve as an icon. The string is built from the byte range, not from a
// C string, so zero bytes inside the image do not cut it short.
std::string png() {
    engine::Texture t(4, 4);
    t.fill({0.2f, 0.6f, 1.0f, 1.0f});
    const std::vector<uint8_t> bytes = t.encodePng();
    return std::string(bytes.begin(), bytes.end());
}

TEST(PlatformCommandTest, ABackgroundRunLeavesTheDailyReminderOnce) {
    storage_test::TempFolder home;
    // Listing before anything has been scheduled fixes the starting point: the reminder found
    // further down must come from the background run.
    const KartRun none = runKart({"--list-notifications"}, home.path());
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.out.find("no notifications scheduled"), std::string::npos) << none.out;

    // The schedule has to outlive this process, since the listing that follows is a separate run
    // that shares only the data folder.
    const KartRun run = runKart({"--headless", "--background"}, home.path());
    ASSERT_EQ(run.status, 0) << run.out;
    const KartRun list = runKart({"--list-notifications"}, home.path());
    EXPECT_EQ(list.status, 0);
    const std::vector<std::string> reminders = linesWith(list.out, "Your kart is waiting! Come back and race.");
    ASSERT_EQ(reminders.size(), 1u) << list.out;
    // A day is 86400 s, but the listing runs a moment after the scheduling. If one second has
    // passed it prints 86399; up to two seconds are accepted.
    const bool aDayAhead = reminders[0].find("(in 86400 s)") != std::string::npos || reminders[0].find("(in 86399 s)") != std::string::npos ||
                           reminders[0].find("(in 86398 s)") != std::string::npos;
    EXPECT_TRUE(aDayAhead) << reminders[0];
    EXPECT_NE(reminders[0].find("repeat none\tchannel_id\tKart Racer\t"), std::string::npos) << reminders[0];
    EXPECT_TRUE(linesWith(list.out, "free card pack").empty()) << "a fresh player's free pack is available";

    // Runs in the same folder as before, so a schedule that was added to and not replaced would
    // show two reminders here.
    EXPECT_EQ(runKart({"--headless", "--background"}, home.path()).status, 0);
    EXPECT_EQ(linesWith(runKart({"--list-notifications"}, home.path()).out, "Your kart is waiting").size(), 1u)
        << "a later run's pause replaces the schedule";
}

TEST(PlatformCommandTest, MoreGamesPrintsTheLocalListsEntries) {
    testing_support::LoopbackHttpServer server;
    // The list and the icons hang off one base address: the list is at "apps" and each icon at its
    // id, so icon "one" is fetched from /files/one. The normal entries cover a usable game marked
    // as new, the game itself, a package name with a space, and an icon id that would climb out of
    // the folder, as /files/../two is /two.
    server.route("/files/apps", {.body = R"({"ver": 1, "mainData": {"package": "com.maker.featured", "title": "Featured", "desc": "d", "icon": "main"},
        "normalDatas": [{"package": "com.maker.one", "title": "One", "icon": "one", "newUpdate": true},
                        {"package": "com.korvane.kart", "title": "Us", "icon": "us"},
                        {"package": "bad package", "title": "Bad", "icon": "one"},
                        {"package": "com.maker.two", "title": "Two", "icon": "../two"}]})"});
    server.route("/files/main", {.body = png()});
    server.route("/files/one", {.body = png()});
    storage_test::TempFolder home;
    const KartRun run = runKart({"--headless", "--more-games", "--cross-app-url", server.url("/files/")}, home.path());
    EXPECT_EQ(run.status, 0) << run.out;
    // The featured entry and "One" both have icons that the server delivers, yet they are hidden
    // too: one icon that cannot be had keeps the whole list from showing.
    EXPECT_EQ(linesWith(run.out, "featured com.maker.featured \"Featured\" hidden").size(), 1u) << run.out;
    EXPECT_EQ(linesWith(run.out, "app com.maker.one \"One\" new download hidden").size(), 1u) << run.out;
    EXPECT_EQ(linesWith(run.out, "app com.maker.two \"Two\" download hidden").size(), 1u) << "its icon id is refused: " << run.out;
    EXPECT_TRUE(linesWith(run.out, "com.korvane.kart").empty()) << "this app is left out";
    EXPECT_TRUE(linesWith(run.out, "bad package").empty());
    EXPECT_TRUE(fs::is_regular_file(home.path() / "kart" / "one.png")) << "the icon is cached in the data folder";

    // Without the refused icon every entry shows.
    server.route("/files/apps", {.body = R"({"ver": 1, "mainData": {"package": "com.maker.featured", "title": "Featured", "icon": "main"},
        "normalDatas": [{"package": "com.maker.one", "title": "One", "icon": "one"}]})"});
    // A new folder keeps the list and icons cached by the first run out of this one.
    storage_test::TempFolder other;
    const KartRun shown = runKart({"--headless", "--more-games", "--cross-app-url", server.url("/files/")}, other.path());
    EXPECT_EQ(linesWith(shown.out, "featured com.maker.featured \"Featured\" shown").size(), 1u) << shown.out;
    EXPECT_EQ(linesWith(shown.out, "app com.maker.one \"One\" download shown").size(), 1u) << shown.out;
}

TEST(PlatformCommandTest, MoreGamesWithoutAListSaysNoNetwork) {
    testing_support::LoopbackHttpServer server;
    // The server is up but answers 404 for the list, which the game reports just as it does a
    // missing address, and still ends with status 0.
    server.route("/files/apps", {.status = 404});
    storage_test::TempFolder home;
    const KartRun run = runKart({"--headless", "--more-games", "--cross-app-url", server.url("/files/")}, home.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesWith(run.out, "more games: no network").size(), 1u) << run.out;
    const KartRun none = runKart({"--headless", "--more-games"}, home.path());
    EXPECT_EQ(linesWith(none.out, "more games: no network").size(), 1u) << "no download address: " << none.out;
}

TEST(PlatformCommandTest, TheStoreUrlIsAskedAtStartUp) {
    testing_support::LoopbackHttpServer server;
    // A slow answer (as on a loaded machine): headless frames wait for the transfer instead of
    // using up the frame cap.
    server.route("/update", {.body = R"({"availableVersionCode": 3, "updateAvailability": 1})", .delayMs = 1500});
    storage_test::TempFolder home;
    const KartRun run = runKart({"--headless", "--store-url", server.url("/update")}, home.path());
    EXPECT_EQ(run.status, 0) << run.out;
    // Comparing the whole request list checks two things at once: the address was asked, and it
    // was asked exactly once.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/update"});
    // Each value is tried with both address options in its own run, so a check dropped from either
    // option shows up by itself. The message names the value that got through.
    for (const char* bad : {"file:///etc/passwd", "ftp://x", ""}) {
        EXPECT_EQ(runKart({"--headless", "--store-url", bad}, home.path()).status, 1) << bad;
        EXPECT_EQ(runKart({"--headless", "--cross-app-url", bad}, home.path()).status, 1) << bad;
    }
}

}  // namespace
}  // namespace app_tests
