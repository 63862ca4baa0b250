// The facade: safe-area numbering and layer fall-backs, the canvas-match boundary, the pause
// hook, and the coordinate utilities (behind the camera, on its plane, a zero-size screen).
#include "tests/ui/kit/KitTest.h"

#include <cmath>

namespace kit_tests {

// The kit scene has layers 0 to 2, so the last safe area is number 2. Asking for number 3 directly
// gives null, while opening a window on layer 3 does not fail but lands on layer 0. The message
// box canvas has a single safe area, hence a last layer index of 0.
TEST_F(KitTest, SafeAreasAreNumberedInHierarchyOrder) {
    EXPECT_EQ(ui->getMainSafeArea(2)->name(), "SafeArea2");
    EXPECT_EQ(ui->getMainLastSafeArea(), ui->getMainSafeArea(2));
    EXPECT_EQ(ui->getMainSafeArea(3), nullptr);
    UIWindow* w = open("A", kStill, eInactive::Immediately, eAdd::First, 3);
    EXPECT_EQ(w->transform()->parent()->gameObject()->name(), "SafeArea0") << "a missing layer falls back to layer 0";
    EXPECT_EQ(ui->msgBoxRoot().lastLayer, 0);
}

// With no canvas and no safe areas there is nothing to parent to, so the result is null. Once a
// canvas is set, a layer number is of no use without safe areas, and the canvas's own object comes
// back.
TEST_F(KitTest, ARootWithoutSafeAreasParentsToItsCanvas) {
    UIHelper::Root root;
    EXPECT_EQ(UIHelper::findParent(root, 0), nullptr);
    engine::GameObject* go = engine::GameObject::create("Bare");
    go->addComponent<engine::RectTransform>();
    root.canvas = go->addComponent<engine::Canvas>();
    EXPECT_EQ(UIHelper::findParent(root, 1), go);
}

TEST_F(KitTest, AMissingTaggedRootIsAnEmptyRootWithAWarning) {
    UIHelper::Root root = ui->findRoot("NoSuchTag");
    EXPECT_EQ(root.canvas.get(), nullptr);
    EXPECT_TRUE(root.safeAreas.empty());
    EXPECT_TRUE(logged(engine::LogType::Warning, "Failed find tag NoSuchTag object"));
}

// 1600 / 1000 is exactly 1.6 and still gives 0; one pixel more, 1.601, gives 1, as does 1280 / 720
// at about 1.78. A height of 0 has no aspect and must give 0.
TEST_F(KitTest, TheCanvasMatchesTheWidthUpToAnAspectOf16) {
    EXPECT_EQ(AutoReferenceResolutionMatch::matchFor(1600, 1000), 0.0f);
    EXPECT_EQ(AutoReferenceResolutionMatch::matchFor(1601, 1000), 1.0f);
    EXPECT_EQ(AutoReferenceResolutionMatch::matchFor(1280, 720), 1.0f);
    EXPECT_EQ(AutoReferenceResolutionMatch::matchFor(100, 0), 0.0f);
}

class PausingUIHelper : public UIHelper {
public:
    int pauseBoxes = 0;
    void openPauseMsgBox() override { ++pauseBoxes; }
};

TEST_F(KitTest, OneBackgroundPauseIsSwallowedWhenAsked) {
    // The fixture's helper has to be gone before the subclass is added, so that the instance
    // lookup finds the new one. The ui pointer must not be used in this test from here on.
    engine::destroyImmediate(ui->gameObject());
    auto* helper = engine::GameObject::create("Other")->addComponent<PausingUIHelper>();
    ASSERT_EQ(UIHelper::getInstance<PausingUIHelper>(), helper);
    helper->isNotShowPauseMsg = true;
    engine::Runtime::instance().setApplicationPaused(true);
    EXPECT_EQ(helper->pauseBoxes, 0);
    EXPECT_FALSE(helper->isNotShowPauseMsg);
    // The first pause used up the flag. Resuming in between makes the next call a new pause, which
    // must open the box.
    engine::Runtime::instance().setApplicationPaused(false);
    engine::Runtime::instance().setApplicationPaused(true);
    EXPECT_EQ(helper->pauseBoxes, 1);
}

class CoordinatesTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        camGo = engine::GameObject::create("Cam");
        camera = camGo->addComponent<engine::Camera>();
        canvasGo = engine::GameObject::create("C");
        rt = canvasGo->addComponent<engine::RectTransform>();
        // With a centred pivot the canvas runs from -240 to 240 and from -135 to 135, the ranges
        // the expected values below rest on.
        rt->setSizeDelta({480, 270});
        rt->setPivot({0.5f, 0.5f});
    }
    engine::GameObject* camGo = nullptr;
    engine::Camera* camera = nullptr;
    engine::GameObject* canvasGo = nullptr;
    engine::RectTransform* rt = nullptr;
};

TEST_F(CoordinatesTest, APointAheadMapsThroughTheViewport) {
    const engine::Vector3 world{1.0f, 0.5f, 10.0f};
    // The expectation is built from the camera's own viewport point, so it holds for whatever
    // field of view the camera has.
    const engine::Vector3 v = camera->worldToViewportPoint(world);
    const engine::Vector2 p = UIHelper::worldToCanvasPosition(camera, rt, world);
    EXPECT_NEAR(p.x, v.x * 480 - 240, 1e-3);
    EXPECT_NEAR(p.y, v.y * 270 - 135, 1e-3);
}

TEST_F(CoordinatesTest, BehindTheCameraOrOnItsPlaneIsMinusFiveTimes) {
    for (float z : {-10.0f, 0.0f}) {
        const engine::Vector3 world{1.0f, 0.5f, z};
        const engine::Vector3 v = camera->worldToViewportPoint(world);
        const engine::Vector2 p = UIHelper::worldToCanvasPosition(camera, rt, world);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << z;
        // On the camera's plane the viewport point itself may not be finite, and then there is
        // nothing to compare with; the result must be finite all the same. Otherwise a centred x
        // of 60, say, has to come out as -300.
        if (std::isfinite(v.x)) {
            EXPECT_NEAR(p.x, -5.0f * (v.x * 480 - 240), 1e-2) << z;
        }
    }
}

TEST_F(CoordinatesTest, AZeroSizeScreenGivesZeroNeverNaN) {
    // Dividing by this size would give NaN or infinity. The checks below do not stop the test when
    // they fail, so the size is put back in either case.
    engine::Screen::setSize(0, 0);
    const engine::Vector3 p = UIHelper::screenToCanvasPosition(rt, {100, 50, 0});
    EXPECT_EQ(p, engine::Vector3(0.0f));
    const engine::Vector2 w = UIHelper::worldToCanvasPosition(camera, rt, {1, 1, 5});
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y));
    engine::Screen::setSize(480, 270);
}

TEST_F(CoordinatesTest, ViewportAndScreenPositionsAreCentred) {
    // (0.75 - 0.5) * 480 = 120 and (0.25 - 0.5) * 270 = -67.5; the depth of 9 is dropped. The
    // screen point (480, 270) is the top right corner, half the canvas from the centre.
    EXPECT_EQ(UIHelper::viewportToCanvasPosition(rt, {0.75f, 0.25f, 9.0f}), engine::Vector3(120.0f, -67.5f, 0.0f));
    EXPECT_EQ(UIHelper::screenToCanvasPosition(rt, {480, 270, 0}), engine::Vector3(240.0f, 135.0f, 0.0f));
    UIHelper::worldToCanvasPosition(camera, rt, {0, 0, 0}, nullptr);
    EXPECT_TRUE(logged(engine::LogType::Error, "setObject is null"));
}

}  // namespace kit_tests
