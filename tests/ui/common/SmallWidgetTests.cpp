// The small game widgets: the segmented gauge, the gain gauge's blink and its stop, the day
// countdown and a chain of passed moments (one step a frame, the stack flat), the light sweep,
// the show/hide animator, the click sound, the player's bar (from the server, on the bus, at a
// level without a maximum) and the experience panel opening the level-up window only for a
// higher level.
#include "tests/ui/common/GameWindowsTest.h"
#include "tests/support/Repository.h"

#include "ui/kit/UIWidgetTemplates.h"

#include "server/databases/UserDB.h"

#include "foundation/TimeHelper.h"

#include "engine/ui/Button.h"

namespace game_ui_tests {
namespace {

using KorvaneHelper::LevelExp;

// Widgets are assembled by hand under the main canvas's last safe area. The tests fill the public
// fields themselves, so a new field that a widget needs must be set here too.
class SmallWidgetTest : public GameWindowsTest {
protected:
    engine::GameObject* holder(const std::string& name = "Widget") {
        engine::GameObject* go = engine::GameObject::create(name, ui->getMainLastSafeArea()->transform());
        go->addComponent<engine::RectTransform>()->setSizeDelta({100.0f, 20.0f});
        return go;
    }
    engine::Image* image(engine::GameObject* parent, const std::string& name) {
        engine::GameObject* go = engine::GameObject::create(name, parent->transform());
        go->addComponent<engine::RectTransform>();
        return go->addComponent<engine::Image>();
    }
    // A level bar of the kit's template carrying T as its level widget.
    template <class T>
    T* levelBar() {
        engine::GameObject* go = KorvaneHelper::buildLevelBar(ui->getMainLastSafeArea()->transform(), {200.0f, 18.0f});
        // Fetched before T is added. T can be UILevelExp itself, as in the experience panel test,
        // and a lookup made afterwards could return the new, still empty component.
        auto* plain = go->getComponent<KorvaneHelper::UILevelExp>();
        // Off while the components are swapped, so T is not enabled before its text and bars are
        // set.
        go->setActive(false);
        T* bar = go->addComponent<T>();
        bar->m_levelText = plain->m_levelText;
        bar->m_exp = plain->m_exp;
        // Destroyed at once rather than later, so the object does not become active again with two
        // level widgets driving the same bars.
        engine::destroyImmediate(plain);
        go->setActive(true);
        return bar;
    }
    // A flag given as a number: 1 while the window is open, 0 otherwise. Two openings would still
    // read 1.
    int32_t levelUpWindows() const {
        return ui->isOpenWindow(GameUIHelper::getResourceName(static_cast<int32_t>(eResource::UILevelUpWindow))) ? 1 : 0;
    }
};

}  // namespace

TEST_F(SmallWidgetTest, TheSegmentedGaugeAtTwoOfFourOnSixSegments) {
    engine::GameObject* go = holder();
    auto* gauge = go->addComponent<UISplitGauge>();
    gauge->m_activeColor = {1.0f, 0.0f, 0.0f, 1.0f};
    gauge->m_inactveColor = {0.2f, 0.2f, 0.2f, 1.0f};
    for (int i = 0; i < 6; ++i) gauge->m_items.emplace_back(image(go, "Segment" + std::to_string(i)));
    // Value 2 of maximum 4 on six segments: 0 and 1 take the active colour, 2 and 3 the inactive
    // one, and 4 and 5 lie past the maximum, so they are switched off.
    gauge->setValue(2, 4);
    for (int i = 0; i < 6; ++i) {
        engine::Image* segment = gauge->m_items[static_cast<size_t>(i)].get();
        EXPECT_EQ(segment->gameObject()->activeSelf(), i < 4) << i;
        // The colour of a switched-off segment does not matter, so it is left unchecked.
        if (i < 4) EXPECT_EQ(segment->color(), i < 2 ? gauge->m_activeColor : gauge->m_inactveColor) << i;
    }
}

TEST_F(SmallWidgetTest, TheGainGaugeBlinksAndStopsAtAGainOfZero) {
    engine::GameObject* go = KorvaneHelper::buildGauge(ui->getMainLastSafeArea()->transform(), KorvaneHelper::UIGaugeImage::eType::SizeDelta,
                                                       KorvaneHelper::UIGauge::eValueDisplay::CurrentMax, {200.0f, 18.0f});
    // The template's own gauge stays on the object here, unlike in levelBar(). The gain gauge
    // borrows its bar and value, and gets a second bar of the same size for the gain.
    auto* plain = go->getComponent<KorvaneHelper::UIGauge>();
    auto* gauge = go->addComponent<UIIncGauge>();
    gauge->m_bar = plain->m_bar;
    gauge->m_value = plain->m_value;
    engine::GameObject* incGo = engine::GameObject::create("Inc", go->transform());
    incGo->addComponent<engine::RectTransform>()->setSizeDelta({200.0f, 18.0f});
    incGo->addComponent<engine::Image>();
    gauge->m_incBar = incGo->addComponent<KorvaneHelper::UIGaugeImage>();
    // Current value 3, gain 2, maximum 10. curValue() reports the 3 without the gain, and the gain
    // bar starts out shown.
    gauge->setValue(3.0f, 2.0f, 10.0f);
    EXPECT_FLOAT_EQ(gauge->curValue(), 3.0f);
    EXPECT_TRUE(gauge->isBlinking());
    EXPECT_TRUE(gauge->isIncBarShown());
    // Hidden after one interval, shown after the next, and so on.
    std::vector<bool> shown;
    for (int i = 0; i < 4; ++i) {
        // Five frames of 0.1 s make one sample every 0.5 s. Four samples that alternate, starting
        // with hidden, show that the blink keeps its pace over 2 s.
        frames(5, 0.1f);
        shown.push_back(gauge->isIncBarShown());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
    // Disabled and enabled again: it restarts while there is a gain.
    go->setActive(false);
    EXPECT_FALSE(gauge->isBlinking());
    go->setActive(true);
    EXPECT_TRUE(gauge->isBlinking());
    // A gain of 0 has to do two things: stop the blink and leave the gain bar hidden, whichever
    // phase the blink had reached.
    gauge->setValue(3.0f, 0.0f, 10.0f);
    EXPECT_FALSE(gauge->isBlinking());
    EXPECT_FALSE(gauge->isIncBarShown());
    // Two seconds, long enough for four changes at the pace seen above, to show that no leftover
    // blink brings the bar back.
    frames(20, 0.1f);
    EXPECT_FALSE(gauge->isIncBarShown());
    // Enabling restarts the blink just when there is a gain, so with the gain at 0 the same off
    // and on leaves it still.
    go->setActive(false);
    go->setActive(true);
    EXPECT_FALSE(gauge->isBlinking());
}

TEST_F(SmallWidgetTest, TheDayCountdown) {
    engine::GameObject* go = holder();
    engine::GameObject* textGo = engine::GameObject::create("Text", go->transform());
    textGo->addComponent<engine::RectTransform>();
    auto* timer = go->addComponent<UIGameCoolTime>();
    timer->m_coolTimeText = textGo->addComponent<engine::Text>();
    // The arguments are days, hours, minutes and seconds. With a day or more, minutes and seconds
    // are dropped; under a day the text is the padded clock form.
    EXPECT_EQ(timer->getFormat(1, 1, 5, 9), "1d 1h");
    EXPECT_EQ(timer->getFormat(0, 1, 5, 9), "01:05:09");
    // 90000 s is 86400 + 3600, one day and one hour. The extra 30 s keep the text steady: without
    // them the 0.02 s frame would leave just under 25 hours, which is 1d 0h.
    timer->start(KorvaneHelper::TimeHelper::getCoolTime(90000 + 30), nullptr, nullptr);
    frame(0.02f);
    EXPECT_EQ(timer->m_coolTimeText->text(), "1d 1h");
}

TEST_F(SmallWidgetTest, AChainOfPassedMomentsStepsOnceAFrameWithAFlatStack) {
    engine::GameObject* go = holder();
    auto* timer = go->addComponent<UIGameCoolTime>();
    const int64_t passed = KorvaneHelper::TimeHelper::getCoolTime(-10);
    int32_t calls = 0;
    int32_t depth = 0;
    int32_t maxDepth = 0;
    // Declared before it is assigned because the lambda captures the variable by reference in
    // order to pass itself on to the next start.
    std::function<void()> restart;
    restart = [&] {
        ++calls;
        // Depth counts callbacks running inside one another. If a start made from within a
        // callback called back directly, it would climb toward 50; stepping by frames keeps it at
        // 1.
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // The 50th call starts nothing, which ends the chain.
        if (calls < 50) timer->start(passed, restart, nullptr);
        --depth;
    };
    // A direct call with a passed moment calls back at once.
    timer->start(passed, restart, nullptr);
    // The callback has already started the timer again with the same passed moment, yet that
    // second call has to wait for a frame. So the count is 1 here, not 50.
    EXPECT_EQ(calls, 1);
    for (int32_t frameIndex = 1; frameIndex < 50; ++frameIndex) {
        frame(0.02f);
        // One call from the direct start plus one a frame: 2 after the first frame, 50 after the
        // 49th.
        EXPECT_EQ(calls, frameIndex + 1);
    }
    // Spare frames, to show that nothing is still pending after the chain's end.
    frames(3, 0.02f);
    EXPECT_EQ(calls, 50);
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(SmallWidgetTest, TheLightSweepPlaysOnceFromStartToDest) {
    engine::GameObject* go = holder("Sweep");
    auto* sweep = go->addComponent<UILightScrollEffect>();
    sweep->m_effect = image(go, "Light");
    engine::GameObject* start = holder("Start");
    engine::GameObject* dest = holder("Dest");
    // The sweep runs along x from -50 to 50, so its middle is at 0.
    start->transform()->setPosition({-50.0f, 0.0f, 0.0f});
    dest->transform()->setPosition({50.0f, 0.0f, 0.0f});
    sweep->m_start = start;
    sweep->m_dest = dest;
    sweep->effectColor({1.0f, 1.0f, 0.5f, 0.5f});
    EXPECT_EQ(sweep->m_effect->color(), (engine::Color{1.0f, 1.0f, 0.5f, 0.5f}));
    sweep->initialize();
    // initialize() hides the sweep's own object; play() shows it again.
    EXPECT_FALSE(go->activeSelf());
    sweep->play();
    EXPECT_TRUE(go->activeSelf());
    frames(24, 0.02f);  // about half of its second
    // 24 frames of 0.02 s are 0.48 s. At an even pace x would be -50 + 0.48 * 100 = -2; the range
    // of 20 to either side leaves room for easing and frame rounding.
    const float x = sweep->m_effect->transform()->position().x;
    EXPECT_GT(x, -20.0f);
    EXPECT_LT(x, 20.0f);
    // 64 frames in total, 1.28 s, past the end of the sweep. It then hides itself and leaves the
    // light exactly on the destination.
    frames(40, 0.02f);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FLOAT_EQ(sweep->m_effect->transform()->position().x, 50.0f);
}

TEST_F(SmallWidgetTest, TheShowHideAnimatorPlaysEachMotionOnce) {
    // Created inactive, so the animator has its controller and states before UIObjectAnimator is
    // first enabled.
    engine::GameObject* go = engine::GameObject::create("Hud", ui->getMainLastSafeArea()->transform(), false);
    auto* animator = go->addComponent<engine::Animator>();
    auto controller = std::make_shared<engine::AnimatorController>();
    for (const char* name : {"Show", "Hide", "CountDown"}) {
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->name = name;
        clip->length = 0.2f;
        controller->addState(name, clip);
    }
    animator->setController(controller);
    auto* hud = go->addComponent<UIObjectAnimator>();
    go->setActive(true);
    EXPECT_EQ(hud->m_motion, UIObjectAnimator::eMotion::Hide);
    // Enabling alone plays Hide, which counts as the first play.
    EXPECT_EQ(hud->playCount(), 1);
    // Hide is already the current motion, so asking for it again does not raise the count. The
    // second of the two show calls below is dropped in the same way, which gives 2 and not 3.
    hud->hide(true);
    EXPECT_EQ(hud->playCount(), 1);
    hud->show(false);
    hud->show(false);
    EXPECT_EQ(hud->playCount(), 2);
    // The animator takes up the requested state during a frame, so its state is read after one.
    frame(0.02f);
    EXPECT_TRUE(animator->currentStateInfo(0).isName("Show"));
    hud->play(UIObjectAnimator::eMotion::CountDown, true);
    frame(0.02f);
    EXPECT_TRUE(animator->currentStateInfo(0).isName("CountDown"));
}

TEST_F(SmallWidgetTest, TheClickSoundOfAButton) {
    engine::GameObject* go = engine::GameObject::create("Button", ui->getMainLastSafeArea()->transform(), false);
    go->addComponent<engine::RectTransform>()->setSizeDelta({80.0f, 30.0f});
    auto* img = go->addComponent<engine::Image>();
    go->addComponent<engine::Button>()->setTargetGraphic(img);
    go->addComponent<UIPlayButtonClickSfx>();
    go->setActive(true);
    // Cleared so that the list holds just what the tap itself plays.
    sound->played.clear();
    ASSERT_TRUE(tap(go));
    // No id was set on the component, so 100 is its default.
    EXPECT_EQ(sound->played, std::vector<int32_t>{100});
    // A sound id of 0 adds nothing.
    engine::GameObject* silent = engine::GameObject::create("Silent", ui->getMainLastSafeArea()->transform(), false);
    silent->addComponent<engine::RectTransform>()->setSizeDelta({80.0f, 30.0f});
    // Moved up by 80 so that the two buttons, each 30 high, do not overlap and the tap reaches
    // this one.
    silent->transform()->setLocalPosition({0.0f, 80.0f, 0.0f});
    silent->addComponent<engine::Button>()->setTargetGraphic(silent->addComponent<engine::Image>());
    // Set while the object is still inactive, so the component already has the 0 when it is
    // enabled.
    silent->addComponent<UIPlayButtonClickSfx>()->m_sfxId = 0;
    silent->setActive(true);
    sound->played.clear();
    ASSERT_TRUE(tap(silent));
    EXPECT_TRUE(sound->played.empty());
}

TEST_F(SmallWidgetTest, ThePlayersBarFromTheServerOnTheBusAndWithoutAMaximum) {
    auto* bar = levelBar<UIUserLevelExp>();
    bar->initialize();
    // The values of a fresh player: level 1, with 100 experience as the bar's maximum.
    EXPECT_EQ(bar->level(), 1);
    EXPECT_FLOAT_EQ(bar->m_exp[0]->maxValue(), 100.0f);
    EXPECT_EQ(bar->getLevelTextFormat(1234), "1,234");
    // The bus: animates to the new record; anything else is ignored.
    ui->sendMessage(static_cast<int32_t>(eUIMessage::AddUserExp), KorvaneHelper::Args{std::string("not a level")});
    EXPECT_FALSE(bar->isAnimating());
    ui->sendMessage(static_cast<int32_t>(eUIMessage::AddUserExp), KorvaneHelper::Args{LevelExp(2, 30)});
    EXPECT_TRUE(bar->isAnimating());
    // The bar climbs from level 1 into level 2, so it has to come to rest before the level and the
    // remaining 30 are read.
    settle();
    EXPECT_EQ(bar->level(), 2);
    EXPECT_FLOAT_EQ(bar->m_exp[0]->curValue(), 30.0f);
    // Past the last level (no row, maximum 0) the bar shows the final value.
    bar->setImmediately(LevelExp(21, 10), 0);
    // The record comes in a shared pointer this time, while the earlier message carried it by
    // value; the bar accepts both forms. With a maximum of 0 it still has to arrive at 50.
    ui->sendMessage(static_cast<int32_t>(eUIMessage::AddUserExp), KorvaneHelper::Args{std::make_shared<LevelExp>(21, 50)});
    settle();
    EXPECT_EQ(bar->level(), 21);
    EXPECT_FLOAT_EQ(bar->m_exp[0]->curValue(), 50.0f);
    // Gone from the bus with its object.
    engine::destroyImmediate(bar->gameObject());
    // Nothing is checked after this: the test passes if the message does not reach the destroyed
    // bar.
    ui->sendMessage(static_cast<int32_t>(eUIMessage::AddUserExp), KorvaneHelper::Args{LevelExp(3, 1)});
}

TEST_F(SmallWidgetTest, TheExperiencePanelOpensTheLevelUpWindowOnlyForAHigherLevel) {
    engine::GameObject* go = holder("Acquisition");
    auto* panel = go->addComponent<UIUserExpAcquisition>();
    // The level bar sits beside the panel under the safe area, not inside it; the panel knows it
    // through this field alone.
    panel->m_levelExp = levelBar<KorvaneHelper::UILevelExp>();
    engine::GameObject* textGo = engine::GameObject::create("Exp", go->transform());
    textGo->addComponent<engine::RectTransform>();
    panel->m_acqusitionExp = textGo->addComponent<engine::Text>();
    // The server says level 1 (a fresh player): no old value shows it at once.
    panel->initialize(nullptr, nullptr, std::nullopt, 20);
    EXPECT_EQ(panel->m_acqusitionExp->text(), "EXP +20");
    EXPECT_EQ(panel->m_levelExp->level(), 1);
    settle();
    EXPECT_EQ(levelUpWindows(), 0);
    // From the same level: animated, no window.
    panel->initialize(nullptr, nullptr, LevelExp(1, 0), 20);
    settle();
    EXPECT_EQ(levelUpWindows(), 0);
    // The server's level above the old one: the window once the bar arrives.
    user().levelExp().level = 3;
    // Old record at level 2 with 10, server at level 3: the bar climbs one level, which is what
    // earns the window.
    panel->initialize(nullptr, nullptr, LevelExp(2, 10), 20);
    // The window must not open from within initialize(), since the bar has not moved yet.
    EXPECT_EQ(levelUpWindows(), 0);
    settle();
    // Settled twice because two things follow one another: the bar's climb, then the window that
    // its arrival opens.
    settle();
    EXPECT_EQ(levelUpWindows(), 1);
}

}  // namespace game_ui_tests
