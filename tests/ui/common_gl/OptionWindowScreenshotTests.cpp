// The option window (1004) on its template, drawn by the OpenGL driver at 480×270 from the
// built assets with the options at their defaults once chosen (quality 1, music and sound on,
// km/h, not signed in) and compared with the reference picture beside this file.
#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplates.h"
#include "ui/common/UIGameScene.h"
#include "ui/common/windows/UIOptionWindows.h"

#include "game/GameCoroutineHelper.h"
#include "game/GameOptionHelper.h"
#include "game/GameResourceHelper.h"
#include "game/GameSceneHelper.h"
#include "game/StartUpPlatform.h"

#include "data/AESSettings.h"
#include "data/GameTableHelper.h"

#include "foundation/AndroidBackButton.h"
#include "foundation/OptionHelper.h"
#include "ui/kit/UITemplates.h"

#include "engine/core/Builder.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/ui/kit_gl/ScreenshotCompare.h"

#include <gtest/gtest.h>

namespace option_screenshot_tests {

class OptionWindowScreenshotTest : public kit_screenshots::GlScreenshotTest {
protected:
    void SetUp() override {
        GlScreenshotTest::SetUp();
        // When the base has skipped the test, nothing below is set up, and the preference store
        // and platform are left as they were.
        if (IsSkipped()) return;
        // The in-memory store goes in before any option is read or set. The picture then does not
        // depend on options saved on the machine, and the setters below do not change them.
        engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
        GameTableHelper::instance()->initialize(AESSettings::instance().table);
        ASSERT_TRUE(GameTableHelper::instance()->loadFailures().empty());
        engine::Builder("Services")
            .child(engine::Builder("SceneHelper").with<GameSceneHelper>())
            .child(engine::Builder("UIHelper").with<GameUIHelper>())
            .child(engine::Builder("Resources").with<GameResourceHelper>())
            .child(engine::Builder("Routines").with<GameCoroutineHelper>())
            .child(engine::Builder("AndroidBackButton").with<KorvaneHelper::AndroidBackButton>())
            .build();
        registerGameUITemplates();
        // Registered before the load, which finds the scene by this name and runs the lambda to
        // build its root.
        engine::SceneManager::registerScene("Lobby", [](engine::SceneContext&) { KorvaneHelper::UISceneTemplate().root<UIGameScene>().build(); });
        auto data = std::make_shared<GameSceneLoadData>("Lobby", "");
        data->config.isCollectGC = false;
        data->config.isUnloadUnUsedAssets = false;
        GameSceneHelper::getInstance()->load(data, nullptr);
        frame(0.02f);
        // Quality and speed unit are chosen explicitly, before the window opens, so its controls
        // show these values from their first frame.
        GameOptionHelper::instance()->setQualityLevel(1);
        GameOptionHelper::instance()->setSpeedUnit(eSpeedUnit::KMH);
        KorvaneHelper::OptionHelper::instance()->initialize();
        // The platform object is handed over by unique_ptr and stays in force until TearDown
        // resets it.
        StartUpPlatform::set(std::make_unique<DesktopStartUpPlatform>());
    }
    // The platform and the preference store are shared beyond this fixture, so both are reset to
    // keep them from reaching the next test. The base is torn down last, the reverse of SetUp.
    // GoogleTest also calls this after a skipped SetUp, so both resets can run with nothing set.
    void TearDown() override {
        StartUpPlatform::reset();
        engine::PreferenceStore::resetShared();
        GlScreenshotTest::TearDown();
    }
};

TEST_F(OptionWindowScreenshotTest, TheOptionWindowWithItsControls) {
    UIGameWindowData data;
    // The resource id and the window type in the call below are given separately, so the two must
    // name the same window.
    data.resourceId = static_cast<int32_t>(eResource::UIOptionWindow);
    data.layer = 2;
    data.inactiveCurrent = KorvaneHelper::UIWindowData::eInactiveCurrent::None;
    auto* window = GameUIHelper::getInstance()->openGameWindow<UIOptionWindow>(data);
    // A null window ends the test here, so that a picture of the bare lobby is not compared.
    ASSERT_NE(window, nullptr);
    frames(5, 0.1f);  // the open motion has ended
    auto shot = engine::RenderSystem::instance().captureFrame();
    ASSERT_TRUE(shot);
    kit_screenshots::expectMatchesReference(*shot, "option_window.png", "tests/ui/common_gl");
}

}  // namespace option_screenshot_tests
