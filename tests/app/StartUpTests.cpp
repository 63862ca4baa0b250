// The app's start-up, headless, the same road as the game binary: the first scene with its
// services, the start-up steps, and the change to the lobby under the start loading screen.
// Also the game's loading screens.
#include "app/GameSceneLoaders.h"
#include "app/GameScenes.h"
#include "app/InitializeApp.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/Debugx.h"
#include "foundation/Logx.h"
#include "foundation/PlayerPrefsHelper.h"
#include "foundation/PoolHelper.h"
#include "foundation/ResourceHelper.h"
#include "foundation/SceneHelper.h"
#include "foundation/SoundHelper.h"
#include "foundation/UIHelper.h"
#include "foundation/UIScene.h"
#include "foundation/WorldScene.h"

#include "tests/support/EngineTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"
#include "server/GameServer.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace app_tests {

using KorvaneHelper::SceneHelper;
using KorvaneHelper::UIHelper;
using KorvaneHelper::UISceneLoader;

class StartUpTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        KorvaneHelper::Debugx::isActive = false;
    }
    void TearDown() override {
        engine::PreferenceStore::resetShared();
        KorvaneHelper::Debugx::isActive = false;
        EngineTest::TearDown();
    }
};

TEST_F(StartUpTest, RunsFromTheFirstSceneToTheLobbyUnderTheStartLoadingScreen) {
    InitializeApp* init = startApp(std::make_unique<engine::MemoryPreferenceStore>());
    ASSERT_NE(init, nullptr);
    bool finished = false;
    init->onFinished = [&finished] { finished = true; };
    const engine::Ref<InitializeApp> initRef(init);

    // The first scene's services are up before the first frame.
    EXPECT_FALSE(SceneHelper::isNullInstance());
    EXPECT_FALSE(KorvaneHelper::SoundHelper::isNullInstance());
    EXPECT_FALSE(KorvaneHelper::CoroutineHelper::isNullInstance());
    EXPECT_FALSE(KorvaneHelper::PoolHelper::isNullInstance());
    EXPECT_FALSE(KorvaneHelper::ResourceHelper::isNullInstance());
    EXPECT_FALSE(KorvaneHelper::PlayerPrefsHelper::isNullInstance());
    EXPECT_FALSE(UIHelper::isNullInstance());

    // The screen holds back the pause box from its start (the frame after it was made) until it
    // is destroyed.
    int framesWithScreen = 0;
    bool pauseBoxHeldWhileUp = true;
    int n = 0;
    for (; !finished && n < 300; ++n) {
        frame(1.0f / 30.0f);
        if (engine::GameObject::findObjectOfType<UISceneLoader>(true)) {
            if (++framesWithScreen > 1 && !UIHelper::instance()->isNotShowPauseMsg) pauseBoxHeldWhileUp = false;
        }
    }
    ASSERT_TRUE(finished) << n << " frames";
    EXPECT_GT(framesWithScreen, 10);
    EXPECT_TRUE(pauseBoxHeldWhileUp);
    EXPECT_FALSE(UIHelper::instance()->isNotShowPauseMsg) << "the closed screen allows the pause box again";
    EXPECT_TRUE(SceneHelper::instance()->isCurrentScene(GameSceneName::Lobby));
    EXPECT_TRUE(SceneHelper::instance()->isOldScene(GameSceneName::Initialize));
    EXPECT_NE(KorvaneHelper::UIScene::instance(), nullptr);
    EXPECT_NE(KorvaneHelper::WorldScene::instance(), nullptr);
    EXPECT_EQ(engine::SceneManager::activeScene().name, GameSceneName::Lobby);
    ASSERT_NE(UIHelper::instance()->mainCanvas(), nullptr) << "the lobby's canvas was found";
    frame();
    EXPECT_FALSE(initRef) << "the start-up object removes itself once done";
    EXPECT_FALSE(SceneHelper::isNullInstance()) << "the services stay across the change";
    EXPECT_FALSE(logged(engine::LogType::Error, "m_instance is null"));
}

TEST_F(StartUpTest, TheRaceScreenShowsAGuideOtherThanTheLastOne) {
    engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
    registerLoadingScreenTemplates();
    for (int last = 0; last <= 5; ++last) {
        std::set<int32_t> shown;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            engine::Random::seed(seed);
            KorvaneHelper::PlayerPrefsHelper::setInt(UIRaceSceneLoader::kLoadingGuideImageIdKey, last);
            auto* screen = engine::instantiate<UIRaceSceneLoader>(LoadingScreenPath::Race);
            ASSERT_NE(screen, nullptr);
            frame();  // starts it
            const int32_t id = screen->guideImageId();
            shown.insert(id);
            EXPECT_EQ(KorvaneHelper::PlayerPrefsHelper::getInt(UIRaceSceneLoader::kLoadingGuideImageIdKey, -1), id);
            EXPECT_EQ(screen->m_guideImage->sprite(), screen->m_guideSprites[static_cast<size_t>(id - 1)]);
            engine::destroyImmediate(screen->gameObject());
        }
        EXPECT_FALSE(shown.contains(last)) << "last " << last;
        EXPECT_EQ(shown.size(), last == 0 ? 5u : 4u) << "last " << last;
        for (int32_t id : shown) EXPECT_TRUE(id >= 1 && id <= 5);
    }
}

TEST_F(StartUpTest, TheDebugMarkShowsOnlyWhileDebugging) {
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

// Runs the start-up on a preference file until the lobby is up; gives the start-up report
// (and the login's two lines).
std::vector<std::string> runStartUp(const std::filesystem::path& file, int& frames, std::vector<std::string>* loginLines = nullptr) {
    InitializeApp* init = startApp(std::make_unique<engine::SqlitePreferenceStore>(file));
    if (!init) return {};
    bool finished = false;
    std::vector<std::string> report;
    init->onFinished = [&] {
        finished = true;
        report = init->report();
        if (loginLines) *loginLines = init->loginLines();
    };
    for (frames = 0; !finished && frames < 300; ++frames) engine::Runtime::instance().step(1.0f / 30.0f);
    return report;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST_F(StartUpTest, TwoStartsOnAnEmptyFolderCreateTheNineDatabasesAndThenLoadThemCleanly) {
    storage_test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "preferences.db";
    int frames = 0;
    const std::vector<std::string> first = runStartUp(file, frames);
    ASSERT_LT(frames, 300);
    EXPECT_TRUE(hasLine(first, "server initialised: databases created (User, Car, Campaign, Item, Race, Shop, CoolTime, Mission, DailyRace)"));
    const auto& prefs = engine::PreferenceStore::shared();
    for (const char* key : {"User", "Car", "Campaign", "Item", "Race", "Shop", "CoolTime", "Mission", "DailyRace"}) {
        EXPECT_TRUE(prefs.hasKey(key)) << key;
    }
    EXPECT_NE(GameServer::getInstance(), nullptr);

    engine::Runtime::instance().reset();
    engine::PreferenceStore::resetShared();
    clearLogs();
    const std::vector<std::string> second = runStartUp(file, frames);
    ASSERT_LT(frames, 300);
    EXPECT_TRUE(hasLine(second, "server initialised: databases loaded")) << (second.size() > 4 ? second[4] : "");
    EXPECT_FALSE(hasLine(second, "created"));
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty()) << logsOf(engine::LogType::Error).front();
}

TEST_F(StartUpTest, TheStartUpLogsInToTheServerAndPrintsThePlayerFromTheStore) {
    storage_test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "preferences.db";
    int frames = 0;
    std::vector<std::string> lines;
    runStartUp(file, frames, &lines);
    ASSERT_LT(frames, 300);
    EXPECT_EQ(lines, (std::vector<std::string>{"login: isNextDayLogin false, tutorialStatus Progress",
                                               "player: level 1, gold 3000, cash 50, token 0, point 0, cars 0, current car none"}));
    EXPECT_TRUE(logged(engine::LogType::Info, lines.back())) << "printed on the console";

    engine::Runtime::instance().reset();
    engine::PreferenceStore::resetShared();
    runStartUp(file, frames, &lines);
    ASSERT_LT(frames, 300);
    EXPECT_EQ(lines, (std::vector<std::string>{"login: isNextDayLogin false, tutorialStatus Complete",
                                               "player: level 1, gold 3000, cash 50, token 0, point 0, cars 1, current car 101"}))
        << "the login was saved, and the second one gives the default car";
}

}  // namespace app_tests
