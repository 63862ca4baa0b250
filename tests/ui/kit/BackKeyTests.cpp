// The back key as tables: Escape scripted at real times, with the time scale at 1 or 0, blocks,
// hooks and windows; then what the presses did (windows closed, the UI root's back) and whether
// the key is ready again.
#include "tests/ui/kit/KitTest.h"

#include <set>

namespace kit_tests {

// One row of the table: the first fields set the scene, and the last two are totals expected over
// the whole run, not per press.
struct BackCase {
    const char* name;
    // The numbers are frame indexes, so {0, 6} means two presses 0.6 s apart and {0, 3} two
    // presses 0.3 s apart.
    std::set<int> pressFrames;  // frames of 0.1 s real time
    bool paused;                // the game's time scale at 0
    int windows;                // open windows (still, no motions)
    int blocks;                 // blocks held through the run
    bool lobby;
    bool tutorial;
    int closed;                 // windows closed by the presses
    int rootBacks;              // UI root back() calls
};

class BackKeyTest : public KitTest, public ::testing::WithParamInterface<BackCase> {
protected:
    // Queues the whole run of input before any frame is played. Each press goes down in its own
    // frame and up in the next: {0, 6} gives down at 0, up at 1, down at 6, up at 7. Two
    // neighbouring indexes would queue no release between them, so presses in a row need a gap of
    // at least one frame.
    void script(const std::set<int>& presses, int frames) {
        auto& s = engine::ScriptedInput::instance();
        for (int i = 0; i < frames; ++i) {
            if (presses.count(i)) s.keyDown(engine::KeyCode::Escape);
            else if (presses.count(i - 1)) s.keyUp(engine::KeyCode::Escape);
            s.nextFrame();
        }
    }
};

TEST_P(BackKeyTest, ActsOncePerReArm) {
    const BackCase& c = GetParam();
    // The windows open without motion and with eInactive::None, so all of them are open before the
    // first press and the drop in windowCount is the number closed.
    for (int i = 0; i < c.windows; ++i) open("W" + std::to_string(i), kStill, eInactive::None);
    // Each call adds one to the block count. The body never releases them, so a block lasts for
    // all presses of the row.
    for (int i = 0; i < c.blocks; ++i) AndroidBackButton::setActiveBlock(true);
    // The hooks capture a copy of the flag, so they hold no reference to the row or to this
    // function's locals.
    AndroidBackButton::setLobbyHook([lobby = c.lobby] { return lobby; });
    AndroidBackButton::setTutorialHook([tutorial = c.tutorial] { return tutorial; });
    if (c.paused) TimeHelper::pause();
    script(c.pressFrames, 12);
    frames(12, 0.1f);
    EXPECT_EQ(c.windows - ui->windowCount(), c.closed);
    EXPECT_EQ(root()->backs, c.rootBacks);
    // Another 0.6 s without a press outlasts the 0.5 s wait, whenever in the run the last press
    // came.
    frames(6, 0.1f);
    EXPECT_TRUE(backKey->isReady()) << "re-armed after 0.5 s of real time";
    // The checks above are EXPECTs, which do not leave the body, so game time is resumed even when
    // one of them fails.
    if (c.paused) TimeHelper::resume();
}

// The first field becomes the test's name through the lambda at the end, so it must be unique and
// made of letters, digits or underscores. With two windows open, {0, 3} closes one, because the
// second press falls inside the 0.5 s wait, while {0, 6} closes both.
INSTANTIATE_TEST_SUITE_P(
    Tables, BackKeyTest,
    ::testing::Values(
        BackCase{"OnePressClosesTheTopWindow", {0}, false, 2, 0, false, false, 1, 0},
        BackCase{"NoWindowGoesToTheRoot", {0}, false, 0, 0, false, false, 0, 1},
        BackCase{"PressesPointThreeApartActOnce", {0, 3}, false, 2, 0, false, false, 1, 0},
        BackCase{"PressesPointSixApartActTwice", {0, 6}, false, 2, 0, false, false, 2, 0},
        BackCase{"PausedTimeStillReArms", {0, 6}, true, 2, 0, false, false, 2, 0},
        BackCase{"ABlockSwallowsThePress", {0, 6}, false, 2, 1, false, false, 0, 0},
        BackCase{"TheLobbyTakesEveryPress", {0}, false, 2, 0, true, false, 0, 1},
        BackCase{"ATutorialTurnsTheKeyOff", {0, 6}, false, 2, 0, false, true, 0, 0},
        BackCase{"TwoWindowsThenTheRoot", {0, 6, 11}, false, 2, 0, false, false, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The press does nothing while blocked, yet it uses up the key. Lifting the block does not make it
// ready again; only the wait does.
TEST_F(KitTest, ABlockedPressStillStartsTheReArm) {
    AndroidBackButton::setActiveBlock(true);
    pressBack();
    frame(0.1f);
    EXPECT_FALSE(backKey->isReady());
    AndroidBackButton::setActiveBlock(false);
    frames(6, 0.1f);
    EXPECT_TRUE(backKey->isReady());
}

// Unlike a blocked press, one made during a tutorial is dropped before the wait begins, so the key
// is still ready one frame later.
TEST_F(KitTest, ATutorialPressStartsNoReArm) {
    AndroidBackButton::setTutorialHook([] { return true; });
    pressBack();
    frame(0.1f);
    EXPECT_TRUE(backKey->isReady());
}

// The count goes 1, 2, 1, 0, and the key stays blocked until the last of these. One release too
// many is logged as -1, but the count is put back to 0. If it stayed at -1, the next block would
// only bring it to 0 and block nothing.
TEST_F(KitTest, UnbalancedReleasesAreReportedAndTheKeyWorksAgain) {
    AndroidBackButton::setActiveBlock(true);
    AndroidBackButton::setActiveBlock(true);
    AndroidBackButton::setActiveBlock(false);
    EXPECT_TRUE(AndroidBackButton::isBlock());
    AndroidBackButton::setActiveBlock(false);
    EXPECT_FALSE(AndroidBackButton::isBlock());
    AndroidBackButton::setActiveBlock(false);
    EXPECT_TRUE(logged(engine::LogType::Error, "Invalid block reference count -1"));
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
    backKey->back();
    EXPECT_EQ(root()->backs, 1);
}

// The faults that would strand a block: each ends with the count at 0 and the key working.
struct StrandCase {
    const char* name;
    // Receives the running test, for its window openers, and the UI helper, so a row can cause its
    // fault without a fixture of its own.
    std::function<void(KitTest&, UIHelper*)> script;
};

class BackKeyStrandTest : public KitTest, public ::testing::WithParamInterface<StrandCase> {};

TEST_P(BackKeyStrandTest, TheCountEndsAtZeroAndTheKeyWorks) {
    GetParam().script(*this, ui);
    // One second is enough for the motions and the 0.3 s delayed closes to end before the count is
    // read.
    frames(10, 0.1f);
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
    const int before = root()->backs;
    // Any window still open would take the back call for itself, so all are closed first and the
    // root must then get it.
    ui->closeAllWindow();
    frames(2, 0.1f);
    backKey->back();
    EXPECT_EQ(root()->backs, before + 1);
}

// Each script only starts its fault and returns; the test body plays the frames that let it run
// out.
INSTANTIATE_TEST_SUITE_P(
    Faults, BackKeyStrandTest,
    ::testing::Values(
        StrandCase{"ClosedDuringItsOpenMotion", [](KitTest& t, UIHelper* ui) {
                       t.openWindow("A");
                       // No frame runs between the two calls, so the close arrives while the
                       // window is still opening.
                       ui->closeWindow("A");
                   }},
        StrandCase{"ClosedTwice", [](KitTest& t, UIHelper* ui) {
                       t.openWindow("A");
                       t.settleNow();
                       ui->closeWindow("A");
                       ui->closeWindow("A");
                   }},
        StrandCase{"DelayedCloseTwice", [](KitTest& t, UIHelper* ui) {
                       t.openWindow("A");
                       ui->closeWindow("A", 0.3f);
                       // Both closes are waiting at once, so the second comes due for a window
                       // that the first has already dealt with.
                       ui->closeWindow("A", 0.3f);
                   }},
        StrandCase{"LazyUnderAnOpenWindow", [](KitTest& t, UIHelper*) {
                       t.openWindow("A");
                       t.settleNow();
                       t.openWindow("B", eInactive::Lazy);
                   }},
        StrandCase{"ImmediatelyOverAnOpeningWindow", [](KitTest& t, UIHelper*) {
                       t.openWindow("A");
                       t.openWindow("B");
                   }},
        StrandCase{"PausedBoxOnScaledTime", [](KitTest&, UIHelper* ui) {
                       UIMsgBox* box = ui->openCenterMsgBox("t", "b", kBox, nullptr);
                       box->setPause(true);
                   }},
        StrandCase{"DestroyedMidMotion", [](KitTest& t, UIHelper*) {
                       // The object goes away without any close call, so the block taken for its
                       // motion cannot be released by the closing path.
                       engine::destroy(t.openWindow("A")->gameObject());
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace kit_tests

namespace kit_tests {

// With two back key components present, a press handled by both would close A and B and leave a
// count of 0. The expected 1 shows that a single one acts.
TEST_F(KitTest, ADuplicateServiceLeavesOnePressOneAction) {
    engine::GameObject::create("SecondBackKey")->addComponent<AndroidBackButton>();
    open("A", kStill, eInactive::None);
    open("B", kStill, eInactive::None);
    pressBack();
    frames(2, 0.1f);
    EXPECT_EQ(ui->windowCount(), 1);
}

}  // namespace kit_tests
