// The pause box over a layer-2 game window in the lobby, drawn by the OpenGL driver at 480×270
// from the built assets (tables, fonts, placeholder art) and compared with the reference
// picture beside this file: every channel within 8, at most 0.5% of the pixels beyond. A failure
// writes the actual picture and a difference picture into the build folder.
// KART_UPDATE_REFERENCES=1 writes the reference instead (refused under CI).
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
#include "engine/render/GlRenderDriver.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace game_screenshot_tests {

class GameScreenshotTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Warn);
        engine::Resources::setRootFolder(KART_BUILD_DIR);
        std::string why;
        auto gl = engine::GlRenderDriver::open({.width = 480, .height = 270, .title = "game screenshot"}, &why);
        for (int attempt = 0; !gl && attempt < 3 && std::getenv("DISPLAY"); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            gl = engine::GlRenderDriver::open({.width = 480, .height = 270, .title = "game screenshot"}, &why);
        }
        if (!gl) {
            if (std::getenv("CI")) FAIL() << "no OpenGL context under CI: " << why;
            else GTEST_SKIP() << "no OpenGL context: " << why;
        }
        engine::RenderSystem::instance().setDriver(std::move(gl));
        engine::Screen::setSize(480, 270);
    }
    void TearDown() override {
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        EngineTest::TearDown();
    }
};

TEST_F(GameScreenshotTest, ThePauseBoxOverALayerTwoWindowMatchesTheReference) {
    GameTableHelper::instance()->initialize(AESSettings::instance().table);
    ASSERT_TRUE(GameTableHelper::instance()->loadFailures().empty());
    engine::Builder("Services")
        .child(engine::Builder("SceneHelper").with<GameSceneHelper>())
        .child(engine::Builder("UIHelper").with<GameUIHelper>())
        .child(engine::Builder("AndroidBackButton").with<KorvaneHelper::AndroidBackButton>())
        .build();
    registerGameUITemplates();
    KorvaneHelper::UIWindowTemplate(GameUIHelper::getResourcePath(static_cast<int32_t>(eResource::UILevelUpWindow)))
        .colour({0.85f, 0.5f, 0.2f, 1.0f})
        .size({300.0f, 180.0f})
        .regist<UIGameWindow>();
    engine::SceneManager::registerScene("Lobby", [](engine::SceneContext&) { KorvaneHelper::UISceneTemplate().root<UIGameScene>().build(); });
    auto data = std::make_shared<GameSceneLoadData>("Lobby", "");
    data->config.isCollectGC = false;
    data->config.isUnloadUnUsedAssets = false;
    GameSceneHelper::getInstance()->load(data, nullptr);
    frame(0.02f);

    GameUIHelper* ui = GameUIHelper::getInstance();
    ASSERT_NE(ui->openLevelUpWindow(3, nullptr), nullptr);
    frames(5, 0.1f);
    engine::Runtime::instance().setApplicationPaused(true);
    engine::Runtime::instance().setApplicationPaused(false);
    ASSERT_EQ(engine::Time::timeScale(), 0.0f) << "the pause box holds game time";
    frames(10, 0.1f);  // the box's motion runs on real time

    auto shot = engine::RenderSystem::instance().captureFrame();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 480);
    ASSERT_EQ(shot->height(), 270);
    const char* file = "game_pause_box.png";
    const std::filesystem::path reference = std::filesystem::path(KART_SOURCE_DIR) / "tests/ui/common_gl" / file;
    const char* update = std::getenv("KART_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        ASSERT_EQ(std::getenv("CI"), nullptr) << "references are never rewritten under CI";
        ASSERT_TRUE(shot->writePng(reference));
        GTEST_SKIP() << "wrote " << reference;
    }
    auto expected = engine::Texture::loadPng(reference);
    ASSERT_TRUE(expected) << "no reference at " << reference << " (KART_UPDATE_REFERENCES=1 writes it)";
    ASSERT_EQ(expected->width(), 480);
    ASSERT_EQ(expected->height(), 270);
    engine::Texture diff(480, 270, engine::TextureFormat::RGBA32);
    int beyond = 0;
    for (int y = 0; y < 270; ++y)
        for (int x = 0; x < 480; ++x) {
            const engine::Color a = shot->getPixel(x, y), b = expected->getPixel(x, y);
            const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) * 255.0f;
            const bool off = d > 8.5f;
            beyond += off ? 1 : 0;
            diff.setPixel(x, y, off ? engine::Color::red() : engine::Color(a.r * 0.3f, a.g * 0.3f, a.b * 0.3f, 1.0f));
        }
    const int allowed = 480 * 270 / 200;  // 0.5%
    if (beyond > allowed) {
        const std::filesystem::path out(KART_BUILD_DIR);
        shot->writePng(out / (std::string("actual_") + file));
        diff.writePng(out / (std::string("diff_") + file));
    }
    EXPECT_LE(beyond, allowed) << "pixels beyond the tolerance; see actual_" << file << " and diff_" << file << " in " << KART_BUILD_DIR;
}

}  // namespace game_screenshot_tests
