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
#include "tests/ui/kit_gl/ScreenshotCompare.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace kit_screenshot_tests {
using namespace KorvaneHelper;

class KitScreenshotTest : public kit_screenshots::GlScreenshotTest, public ::testing::WithParamInterface<bool> {
protected:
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

    kit_screenshots::expectMatchesReference(*shot, withBoxCanvas ? "kit_stack.png" : "kit_stack_no_box_canvas.png");
}

INSTANTIATE_TEST_SUITE_P(BoxCanvas, KitScreenshotTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("WithBoxCanvas") : std::string("WithoutBoxCanvas"); });

}  // namespace kit_screenshot_tests
