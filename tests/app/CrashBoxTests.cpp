// The crash reporter's box: the game's OK/Cancel box; OK mails the report and ends the app,
// Cancel only ends it; with no box to show, the report line is written and the app ends.
#include "app/GameExceptionHelper.h"

#include "tests/ui/common/GameUITest.h"

#include "data/StringHelper.h"

#include "foundation/SystemHelper.h"

#include "data/DebugSettings.h"

#include "engine/core/Runtime.h"
#include "engine/input/ScriptedInput.h"
#include "engine/storage/AppFolders.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace game_ui_tests {
namespace {

class CrashBoxTest : public GameUITest {
protected:
    // The mail hook belongs to the shared platform record, so the one in place is kept for
    // TearDown and replaced by a recorder. No mail leaves the test.
    void SetUp() override {
        GameUITest::SetUp();
        KorvaneHelper::SystemHelper::Platform& p = KorvaneHelper::SystemHelper::platform();
        m_keptMail = p.sendMail;
        p.sendMail = [this](const std::string& address, const std::string&, const std::string& body, const std::string& data) {
            mails.push_back(address + ": " + body.substr(body.find("boom"), 4));
            datas.push_back(data);
        };
        GameExceptionHelper::instance()->initialize("help@example.com", KorvaneHelper::Crypto::empty());
    }
    // The recorder captures this fixture, so the kept hook goes back before the fixture is
    // destroyed; a later mail would otherwise call into a dead object.
    void TearDown() override {
        KorvaneHelper::SystemHelper::platform().sendMail = m_keptMail;
        GameUITest::TearDown();
    }
    // Shows the report and returns the window it opened, settled so that its buttons can be
    // tapped. Null means that no message box came up, which one test expects.
    UIMsgBox* crashBox() {
        GameExceptionHelper::instance()->show("boom");
        auto* box = ui->getCurrentWindow<UIMsgBox>();
        if (box) settle();
        return box;
    }

    std::vector<std::string> mails;
    std::vector<std::string> datas;

private:
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)> m_keptMail;
};

TEST_F(CrashBoxTest, OkMailsTheReportAndEndsTheApp) {
    UIMsgBox* box = crashBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type(), UIMsgBox::eType::OkCancel);
    EXPECT_EQ(box->m_title->text(), StringHelper::get("common_information"));
    EXPECT_EQ(box->m_body->text(), StringHelper::get("system_exception_msg"));
    EXPECT_FALSE(engine::Application::isQuitRequested()) << "the player answers first";
    // The tap goes through the button itself, so this covers the wiring from the button to the
    // mail and the quit request.
    ASSERT_TRUE(tap(box->m_ok.get()));
    EXPECT_EQ(mails, std::vector<std::string>{"help@example.com: boom"});
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(CrashBoxTest, CancelEndsTheAppWithoutAMail) {
    UIMsgBox* box = crashBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(tap(box->m_cancel.get()));
    EXPECT_TRUE(mails.empty());
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(CrashBoxTest, WithoutTheBoxTemplateTheLineIsWrittenAndTheAppEnds) {
    // Without its template the box cannot be built, so the reporter has to end the app with no
    // answer from the player.
    engine::Templates::remove(pathOf(eResource::UIGameMsgBox));
    EXPECT_EQ(crashBox(), nullptr);
    EXPECT_EQ(GameExceptionHelper::instance()->shownCondition(), "boom");
    const std::vector<std::string> info = logsOf(engine::LogType::Info);
    EXPECT_NE(std::find(info.begin(), info.end(), "crash box: boom"), info.end());
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(CrashBoxTest, AnExceptionStormOpensOneBox) {
    // The exceptions go through the engine's log instead of show(), so this also covers the
    // reporter listening to it.
    for (int i = 0; i < 20; ++i) engine::Log::exception(std::runtime_error("boom " + std::to_string(i)));
    settle();
    const std::string shown = GameExceptionHelper::instance()->shownCondition();
    // The first exception is the one kept. None of the later texts contains "boom 0" ("boom 10"
    // has "boom 1"), so a match cannot come from them.
    EXPECT_NE(shown.find("boom 0"), std::string::npos) << shown;
    int boxLines = 0;
    // rfind from position 0 matches only at the start of the line, and the comparison adds 1 or 0
    // to the count.
    for (const std::string& line : logsOf(engine::LogType::Info)) boxLines += line.rfind("crash box: ", 0) == 0;
    EXPECT_EQ(boxLines, 1) << "one box for the storm";
    EXPECT_NE(ui->getCurrentWindow<UIMsgBox>(), nullptr);
    EXPECT_TRUE(GameExceptionHelper::instance()->isMsgBoxOpen());
}

TEST_F(CrashBoxTest, TheBackKeyAnswersAsCancel) {
    UIMsgBox* box = crashBox();
    ASSERT_NE(box, nullptr);
    // The press and the release are scripted on separate frames, and the two frames run next play
    // them.
    engine::ScriptedInput::instance().keyDown(engine::KeyCode::Escape).nextFrame().keyUp(engine::KeyCode::Escape).nextFrame();
    frames(2, 0.02f);
    settle();
    EXPECT_TRUE(mails.empty());
    EXPECT_TRUE(engine::Application::isQuitRequested()) << "no game left running after an unhandled exception";
}

TEST_F(CrashBoxTest, ABoxClosedWithoutAnAnswerEndsTheApp) {
    UIMsgBox* box = crashBox();
    ASSERT_NE(box, nullptr);
    // Closes the box directly, so neither the OK nor the Cancel handler is called by the test.
    box->onClose();
    settle();
    EXPECT_TRUE(mails.empty());
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(CrashBoxTest, ABoxThatFailsToOpenEndsTheApp) {
    // The template exists but its builder throws, unlike the case where it is removed: show() has
    // to contain the exception and still request the quit.
    engine::Templates::add(pathOf(eResource::UIGameMsgBox), engine::TemplateBuilder([](engine::Transform*) -> engine::GameObject* {
                               throw std::runtime_error("no box today");
                           }));
    EXPECT_NO_THROW(GameExceptionHelper::instance()->show("boom"));
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(CrashBoxTest, OkInAReleaseRunMailsWithoutTheSave) {
    UIMsgBox* box = crashBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(tap(box->m_ok.get()));
    ASSERT_EQ(datas.size(), 1u);
    // The report itself is still mailed; only its data part is empty.
    EXPECT_TRUE(datas[0].empty());
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(CrashBoxTest, OkInADebugRunMailsTheSave) {
    DebugSettings record;
    record.m_isDebug = true;
    // Set before the box opens, so the debug flag is in force when OK builds the mail.
    DebugSettings::setInstance(record);
    UIMsgBox* box = crashBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(tap(box->m_ok.get()));
    ASSERT_EQ(datas.size(), 1u);
    EXPECT_FALSE(datas[0].empty()) << "the cloud-save payload follows the report";
    EXPECT_LT(datas[0].size(), GameExceptionHelper::kMaxMailLinkBytes) << "a fresh player's save is small enough to attach";
    EXPECT_TRUE(engine::Application::isQuitRequested());
    DebugSettings::resetInstance();
}

TEST_F(CrashBoxTest, ALargeSaveGoesToAFileTheMailNames) {
    // The process id keeps parallel runs apart, and the folder is emptied first in case an earlier
    // run left files there.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kart-crashsave-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    engine::AppFolders::setPersistentDataFolder(folder);
    GameExceptionHelper* reporter = GameExceptionHelper::instance();
    const std::string small(1000, 'a');
    // An empty return means that no file was written and the data went into the mail itself.
    EXPECT_EQ(reporter->sendDataMail("boom", "trace", small), "");
    ASSERT_EQ(datas.size(), 1u);
    EXPECT_EQ(datas[0], small) << "a small save is attached";
    // Escaped, every "%" byte takes three: 12,000 of them make a link over 32 KiB.
    const std::string large(12000, '%');
    // Makes sure the input really takes the file path: 12,000 bytes at three each are 36,000,
    // above 32 KiB (32,768), although the raw text is far below it.
    ASSERT_GE(reporter->mailLinkLength(reporter->stackTraceToString("boom", "trace"), large), GameExceptionHelper::kMaxMailLinkBytes);
    const std::string file = reporter->sendDataMail("boom", "trace", large);
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(datas.size(), 2u);
    EXPECT_NE(datas[1].find(file), std::string::npos) << datas[1];
    // The text that replaces the save must itself fit in a link, or the mail would meet the same
    // limit again.
    EXPECT_LT(reporter->mailLinkLength(reporter->stackTraceToString("boom", "trace"), datas[1]), GameExceptionHelper::kMaxMailLinkBytes);
    std::ifstream in(file, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), large) << "written whole";
    EXPECT_EQ(std::filesystem::path(file).parent_path(), folder);
    // The override is dropped before its folder is deleted, so nothing later resolves to a path
    // that is gone.
    engine::AppFolders::resetOverrides();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace game_ui_tests
