// `kart --cloud`: a save on one data folder and a load on another that shares the
// --games-service folder both answer SUCCESS, after which servertool dumps the same databases
// for the two; the time of the save; offline. Each run is the built kart (or servertool) as a
// child process with its own XDG_DATA_HOME.
#include "tests/app/ToolRun.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace app_tests {
namespace {

// The newline put before the output lets its first line match too, so only whole lines count:
// "cloud time: none" is not found inside "cloud time: none yet". A last line without its newline
// does not match.
bool hasLine(const std::string& out, const std::string& line) { return ("\n" + out).find("\n" + line + "\n") != std::string::npos; }

TEST(CloudCommandTest, ASaveOnOneDataFolderLoadsOnAnotherSharingTheGamesServiceFolder) {
    storage_test::TempFolder first, second, service;
    const std::vector<std::string> shared = {"--headless", "--games-service", service.path().string()};
    // Works on a copy of the shared flags, so each run names the same service folder and adds only
    // its own command.
    auto with = [&shared](std::vector<std::string> more) {
        std::vector<std::string> args = shared;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };

    // With nothing saved yet, the time is "none" and the exit status 1. This is the baseline for
    // the later runs.
    const ToolRun none = runTool("kart", with({"--cloud", "time"}), first.path());
    EXPECT_EQ(none.status, 1) << none.out;
    EXPECT_TRUE(hasLine(none.out, "cloud time: none")) << none.out;

    const ToolRun save = runTool("kart", with({"--cloud", "save"}), first.path());
    EXPECT_EQ(save.status, 0) << save.out;
    EXPECT_TRUE(hasLine(save.out, "cloud save: SUCCESS")) << save.out;

    // This data folder has never saved, so a time other than "none" must have come through the
    // shared service folder.
    const ToolRun time = runTool("kart", with({"--cloud", "time"}), second.path());
    EXPECT_EQ(time.status, 0) << time.out;
    EXPECT_NE(time.out.find("cloud time: "), std::string::npos);
    EXPECT_FALSE(hasLine(time.out, "cloud time: none")) << time.out;

    const ToolRun load = runTool("kart", with({"--cloud", "load"}), second.path());
    EXPECT_EQ(load.status, 0) << load.out;
    EXPECT_TRUE(hasLine(load.out, "cloud load: SUCCESS")) << load.out;

    // servertool is given the "kart" folder inside each data home, where the game's run left its
    // databases.
    const ToolRun dumpFirst = runTool("servertool", {"--data", (first.path() / "kart").string(), "dump"}, first.path());
    const ToolRun dumpSecond = runTool("servertool", {"--data", (second.path() / "kart").string(), "dump"}, second.path());
    EXPECT_EQ(dumpFirst.status, 0);
    EXPECT_EQ(dumpSecond.status, 0);
    // Two empty dumps would also compare equal, so the first must hold something.
    EXPECT_FALSE(dumpFirst.out.empty());
    EXPECT_EQ(dumpFirst.out, dumpSecond.out) << "the two data folders hold the same databases";
}

TEST(CloudCommandTest, OfflineTheCommandFailsWithoutTouchingTheService) {
    storage_test::TempFolder data, service;
    const ToolRun run = runTool("kart", {"--headless", "--offline", "--games-service", service.path().string(), "--cloud", "save"}, data.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(hasLine(run.out, "cloud save: INTERNET_REACHABLE")) << run.out;
    // The exit status alone would not show that nothing was written to the service folder.
    EXPECT_FALSE(fs::exists(service.path() / "saves"));
}

TEST(CloudCommandTest, AnUnknownOperationIsAUsageError) {
    storage_test::TempFolder data;
    const ToolRun run = runTool("kart", {"--headless", "--cloud", "sync"}, data.path());
    EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace app_tests
