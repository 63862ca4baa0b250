// The app's start-up, headless, the same road as the game binary: the logo scene with its
// services, the start-up steps against a scripted platform, the start scene's login and its
// targets, and the restart scene. Also the game's loading screens.
#include "app/GameScenes.h"
#include "app/InitializeApp.h"
#include "tests/app/FakeStartUpPlatform.h"

#include "game/GameResourceHelper.h"
#include "game/GameSceneLoaders.h"

#include "data/StringHelper.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/Debugx.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"
#include "foundation/PlayerPrefsHelper.h"
#include "foundation/PoolHelper.h"
#include "foundation/ResourceHelper.h"
#include "foundation/SceneHelper.h"
#include "foundation/SoundHelper.h"
#include "ui/kit/UIHelper.h"
#include "foundation/UIScene.h"
#include "foundation/WorldScene.h"

#include "tests/support/EngineTest.h"

#include "foundation/DateTime.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"
#include "server/GameServer.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace app_tests {

using KorvaneHelper::SceneHelper;
using KorvaneHelper::UIHelper;
using KorvaneHelper::UISceneLoader;

// Thirty frames make one second of game time, so frame limits written as 10 * 30 or 30 * 30 below
// stand for 10 and 30 seconds.
constexpr float kDt = 1.0f / 30.0f;

// The names as InitializeApp::onStep reports them. Tests compare the whole list, so a step that is
// missing, repeated or out of place fails.
const std::vector<std::string> kStartUpOrder = {
    "frame cap and screen", "debug settings", "locale", "options", "crash reporter", "tables", "server", "scene service",
    "pools", "games-service client", "notification permission", "update check", "sign-in", "analytics", "start scene"};

// Starts the app on a scripted platform and drives it frame by frame, recording which step ran in
// which frame and each change of the visible scene flow.
class StartUpTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        KorvaneHelper::Debugx::isActive = false;
        // The count belongs to the class and not to an object, so without this it would carry over
        // from the test before.
        InitializeApp::resetRunCount();
        auto fake = std::make_unique<FakeStartUpPlatform>();
        // Ownership moves to StartUpPlatform in the next line; the plain pointer is kept so that a
        // test can script the answers. It is good until another platform is set or the current one
        // is reset.
        platform = fake.get();
        StartUpPlatform::set(std::move(fake));
        // The hook captures the fixture, so TearDown has to clear it before the fixture goes away.
        // If a step is reported twice, `steps` holds both and `stepFrames` the later frame.
        InitializeApp::onStep = [this](const std::string& step, const std::string&) {
            steps.push_back(step);
            stepFrames[step] = frameNo;
        };
    }
    void TearDown() override {
        InitializeApp::onStep = nullptr;
        InitializeApp::onFailed = nullptr;
        StartUpPlatform::reset();
        // Drops the shared store, so that preferences saved by this test do not reach the next
        // one.
        engine::PreferenceStore::resetShared();
        KorvaneHelper::Debugx::isActive = false;
        EngineTest::TearDown();
    }

    // One frame, then what the scene flow looks like after it.
    SceneFlowFrame step() {
        // Counted before the frame runs, so a step reported during the first frame is stored under
        // 1.
        ++frameNo;
        frame(kDt);
        SceneFlowFrame now = observeSceneFlow();
        // The screen holds back the pause box from its start (the frame after it was made).
        if (now.isLoadingScreenUp && !flow.empty() && flow.back().second.isLoadingScreenUp && !UIHelper::isNullInstance() &&
            !UIHelper::instance()->isNotShowPauseMsg) {
            pauseBoxAllowedUnderScreen = true;
        }
        // Records a state just when it differs from the last one, with the frame it was first seen
        // in. `flow` is thus a list of changes, and ten unchanged frames add nothing.
        if (flow.empty() || !(flow.back().second == now)) flow.emplace_back(frameNo, now);
        return now;
    }
    // Frames until the scene after the start scene is up with its loading screen gone; false
    // when `limit` frames run out first.
    bool runUntilAfterStart(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            const SceneFlowFrame now = step();
            // Fetched again after each frame and tested for null, since a frame may change or
            // remove the helper.
            SceneHelper* scenes = SceneHelper::instance();
            // Being on some scene other than Start is not enough, as Logo and Restart are too. The
            // old scene must be Start, with the load finished and its screen gone.
            if (scenes && !scenes->isLoading() && !now.isLoadingScreenUp && scenes->isOldScene("Start") && !scenes->isCurrentScene("Start"))
                return true;
        }
        return false;
    }
    // Compares the scene's name alone, so it can return while a loading screen is still up. A
    // frame is run before each look, even if the scene is already there.
    bool runUntilScene(const std::string& scene, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (step().scene == scene) return true;
        }
        return false;
    }
    // The recorded changes as text without their frame numbers, in the form "scene Start, no
    // loading screen".
    std::vector<std::string> flowScenes() const {
        std::vector<std::string> out;
        for (const auto& [n, f] : flow) out.push_back(f.describe());
        return out;
    }

    // Not owned. A test that installs a second platform must point this at the new one, or it
    // would script an object no longer in use.
    FakeStartUpPlatform* platform = nullptr;
    std::vector<std::string> steps;
    std::map<std::string, int> stepFrames;
    std::vector<std::pair<int, SceneFlowFrame>> flow;
    // Goes on counting over a second start within one test; no helper resets it.
    int frameNo = 0;
    bool pauseBoxAllowedUnderScreen = false;
};

TEST_F(StartUpTest, TheStepsRunInOrderEachAfterThePreviousAnswerAndOnlyOnce) {
    // Answers come three frames late, so a step that did not wait for the one before it would show
    // up as too small a gap in frame numbers.
    platform->delay = 3;
    ASSERT_NE(startApp(std::make_unique<engine::MemoryPreferenceStore>()), nullptr);
    // The logo scene's services are up before the first frame.
    EXPECT_NE(GameSceneHelper::getInstance(), nullptr);
    EXPECT_FALSE(KorvaneHelper::SoundHelper::isNullInstance());
    EXPECT_FALSE(KorvaneHelper::CoroutineHelper::isNullInstance());
    EXPECT_FALSE(KorvaneHelper::PoolHelper::isNullInstance());
    EXPECT_FALSE(KorvaneHelper::ResourceHelper::isNullInstance());
    EXPECT_FALSE(UIHelper::isNullInstance());

    ASSERT_TRUE(runUntilScene("Start"));
    EXPECT_EQ(steps, kStartUpOrder);
    // Each waiting step begins only once the previous one's answer came, 3 frames late.
    for (const char* after : {"games-service client", "notification permission", "update check", "sign-in"}) {
        // The step that follows `after` in the expected order: for "sign-in" it is "analytics". If
        // sign-in ran in frame 40, analytics may run in frame 43 at the earliest.
        const auto next = std::find(kStartUpOrder.begin(), kStartUpOrder.end(), after) + 1;
        // The games-service client is allowed a gap of 0. The comparison goes through std::string
        // because comparing two char pointers would compare addresses, not text.
        EXPECT_GE(stepFrames[*next] - stepFrames[after], after == std::string("games-service client") ? 0 : 3) << after;
    }
    EXPECT_GE(stepFrames["options"] - stepFrames["locale"], 3);
    EXPECT_GE(stepFrames["start scene"] - stepFrames["analytics"], 3);
    EXPECT_EQ(platform->calls.front(), "locale");
    EXPECT_EQ(KorvaneHelper::LanguageHelper::language, KorvaneHelper::eLanguage::En);

    // Logo to start in the frame start-up ends, without a loading screen.
    ASSERT_GE(flow.size(), 2u);
    // The list of changes ends with the start scene, with no second scene and no loading screen.
    EXPECT_EQ(flow[flow.size() - 1].second, (SceneFlowFrame{"Start", "", false}));
    EXPECT_LE(flow[flow.size() - 1].first - stepFrames["start scene"], 1) << "the logo's teardown takes its frame";
    EXPECT_TRUE(SceneHelper::instance()->isOldScene("Logo"));
    // The argument true includes inactive objects, so a start-up object that was merely switched
    // off would be found as well.
    EXPECT_EQ(engine::GameObject::findObjectOfType<InitializeApp>(true), nullptr) << "the start-up object went with the logo";

    // A fresh save is in the tutorial: the tutorial race comes next, then a restart.
    ASSERT_TRUE(runUntilAfterStart());
    EXPECT_FALSE(pauseBoxAllowedUnderScreen);
    EXPECT_FALSE(UIHelper::instance()->isNotShowPauseMsg) << "the closed screen allows the pause box again";
    EXPECT_EQ(InitializeApp::runCount(), 1);
    // The step hook is still installed during this restart, so a second start-up would show both
    // in the run count and in the length of `steps` below.
    GameSceneHelper::getInstance()->load<StartSceneLoader>(eScene::Restart, true, 0, {});
    ASSERT_TRUE(runUntilAfterStart());
    EXPECT_EQ(InitializeApp::runCount(), 1) << "a restart does not run the start-up again";
    EXPECT_EQ(steps.size(), kStartUpOrder.size());
}

struct SilentCase {
    const char* name;
    // A pointer to one of the platform's delay members, which lets the table choose which answer
    // stays out without a branch for each service.
    int32_t FakeStartUpPlatform::*delay;  // the answer that never comes; none: all answer
    const char* warning;                  // logged when the bound ran out; empty: none
    bool signInFails;
};

class StartUpSilentTest : public StartUpTest, public testing::WithParamInterface<SilentCase> {};

TEST_P(StartUpSilentTest, FailedOrSilentServicesAreBoundedAndStartUpGoesOn) {
    const SilentCase& c = GetParam();
    // The services are first set to answer after one frame; then the chosen one gets -1, which
    // means no answer. This way a case has one silent service at most.
    platform->delay = 1;
    platform->signInSucceeds = !c.signInFails;
    if (c.delay) platform->*c.delay = -1;
    // Set to a language other than the En that an answered locale gives, so that a language left
    // alone can be told from one that was set.
    KorvaneHelper::LanguageHelper::language = KorvaneHelper::eLanguage::Kr;
    ASSERT_NE(startApp(std::make_unique<engine::MemoryPreferenceStore>()), nullptr);
    // The limit is 900 frames, or 30 seconds, which leaves ample room for a start held up for ten
    // seconds.
    ASSERT_TRUE(runUntilAfterStart(30 * 30));
    EXPECT_EQ(steps, kStartUpOrder);
    // Tests the first character: an empty text has just its terminator, which counts as false.
    // Such a case must log no warning at all and finish in under 300 frames.
    if (*c.warning) {
        EXPECT_TRUE(logged(engine::LogType::Warning, c.warning));
        // The bound is ten seconds, so 10 * 30 = 300 frames must have passed. Giving up sooner
        // would still log the warning but fail here.
        EXPECT_GE(frameNo, 10 * 30) << "held for the bound";
    } else {
        EXPECT_TRUE(logsOf(engine::LogType::Warning).empty());
        EXPECT_LT(frameNo, 10 * 30);
    }
    if (c.delay == &FakeStartUpPlatform::localeDelay) {
        EXPECT_EQ(KorvaneHelper::LanguageHelper::language, KorvaneHelper::eLanguage::Kr) << "the language stays";
    }
    // A failed or silent sign-in is not tried again.
    EXPECT_EQ(platform->countOf("sign-in"), 1);
    // One login writes two lines, the login result and the player's state; a second login would
    // show as a different count.
    EXPECT_EQ(StartScene::loginLines().size(), 2u) << "one login";
}

// The last argument turns the name of each case into the test's suffix. googletest accepts
// letters, digits and underscores there, so new names must keep to these.
INSTANTIATE_TEST_SUITE_P(
    Services, StartUpSilentTest,
    testing::Values(SilentCase{"SignInFails", nullptr, "", true},
                    SilentCase{"LocaleSilent", &FakeStartUpPlatform::localeDelay, "start-up: the locale did not answer; the language stays", false},
                    SilentCase{"PermissionSilent", &FakeStartUpPlatform::permissionDelay, "start-up: the notification permission did not answer; going on", false},
                    SilentCase{"SignInSilent", &FakeStartUpPlatform::signInDelay, "start-up: the sign-in did not answer; taken as failed", false},
                    SilentCase{"AnalyticsSilent", &FakeStartUpPlatform::analyticsDelay, "start-up: analytics did not report ready; taken as failed", false},
                    SilentCase{"AdsSilent", &FakeStartUpPlatform::adsDelay, "start: the ad start did not answer; logging in", false}),
    [](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

TEST_F(StartUpTest, TheUpdateBoxCancelGoesOnAndOkStaysOnTheLogoUntilTheAppResumes) {
    platform->delay = 1;
    platform->updateAnswer = StartUpPlatform::eUpdateAnswer::Cancel;
    ASSERT_NE(startApp(std::make_unique<engine::MemoryPreferenceStore>()), nullptr);
    ASSERT_TRUE(runUntilScene("Start", 100));

    // A second start in the same test needs what SetUp and TearDown otherwise provide: an empty
    // runtime, no shared store and a new platform. The old objects go first, so that the new app
    // finds none of them.
    engine::Runtime::instance().reset();
    engine::PreferenceStore::resetShared();
    auto fake = std::make_unique<FakeStartUpPlatform>();
    platform = fake.get();
    StartUpPlatform::set(std::move(fake));
    platform->delay = 1;
    platform->updateAnswer = StartUpPlatform::eUpdateAnswer::Ok;
    // Cleared so that the final comparison sees the second start alone; `frameNo` and `stepFrames`
    // go on from the first.
    steps.clear();
    ASSERT_NE(startApp(std::make_unique<engine::MemoryPreferenceStore>()), nullptr);
    // Waits 1800 frames, or 60 seconds, six times the bound that silent services get, and the
    // start scene must not come.
    EXPECT_FALSE(runUntilScene("Start", 30 * 60)) << "no bound on the player's answer";
    EXPECT_EQ(steps.back(), "update check");
    EXPECT_EQ(SceneHelper::instance()->curSceneName(), "Logo");
    // Pausing and resuming plays the player leaving for the update and coming back. The start-up
    // must then go on with the next step and not repeat the update check, as the full order below
    // shows.
    engine::Runtime::instance().setApplicationPaused(true);
    engine::Runtime::instance().setApplicationPaused(false);
    ASSERT_TRUE(runUntilScene("Start", 100)) << "back without updating: on as after Cancel";
    EXPECT_EQ(steps, kStartUpOrder);
}

TEST_F(StartUpTest, TheStartSceneLogsInOnceAndGoesToTheTutorialRaceOrTheLobby) {
    // A first start on a fresh save: tutorial in progress; the second login completes it.
    struct Visit {
        bool isFirstStart;
        const char* status;
        std::vector<std::string> after;  // the scene flow after the start scene
    };
    storage_test::TempFolder folder;
    const auto file = folder.path() / "preferences.db";
    // The clock is set to noon and moves just when told, so the restart later in the test stays on
    // the same day however long the test takes.
    auto clock = std::make_shared<engine::FakeClock>(KorvaneHelper::DateTime(2024, 1, 3, 12, 0, 0).ticks());
    // Set before the app starts, so that the first login already reads the fake time.
    engine::Clock::setSource(clock);
    platform->delay = 1;
    // 33 is the API level from which Android asks for the notification permission, so the start
    // scene has a question to ask.
    platform->api = 33;
    platform->adCallbacks = 2;  // a repeated ad callback sends nothing more
    ASSERT_NE(startApp(std::make_unique<engine::SqlitePreferenceStore>(file)), nullptr);
    ASSERT_TRUE(runUntilAfterStart());
    // Both lines are compared in full: the first login finds the tutorial in progress and the
    // player with the starting amounts.
    EXPECT_EQ(StartScene::loginLines(), (std::vector<std::string>{"login: isNextDayLogin false, tutorialStatus Progress",
                                                                  "player: level 1, gold 3000, cash 50, token 0, point 0, cars 0, current car none"}));
    EXPECT_EQ(platform->countOf("ads"), 1);
    EXPECT_EQ(platform->countOf("ask android.permission.POST_NOTIFICATIONS"), 1);
    const auto helper = std::find(platform->calls.begin(), platform->calls.end(), "tutorial helper");
    // Checked before the entry after it is read, as stepping past the end of the list would be
    // undefined.
    ASSERT_NE(helper, platform->calls.end());
    EXPECT_EQ(*(helper + 1), "event Tutorial_Loading") << "the helper is made first";
    EXPECT_TRUE(SceneHelper::instance()->isCurrentScene("BuildRace_Map01"));
    EXPECT_TRUE(SceneHelper::instance()->isCurrentScene("Race"));
    EXPECT_TRUE(SceneHelper::instance()->isOldScene("Start"));
    bool raceScreen = false;
    // The entry holds its two scene names in separate fields, so `scene` is compared with the
    // first name alone. One recorded change with the screen up is enough.
    for (const auto& [n, f] : flow) raceScreen |= f.scene == "BuildRace_Map01" && f.isLoadingScreenUp;
    EXPECT_TRUE(raceScreen) << "under the race loading screen";
    // Twelve more frames: the second ad callback has come and gone without a second login.
    for (int i = 0; i < 12; ++i) step();
    EXPECT_FALSE(SceneHelper::instance()->isLoading());
    // Counts over the whole log since the test began, so the number grows by one for each visit
    // and is never reset. starts_with gives a bool, which adds 0 or 1.
    const auto logins = [this] {
        int n = 0;
        for (const std::string& line : logsOf(engine::LogType::Info)) n += line.starts_with("login: ");
        return n;
    };
    EXPECT_EQ(logins(), 1);

    // A restart: empty arguments, no ad start or permission check; the login completes the
    // tutorial, so the lobby comes, under the start loading screen, with [isNextDayLogin].
    platform->calls.clear();
    // Cleared before the load is asked for, so that the first change recorded afterwards is the
    // restart scene.
    flow.clear();
    GameSceneHelper::getInstance()->load<StartSceneLoader>(eScene::Restart, true, 0, {});
    ASSERT_TRUE(runUntilAfterStart());
    EXPECT_EQ(platform->countOf("ads"), 0);
    EXPECT_EQ(platform->countOf("ask android.permission.POST_NOTIFICATIONS"), 0);
    EXPECT_EQ(StartScene::loginLines().front(), "login: isNextDayLogin false, tutorialStatus Complete");
    EXPECT_EQ(logins(), 2) << "one login per visit of the start scene";
    EXPECT_TRUE(SceneHelper::instance()->isCurrentScene("Lobby"));
    EXPECT_TRUE(SceneHelper::instance()->isOldScene("Start"));
    auto data = SceneHelper::instance()->sceneLoadData<GameSceneLoadData>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->defaultState, 0);
    // The lobby gets a single argument, whether this is the first login of a new day; here it is
    // false, as the clock has not moved.
    ASSERT_EQ(data->defaultArgs.size(), 1u);
    EXPECT_EQ(KorvaneHelper::argAt<bool>(data->defaultArgs, 0), false);
    std::vector<std::string> seen = flowScenes();
    EXPECT_EQ(seen.front(), "scene Restart, no loading screen");
    // The two scenes in the middle are just looked for, while the first and last entries are
    // fixed, so extra changes in between do not fail the test.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "scene Start, no loading screen"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "scene Lobby, loading screen up"), seen.end());
    EXPECT_EQ(seen.back(), "scene Lobby, no loading screen");

    // The next day's first start: the lobby gets [true].
    clock->advanceSeconds(24 * 3600.0);
    GameSceneHelper::getInstance()->load<StartSceneLoader>(eScene::Restart, true, 0, {});
    ASSERT_TRUE(runUntilAfterStart());
    EXPECT_EQ(StartScene::loginLines().front(), "login: isNextDayLogin true, tutorialStatus Complete");
    EXPECT_TRUE(SceneHelper::instance()->isCurrentScene("Lobby"));
    // Fetched again, since the pointer held so far belongs to the load before.
    data = SceneHelper::instance()->sceneLoadData<GameSceneLoadData>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(KorvaneHelper::argAt<bool>(data->defaultArgs, 0), true);
}

TEST_F(StartUpTest, OnAnOldPhoneOrWithPermissionTheStartSceneAsksNothing) {
    // No known API level, the last one that needs no permission, and the first one that does. With
    // the permission granted or not this makes six combinations, and just one of them asks.
    for (std::optional<int32_t> api : {std::optional<int32_t>(), std::optional<int32_t>(32), std::optional<int32_t>(33)}) {
        for (bool granted : {false, true}) {
            platform->calls.clear();
            platform->api = api;
            platform->permissionGranted = granted;
            NotificationPermissionChecker::check();
            // An empty optional compares unequal to 33, so an unknown level expects no question,
            // the same as 32.
            EXPECT_EQ(platform->countOf("ask android.permission.POST_NOTIFICATIONS"), api == 33 && !granted ? 1 : 0);
        }
    }
}

TEST_F(StartUpTest, TheRaceScreenShowsAGuideOtherThanTheLastOneWithItsTip) {
    // The texts and resources come with the start-up; the race's own screen is gone by then.
    ASSERT_NE(startApp(std::make_unique<engine::MemoryPreferenceStore>()), nullptr);
    ASSERT_TRUE(runUntilAfterStart());
    std::set<int32_t> firstShown;
    int32_t previous = 0;
    // The race screen shown during the start-up has stored its own guide; it is removed so that
    // the first seed starts from nothing.
    engine::PreferenceStore::shared().deleteKey(UIRaceSceneLoader::kLoadingGuideImageIdKey);
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        engine::Random::seed(seed);
        // Seeds 1 to 20 each start without a stored guide and show what the default leads to.
        // Seeds 21 to 60 keep the stored one, so each is compared with the screen before it; seed
        // 21 follows the guide stored by seed 20.
        const bool fresh = seed <= 20;
        if (fresh) engine::PreferenceStore::shared().deleteKey(UIRaceSceneLoader::kLoadingGuideImageIdKey);
        auto* screen = engine::instantiate<UIRaceSceneLoader>(LoadingScreenPath::Race);
        ASSERT_NE(screen, nullptr);
        frame();  // starts it
        const int32_t id = screen->guideImageId();
        ASSERT_GE(id, 950);
        ASSERT_LE(id, 953);
        if (fresh) firstShown.insert(id);
        if (!fresh) {
            EXPECT_NE(id, previous) << "seed " << seed;
        }
        previous = id;
        // The shown guide must be saved, as the next screen uses it to avoid a repeat. The
        // fallback of -1 is no guide's number, so a missing entry cannot pass.
        EXPECT_EQ(KorvaneHelper::PlayerPrefsHelper::getInt(UIRaceSceneLoader::kLoadingGuideImageIdKey, -1), id);
        EXPECT_EQ(screen->m_guideText->text(), StringHelper::get(UIRaceSceneLoader::guideTextKey(id)));
        EXPECT_FALSE(screen->m_guideText->text().empty());
        const auto sprite = GameResourceHelper::getInstance()->getSprite(static_cast<eResource>(id));
        // If the sprite is missing, the image must have an empty path and not keep some other
        // picture.
        EXPECT_EQ(screen->m_guideImage->sprite(), sprite ? sprite->path() : std::string());
        // Removed at once and not at the end of a frame, so that two screens never exist side by
        // side in this loop.
        engine::destroyImmediate(screen->gameObject());
    }
    EXPECT_FALSE(firstShown.contains(950)) << "the default counts as shown";
    // Of the four guides 950 to 953 the default 950 is left out, so the twenty fresh screens must
    // have shown each of 951, 952 and 953.
    EXPECT_EQ(firstShown.size(), 3u);
    EXPECT_EQ(UIRaceSceneLoader::guideTextKey(950), "tip_guide01");
    // The number in the text key is the id minus 949, written with two digits: 953 gives 04. Ids
    // outside 950 to 953 give an empty key.
    EXPECT_EQ(UIRaceSceneLoader::guideTextKey(953), "tip_guide04");
    EXPECT_EQ(UIRaceSceneLoader::guideTextKey(954), "");
    EXPECT_EQ(UIRaceSceneLoader::guideTextKey(1), "");
}

TEST_F(StartUpTest, TheDebugMarkShowsOnlyWhileDebugging) {
    // No app is started in this test, so the templates that instantiate looks up have to be
    // registered here.
    registerLoadingScreenTemplates();
    for (bool debug : {false, true}) {
        KorvaneHelper::Debugx::isActive = debug;
        auto* screen = engine::instantiate<UIGameSceneLoader>(LoadingScreenPath::InGame);
        ASSERT_NE(screen, nullptr);
        frame();
        EXPECT_EQ(screen->m_debug->activeSelf(), debug);
        engine::destroyImmediate(screen->gameObject());
    }
}

TEST_F(StartUpTest, TwoStartsOnAnEmptyFolderCreateTheNineDatabasesAndThenLoadThemCleanly) {
    storage_test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "preferences.db";
    std::string serverLine;
    // Replaces the fixture's hook, so `steps` stays empty in this test. The lambda refers to a
    // local variable; no frame runs between the end of the test's body and TearDown, which clears
    // the hook.
    InitializeApp::onStep = [&serverLine](const std::string& step, const std::string& line) {
        if (step == "server") serverLine = line;
    };
    ASSERT_NE(startApp(std::make_unique<engine::SqlitePreferenceStore>(file)), nullptr);
    ASSERT_TRUE(runUntilScene("Start"));
    EXPECT_EQ(serverLine, "databases created (User, Car, Campaign, Item, Race, Shop, CoolTime, Mission, DailyRace)");
    for (const char* key : {"User", "Car", "Campaign", "Item", "Race", "Shop", "CoolTime", "Mission", "DailyRace"}) {
        EXPECT_TRUE(engine::PreferenceStore::shared().hasKey(key)) << key;
    }

    // Stands in for the end of the process: the runtime and the open store go, while the file on
    // disk stays. The second start opens the same file and must find the databases there.
    engine::Runtime::instance().reset();
    engine::PreferenceStore::resetShared();
    auto fake = std::make_unique<FakeStartUpPlatform>();
    platform = fake.get();
    StartUpPlatform::set(std::move(fake));
    ASSERT_NE(startApp(std::make_unique<engine::SqlitePreferenceStore>(file)), nullptr);
    ASSERT_TRUE(runUntilScene("Start"));
    // The hook has overwritten the text of the first start, so this can come from the second one
    // alone.
    EXPECT_EQ(serverLine, "databases loaded");
}

}  // namespace app_tests
