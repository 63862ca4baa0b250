// The game's room service: its settings asset, the token file, the offline hub holding this
// client alone, and the client of a real room server signing in with the token.
#include "app/GameRoomService.h"
#include "app/RoomServiceSettings.h"

#include "tests/engine/room/RoomServerProcess.h"
#include "tests/engine/room/RoomTestSupport.h"
#include "tests/support/EngineTest.h"

#include "engine/platform/room/RoomHub.h"
#include "engine/platform/room/RoomService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace app_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::EngineTest;

// Runs a table of JSON texts through parse, which returns either the settings or a failure line.
// Only a part of each line is compared, so its wording can grow without breaking the test.
TEST(RoomServiceSettingsTest, ReadsValidSettingsAndSaysWhatIsWrongWithOthers) {
    struct Case {
        const char* json;
        const char* failure;  // a part of the failure line; empty when the settings are valid
    };
    // The cases sit on the edges of the rules: an appId of 65 bytes is one too long, a rate of 60
    // passes and 60.5 does not, and port 70000 is above the highest possible, 65535. Keys that are
    // not known, such as "later", are ignored, and missing ones take their defaults.
    const Case cases[] = {
        {R"({"appId": "kart", "serverUrl": "", "sendRate": 15})", ""},
        {R"({"appId": "other", "serverUrl": "ws://10.0.0.2:7000/rooms", "sendRate": 60, "later": [1]})", ""},
        {R"({})", ""},  // the defaults
        {R"({"appId": "", "serverUrl": "", "sendRate": 15})", "appId must be 1 to 64 bytes long"},
        {R"({"appId": "0123456789012345678901234567890123456789012345678901234567890123X"})", "appId must be 1 to 64"},
        {R"({"serverUrl": "http://10.0.0.2:7000"})", "serverUrl \"http://10.0.0.2:7000\" is not ws://HOST:PORT"},
        {R"({"serverUrl": "ws://host-without-port"})", "is not ws://HOST:PORT"},
        {R"({"serverUrl": "ws://h:70000"})", "is not ws://HOST:PORT"},
        {R"({"sendRate": 0})", "sendRate must be above 0 and at most 60"},
        {R"({"sendRate": -15})", "sendRate must be above 0"},
        {R"({"sendRate": 60.5})", "sendRate must be above 0"},
        {R"({"sendRate": "fast"})", "sendRate"},
        {R"({"appId": 7})", "appId"},
        {R"({"appId": "kart", )", "not a valid record"},
        {"", "not a valid record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string failure;
        const std::optional<RoomServiceSettings> settings = RoomServiceSettings::parse(c.json, failure);
        // An empty expected text marks a valid case; the failure line must then stay empty too.
        if (*c.failure == '\0') {
            EXPECT_TRUE(settings.has_value()) << failure;
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_FALSE(settings.has_value());
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        }
    }
    std::string failure;
    // Checks that values are really taken over, and that the URL left out keeps its default.
    const auto other = RoomServiceSettings::parse(R"({"appId": "other", "sendRate": 30})", failure);
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->appId, "other");
    EXPECT_EQ(other->serverUrl, "");
    EXPECT_EQ(other->sendRate, 30.0);
}

TEST(RoomServiceSettingsTest, TheShippedSettingsPlayOffline) {
    std::string failure;
    // Loads the settings asset itself, so a server URL entered there for a trial run makes this
    // test fail.
    const std::optional<RoomServiceSettings> settings = RoomServiceSettings::load(failure);
    ASSERT_TRUE(settings.has_value()) << failure;
    EXPECT_EQ(settings->appId, "kart");
    EXPECT_EQ(settings->serverUrl, "");
    EXPECT_EQ(settings->sendRate, 15.0);
}

class GameRoomServiceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and the test's name keep the folders of parallel runs and of different
        // tests apart.
        dir = fs::temp_directory_path() /
              ("kart-gameroom-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The service is static and would outlive the test, so it is stopped first, while the
        // engine and the token folder are still there.
        GameRoomService::stop();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    fs::path write(const std::string& name, const std::string& content) {
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the path is returned. Binary mode keeps "\r\n" as given, and an existing file is
        // overwritten.
        std::ofstream(dir / name, std::ios::binary) << content;
        return dir / name;
    }
    fs::path dir;
};

// White space around the token is dropped, but any inside it, or a control character, refuses the
// file. The secret is placed in most of the refused contents so that a leak into the failure line
// would be found.
TEST_F(GameRoomServiceTest, TheTokenFileGivesOneWordAndNeverShowsItsContent) {
    struct Case {
        const char* name;
        std::string content;
        std::optional<std::string> token;  // none: refused
        const char* failure;
    };
    const std::string secret = "s3cr3t-token-text";
    // The last case is kMaxTokenBytes + 1 letters followed by the secret, so the size limit alone
    // refuses it: it is otherwise a single word.
    const Case cases[] = {
        {"with a newline", secret + "\n", secret, ""},
        {"with surrounding space", "  \t" + secret + "\r\n\n", secret, ""},
        {"empty", "", std::nullopt, "is empty"},
        {"only space", " \n\t\n", std::nullopt, "is empty"},
        {"two words", secret + " " + secret, std::nullopt, "holds more than one word"},
        {"two lines", secret + "\n" + secret + "\n", std::nullopt, "holds more than one word"},
        {"a control character", secret + "\x01" + secret, std::nullopt, "holds more than one word"},
        {"too large", std::string(GameRoomService::kMaxTokenBytes + 1, 'a') + secret, std::nullopt, "is larger than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = write("token", c.content);
        std::string failure;
        const std::optional<std::string> token = GameRoomService::readToken(file, failure);
        EXPECT_EQ(token, c.token);
        if (!c.token) {
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
            // The failure names the file, so the user knows which one to correct, but must not
            // quote what is in it.
            EXPECT_NE(failure.find(file.string()), std::string::npos) << failure;
            EXPECT_EQ(failure.find(secret), std::string::npos) << failure;
        }
    }
    std::string failure;
    EXPECT_FALSE(GameRoomService::readToken(dir / "missing", failure));
    EXPECT_EQ(failure, "kart: cannot read the room token file " + (dir / "missing").string() + " (not a readable file)");
    // A folder exists but is no regular file, and gets the same answer as a missing path.
    EXPECT_FALSE(GameRoomService::readToken(dir, failure));
    EXPECT_NE(failure.find("not a readable file"), std::string::npos);
}

TEST_F(GameRoomServiceTest, OptionsThatCannotWorkTogetherAreRefused) {
    const fs::path token = write("token", "abc\n");
    // A valid descriptor that is not a socket: the lockstep case must be refused for its kind, not
    // because the number is closed.
    const int file = ::open(token.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    struct Case {
        const char* name;
        RoomServiceSettings settings;
        RoomCommandLine options;
        const char* failure;
    };
    RoomServiceSettings offline;
    RoomServiceSettings online;
    // The test never calls connect(), so nothing needs to listen at this address.
    online.serverUrl = "ws://127.0.0.1:9";
    RoomServiceSettings badRate;
    badRate.sendRate = 0.0;
    // In the second case the descriptor is no socket either, yet the failure names the clash of
    // options, so that check comes first. The last case builds its settings in code, past parse,
    // which shows that start() checks them again.
    const Case cases[] = {
        {"a token without a server", offline, {.tokenFile = token}, "kart: --room-token needs a room server"},
        {"lockstep and a server", offline, {.server = "ws://127.0.0.1:9", .lockstepFd = file},
         "kart: --lockstep and --room-server cannot be used together"},
        {"lockstep on a file", offline, {.lockstepFd = file}, " is not an open socket"},
        {"a token file that is not there", online, {.tokenFile = dir / "none"}, "cannot read the room token file"},
        {"settings not checked yet", badRate, {}, "sendRate must be above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        EXPECT_FALSE(GameRoomService::start(c.settings, c.options, "Ann", failure));
        EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        // A refused start leaves no half-made service behind, so the next case begins from the
        // same state.
        EXPECT_EQ(GameRoomService::service(), nullptr);
        EXPECT_EQ(GameRoomService::mode(), GameRoomService::Mode::None);
    }
    ::close(file);
    // A server's URL with its token file, whether it comes from the settings or the option.
    std::string failure;
    // The same token file that was refused without a server is accepted with one.
    EXPECT_TRUE(GameRoomService::start(online, {.tokenFile = token}, "Ann", failure)) << failure;
    EXPECT_EQ(GameRoomService::mode(), GameRoomService::Mode::Server);
    // Here the settings hold no URL and the option supplies it. The start replaces the running
    // service without a stop() in between.
    EXPECT_TRUE(GameRoomService::start(offline, {.server = "ws://127.0.0.1:9", .tokenFile = token}, "Ann", failure)) << failure;
    EXPECT_EQ(GameRoomService::mode(), GameRoomService::Mode::Server);
}

TEST_F(GameRoomServiceTest, WithoutAServerTheGamePlaysInAHubOfItsOwn) {
    std::string failure;
    ASSERT_TRUE(GameRoomService::start(RoomServiceSettings{}, {}, "Ann", failure)) << failure;
    ASSERT_EQ(GameRoomService::mode(), GameRoomService::Mode::Offline);
    engine::RoomService* room = GameRoomService::service();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(GameRoomService::offlineHub(), nullptr);
    // Records the service's events as text. take() hands over what has gathered and empties the
    // log, so each expectation lists only the events since the last one.
    room_test::Recorder log;
    room->addListener(&log);

    // The frames dispatch it: no one else steps the hub.
    ASSERT_TRUE(room->connect());
    // Requests only queue their work; the events arrive while frames run, so each step is followed
    // by two frames.
    frames(2, 1.0f / 30.0f);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"connected", "master server"}));
    ASSERT_TRUE(room->joinLobby());
    frames(2, 1.0f / 30.0f);
    // The hub holds this client alone and no room exists yet, so the random join has nothing to
    // match and must fail.
    ASSERT_TRUE(room->joinRandomRoom({{"RaceMultiType", engine::RoomValue(int32_t{1})}}, 4));
    frames(2, 1.0f / 30.0f);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"joined lobby", "join random failed 32760"}));

    engine::RoomOptions options;
    options.properties = {{"RaceMultiType", engine::RoomValue(int32_t{1})}};
    options.lobbyKeys = {"RaceMultiType"};
    // Creating a room from the lobby also leaves the lobby and joins the new room, so one call
    // brings three events in this order.
    ASSERT_TRUE(room->createRoom("league", options));
    frames(2, 1.0f / 30.0f);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"left lobby", "created room", "joined room"}));
    ASSERT_TRUE(room->inRoom());
    EXPECT_EQ(room->room()->playerCount(), 1);
    EXPECT_EQ(room->room()->players[0].nick, "Ann");
    EXPECT_TRUE(room->isMasterClient());
    EXPECT_EQ(GameRoomService::offlineHub()->clientCount(), 1u);
    // Done before the reset, because the reset drops the service and the room pointer must not be
    // used afterwards.
    room->removeListener(&log);

    // The runtime's reset drops it.
    engine::Runtime::instance().reset();
    EXPECT_EQ(GameRoomService::service(), nullptr);
}

#ifdef KART_ROOMSERVER
// Signs in twice on one real server process, first with its own token and then with one it
// refuses. Each attempt starts and stops its own service.
TEST_F(GameRoomServiceTest, OnARoomServerTheGameSignsInWithTheTokenFromItsFile) {
    room_test::ServerProcess server(KART_ROOMSERVER);
    // A port of 0 means that the server did not come up; its log is then shown.
    ASSERT_NE(server.port, 0) << server.log();
    const std::string url = "ws://127.0.0.1:" + std::to_string(server.port);
    // Writes the token to the file, starts the service, runs frames until the sign-in is decided,
    // and returns the recorded events.
    const auto connectWith = [&](const std::string& tokenText) {
        std::string failure;
        EXPECT_TRUE(GameRoomService::start(RoomServiceSettings{}, {.server = url, .tokenFile = write("token", tokenText)}, "Ann",
                                           failure))
            << failure;
        engine::RoomService* room = GameRoomService::service();
        auto log = std::make_unique<room_test::Recorder>();
        if (!room) return std::vector<std::string>{};
        room->addListener(log.get());
        room->connect();
        // The server is another process, so the answer takes real time. The loop ends on either
        // outcome, signed in or disconnected, and 20 seconds bound it if neither comes; the short
        // sleep keeps it from spinning.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until && room->state() != engine::RoomService::State::ConnectedToMaster &&
               room->state() != engine::RoomService::State::Disconnected) {
            frame(1.0f / 30.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The listener goes before stop(), after which the room pointer is no longer used. The
        // recorder is separate from the service, so its events can still be read.
        room->removeListener(log.get());
        GameRoomService::stop();
        return log->take();
    };
    EXPECT_EQ(connectWith(server.token + "\n"), (std::vector<std::string>{"connected", "master server"}));
    const std::vector<std::string> refused = connectWith("user.1.0000\n");
    // Ends the test here when the count is wrong, before the entries are read by index.
    ASSERT_EQ(refused.size(), 2u);
    // The connection opens before the token is judged, so even a refused client sees "connected"
    // first.
    EXPECT_EQ(refused[0], "connected");
    EXPECT_EQ(refused[1], "disconnected: bad token");
    // The server must still end normally, with status 0, after having refused a client.
    EXPECT_EQ(server.stop(), 0);
}
#endif

}  // namespace
}  // namespace app_tests
