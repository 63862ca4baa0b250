// The kit's stack drawn by the OpenGL driver at 480×270 and compared with reference pictures
// beside this file: a window on layer 0, one on layer 1 opened with None over it, and a box
// with its dim on top; once with the box's canvas (kit_stack.png) and once without it, the box
// hung under the main canvas and still drawn on top (kit_stack_no_box_canvas.png). Every
// channel within 8, at most 0.5% of the pixels beyond. A failure writes the actual picture and
// a difference picture into the build folder. KART_UPDATE_REFERENCES=1 writes the references
// instead (refused under CI).
#include "foundation/AndroidBackButton.h"
#include "foundation/Logx.h"
#include "foundation/UIScene.h"
#include "ui/kit/UIHelper.h"
#include "ui/kit/UITemplates.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/GlRenderDriver.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace kit_screenshot_tests {
using namespace KorvaneHelper;

class KitScreenshotTest : public testing_support::EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Logx::setLevel(Logx::eLevel::Warn);
        engine::Resources::setRootFolder(KART_BUILD_DIR);
        std::string why;
        auto gl = engine::GlRenderDriver::open({.width = 480, .height = 270, .title = "kit screenshot"}, &why);
        for (int attempt = 0; !gl && attempt < 3 && std::getenv("DISPLAY"); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            gl = engine::GlRenderDriver::open({.width = 480, .height = 270, .title = "kit screenshot"}, &why);
        }
        if (!gl) {
            if (std::getenv("CI")) FAIL() << "no OpenGL context under CI: " << why;
            else GTEST_SKIP() << "no OpenGL context: " << why;
        }
        engine::RenderSystem::instance().setDriver(std::move(gl));
        engine::Screen::setSize(480, 270);
    }
    void TearDown() override {
        Logx::setLevel(Logx::eLevel::All);
        EngineTest::TearDown();
    }

    void buildStack(bool withBoxCanvas) {
        engine::Builder("Services")
            .child(engine::Builder("UIHelper").with<UIHelper>())
            .child(engine::Builder("AndroidBackButton").with<AndroidBackButton>())
            .build();
        UIWindowTemplate("UI/Shot/Back").colour({0.2f, 0.35f, 0.6f, 1.0f}).regist<UIWindow>();
        UIWindowTemplate("UI/Shot/Front").colour({0.85f, 0.5f, 0.2f, 1.0f}).size({200, 120}).offset({90, 40}).regist<UIWindow>();
        UIMsgBoxTemplate("UI/Shot/Box").regist<UIMsgBox>();
        UISceneTemplate scene;
        if (!withBoxCanvas) scene.withoutMsgBoxCanvas();
        scene.root<UIScene>().build();
        UIHelper* ui = UIHelper::instance();
        ui->openWindow(windowData("Back", "UI/Shot/Back", 0, UIWindowData::eInactiveCurrent::Immediately));
        ui->openWindow(windowData("Front", "UI/Shot/Front", 1, UIWindowData::eInactiveCurrent::None));
        ui->openOkCancelMsgBox("Information", "A box over two windows", "UI/Shot/Box", nullptr, nullptr);
        frames(10, 0.1f);  // every motion ends
    }
    static UIWindowData windowData(const char* name, const char* path, int layer, UIWindowData::eInactiveCurrent inactive) {
        UIWindowData d;
        d.name = name;
        d.resPath = path;
        d.layer = layer;
        d.inactiveCurrent = inactive;
        return d;
    }
};

TEST_P(KitScreenshotTest, TheStackMatchesTheReference) {
    const bool withBoxCanvas = GetParam();
    buildStack(withBoxCanvas);
    auto shot = engine::RenderSystem::instance().captureFrame();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 480);
    ASSERT_EQ(shot->height(), 270);

    const char* file = withBoxCanvas ? "kit_stack.png" : "kit_stack_no_box_canvas.png";
    const std::filesystem::path reference = std::filesystem::path(KART_SOURCE_DIR) / "tests/ui/kit_gl" / file;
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

INSTANTIATE_TEST_SUITE_P(BoxCanvas, KitScreenshotTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("WithBoxCanvas") : std::string("WithoutBoxCanvas"); });

}  // namespace kit_screenshot_tests
