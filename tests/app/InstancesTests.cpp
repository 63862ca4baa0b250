// Several games in one test: headless kart processes in lockstep with a room hub run here. Each
// game enters the room "lockstep" as it starts, so the room's events show in its log.
#include "tests/support/GameInstances.h"

#include "engine/storage/SqlitePreferenceStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace app_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::GameInstances;

constexpr int kMaxFrames = 600;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class InstancesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("kart-instances-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        ASSERT_TRUE(fs::is_regular_file(testing_support::kartBinary()));
    }
    void TearDown() override { fs::remove_all(root); }

    // Whether every game's start-up has reached the scene after the start scene (the tutorial
    // race on a first start, else the lobby) and every game is in the room.
    static bool allReady(const GameInstances& games) {
        for (size_t i = 0; i < games.count(); ++i) {
            const std::string out = games.out(i);
            if (!contains(out, "room: joined lockstep") ||
                !(contains(out, "+ Race, no loading screen") || contains(out, "scene Lobby, no loading screen")))
                return false;
        }
        return true;
    }
    // The saved integer preference `key` of a game's data folder; none when not saved.
    static std::optional<int32_t> savedInt(const fs::path& dataFolder, const std::string& key) {
        const fs::path file = dataFolder / "kart" / "preferences.db";
        if (!fs::exists(file)) return std::nullopt;
        engine::SqlitePreferenceStore store(file);
        if (!store.hasKey(key)) return std::nullopt;
        return store.getInt(key, 0);
    }

    fs::path root;
};

// What two games started together at seeds 11 and 22 leave: the logs and the seeded draw.
struct PairRun {
    std::string annOut, benOut, annErr, benErr, hubLog;
    std::optional<int32_t> annGuide, benGuide;
    bool ready = false;
};

TEST_F(InstancesTest, TwoGamesKeepTheirSavesApart) {
    // Ann has played before: a save in her data folder.
    {
        GameInstances games({.folder = root});
        games.start({.name = "ann", .seed = 11});
        ASSERT_TRUE(games.runUntil([&] { return allReady(games); }, kMaxFrames)) << games.out(0) << games.err(0);
        games.finish();
        EXPECT_EQ(games.exitStatus(0), 0) << games.err(0);
    }
    ASSERT_TRUE(fs::exists(root / "ann/data/kart/preferences.db"));
    const fs::file_time_type annSaved = fs::last_write_time(root / "ann/data/kart/preferences.db");
    ASSERT_FALSE(fs::exists(root / "ben"));

    GameInstances games({.folder = root});
    const size_t ann = games.start({.name = "ann", .seed = 11});
    const size_t ben = games.start({.name = "ben", .seed = 22});
    ASSERT_TRUE(games.runUntil([&] { return allReady(games); }, kMaxFrames)) << games.out(ann) << games.out(ben);
    games.finish();
    EXPECT_EQ(games.exitStatus(ann), 0) << games.err(ann);
    EXPECT_EQ(games.exitStatus(ben), 0) << games.err(ben);

    // Ann's start found her save (a later start goes to the lobby); Ben's found none (a first
    // start goes to the tutorial race), so neither read the other's.
    const std::string annOut = games.out(ann), benOut = games.out(ben);
    EXPECT_TRUE(contains(annOut, "scene Lobby, no loading screen")) << annOut;
    EXPECT_FALSE(contains(annOut, "+ Race")) << annOut;
    EXPECT_TRUE(contains(benOut, "scene BuildRace_Map01 + Race, no loading screen")) << benOut;
    EXPECT_FALSE(contains(benOut, "scene Lobby")) << benOut;
    // Each saved into its own folder.
    EXPECT_TRUE(fs::exists(root / "ben/data/kart/preferences.db"));
    EXPECT_GE(fs::last_write_time(root / "ann/data/kart/preferences.db"), annSaved);
    // Both in one room, through the hub.
    EXPECT_TRUE(contains(annOut, "room: joined lockstep as actor 1 with 1 player, master 1")) << annOut;
    EXPECT_TRUE(contains(annOut, "room: player 2 kart-22 entered")) << annOut;
    EXPECT_TRUE(contains(benOut, "room: joined lockstep as actor 2 with 2 players, master 1")) << benOut;
}

TEST_F(InstancesTest, TwoGamesKeepTheirSeedsApartAndRepeatByteForByte) {
    const auto runPair = [&](const std::string& name) {
        PairRun run;
        GameInstances games({.folder = root / name});
        const size_t ann = games.start({.name = "ann", .seed = 11});
        const size_t ben = games.start({.name = "ben", .seed = 22});
        run.ready = games.runUntil([&] { return allReady(games); }, kMaxFrames);
        games.run(30);
        games.finish();
        run.annOut = games.out(ann);
        run.benOut = games.out(ben);
        run.annErr = games.err(ann);
        run.benErr = games.err(ben);
        run.hubLog = games.hub().logText();
        run.annGuide = savedInt(games.dataFolder(ann), "LoadingGuideImageId");
        run.benGuide = savedInt(games.dataFolder(ben), "LoadingGuideImageId");
        return run;
    };
    const auto runAlone = [&](const std::string& name, uint64_t seed) {
        GameInstances games({.folder = root / name});
        games.start({.name = "solo", .seed = seed});
        EXPECT_TRUE(games.runUntil([&] { return allReady(games); }, kMaxFrames)) << games.out(0);
        games.finish();
        return savedInt(games.dataFolder(0), "LoadingGuideImageId");
    };

    const PairRun first = runPair("first");
    ASSERT_TRUE(first.ready) << first.annOut << first.benOut;
    const PairRun second = runPair("second");
    ASSERT_TRUE(second.ready);

    // Same seeds, same bytes: each game's output and the hub's log.
    EXPECT_EQ(first.annOut, second.annOut);
    EXPECT_EQ(first.benOut, second.benOut);
    EXPECT_EQ(first.annErr, second.annErr);
    EXPECT_EQ(first.benErr, second.benErr);
    EXPECT_EQ(first.hubLog, second.hubLog);
    EXPECT_TRUE(contains(first.hubLog, "link 2 > JoinRoom")) << first.hubLog;
    EXPECT_NE(first.annOut, first.benOut);

    // Each game draws from its own seed: what it drew beside the other game is what that seed
    // draws alone, and the two seeds draw differently.
    ASSERT_TRUE(first.annGuide && first.benGuide);
    EXPECT_EQ(first.annGuide, runAlone("ann-alone", 11));
    EXPECT_EQ(first.benGuide, runAlone("ben-alone", 22));
    EXPECT_NE(*first.annGuide, *first.benGuide);
}

TEST_F(InstancesTest, AGameThatDiesInTheRoomIsALinkDropForTheOthers) {
    GameInstances games({.folder = root});
    const size_t ann = games.start({.name = "ann", .seed = 11});
    const size_t ben = games.start({.name = "ben", .seed = 22});
    const size_t cid = games.start({.name = "cid", .seed = 33});
    ASSERT_TRUE(games.runUntil([&] { return allReady(games); }, kMaxFrames))
        << games.out(ann) << games.out(ben) << games.out(cid);
    ASSERT_TRUE(contains(games.out(ann), "room: joined lockstep as actor 1 with 1 player, master 1"));
    // Ann, the room's master, is in her tutorial race, as are the others, when her process dies.
    ASSERT_TRUE(contains(games.out(ann), "scene BuildRace_Map01 + Race, no loading screen"));
    games.run(15);
    games.kill(ann);
    games.run(15);

    EXPECT_FALSE(games.isRunning(ann));
    EXPECT_EQ(games.exitStatus(ann), -1);
    EXPECT_EQ(games.failure(ann), "killed");
    EXPECT_TRUE(contains(games.hub().logText(), "link " + std::to_string(games.hubLink(ann)) + " dropped: connection lost"))
        << games.hub().logText();
    for (const size_t other : {ben, cid}) {
        SCOPED_TRACE(other);
        const std::string out = games.out(other);
        EXPECT_TRUE(games.isRunning(other));
        const size_t left = out.find("room: player 1 kart-11 left");
        const size_t master = out.find("room: master is now 2 kart-22");
        EXPECT_NE(left, std::string::npos) << out;
        EXPECT_NE(master, std::string::npos) << out;
        EXPECT_LT(left, master);
        EXPECT_FALSE(contains(out, "room: disconnected")) << out;
    }
    games.finish();
    EXPECT_EQ(games.exitStatus(ben), 0) << games.err(ben);
    EXPECT_EQ(games.exitStatus(cid), 0) << games.err(cid);
    // The others left the room as they ended.
    EXPECT_TRUE(contains(games.hub().logText(), "link " + std::to_string(games.hubLink(cid)) + " closed by the client"));
}

}  // namespace
}  // namespace app_tests
