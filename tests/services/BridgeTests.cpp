// The Android bridges: the API level text, version comparison, the locale step, and the store's
// update check with its box (fake and desktop stand-in on a loopback server).
#include "services/AndroidAppUpdateHelper.h"
#include "services/AndroidHelper.h"
#include "services/LocalePlugin.h"
#include "services/ServicesUi.h"

#include "tests/services/ServicesTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

#include "foundation/Debugx.h"
#include "foundation/SystemHelper.h"

#include "engine/platform/services/DeviceBridge.h"
#include "engine/platform/services/StoreUpdate.h"
#include "engine/storage/MemoryPreferenceStore.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace services_tests {
namespace {

using KorvaneHelper::eLanguage;

// A services UI that records the boxes and answers as told.
class ScriptedUi : public ServicesUi {
public:
    std::vector<std::string> boxes;
    // The callbacks of the last box. A test presses a button by calling one of them, so nothing is
    // answered until it does.
    std::function<void()> ok, cancel;
    bool canShow = true;
    bool openOkCancelMsgBox(const std::string&, const std::string& body, std::function<void()> okCb, std::function<void()> cancelCb) override {
        // Refuses before anything is stored: the box is not counted and the callbacks are dropped,
        // so the caller has to act on the false.
        if (!canShow) return false;
        boxes.push_back(body);
        ok = std::move(okCb);
        cancel = std::move(cancelCb);
        return true;
    }
    // Goes into the same list as the other boxes, ignores canShow and drops its callback.
    bool openCenterMsgBox(const std::string&, const std::string& body, std::function<void()>) override {
        boxes.push_back(body);
        return true;
    }
};

TEST(ApiLevel, ReadsTheDigitsOfTheThreeCharactersAfterTheFirstDash) {
    struct Case {
        const char* os;
        int32_t level;
    };
    // Reading takes three characters after the first dash and stops at the first non-digit. "API-9
    // (GRH78)" gives "9 (" and so 9, "API-1234" is cut to 123, "API-x12" stops at once and gives
    // 0, and "a-b-33" reads "b-3" after its first dash, also 0.
    const Case cases[] = {
        {"Android OS 13 / API-33 (TQ1A/1234)", 33}, {"Android OS 9 / API-28 (PPR1)", 28}, {"Android OS 2.3 / API-9 (GRH78)", 9},
        {"API-", 0}, {"no dash here", 0}, {"", 0}, {"API-x12", 0}, {"API-1234", 123}, {"a-b-33", 0}, {"-7", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(AndroidHelper::apiLevelOf(c.os), c.level) << c.os;
}

TEST(CompareVersions, FollowsTheBetaAndPieceRules) {
    struct Case {
        const char* a;
        const char* b;
        int32_t expected;
    };
    // Pieces compare as numbers, so 1.10 is above 1.9, and missing pieces count as 0. A beta comes
    // before its release, and beta3 before beta10. A piece that is no 32-bit number counts as 0,
    // which makes 1.x and 1.99999999999 both equal to 1.0.
    const Case cases[] = {
        {"1.2", "1.2.0", 0},         {"1.10", "1.9", 1},           {"1.2-beta3", "1.2", -1},      {"1.2-beta3", "1.2-beta10", -1},
        {"1.2", "1.2-beta3", 1},     {"1.2.0.1", "1.2", 1},        {"1", "1.0.0.0.0", 0},         {"1.x", "1.0", 0},
        {"1.x", "1.1", -1},          {"1.99999999999", "1.0", 0},  {"2.0", "10.0", -1},           {"1.2-betax", "1.2-beta0", 0},
        {"same", "same", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IosHelper::CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // The swapped pair must give the opposite sign, which catches a rule applied to one side
        // only.
        EXPECT_EQ(IosHelper::CompareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

class BridgeTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Preferences live in memory, so a version code remembered by one test is not found by the
        // next or left on the machine.
        engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
        auto bridge = std::make_unique<engine::RecordingDeviceBridge>();
        // Kept before the move; the bridge belongs to engine::DeviceBridge, and this pointer only
        // sets answers and reads calls.
        device = bridge.get();
        engine::DeviceBridge::set(std::move(bridge));
        auto ui = std::make_unique<ScriptedUi>();
        boxes = ui.get();
        ServicesUi::set(std::move(ui));
        // Records the address instead of opening a browser. The lambda captures this fixture, so
        // TearDown has to remove it before the fixture goes.
        KorvaneHelper::SystemHelper::platform().openUrl = [this](const std::string& url) { opened.push_back(url); };
        KorvaneHelper::SystemHelper::platform().isInternetReachable = nullptr;
    }
    // Undoes each global replaced in SetUp or by a test before the base fixture is torn down. The
    // update store is reset here too, although only the derived fixture sets one.
    void TearDown() override {
        KorvaneHelper::SystemHelper::platform().openUrl = nullptr;
        KorvaneHelper::SystemHelper::platform().isInternetReachable = nullptr;
        ServicesUi::reset();
        engine::DeviceBridge::reset();
        engine::StoreUpdate::reset();
        engine::PreferenceStore::resetShared();
        // A static flag that the desktop locale test switches on; left set, it would let the debug
        // language win in later tests.
        KorvaneHelper::Debugx::isActive = false;
        ServicesTest::TearDown();
    }
    // Makes a new object on each call. The component belongs to that object, so the caller must
    // not delete the returned pointer.
    LocalePlugin* plugin(std::vector<eLanguage> valid) {
        auto* p = engine::GameObject::create("World")->addComponent<LocalePlugin>();
        p->m_validLanguages = std::move(valid);
        return p;
    }

    engine::RecordingDeviceBridge* device = nullptr;
    ScriptedUi* boxes = nullptr;
    std::vector<std::string> opened;
};

TEST_F(BridgeTest, TheLocaleAnswerGivesTheLanguage) {
    const std::vector<eLanguage> valid{eLanguage::En, eLanguage::Kr, eLanguage::My, eLanguage::Hi};
    struct Case {
        const char* text;
        std::vector<eLanguage> valid;
        eLanguage device;
        eLanguage expected;
    };
    // A three-part answer for Hindi or Malay gives that language if the list has it. Otherwise the
    // device language is taken if listed, and English if not. With only English listed,
    // "ms/MY/ms_MY" on a Korean device fails both steps and ends at En; an empty list ends at En
    // as well.
    const std::vector<Case> cases = {
        {"hi/IN/hi_IN", valid, eLanguage::Kr, eLanguage::Hi},
        {"ms/MY/ms_MY", valid, eLanguage::Kr, eLanguage::My},
        {"ms/MY/ms_MY", {eLanguage::En}, eLanguage::Kr, eLanguage::En},
        {"en/US/en_US", valid, eLanguage::Kr, eLanguage::Kr},
        {"en/US/en_US", valid, eLanguage::Jp, eLanguage::En},  // a device language outside the list
        {"ms/MY", valid, eLanguage::Kr, eLanguage::Kr},        // two parts: the device's
        {"hi", valid, eLanguage::Kr, eLanguage::Kr},
        {"", valid, eLanguage::Kr, eLanguage::Kr},
        {"hi/IN/hi_IN", {}, eLanguage::Kr, eLanguage::En},
        {"ms/MY/ms_MY", {}, eLanguage::Kr, eLanguage::En},
        {"", {}, eLanguage::Kr, eLanguage::En},
    };
    for (const Case& c : cases) EXPECT_EQ(LocalePlugin::languageOf(c.text, c.valid, c.device), c.expected) << c.text;
}

TEST_F(BridgeTest, TheLocaleStepAsksThePluginAndCallsBackOnceAnswered) {
    device->languageAnswer = "ms/MY/ms_MY";
    device->countryAnswer = "MY";  // not three parts: reported only
    LocalePlugin* p = plugin({eLanguage::En, eLanguage::My});
    // Starts from a language that is neither the expected one nor the debug one, so the final My
    // can only come from the plugin's answer.
    KorvaneHelper::LanguageHelper::language = eLanguage::Kr;
    bool done = false;
    p->initialize(eLanguage::Jp, [&done] { done = true; });
    // The country is asked for before the language. Its one-part answer is logged as an error but
    // does not hold up the step.
    EXPECT_EQ(device->calls, (std::vector<std::string>{"getCountry", "getLanguage"}));
    EXPECT_FALSE(done) << "the plugin answers on a later frame";
    frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(KorvaneHelper::LanguageHelper::language, eLanguage::My);
    EXPECT_TRUE(loggedContaining(engine::LogType::Error, "Invalid locale country MY"));
}

TEST_F(BridgeTest, TheDesktopLocalePluginFollowsThePosixLocaleOrTheDebugLanguage) {
    // Replaces and so destroys the recording bridge; the device pointer must not be used in the
    // rest of this test.
    engine::DeviceBridge::set(std::make_unique<engine::DesktopDeviceBridge>());
    const char* kept = std::getenv("LC_ALL");
    // Copied because setenv may change or free the storage that getenv's pointer refers to.
    const std::string keptValue = kept ? kept : "";
    struct Case {
        const char* locale;
        bool debug;
        eLanguage expected;
    };
    const Case cases[] = {
        {"ms_MY.UTF-8", false, eLanguage::My},
        {"ko_KR.UTF-8", false, eLanguage::Kr},
        {"de_DE.UTF-8", false, eLanguage::En},  // German is not in this scene's list
        {"ms_MY.UTF-8", true, eLanguage::Kr},   // the debug language wins on the desktop
    };
    // The checks in this loop are non-fatal on purpose of order: a fatal one would leave the test
    // before LC_ALL is put back below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ::setenv("LC_ALL", c.locale, 1);
        KorvaneHelper::Debugx::isActive = c.debug;
        LocalePlugin* p = plugin({eLanguage::En, eLanguage::Kr, eLanguage::My});
        bool done = false;
        p->initialize(eLanguage::Kr, [&done] { done = true; });
        frames(1);
        EXPECT_TRUE(done);
        EXPECT_EQ(KorvaneHelper::LanguageHelper::language, c.expected);
    }
    // The encoding after the dot is cut and the rest becomes language, country and both joined,
    // the three parts languageOf() needs. The plain "C" locale has no country and stands for US
    // English.
    EXPECT_EQ(engine::localeTextOf("ms_MY.UTF-8"), "ms/MY/ms_MY");
    EXPECT_EQ(engine::localeTextOf("C"), "en/US/en_US");
    // A variable that was not set before is removed, not set to an empty text, so later tests see
    // the same environment as before.
    if (kept) {
        ::setenv("LC_ALL", keptValue.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
}

// ---- the update check ----

class UpdateCheckTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        auto store = std::make_unique<engine::RecordingStoreUpdate>();
        // The local variable hides the member of the same name, hence this->. The pointer is taken
        // before the next line moves the recorder away.
        this->store = store.get();
        engine::StoreUpdate::set(std::move(store));
        // The component the check runs on; once its object is destroyed, the check must no longer
        // call back.
        host = engine::GameObject::create("Host")->addComponent<LocalePlugin>();
    }
    // Runs the check; how many times notUpdateCallback ran after `frameCount` frames.
    int check(int frameCount = 2) {
        // Counts one check at a time. A button pressed after check() returns still adds to the
        // member, which is why tests read notUpdated again later.
        notUpdated = 0;
        GameAndroidAppUpdateHelper::check(host, [this] { ++notUpdated; });
        frames(frameCount);
        return notUpdated;
    }
    // A request that succeeded, with no error text. In these tests availability 2 means an update
    // can be installed and 1 that there is none.
    void answer(int32_t code, int32_t availability) { store->answer = {true, engine::AppUpdateInfo{code, availability}, {}}; }

    engine::RecordingStoreUpdate* store = nullptr;
    LocalePlugin* host = nullptr;
    int notUpdated = 0;
};

TEST_F(UpdateCheckTest, OfflineOrAFailedRequestGoesOnAtOnce) {
    KorvaneHelper::SystemHelper::platform().isInternetReachable = [] { return false; };
    // With zero frames run, the callback must have come inside the call itself, and the store must
    // not have been asked.
    EXPECT_EQ(check(0), 1);
    EXPECT_EQ(store->requests, 0);
    KorvaneHelper::SystemHelper::platform().isInternetReachable = nullptr;
    store->answer = {false, std::nullopt, "no network"};
    EXPECT_EQ(check(), 1);
    // Success without any info is a third case, apart from offline and failed: it is logged, and
    // the game still goes on.
    store->answer = {true, std::nullopt, {}};
    EXPECT_EQ(check(), 1);
    EXPECT_TRUE(loggedContaining(engine::LogType::Info, "appUpdateInfoResult is null"));
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(UpdateCheckTest, ANewCodeShowsTheBoxOnceAndACodeNotAvailableIsCheckedToo) {
    answer(57, 2);
    // Zero because the box is open and the game waits for a button.
    EXPECT_EQ(check(), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    // The key ends in the version code, so each code is remembered on its own and a later one
    // starts unseen.
    EXPECT_EQ(engine::PreferenceStore::shared().getInt("com.korvane.kart_VersionCode57"), 1);
    EXPECT_FALSE(engine::PreferenceStore::shared().hasUnsavedChanges()) << "the checked code is saved at once";
    boxes->cancel();
    EXPECT_EQ(notUpdated, 1) << "Cancel goes on";

    EXPECT_EQ(check(), 1) << "the same code again: no box";
    EXPECT_TRUE(loggedContaining(engine::LogType::Info, "isAlreadyChecked versionCode 57"));
    EXPECT_EQ(boxes->boxes.size(), 1u);

    answer(58, 2);
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(boxes->boxes.size(), 2u) << "a later code shows the box again";
    boxes->cancel();

    // Code 59 is remembered although no update was available and no box appeared. When the same
    // code becomes available on the next lines it counts as already checked, so the number of
    // boxes stays at 2.
    answer(59, 1);
    EXPECT_EQ(check(), 1) << "not available";
    answer(59, 2);
    EXPECT_EQ(check(), 1) << "the code was looked at when it was not available";
    EXPECT_EQ(boxes->boxes.size(), 2u);
}

TEST_F(UpdateCheckTest, OkOpensTheStorePageAndTheNextResumeGoesOnOnce) {
    answer(60, 2);
    check();
    ASSERT_TRUE(boxes->ok);
    // OK opens the page but does not go on: the callback waits for the player to come back from
    // the store.
    boxes->ok();
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.korvane.kart"});
    EXPECT_EQ(notUpdated, 0);
    engine::Runtime::instance().setApplicationPaused(true);
    frames(1);
    EXPECT_EQ(notUpdated, 0) << "going to the store pauses the app";
    // The callback runs within the resume itself, with no frame in between.
    engine::Runtime::instance().setApplicationPaused(false);
    EXPECT_EQ(notUpdated, 1);
    frames(1);
    // A second pause and resume checks that the listener was removed after its first use.
    engine::Runtime::instance().setApplicationPaused(true);
    engine::Runtime::instance().setApplicationPaused(false);
    EXPECT_EQ(notUpdated, 1) << "once";
}

TEST_F(UpdateCheckTest, ABoxThatCannotShowGoesOn) {
    // A refused box will never be answered, so the check has to go on by itself or the game would
    // wait forever.
    boxes->canShow = false;
    answer(61, 2);
    EXPECT_EQ(check(), 1);
}

TEST_F(UpdateCheckTest, AHostGoneBeforeTheAnswerHearsNothing) {
    answer(62, 2);
    // Calls the helper directly because check() would run frames, and the host has to be destroyed
    // before the answer arrives.
    GameAndroidAppUpdateHelper::check(host, [this] { ++notUpdated; });
    engine::destroyImmediate(host->gameObject());
    frames(2);
    EXPECT_EQ(notUpdated, 0);
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(UpdateCheckTest, TheDesktopStandInReadsItsEndpoint) {
    testing_support::LoopbackHttpServer server;
    server.route("/available", {.body = R"({"availableVersionCode": 70, "updateAvailability": 2})"});
    server.route("/none", {.body = R"({"availableVersionCode": 71, "updateAvailability": 1})"});
    server.route("/missing", {.status = 404});
    server.route("/slow", {.noAnswer = true});
    server.route("/huge", {.body = std::string(200 * 1024, ' ')});
    // Cut off before the closing brace, so the text cannot be parsed at all; the next one parses
    // but holds 70.5 where a whole number is needed.
    server.route("/malformed", {.body = R"({"availableVersionCode": "70")"});
    server.route("/wrong", {.body = R"({"availableVersionCode": 70.5, "updateAvailability": 2})"});
    struct Case {
        const char* path;
        bool success;
        int32_t code;
    };
    const Case cases[] = {
        {"/available", true, 70}, {"/none", true, 71}, {"/missing", false, 0}, {"/slow", false, 0},
        {"/huge", false, 0},      {"/malformed", false, 0}, {"/wrong", false, 0}, {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "no endpoint");
        engine::HttpOptions options = engine::DesktopStoreUpdate::defaultOptions();
        // Bounds the route that never answers, so that case ends after half a second.
        options.totalTimeoutMs = 500;
        engine::DesktopStoreUpdate update(c.path ? std::optional<std::string>(server.url(c.path)) : std::optional<std::string>(""), options);
        std::optional<engine::StoreUpdateResult> result;
        // Captures result by reference, so result has to outlive the request; both last until the
        // end of the pass.
        update.requestUpdateInfo([&result](const engine::StoreUpdateResult& r) { result = r; });
        // Fatal, because the lines below read the optional and it is empty until the answer has
        // come.
        ASSERT_TRUE(runUntil([&result] { return result.has_value(); }));
        EXPECT_EQ(result->success, c.success) << result->error;
        if (c.success) {
            EXPECT_EQ(result->info->availableVersionCode, c.code);
        } else {
            // A failure has to say why, whichever way the request failed.
            EXPECT_FALSE(result->error.empty());
        }
    }
}

TEST_F(BridgeTest, ThePermissionPluginAnswersThroughItsObject) {
    for (const char* answer : {"Granted", "Denied", "Other"}) {
        device->permissionAnswer = answer;
        // Starts empty so that a missing answer can be told from a refusal.
        std::optional<bool> granted;
        AndroidPermissions::check([&granted](bool g) { granted = g; });
        // The object exists while the request is open and must be gone after the answer; otherwise
        // the next pass would find the old one here.
        EXPECT_NE(engine::GameObject::find("AndroidPermissions"), nullptr);
        frames(2);
        ASSERT_TRUE(granted.has_value()) << answer;
        // Only the exact text "Granted" counts as consent; an unknown answer is treated like a
        // denial.
        EXPECT_EQ(*granted, std::string(answer) == "Granted");
        EXPECT_EQ(engine::GameObject::find("AndroidPermissions"), nullptr) << "the object goes";
    }
}

TEST_F(BridgeTest, AppInstalledAndSdkLevelAskTheBridge) {
    device->installed = {"com.example.other"};
    EXPECT_TRUE(AndroidHelper::isAppInstalled("com.example.other"));
    EXPECT_FALSE(AndroidHelper::isAppInstalled("com.example.none"));
    // From here on the installed-app query throws. The helper must log it and answer false, even
    // for the app that was found a moment ago.
    device->throwOnQuery = true;
    EXPECT_FALSE(AndroidHelper::isAppInstalled("com.example.other"));
    EXPECT_TRUE(loggedContaining(engine::LogType::Error, "exception bridge failure"));
    // No level has been set on the recorder yet, and 0 is below 33, the API level of Android 13.
    EXPECT_EQ(AndroidVersion::sdkLevel(), 0);
    EXPECT_FALSE(AndroidVersion::isTiramisuAndAbove());
    device->sdk = 33;
    EXPECT_TRUE(AndroidVersion::isTiramisuAndAbove());
    // The API level is parsed from this text, apart from the sdk number set above. 33 is also past
    // Oreo, which starts at 26.
    device->os = "Android OS 13 / API-33 (X)";
    EXPECT_EQ(AndroidHelper::getApiLevel(), 33);
    EXPECT_TRUE(AndroidHelper::isOreoOver());
}

}  // namespace
}  // namespace services_tests
