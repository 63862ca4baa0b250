// The game box's more-games button, the toast, the screen fade, the race tip, the localised
// label, the self-rotating image and the tutorial set-up of the game's UI roots.
#include "tests/ui/common/GameUITest.h"

#include "ui/common/UIGameMsgBox.h"
#include "ui/common/UIGameToastMsg.h"
#include "ui/common/UIGameWidgets.h"
#include "ui/common/UIRaceTip.h"
#include "ui/common/UIScreenFadeInOut.h"

#include "data/StringHelper.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "foundation/LanguageHelper.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace game_ui_tests {
namespace {

using Fade = UIScreenFadeInOut::eFade;

TEST_F(GameUITest, TheMoreGamesButtonIsHiddenUntilAskedAndOpensTheQuitForm) {
    // The cast also checks that the general call for an OK/Cancel box creates the game's own kind
    // of box.
    auto* box = dynamic_cast<UIGameMsgBox*>(ui->openOkCancelMsgBox("quit", "really?", nullptr, nullptr));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->m_moreGames.get(), nullptr);
    EXPECT_FALSE(box->m_moreGames->activeSelf());
    box->setActiveMoreGames();
    EXPECT_TRUE(box->m_moreGames->activeSelf());
    settle();
    ASSERT_TRUE(tap(box->m_moreGames.get()));
    // Read before settling: a single tap both starts closing the box and opens the window.
    EXPECT_TRUE(box->isClosing());
    EXPECT_TRUE(ui->isOpenWindow(nameOf(eResource::UIMoreGamesWindow)));
    // The window's show data is looked up in the navigation record, where the flag tells the quit
    // form from the ordinary one.
    const auto* record = dynamic_cast<const UIPortraitControllerData*>(ui->windowHelper().navigation().findShowData(nameOf(eResource::UIMoreGamesWindow)));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isQuit);
    settle();
    // One window is left, the more-games window, once the box has finished closing.
    EXPECT_EQ(ui->windowCount(), 1) << "the box went";
}

class ToastTest : public GameUITest {
protected:
    static engine::RectTransform* rectOf(UIGameToastMsg* toast) { return toast->getComponent<engine::RectTransform>(); }
};

TEST_F(ToastTest, ShowsItsTextUnderTheLastLayerAtItsOffsetWithTheToastSound) {
    UIGameToastMsg* toast = UIGameToastMsg::create("system_pause");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->m_msg->text(), StringHelper::get("system_pause"));
    EXPECT_EQ(toast->transform()->parent()->gameObject(), ui->getMainLastSafeArea());
    engine::RectTransform* rt = rectOf(toast);
    // Read from the toast itself, so a change to the template's height does not break the test.
    const float h = rt->size().y;
    EXPECT_GT(h, 0.0f) << "the template's height";
    EXPECT_EQ(rt->offsetMax(), engine::Vector2(0.0f, -95.0f));
    // The top edge lies 95 below the anchor and the bottom edge a full height further down: with a
    // height of 40 the offsets would be -95 and -135. The zeros in x leave no margin at the sides.
    EXPECT_EQ(rt->offsetMin(), engine::Vector2(0.0f, -95.0f - h));
    EXPECT_FLOAT_EQ(rt->size().y, h);
    EXPECT_EQ(sound->played, std::vector<int32_t>{103});
}

TEST_F(ToastTest, ClosesAfterTwoSecondsOfGameTimeAndGoesAtItsEndEvent) {
    // An engine reference, so that the toast's destruction can be seen as null at the end.
    engine::Ref<UIGameToastMsg> toast = UIGameToastMsg::create("system_pause");
    ASSERT_TRUE(toast);
    KorvaneHelper::TimeHelper::pause();
    // Three seconds of frames, more than the toast's lifetime, but none of it counts while the
    // game is paused.
    frames(30, 0.1f);
    EXPECT_FALSE(toast->m_animator->getBool("Close")) << "game time stood still";
    KorvaneHelper::TimeHelper::resume();
    // 1.9 s of game time, just short of the two seconds; the next two frames make it 2.1 s.
    frames(19, 0.1f);
    EXPECT_FALSE(toast->m_animator->getBool("Close"));
    frames(2, 0.1f);
    // Closing is not yet the end: the toast has to live on while its closing animation plays,
    // because the event at the end of that animation destroys it.
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->m_animator->getBool("Close"));
    frames(5, 0.1f);
    EXPECT_FALSE(toast) << "destroyed by the close's end event";
}

TEST_F(ToastTest, TwoToastsOverlapAtTheSamePlace) {
    engine::Ref<UIGameToastMsg> first = UIGameToastMsg::create("system_pause");
    // Gives the first toast a lead of 0.5 s, so the two lifetimes can be told apart.
    frames(5, 0.1f);
    engine::Ref<UIGameToastMsg> second = UIGameToastMsg::create("system_continue");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(rectOf(first.get())->offsetMin(), rectOf(second.get())->offsetMin());
    EXPECT_EQ(rectOf(first.get())->offsetMax(), rectOf(second.get())->offsetMax());
    // The first toast is now 2.3 s old, past its two seconds and its closing. The second is 1.8 s
    // old and still open.
    frames(18, 0.1f);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second) << "each keeps its own time";
}

class FadeTest : public GameUITest {
protected:
    void SetUp() override {
        GameUITest::SetUp();
        // If loading fails, the ASSERT below ends SetUp and the framework skips the test body, so
        // the tests can use the pointer without checking it.
        fade = engine::instantiate<UIScreenFadeInOut>(pathOf(eResource::UIScreenFadeInOut));
        ASSERT_NE(fade, nullptr);
        KorvaneHelper::UIHelper::setParent(ui->getMainLastSafeArea(), fade->gameObject(), KorvaneHelper::SetParentOption::fullAndReset());
        fade->initialize();
    }
    UIScreenFadeInOut* fade = nullptr;
};

TEST_F(FadeTest, StepsRunInOrderAndThenCallBackOnce) {
    int calls = 0;
    fade->addFadeOut(1.0f);
    fade->addFadeIn(0.5f);
    fade->run([&calls] { ++calls; });
    // 0.5 s into an Out step of 1 s, so the alpha is near 0.5. The tolerance allows for less than
    // a third of a frame's change.
    frames(5, 0.1f);
    EXPECT_NEAR(fade->alpha(), 0.5f, 0.03f) << "half way through the Out step";
    frames(5, 0.1f);
    EXPECT_NEAR(fade->alpha(), 1.0f, 1e-4f) << "dark after the Out step";
    // The 11th frame is already inside the In step, so the alpha has left 1. One callback is due
    // for the whole list, so there is none between the steps.
    frames(1, 0.1f);
    EXPECT_LT(fade->alpha(), 1.0f);
    EXPECT_EQ(calls, 0);
    // 17 frames are 1.7 s, past the 1.5 s of both steps together.
    frames(6, 0.1f);
    // Compared exactly: the last step has to end on its target value, not merely close to it.
    EXPECT_EQ(fade->alpha(), 0.0f);
    EXPECT_EQ(calls, 1);
    // A finished run leaves the list empty, so steps added later do not replay the old ones.
    EXPECT_TRUE(fade->m_datas.empty());
}

TEST_F(FadeTest, AnInterruptedRunNeverCallsBackAndTheNextStartsFromTheAlphaReached) {
    int first = 0, second = 0;
    fade->runFadeOut(1.0f, [&first] { ++first; });
    frames(4, 0.1f);
    const float reached = fade->alpha();
    EXPECT_NEAR(reached, 0.4f, 0.03f);
    // Starting a new run drops the one in progress together with its callback.
    fade->runFadeIn(1.0f, [&second] { ++second; });
    EXPECT_LE(fade->alpha(), reached);
    // From 0.4 the alpha may already have dropped as far as 0.34, but not more. A jump to 1 or to
    // 0 before fading would fall outside these two bounds.
    EXPECT_GE(fade->alpha(), reached * 0.85f) << "from the alpha reached, toward 0";
    frames(12, 0.1f);
    EXPECT_EQ(fade->alpha(), 0.0f);
    // Checked after the second run is over, to show that the first callback was dropped and not
    // just delayed.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(FadeTest, AnEmptyListCallsBackInsideRun) {
    int calls = 0;
    fade->run([&calls] { ++calls; });
    // No frame has run, so with nothing to play the callback comes before run() returns.
    EXPECT_EQ(calls, 1);
}

TEST_F(FadeTest, OnAnInactiveCoverTheRunEndsAtOnceWithTheLastAlpha) {
    // A routine cannot play on an inactive object, so run() has to apply the result directly
    // instead of waiting for frames.
    fade->gameObject()->setActive(false);
    int calls = 0;
    fade->addFadeIn(1.0f);
    fade->addFadeOut(1.0f);
    fade->run([&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
    // The last step added is the Out step, which ends at 1; stopping after the In step would have
    // left 0.
    EXPECT_EQ(fade->alpha(), 1.0f);
    EXPECT_TRUE(fade->m_datas.empty());
}

TEST_F(GameUITest, ARaceTipHidesOneSecondAndIsGoneAfterSix) {
    for (eResource id : {eResource::UIRaceRpmTip, eResource::UIRaceSteerTip, eResource::UIRaceDriftTip}) {
        engine::Ref<UIRaceTip> tip = ui->loadRaceTip(ui->getMainLastSafeArea(), static_cast<int32_t>(id));
        ASSERT_TRUE(tip) << static_cast<int32_t>(id);
        EXPECT_EQ(tip->transform()->parent()->gameObject(), ui->getMainLastSafeArea());
        // The checks follow one timeline: hidden at 0.9 s, fading in at 1.5 s, fully shown at 5.5
        // s, fading out at 5.9 s and destroyed by 6.1 s.
        frames(9, 0.1f);
        EXPECT_EQ(tip->m_canvasGroup->alpha(), 0.0f) << "hidden for the first second";
        frames(6, 0.1f);
        EXPECT_GT(tip->m_canvasGroup->alpha(), 0.0f);
        frames(40, 0.1f);
        EXPECT_EQ(tip->m_canvasGroup->alpha(), 1.0f) << "shown";
        frames(4, 0.1f);
        ASSERT_TRUE(tip);
        EXPECT_LT(tip->m_canvasGroup->alpha(), 1.0f) << "fading out";
        frames(2, 0.1f);
        EXPECT_FALSE(tip) << "gone after 6 s";
    }
}

TEST_F(GameUITest, TheServerAsksForTheTipThroughTheShortcut) {
    server->shortcutUi().loadRaceTip(ui->getMainLastSafeArea(), static_cast<int32_t>(eResource::UIRaceDriftTip));
    // The shortcut's result is not used here, so the tip is searched for in the scene; true
    // includes inactive objects.
    EXPECT_NE(engine::GameObject::findObjectOfType<UIRaceTip>(true), nullptr);
}

// ---- small pieces ----

struct LabelCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* label;
    const char* code;
    bool isUpper;
    // False leaves out the text component, to reach the error path.
    bool withText;
};

class ApplyDBStringTest : public GameUITest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ApplyDBStringTest, ShowsTheLocalisedText) {
    const LabelCase& c = GetParam();
    // Created inactive, so the code and the upper-case flag are set before enabling fills in the
    // label.
    engine::GameObject* go = engine::GameObject::create("Label", false);
    if (c.withText) go->addComponent<engine::Text>()->setText("kept");
    auto* apply = go->addComponent<UIApplyDBString>();
    apply->m_code = c.code;
    apply->m_isUpper = c.isUpper;
    clearLogs();
    go->setActive(true);
    if (!c.withText) {
        const std::vector<std::string> logged = errors();
        // The message carries the object's name, which is why it ends in Label.
        EXPECT_NE(std::find(logged.begin(), logged.end(), "text is null, name Label"), logged.end());
        return;
    }
    // Taken from the same lookup the label uses, so the case with an unknown key expects whatever
    // that lookup returns for it, not the old text.
    std::string expected = StringHelper::get(c.code);
    if (c.isUpper) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes of UTF-8 text can have.
        for (char& ch : expected) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(go->getComponent<engine::Text>()->text(), expected);
}

const LabelCase kLabels[] = {
    {"Plain", "system_pause", false, true},
    {"Upper", "system_pause", true, true},
    {"MissingKey", "no_such_key", false, true},
    {"NoLabel", "system_pause", false, false},
};

INSTANTIATE_TEST_SUITE_P(Labels, ApplyDBStringTest, ::testing::ValuesIn(kLabels), [](const auto& info) { return std::string(info.param.label); });

TEST_F(GameUITest, TheUpperCaseLabelShowsTheCurrentLanguagesTextInCapitals) {
    // The language is fixed so that the result can be compared with a literal; the cases above
    // follow whichever language is current.
    KorvaneHelper::LanguageHelper::language = KorvaneHelper::eLanguage::En;
    engine::GameObject* go = engine::GameObject::create("Label", false);
    go->addComponent<engine::Text>();
    auto* apply = go->addComponent<UIApplyDBString>();
    apply->m_code = "system_pause";
    apply->m_isUpper = true;
    go->setActive(true);
    EXPECT_EQ(go->getComponent<engine::Text>()->text(), "PAUSED");
}

TEST_F(GameUITest, TheSelfRotationTurnsClockwiseInGameTime) {
    engine::GameObject* go = engine::GameObject::create("Spinner");
    go->addComponent<UISelfRotation>()->m_speed = 90.0f;
    frames(10, 0.1f);
    // One second at 90 degrees a second turns z to -90, which the engine reports as 270.
    EXPECT_NEAR(go->transform()->eulerAngles().z, 270.0f, 0.05f) << "90 degrees clockwise";
    KorvaneHelper::TimeHelper::pause();
    frames(10, 0.1f);
    EXPECT_NEAR(go->transform()->eulerAngles().z, 270.0f, 0.05f) << "frozen at time scale 0";
    KorvaneHelper::TimeHelper::resume();
    // Three more seconds add 270 degrees to the 90 already turned, a full 360. The paused second
    // in between adds nothing.
    frames(30, 0.1f);
    const float z = go->transform()->eulerAngles().z;
    // Rounding can leave the angle on either side of 0. Taking the shorter way round turns 359.98
    // into 0.02.
    EXPECT_NEAR(std::min(z, 360.0f - z), 0.0f, 0.05f) << "a full turn";
}

// A tutorial overlay that counts its set-ups.
class FakeTutorial : public engine::Component, public ITutorialHelper {
public:
    int initializes = 0;
    void initialize() override { ++initializes; }
};

TEST_F(GameUITest, AGameUIRootSetsUpARunningTutorialOnly) {
    engine::GameObject* go = engine::GameObject::create("Tutorial");
    // The overlay has to outlive the scene changes below, or its counter would be gone before it
    // is read.
    engine::dontDestroyOnLoad(go);
    auto* tutorial = go->addComponent<FakeTutorial>();
    ITutorialHelper::regist(tutorial);
    EXPECT_FALSE(ITutorialHelper::isInactive());
    EXPECT_FALSE(server->shortcutUi().isTutorialInactive());
    changeScene("BuildCarAssemble");
    // Registering did not set it up; the one call comes from the UI root of the scene just loaded.
    EXPECT_EQ(tutorial->initializes, 1);

    go->setActive(false);
    // It is still registered, but an overlay whose object is switched off counts as not running.
    EXPECT_TRUE(ITutorialHelper::isInactive());
    changeScene("Lobby");
    EXPECT_EQ(tutorial->initializes, 1) << "not running: left alone";

    // The registration is shared state. Clearing it tests the case without a tutorial, and also
    // keeps later tests from seeing this one.
    ITutorialHelper::regist(nullptr);
    EXPECT_TRUE(server->shortcutUi().isTutorialInactive());
    changeScene("Start");
    EXPECT_EQ(tutorial->initializes, 1);
}

}  // namespace
}  // namespace game_ui_tests
