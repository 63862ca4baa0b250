/*
 * Follows an exception from the log to the mail link that reports it, with the screen and the link
 * opener replaced by recorders. A log entry of exception severity reaches the reporter once it is
 * initialized; the reporter opens its box, and sending builds a report text and a mailto link that
 * ends up in the fixture's list. The reporter instance, the log subscription and the platform
 * hooks are shared by the process, so tests reset them and must not keep references across a
 * reset. Later tests check the escaping of links and the desktop hooks, including the launch of a
 * real program.
 */
#include "foundation/AES.h"
#include "foundation/DesktopPlatform.h"
#include "foundation/ExceptionHelper.h"
#include "foundation/Logx.h"
#include "foundation/Mail.h"
#include "foundation/SystemHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace foundation_tests {

// A reporter whose "box" only records the question; `onOpen` plays what the box does.
class FakeReporter : public KorvaneHelper::ExceptionHelper<FakeReporter> {
public:
    // Holds copies, so a question can still be checked after the log call that raised it has
    // returned.
    struct Ask {
        std::string condition;
        std::string stackTrace;
    };
    std::vector<Ask> asks;
    // Runs inside the log call that opened the box, so whatever it logs or throws happens while
    // that entry is still being delivered. Empty means the box just opens.
    std::function<void(FakeReporter&, const Ask&)> onOpen;

    using ExceptionHelper::closeMsgBox;
    const std::string& address() const { return m_mailAddress; }
    const KorvaneHelper::Crypto& keys() const { return m_crypto; }

protected:
    // The question is stored before the hook runs, so it is counted even when the hook throws. The
    // hook gets a reference into the list, which stays valid only while nothing is added to the
    // list.
    void openSendMailMsgBox(const std::string& condition, const std::string& stackTrace) override {
        asks.push_back({condition, stackTrace});
        if (onOpen) onOpen(*this, asks.back());
    }
    // Records nothing, so each entry in the list is known to come from the box that offers to send
    // mail.
    void openEditorMsgBox(const std::string&, const std::string&) override {}
};

namespace {

using engine::LogType;
using KorvaneHelper::AES;
using KorvaneHelper::Crypto;
using KorvaneHelper::DesktopPlatform;
using KorvaneHelper::Mail;
using KorvaneHelper::SystemHelper;

// 16 zero bytes for the IV, 16 bytes 0x01 for the key.
const Crypto kKeys{"AAAAAAAAAAAAAAAAAAAAAA==", "AQEBAQEBAQEBAQEBAQEBAQ=="};

// Gives each test a known product name and version, which appear in the reports and links, and
// catches opened links in a list.
class ExceptionHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        auto& p = SystemHelper::platform();
        // The platform is one shared object; starting from a blank one keeps hooks of an earlier
        // test from showing through.
        p = SystemHelper::Platform{};
        p.productName = "Kart";
        p.version = "1.2.3";
        // The hook captures this fixture, so it must not outlive it; TearDown clears it.
        p.openUrl = [this](const std::string& url) { links.push_back(url); };
        // The real link builder is used, and only the opening at its end is replaced, so the tests
        // see the finished link.
        p.sendMail = &Mail::send;
    }
    void TearDown() override {
        // Removed before the base class cleans up, so no hook that points into this fixture is
        // left behind.
        SystemHelper::platform() = SystemHelper::Platform{};
        FoundationTest::TearDown();
    }

    // Asks for the instance on each call. A reference from before Runtime::reset() is dead
    // afterwards and has to be fetched again, as the severity loop does.
    static FakeReporter& reporter() {
        FakeReporter* r = FakeReporter::instance();
        return *r;
    }

    std::vector<std::string> links;
};

// ---------------------------------------------------------------- asking for a report

TEST_F(ExceptionHelperTest, OnlyExceptionSeverityAsksForAReport) {
    struct Case {
        LogType type;
        size_t asks;
    };
    const Case cases[] = {{LogType::Info, 0}, {LogType::Warning, 0}, {LogType::Error, 0}, {LogType::Exception, 1}};
    for (const Case& c : cases) {
        engine::Runtime::instance().reset();  // a fresh reporter for each severity
        FakeReporter& r = reporter();
        // An empty key pair leaves the report as plain text.
        r.initialize("help@example.com", Crypto::empty());
        engine::Log::write(c.type, "something happened");
        EXPECT_EQ(r.asks.size(), c.asks) << engine::logTypeName(c.type);
        // Three of the severities leave the list empty, and the index below would then be out of
        // bounds.
        if (!r.asks.empty()) {
            EXPECT_EQ(r.asks[0].condition, "something happened");
            // The log call passes no stack trace, yet the box has to receive one.
            EXPECT_FALSE(r.asks[0].stackTrace.empty());
        }
    }
}

TEST_F(ExceptionHelperTest, LogxExceptionAsksOnceForItsExceptionMessage) {
    FakeReporter& r = reporter();
    r.initialize("help@example.com", Crypto::empty());
    // The condition is built from the exception's type name and its what() text, joined by a
    // colon.
    KorvaneHelper::Logx::exception(std::runtime_error("boom"));
    ASSERT_EQ(r.asks.size(), 1u);  // the error line before it asks nothing
    EXPECT_EQ(r.asks[0].condition, "std::runtime_error: boom");
}

TEST_F(ExceptionHelperTest, NothingIsAskedBeforeInitializeAndInitializeTwiceSubscribesOnce) {
    FakeReporter& r = reporter();
    // Having an instance is not enough: it listens to the log only from initialize() on.
    engine::Log::write(LogType::Exception, "early");
    EXPECT_TRUE(r.asks.empty());

    // The later call replaces both the address and the keys, here a real pair by the empty one.
    r.initialize("first@example.com", kKeys);
    r.initialize("help@example.com", Crypto::empty());
    EXPECT_EQ(r.address(), "help@example.com");
    EXPECT_TRUE(r.keys().isEmpty());
    engine::Log::write(LogType::Exception, "once");
    EXPECT_EQ(r.asks.size(), 1u);
}

TEST_F(ExceptionHelperTest, OneBoxAtATime) {
    FakeReporter& r = reporter();
    r.initialize("help@example.com", Crypto::empty());
    engine::Log::write(LogType::Exception, "first");
    // With a box already open this entry is dropped and not queued: after closing, the next
    // question is "third", and "second" is not asked later.
    engine::Log::write(LogType::Exception, "second");
    ASSERT_EQ(r.asks.size(), 1u);
    EXPECT_EQ(r.asks[0].condition, "first");
    EXPECT_TRUE(r.isMsgBoxOpen());

    r.closeMsgBox();
    engine::Log::write(LogType::Exception, "third");
    ASSERT_EQ(r.asks.size(), 2u);
    EXPECT_EQ(r.asks[1].condition, "third");
}

TEST_F(ExceptionHelperTest, AnExceptionWhileTheBoxOpensDoesNotReenter) {
    FakeReporter& r = reporter();
    r.initialize("help@example.com", Crypto::empty());
    // Plays a box that logs an exception of its own while opening. Without a guard, that entry
    // would open another box from inside the first, and so on without end.
    r.onOpen = [](FakeReporter&, const FakeReporter::Ask&) {
        engine::Log::exception(std::logic_error("the box template is missing"));
    };
    engine::Log::write(LogType::Exception, "first");
    ASSERT_EQ(r.asks.size(), 1u);
    EXPECT_EQ(r.asks[0].condition, "first");
    // The inner exception opens no box, but it is still in the log.
    EXPECT_TRUE(logged(LogType::Exception, "std::logic_error: the box template is missing"));
}

TEST_F(ExceptionHelperTest, ABoxThatFailsToOpenLetsTheNextExceptionAskAgain) {
    FakeReporter& r = reporter();
    r.initialize("help@example.com", Crypto::empty());
    // Fails on the first opening only: the hook removes itself, so the second exception finds a
    // box that opens. This shows that the open mark is taken back when opening throws; otherwise
    // one failure would silence all later reports.
    r.onOpen = [](FakeReporter& self, const FakeReporter::Ask&) {
        self.onOpen = nullptr;
        throw std::runtime_error("no UI yet");
    };
    engine::Log::write(LogType::Exception, "first");  // the log catches what the listener throws
    EXPECT_FALSE(r.isMsgBoxOpen());
    engine::Log::write(LogType::Exception, "second");
    EXPECT_EQ(r.asks.size(), 2u);
    EXPECT_TRUE(r.isMsgBoxOpen());
}

TEST_F(ExceptionHelperTest, TheDestroyedReporterLeavesTheLog) {
    // No reference is kept here, because the reset on the next line would leave it dangling.
    reporter().initialize("help@example.com", Crypto::empty());
    engine::Runtime::instance().reset();  // drops the instance
    engine::Log::write(LogType::Exception, "after");  // must not reach the dropped reporter
    EXPECT_TRUE(reporter().asks.empty());
}

// ---------------------------------------------------------------- the report

TEST_F(ExceptionHelperTest, ReportTextIsExact) {
    FakeReporter& r = reporter();
    r.initialize("help@example.com", Crypto::empty());
    // The trace is copied with its own line end, and two more follow, which makes two empty lines
    // before the last line. A trace without a line end, as in the cipher test, leaves only one.
    EXPECT_EQ(r.stackTraceToString("NullReference: car", "at Kart.update\nat Loop.step\n"),
              "Kart\n1.2.3\n\nNullReference: car\nat Kart.update\nat Loop.step\n\n\nFrom Android\n");
}

TEST_F(ExceptionHelperTest, AnEmptyStackTraceIsReplacedByTheCurrentOne) {
    FakeReporter& r = reporter();
    EXPECT_EQ(r.checkStackTrace("given"), "given");
    const std::string current = r.checkStackTrace("");
    EXPECT_FALSE(current.empty());

    // The trace in the middle differs from build to build, so only the fixed start and end are
    // compared.
    const std::string text = r.stackTraceToString("cond", "");
    const std::string head = "Kart\n1.2.3\n\ncond\n";
    const std::string tail = "\n\nFrom Android\n";
    // Guards the cuts below, where a text shorter than the tail would make the unsigned
    // subtraction wrap round. Being strictly longer also proves that some trace stands between the
    // two parts.
    ASSERT_GT(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(ExceptionHelperTest, WithAKeyPairTheReportIsOneLineOfCipherText) {
    FakeReporter& r = reporter();
    r.initialize("help@example.com", kKeys);
    const std::string cipher = r.stackTraceToString("cond", "trace");
    ASSERT_FALSE(cipher.empty());
    EXPECT_EQ(cipher.find('\n'), std::string::npos);
    // Decoding with the same pair gives back the full report, so encryption wraps the same text
    // that is sent in plain form without keys.
    EXPECT_EQ(AES::Decode(cipher, kKeys, true), "Kart\n1.2.3\n\ncond\ntrace\n\nFrom Android\n");
}

TEST_F(ExceptionHelperTest, SendMailOpensTheEscapedLinkThenTheAppQuits) {
    FakeReporter& r = reporter();
    r.initialize("help@example.com", Crypto::empty());
    // Plays a user who sends the report and then quits, all while the box is still opening.
    r.onOpen = [](FakeReporter& self, const FakeReporter::Ask& ask) {
        (void)ask;
        self.sendMail("Err: a&b=c #1", "at x", "{\"m_gold\":5}");
        self.quitApplication();
    };
    engine::Log::write(LogType::Exception, "Err: a&b=c #1");
    ASSERT_EQ(links.size(), 1u);
    // The body is the report, two line ends, then the extra data. The report already ends in one
    // line end, which gives the three %0A in a row before the JSON.
    EXPECT_EQ(links[0],
              "mailto:help@example.com"
              "?subject=Kart%281%2E2%2E3%29%20exception"
              "&body=Kart%0A1%2E2%2E3%0A%0AErr%3A%20a%26b%3Dc%20%231%0Aat%20x%0A%0AFrom%20Android%0A"
              "%0A%0A%7B%22m%5Fgold%22%3A5%7D");
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

// ---------------------------------------------------------------- mail links

TEST_F(ExceptionHelperTest, EscapeUrlEncodesEverythingButLettersAndDigits) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Escaping works byte by byte, so é becomes two escapes and € three. Such bytes are negative
    // where char is signed and have to be treated as unsigned to give two correct hex digits. The
    // marks - . _ ~ are escaped as well, although URLs would allow them.
    const Case cases[] = {
        {"Kart09az", "Kart09az"},
        {"a b", "a%20b"},
        {"a+b", "a%2Bb"},
        {"100%", "100%25"},
        {"&?=#", "%26%3F%3D%23"},
        {"line\r\nnext", "line%0D%0Anext"},
        {"-._~", "%2D%2E%5F%7E"},
        {"\xC3\xA9\xE2\x82\xAC", "%C3%A9%E2%82%AC"},  // é €
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Mail::escapeUrl(c.text), c.escaped) << c.text;
}

TEST_F(ExceptionHelperTest, SendEscapesEveryPartOfTheLink) {
    struct Case {
        const char* address;
        const char* subject;
        const char* body;
        const char* data;
        const char* link;
    };
    // The address keeps @ and the marks - . _ ~ but has ?, & and = escaped, so text inside it
    // cannot add fields such as cc to the link. An empty subject still writes its field, while
    // empty data adds nothing, not even the line ends before it.
    const Case cases[] = {
        {"help@example.com", "Crash in race", "a b", "", "mailto:help@example.com?subject=Crash%20in%20race&body=a%20b"},
        {"help@example.com", "", "x", "k=v&w", "mailto:help@example.com?subject=&body=x%0A%0Ak%3Dv%26w"},
        {"help@example.com?cc=spy@example.com&x=", "s", "b", "",
         "mailto:help@example.com%3Fcc%3Dspy@example.com%26x%3D?subject=s&body=b"},
        {"first.last-1_2~@example.com", "s", "b", "", "mailto:first.last-1_2~@example.com?subject=s&body=b"},
    };
    for (const Case& c : cases) {
        links.clear();
        Mail::send(c.address, c.subject, c.body, c.data);
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0], c.link) << c.address;
        // A space has to be %20: mail programs may show a + in a mailto link as a plus sign.
        EXPECT_EQ(links[0].find('+'), std::string::npos);
    }
}

TEST_F(ExceptionHelperTest, HelpMailGoesThroughTheSameLink) {
    // The subject stays empty and the body starts with the product name and version, Kart(1.2.3),
    // followed by two line ends.
    SystemHelper::sendHelpMail("help@example.com");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], "mailto:help@example.com?subject=&body=Kart%281%2E2%2E3%29%0A%0A");
}

// ---------------------------------------------------------------- desktop handlers

TEST_F(ExceptionHelperTest, DesktopInstallFillsOnlyMissingHooks) {
    // A reference to the shared platform, so the changes below are what install() sees.
    auto& p = SystemHelper::platform();
    p.sendMail = nullptr;  // the link hook stays the test's
    DesktopPlatform::install();
    ASSERT_TRUE(p.sendMail);
    // The installed mail hook opens its link through the hook that was kept, so the link arrives
    // in the test's list.
    p.sendMail("help@example.com", "s", "b", "");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], "mailto:help@example.com?subject=s&body=b");

    p = SystemHelper::Platform{};
    DesktopPlatform::install();
    // Checked for presence only, since calling this one could start a real program on the desktop.
    EXPECT_TRUE(p.openUrl);
    EXPECT_TRUE(p.sendMail);
}

TEST_F(ExceptionHelperTest, DesktopOpenerRefusesLinksThatLookLikeOptions) {
    // Either text would reach the opener as its argument, and one that starts with a dash would be
    // read as an option. Both are refused before anything is started, with one error each.
    EXPECT_FALSE(DesktopPlatform::openUrl(""));
    EXPECT_FALSE(DesktopPlatform::openUrl("--help"));
    EXPECT_EQ(logsOf(LogType::Error).size(), 2u);
}

TEST_F(ExceptionHelperTest, LaunchPassesTheArgumentWithoutAShell) {
    // The process id keeps test runs at the same time apart. The folder is removed first in case
    // an earlier process with the same id left one.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kart_launch_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A shell would split this, run the substitution and the second command.
    const std::string name = "a b;touch pwned $(touch subst)&'q'";
    const pid_t pid = DesktopPlatform::launch("touch", (dir / name).string());
    ASSERT_GT(pid, 0);
    int status = 0;
    // The file is certain to exist only once the child has ended. Waiting also works only on a
    // direct child, so launch() must return the id of the program itself.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(std::filesystem::exists(dir / name));
    // One entry, under the full name, shows that the argument arrived in one piece and was not
    // split at the space.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    std::filesystem::remove_all(dir);

    // A program that cannot be started is known to the caller at once through -1, not just from a
    // child's exit status.
    EXPECT_EQ(DesktopPlatform::launch("kart-no-such-program", "x"), -1);
    EXPECT_FALSE(logsOf(LogType::Error).empty());
}

}  // namespace
}  // namespace foundation_tests
