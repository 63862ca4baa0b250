/*
 * Checks when a log call produces a line and what type and text the line has. The level, the
 * filter and the file name are static state of Logx, so a test sets them, makes its calls and then
 * reads the captured lines through the fixture's logs, clearing them with clearLogs between cases.
 * A message passes by its level or, failing that, by containing a non-empty filter. The rest
 * covers the copy of the lines in a file, the settings that set up the logger, and when a key pair
 * counts as empty.
 */
#include "foundation/Crypto.h"
#include "foundation/Logx.h"
#include "foundation/Settings.h"

#include "tests/foundation/FoundationTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using engine::LogType;
using KorvaneHelper::Logx;
using Level = Logx::eLevel;

// Counts how often its text is built, to show that a dropped message builds nothing.
struct Counted {
    std::string text;
    // mutable so that toString, which is const, can count its calls on the const objects the tests
    // pass.
    mutable int built = 0;
    std::string toString() const {
        ++built;
        return text;
    }
};

class LogxTest : public FoundationTest {};

// The order matters: the values index the severity table in the first test.
enum class Form { Trace, Warn, Error };

struct PassCase {
    Level level;
    const char* filter;
    Form form;
    const char* text;
    bool logged;
};

// The filter lets more through instead of holding back: at level Warn with filter "pit", the
// warning "lap 1" is logged by its level alone, while at level Error the warning "pit stop" is
// logged because it contains the filter.
TEST_F(LogxTest, LevelAndFilterDecideWhatIsLogged) {
    const PassCase cases[] = {
        {Level::All, "", Form::Trace, "lap 1", true},
        {Level::Trace, "", Form::Trace, "lap 1", true},
        {Level::Warn, "", Form::Trace, "lap 1", false},
        {Level::Warn, "", Form::Warn, "lap 1", true},
        {Level::Warn, "", Form::Error, "lap 1", true},
        {Level::Error, "", Form::Warn, "lap 1", false},
        {Level::Error, "", Form::Error, "lap 1", true},
        {Level::Off, "", Form::Error, "lap 1", false},
        // The filter lets a message through whatever the level, by an ordinal substring test.
        {Level::Off, "lap", Form::Trace, "lap 1", true},
        {Level::Off, "lap", Form::Trace, "pit stop", false},
        {Level::Off, "Lap", Form::Trace, "lap 1", false},
        {Level::Error, "pit", Form::Warn, "pit stop", true},
        {Level::Warn, "pit", Form::Warn, "lap 1", true},
    };
    const LogType severity[] = {LogType::Info, LogType::Warning, LogType::Error};
    for (const PassCase& row : cases) {
        SCOPED_TRACE(std::string("filter '") + row.filter + "', text '" + row.text + "', level " +
                     std::to_string(static_cast<int>(row.level)) + ", form " + std::to_string(static_cast<int>(row.form)));
        Logx::setLevel(row.level);
        Logx::setFilter(row.filter);
        const LogType type = severity[static_cast<int>(row.form)];
        // Starts with the row's text, so the filter finds the same match in the format: "lap 1 of
        // {0}" with 3 gives "lap 1 of 3".
        const std::string formatted = std::string(row.text) + " of {0}";
        const Counted object{row.text};
        // Call 0 passes plain text, call 1 a format with an argument, call 2 an object with
        // toString; the row's outcome must hold for all three.
        for (int call = 0; call < 3; ++call) {
            clearLogs();
            switch (row.form) {
                case Form::Trace:
                    call == 0 ? Logx::trace(row.text) : call == 1 ? Logx::trace(formatted, 3) : Logx::trace(object);
                    break;
                case Form::Warn:
                    call == 0 ? Logx::warn(row.text) : call == 1 ? Logx::warn(formatted, 3) : Logx::warn(object);
                    break;
                case Form::Error:
                    call == 0 ? Logx::error(row.text) : call == 1 ? Logx::error(formatted, 3) : Logx::error(object);
                    break;
            }
            const std::string expected = call == 1 ? std::string(row.text) + " of 3" : std::string(row.text);
            if (row.logged) {
                ASSERT_EQ(logs().size(), 1u) << "call form " << call;
                EXPECT_EQ(logs()[0].type, type);
                EXPECT_EQ(logs()[0].text, expected);
            } else {
                EXPECT_TRUE(logs().empty()) << "call form " << call;
            }
        }
        // Follows the level alone: with level Off it is false even where the filter lets a message
        // through.
        EXPECT_EQ(Logx::isActive(), row.level != Level::Off);
    }
}

TEST_F(LogxTest, NullMessagesAreNeverLogged) {
    const char* none = nullptr;
    const Counted* noObject = nullptr;
    // Run without and with a filter, because a null text must be dropped before it is searched for
    // the filter.
    for (const char* filter : {"", "a"}) {
        Logx::setFilter(filter);
        Logx::trace(none);
        Logx::warn(none);
        Logx::error(none);
        Logx::trace(noObject);
        Logx::error(noObject);
        Logx::trace(none, 1);
        Logx::error(none, "a");
        Logx::traceColor(none, "red");
        // A null message drops the line even though the format itself is not null.
        Logx::traceColor("{0}", none, "red");
        Logx::assert_(false, none);
    }
    EXPECT_TRUE(logs().empty());
}

TEST_F(LogxTest, DroppedCallsBuildNoArgument) {
    Logx::setLevel(Level::Off);
    const Counted arg{"x"};
    Logx::trace(arg);
    Logx::error(arg);
    Logx::trace("{0}", arg);
    Logx::warn("{0} {1}", 1, arg);
    Logx::assert_(false, "{0}", arg);
    EXPECT_EQ(arg.built, 0);

    // Through the filter, only the format is tested, and the arguments are built once.
    Logx::setFilter("Bob");
    // "Bob" stands only in the argument, not in the format, so the line is dropped though its
    // finished text would match.
    Logx::trace("hello {0}", std::string("Bob"));
    EXPECT_TRUE(logs().empty());
    Logx::trace("Bob: {0}", arg);
    EXPECT_EQ(arg.built, 1);
    EXPECT_TRUE(logged(LogType::Info, "Bob: x"));
}

TEST_F(LogxTest, PlainTextsKeepTheirBracesAndArgumentsAreFormattedOnce) {
    Logx::error("{0} and { and }");
    Logx::trace(std::string("{1}"));
    // The inserted {0} must not be formatted again.
    Logx::trace("value {0}", "{0}");
    Logx::warn(Counted{"{x}"});
    Logx::trace(42);
    EXPECT_TRUE(logged(LogType::Error, "{0} and { and }"));
    EXPECT_TRUE(logged(LogType::Info, "{1}"));
    EXPECT_TRUE(logged(LogType::Info, "value {0}"));
    EXPECT_TRUE(logged(LogType::Warning, "{x}"));
    EXPECT_TRUE(logged(LogType::Info, "42"));

    clearLogs();
    Logx::setLevel(Level::Off);
    Logx::setFilter("4");
    // A value has no format, so its own text is tested: "42" contains the 4, "17" does not.
    Logx::trace(42);
    Logx::trace(17);
    EXPECT_EQ(logsOf(LogType::Info), std::vector<std::string>{"42"});
}

struct ColorCase {
    Level level;
    const char* filter;
    bool withFormat;  // traceColor("Round {0}", message, "red") or traceColor(message, "red")
    const char* message;
    const char* expected;  // nullptr: dropped
};

TEST_F(LogxTest, ColouredTracesPassTheSecondTestOnTheWrapper) {
    // The wrapper is tested before the message is put in. With filter "go" the message passes, but
    // the wrapper has no "go" and the line is dropped; with "o" both "go" and the word color
    // match.
    const ColorCase cases[] = {
        {Level::All, "", false, "go", "<color=red>go</color>"},
        {Level::All, "", true, "3", "<color=red>Round 3</color>"},
        {Level::Warn, "", false, "go", nullptr},
        // Below Trace: the message passes by the filter but the wrapper does not contain it.
        {Level::Off, "go", false, "go", nullptr},
        {Level::Off, "color", false, "go", nullptr},
        {Level::Off, "o", false, "go", "<color=red>go</color>"},
        // With a format both the format and the message must pass, then the wrapper.
        {Level::Off, "R", true, "3", nullptr},
        {Level::Off, "R", true, "R3", nullptr},
        {Level::Off, "o", true, "go", "<color=red>Round go</color>"},
    };
    for (const ColorCase& row : cases) {
        SCOPED_TRACE(std::string("filter '") + row.filter + "', message '" + row.message + "'");
        clearLogs();
        Logx::setLevel(row.level);
        Logx::setFilter(row.filter);
        if (row.withFormat) Logx::traceColor("Round {0}", row.message, "red");
        else Logx::traceColor(row.message, "red");
        if (row.expected) {
            ASSERT_EQ(logs().size(), 1u);
            EXPECT_EQ(logs()[0].type, LogType::Info);
            EXPECT_EQ(logs()[0].text, row.expected);
        } else {
            EXPECT_TRUE(logs().empty());
        }
    }
}

TEST_F(LogxTest, ExceptionLogsAnErrorAndThenTheEngineReport) {
    Logx::exception(std::runtime_error("boom"));
    // Two lines in this order: Logx's own error, then the engine's report with the name of the
    // exception's type.
    ASSERT_EQ(logs().size(), 2u);
    EXPECT_EQ(logs()[0].type, LogType::Error);
    EXPECT_EQ(logs()[0].text, "exception: boom");
    EXPECT_EQ(logs()[1].type, LogType::Exception);
    EXPECT_EQ(logs()[1].text, "std::runtime_error: boom");

    // Passing only by the filter: the error line fails its second test, the report still goes.
    clearLogs();
    Logx::setLevel(Level::Off);
    Logx::setFilter("boom");
    Logx::exception(std::runtime_error("boom"));
    ASSERT_EQ(logs().size(), 1u);
    EXPECT_EQ(logs()[0].type, LogType::Exception);

    clearLogs();
    Logx::setFilter("");
    // At level Off and with no filter, the engine's report is dropped as well.
    Logx::exception(std::runtime_error("boom"));
    EXPECT_TRUE(logs().empty());
}

TEST_F(LogxTest, FailedAssertionsAreOneErrorLine) {
    Logx::assert_(true);
    Logx::assert_(true, "never");
    EXPECT_TRUE(logs().empty());

    Logx::assert_(false);
    Logx::assert_(false, "resPath is null or empty");
    Logx::assert_(false, "{0}");
    Logx::assert_(false, "{0} is null", "callback");
    EXPECT_EQ(logsOf(LogType::Error),
              (std::vector<std::string>{"Assertion failed", "resPath is null or empty", "{0}", "callback is null"}));
    // All captured lines are counted, so a line of another type would show here.
    EXPECT_EQ(logs().size(), 4u);

    clearLogs();
    Logx::setLevel(Level::Off);
    Logx::assert_(false, "resPath is null or empty");
    EXPECT_TRUE(logs().empty());
}

class LogxFileTest : public LogxTest {
protected:
    void SetUp() override {
        LogxTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the test, so that different tests running at the same time do not share a
        // file.
        m_path = std::filesystem::path(::testing::TempDir()) / (std::string("logx_") + info->name() + ".txt");
        // The logger appends, so a file left by an earlier run would add its lines; removing one
        // that does not exist is no error.
        std::filesystem::remove(m_path);
    }
    void TearDown() override {
        std::filesystem::remove(m_path);
        LogxTest::TearDown();
    }
    std::string fileText() const {
        // Binary, so that line ends are compared as they were written.
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_path;
};

TEST_F(LogxFileTest, AppendsOneLinePerLoggedMessage) {
    {
        // The stream is a temporary and closes at the end of the statement, before the logger
        // opens the file.
        std::ofstream(m_path, std::ios::binary) << "earlier\n";
    }
    Logx::setFilename(m_path.string());
    Logx::trace("first");
    Logx::warn("second {0}", 2);
    Logx::setLevel(Level::Error);
    Logx::trace("dropped");
    Logx::error("{0}");
    // Read while the file name is still set, so a line has to be in the file by the time its call
    // returns.
    EXPECT_EQ(fileText(), "earlier\nfirst\nsecond 2\n{0}\n");

    // An empty name ends the file copy; the log itself goes on.
    Logx::setFilename("");
    Logx::error("console only");
    EXPECT_EQ(fileText(), "earlier\nfirst\nsecond 2\n{0}\n");
    EXPECT_TRUE(logged(LogType::Error, "console only"));
}

TEST_F(LogxFileTest, AnUnwritableFileIsReportedToTheCaller) {
    // The parent folder does not exist, so the file cannot be opened.
    Logx::setFilename((m_path.parent_path() / "no such folder" / "log.txt").string());
    EXPECT_THROW(Logx::trace("line"), std::runtime_error);
    Logx::setLevel(Level::Off);
    EXPECT_NO_THROW(Logx::trace("dropped before the file"));
}

struct ApplyCase {
    bool isDebug;
    Level logLevel;
    const char* logFilter;
    Level expectedLevel;
    const char* expectedFilter;
    const char* message;
};

TEST_F(LogxTest, DebugSettingsApplySetTheDebugFlagAndTheLogger) {
    // With debug off, apply sets the level to Off and leaves the filter alone: "kept" stays
    // although the settings hold "race".
    const ApplyCase cases[] = {
        {true, Level::Warn, "race", Level::Warn, "race", "Is Debug True"},
        {true, Level::All, "", Level::All, "", "Is Debug True"},
        {false, Level::All, "race", Level::Off, "kept", "Is Debug False"},
    };
    for (const ApplyCase& row : cases) {
        SCOPED_TRACE(row.message);
        clearLogs();
        // Logging off beforehand: the line goes to the console directly, not through Logx.
        Logx::setLevel(Level::Off);
        Logx::setFilter("kept");
        // Starts as the opposite, so the check below passes only if apply set it.
        KorvaneHelper::Debugx::isActive = !row.isDebug;
        KorvaneHelper::BaseDebugSettings settings;
        settings.m_isDebug = row.isDebug;
        settings.m_log.level = row.logLevel;
        settings.m_log.filter = row.logFilter;
        settings.apply();
        EXPECT_EQ(logsOf(LogType::Info), std::vector<std::string>{row.message});
        EXPECT_EQ(KorvaneHelper::Debugx::isActive, row.isDebug);
        EXPECT_EQ(Logx::level(), row.expectedLevel);
        EXPECT_EQ(Logx::filter(), row.expectedFilter);
    }
}

TEST(CryptoTest, EmptyWhenEitherTextIsEmpty) {
    using KorvaneHelper::Crypto;
    EXPECT_TRUE(Crypto::empty().isEmpty());
    EXPECT_TRUE(Crypto("", "key").isEmpty());
    EXPECT_TRUE(Crypto("iv", "").isEmpty());
    Crypto pair;
    // set takes over both texts of the other pair.
    pair.set(Crypto("iv", "key"));
    EXPECT_FALSE(pair.isEmpty());
    EXPECT_EQ(pair.iv, "iv");
    EXPECT_EQ(pair.key, "key");
}

}  // namespace
}  // namespace foundation_tests
