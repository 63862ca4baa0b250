// The game's scenes: the names scenes load under, the race load's row checks before any
// teardown, and the game scenes' quality and motion-blur rules.
#include "game/GameOptionHelper.h"
#include "game/GameSceneHelper.h"
#include "game/GameSceneLoaders.h"

#include "data/DebugSettings.h"

#include "foundation/GraphicHelper.h"

#include "tests/game/GameTableTest.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderDriver.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace game_tests {
namespace {

// Checks scene names against the debug settings, GameSceneHelper's loads, which run over several
// frames, and the camera settings made by GameScene. The load tests register empty scenes, write
// linked race, map and resource rows, start a load and step frames until the current scene's name
// changes. The quality tests build a camera and a volume and call GameScene directly. The device
// API level and the driver's shader level outlive a test, so TearDown() puts them back; otherwise
// a later test could run as if on a weak device.
class GameSceneTest : public GameTableTest {
protected:
    void TearDown() override {
        KorvaneHelper::GraphicHelper::deviceApiLevel.reset();
        // With another driver the cast gives null and the reset is skipped. 50 is the shader level
        // at which the cases below keep full quality.
        if (auto* null = dynamic_cast<engine::NullRenderDriver*>(&engine::RenderSystem::instance().driver())) null->setShaderLevel(50);
        GameTableTest::TearDown();
    }
    void writeDebug(bool isDebug, bool isLoadWorkScene) {
        // The flags are spelled out because JSON needs the words true and false, while
        // std::to_string would turn a bool into 1 or 0.
        writeAsset("Settings/DebugSettings.json", std::string("{\"m_isDebug\": ") + (isDebug ? "true" : "false") +
                                                      ", \"m_isLoadWorkScene\": " + (isLoadWorkScene ? "true" : "false") + "}");
        DebugSettings::resetInstance();  // read again by the next instance()
    }
};

TEST_F(GameSceneTest, SceneNamesFollowTheWorkSceneSwitchOnlyInADebugRun) {
    struct Case {
        bool isDebug, isLoadWorkScene;
        const char* carAssemble;
        const char* race;
    };
    // Both flags are needed to drop the Build prefix: with only one of them set, Race_Map01 still
    // loads as BuildRace_Map01.
    const Case cases[] = {
        {false, false, "BuildCarAssemble", "BuildRace_Map01"},
        {false, true, "BuildCarAssemble", "BuildRace_Map01"},
        {true, false, "BuildCarAssemble", "BuildRace_Map01"},
        {true, true, "CarAssemble", "Race_Map01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.isDebug) + " " + std::to_string(c.isLoadWorkScene));
        writeDebug(c.isDebug, c.isLoadWorkScene);
        EXPECT_EQ(GameSceneName::mainSceneName(eScene::CarAssemble), c.carAssemble);
        EXPECT_EQ(GameSceneName::raceSceneName("Race_Map01"), c.race);
        // Lobby, Start and Restart keep their names in all four cases, so the switch touches car
        // assembly and the race maps alone.
        EXPECT_EQ(GameSceneName::mainSceneName(eScene::Lobby), "Lobby");
        EXPECT_EQ(GameSceneName::mainSceneName(eScene::Start), "Start");
        EXPECT_EQ(GameSceneName::mainSceneName(eScene::Restart), "Restart");
    }
}

class RaceLoadTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // Race 1 on map 1 (scene 31001); race 2 on a map that is missing; race 3 on map 2,
        // whose scene resource is missing.
        const std::string race = "\t1\t1\t1\t";
        // Holds the columns after the map id, the same for the three races. Race 2's row thus
        // begins 2, 1, 1, 1, 9, where 9 is a map id that MapTable does not have.
        const std::string tail = "\t134\t1001\t1\t1,2,3,4\t3,6\t1050\t1\t1\t0\t2\t3\t0\t8\t1\t500\t20\n";
        loadTables({{"RaceTable", "1" + race + "1" + tail + "2" + race + "9" + tail + "3" + race + "2" + tail},
                    {"MapTable", "1\t31001\t31101\t31102\n2\t31002\t31103\t31104\n"},
                    {"ResourceTable", "31001\tRace_Map01\t13\t0\n"}});
        for (const char* name : {"Current", "BuildRace_Map01", "Race", "BuildCarAssemble"}) {
            // Empty scenes are enough, since the tests look at names, screens and load records.
            // The map and car scenes carry the Build prefix because the work-scene switch is off
            // here.
            engine::SceneManager::registerScene(name, [](engine::SceneContext&) {});
        }
        registerLoadingScreenTemplates();
        engine::Builder("SceneHelper").with<GameSceneHelper>().build();
        scenes = GameSceneHelper::getInstance();
        // No load has set a current scene yet, so it is named by hand; the tests below wait for
        // this name to change.
        scenes->setCurSceneName("Current", "");
        frames(3);
    }

    GameSceneHelper* scenes = nullptr;
};

TEST_F(RaceLoadTest, ARaceLoadsItsMapSceneAndTheAdditiveRaceUnderTheRaceScreen) {
    ASSERT_NE(scenes, nullptr);
    // Follows race 1 to map 1, map 1 to resource 31001 and that row to Race_Map01, then adds the
    // prefix.
    ASSERT_EQ(GameSceneHelper::findRaceSceneName(1), "BuildRace_Map01");
    ASSERT_TRUE(scenes->loadRaceScene(1));
    frames(2);
    EXPECT_NE(engine::GameObject::findObjectOfType<UIRaceSceneLoader>(true), nullptr);
    // The bound of 200 frames makes a load that never ends fail at the next check instead of
    // hanging the run.
    for (int i = 0; i < 200 && scenes->curSceneName() == "Current"; ++i) frame();
    EXPECT_EQ(scenes->curSceneName(), "BuildRace_Map01");
    EXPECT_EQ(scenes->curAdditiveSceneName(), "Race");
    EXPECT_TRUE(scenes->isCurrentScene("Race"));
    EXPECT_TRUE(scenes->isOldScene("Current"));
    auto data = scenes->sceneLoadData<GameSceneLoadData>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->defaultState, 0);
    EXPECT_TRUE(data->defaultArgs.empty());
}

TEST_F(RaceLoadTest, AMissingRaceMapOrResourceRowLeavesTheCurrentSceneUp) {
    ASSERT_NE(scenes, nullptr);
    // Each id stops at a later step of the lookup: 99 has no race row, 2 no map row, 3 no resource
    // row. All three must end in the same message.
    for (int32_t raceId : {99, 2, 3}) {
        SCOPED_TRACE(raceId);
        clearLogs();
        EXPECT_FALSE(scenes->loadRaceScene(raceId));
        EXPECT_TRUE(logged(engine::LogType::Error, "Failed loadRaceScene, race " + std::to_string(raceId) + " has no scene to load"));
        EXPECT_FALSE(scenes->isLoading());
        // A few more frames would bring out a load or a loading screen that starts late, after the
        // call has already returned false.
        frames(3);
        EXPECT_EQ(scenes->curSceneName(), "Current");
        EXPECT_EQ(engine::GameObject::findObjectOfType<UIRaceSceneLoader>(true), nullptr);
    }
}

TEST_F(RaceLoadTest, TheCarAssembleSceneLoadsWithItsOwnRecordUnderTheInGameScreen) {
    ASSERT_NE(scenes, nullptr);
    scenes->loadCarAssembleScene("car-uuid", KorvaneHelper::LevelExp{3, 40}, 25, true);
    frames(2);
    bool screen = false;
    for (int i = 0; i < 200 && scenes->curSceneName() == "Current"; ++i) {
        // Sampled before each frame, because the screen may be gone once the scene has changed;
        // one sighting is enough.
        screen |= engine::GameObject::findObjectOfType<UIGameSceneLoader>(true) != nullptr;
        frame();
    }
    EXPECT_TRUE(screen);
    EXPECT_EQ(scenes->curSceneName(), "BuildCarAssemble");
    EXPECT_EQ(scenes->curAdditiveSceneName(), "");
    auto data = scenes->sceneLoadData<CarAssembleSceneLoadData>();
    ASSERT_NE(data, nullptr);
    // Asking for the other record type gives null, so a caller has to ask for the type that
    // belongs to the load it made.
    EXPECT_EQ(scenes->sceneLoadData<GameSceneLoadData>(), nullptr) << "a record of its own";
    EXPECT_EQ(data->carUuid, "car-uuid");
    EXPECT_EQ(data->oldUserLevelExp.level, 3);
    EXPECT_EQ(data->getUserExp, 25);
    EXPECT_TRUE(data->isLevelUp);
}

class QualityTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // The scene works on the main camera, so this one carries the MainCamera tag.
        engine::GameObject* go = engine::Builder("Main Camera").tag("MainCamera").with<engine::Camera>().build();
        camera = go->getComponent<engine::Camera>();
        volume = engine::Builder("Volume").with<engine::PostProcessVolume>().build();
        scene = engine::Builder("World").active(false).with<GameScene>().build()->getComponent<GameScene>();
    }
    // Turns every camera feature on and sets the renderer index to -1, which neither motion-blur
    // outcome gives, so a call that writes nothing fails. It runs before each case because the
    // cases share one camera.
    void resetCamera() {
        camera->renderData.renderShadows = true;
        camera->renderData.renderPostProcessing = true;
        camera->renderData.antialiasing = engine::AntialiasingMode::SubpixelMorphological;
        camera->renderData.rendererIndex = -1;
    }

    engine::Camera* camera = nullptr;
    engine::GameObject* volume = nullptr;
    GameScene* scene = nullptr;
};

TEST_F(QualityTest, LevelZeroOrAWeakDeviceTurnsTheCameraDown) {
    struct Case {
        int32_t level;
        int32_t shaderLevel;
        std::optional<int32_t> apiLevel;
        bool shadows, postProcessing, antialiasing, volume;
    };
    // Shadows, post-processing and the volume need both a level above 0 and a capable device;
    // antialiasing depends on the level alone, so an old phone at level 1 keeps it. API level 28
    // still counts as capable and 27 does not.
    const Case cases[] = {
        {1, 50, std::nullopt, true, true, true, true},   // the desktop: no API level
        {1, 50, 28, true, true, true, true},
        {1, 50, 27, false, false, true, false},           // an old phone
        {1, 25, std::nullopt, false, false, true, false}, // a weak GPU
        {0, 50, std::nullopt, false, false, false, false},
        {0, 25, 27, false, false, false, false},
    };
    auto* driver = dynamic_cast<engine::NullRenderDriver*>(&engine::RenderSystem::instance().driver());
    ASSERT_NE(driver, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.shaderLevel) + " " + std::to_string(c.apiLevel.value_or(-1)));
        // The level is set twice because the option setter leaves the engine's level alone.
        GameOptionHelper::instance()->setQualityLevel(c.level);
        engine::QualitySettings::setQualityLevel(c.level);
        driver->setShaderLevel(c.shaderLevel);
        KorvaneHelper::GraphicHelper::deviceApiLevel = c.apiLevel;
        resetCamera();
        scene->setQualitySettings();
        EXPECT_EQ(camera->renderData.renderShadows, c.shadows);
        EXPECT_EQ(camera->renderData.renderPostProcessing, c.postProcessing);
        EXPECT_EQ(camera->renderData.antialiasing != engine::AntialiasingMode::None, c.antialiasing);
        // resetCamera() does not touch the volume, so its state carries over between cases. The
        // rows that expect it active come first; one added after an inactive row would also test
        // switching it back on.
        EXPECT_EQ(volume->activeSelf(), c.volume);
    }
}

TEST_F(QualityTest, MotionBlurIsNeverSelectedAtLevelZero) {
    for (int32_t level : {0, 1, 2}) {
        GameOptionHelper::instance()->setQualityLevel(level);
        for (bool isActive : {false, true}) {
            resetCamera();
            scene->setActiveMotionBlurRenderer(isActive);
            // Renderer 1 is expected only for an active request above level 0: level 1 with true
            // gives 1, level 0 with true gives 0.
            EXPECT_EQ(camera->renderData.rendererIndex, isActive && level != 0 ? 1 : 0) << level << " " << isActive;
        }
    }
    // Removed at once rather than at the end of the frame, so the two calls below already run
    // without a camera.
    engine::destroyImmediate(camera->gameObject());
    scene->setActiveMotionBlurRenderer(true);  // without a main camera: nothing, no crash
    scene->setQualitySettings();
}

}  // namespace
}  // namespace game_tests
