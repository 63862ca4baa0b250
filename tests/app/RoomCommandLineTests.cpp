// The game's room options as a player gives them: a room server and a token file, each wrong use
// a clear line on stderr with status 1, the token never shown. Each case runs build/bin/kart.
#include "tests/support/GameInstances.h"

#include "app/LockstepWire.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace app_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::runGame;

// Starts the game with room options, token files, link records or settings and compares its status
// and output with exact expected text. The fixture's root holds the token files and a separate
// data folder for each run, so no case inherits a save from another. Most tests are tables of
// cases that pair an input with the error line it must produce. The lockstep test plays the hub
// itself: it writes raw records into one end of a socket pair and hands the other end to the game.
// This constant is the token searched for in the output, so it must not occur there for any other
// reason.
constexpr const char* kSecret = "ann.4102444800.6b61727473656372657474657874";

class RoomCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("kart-roomcli-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        // The usable token file ends in a newline, as an editor would leave it; the start that
        // takes it must accept that as one word.
        write("token", std::string(kSecret) + "\n");
        // Two words on one line, to reach the refusal of a file that holds more than a single
        // token.
        write("two-words", std::string(kSecret) + " " + kSecret + "\n");
        ASSERT_TRUE(fs::is_regular_file(testing_support::kartBinary()));
    }
    void TearDown() override { fs::remove_all(root); }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when write returns.
    void write(const std::string& name, const std::string& content) { std::ofstream(root / name, std::ios::binary) << content; }
    std::string path(const std::string& name) const { return (root / name).string(); }

    fs::path root;
};

// Counts newline characters, so a last line without one is not counted. An error that is a single
// finished line gives 1.
size_t lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(RoomCommandLineTest, HelpNamesTheRoomOptions) {
    const auto run = runGame({"--help"}, root / "help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--room-server ws://HOST:PORT", "--room-token FILE", "--lockstep FD", "--seed N", "--help"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option << "\n" << run.out;
}

TEST_F(RoomCommandLineTest, EachWrongUseStopsWithStatusOneAndOneLine) {
    // Opened without close-on-exec protection, the descriptor's number is valid inside the game as
    // well, which separates "open but not a socket" from "not open".
    const int file = ::open(path("token").c_str(), O_RDONLY);  // an open descriptor that is no socket
    ASSERT_GE(file, 0);
    ::fcntl(file, F_SETFD, 0);  // the game inherits it
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // Each case differs from a plain headless start only in the options listed. The numbers sit on
    // the edges: 18446744073709551616 is 2^64, one above the largest seed, and -1 is one below the
    // smallest. Descriptor 250 stands for a number that is not open, while the token file's
    // descriptor is open but of the wrong type; both give the same message.
    const std::vector<Case> cases = {
        {{"--room-server", "http://127.0.0.1:7000"}, "[error] kart: --room-server takes ws://HOST:PORT[/path], not \"http://127.0.0.1:7000\""},
        {{"--room-server", "ws://127.0.0.1"}, "[error] kart: --room-server takes ws://HOST:PORT[/path], not \"ws://127.0.0.1\""},
        {{"--room-server"}, "[error] kart: --room-server needs a value (kart --help lists the options)"},
        {{"--room-server", "ws://127.0.0.1:9", "--room-token", path("missing")},
         "[error] kart: cannot read the room token file " + path("missing") + " (not a readable file)"},
        {{"--room-server", "ws://127.0.0.1:9", "--room-token", path("two-words")},
         "[error] kart: the room token file " + path("two-words") + " holds more than one word (a token is one line without spaces)"},
        {{"--room-token", path("token")},
         "[error] kart: --room-token needs a room server (--room-server, or serverUrl in Platform/RoomService)"},
        {{"--lockstep", "x"}, "[error] kart: --lockstep takes the number of an open socket, not \"x\""},
        {{"--lockstep", "250"}, "[error] kart: --lockstep 250 is not an open socket"},
        {{"--lockstep", std::to_string(file)}, "[error] kart: --lockstep " + std::to_string(file) + " is not an open socket"},
        {{"--lockstep", "3", "--room-server", "ws://127.0.0.1:9"}, "[error] kart: --lockstep and --room-server cannot be used together"},
        {{"--seed", "-1"}, "[error] kart: --seed takes a whole number from 0 to 2^64-1, not \"-1\""},
        {{"--seed", "18446744073709551616"}, "[error] kart: --seed takes a whole number from 0 to 2^64-1, not \"18446744073709551616\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runGame(args, root / ("case" + std::to_string(n++)));
        EXPECT_EQ(run.status, 1);
        // Full equality does two jobs: it rules out a second error line, and it shows that the
        // token is not on stderr, since no expected line contains it. Stdout is searched
        // separately below.
        EXPECT_EQ(run.err, c.line + "\n");
        EXPECT_EQ(run.out.find(kSecret), std::string::npos);
        EXPECT_EQ(run.out.find("start-up complete"), std::string::npos) << run.out;
    }
    ::close(file);
}

TEST_F(RoomCommandLineTest, ARoomServerWithItsTokenStartsTheGameWithoutShowingTheToken) {
    // The league connects later; the start-up only makes the client.
    const auto run = runGame({"--headless", "--room-server", "ws://127.0.0.1:9", "--room-token", path("token")}, root / "game");
    // The address needs no listening server, because this start does not connect. An empty stderr
    // together with the search of stdout below covers both streams for the token.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("kart: room service on ws://127.0.0.1:9\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("start-up complete"), std::string::npos);
    EXPECT_EQ(run.out.find(kSecret), std::string::npos);
    // The counterpart without options: the same start reports an offline service and still
    // succeeds.
    const auto offline = runGame({"--headless"}, root / "offline");
    EXPECT_EQ(offline.status, 0) << offline.err;
    EXPECT_NE(offline.out.find("kart: room service offline\n"), std::string::npos) << offline.out;
}

// What the hub's end of the lockstep link says is outside input: records the game cannot use end
// the run with status 1 and the reason, never a crash or a hang.
TEST_F(RoomCommandLineTest, ABrokenLockstepLinkStopsTheGameWithStatusOneAndItsReason) {
    using lockstep::Kind;
    // Two good step records come before each broken tail, so the game is already running frames
    // when the fault arrives, and the frame count can be checked exactly.
    std::vector<uint8_t> twoSteps;
    lockstep::appendStep(twoSteps, 0.0);
    lockstep::appendStep(twoSteps, 1.0 / 30.0);
    // Works on a copy, so twoSteps stays as it is for every case, including the last one, which
    // sends it alone.
    const auto with = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> bytes = twoSteps;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // unknown is well formed but has a kind the game does not know, shortStep has a known kind
    // with a payload of the wrong size, and cut is a valid record that loses its end.
    std::vector<uint8_t> unknown, shortStep, cut;
    lockstep::appendRecord(unknown, static_cast<Kind>(99));
    const uint8_t three[3] = {1, 2, 3};
    lockstep::appendRecord(shortStep, Kind::Step, three, sizeof three);
    lockstep::appendText(cut, Kind::Closed, "a cause cut short");
    // Dropping four bytes cuts into the 17 characters of text and leaves the start of the record
    // whole. The game thus learns a length and then meets the end of the stream before that many
    // bytes have come.
    cut.resize(cut.size() - 4);
    struct Case {
        std::vector<uint8_t> bytes;
        std::string line;
    };
    // A record begins with a four-byte length. All ones and all zeros are the two extremes,
    // 4294967295 and 0, and both must be refused from the length alone, without waiting for a
    // payload.
    const std::vector<Case> cases = {
        {with({0xff, 0xff, 0xff, 0xff, 2}), "[error] kart: the lockstep link failed: a record of a length out of bounds"},
        {with({0, 0, 0, 0}), "[error] kart: the lockstep link failed: a record of a length out of bounds"},
        {with(unknown), "[error] kart: the lockstep link failed: a record of unknown kind 99"},
        {with(shortStep), "[error] kart: the lockstep link failed: a step record of the wrong size"},
        {with(cut), "[error] kart: the lockstep link failed: the hub closed the link inside a record"},
        // A hub that closes the link before the start-up is through: not a link failure.
        {twoSteps, "[error] kart: the start-up did not finish within 2 frames"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int pair[2] = {-1, -1};
        // Close-on-exec keeps the hub's end out of the game. The game's end is passed on purpose
        // through runGame, and the options name it as descriptor 3.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        // All the bytes are queued before the game exists. They are few enough for the socket's
        // buffer, so the write does not wait for a reader, and a short write fails the test here.
        ASSERT_EQ(::write(pair[0], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        ::shutdown(pair[0], SHUT_WR);
        // Only the writing direction has been shut down, so the game reads the queued records and
        // then the end of the stream, while pair[0] stays open for whatever it sends back. Both
        // ends are closed once the run is over.
        const auto run = runGame({"--headless", "--lockstep", "3", "--seed", "5"}, root / ("link" + std::to_string(n++)), pair[1]);
        ::close(pair[0]);
        ::close(pair[1]);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.line + "\n") << run.out;
        // Both good steps must have been run in every case: the fault stops the game at the record
        // where it occurs and does not discard the frames before it.
        EXPECT_NE(run.out.find("kart: 2 frames run"), std::string::npos) << run.out;
    }
}

TEST_F(RoomCommandLineTest, RoomServiceSettingsThatAreNotUsableStopTheStart) {
    const fs::path assets = root / "assets";
    // The settings are edited in a copy of the build's assets, which lie beside the folder that
    // holds the binary.
    fs::copy(testing_support::kartBinary().parent_path().parent_path() / "assets", assets, fs::copy_options::recursive);
    const fs::path settings = assets / "Platform/RoomService.json";
    struct Case {
        std::string content;  // none: the asset is removed
        std::string line;
    };
    // The last expected line stops at the opening bracket because the parser's own wording follows
    // there; the check below compares only the beginning.
    const std::vector<Case> cases = {
        {"", "[error] Failed to load the room service settings Platform/RoomService: no such asset"},
        {R"({"appId": "kart", "sendRate": 0})",
         "[error] Failed to read the room service settings Platform/RoomService: sendRate must be above 0 and at most 60"},
        {R"({"serverUrl": "tcp://10.0.0.1:1"})",
         "[error] Failed to read the room service settings Platform/RoomService: serverUrl \"tcp://10.0.0.1:1\" is not "
         "ws://HOST:PORT[/path]"},
        {R"({"appId": "kart", )", "[error] Failed to read the room service settings Platform/RoomService: not a valid record ("},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Clears the previous case's file, so a case without content really runs with the asset
        // absent. Removing a file that is not there is no error.
        fs::remove(settings);
        if (!c.content.empty()) std::ofstream(settings, std::ios::binary) << c.content;
        const auto run = runGame({"--headless", "--assets", assets.string()}, root / ("case" + std::to_string(n++)));
        EXPECT_EQ(run.status, 1);
        // The prefix check below would accept further lines after the expected one, so the count
        // pins the error to a single line.
        EXPECT_EQ(lines(run.err), 1u) << run.err;
        EXPECT_TRUE(run.err.starts_with(c.line)) << run.err;
    }
    // A server in the settings is taken; --room-server overrides it.
    std::ofstream(settings, std::ios::binary) << R"({"appId": "kart", "serverUrl": "ws://127.0.0.1:7", "sendRate": 15})";
    auto run = runGame({"--headless", "--assets", assets.string()}, root / "from-settings");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("kart: room service on ws://127.0.0.1:7\n"), std::string::npos) << run.out;
    // The settings file still names port 7, so seeing port 8 in the output shows that the option
    // wins over the file.
    run = runGame({"--headless", "--assets", assets.string(), "--room-server", "ws://127.0.0.1:8"}, root / "overridden");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("kart: room service on ws://127.0.0.1:8\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace app_tests
