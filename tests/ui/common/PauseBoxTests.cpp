// The pause box: what sending the app to the background opens, by scene and by what is current,
// and the box holding game time until OK or the back key.
#include "tests/ui/common/GameUITest.h"

#include "data/StringHelper.h"

namespace game_ui_tests {
namespace {

// The values index the name tables in label, so an entry added or moved in one of these enums has
// to be added or moved there too.
enum class eScene2 { Lobby, CarAssemble, Intro, CountDown, Racing, Start };
enum class eTop { Nothing, Window, Box, Ready, Menu };
enum class eOpens { Nothing, PauseBox, Menu };

// One row of the table: the scene, what is opened in it beforehand, and what the background has to
// open then.
struct PauseCase {
    eScene2 scene;
    eTop top;
    eOpens opens;
};

// Joins the three names, so {Racing, Box, Nothing} becomes "Racing_Box_Nothing". Test names have
// to be unique and may hold only letters, digits and underscores, which is why all three parts are
// used.
std::string label(const PauseCase& c) {
    static const char* scenes[] = {"Lobby", "CarAssemble", "Intro", "CountDown", "Racing", "Start"};
    static const char* tops[] = {"Nothing", "Window", "Box", "Ready", "Menu"};
    static const char* opens[] = {"Nothing", "PauseBox", "Menu"};
    return std::string(scenes[static_cast<int>(c.scene)]) + "_" + tops[static_cast<int>(c.top)] + "_" + opens[static_cast<int>(c.opens)];
}

class PauseBoxTest : public GameUITest {
protected:
    void go(eScene2 scene) {
        switch (scene) {
            case eScene2::Lobby: changeScene("Lobby"); break;
            case eScene2::CarAssemble: changeScene("BuildCarAssemble"); break;
            case eScene2::Intro: changeToRace(eRaceState::Intro); break;
            case eScene2::CountDown: changeToRace(eRaceState::CountDown); break;
            case eScene2::Racing: changeToRace(eRaceState::Racing); break;
            case eScene2::Start: changeScene("Start"); break;
        }
    }
    // A failed assertion here leaves only this helper, not the test that called it. The settle at
    // the end finishes the opening motion before windows are counted.
    void put(eTop top) {
        switch (top) {
            case eTop::Nothing: break;
            case eTop::Window: ASSERT_NE(ui->openMissionWindow(eInactive::None), nullptr); break;
            case eTop::Box: ASSERT_NE(ui->openCenterMsgBox("box", "up", nullptr), nullptr); break;
            case eTop::Ready: ASSERT_NE(ui->openRaceReadyWindow(), nullptr); break;
            case eTop::Menu: ASSERT_NE(ui->openRaceMenuWindow(), nullptr); break;
        }
        settle();
    }
    // Gives the current box only if it is a pause box. An ordinary box gives null, as does any
    // other window on top.
    UIMsgBox* pauseBox() const {
        auto* box = ui->getCurrentWindow<UIMsgBox>();
        return box && box->isPause() ? box : nullptr;
    }
};

class PauseTableTest : public PauseBoxTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseTableTest, TheBackgroundOpens) {
    const PauseCase& c = GetParam();
    go(c.scene);
    put(c.top);
    // Counted after put, since that may have opened a window itself. With a window in the lobby
    // this is 1, and the pause box makes it 2.
    const int32_t before = ui->windowCount();
    background();
    switch (c.opens) {
        case eOpens::Nothing:
            EXPECT_EQ(ui->windowCount(), before);
            EXPECT_EQ(engine::Time::timeScale(), 1.0f);
            break;
        case eOpens::PauseBox: {
            UIMsgBox* box = pauseBox();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->type(), UIMsgBox::eType::Center);
            EXPECT_EQ(box->m_title->text(), StringHelper::get("system_pause"));
            EXPECT_EQ(box->m_body->text(), StringHelper::get("system_continue"));
            EXPECT_EQ(ui->windowCount(), before + 1);
            EXPECT_EQ(engine::Time::timeScale(), 0.0f);
            break;
        }
        case eOpens::Menu:
            EXPECT_TRUE(ui->isCurrentWindow(nameOf(eResource::UIRaceMenuWindow)));
            EXPECT_EQ(ui->windowCount(), before + 1);
            // The menu opened this way leaves the time scale alone; only the pause box sets it to
            // 0.
            EXPECT_EQ(engine::Time::timeScale(), 1.0f);
            break;
    }
}

using S = eScene2;
using T = eTop;
using O = eOpens;
// The rows follow a pattern. A box, the ready window or the menu on top keeps anything more from
// opening, while an ordinary window does not. Racing answers with the menu where the other scenes
// give the pause box, and Start opens nothing.
const PauseCase kPauseCases[] = {
    {S::Lobby, T::Nothing, O::PauseBox},     {S::Lobby, T::Window, O::PauseBox},       {S::Lobby, T::Box, O::Nothing},
    {S::CarAssemble, T::Nothing, O::PauseBox}, {S::CarAssemble, T::Box, O::Nothing},
    {S::Intro, T::Nothing, O::PauseBox},     {S::Intro, T::Ready, O::Nothing},         {S::Intro, T::Menu, O::Nothing},
    {S::CountDown, T::Nothing, O::PauseBox}, {S::CountDown, T::Window, O::PauseBox},   {S::CountDown, T::Ready, O::Nothing},
    {S::Racing, T::Nothing, O::Menu},        {S::Racing, T::Window, O::Menu},          {S::Racing, T::Box, O::Nothing},
    {S::Racing, T::Ready, O::Nothing},       {S::Racing, T::Menu, O::Nothing},
    {S::Start, T::Nothing, O::Nothing},      {S::Start, T::Window, O::Nothing},
};

INSTANTIATE_TEST_SUITE_P(SceneAndTop, PauseTableTest, ::testing::ValuesIn(kPauseCases), [](const auto& info) { return label(info.param); });

TEST_F(PauseBoxTest, ASecondBackgroundOpensNothingMore) {
    background();
    ASSERT_NE(pauseBox(), nullptr);
    background();
    // The second background finds the pause box already on top and leaves both the window count
    // and the stopped time as they are.
    EXPECT_EQ(ui->windowCount(), 1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(PauseBoxTest, TheSuppressFlagSwallowsOneBackground) {
    ui->isNotShowPauseMsg = true;
    background();
    EXPECT_EQ(ui->windowCount(), 0);
    // The flag is used up by the background it swallows, so it has to be set again for each one to
    // be skipped. The next background opens the box as usual.
    EXPECT_FALSE(ui->isNotShowPauseMsg);
    background();
    EXPECT_NE(pauseBox(), nullptr);
}

class PauseResumeTest : public PauseBoxTest, public ::testing::WithParamInterface<bool> {};

// The box opens, is answered and closes with time standing still; afterwards time runs again.
TEST_P(PauseResumeTest, OkAndTheBackKeyResume) {
    const bool byBackKey = GetParam();
    background();
    UIMsgBox* box = pauseBox();
    ASSERT_NE(box, nullptr);
    settle();
    // Game time stands still here, so the opening motion can only end if it runs on real time.
    // Otherwise its blocker would stay up and OK could not be tapped.
    EXPECT_FALSE(box->isBlockShown()) << "the open motion ended at time scale 0";
    if (byBackKey) {
        // Press and release are put on separate frames, so the key is seen going down and then up.
        engine::ScriptedInput::instance().keyDown(engine::KeyCode::Escape).nextFrame().keyUp(engine::KeyCode::Escape).nextFrame();
        frames(2, 0.02f);
    } else {
        ASSERT_TRUE(tap(box->m_center.get()));
    }
    // Checked before the settle: time runs again as soon as the box is answered, not when its
    // closing motion is over.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    settle();
    EXPECT_EQ(ui->windowCount(), 0) << "the close motion ended";
}

INSTANTIATE_TEST_SUITE_P(Answer, PauseResumeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("BackKey") : std::string("Ok"); });

TEST_F(PauseBoxTest, ASceneChangeWithTheBoxUpLeavesTimeRunning) {
    background();
    ASSERT_NE(pauseBox(), nullptr);
    // The box goes away with its scene and is never answered, so the time it holds has to be
    // released by the change itself.
    changeScene("BuildCarAssemble");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(ui->windowCount(), 0);
    background();
    EXPECT_NE(pauseBox(), nullptr) << "the pause count starts again from nothing";
    // One answer is enough to bring time back. Had the first box left its hold behind, the scale
    // would still be 0 here.
    ui->getCurrentWindow<UIMsgBox>()->onCenter();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace game_ui_tests
