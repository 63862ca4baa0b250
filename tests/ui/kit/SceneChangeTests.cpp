// Scene changes in the middle of the kit's motions: whatever was moving, the block count ends
// at 0, game time runs, and the new scene's stack starts empty and works.
#include "tests/ui/kit/KitTest.h"

namespace kit_tests {

struct SceneCase {
    const char* name;
    // Brings the old scene into the state to be left. It gets the fixture as an argument because
    // these functions are written outside it.
    std::function<void(KitTest&, UIHelper*)> before;
};

class SceneChangeTest : public KitTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(SceneChangeTest, LeavesNoBlockAndTimeRunning) {
    GetParam().before(*this, ui);
    // No frame runs between the preparation and the change, so a motion just started is still
    // under way.
    changeScene("KitB");
    frames(10, 0.1f);
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
    EXPECT_EQ(TimeHelper::pauseReferenceCount(), 0);
    EXPECT_GT(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(ui->windowCount(), 0);
    // An empty stack must report that there was nothing to go back to.
    EXPECT_FALSE(ui->backWindow());
    // A stale block or a leftover entry could stay unseen until the next window opens, so one is
    // opened and settled here.
    ASSERT_NE(openWindow("N"), nullptr);
    settleNow();
    EXPECT_TRUE(ui->isCurrentWindow("N"));
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneChangeTest,
    ::testing::Values(SceneCase{"MidOpen", [](KitTest& t, UIHelper*) { t.openWindow("A"); }},
                      SceneCase{"MidClose",
                                [](KitTest& t, UIHelper* ui) {
                                    t.openWindow("A");
                                    t.settleNow();
                                    // The window was settled before, so the motion that the scene
                                    // change cuts off is the closing one.
                                    ui->closeWindow("A");
                                }},
                      // The delayed close's routine ends the window's routines, itself among them.
                      SceneCase{"MidDelayedClose",
                                [](KitTest& t, UIHelper* ui) {
                                    t.openWindow("A");
                                    t.settleNow();
                                    // The delay of 1 s is still running at the change, so the
                                    // close itself has not begun.
                                    ui->closeWindow("A", 1.0f);
                                }},
                      SceneCase{"WithALazilyHiddenWindow",
                                [](KitTest& t, UIHelper*) {
                                    t.openWindow("A");
                                    t.settleNow();
                                    t.openWindow("B", eInactive::Lazy);
                                    t.settleNow();
                                }},
                      SceneCase{"WithAPausedBox",
                                [](KitTest&, UIHelper* ui) {
                                    // No one answers this box, so its pause has to be released by
                                    // the change of scene.
                                    UIMsgBox* box = ui->openCenterMsgBox("t", "b", kBox, nullptr);
                                    box->setPause(true);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitTest, ADelayedCloseFinishesAndStopsItself) {
    openWindow("A");
    settleNow();
    ui->closeWindow("A", 0.2f);
    // 0.8 s cover the delay of 0.2 s and leave 0.6 s for the closing motion.
    frames(8, 0.1f);
    EXPECT_FALSE(ui->isOpenWindow("A"));
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
}

}  // namespace kit_tests
