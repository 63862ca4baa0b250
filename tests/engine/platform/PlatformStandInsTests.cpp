// The desktop stand-ins of the phone's services: the notification schedule file, the
// analytics file, the platform settings, the locale text and the recording fakes' threads.
#include "engine/platform/services/Analytics.h"
#include "engine/platform/services/DeviceBridge.h"
#include "engine/platform/services/LocalNotifications.h"
#include "engine/platform/services/MainThread.h"
#include "engine/platform/services/PlatformSettings.h"

#include "tests/support/EngineTest.h"

#include "engine/core/Clock.h"
#include "engine/storage/AppFolders.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace engine_platform_tests {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty data folder, so the schedule and analytics files one test writes
// cannot be read by another. SetUp runs the engine's own set-up first and then points AppFolders
// at the folder; tests afterwards reach the files through root.
class StandInTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps parallel test processes apart and the test name keeps tests within
        // one process apart.
        root = fs::temp_directory_path() / ("kart-standins-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown can leave a folder with the same name, so it is emptied
        // before use.
        fs::remove_all(root);
        fs::create_directories(root);
        engine::AppFolders::setPersistentDataFolder(root);
    }
    void TearDown() override {
        // The override goes before the folder is deleted, so AppFolders does not go on naming a
        // folder that no longer exists.
        engine::AppFolders::resetOverrides();
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    // Reads in binary mode so that line ends are compared exactly as written.
    static std::string readAll(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path root;
};

// Two DesktopNotifications objects share nothing but the file, so what one sends or cancels must
// show up in the other through the disk.
TEST_F(StandInTest, TheNotificationScheduleLivesInItsFile) {
    // 1,800,000,000 s after the Unix epoch is 2027-01-15 08:00:00 UTC. The first notification
    // fires 86,400 s later, which gives the 2027-01-16 08:00:00 expected below.
    auto clock = std::make_shared<engine::FakeClock>(engine::kUnixEpochTicks + 1'800'000'000LL * engine::kTicksPerSecond);
    engine::Clock::setSource(clock);
    engine::DesktopNotifications n;
    EXPECT_EQ(n.defaultFile(), root / "notifications.json");
    EXPECT_TRUE(n.scheduled().empty()) << "no file: nothing scheduled";
    const int64_t now = engine::Clock::nowTicks();
    n.send({"Title", "Come back", "s", "l", now + 86400 * engine::kTicksPerSecond, std::nullopt, "channel_id"});
    // The sixth value is the repeat interval in seconds; the notification above passes nullopt
    // there and is described as "repeat none".
    n.send({"Again", "Every ten", "s", "l", now + 10 * engine::kTicksPerSecond, 10, "channel_id"});
    engine::DesktopNotifications other;  // another run reads the same file
    ASSERT_EQ(other.scheduled().size(), 2u);
    EXPECT_EQ(other.scheduled()[1].repeatIntervalSeconds, 10);
    const std::vector<std::string> lines = engine::DesktopNotifications::describe(other.scheduled(), now);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("(in 86400 s)\trepeat none\tchannel_id\tTitle\tCome back"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("repeat 10 s"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[0].substr(0, 19), "2027-01-16 08:00:00") << "fire time as local date and time";
    n.cancelAll();
    // The object was made before the cancel, so scheduled() has to look at the file again and not
    // answer from a list it kept.
    EXPECT_TRUE(other.scheduled().empty());
    for (const auto& e : fs::directory_iterator(root)) EXPECT_EQ(e.path().filename(), "notifications.json") << "no temporary file left";
    // Takes the fake clock out again, since the source is set globally and would otherwise stay at
    // the fixed time.
    engine::Clock::setSource(nullptr);
}

// Each text fails at a different depth: JSON cut short, an object where a list is expected, a list
// entry that is not an object, and a field of the wrong kind.
TEST_F(StandInTest, ADamagedScheduleFileIsReportedAndStartedAnew) {
    for (const char* text : {"{", "{\"a\": 1}", "[1]", "[{\"fireTimeTicks\": \"soon\"}]"}) {
        SCOPED_TRACE(text);
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // closed before read() opens the file. Truncating also discards the schedule that the
        // previous round's send wrote.
        std::ofstream(root / "notifications.json", std::ios::binary | std::ios::trunc) << text;
        std::string error;
        EXPECT_FALSE(engine::DesktopNotifications::read(root / "notifications.json", &error).has_value());
        EXPECT_FALSE(error.empty());
        engine::DesktopNotifications n;
        n.send({"T", "x", "", "", 0, std::nullopt, "c"});
        // A count of 1 shows that send does not give up on an unreadable file but starts from an
        // empty list.
        EXPECT_EQ(n.scheduled().size(), 1u) << "the damaged schedule is replaced";
    }
}

// Covers the three ways to log: a name alone, a name with one key and value, and a name with a
// parameter list.
TEST_F(StandInTest, TheDesktopAnalyticsWritesAJsonLinePerEvent) {
    engine::DesktopAnalytics analytics;
    analytics.logEvent("Tutorial_Loading");
    analytics.logEvent("Shop", "item", "a\"b\n");
    analytics.logEvent("Many", engine::Analytics::Parameters{{"x", "1"}, {"y", "2"}});
    // The quote and the line break in the value must come out escaped, or the second event would
    // spread over two lines. An event without parameters has no "parameters" key at all. The file
    // is read while analytics is still alive, so each line has to be written by the time logEvent
    // returns.
    EXPECT_EQ(readAll(root / "analytics.jsonl"),
              "{\"event\":\"Tutorial_Loading\"}\n"
              "{\"event\":\"Shop\",\"parameters\":{\"item\":\"a\\\"b\\n\"}}\n"
              "{\"event\":\"Many\",\"parameters\":{\"x\":\"1\",\"y\":\"2\"}}\n");
    // -1 stands for "no answer yet"; the wait below ends on the first value that is not negative.
    std::atomic<int> status{-1};
    std::atomic<bool> offMain{false};
    const std::thread::id main = std::this_thread::get_id();
    analytics.checkDependencies([&](int s) {
        // Stored before status, because the test thread stops waiting as soon as status changes
        // and then reads offMain.
        offMain = std::this_thread::get_id() != main;
        status = s;
    });
    // Waits in steps of 2 ms, up to 500 times, so a missing answer fails after about a second and
    // does not hang.
    for (int i = 0; i < 500 && status.load() < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(status.load(), 0);
    EXPECT_TRUE(offMain.load());
}

TEST_F(StandInTest, PlatformSettingsReadTheirKeysAndRefuseWrongKinds) {
    struct Case {
        // For a refused text the package and launchable columns are placeholders, as they are
        // compared only when ok is true.
        const char* text;
        bool ok;
        const char* package;
        size_t launchable;
    };
    const Case cases[] = {
        {R"({})", true, "com.korvane.kart", 0},
        {R"({"packageName": "a.b", "updateInfoUrl": "http://127.0.0.1:1/u", "launchablePackages": ["x.y", "z.w"]})", true, "a.b", 2},
        {R"({"packageName": 5})", false, "", 0},
        {R"({"launchablePackages": "x.y"})", false, "", 0},
        {R"({"launchablePackages": [1]})", false, "", 0},
        {R"([)", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh object for each case, so a package name read in one case cannot pass for the
        // default in the next.
        engine::PlatformSettings s;
        std::string error;
        EXPECT_EQ(engine::PlatformSettings::parse(c.text, s, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(s.packageName, c.package);
            EXPECT_EQ(s.launchablePackages.size(), c.launchable);
        }
    }
}

TEST_F(StandInTest, TheDesktopBridgeLaunchesOnlyListedPackagesAndAnswersOnTheMainThread) {
    // StandInTest does not hook the queue in, unlike PlatformTest, so the test does it itself; the
    // permission answer below arrives through the frame.
    engine::MainThread::install();
    engine::PlatformSettings s;
    s.launchablePackages = {"com.maker.one"};
    engine::PlatformSettings::set(s);
    engine::DesktopDeviceBridge bridge;
    EXPECT_TRUE(bridge.hasLaunchIntent("com.maker.one"));
    EXPECT_FALSE(bridge.hasLaunchIntent("com.maker.two"));
    EXPECT_NO_THROW(bridge.launch("com.maker.one"));
    // Launching an unlisted package throws, so callers are expected to ask hasLaunchIntent first.
    EXPECT_THROW(bridge.launch("com.maker.two"), std::exception);
    EXPECT_FALSE(bridge.osDescription().has_value());
    EXPECT_FALSE(bridge.sdkLevel().has_value());
    std::string answer;
    bridge.requestPermission("CameraPermission", [&answer](const std::string& a) { answer = a; });
    EXPECT_TRUE(answer.empty()) << "never inside the call";
    frame();
    EXPECT_EQ(answer, "Granted");
    // The expected text is language/region/language_region. Anything from the dot or the @ on is
    // cut, so "en_US.UTF-8@euro" gives "en/US/en_US". Without a region the middle part stays empty
    // ("fr//fr"), and "C", which names no language, falls back to US English.
    const struct {
        const char* posix;
        const char* text;
    } locales[] = {{"ms_MY.UTF-8", "ms/MY/ms_MY"}, {"hi_IN", "hi/IN/hi_IN"}, {"en_US.UTF-8@euro", "en/US/en_US"},
                   {"fr", "fr//fr"},           {"C", "en/US/en_US"},        {"", "en/US/en_US"}};
    for (const auto& l : locales) EXPECT_EQ(engine::localeTextOf(l.posix), l.text) << l.posix;
}

}  // namespace
}  // namespace engine_platform_tests
