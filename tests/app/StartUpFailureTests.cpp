// The game binary as a player starts it, with the shipped release settings (the game's logger
// off): a start-up that meets a failure leaving the game unusable stops with status 1 and one
// clear line on stderr naming what failed; a good asset folder starts with nothing on stderr.
// Also the game's command line. Each case runs build/bin/kart as a child process.
#include "foundation/AES.h"
#include "foundation/Crypto.h"
#include "foundation/JsonHelper.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace app_tests {
namespace {

namespace fs = std::filesystem;

// What one child left behind. The status separates three outcomes: -1 for a failed fork or wait or
// a death by signal, 127 when the child could not be set up or executed, and otherwise the game's
// own exit status.
struct ChildRun {
    int status = -1;  // the exit status; -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, not an
// exception, so a caller that needs content has to check for it.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the file's content. The temporary stream is closed at the end of the statement, so the
// bytes are out before a child is started on them.
void writeFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Finds the folder through the running test binary's own link in /proc, so the result does not
// depend on the working folder the tests are started from.
fs::path binFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Runs `exe` with `args` in `cwd`, its saved data under `dataHome`, with a display or without.
ChildRun runChild(const fs::path& exe, const std::vector<std::string>& args, const fs::path& cwd, const fs::path& dataHome,
             bool withDisplay) {
    // The output goes to files, not pipes: the parent can wait for the child first and read
    // afterwards, and a child that prints a lot never blocks on a full pipe. The folder `dataHome`
    // must already exist, because opening a file creates no folders.
    const fs::path out = dataHome / "stdout.txt";
    const fs::path err = dataHome / "stderr.txt";
    const pid_t pid = ::fork();
    // From here to the closing brace the code runs in the child, which must end in execv or _exit.
    // Returning would leave a second copy of the test program running the remaining tests.
    if (pid == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 127 is a status the tests never expect, so a child that failed here cannot pass for a
        // game that stopped with 1. _exit also skips the exit handlers and the buffered output
        // inherited from the parent.
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 || ::chdir(cwd.c_str()) != 0) _exit(127);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        // Both branches set the variable explicitly, so the outcome does not depend on whether the
        // tests are run from a desktop session.
        if (withDisplay) {
            ::setenv("DISPLAY", ":0", 1);
        } else {
            ::unsetenv("DISPLAY");
        }
        // The array borrows its pointers from `program` and `args`, which both stay alive until
        // execv replaces the process. execv needs the null pointer at the end to find the end of
        // the list.
        std::vector<char*> argv;
        const std::string program = exe.string();
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    // A child killed by a signal fails WIFEXITED and keeps -1, so a crash is told apart from an
    // orderly stop with status 1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

// Counts line ends, not lines: "a\nb" gives 1, since the last line is not terminated. A result of
// 1 for stderr therefore means one finished line.
size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Gives each test a folder of its own with a full copy of the assets, which it may damage freely,
// and the keys needed to read and rewrite a table in that copy.
class StartUpFailureTest : public ::testing::Test {
protected:
    // The process id and the test name in the folder's name keep parallel runs apart. A failed
    // ASSERT here skips the test's body, while TearDown still removes the folder.
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("kart-startup-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed earlier run may have left a folder with the same process id; its files must not
        // mix with the new copy.
        fs::remove_all(root);
        fs::create_directories(root / "data");
        kart = binFolder() / "kart";
        ASSERT_TRUE(fs::is_regular_file(kart)) << kart;
        // The built asset folder, links followed: the shipped settings and the enciphered tables.
        fs::copy(binFolder().parent_path() / "assets", root / "assets", fs::copy_options::recursive);
        // The keys are read from the copy while it is still undamaged. Tests that later overwrite
        // this file can go on using the values held in the fixture.
        const auto pair = KorvaneHelper::JsonHelper::parse(readFile(root / "assets/Settings/AESSettings.json"));
        ASSERT_TRUE(pair.has_value());
        tablePair = KorvaneHelper::Crypto((*pair)["table"]["iv"].get<std::string>(), (*pair)["table"]["key"].get<std::string>());
        dbKey = (*pair)["db"]["key"].get<std::string>();
        const auto debug = KorvaneHelper::JsonHelper::parse(readFile(root / "assets/Settings/DebugSettings.json"));
        ASSERT_TRUE(debug.has_value());
        // The expected stderr texts hold for a release run, so a debug setting in the built assets
        // is reported here and not as a puzzling difference in a message.
        ASSERT_FALSE((*debug)["m_isDebug"].get<bool>()) << "the shipped settings are a release run's";
    }
    void TearDown() override { fs::remove_all(root); }

    // Puts --headless in front of the given arguments unless a display is asked for. It does not
    // add --assets; startWithAssets does that.
    ChildRun start(std::vector<std::string> args = {}, bool withDisplay = false) {
        if (!withDisplay) args.insert(args.begin(), "--headless");
        return runChild(kart, args, root, root / "data", withDisplay);
    }
    ChildRun startWithAssets(bool withDisplay = false) { return start({"--assets", (root / "assets").string()}, withDisplay); }

    fs::path root;
    fs::path kart;
    KorvaneHelper::Crypto tablePair;
    std::string dbKey;
};

TEST_F(StartUpFailureTest, AGoodAssetFolderStartsWithNothingOnStderr) {
    const ChildRun run = startWithAssets();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("start-up complete"), std::string::npos) << run.out;

    // The steps in their order with frame numbers, then the scene changes to the scene after
    // the start scene (a fresh save: the tutorial race) with its loading screen gone.
    size_t at = 0;
    for (const char* part : {"frame 0: scene Logo, no loading screen", ": step frame cap and screen", ": step debug settings",
                             ": step locale", ": step options", ": step crash reporter", ": step tables", ": step server",
                             ": step scene service", ": step pools", ": step games-service client", ": step notification permission",
                             ": step update check", ": step sign-in", ": step analytics", ": step start scene",
                             ": scene Start, no loading screen", "login: isNextDayLogin false, tutorialStatus Progress",
                             ": scene Start, loading screen up", ": scene BuildRace_Map01 + Race, loading screen up",
                             ": scene BuildRace_Map01 + Race, no loading screen"}) {
        // Each search starts at the previous hit, so the parts must appear in this order, while
        // other output may lie between them. No two parts can match at the same place, as none of
        // them is the beginning of another.
        const size_t found = run.out.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << run.out;
        at = found;
    }
}

TEST_F(StartUpFailureTest, EachUnusableStartStopsWithStatusOneAndOneLineNamingWhatFailed) {
    const fs::path assets = root / "assets";
    // Both originals are read before the first case runs, because the cases damage these same
    // files and build their content from the originals.
    const std::string gameSettings = readFile(assets / "Settings/GameSettings.json");
    const std::string pools = KorvaneHelper::AES::Decode(readFile(assets / "Table/PoolTable.txt"), tablePair, true);
    ASSERT_FALSE(pools.empty());

    // One way to make the assets unusable and the line it must produce. `spoil` runs on a fresh
    // copy, so a case never sees the damage done by the one before it.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::vector<std::string> args;  // after --headless; none: --assets with the folder
        std::string line;               // the stderr line, or its start when `prefixOnly`
        bool prefixOnly = false;
    };
    const std::string aesPath = (assets / "Settings/AESSettings.json").string();
    // The lambdas capture the locals above by reference, which works because those outlive the
    // vector and the loop.
    const std::vector<Case> cases = {
        {"no asset folder where --assets points", [] {}, {"--assets", (root / "nowhere").string()},
         "[error] kart: the asset folder " + (root / "nowhere").string() + " is not a folder"},
        {"a wrong table pair",
         [&] {
             // The file stays valid JSON and keeps the right iv; just the key is swapped for the
             // database one. The settings therefore load, and the failure first shows when a table
             // is deciphered.
             writeFile(aesPath, "{\"table\": {\"iv\": \"" + tablePair.iv + "\", \"key\": \"" + dbKey + "\"}}");
         },
         {},
         "[error] Item (Table/ItemTable): Table/ItemTable does not decipher with the key pair (58 tables failed to load)"},
        {"a truncated settings asset",
         [&] { writeFile(assets / "Settings/GameSettings.json", gameSettings.substr(0, gameSettings.size() / 2)); },
         {},
         "[error] Failed to read settings Settings/GameSettings: the defaults are used (JsonHelper: cannot read "
         "GameSettings: not valid JSON: ",
         true},
        {"a truncated cipher settings asset, its content not shown",
         [&] { writeFile(aesPath, "{\"table\": {\"iv\": \"" + tablePair.iv + "\", \"key\": "); },
         {},
         "[error] Failed to read settings Settings/AESSettings: the defaults are used"},
        {"a missing debug settings asset", [&] { fs::remove(assets / "Settings/DebugSettings.json"); }, {},
         "[error] Failed to load settings Settings/DebugSettings: the defaults are used (no such asset)"},
        {"a missing table asset", [&] { fs::remove(assets / "Table/PoolTable.txt"); }, {},
         "[error] Pool (Table/PoolTable): text is null, not found Table/PoolTable"},
        {"a table cell its reader refuses",
         [&] {
             writeFile(assets / "Table/PoolTable.txt",
                       KorvaneHelper::AES::Encode(pools + "9\t1\t2\t0\t0\t1\tyes\n", tablePair, true));
         },
         {},
         "[error] Pool (Table/PoolTable): line " + std::to_string(lineCount(pools) + 1) + ": id 9, value : yes, column 6, ",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting before copying matters: some cases remove files and others rewrite them, and
        // the folder has to equal the built one again before the next damage.
        fs::remove_all(assets);
        fs::copy(binFolder().parent_path() / "assets", assets, fs::copy_options::recursive);
        c.spoil();
        const ChildRun run = c.args.empty() ? startWithAssets() : start(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        if (c.prefixOnly) {
            // In these cases the message goes on with further detail about the bad text, so just
            // its start is fixed. The line count above still holds it to a single line.
            EXPECT_TRUE(run.err.starts_with(c.line)) << run.err;
        } else {
            EXPECT_EQ(run.err, c.line + "\n");
        }
        EXPECT_EQ(run.out.find("start-up complete"), std::string::npos) << run.out;
    }
}

TEST_F(StartUpFailureTest, WithoutAnAssetFolderAnywhereTheSearchedFoldersAreNamed) {
    // A copy of the binary far from any asset folder, started in a folder without one.
    const fs::path bin = root / "a/b/c/d/bin";
    // The depth is chosen to fit the search: the six folders in the message run from bin up to the
    // test's root, so the search stays inside the test's own folder. The root is also the working
    // folder, which is why its assets are removed below.
    fs::create_directories(bin);
    fs::copy_file(kart, bin / "kart");
    fs::remove_all(root / "assets");
    // Calls runChild directly, since start() would run the built binary, whose neighbouring asset
    // folder would be found.
    const ChildRun run = runChild(bin / "kart", {"--headless"}, root, root / "data", false);
    EXPECT_EQ(run.status, 1);
    const std::string r = root.string();
    EXPECT_EQ(run.err, "[error] kart: no asset folder found; searched " + r + "/a/b/c/d/bin/assets, " + r +
                           "/a/b/c/d/assets, " + r + "/a/b/c/assets, " + r + "/a/b/assets, " + r + "/a/assets, " + r +
                           "/assets (--assets DIR names one)\n");
}

TEST_F(StartUpFailureTest, WithADisplayTheFailureIsShownInTheCrashBoxAndTheGameStops) {
    fs::remove(root / "assets/Table/PoolTable.txt");
    const ChildRun run = startWithAssets(true);
    EXPECT_EQ(run.status, 1);
    // The same text is expected twice, on stderr behind the "[error]" mark and on stdout as the
    // content of the crash box.
    const std::string line = "Pool (Table/PoolTable): text is null, not found Table/PoolTable";
    EXPECT_EQ(run.err, "[error] " + line + "\n");
    EXPECT_NE(run.out.find("crash box: " + line + "\n"), std::string::npos) << run.out;

    // The second start fails earlier, before there is an asset folder to load from, and must still
    // reach the crash box.
    const ChildRun noFolder = start({"--assets", (root / "nowhere").string()}, true);
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(lineCount(noFolder.err), 1u) << noFolder.err;
    EXPECT_NE(noFolder.out.find("crash box: kart: the asset folder "), std::string::npos) << noFolder.out;
}

TEST_F(StartUpFailureTest, TheCommandLine) {
    const ChildRun help = runChild(kart, {"--help"}, root, root / "data", false);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: kart [--headless] [--frames N] [--size WxH] [--safe-area L,B,R,T] [--capture PATH] [--assets DIR]\n"
                                     "            [--seed N] [--room-server ws://HOST:PORT] [--room-token FILE] [--lockstep FD] [--help]\n"))
        << help.out;
    // The line break and two spaces before the flag and the space after it demand an entry of its
    // own in the option list; the usage line at the top does not satisfy this.
    for (const char* flag : {"--headless", "--frames N", "--size WxH", "--safe-area L,B,R,T", "--capture PATH", "--assets DIR", "--help"}) {
        EXPECT_NE(help.out.find("\n  " + std::string(flag) + " "), std::string::npos) << flag;
    }
    EXPECT_EQ(help.err, "");

    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // The number cases cover no digits, a value below the minimum, trailing text and a value
    // beyond 32 bits. In the last --safe-area case the left and right insets add up to 400 + 300 =
    // 700 pixels, more than the 640 of the width.
    const std::vector<Case> cases = {
        {{"--frames", "abc"}, "kart: --frames takes a whole number from 1, not \"abc\""},
        {{"--frames", "0"}, "kart: --frames takes a whole number from 1, not \"0\""},
        {{"--frames", "12x"}, "kart: --frames takes a whole number from 1, not \"12x\""},
        {{"--frames", "99999999999"}, "kart: --frames takes a whole number from 1, not \"99999999999\""},
        {{"--frames"}, "kart: --frames needs a value (kart --help lists the options)"},
        {{"--assets"}, "kart: --assets needs a value (kart --help lists the options)"},
        {{"--size", "640"}, "kart: --size takes WxH in whole pixels from 1, not \"640\""},
        {{"--size", "0x480"}, "kart: --size takes WxH in whole pixels from 1, not \"0x480\""},
        {{"--capture"}, "kart: --capture needs a value (kart --help lists the options)"},
        {{"--safe-area", "0,40,0"}, "--safe-area: expected four insets l,b,r,t in pixels, got \"0,40,0\""},
        {{"--safe-area", "0,-1,0,0"}, "--safe-area: expected four insets l,b,r,t in pixels, got \"0,-1,0,0\""},
        {{"--size", "640x360", "--safe-area", "400,0,300,0"}, "--safe-area: the insets \"400,0,300,0\" leave no screen"},
        {{"--fast"}, "kart: unknown argument --fast (kart --help lists the options)"},
    };
    for (const Case& c : cases) {
        // Runs the binary directly so that the arguments are exactly those of the case, without an
        // added --headless.
        const ChildRun run = runChild(kart, c.args, root, root / "data", false);
        EXPECT_EQ(run.status, 1) << c.line;
        EXPECT_EQ(run.err, "[error] " + c.line + "\n");
    }

    // Frames that run out before the start-up is done are a failure too, and say so.
    const ChildRun short_ = start({"--assets", (root / "assets").string(), "--frames", "1"});
    EXPECT_EQ(short_.status, 1);
    EXPECT_EQ(short_.err, "[error] kart: the start-up did not finish within 1 frame\n");
}

TEST_F(StartUpFailureTest, ACaptureSavesTheLastFrameAtTheScreensSizeOrFailsWithNoFile) {
    const fs::path shot = root / "shot.png";
    const ChildRun run = start({"--assets", (root / "assets").string(), "--size", "320x200", "--capture", shot.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string png = readFile(shot);
    // A PNG starts with an 8-byte signature, then the first chunk's 4-byte length and 4-byte type.
    // The width is at byte 16 and the height at byte 20, so 24 bytes are needed to read both.
    ASSERT_GE(png.size(), 24u);
    // Reads four bytes, highest first. The cast to uint8_t comes first because a signed char of
    // 0x80 or more would otherwise widen to a negative value and fill the upper bits. The bytes 00
    // 00 01 40 give 256 + 64 = 320.
    auto be = [&png](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) | (uint32_t(uint8_t(png[at + 2])) << 8) |
               uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be(16), 320u) << "IHDR width";
    EXPECT_EQ(be(20), 200u) << "IHDR height";

    // The parent folder is missing, so the picture cannot be written: the run must fail, name the
    // path and leave nothing there.
    const fs::path nowhere = root / "no-such-folder" / "shot.png";
    const ChildRun failed = start({"--assets", (root / "assets").string(), "--capture", nowhere.string()});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find(nowhere.string()), std::string::npos) << failed.err;
    EXPECT_FALSE(fs::exists(nowhere));
}

}  // namespace
}  // namespace app_tests
