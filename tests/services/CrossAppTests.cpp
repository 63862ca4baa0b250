// The more-games list on a loopback server: reading it, its checks of outside input (icon ids,
// packages), the icon cache with its version, store links and launching.
#include "services/CrossAppManager.h"

#include "tests/services/ServicesTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

#include "foundation/SystemHelper.h"

#include "engine/platform/services/DeviceBridge.h"
#include "engine/render/Texture.h"
#include "engine/storage/AppFolders.h"
#include "engine/storage/MemoryPreferenceStore.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace services_tests {
namespace {

namespace fs = std::filesystem;
using CrossApp::CrossAppManager;

// Drives a CrossAppManager with a loopback server, an in-memory preference store, a recording
// device bridge and a temporary data folder standing in for the outside world. The free functions
// build PNG bodies and list JSON, the fixture serves them, and its request helpers run frames
// until a callback arrives and hand its result back. A test sets its routes before it asks for the
// list, and asks for icons after that, because the list's version decides whether a cached icon
// still counts. Many checks look at the server's request log, the files on disk and the stored
// integers, so a cache hit or a refused id shows up as a fetch or write that did not happen.
std::string pngOf(int w, int h) {
    engine::Texture t(w, h);
    t.fill({1.0f, 0.5f, 0.0f, 1.0f});
    const std::vector<uint8_t> bytes = t.encodePng();
    return std::string(bytes.begin(), bytes.end());
}

// The arguments are pasted in without JSON escaping, so they must hold no quotes or backslashes.
// `normals` is the comma-joined output of normal(), and an empty string gives an empty array.
std::string list(int ver, const std::string& normals, const std::string& mainPackage = "com.maker.featured",
                 const std::string& mainIcon = "main") {
    return R"({"ver": )" + std::to_string(ver) + R"(, "mainData": {"package": ")" + mainPackage +
           R"(", "title": "Featured", "desc": "The best", "icon": ")" + mainIcon + R"("}, "normalDatas": [)" + normals + "]}";
}

// The title is derived from the package: "com.maker.one" gets "T com.maker.one". The flag is
// written as a bare JSON boolean, not as a string.
std::string normal(const std::string& package, const std::string& icon, bool newUpdate = false) {
    return R"({"package": ")" + package + R"(", "title": "T )" + package + R"(", "icon": ")" + icon + R"(", "newUpdate": )" +
           (newUpdate ? "true" : "false") + "}";
}

// The data folder, the shared preferences, the device bridge and the URL opener are process-wide.
// SetUp replaces them and TearDown has to undo each one, or the next test would inherit them.
class CrossAppTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The process id and the test's name keep parallel runs and neighbouring tests out of each
        // other's folders.
        root = fs::temp_directory_path() / ("kart-crossapp-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, since the file checks
        // need a known start.
        fs::remove_all(root);
        // The data folder sits one level below the root, so a write that climbs out with "../"
        // lands where filesUnderRoot() can see it.
        fs::create_directories(root / "data");
        engine::AppFolders::setPersistentDataFolder(root / "data");
        engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
        auto bridge = std::make_unique<engine::RecordingDeviceBridge>();
        // The pointer is taken before ownership moves to DeviceBridge. It is good until TearDown
        // resets the bridge.
        device = bridge.get();
        engine::DeviceBridge::set(std::move(bridge));
        // The lambda captures the fixture, so TearDown must clear it before the fixture is
        // destroyed.
        KorvaneHelper::SystemHelper::platform().openUrl = [this](const std::string& url) { opened.push_back(url); };
        manager = engine::GameObject::create("CrossAppManager")->addComponent<CrossAppManager>();
        // List and icon ids are looked up below this prefix: icon "a" is fetched from /files/a and
        // the list from /files/apps.
        manager->UrlPrefix = server.url("/files/");
        // Half a second is far below the waits of the request helpers, so a route that never
        // answers ends as a failed request and not as a helper timeout.
        manager->listOptions.totalTimeoutMs = 500;
        manager->iconOptions.totalTimeoutMs = 500;
        // Each icon has its own size (4, 2 and 3 pixels), so a texture's width tells which body
        // was delivered.
        server.route("/files/main", {.body = pngOf(4, 4)});
        server.route("/files/a", {.body = pngOf(2, 2)});
        server.route("/files/b", {.body = pngOf(3, 3)});
    }
    void TearDown() override {
        KorvaneHelper::SystemHelper::platform().openUrl = nullptr;
        engine::DeviceBridge::reset();
        engine::PreferenceStore::resetShared();
        engine::AppFolders::resetOverrides();
        ServicesTest::TearDown();
        server.stop();
        fs::remove_all(root);
    }
    // An answer that never comes fails here and again in the caller, because an empty optional
    // equals neither true nor false.
    std::optional<bool> requestList() {
        std::optional<bool> got;
        manager->RequestAppData([&got](bool ok) { got = ok; });
        EXPECT_TRUE(runUntil([&got] { return got.has_value(); }));
        return got;
    }
    struct Icon {
        bool success = false;
        std::shared_ptr<engine::Texture> texture;
    };
    // Unlike requestList(), this reports no timeout itself. The caller must test the optional
    // before it reads the result, where empty means that no callback came.
    std::optional<Icon> requestIcon(const std::string& id) {
        std::optional<Icon> got;
        manager->RequestImage(id, [&got](bool ok, std::shared_ptr<engine::Texture> t) { got = Icon{ok, std::move(t)}; });
        runUntil([&got] { return got.has_value(); }, 2000);
        return got;
    }
    // Every file under the temporary root and its parent's entries named like it.
    std::set<std::string> filesUnderRoot() const {
        std::set<std::string> out;
        // Directories are listed along with files, so a stray folder changes the set too. Paths
        // are relative to the root.
        for (const auto& e : fs::recursive_directory_iterator(root)) out.insert(fs::relative(e.path(), root).string());
        return out;
    }
    int requestsOf(const std::string& path) const {
        int n = 0;
        // Adds one for each exact match of the whole path; a longer path with the same start does
        // not count.
        for (const std::string& r : server.requests()) n += r == path;
        return n;
    }

    testing_support::LoopbackHttpServer server;
    fs::path root;
    engine::RecordingDeviceBridge* device = nullptr;
    CrossAppManager* manager = nullptr;
    std::vector<std::string> opened;
};

// The installed marks are worked out while the list is read and then stay with it, as the second
// request shows.
TEST_F(CrossAppTest, AGoodListIsReadWithItsInstalledMarksAndVersion) {
    // Must be set before the request, since a later change no longer reaches the marks.
    device->installed = {"com.maker.one"};
    server.route("/files/apps", {.body = list(3, normal("com.maker.one", "a", true) + "," + normal("com.maker.two", "b"))});
    ASSERT_EQ(requestList(), true);
    ASSERT_TRUE(manager->appData);
    EXPECT_EQ(manager->appData->mainData.title, "Featured");
    ASSERT_EQ(manager->appData->normalDatas.size(), 2u);
    EXPECT_TRUE(manager->appData->normalDatas[0].m_installed);
    EXPECT_TRUE(manager->appData->normalDatas[0].newUpdate);
    EXPECT_FALSE(manager->appData->normalDatas[1].m_installed);
    // The list's own "ver" of 3 is what gets stored.
    EXPECT_EQ(engine::PreferenceStore::shared().getInt("appversion1234"), 3);
    EXPECT_TRUE(manager->recvSuccess());
    // A second opening: no fetch, the first reading's marks.
    device->installed.push_back("com.maker.two");
    ASSERT_EQ(requestList(), true);
    EXPECT_EQ(requestsOf("/files/apps"), 1);
    EXPECT_FALSE(manager->appData->normalDatas[1].m_installed);
}

// Covers an error status, no answer, too many bytes, JSON that breaks off, valid JSON of the wrong
// shape, and a bad package in the main entry.
TEST_F(CrossAppTest, AListThatDoesNotComeOrDoesNotReadIsNoList) {
    server.route("/missing", {.status = 404});
    server.route("/slow", {.noAnswer = true});
    // Ten bytes over the limit.
    server.route("/huge", {.body = std::string(CrossAppManager::kMaxListBytes + 10, ' ')});
    server.route("/invalid", {.body = "{\"ver\": 1, \"mainData\": "});
    // This parses as JSON, but "ver" is a string and the main entry is absent, so it fails on its
    // content.
    server.route("/shape", {.body = R"({"ver": "1"})"});
    // A bad package in the main entry refuses the whole list, while a bad normal entry is merely
    // dropped.
    server.route("/badmain", {.body = list(1, "", "../../etc")});
    for (const char* path : {"/missing", "/slow", "/huge", "/invalid", "/shape", "/badmain"}) {
        SCOPED_TRACE(path);
        manager->UrlPrefix = server.url("");
        manager->InfoFieldId = std::string(path).substr(1);
        // One manager serves all six paths. That works because a failure leaves no list held, and
        // a held list would answer the next request without a fetch.
        EXPECT_EQ(requestList(), false);
        EXPECT_FALSE(manager->appData);
        EXPECT_FALSE(manager->recvSuccess());
    }
    manager->UrlPrefix.clear();
    EXPECT_EQ(requestList(), false) << "no address";
}

TEST_F(CrossAppTest, BadPackagesAreLeftOutAndStoreLinksEscapeThePackage) {
    // Two characters plus 254 make 256, one more than the longest name accepted below (2 + 253 =
    // 255).
    const std::string longName = "a." + std::string(254, 'b');
    // Of six entries four are bad: one with "&" and "=", which would add a second id to a store
    // link, one without a dot, one with an empty part between dots, and one too long. The list
    // still succeeds and keeps the other two in order.
    server.route("/files/apps",
                 {.body = list(1, normal("com.maker.one", "a") + "," + normal("x&id=evil.app", "a") + "," + normal("nodots", "a") + "," +
                                      normal("com..two", "a") + "," + normal(longName, "a") + "," + normal("com.maker.two", "a"))});
    ASSERT_EQ(requestList(), true);
    std::vector<std::string> kept;
    for (const auto& n : manager->appData->normalDatas) kept.push_back(n.package);
    EXPECT_EQ(kept, (std::vector<std::string>{"com.maker.one", "com.maker.two"}));
    EXPECT_TRUE(loggedContaining(engine::LogType::Error, "x&id=evil.app"));
    // storeUrl() escapes whatever it is given, even text that isValidPackage() would refuse: "&"
    // becomes %26, "=" becomes %3D and the space %20.
    EXPECT_EQ(CrossAppManager::storeUrl("a&b=c d"), "market://details?id=a%26b%3Dc%20d");
    EXPECT_TRUE(CrossAppManager::isValidPackage("com.maker_2.App9"));
    EXPECT_TRUE(CrossAppManager::isValidPackage("a." + std::string(253, 'b')));
    EXPECT_FALSE(CrossAppManager::isValidPackage(longName));
}

TEST_F(CrossAppTest, UntrustedIconIdsFetchAndWriteNothing) {
    server.route("/files/apps", {.body = list(1, normal("com.maker.one", "a"))});
    ASSERT_EQ(requestList(), true);
    // The snapshots come after the list request, so the icon calls alone lie between them and the
    // later comparison.
    const std::set<std::string> before = filesUnderRoot();
    const std::set<fs::path> parentBefore = [&] {
        std::set<fs::path> s;
        for (const auto& e : fs::directory_iterator(root.parent_path())) s.insert(e.path());
        return s;
    }();
    const size_t requestsBefore = server.requests().size();
    // The ids try path separators, encoded and plain dots, the empty id, a space, an extension,
    // and 65 characters, one over the limit.
    for (const std::string& id : std::vector<std::string>{"../x", "a/b", "%2e%2e", "", std::string(65, 'a'), "a b", "a.png", "..", "x\\y"}) {
        SCOPED_TRACE(id);
        const std::optional<Icon> got = requestIcon(id);
        ASSERT_TRUE(got.has_value()) << "an invalid id answers at once as a failure";
        EXPECT_FALSE(got->success);
        // SaveImage() has to check the id itself, because it can be called without going through
        // RequestImage().
        EXPECT_FALSE(manager->SaveImage(id, engine::Texture(1, 1)));
    }
    EXPECT_EQ(server.requests().size(), requestsBefore);
    EXPECT_EQ(filesUnderRoot(), before);
    std::set<fs::path> parentAfter;
    for (const auto& e : fs::directory_iterator(root.parent_path())) parentAfter.insert(e.path());
    EXPECT_EQ(parentAfter, parentBefore) << "nothing written beside the data folder";
    // Getting the fallback of -1 back shows that no version was stored under this id.
    EXPECT_EQ(engine::PreferenceStore::shared().getInt("ca_icon_../x", -1), -1);
    // 64 characters is the longest id tried that passes.
    EXPECT_TRUE(CrossAppManager::isValidFileId(std::string(64, 'a')));
}

// An icon is stored as a PNG together with the list version it was fetched under. It is served
// from disk while that version matches the list's.
TEST_F(CrossAppTest, IconsAreCachedByListVersionAndDownloadedOnceMore) {
    server.route("/files/apps", {.body = list(1, normal("com.maker.one", "a"))});
    ASSERT_EQ(requestList(), true);
    std::optional<Icon> got = requestIcon("a");
    ASSERT_TRUE(got && got->success);
    EXPECT_EQ(got->texture->width(), 2);
    EXPECT_TRUE(fs::is_regular_file(root / "data" / "a.png"));
    EXPECT_EQ(engine::PreferenceStore::shared().getInt("ca_icon_a"), 1);
    got = requestIcon("a");
    ASSERT_TRUE(got && got->success);
    EXPECT_EQ(requestsOf("/files/a"), 1) << "served from the cache";

    // A list with a higher version: one download, then the cache again.
    manager->SetRawJson(list(2, normal("com.maker.one", "a")));
    // The new body is 5 pixels wide instead of 2, so the width checked below proves that the old
    // file was not used.
    server.route("/files/a", {.body = pngOf(5, 5)});
    got = requestIcon("a");
    ASSERT_TRUE(got && got->success);
    EXPECT_EQ(got->texture->width(), 5);
    // The stored version was 1 and the list now says 2, hence the second fetch; afterwards 2 is
    // stored and the next request stays local.
    EXPECT_EQ(requestsOf("/files/a"), 2);
    EXPECT_EQ(engine::PreferenceStore::shared().getInt("ca_icon_a"), 2);
    requestIcon("a");
    EXPECT_EQ(requestsOf("/files/a"), 2);
    for (const auto& e : fs::directory_iterator(root / "data")) EXPECT_EQ(e.path().extension(), ".png") << "no temporary file left";
}

TEST_F(CrossAppTest, ADamagedCachedIconIsFetchedAgainOnce) {
    server.route("/files/apps", {.body = list(1, normal("com.maker.one", "a"))});
    ASSERT_EQ(requestList(), true);
    ASSERT_TRUE(requestIcon("a")->success);
    // The stored version still matches the list, so the damage can only be noticed when the file
    // is decoded.
    std::ofstream(root / "data" / "a.png", std::ios::binary | std::ios::trunc) << "not a png";
    std::optional<Icon> got = requestIcon("a");
    ASSERT_TRUE(got && got->success);
    // One fetch filled the cache and one replaced the damaged file.
    EXPECT_EQ(requestsOf("/files/a"), 2);
    EXPECT_TRUE(engine::Texture::loadPng(root / "data" / "a.png") != nullptr) << "the cache holds the new icon";
    // The server's icon is damaged too: one failure, no loop.
    std::ofstream(root / "data" / "a.png", std::ios::binary | std::ios::trunc) << "not a png";
    server.route("/files/a", {.body = "still not a png"});
    got = requestIcon("a");
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->success);
    // Two earlier fetches plus a single new one: a download that does not decode is not tried
    // again.
    EXPECT_EQ(requestsOf("/files/a"), 3);
}

TEST_F(CrossAppTest, IconFailuresAndAStoppedRequest) {
    server.route("/files/apps", {.body = list(1, normal("com.maker.one", "gone"))});
    server.route("/files/gone", {.status = 404});
    server.route("/files/slow", {.noAnswer = true});
    ASSERT_EQ(requestList(), true);
    std::optional<Icon> got = requestIcon("gone");
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->success);
    bool called = false;
    // The route never answers, so the request is still open when it is stopped.
    manager->RequestImage("slow", [&called](bool, std::shared_ptr<engine::Texture>) { called = true; });
    manager->stopRequestData();
    // Gives a callback that slipped through some frames in which to show itself.
    frames(5);
    EXPECT_FALSE(called) << "a stopped download never calls back";
}

TEST_F(CrossAppTest, StartingAnAppLaunchesItOrOpensItsStorePage) {
    device->installed = {"com.maker.one"};
    server.route("/files/apps", {.body = list(1, normal("com.maker.one", "a") + "," + normal("com.maker.two", "b"))});
    ASSERT_EQ(requestList(), true);
    bool installed = false;
    // The second argument is an output: it is set to whether the app was found installed.
    manager->StartApp("com.maker.one", installed);
    EXPECT_TRUE(installed);
    EXPECT_EQ(device->launched, std::vector<std::string>{"com.maker.one"});
    manager->StartApp("com.maker.two", installed);
    EXPECT_FALSE(installed);
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.maker.two"});
    // A package outside the list is neither launched nor sent to the store, so the count of opened
    // links stays at one.
    manager->StartApp("com.unlisted.app", installed);
    EXPECT_FALSE(installed) << "no launch intent: logged only";
    EXPECT_EQ(opened.size(), 1u);
}

// A Local build reads its list from m_localAppData, while a NetworkTest build answers from
// whatever SetRawJson() gave it.
TEST_F(CrossAppTest, LocalAndTestBuildsReadWithoutFetching) {
    manager->buildType(CrossAppManager::BuildType::Local);
    manager->m_localAppData = list(4, normal("com.maker.one", "a"));
    ASSERT_EQ(requestList(), true);
    EXPECT_EQ(manager->appData->ver, 4);
    EXPECT_TRUE(server.requests().empty());
    CrossAppManager* other = engine::GameObject::create("Other")->addComponent<CrossAppManager>();
    other->buildType(CrossAppManager::BuildType::NetworkTest);
    std::optional<bool> got;
    other->RequestAppData([&got](bool ok) { got = ok; });
    // No frames run between the call and this check, so the answer must come inside
    // RequestAppData().
    EXPECT_EQ(got, false) << "no list held";
    // The text that one manager returns from GetRawJson() must be readable by another.
    ASSERT_TRUE(other->SetRawJson(manager->GetRawJson()));
    other->RequestAppData([&got](bool ok) { got = ok; });
    EXPECT_EQ(got, true);
    EXPECT_FALSE(other->SetRawJson("[1, 2"));
    EXPECT_EQ(other->appData->ver, 4) << "a bad text leaves the list";
}

}  // namespace
}  // namespace services_tests
