// The window stack as tables: a script of operations, with and without animators, frames run
// until the motions end; then the stack (head first), the shown windows, the live instances and
// the back-key blocks.
#include "tests/ui/kit/KitTest.h"

#include <set>
#include <sstream>

namespace kit_tests {

// Runs short scripts of window operations and compares the state left behind, then checks single
// moments that a settled state can't show. A row's steps are parsed into calls on the UI helper,
// with frames run after a step unless it asks for none, and one shared test body compares the
// outcome. Rows are built once with animators and once without, since a close or a hide can finish
// at once without a motion. The single tests look between call and settle: the back-key count,
// callback order, missing templates, paused time and direct destruction.
struct StackCase {
    const char* name;
    bool animated;
    // "open A [none|lazy|last]", "close A", "closeNow A" (no settle), "back", "dispose A",
    // "until A", "all", "box", "settle"; every step but closeNow and "open... nosettle" settles.
    std::vector<std::string> steps;
    // Records, not windows: one name can stand here twice.
    std::vector<std::string> stack;
    // Listed in the order in which the test probes the names, not in stack order.
    std::vector<std::string> shown;
    // Live windows, which can differ from the number of records: a reopened window has two records
    // and one instance, a queued one has a record and no instance yet.
    int instances;
};

class WindowStackTest : public KitTest, public ::testing::WithParamInterface<StackCase> {
protected:
    // The first word is the operation, the second the window's name, the rest are modes in free
    // order. "open B lazy nosettle" opens B with Lazy and runs no frames. Operations such as
    // "back" leave the name empty.
    void run(const std::string& step, bool animated) {
        std::istringstream in(step);
        std::string op, name, word;
        in >> op >> name;
        std::set<std::string> modes;
        while (in >> word) modes.insert(word);
        const char* path = animated ? kAnimated : kStill;
        bool wait = !modes.count("nosettle");
        if (op == "open") {
            // Without a mode word the current window is hidden immediately.
            eInactive inactive = modes.count("none") ? eInactive::None : modes.count("lazy") ? eInactive::Lazy : eInactive::Immediately;
            open(name, path, inactive, modes.count("last") ? eAdd::Last : eAdd::First);
        } else if (op == "close") {
            ui->closeWindow(name);
        } else if (op == "closeNow") {
            ui->closeWindow(name);
            wait = false;
        } else if (op == "back") {
            // Expects a window to close, so a script may use "back" only while one is open.
            EXPECT_TRUE(ui->backWindow());
        } else if (op == "dispose") {
            ui->disposeWindow(name);
        } else if (op == "until") {
            ui->closeUntilTargetWindow(name);
        } else if (op == "all") {
            ui->closeAllWindow();
        } else if (op == "box") {
            ui->openCenterMsgBox("title", "body", animated ? kBox : kStillBox, nullptr);
        }
        if (wait) settle();
    }
};

TEST_P(WindowStackTest, EndsInTheExpectedStack) {
    const StackCase& c = GetParam();
    for (const std::string& step : c.steps) run(step, c.animated);
    // Needed for scripts whose last step ran no frames; otherwise a motion could still be under
    // way.
    settle();
    EXPECT_EQ(stack(), c.stack);
    std::vector<std::string> shownNow;
    // A row that uses another name must add it here, or that window's visibility goes unchecked.
    for (const char* name : {"A", "B", "C", "UIMsgBox_1", "UIMsgBox_2"}) {
        if (shown(name)) shownNow.push_back(name);
    }
    EXPECT_EQ(shownNow, c.shown);
    EXPECT_EQ(ui->windowCount(), c.instances);
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0) << "no block outlives the motions";
}

const std::vector<StackCase> kStackCases = [] {
    std::vector<StackCase> rows;
    for (bool animated : {true, false}) {
        // Reads the loop's current animated value, so a row is written once and comes out in both
        // forms.
        auto add = [&](const char* name, std::vector<std::string> steps, std::vector<std::string> stack, std::vector<std::string> shown,
                       int instances) { rows.push_back({name, animated, std::move(steps), std::move(stack), std::move(shown), instances}); };
        add("ImmediatelyHidesTheCurrent", {"open A", "open B"}, {"B", "A"}, {"B"}, 2);
        add("NoneLeavesTheCurrentShown", {"open A", "open B none"}, {"B", "A"}, {"A", "B"}, 2);
        // Lazy hides only at the open end: without an animator there is none.
        add("LazyHidesAtTheOpenEnd", {"open A", "open B lazy"}, {"B", "A"}, animated ? std::vector<std::string>{"B"} : std::vector<std::string>{"A", "B"}, 2);
        // B hid A when it opened, so closing B has to show A again.
        add("ClosingTheTopResumesTheOneBelow", {"open A", "open B", "close B"}, {"A"}, {"A"}, 1);
        add("ClosingALazyTopShowsTheOneBelow", {"open A", "open B lazy", "close B"}, {"A"}, {"A"}, 1);
        add("BackClosesTheTop", {"open A", "open B", "back"}, {"A"}, {"A"}, 1);
        // A's window is reused: three records, two instances.
        add("ReopeningALowerWindowPushesASecondRecord", {"open A", "open B", "open A"}, {"A", "B", "A"}, {"A"}, 2);
        // Removes only A's upper record. The lower one still needs the window, so it stays alive
        // but hidden under B.
        add("ClosingItsTopRecordKeepsItHidden", {"open A", "open B", "open A", "close A"}, {"B", "A"}, {"B"}, 2);
        // Goes on from the case above: closing B shows A through its remaining record, and the
        // last close destroys it.
        add("ItCanCloseAgainOnceShownAgain", {"open A", "open B", "open A", "close A", "close B", "close A"}, {}, {}, 0);
        add("DisposeGoesWithoutMotion", {"open A", "open B", "dispose B"}, {"A"}, {"A"}, 1);
        add("CloseUntilTarget", {"open A", "open B", "open C", "until A"}, {"A"}, {"A"}, 1);
        add("CloseUntilTheCurrentDoesNothing", {"open A", "open B", "until B"}, {"B", "A"}, {"B"}, 2);
        // The target is never met, so the closing runs to the bottom of the stack.
        add("CloseUntilAnAbsentNameEmptiesTheStack", {"open A", "open B", "until Z"}, {}, {}, 0);
        add("CloseAllLeavesNothingShown", {"open A", "open B none", "all"}, {}, {}, 0);
        // B waits as a record only; no window has been created for it, hence one instance.
        add("ALastRecordQueuesBelow", {"open A", "open B last"}, {"A", "B"}, {"A"}, 1);
        // Closing A brings B's record to the head, and its window is created then.
        add("AQueuedRecordOpensAtTheHead", {"open A", "open B last", "close A"}, {"B"}, {"B"}, 1);
        add("LastOnAnEmptyStackOpensAtOnce", {"open A last"}, {"A"}, {"A"}, 1);
        add("ABoxLeavesTheWindowBelowShown", {"open A", "box"}, {"UIMsgBox_1", "A"}, {"A", "UIMsgBox_1"}, 2);
        add("BoxesGetUniqueNames", {"open A", "box", "box"}, {"UIMsgBox_2", "UIMsgBox_1", "A"}, {"A", "UIMsgBox_1", "UIMsgBox_2"}, 3);
        add("BackClosesABox", {"open A", "box", "back"}, {"A"}, {"A"}, 1);
        // With animators B is still in its close motion when C opens. The window to hide is A, the
        // one left in the stack, and B still goes away by itself.
        add("AWindowOverAClosingOneDoesNotHideIt", {"open A", "open B", "closeNow B", "open C"}, {"C", "A"}, {"C"}, 2);
        // A window closed during its own open motion.
        add("ClosedDuringItsOpenMotion", {"open A", "open B lazy nosettle", "close B"}, {"A"}, {"A"}, 1);
        // With animators the second close meets a window already closing; it must not take A's
        // record as well.
        add("ClosedTwice", {"open A", "open B", "closeNow B", "close B"}, {"A"}, {"A"}, 1);
        // A is hidden before its open motion ends, so the block it took must be released by the
        // hiding; the shared check for zero blocks covers this.
        add("ImmediatelyOverAWindowMidOpen", {"open A nosettle", "open B"}, {"B", "A"}, {"B"}, 2);
        add("ImmediatelyOverAWindowMidOpenThenBack", {"open A nosettle", "open B", "back"}, {"A"}, {"A"}, 1);
        // Each close shows the window hidden one level below: first B, then A.
        add("LazyOverLazy", {"open A", "open B lazy", "open C lazy", "close C", "close B"}, {"A"}, {"A"}, 1);
    }
    return rows;
}();

// GoogleTest needs unique names of letters, digits and underscores. The suffix separates the two
// forms of a row, so row names must keep to those characters too.
INSTANTIATE_TEST_SUITE_P(Tables, WindowStackTest, ::testing::ValuesIn(kStackCases), [](const auto& info) {
    return std::string(info.param.name) + (info.param.animated ? "_Animated" : "_Still");
});

TEST_F(KitTest, AnOpeningWindowBlocksTheBackKeyUntilItsOpenEnds) {
    open("A");
    // No frame has run yet: the block is taken inside the open call.
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 1);
    EXPECT_TRUE(ui->getWindow("A")->isBlockShown());
    settle();
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
    ui->closeWindow("A");
    // Closing takes the block again at once, for the length of the close motion.
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 1);
    settle();
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
}

TEST_F(KitTest, ALazilyHiddenWindowHoldsNoBlockAndReplaysItsOpenWhenShown) {
    open("A");
    settle();
    open("B", kAnimated, eInactive::Lazy);
    settle();
    UIWindow* a = ui->getWindow("A");
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_TRUE(a->isBlockShown()) << "it comes back blocked";
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0) << "the key works while B is open";
    // No frame runs before the next two checks, so A must be shown within this call and not when
    // B's motion ends.
    ui->closeWindow("B");
    EXPECT_TRUE(a->gameObject()->activeSelf()) << "shown as soon as B starts to close";
    EXPECT_TRUE(a->isMotion(1)) << "its open motion replays";
    settle();
    EXPECT_FALSE(a->isBlockShown());
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
}

TEST_F(KitTest, AMissingTemplateChangesNothing) {
    open("A");
    settle();
    EXPECT_EQ(open("B", "UI/Test/Missing"), nullptr);
    EXPECT_EQ(stack(), std::vector<std::string>{"A"});
    EXPECT_TRUE(shown("A"));
    EXPECT_EQ(ui->openCenterMsgBox("t", "b", "UI/Test/Missing", nullptr), nullptr);
    // The failed box before this must not have advanced the numbering, so this one is still number
    // 1.
    EXPECT_NE(ui->openCenterMsgBox("t", "b", kBox, nullptr), nullptr);
    EXPECT_TRUE(ui->existWindow("UIMsgBox_1")) << "a failed box uses no number";
    UIPanelData panel;
    panel.name = "P";
    panel.resPath = "UI/Test/Missing";
    EXPECT_EQ(ui->openPanel(panel), nullptr);
    EXPECT_FALSE(ui->existPanel("P"));
}

TEST_F(KitTest, TheDestroyCallbackSeesTheStackAfterTheChange) {
    open("A");
    settle();
    UIWindowData data;
    data.name = "B";
    // Without an animator the close finishes inside closeWindow, so the callback has run by the
    // time the checks follow, with no frame between.
    data.resPath = kStill;
    std::vector<std::string> seen;
    bool aShown = false;
    data.destroyCallback = [&] {
        // Reads the state from inside the callback: B's record must already be gone and A shown
        // again.
        seen = stack();
        aShown = shown("A");
    };
    ui->openWindow(std::move(data));
    ui->closeWindow("B");
    EXPECT_EQ(seen, std::vector<std::string>{"A"});
    EXPECT_TRUE(aShown);
}

TEST_F(KitTest, AWindowDestroyedWithoutDisposeLeavesTheStackAndResumesTheOneBelow) {
    bool called = false;
    // Not settled on purpose: A is still opening, and holding a block, when B hides it.
    open("A");
    UIWindowData data;
    data.name = "B";
    data.resPath = kAnimated;
    data.destroyCallback = [&] { called = true; };
    UIWindow* b = ui->openWindow(std::move(data));
    frame(0.05f);
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 1) << "B mid-open; A, hidden mid-open, holds none";
    // Goes past the UI helper: the stack has to notice the loss by itself, drop B's record and
    // release B's block.
    engine::destroy(b->gameObject());
    settle();
    EXPECT_EQ(stack(), std::vector<std::string>{"A"});
    EXPECT_TRUE(shown("A"));
    EXPECT_FALSE(called) << "destroy callbacks run only on dispose";
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
}

TEST_F(KitTest, DelayedCloseHoldsTheBlockerForGameTime) {
    open("A", kStill);
    // The window has no animator, so only the delay keeps it open.
    ui->closeWindow("A", 0.5f);
    EXPECT_TRUE(ui->getWindow("A")->isBlockShown());
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 1);
    TimeHelper::pause();
    // A second of frames, twice the delay, must not count while the game is paused.
    frames(10, 0.1f);
    EXPECT_TRUE(ui->isOpenWindow("A")) << "game time stands still";
    TimeHelper::resume();
    // 0.6 s of running game time passes the 0.5 s delay.
    frames(6, 0.1f);
    EXPECT_FALSE(ui->isOpenWindow("A"));
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
    // A zero or negative delay closes inside the call, with no frame run.
    for (float delay : {0.0f, -1.0f}) {
        open("B", kStill);
        ui->closeWindow("B", delay);
        EXPECT_FALSE(ui->isOpenWindow("B")) << delay;
    }
}

TEST_F(KitTest, OpeningAnOpenPanelReturnsItUnchanged) {
    UIPanelTemplate("UI/Test/Panel").animated(false).regist<UIPanel>();
    UIPanelData data;
    data.name = "P";
    data.resPath = "UI/Test/Panel";
    UIPanel* first = ui->openPanel(data);
    ASSERT_NE(first, nullptr);
    // The same pointer, not an equal panel: the second call must not build another one.
    EXPECT_EQ(ui->openPanel(data), first);
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0) << "panels never block";
    first->onClose();
    EXPECT_FALSE(ui->existPanel("P"));
}

TEST_F(KitTest, MotionsSetOnlyChanges) {
    UIWindow* a = open("A");
    settle();
    engine::Animator* animator = a->animator();
    ASSERT_NE(animator, nullptr);
    // The motion number decides, not the state's name: "Close" with number 1 is ignored because
    // the window is already at 1.
    a->playMotion("Close", 1, 0.0f, false);
    EXPECT_TRUE(animator->currentStateInfo().isName("Open")) << "motion already 1: nothing played";
    // 3 differs from the current number, so the state is played and the number stored.
    a->playMotion("FoldOut", 3, 0.0f, true);
    EXPECT_EQ(a->getMotion(), 3);
    EXPECT_TRUE(animator->currentStateInfo().isName("FoldOut"));
}

}  // namespace kit_tests

namespace kit_tests {

TEST_F(KitTest, ADelayedCloseOfAHiddenWindowClosesItAtOnce) {
    open("A");
    settle();
    open("B");
    settle();
    // Drops the setup's messages, so the error check below sees only what the close logs.
    clearLogs();
    // A lies hidden under B, so the 0.5 s isn't waited for: the checks follow without a frame.
    ui->closeWindow("A", 0.5f);
    EXPECT_FALSE(ui->isOpenWindow("A"));
    EXPECT_EQ(stack(), std::vector<std::string>{"B"});
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
}

}  // namespace kit_tests
