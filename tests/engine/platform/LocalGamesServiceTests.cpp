// The folder stand-in of the games service: the first sign-in makes the user file, answers come
// through the main thread's queue, saved games keep bytes and metadata with a version, the
// service.json switches fail one call, a saved game's name cannot leave the folder, damaged
// metadata fails the open, and a conflict keeps the longer played time, with the played times
// two devices in different time zones (or with a clock behind) write.
#include "engine/platform/services/LocalGamesService.h"

#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform_tests {
namespace {

using engine::GamesStatus;
using engine::LocalGamesService;
using engine::SavedGame;
namespace fs = std::filesystem;

// Reads in binary mode so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, which then makes the JSON parse in the callers throw.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The helpers turn callback calls into plain return values by running frames until the answer
// arrives. Their callbacks write to locals by reference, so each helper has to wait for the answer
// before it returns.
class LocalGamesServiceTest : public PlatformTest {
protected:
    // Gives false both for a refused sign-in and for one that was never answered; pass `error` to
    // tell them apart, since it is written only when an answer comes.
    bool signIn(LocalGamesService& service, std::string* error = nullptr) {
        std::optional<bool> ok;
        service.signIn([&](bool success, std::string e) {
            ok = success;
            if (error) *error = e;
        });
        EXPECT_FALSE(ok) << "never answered inside the call";
        runUntil([&] { return ok.has_value(); });
        return ok.value_or(false);
    }
    std::pair<GamesStatus, SavedGame> open(LocalGamesService& service, const std::string& name = "save") {
        std::optional<std::pair<GamesStatus, SavedGame>> got;
        service.open(name, [&](GamesStatus s, SavedGame g) { got.emplace(s, g); });
        EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
        // The fallback only keeps the helper from reading an empty optional; the missing answer
        // has already been reported by the check above.
        return got.value_or(std::pair{GamesStatus::Failed, SavedGame{}});
    }
    // The description is derived from the bytes, so a test can predict the stored metadata:
    // committing "one" stores "desc one".
    GamesStatus commit(LocalGamesService& service, const SavedGame& game, int64_t played, const std::string& bytes) {
        std::optional<GamesStatus> got;
        service.commit(game, played, "desc " + bytes, bytesOf(bytes), [&](GamesStatus s) { got = s; });
        EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
        return got.value_or(GamesStatus::Failed);
    }
    // The bytes come back as a string so that tests can compare them with plain literals.
    std::pair<GamesStatus, std::string> read(LocalGamesService& service, const SavedGame& game) {
        std::optional<std::pair<GamesStatus, std::string>> got;
        service.read(game, [&](GamesStatus s, std::vector<uint8_t> b) { got.emplace(s, std::string(b.begin(), b.end())); });
        EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
        return got.value_or(std::pair{GamesStatus::Failed, std::string()});
    }

    // A new folder for each test. Several services may be opened on it within one test, to play a
    // restart or a second device.
    storage_test::TempFolder m_dir;
};

// The first service lives in its own block, so whatever the second one knows about the user has to
// come from the file.
TEST_F(LocalGamesServiceTest, TheFirstSignInMakesTheUserAndLaterServicesReadIt) {
    {
        LocalGamesService service(m_dir.path());
        EXPECT_FALSE(service.isSignedIn());
        ASSERT_TRUE(signIn(service));
        ASSERT_TRUE(service.user());
        EXPECT_EQ(service.user()->id, "local");
        EXPECT_EQ(service.user()->name, "Player");
    }
    const auto user = nlohmann::json::parse(readAll(m_dir.path() / "user.json"));
    EXPECT_EQ(user["id"], "local");
    EXPECT_EQ(user["name"], "Player");

    // The temporary stream closes at the end of this statement, so the new content is on disk
    // before the next service reads it.
    std::ofstream(m_dir.path() / "user.json") << R"({"id": "other", "name": "Someone", "pictureUrl": "http://127.0.0.1/p.png"})";
    LocalGamesService again(m_dir.path());
    ASSERT_TRUE(signIn(again));
    EXPECT_EQ(again.user()->id, "other");
    EXPECT_EQ(again.user()->name, "Someone");
    EXPECT_EQ(again.user()->pictureUrl, "http://127.0.0.1/p.png");
}

TEST_F(LocalGamesServiceTest, AnswersComeOnTheMainThreadThroughTheQueue) {
    LocalGamesService service(m_dir.path());
    const std::thread::id mainId = std::this_thread::get_id();
    std::optional<std::thread::id> answeredOn;
    service.signIn([&](bool, std::string) { answeredOn = std::this_thread::get_id(); });
    ASSERT_TRUE(runUntil([&] { return answeredOn.has_value(); }));
    EXPECT_EQ(*answeredOn, mainId);
}

TEST_F(LocalGamesServiceTest, NotSignedInEveryCallAnswersNotSignedInAndWritesNothing) {
    LocalGamesService service(m_dir.path());
    // Built by hand, because open() cannot supply a usable game while nobody is signed in.
    SavedGame game{"save", 0, std::nullopt};
    EXPECT_EQ(open(service).first, GamesStatus::NotSignedIn);
    EXPECT_EQ(commit(service, game, 10, "bytes"), GamesStatus::NotSignedIn);
    EXPECT_EQ(read(service, game).first, GamesStatus::NotSignedIn);
    // The commit above would have needed this folder, so its absence shows that the refusal came
    // before any write.
    EXPECT_FALSE(fs::exists(m_dir.path() / "saves"));
}

// Follows the version through two commits: 0 while nothing is stored, then 1, then 2. A commit
// does not update the SavedGame it was given, so the game is opened again after each one;
// committing with the old base version would count as a conflict.
TEST_F(LocalGamesServiceTest, ASavedGameKeepsBytesAndMetadataWithAVersion) {
    LocalGamesService service(m_dir.path());
    ASSERT_TRUE(signIn(service));
    auto [status, fresh] = open(service);
    EXPECT_EQ(status, GamesStatus::Success);
    EXPECT_EQ(fresh.baseVersion, 0);
    EXPECT_FALSE(fresh.metadata) << "nothing stored yet";
    // Reading a game that was never stored is a success with no bytes, not a failure.
    EXPECT_EQ(read(service, fresh), (std::pair{GamesStatus::Success, std::string()}));

    EXPECT_EQ(commit(service, fresh, 100, "one"), GamesStatus::Success);
    auto [s1, first] = open(service);
    ASSERT_TRUE(first.metadata);
    EXPECT_EQ(first.baseVersion, 1);
    EXPECT_EQ(first.metadata->playedTimeTicks, 100);
    EXPECT_EQ(first.metadata->description, "desc one");
    EXPECT_EQ(read(service, first).second, "one");

    EXPECT_EQ(commit(service, first, 200, "two"), GamesStatus::Success);
    auto [s2, second] = open(service);
    EXPECT_EQ(second.baseVersion, 2);
    EXPECT_EQ(read(service, second).second, "two");
    // Each version has its own bytes file, so the one for version 1 has to go once version 2 has
    // taken its place.
    EXPECT_FALSE(fs::exists(m_dir.path() / "saves" / "save.v1.bin")) << "the replaced bytes are removed";
}

// The key is the field set in service.json, and it also selects which call the test makes.
struct SwitchCase {
    const char* name;
    const char* key;
};

class ServiceSwitchTest : public LocalGamesServiceTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ServiceSwitchTest, FailsTheNextCallOnceAndClearsTheSwitch) {
    LocalGamesService service(m_dir.path());
    ASSERT_TRUE(signIn(service));
    auto [s0, game] = open(service);
    ASSERT_EQ(commit(service, game, 5, "kept"), GamesStatus::Success);
    // Opened again after the commit so that the base version is 1; with the old game, the later
    // commit would run into a conflict and not test the switch alone.
    game = open(service).second;

    // For the first row this writes {"failNextOpen": true, "other": 1}. The extra field is there
    // to show that the service keeps what it does not use when it rewrites the file.
    std::ofstream(m_dir.path() / "service.json") << "{\"" << GetParam().key << "\": true, \"other\": 1}";
    const std::string key = GetParam().key;
    // Runs the one call that the switch under test affects. It is made twice: first with the
    // switch set, then after the service has cleared it.
    const auto call = [&] {
        if (key == "failNextOpen") return open(service).first;
        if (key == "failNextCommit") return commit(service, game, 6, "changed");
        return read(service, game).first;
    };
    EXPECT_EQ(call(), GamesStatus::Failed);
    const auto config = nlohmann::json::parse(readAll(m_dir.path() / "service.json"));
    // The service sets the switch back to false and leaves the key in the file.
    EXPECT_EQ(config[key], false);
    EXPECT_EQ(config["other"], 1) << "the other switches stay";
    // This has to come before the second call: in the commit row that call succeeds and replaces
    // "kept" with "changed".
    EXPECT_EQ(read(service, open(service).second).second, "kept") << "nothing changed";
    EXPECT_EQ(call(), GamesStatus::Success);
}

INSTANTIATE_TEST_SUITE_P(Switches, ServiceSwitchTest,
                         ::testing::Values(SwitchCase{"Open", "failNextOpen"}, SwitchCase{"Commit", "failNextCommit"},
                                           SwitchCase{"Read", "failNextRead"}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(LocalGamesServiceTest, RefuseSignInRefusesEverySignIn) {
    std::ofstream(m_dir.path() / "service.json") << R"({"refuseSignIn": true})";
    LocalGamesService service(m_dir.path());
    // Tried twice because this switch, unlike the failNext ones, is not cleared by the call it
    // refuses.
    for (int i = 0; i < 2; ++i) {
        std::string error;
        EXPECT_FALSE(signIn(service, &error));
        EXPECT_EQ(error, "sign-in refused");
    }
    EXPECT_FALSE(service.isSignedIn());
}

TEST_F(LocalGamesServiceTest, ANameThatCouldLeaveTheFolderAndDamagedMetadataFail) {
    LocalGamesService service(m_dir.path());
    ASSERT_TRUE(signIn(service));
    // Covers a step up to the parent, a leading dot, a path separator, an empty name and one of
    // 101 characters. The service is signed in first, so Failed can only be about the name and not
    // about the missing user.
    for (const std::string& name : std::vector<std::string>{"../escape", ".hidden", "a/b", "", std::string(101, 'x')}) {
        EXPECT_EQ(open(service, name).first, GamesStatus::Failed) << name;
        EXPECT_EQ(commit(service, SavedGame{name, 0, std::nullopt}, 1, "x"), GamesStatus::Failed) << name;
    }
    EXPECT_FALSE(fs::exists(m_dir.path().parent_path() / "escape.json"));
    fs::create_directories(m_dir.path() / "saves");
    // This is valid JSON, but the version is text where a number belongs, so parsing alone does
    // not catch it.
    std::ofstream(m_dir.path() / "saves" / "save.json") << "{\"version\": \"one\"}";
    EXPECT_EQ(open(service).first, GamesStatus::Failed);
}

// Two devices open one snapshot and both commit; the longer played time stays, whichever came
// first. The played times are what each device's save writes (UTC ticks, at least the
// snapshot's plus one).
struct ConflictCase {
    const char* name;
    int64_t firstPlayed;
    int64_t secondPlayed;
    // True when the commit made last is the one that stays, which takes a strictly longer played
    // time; a tie counts as false.
    bool secondWins;
};

constexpr int64_t kSnapshot = 1'000'000;
// One hour in ticks of 100 ns: 3600 seconds times 10,000,000 ticks. The rows are all offsets from
// kSnapshot, so what counts is their order.
constexpr int64_t kHour = 36'000'000'000;

class ConflictTest : public LocalGamesServiceTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(ConflictTest, TheLongerPlayedTimeStays) {
    const ConflictCase& c = GetParam();
    // Two services on one folder play two devices that share the same stored game.
    LocalGamesService first(m_dir.path());
    LocalGamesService second(m_dir.path());
    ASSERT_TRUE(signIn(first));
    ASSERT_TRUE(signIn(second));
    ASSERT_EQ(commit(first, open(first).second, kSnapshot, "snapshot"), GamesStatus::Success);

    // Both have to open before either commits, so that both hold base version 1. The first commit
    // then stores version 2, and the second, still based on 1, meets the conflict.
    const SavedGame seenByFirst = open(first).second;
    const SavedGame seenBySecond = open(second).second;
    ASSERT_EQ(seenByFirst.baseVersion, seenBySecond.baseVersion);
    EXPECT_EQ(commit(first, seenByFirst, c.firstPlayed, "first"), GamesStatus::Success);
    // A commit that loses the conflict still answers Success, so only the reads below show whose
    // bytes were kept.
    EXPECT_EQ(commit(second, seenBySecond, c.secondPlayed, "second"), GamesStatus::Success);

    const auto [status, now] = open(first);
    ASSERT_TRUE(now.metadata);
    EXPECT_EQ(read(first, now).second, c.secondWins ? "second" : "first") << c.name;
    // The metadata has to come from the same side as the bytes. With the first at three hours past
    // the snapshot and the second at two, the first one's bytes and its time both stay.
    EXPECT_EQ(now.metadata->playedTimeTicks, c.secondWins ? c.secondPlayed : c.firstPlayed);
    EXPECT_TRUE(logged(engine::LogType::Info, std::string("games service: conflict on save (opened at version 1, stored 2): the ") +
                                                  (c.secondWins ? "commit's" : "stored") + " longer played time is kept"))
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConflictTest,
    ::testing::Values(
        // Both clocks right; the first device is in UTC+9, the second in UTC-5 and saves an hour
        // later. UTC ticks let the later save win (local ticks would have kept the first).
        ConflictCase{"LaterSaveWinsAcrossTimeZones", kSnapshot + 2 * kHour, kSnapshot + 3 * kHour, true},
        ConflictCase{"EarlierSaveLosesWhenCommittedLast", kSnapshot + 3 * kHour, kSnapshot + 2 * kHour, false},
        // The second device's clock is behind the snapshot: it writes the snapshot plus one, and
        // loses to a device whose clock is right.
        ConflictCase{"ClockBehindLosesToARightClock", kSnapshot + kHour, kSnapshot + 1, false},
        // Both behind: both write the snapshot plus one; the tie keeps the stored one.
        ConflictCase{"TieKeepsTheStoredVersion", kSnapshot + 1, kSnapshot + 1, false}),
    [](const ::testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.name); });

// The service is destroyed before any frame has run, so its answer can be no further than the
// queue. The frames afterwards would deliver it if it were still there.
TEST_F(LocalGamesServiceTest, AnswersQueuedWhenTheServiceGoesAreDropped) {
    int calls = 0;
    {
        LocalGamesService service(m_dir.path());
        service.signIn([&](bool, std::string) { ++calls; });
    }
    frames(5);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace platform_tests

namespace platform_tests {
namespace {

TEST_F(LocalGamesServiceTest, OnceTheWorkInFlightIsDoneTheAnswerLandsOnTheNextFrame) {
    LocalGamesService service(m_dir.path());
    for (int i = 0; i < 3; ++i) {
        std::optional<bool> ok;
        service.signIn([&](bool success, std::string) { ok = success; });
        // Waiting for the work runs no frame, so the answer may be ready but must not have been
        // delivered yet; a single frame then has to be enough.
        ASSERT_TRUE(service.waitForWorkInFlight(std::chrono::milliseconds(2000)));
        EXPECT_FALSE(ok) << "answers wait for the frame";
        frame();
        // Comparing the optional itself with true fails both for an answer that never came and for
        // a refused sign-in.
        EXPECT_EQ(ok, true) << "round " << i;
    }
}

}  // namespace
}  // namespace platform_tests
