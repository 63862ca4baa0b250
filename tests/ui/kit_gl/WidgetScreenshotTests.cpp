// The kit's sample window drawn by the OpenGL driver at 480×270 and compared with the reference
// beside this file (kit_widgets.png): a tab bar over a masked list of 150 rows, a gauge at
// 66%, a level bar at 40/200, the counter's 1,234,567, a countdown at 01:01:01 on a fake wall
// clock, a toggle on and a greyed button. Every channel within 8, at most 0.5% of the pixels
// beyond. A failure writes the actual picture and a difference picture into the build folder;
// KART_UPDATE_REFERENCES=1 writes the reference instead (refused under CI).
#include "foundation/AndroidBackButton.h"
#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"
#include "foundation/UIScene.h"
#include "ui/kit/UIHelper.h"
#include "ui/kit/UITemplates.h"
#include "ui/kit/UIWidgetTemplates.h"

#include "engine/core/Builder.h"
#include "engine/core/Clock.h"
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

namespace kit_widget_screenshot_tests {
using namespace KorvaneHelper;

class WidgetScreenshotTest : public kit_screenshots::GlScreenshotTest {
protected:
    void TearDown() override {
        engine::Clock::setSource(nullptr);
        GlScreenshotTest::TearDown();
    }
};

TEST_F(WidgetScreenshotTest, TheSampleWindowMatchesTheReference) {
    auto clock = std::make_shared<engine::FakeClock>(int64_t(638000000000000000));
    engine::Clock::setSource(clock);
    engine::Builder("Services")
        .child(engine::Builder("UIHelper").with<UIHelper>())
        .child(engine::Builder("CoroutineHelper").with<CoroutineHelper>())
        .child(engine::Builder("AndroidBackButton").with<AndroidBackButton>())
        .build();
    UIKitWidgetTemplates::regist();
    UISceneTemplate().root<UIScene>().build();
    UIKitSampleWindowData data;
    data.name = "Sample";
    data.resPath = UIKitPaths::SampleWindow;
    data.coolTime = clock->localNowTicks() + 90061 * engine::kTicksPerSecond;
    ASSERT_NE((UIHelper::instance()->openWindow<UIKitSampleWindow, UIKitSampleWindowData>(data)), nullptr);
    frames(3, 0.1f);
    auto shot = engine::RenderSystem::instance().captureFrame();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 480);
    ASSERT_EQ(shot->height(), 270);

    kit_screenshots::expectMatchesReference(*shot, "kit_widgets.png");
}

}  // namespace kit_widget_screenshot_tests
