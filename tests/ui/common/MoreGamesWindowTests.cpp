// The more-games window (1093) over a loopback list: entries and marks, the blocks shown only
// once every icon came, this app left out, the quit form, a second opening without a fetch,
// and the featured app being this app.
#include "ui/common/UIPortraitController.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/ui/common/GameUITest.h"

#include "services/CrossAppManager.h"

#include "foundation/SystemHelper.h"

#include "engine/platform/services/DeviceBridge.h"
#include "engine/render/Texture.h"
#include "engine/storage/AppFolders.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace game_ui_tests {
namespace {

namespace fs = std::filesystem;
using CrossApp::CrossAppManager;

// The image goes out as a route body, which is a string. Building it from the iterator pair keeps
// the zero bytes inside the PNG data, where a C-string constructor would stop at the first one.
std::string png() {
    engine::Texture t(4, 4);
    t.fill({0.2f, 0.6f, 1.0f, 1.0f});
    const std::vector<uint8_t> bytes = t.encodePng();
    return std::string(bytes.begin(), bytes.end());
}

// A test first routes /f/apps, through serve() or by hand, then calls open(), and reads the
// outcome from the window, the server's request list, `device` and `opened`.
class MoreGamesWindowTest : public GameUITest {
protected:
    void SetUp() override {
        GameUITest::SetUp();
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share the path, so it is emptied before each one as well as after.
        folder = fs::temp_directory_path() / ("kart-moregames-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        engine::AppFolders::setPersistentDataFolder(folder);
        registerMoreGamesTemplates();
        auto bridge = std::make_unique<engine::RecordingDeviceBridge>();
        // Taken before the move below, which hands ownership to DeviceBridge. The pointer is only
        // good until TearDown resets the bridge.
        device = bridge.get();
        device->installed = {"com.maker.one"};
        engine::DeviceBridge::set(std::move(bridge));
        // The callback captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        KorvaneHelper::SystemHelper::platform().openUrl = [this](const std::string& url) { opened.push_back(url); };
        manager = engine::GameObject::create("CrossAppManager")->addComponent<CrossAppManager>();
        // The list and the icons are requested below this prefix: the icon name "one" becomes
        // /f/one, which is why the routes carry /f/.
        manager->UrlPrefix = server.url("/f/");
        server.route("/f/main", {.body = png()});
        server.route("/f/one", {.body = png()});
        server.route("/f/two", {.body = png()});
        // The icon of this app's own entry. A window that waited for it would not settle within
        // open()'s frame limit.
        server.route("/f/slow", {.noAnswer = true});
    }
    void TearDown() override {
        KorvaneHelper::SystemHelper::platform().openUrl = nullptr;
        engine::DeviceBridge::reset();
        engine::AppFolders::resetOverrides();
        GameUITest::TearDown();
        server.stop();
        fs::remove_all(folder);
    }
    // Publishes one featured app and three normal ones, the middle one being this app. The
    // arguments are pasted into the JSON unescaped, so they must not contain quotes or
    // backslashes. `secondIcon` replaces only the icon name of com.maker.two. Call it before
    // open(), since the list is requested when the window opens.
    void serve(const std::string& mainPackage, const std::string& secondIcon = "two") {
        server.route("/f/apps", {.body = R"({"ver": 1, "mainData": {"package": ")" + mainPackage +
                                         R"(", "title": "Featured", "desc": "Best", "icon": "main"}, "normalDatas": [
            {"package": "com.maker.one", "title": "One", "icon": "one", "newUpdate": true},
            {"package": "com.korvane.kart", "title": "Us", "icon": "slow"},
            {"package": "com.maker.two", "title": "Two", "icon": ")" + secondIcon + R"("}]})"});
    }
    // Opens the window and runs frames until it settles, at most 400. The 2 ms sleep gives the
    // server real time to answer, since frames alone advance only game time. Running out of frames
    // is not reported here, so a test that depends on the icons checks isSettled() itself. Null
    // means that nothing opened or that the window has another type.
    UIPortraitController* open(bool isQuit) {
        UIGameWindow* opened = ui->openMoreGamesWindow(isQuit);
        auto* window = dynamic_cast<UIPortraitController*>(opened);
        if (!window) return nullptr;
        for (int i = 0; i < 400 && !window->isSettled(); ++i) {
            frame(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        settle();
        return window;
    }
    // Counts requests for the list alone; icon requests have other paths and add 0.
    int listFetches() const {
        int n = 0;
        for (const auto& r : server.requests()) n += r == "/f/apps";
        return n;
    }

    testing_support::LoopbackHttpServer server;
    fs::path folder;
    engine::RecordingDeviceBridge* device = nullptr;
    CrossAppManager* manager = nullptr;
    std::vector<std::string> opened;
};

TEST_F(MoreGamesWindowTest, TheEntriesShowOnceEveryIconCameAndThisAppIsLeftOut) {
    serve("com.maker.featured");
    UIPortraitController* window = open(false);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isSettled());
    EXPECT_TRUE(window->mainRoot->activeSelf()) << "the window does not wait for this app's icon";
    EXPECT_TRUE(window->normalRoot->activeSelf());
    EXPECT_FALSE(window->noNetwork->activeSelf());
    EXPECT_EQ(window->mainTitle->text(), "Featured");
    const auto entries = window->entries();
    // Three entries were served. With this app dropped from the middle, com.maker.two moves up to
    // index 1.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->package, "com.maker.one");
    EXPECT_TRUE(entries[0]->newUpdate->activeSelf());
    EXPECT_TRUE(entries[0]->installed->activeSelf());
    EXPECT_FALSE(entries[0]->download->activeSelf());
    EXPECT_EQ(entries[1]->package, "com.maker.two");
    EXPECT_FALSE(entries[1]->newUpdate->activeSelf());
    EXPECT_TRUE(entries[1]->download->activeSelf());
    for (const auto& r : server.requests()) EXPECT_NE(r, "/f/slow") << "this app's icon is not fetched";
    // Tapping: an installed app launches, the other opens its store page.
    entries[0]->clickBtn->click();
    // Only com.maker.one is in the installed list, so it launches. The exact comparison of
    // `opened` below also shows that this first tap opened no page.
    EXPECT_EQ(device->launched, std::vector<std::string>{"com.maker.one"});
    entries[1]->clickBtn->click();
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.maker.two"});
    // The cross-app form: cross-app objects shown, quit objects hidden.
    EXPECT_TRUE(window->m_crossAppObjects[0]->activeSelf());
    EXPECT_FALSE(window->m_quitObjects[0]->activeSelf());
}

// One icon that does not come hides both blocks, even the featured one whose own icon is served.
// Settled therefore means that the waiting is over, not that everything loaded.
TEST_F(MoreGamesWindowTest, AFailedIconKeepsTheBlocksHidden) {
    serve("com.maker.featured", "../two");
    UIPortraitController* window = open(false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isSettled());
    EXPECT_FALSE(window->mainRoot->activeSelf());
    EXPECT_FALSE(window->normalRoot->activeSelf());
}

// Here the list itself fails, so there are no entries at all and the no-network object takes the
// place of the blocks.
TEST_F(MoreGamesWindowTest, NoListShowsTheNoNetworkObject) {
    server.route("/f/apps", {.status = 404});
    UIPortraitController* window = open(false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->noNetwork->activeSelf());
    EXPECT_FALSE(window->mainRoot->activeSelf());
    EXPECT_TRUE(window->entries().empty());
}

TEST_F(MoreGamesWindowTest, TheQuitFormQuitsAndASecondOpeningDoesNotFetch) {
    serve("com.maker.featured");
    UIPortraitController* first = open(false);
    ASSERT_NE(first, nullptr);
    first->onClose();
    settle();
    // Changed between the two openings, so the download mark checked below can only come from the
    // first reading; a fresh look at the device would show the app as installed.
    device->installed.push_back("com.maker.two");  // installed meanwhile
    UIPortraitController* window = open(true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(listFetches(), 1);
    const auto entries = window->entries();
    ASSERT_EQ(entries.size(), 2u) << "entries are made anew, not added";
    EXPECT_TRUE(entries[1]->download->activeSelf()) << "the first reading's marks";
    EXPECT_TRUE(window->m_quitObjects[0]->activeSelf());
    EXPECT_FALSE(window->m_crossAppObjects[0]->activeSelf());
    // Checked before the click, so that the request is known to come from the button and not from
    // opening the quit form.
    EXPECT_FALSE(engine::Application::isQuitRequested());
    window->quitButton->click();
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

// The featured package is this app's own, and it is not in the device's installed list. The tap
// must open the store page and launch nothing.
TEST_F(MoreGamesWindowTest, TheFeaturedAppBeingThisAppOpensItsStorePage) {
    serve("com.korvane.kart");
    UIPortraitController* window = open(false);
    ASSERT_NE(window, nullptr);
    window->mainBtn->click();
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.korvane.kart"});
    EXPECT_TRUE(device->launched.empty());
}

}  // namespace
}  // namespace game_ui_tests
