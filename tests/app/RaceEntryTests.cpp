// The game binary entering races headless: a fresh data folder plays the tutorial race, then
// `--race 1` plays the first stage, prints its table and pays the printed gold; two copies of one
// save race the same seed to the same table; an unknown race, a bad option and a broken road
// file end the run with status 1. Each case runs build/bin/kart as a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace app_tests {
namespace {

namespace fs = std::filesystem;

// Runs the game as a child process and compares what it prints with what it saves. runKart forks,
// points the child's output at files in the data folder, waits, and returns the exit status with
// both texts; tableOf and goldOf then pull the race table and the gold balance out of stdout. The
// fixture gives each test its own root folder, with named data folders below it. Runs given the
// same data folder continue one save, so the order of runs within a test matters.
struct KartRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a child that failed before creating
// its output shows up as empty text beside its status.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Resolves the running test's own path, so kart is found beside the test binary whatever the
// current directory is.
fs::path binFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Blocks until the child ends, with no time limit. The output files lie in dataHome under fixed
// names, so a second run in the same folder overwrites the first one's; the texts are therefore
// read into the result before returning.
KartRun runKart(const std::vector<std::string>& args, const fs::path& dataHome) {
    const fs::path out = dataHome / "stdout.txt";
    const fs::path err = dataHome / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Output goes to files and not pipes, so a child that prints a lot cannot stall on a full
        // pipe while the parent sits in waitpid.
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit ends the forked copy without running the test process's exit handlers or flushing
        // its buffered output a second time. Status 127 marks a child that never became the game.
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 || ::chdir(dataHome.c_str()) != 0) _exit(127);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        const std::string program = (binFolder() / "kart").string();
        // argv only borrows the characters: program and args must stay alive and unchanged until
        // execv has replaced the process.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv fails, since on success it does not return.
        _exit(127);
    }
    KartRun run;
    int status = 0;
    // The status stays -1 when the fork or the wait fails or a signal ends the child, so a crash
    // cannot be mistaken for the expected status 1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = readText(out);
    run.err = readText(err);
    return run;
}

// The table's lines: "race", "place", "reward" and "result".
std::vector<std::string> tableOf(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        // The trailing space makes each head a whole word, and rfind with position 0 matches only
        // at the start of the line. No head is the start of another, so a line is added at most
        // once.
        for (const char* head : {"race ", "place ", "reward ", "result "}) {
            if (line.rfind(head, 0) == 0) lines.push_back(line);
        }
    }
    return lines;
}

// The gold of the "player:" line after the login.
int goldOf(const std::string& out) {
    // Takes the first such line: "player: level 3, gold 1200," gives 1200. Without one the result
    // is -1, which no printed balance can equal because the pattern takes digits only.
    std::smatch m;
    static const std::regex gold("player: level [0-9]+, gold ([0-9]+),");
    return std::regex_search(out, m, gold) ? std::stoi(m[1]) : -1;
}

class RaceEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep test processes that run at the same time
        // out of each other's folders.
        root = fs::temp_directory_path() / ("kart-race-entry-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path folder(const std::string& name) {
        const fs::path path = root / name;
        fs::create_directories(path);
        return path;
    }
    fs::path root;
};

TEST_F(RaceEntryTest, AFreshFolderPlaysTheTutorialThenRaceOnePaysThePrintedGold) {
    const fs::path save = folder("save");
    const KartRun tutorial = runKart({"--headless", "--seed", "7"}, save);
    ASSERT_EQ(tutorial.status, 0) << tutorial.err;
    const std::vector<std::string> first = tableOf(tutorial.out);
    ASSERT_FALSE(first.empty()) << tutorial.out;
    EXPECT_EQ(first.front(), "race 900 Tutorial map 1 Forward cars 1");
    EXPECT_EQ(first.back().rfind("result Completed place 1 ", 0), 0u);

    // Two copies of the save, one seed: the same table.
    fs::copy(save, folder("copy"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The copy has to be made before this run, because the race pays into save; afterwards the two
    // folders would no longer start from the same state.
    const KartRun race = runKart({"--headless", "--race", "1", "--seed", "7"}, save);
    ASSERT_EQ(race.status, 0) << race.err;
    const std::vector<std::string> table = tableOf(race.out);
    // One race line, eight place lines and one result line already make ten; reward lines come on
    // top.
    ASSERT_GE(table.size(), 10u) << race.out;
    EXPECT_EQ(table.front(), "race 1 Campaign map 1 Forward cars 8");
    EXPECT_EQ(std::count_if(table.begin(), table.end(), [](const std::string& l) { return l.rfind("place ", 0) == 0; }), 8);
    const KartRun again = runKart({"--headless", "--race", "1", "--seed", "7"}, root / "copy");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(tableOf(again.out), table);

    // The saved gold rises by the printed amount.
    std::smatch m;
    // Reads the amount between "gold +" and the next space, so "gold +250 " gives 250. The match
    // is made on the last table line, which must be the result line.
    static const std::regex paid("gold \\+([0-9]+) ");
    ASSERT_TRUE(std::regex_search(table.back(), m, paid)) << table.back();
    const int printed = std::stoi(m[1]);
    // The player line is printed at login, before the race pays out, so this is the balance
    // without the reward.
    const int before = goldOf(race.out);
    // A third start of the same save prints the stored balance at its login, which shows that the
    // reward was written to disk and not just displayed.
    const KartRun after = runKart({"--headless", "--seed", "7"}, save);
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(goldOf(after.out), before + printed);
}

TEST_F(RaceEntryTest, AnUnknownRaceEndsTheRunWithTheServersCode) {
    const KartRun run = runKart({"--headless", "--race", "424242", "--seed", "1"}, folder("data"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("EnterRace 424242 failed with error "), std::string::npos) << run.err;
}

TEST_F(RaceEntryTest, ARaceIdMustBeAWholeNumber) {
    const KartRun run = runKart({"--headless", "--race", "one"}, folder("data"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("--race takes a race id"), std::string::npos) << run.err;
}

TEST_F(RaceEntryTest, ARoadFileThatDoesNotReadEndsAHeadlessRun) {
    // The build's assets with map 1's forward road file broken.
    const fs::path assets = folder("assets");
    fs::copy(binFolder().parent_path() / "assets", assets, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path road = assets / "Track" / "Map01_RoadPath_Forward.json";
    // Without this check a renamed road file would go unnoticed: the stream below would create a
    // new file under the old name that the game never reads.
    ASSERT_TRUE(fs::exists(road));
    // The temporary stream closes at the end of the statement, so the broken content is on disk
    // before the game starts.
    std::ofstream(road, std::ios::binary | std::ios::trunc) << "{ not a road";
    const KartRun run = runKart({"--headless", "--seed", "7", "--assets", assets.string()}, folder("data"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Track/Map01_RoadPath_Forward does not load"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace app_tests
