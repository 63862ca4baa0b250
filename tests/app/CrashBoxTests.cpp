// The crash reporter's box: the game's OK/Cancel box; OK mails the report and ends the app,
// Cancel only ends it; with no box to show, the report line is written and the app ends.
#include "app/GameExceptionHelper.h"

#include "tests/ui/common/GameUITest.h"

#include "data/StringHelper.h"

#include "foundation/SystemHelper.h"

#include "engine/core/Runtime.h"

namespace game_ui_tests {
namespace {

class CrashBoxTest : public GameUITest {
protected:
    void SetUp() override {
        GameUITest::SetUp();
        KorvaneHelper::SystemHelper::Platform& p = KorvaneHelper::SystemHelper::platform();
        m_keptMail = p.sendMail;
        p.sendMail = [this](const std::string& address, const std::string&, const std::string& body, const std::string&) {
            mails.push_back(address + ": " + body.substr(body.find("boom"), 4));
        };
        GameExceptionHelper::instance()->initialize("help@example.com", KorvaneHelper::Crypto::empty());
    }
    void TearDown() override {
        KorvaneHelper::SystemHelper::platform().sendMail = m_keptMail;
        GameUITest::TearDown();
    }
    UIMsgBox* crashBox() {
        GameExceptionHelper::instance()->show("boom");
        auto* box = ui->getCurrentWindow<UIMsgBox>();
        if (box) settle();
        return box;
    }

    std::vector<std::string> mails;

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
    engine::Templates::remove(pathOf(eResource::UIGameMsgBox));
    EXPECT_EQ(crashBox(), nullptr);
    EXPECT_EQ(GameExceptionHelper::instance()->shownCondition(), "boom");
    const std::vector<std::string> info = logsOf(engine::LogType::Info);
    EXPECT_NE(std::find(info.begin(), info.end(), "crash box: boom"), info.end());
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

}  // namespace
}  // namespace game_ui_tests
