// Message boxes: buttons, taps by path, the back key, the pause, placement and draw order.
#include "tests/ui/kit/KitTest.h"

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace kit_tests {

// Records each answer together with the state of the box at that moment. The helpers look for the
// name UIMsgBox_1, so paths and states refer to that box even when a test opens a second one.
class MsgBoxTest : public KitTest {
protected:
    // The callbacks store "ok:closing" or "ok:open", so one comparison checks which button
    // answered, how often, and whether the close had begun by then.
    UIMsgBox* okCancel(const char* path = kBox) {
        return ui->openOkCancelMsgBox(
            "title", "body", path, [this] { answers.push_back(std::string("ok:") + (closing() ? "closing" : "open")); },
            [this] { answers.push_back(std::string("cancel:") + (closing() ? "closing" : "open")); });
    }
    UIMsgBox* center(const char* path = kBox) {
        return ui->openCenterMsgBox("title", "body", path, [this] { answers.push_back(std::string("center:") + (closing() ? "closing" : "open")); });
    }
    // A box that is already gone counts as closing, so "open" is recorded only while the box
    // exists and its close has not begun.
    bool closing() const {
        UIMsgBox* box = ui->getWindow<UIMsgBox>("UIMsgBox_1");
        return !box || box->isClosing();
    }
    std::string path(const char* button) const { return std::string("MsgBoxCanvas/SafeArea0/UIMsgBox_1/Frame/") + button; }
    std::vector<std::string> answers;
};

TEST_F(MsgBoxTest, TheTypeShowsExactlyItsButtons) {
    UIMsgBox* a = okCancel();
    EXPECT_TRUE(a->m_ok->activeSelf());
    EXPECT_TRUE(a->m_cancel->activeSelf());
    EXPECT_FALSE(a->m_center->activeSelf());
    // The second box opens while the first stays open; the title and body checks at the end also
    // show that it left the first one's texts alone.
    UIMsgBox* b = center();
    EXPECT_FALSE(b->m_ok->activeSelf());
    EXPECT_FALSE(b->m_cancel->activeSelf());
    EXPECT_TRUE(b->m_center->activeSelf());
    // The type 7 matches no button set, so even the centre button that was showing must go.
    b->setType(7);
    EXPECT_FALSE(b->m_center->activeSelf());
    EXPECT_EQ(a->m_title->text(), "title");
    EXPECT_EQ(a->m_body->text(), "body");
}

struct TapCase {
    const char* name;
    bool okCancel;
    const char* button;
    // The one entry expected in answers, with the state of the box after the colon.
    const char* answer;
};

class MsgBoxTapTest : public MsgBoxTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(MsgBoxTapTest, ATapAnswersOnceAfterTheCloseBegan) {
    const TapCase& c = GetParam();
    if (c.okCancel) okCancel();
    else center();
    // The opening has to end first, because a window in motion keeps taps from reaching buttons.
    settleNow();
    ASSERT_TRUE(engine::ui_gestures::tap(path(c.button)));
    frames(3, 0.02f);
    ASSERT_TRUE(engine::ui_gestures::tap(path(c.button))) << "a second tap during the close";
    // Two seconds let the close run out, so a second answer from the second tap would have been
    // recorded by now.
    frames(20, 0.1f);
    EXPECT_EQ(answers, std::vector<std::string>{c.answer});
    EXPECT_FALSE(ui->existWindow("UIMsgBox_1"));
    // The closed box must also give back its hold on the back key, or the key would stay blocked
    // for the windows that follow.
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
}

// The last argument turns the case name into the test's suffix, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, MsgBoxTapTest,
                         ::testing::Values(TapCase{"Ok", true, "Ok", "ok:closing"}, TapCase{"Cancel", true, "Cancel", "cancel:closing"},
                                           TapCase{"Center", false, "Center", "center:closing"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MsgBoxTest, TwoFingersOnOkAndCancelInOneFrameAnswerOnce) {
    okCancel();
    settleNow();
    engine::Vector2 ok, cancel;
    ASSERT_TRUE(engine::ui_gestures::screenCentre(path("Ok"), ok));
    ASSERT_TRUE(engine::ui_gestures::screenCentre(path("Cancel"), cancel));
    auto& s = engine::ScriptedInput::instance();
    // Both fingers go down in one frame and come up in the next, so both buttons could click
    // before a frame has passed for the close. Which of them wins is left open; only the number of
    // answers is checked.
    s.touchDown(0, ok).touchDown(1, cancel).nextFrame().touchUp(0, ok).touchUp(1, cancel).nextFrame();
    frames(20, 0.1f);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(MsgBoxTest, ATapDuringAMotionReachesNothingBelow) {
    // B's own content is small and away from A's centre: only its blocker covers A.
    UIWindowTemplate("UI/Test/Small").size({40, 40}).offset({200, 100}).regist<UIWindow>();
    int clicks = 0;
    UIWindow* a = open("A", kStill);
    auto* button = a->transform()->find("Content")->gameObject()->addComponent<engine::Button>();
    button->addOnClick([&] { ++clicks; });
    // A has to stay active beneath B, otherwise the missing click would prove nothing about the
    // blocker.
    open("B", "UI/Test/Small", eInactive::None);
    frame(0.02f);
    // A true result does not mean that the button was reached: it is true here although the click
    // count stays 0. The count is what decides.
    ASSERT_TRUE(engine::ui_gestures::tap("MainCanvas/SafeArea0/A/Content"));
    frames(2, 0.02f);
    EXPECT_EQ(clicks, 0) << "B is mid-open";
    settleNow();
    ASSERT_TRUE(engine::ui_gestures::tap("MainCanvas/SafeArea0/A/Content"));
    frames(2, 0.02f);
    EXPECT_EQ(clicks, 1) << "once B's open ended its blocker is down";
}

TEST_F(MsgBoxTest, BackAnswersCancelOrCentre) {
    okCancel(kStillBox);
    // No frame runs between opening and the key, so a box from this template must be able to
    // answer at once.
    backKey->back();
    EXPECT_EQ(answers, std::vector<std::string>{"cancel:closing"});
    answers.clear();
    // Lets the first box finish its close before the second one opens.
    frames(10, 0.1f);
    center(kStillBox);
    frames(10, 0.1f);
    backKey->back();
    EXPECT_EQ(answers, std::vector<std::string>{"center:closing"});
}

TEST_F(MsgBoxTest, APausedBoxResumesTimeOnItsAnswerOrBack) {
    // The passes answer by ok, by cancel and by the back key, and each of these has to release the
    // pause.
    for (int how = 0; how < 3; ++how) {
        UIMsgBox* box = okCancel();
        box->setPause(true);
        // The call is repeated on purpose. If each call were counted, the one answer would release
        // only one and the game would stay stopped.
        box->setPause(true);
        EXPECT_EQ(TimeHelper::pauseReferenceCount(), 1) << "a second pause is no second count";
        frames(10, 0.1f);
        EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0) << "its open ends on real time";
        if (how == 0) box->onOk();
        else if (how == 1) box->onCancel();
        else backKey->back();
        // Checked before another frame runs: the pause ends with the answer, not with the end of
        // the closing motion.
        EXPECT_EQ(TimeHelper::pauseReferenceCount(), 0) << how;
        EXPECT_GT(engine::Time::timeScale(), 0.0f);
        frames(10, 0.1f);
        // Nothing may be left open, since the next pass starts its count of pauses and blocks from
        // zero.
        EXPECT_EQ(ui->windowCount(), 0);
    }
}

TEST_F(MsgBoxTest, ABoxGoesUnderTheLastLayerOfItsCanvas) {
    UIMsgBox* box = center();
    EXPECT_EQ(box->transform()->parent()->gameObject(), ui->msgBoxRoot().safeAreas.at(0).get());
    EXPECT_EQ(box->getComponent<engine::Canvas>(), nullptr);
}

TEST_F(MsgBoxTest, WithoutItsCanvasABoxGetsANestedCanvasSortedAboveTheMainOne) {
    engine::destroyImmediate(engine::GameObject::find("MsgBoxCanvas"));
    // The canvas must be gone before this call, so that the helper sets itself up without it.
    ui->initCanvas();
    UIWindow* top = open("Top", kStill, eInactive::None, eAdd::First, 2);
    UIMsgBox* box = center(kStillBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->transform()->parent()->gameObject(), ui->getMainSafeArea(0)) << "the fall-back parent";
    engine::Canvas* nested = box->getComponent<engine::Canvas>();
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->overrideSorting());
    EXPECT_GT(nested->sortingOrder(), ui->mainCanvas()->sortingOrder());
    EXPECT_TRUE(nested->isRootCanvas()) << "drawn as a canvas of its own, above the main one";
    // And hit above the windows of layers 1 and 2, as it is drawn.
    frames(2, 0.1f);
    // The hits come sorted from the top, so the first one shows which window a tap at this point
    // would reach.
    const auto& hits = engine::EventSystem::instance().raycastAll({240, 135});
    ASSERT_FALSE(hits.empty());
    engine::GameObject* hit = hits.front();
    // Climbs from the object to the root of the hierarchy, the object itself included, since a hit
    // is usually on some child of the window.
    auto under = [](engine::GameObject* o, engine::GameObject* root) {
        for (engine::Transform* t = o->transform(); t; t = t->parent())
            if (t->gameObject() == root) return true;
        return false;
    };
    EXPECT_TRUE(under(hit, box->gameObject())) << hit->name();
    EXPECT_FALSE(under(hit, top->gameObject()));
}

}  // namespace kit_tests
