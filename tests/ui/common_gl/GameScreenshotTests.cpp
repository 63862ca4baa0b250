// The pause box over a layer-2 game window in the lobby, drawn by the OpenGL driver at 480×270
// from the built assets (tables, fonts, placeholder art) and compared with the reference
// picture beside this file, as the kit's screenshot tests compare theirs.
#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplates.h"
#include "ui/common/UIGameScene.h"

#include "game/GameSceneHelper.h"

#include "data/AESSettings.h"
#include "data/GameTableHelper.h"

#include "foundation/AndroidBackButton.h"
#include "foundation/Logx.h"
#include "ui/kit/UITemplates.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/EngineTest.h"
#include "tests/ui/kit_gl/ScreenshotCompare.h"

#include <gtest/gtest.h>


namespace game_screenshot_tests {

using GameScreenshotTest = kit_screenshots::GlScreenshotTest;

TEST_F(GameScreenshotTest, ThePauseBoxOverALayerTwoWindowMatchesTheReference) {
    // A load failure ends the test here, because an ASSERT returns from the test body before any
    // service or scene is built on incomplete tables.
    GameTableHelper::instance()->initialize(AESSettings::instance().table);
    ASSERT_TRUE(GameTableHelper::instance()->loadFailures().empty());
    engine::Builder("Services")
        .child(engine::Builder("SceneHelper").with<GameSceneHelper>())
        .child(engine::Builder("UIHelper").with<GameUIHelper>())
        .child(engine::Builder("AndroidBackButton").with<KorvaneHelper::AndroidBackButton>())
        .build();
    registerGameUITemplates();
    // The level-up window gets a plain 300×180 panel with UIGameWindow on it, registered under the
    // path that its resource id resolves to. This has to be in place before openLevelUpWindow asks
    // for that window.
    KorvaneHelper::UIWindowTemplate(GameUIHelper::getResourcePath(static_cast<int32_t>(eResource::UILevelUpWindow)))
        .colour({0.85f, 0.5f, 0.2f, 1.0f})
        .size({300.0f, 180.0f})
        .regist<UIGameWindow>();
    // The lambda builds the UI root when the scene is loaded, so the name "Lobby" must be
    // registered before the load below that uses it.
    engine::SceneManager::registerScene("Lobby", [](engine::SceneContext&) { KorvaneHelper::UISceneTemplate().root<UIGameScene>().build(); });
    auto data = std::make_shared<GameSceneLoadData>("Lobby", "");
    data->config.isCollectGC = false;
    data->config.isUnloadUnUsedAssets = false;
    GameSceneHelper::getInstance()->load(data, nullptr);
    // One frame runs between the load and the first use of the UI, so that the lobby's root is
    // there to hold the window.
    frame(0.02f);

    GameUIHelper* ui = GameUIHelper::getInstance();
    ASSERT_NE(ui->openLevelUpWindow(3, nullptr), nullptr);
    frames(5, 0.1f);
    // Pausing and resuming the application, with no frame between, is what brings up the pause
    // box. The resume does not lift the hold on game time, as the check of the time scale shows.
    engine::Runtime::instance().setApplicationPaused(true);
    engine::Runtime::instance().setApplicationPaused(false);
    ASSERT_EQ(engine::Time::timeScale(), 0.0f) << "the pause box holds game time";
    frames(10, 0.1f);  // the box's motion runs on real time

    auto shot = engine::RenderSystem::instance().captureFrame();
    ASSERT_TRUE(shot);
    // The size is checked apart from the picture, so a wrong render size is reported as such and
    // ends the test before the comparison.
    ASSERT_EQ(shot->width(), 480);
    ASSERT_EQ(shot->height(), 270);
    kit_screenshots::expectMatchesReference(*shot, "game_pause_box.png", "tests/ui/common_gl");
}

}  // namespace game_screenshot_tests
