// The option, device-information, cloud-data and restart windows through taps on their
// templates: each control to the stored option, the box or the message; the race cars' sound
// with and without the pause menu; sign-in that succeeds, fails or never answers (the bounded
// wait); the information rows on fixed facts; the cloud's saved time, save and load with their
// failures and sign-in; and the restart scene reached on the frame after the restart window,
// also when the load box is closed with the back key.
#include "tests/ui/common/GameWindowsTest.h"
#include "tests/support/Repository.h"

#include "foundation/AndroidBackButton.h"

namespace game_ui_tests {
namespace {

// The tests act through taps and then read a result: a stored option, the current box, the opened
// links, or the strings in messages. Sign-in and cloud requests do not answer by themselves. The
// fakes hold them until the test sends the answer, so the blocked scene in between can be checked.
// A request left unanswered plays the part of a service that never replies.
class OptionWindowTest : public GameWindowsTest {
protected:
    void SetUp() override {
        GameWindowsTest::SetUp();
        registerScenes();
        // Building this scene is what counts as a restart. The builder captures nothing, so the
        // counter it raises has to be static.
        engine::SceneManager::registerScene("Restart", [](engine::SceneContext&) {
            KorvaneHelper::UISceneTemplate().root<UIRestartScene>().build();
            ++s_restarts;
        });
        // A static value lives on from one test to the next, so the count starts at zero here.
        s_restarts = 0;
        messages.clear();
        // Only these two messages are recorded, in the order they arrive. An entry is the
        // message's number, followed by the speed unit if one was sent: a change to MPH gives "36
        // 1", a profile refresh gives "35".
        for (eUIMessage id : {eUIMessage::RefreshSpeedUnit, eUIMessage::RefreshProfile}) {
            ui->registMessage(static_cast<int32_t>(id), [this, id](const KorvaneHelper::Args* datas) {
                std::string entry = std::to_string(static_cast<int32_t>(id));
                if (datas && !datas->empty()) {
                    // The pointer form of any_cast gives null for another type instead of
                    // throwing, so a message with other data is recorded by its number alone.
                    if (const auto* unit = std::any_cast<eSpeedUnit>(&datas->front())) entry += " " + std::to_string(static_cast<int32_t>(*unit));
                }
                messages.push_back(entry);
            });
        }
    }

    // Returns once the opening motion has settled, so the controls can be tapped at once. A failed
    // opening is only noted here and null is returned, which is why callers assert on the result
    // before they use it.
    UIOptionWindow* openOptions() {
        auto* window = openWindow<UIOptionWindow>(eResource::UIOptionWindow);
        EXPECT_NE(window, nullptr);
        settle();
        return window;
    }
    // Paths are relative to the window's Content child. A wrong path is reported with its text and
    // gives null, which tapControl turns into false, so an ASSERT_TRUE around the tap ends the
    // test there.
    engine::GameObject* control(UIWindow* window, const std::string& path) {
        engine::Transform* t = window->transform()->find("Content/" + path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : nullptr;
    }
    bool tapControl(UIWindow* window, const std::string& path) {
        engine::GameObject* go = control(window, path);
        return go && tap(go);
    }
    // Taps the current box's button ("Ok", "Cancel" or "Center").
    bool tapBox(const std::string& button) {
        settle();  // its opening motion holds a blocker
        UIMsgBox* box = ui->getCurrentWindow<UIMsgBox>();
        if (!box) return false;
        // Any name other than "Ok" or "Cancel" picks the centre button. A box without the chosen
        // button gives false.
        engine::GameObject* go = button == "Ok" ? box->m_ok.get() : button == "Cancel" ? box->m_cancel.get() : box->m_center.get();
        const bool tapped = go && tap(go);
        // Lets whatever the tap started run its course, so the caller can look at the next window
        // or box straight away.
        settle();
        return tapped;
    }
    static std::string text(const engine::Ref<engine::Text>& t) { return t ? t->text() : std::string("<none>"); }

    static inline int32_t s_restarts = 0;
    std::vector<std::string> messages;
};

}  // namespace

// ---------------------------------------------------------------- option window

TEST_F(OptionWindowTest, OpeningShowsTheStoredOptionsAndTheVersion) {
    // The options are stored before the window opens because the test is about what opening reads.
    // The music option is not set here, so its expected "on" rests on the state the fixture starts
    // from.
    GameOptionHelper::instance()->setQualityLevel(1);
    GameOptionHelper::instance()->setSpeedUnit(eSpeedUnit::MPH);
    KorvaneHelper::OptionHelper::instance()->setSfxOn(false);
    UIOptionWindow* window = openOptions();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(text(window->m_version), std::string("Ver ") + kApplicationVersion);
    EXPECT_TRUE(window->m_bgm->isOn());
    EXPECT_FALSE(window->m_sfx->isOn());
    // The chosen buttons wear the on colour.
    EXPECT_EQ(window->m_graphicQualityGroup->m_toggleButtons[1].bg->color(), window->m_graphicQualityGroup->m_onColor.bg);
    // The other button is checked too, since a group that coloured all its buttons as chosen would
    // pass the check above.
    EXPECT_EQ(window->m_graphicQualityGroup->m_toggleButtons[0].bg->color(), window->m_graphicQualityGroup->m_offColor.bg);
    EXPECT_EQ(window->m_speedUnit->m_toggleButtons[1].bg->color(), window->m_speedUnit->m_onColor.bg);
    // Not signed in: the sign-in button can be pressed.
    EXPECT_TRUE(window->m_social->isInteractable());
}

TEST_F(OptionWindowTest, EachControlStoresItsOption) {
    UIOptionWindow* window = openOptions();
    ASSERT_NE(window, nullptr);
    // The starting level is read instead of assumed. The toggles are named by level, so a start at
    // 0 taps Toggle0 and then Toggle1, and any other start goes to Toggle0.
    const int32_t before = GameOptionHelper::instance()->graphicQualityLevel();
    // The same quality twice: no box.
    ASSERT_TRUE(tapControl(window, "GraphicQuality/Toggle" + std::to_string(before)));
    EXPECT_EQ(ui->getCurrentWindow<UIMsgBox>(), nullptr);
    const int32_t other = before == 0 ? 1 : 0;
    ASSERT_TRUE(tapControl(window, "GraphicQuality/Toggle" + std::to_string(other)));
    // The new level is stored as soon as the toggle is tapped; the box that follows only tells the
    // player about the restart.
    EXPECT_EQ(GameOptionHelper::instance()->graphicQualityLevel(), other);
    EXPECT_EQ(boxBody(), StringHelper::get("common_graphic_quality_restart"));
    // The box has to go first: left open, it would still be the current window and fail the check
    // after the next tap.
    tapBox("Center");
    // The level tapped a moment ago is now the stored one, so the same tap that opened a box
    // before opens none.
    ASSERT_TRUE(tapControl(window, "GraphicQuality/Toggle" + std::to_string(other)));
    EXPECT_EQ(ui->getCurrentWindow<UIMsgBox>(), nullptr);

    // One tap flips a toggle, so both sound checks depend on music and effects being on when the
    // window opens.
    ASSERT_TRUE(tap(window->m_bgm->gameObject()));
    EXPECT_FALSE(KorvaneHelper::OptionHelper::instance()->isBgmOn());
    ASSERT_TRUE(tap(window->m_sfx->gameObject()));
    EXPECT_FALSE(window->m_sfx->isOn()) << pathTo(window->m_sfx->gameObject());
    EXPECT_FALSE(KorvaneHelper::OptionHelper::instance()->isSfxOn());

    ASSERT_TRUE(tapControl(window, "SpeedUnit/Toggle1"));
    EXPECT_EQ(GameOptionHelper::instance()->speedUnit(), eSpeedUnit::MPH);
    ASSERT_TRUE(tapControl(window, "SpeedUnit/Toggle0"));
    EXPECT_EQ(GameOptionHelper::instance()->speedUnit(), eSpeedUnit::KMH);
    // The whole list is compared: one message for each change of unit, and none of the two
    // recorded kinds from the quality or sound controls.
    EXPECT_EQ(messages, (std::vector<std::string>{"36 1", "36 0"}));

    ASSERT_TRUE(tapControl(window, "Help"));
    ASSERT_TRUE(tapControl(window, "TutorialYoutube"));
    // The shipped settings' links (an empty one opens nothing).
    std::vector<std::string> expected;
    // The order follows the taps above: Help leads to the privacy link, the second button to the
    // tutorial. Reading both from the settings keeps the test valid when the links change.
    for (const std::string& url : {GameSettings::instance().app().privacyUrl, GameSettings::instance().game().getTutorialYoutubeUrl()}) {
        if (!url.empty()) expected.push_back(url);
    }
    EXPECT_EQ(links, expected);
}

TEST_F(OptionWindowTest, SoundOffInARaceSwitchesTheCarsUnlessThePauseMenuIsOpen) {
    FakeRoster roster;
    // From the lobby: no roster, nothing more.
    UIOptionWindow* window = openOptions();
    ASSERT_NE(window, nullptr);
    // The handler is called directly, so the value is given by the test and does not depend on
    // where the toggle stands.
    window->onSfx(false);
    EXPECT_TRUE(roster.switches.empty());
    // From here on a roster is known, as it is in a race, and the same two calls reach it in
    // order.
    IRaceCarSfxSwitch::regist(&roster);
    window->onSfx(false);
    window->onSfx(true);
    EXPECT_EQ(roster.switches, (std::vector<bool>{false, true}));
    // Over the pause menu the menu handles the cars.
    ASSERT_NE(openWindow<UIGameWindow>(eResource::UIRaceMenuWindow, 1), nullptr);
    settle();
    window->onSfx(false);
    // Still the two switches from before the menu opened. The option itself is stored all the
    // same, as the next check shows; only the direct call to the cars is left out.
    EXPECT_EQ(roster.switches.size(), 2u);
    EXPECT_FALSE(KorvaneHelper::OptionHelper::instance()->isSfxOn());
}

TEST_F(OptionWindowTest, SignInThatSucceedsFailsOrNeverAnswers) {
    UIOptionWindow* window = openOptions();
    ASSERT_NE(window, nullptr);
    // Fails: the button stays pressable, the scene is unblocked.
    ASSERT_TRUE(tapControl(window, "Social"));
    // The scene is blocked from the tap until the answer, which keeps a second tap from starting
    // another sign-in.
    EXPECT_TRUE(isSceneBlocked());
    ScriptedStartUpPlatform::answerLogin(false);
    EXPECT_FALSE(isSceneBlocked());
    EXPECT_TRUE(window->m_social->isInteractable());
    // Never answers: after the bound the block lifts (real time), the back key is free again.
    ASSERT_TRUE(tapControl(window, "Social"));
    EXPECT_TRUE(isSceneBlocked());
    EXPECT_TRUE(KorvaneHelper::AndroidBackButton::isBlock());
    // Four frames of 2.0 seconds make 8, still inside the bound. The two further frames below make
    // 12, which is past it, so the test holds for a limit between those two sums.
    frames(4, 2.0f);
    EXPECT_TRUE(isSceneBlocked());
    frames(2, 2.0f);
    // Nobody has answered at this point, so only the time limit can have lifted the block. The
    // back key is checked as well because it is held separately from the scene.
    EXPECT_FALSE(isSceneBlocked());
    EXPECT_FALSE(KorvaneHelper::AndroidBackButton::isBlock());
    // Its late answer changes nothing (even a success).
    ScriptedStartUpPlatform::s_isLoggedIn = false;
    ScriptedStartUpPlatform::answerLogin(false);
    EXPECT_FALSE(isSceneBlocked());
    // Succeeds: the button greys.
    ASSERT_TRUE(tapControl(window, "Social"));
    ScriptedStartUpPlatform::answerLogin(true);
    EXPECT_FALSE(window->m_social->isInteractable());
    EXPECT_FALSE(isSceneBlocked());
}

TEST_F(OptionWindowTest, TheCloudButtonSignsInFirstThenOpensTheCloudWindow) {
    UIOptionWindow* window = openOptions();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(tapControl(window, "GameData"));
    EXPECT_TRUE(isSceneBlocked());
    ScriptedStartUpPlatform::answerLogin(false);
    settle();
    // A refused sign-in ends the walk: no cloud window and no profile message.
    EXPECT_EQ(ui->getCurrentWindow<UIGameDataWindow>(), nullptr);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(tapControl(window, "GameData"));
    ScriptedStartUpPlatform::answerLogin(true);
    settle();
    EXPECT_NE(ui->getCurrentWindow<UIGameDataWindow>(), nullptr);
    // One entry for both attempts together, so the profile is refreshed by the successful sign-in
    // alone. It carries no speed unit, hence the bare number.
    EXPECT_EQ(messages, std::vector<std::string>{"35"});
    EXPECT_FALSE(isSceneBlocked());
}

TEST_F(OptionWindowTest, TheInformationRowsOnTheNullDriver) {
    DeviceInfo::reset();  // the desktop's: this machine's OS facts, the null driver's graphics
    UIOptionWindow* window = openOptions();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(tapControl(window, "SystemInfo"));
    settle();
    auto* info = ui->getCurrentWindow<UISystemInfoWindow>();
    ASSERT_NE(info, nullptr);
    struct Row {
        std::string title, value;
        engine::Color color;
    };
    std::vector<Row> rows;
    // The rows are copied out as plain text and colour first, so that their number can be checked
    // before any of them is picked by index.
    for (const auto& ref : info->m_scrollView->getItemEnumerator()) {
        auto* item = dynamic_cast<UISystemInfoScrollItem*>(ref.get());
        ASSERT_NE(item, nullptr);
        rows.push_back({item->m_title->text(), item->m_value->text(), item->m_title->color()});
        // Title and value share one colour, so the group check below needs to look at the title
        // only.
        EXPECT_EQ(item->m_value->color(), item->m_title->color());
    }
    // Titles are compared letter for letter and in this order, so the strings have to match the
    // window's own spelling.
    const std::vector<std::string> titles = {"Operate System", "Android API Level", "Device Model", "Device Name", "Device Type",
                                             "Graphic Device Name", "Graphic Device Type", "Graphic Device Vendor", "Graphic Device Version",
                                             "Grahic Memory Size", "Grahic Shader Level", "Max Texture Size", "Processor Count",
                                             "Processor Type", "System Memory Size"};
    ASSERT_EQ(rows.size(), titles.size());
    const UISystemInfoScrollView& view = *info->m_scrollView;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].title, titles[i]);
        // The colour tells the group: rows 0 to 4 describe the device, 5 to 11 the graphics, 12 to
        // 14 the system. Row 9, the graphics memory, is therefore expected in m_graphicColor. A
        // row added to the window shifts these limits.
        const engine::Color expected = i < 5 ? view.m_defaultColor : i < 12 ? view.m_graphicColor : view.m_systemColor;
        EXPECT_EQ(rows[i].color, expected) << titles[i];
    }
    EXPECT_EQ(rows[1].value, "0");
    EXPECT_EQ(rows[5].value, "Null Device");
    EXPECT_EQ(rows[6].value, "Null");
    EXPECT_EQ(rows[9].value, "0MB");
    EXPECT_EQ(rows[10].value, "50");
    // Sizes are shown with a separator between thousands, so 4096 reads "4,096".
    EXPECT_EQ(rows[11].value, "4,096");
    // These facts differ from machine to machine, so only their form is checked: some text, a
    // processor count other than zero, and a size that ends in its unit.
    EXPECT_FALSE(rows[0].value.empty());
    EXPECT_NE(rows[12].value, "0");
    EXPECT_EQ(rows[14].value.substr(rows[14].value.size() - 2), "MB");
}

// ---------------------------------------------------------------- cloud window

TEST_F(OptionWindowTest, TheSavedTimeNoneATimeAndNotSignedIn) {
    auto* window = openWindow<UIGameDataWindow>(eResource::UIGameDataWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(text(window->m_savedDate), "");
    // Without a sign-in the window does not ask the cloud at all, and the date stays blank.
    EXPECT_TRUE(cloudCalls.times.empty());
    // The window is closed and opened again because the question for the saved time is put while
    // it opens.
    window->onClose();
    settle();
    cloudCalls.isLoggedIn = true;
    window = openWindow<UIGameDataWindow>(eResource::UIGameDataWindow);
    // Read before any answer, so the label still shows the loading text and the scene is blocked.
    EXPECT_EQ(text(window->m_savedDate), StringHelper::get("common_loading"));
    EXPECT_TRUE(isSceneBlocked());
    ASSERT_EQ(cloudCalls.times.size(), 1u);
    // An answer without a time means nothing has been saved yet, and the label says so instead of
    // showing an empty date.
    cloudCalls.times[0](std::string());
    EXPECT_FALSE(isSceneBlocked());
    EXPECT_EQ(text(window->m_savedDate), StringHelper::get("system_data_no"));
    // Asks for the time a second time, which adds the entry times[1] that the next line answers.
    window->setSavedTime(nullptr);
    cloudCalls.times[1](std::string("Dec 05, 2026(8:04:09)"));
    EXPECT_EQ(text(window->m_savedDate), StringHelper::get("common_last_saved_data", std::string("Dec 05, 2026(8:04:09)")));
}

TEST_F(OptionWindowTest, SaveSucceedsFailsAndSignsInFirst) {
    auto* window = openWindow<UIGameDataWindow>(eResource::UIGameDataWindow);
    ASSERT_NE(window, nullptr);
    settle();
    // Not signed in: save signs in first; a refused sign-in saves nothing.
    ASSERT_TRUE(tapControl(window, "Save"));
    ASSERT_EQ(cloudCalls.logins.size(), 1u);
    EXPECT_TRUE(isSceneBlocked());
    // The refused answer has to lift the block as well, or the window would stay dead after it.
    cloudCalls.logins[0](false, "refused");
    EXPECT_FALSE(isSceneBlocked());
    EXPECT_EQ(ui->getCurrentWindow<UIMsgBox>(), nullptr);
    // Signing in then asks to confirm.
    ASSERT_TRUE(tapControl(window, "Save"));
    // The fake's state and the answer are separate, so both are set. The state comes first, ready
    // for any code that asks for it while the answer is handled.
    cloudCalls.isLoggedIn = true;
    cloudCalls.logins[1](true, "");
    settle();
    EXPECT_EQ(boxBody(), StringHelper::get("system_data_save"));
    ASSERT_TRUE(tapBox("Ok"));
    ASSERT_EQ(cloudCalls.saves.size(), 1u);
    EXPECT_TRUE(isSceneBlocked());
    cloudCalls.saves[0](KorvaneHelper::SocialCloud::eResult::FAIL);
    settle();
    EXPECT_FALSE(isSceneBlocked());
    EXPECT_EQ(boxBody(), StringHelper::get("system_data_save_error"));
    ASSERT_TRUE(tapBox("Center"));
    // Closing the error box leaves the cloud window in place, so the player can try again.
    EXPECT_NE(ui->getCurrentWindow<UIGameDataWindow>(), nullptr);
    // Success: the saved time again, then the box whose button closes the window.
    ASSERT_TRUE(tapControl(window, "Save"));
    ASSERT_TRUE(tapBox("Ok"));
    ASSERT_EQ(cloudCalls.saves.size(), 2u);
    cloudCalls.saves[1](KorvaneHelper::SocialCloud::eResult::SUCCESS);
    // The window was opened without a sign-in and so asked for no time then. This first question
    // comes from the save that has just succeeded.
    ASSERT_EQ(cloudCalls.times.size(), 1u);
    cloudCalls.times[0](std::string("Dec 05, 2026(8:04:09)"));
    settle();
    EXPECT_EQ(boxBody(), StringHelper::get("system_data_save_ok"));
    ASSERT_TRUE(tapBox("Center"));
    settle();
    EXPECT_EQ(ui->getCurrentWindow<UIGameDataWindow>(), nullptr);
    EXPECT_FALSE(isSceneBlocked());
}

TEST_F(OptionWindowTest, ALoadThatNeverAnswersIsBoundedAndItsLateAnswerIgnored) {
    cloudCalls.isLoggedIn = true;
    auto* window = openWindow<UIGameDataWindow>(eResource::UIGameDataWindow);
    ASSERT_NE(window, nullptr);
    // Until this question is answered the scene stays blocked, and the tap on Load below would not
    // get through.
    cloudCalls.times[0](std::string());
    settle();
    ASSERT_TRUE(tapControl(window, "Load"));
    ASSERT_TRUE(tapBox("Ok"));
    ASSERT_EQ(cloudCalls.loads.size(), 1u);
    EXPECT_TRUE(isSceneBlocked());
    // Six frames of 2.0 seconds make 12, enough for the wait to run out. It then ends like a
    // failed load, with the same error box.
    frames(6, 2.0f);
    EXPECT_FALSE(isSceneBlocked());
    EXPECT_EQ(boxBody(), StringHelper::get("system_data_load_error"));
    ASSERT_TRUE(tapBox("Center"));
    // The late success opens nothing and restarts nothing.
    cloudCalls.loads[0](KorvaneHelper::SocialCloud::eResult::SUCCESS);
    settle();
    EXPECT_EQ(ui->getCurrentWindow<UIMsgBox>(), nullptr);
    EXPECT_EQ(s_restarts, 0);
}

TEST_F(OptionWindowTest, ALoadedSaveRestartsTheGameOnTheFrameAfterTheRestartWindow) {
    // Both ways of closing the box have to lead to the restart. They share one test, so each pass
    // sets its state up again by hand.
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "button");
        // The first pass ends in the restart scene, so the second needs a scene with the game's
        // windows again.
        changeScene("ItemLobby");
        s_restarts = 0;
        // Drops the callbacks of the pass before, so that the indices below start from 0 again.
        cloudCalls = Calls{};
        cloudCalls.isLoggedIn = true;
        auto* window = openWindow<UIGameDataWindow>(eResource::UIGameDataWindow);
        ASSERT_NE(window, nullptr);
        cloudCalls.times[0](std::string());
        settle();
        ASSERT_TRUE(tapControl(window, "Load"));
        ASSERT_TRUE(tapBox("Ok"));
        // The failure comes first to show that a failed load restarts nothing and leaves the
        // window ready for another try.
        cloudCalls.loads[0](KorvaneHelper::SocialCloud::eResult::FAIL);
        settle();
        EXPECT_EQ(boxBody(), StringHelper::get("system_data_load_error"));
        ASSERT_TRUE(tapBox("Center"));
        ASSERT_TRUE(tapControl(window, "Load"));
        ASSERT_TRUE(tapBox("Ok"));
        ASSERT_EQ(cloudCalls.loads.size(), 2u);
        cloudCalls.loads[1](KorvaneHelper::SocialCloud::eResult::SUCCESS);
        settle();
        ASSERT_EQ(boxBody(), StringHelper::get("system_data_load_ok"));
        if (byBackKey) {
            engine::ScriptedInput::instance().keyDown(engine::KeyCode::Escape);
            engine::ScriptedInput::instance().nextFrame().keyUp(engine::KeyCode::Escape);
            frame(0.02f);
        } else {
            UIMsgBox* box = ui->getCurrentWindow<UIMsgBox>();
            ASSERT_NE(box, nullptr);
            // The plain gesture with a single frame is used instead of tapBox, which settles
            // afterwards and would run past the very frame under test.
            engine::ui_gestures::tap(pathTo(box->m_center.get()));
            frame(0.02f);
        }
        // The restart window opens; the scene loads on a later frame, never inside its opening.
        EXPECT_EQ(s_restarts, 0);
        frames(3, 0.02f);
        // Exactly one: the frames that follow the load must not start the scene again.
        EXPECT_EQ(s_restarts, 1);
    }
}

TEST_F(OptionWindowTest, TheRestartWindowLoadsTheRestartSceneOnTheNextFrame) {
    auto* window = openWindow<UIRestartWindow>(eResource::UIRestartWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(s_restarts, 0);
    // Opening only marks the load as due. The scene is built by a later frame, and once only
    // although two frames run.
    EXPECT_TRUE(window->isLoadDue());
    frames(2, 0.02f);
    EXPECT_EQ(s_restarts, 1);
}

}  // namespace game_ui_tests
