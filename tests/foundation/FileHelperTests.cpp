/*
 * Checks file reading, writing, listing and path building against a real temporary folder. Raw
 * byte helpers prepare and inspect the files, so the code under test is not used to check itself.
 * Most failures show up twice, as an empty result and as an exception entry in the log, so tests
 * clear the log between two expected failures. The data folders and environment variables belong
 * to the whole process: the fixture resets the folders after each test, and a scope guard puts the
 * variables back.
 */
#include "foundation/Fields.h"
#include "foundation/FileHelper.h"

#include "engine/storage/AppFolders.h"

#include "tests/foundation/FoundationTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

namespace fs = std::filesystem;
using engine::LogType;
using KorvaneHelper::FileHelper;

// A small record for the JSON tests. The order of names in KH_FIELDS is the order in the written
// text, and the comparison takes the floats exactly, so a round trip must not lose a digit.
struct GhostRecord {
    int32_t m_track = 0;
    std::vector<float> m_times;
    KH_FIELDS(GhostRecord, m_track, m_times)
    friend bool operator==(const GhostRecord&, const GhostRecord&) = default;
};

// Every test gets a fresh, empty folder of its own, removed afterwards.
class FileHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "kart-filehelper-XXXXXX").string();
        // mkdtemp replaces the six X in place and creates the folder, so it needs a writable
        // buffer, which afterwards holds the real name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        // The error code keeps a failed cleanup from throwing out of TearDown, so the resets below
        // still run.
        std::error_code ec;
        fs::remove_all(m_folder, ec);
        // Set folders outlive the test, and the next one would otherwise work in a folder that has
        // just been deleted.
        FileHelper::resetDataFolders();
        FoundationTest::TearDown();
    }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    // Binary mode keeps line ends and byte-order marks as given. The stream closes on return, so
    // the bytes are on disk before the caller reads them.
    void writeBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream file(m_folder / name, std::ios::binary);
        file << bytes;
    }
    // A file that cannot be opened also reads as an empty string, so this alone does not tell an
    // empty file from a missing one.
    std::string readBytes(const std::string& name) const {
        std::ifstream file(m_folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // Looks at everything logged since the last clearLogs(), so a second expected failure in one
    // test needs a clear before it.
    bool loggedException() const { return !logsOf(LogType::Exception).empty(); }

    // A folder lists its files in no fixed order, so names are sorted before they are compared.
    static std::vector<std::string> sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
};

TEST_F(FileHelperTest, GetFilesListsTheFolderByNameLeavingOutTheGivenExtensions) {
    writeBytes("alpha.txt", "a");
    writeBytes("beta.json", "b");
    writeBytes("gamma.tbl.bytes", "c");
    // A folder with a file's extension, and a file inside it: neither name may appear, so the
    // listing takes files only and does not go down into folders.
    fs::create_directory(m_folder / "sub.json");
    writeBytes("sub.json/inner.txt", "d");

    struct Case {
        const char* name;
        bool withoutExtension;
        std::set<std::string> except;
        std::vector<std::string> expected;
    };
    // Only the last extension is looked at and cut off: gamma.tbl.bytes counts as .bytes and
    // becomes gamma.tbl. The entries to leave out need their dot and the same letter case.
    const Case cases[] = {
        {"all names", false, {}, {"alpha.txt", "beta.json", "gamma.tbl.bytes"}},
        {"without extensions", true, {}, {"alpha", "beta", "gamma.tbl"}},
        {"one extension left out", true, {".json"}, {"alpha", "gamma.tbl"}},
        {"the last extension counts", false, {".bytes", ".txt"}, {"beta.json"}},
        {"an extension without its dot leaves out nothing", true, {"json"}, {"alpha", "beta", "gamma.tbl"}},
        {"extensions are compared exactly", true, {".JSON"}, {"alpha", "beta", "gamma.tbl"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sorted(FileHelper::getFiles(m_folder.string(), c.withoutExtension, c.except)), c.expected) << c.name;
    }
    EXPECT_FALSE(loggedException());
}

TEST_F(FileHelperTest, GetFilesOfAMissingFolderLogsAndGivesNoNames) {
    EXPECT_TRUE(FileHelper::getFiles(path("missing"), false).empty());
    EXPECT_TRUE(loggedException());
}

TEST_F(FileHelperTest, ReadStreamDropsALeadingByteOrderMarkOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"with a byte-order mark", "\xEF\xBB\xBF{\"m_track\":3}", "{\"m_track\":3}"},
        {"without one", "line 1\r\nline 2\n", "line 1\r\nline 2\n"},
        {"a mark later in the text stays", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"only the first mark goes", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"an empty file", "", ""},
        {"UTF-8 beyond ASCII", "\xE8\xBB\x8A", "\xE8\xBB\x8A"},
    };
    for (const Case& c : cases) {
        writeBytes("file.txt", c.bytes);
        // Compared as an optional, so an empty file must give an empty text and not the missing
        // value that stands for a failed read.
        EXPECT_EQ(FileHelper::readStream(path("file.txt")), std::optional<std::string>(c.text)) << c.name;
    }
    EXPECT_FALSE(loggedException());
}

TEST_F(FileHelperTest, ReadStreamOfAMissingFileLogsTheExceptionAndGivesNone) {
    EXPECT_FALSE(FileHelper::readStream(path("missing.txt")).has_value());
    EXPECT_TRUE(loggedException());
    // The error line has to name the file, so the log tells which one could not be read.
    const std::vector<std::string> errors = logsOf(LogType::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("missing.txt"), std::string::npos) << errors.front();

    clearLogs();
    EXPECT_FALSE(FileHelper::readJson<GhostRecord>(path("missing.json")).has_value());
    EXPECT_TRUE(loggedException());

    clearLogs();
    // On Linux a folder can be opened for reading and fails only when it is read, so checking the
    // open alone would not catch this.
    EXPECT_FALSE(FileHelper::readStream(m_folder.string()).has_value());  // a folder is no text file
    EXPECT_TRUE(loggedException());
}

TEST_F(FileHelperTest, WriteStreamCreatesOrOverwritesWithoutAByteOrderMark) {
    FileHelper::writeStream(path("out.txt"), "first, longer text \xE8\xBB\x8A");
    EXPECT_EQ(readBytes("out.txt"), "first, longer text \xE8\xBB\x8A");
    // The second text is shorter than the first, so any old bytes left at the end would show.
    FileHelper::writeStream(path("out.txt"), "second");
    EXPECT_EQ(readBytes("out.txt"), "second");
    EXPECT_TRUE(logs().empty());
}

TEST_F(FileHelperTest, WriteStreamIntoAMissingFolderLogsTheException) {
    FileHelper::writeStream(path("no/such/folder.txt"), "text");
    EXPECT_TRUE(loggedException());
    // Writing does not create parent folders, not even the first one of the path.
    EXPECT_FALSE(fs::exists(m_folder / "no"));
}

TEST_F(FileHelperTest, EmptyArgumentsAreAsserted) {
    FileHelper::writeStream(path("empty.txt"), "");
    EXPECT_TRUE(logged(LogType::Error, "data is null or empty"));
    EXPECT_EQ(readBytes("empty.txt"), "");  // the assertion reports; the write goes on

    // The assertion only reports, and the call still gives a usable result: the other part alone.
    EXPECT_EQ(FileHelper::combine("", "b"), "b");
    EXPECT_TRUE(logged(LogType::Error, "path1 is null or empty"));
    // The result is left aside here and in the calls below; only the logged name of the empty
    // argument counts.
    FileHelper::combine("a", "");
    EXPECT_TRUE(logged(LogType::Error, "path2 is null or empty"));
    FileHelper::makeDataPath("");
    EXPECT_TRUE(logged(LogType::Error, "filename is null or empty"));
    FileHelper::readStream("");
    EXPECT_TRUE(logged(LogType::Error, "path is null or empty"));
}

TEST_F(FileHelperTest, JsonFilesRoundTrip) {
    // 61.5 has an exact binary form and 0.1 has not. The latter must be written as 0.1 and not
    // with the extra digits of its stored value, and still read back as the same float.
    const GhostRecord ghost{7, {61.5f, 0.1f}};
    FileHelper::writeJson(path("ghost.json"), ghost, false);
    EXPECT_EQ(readBytes("ghost.json"), R"({"m_track":7,"m_times":[61.5,0.1]})");
    EXPECT_EQ(FileHelper::readJson<GhostRecord>(path("ghost.json")), ghost);

    // The indented form differs only in white space and reads back to the same record.
    FileHelper::writeJson(path("pretty.json"), ghost, true);
    EXPECT_NE(readBytes("pretty.json").find('\n'), std::string::npos);
    EXPECT_EQ(FileHelper::readJson<GhostRecord>(path("pretty.json")), ghost);
}

TEST_F(FileHelperTest, PathsInTheAppsFolders) {
    const std::string save = (m_folder / "save" / "kart").string();
    // Has to come before the table, because its paths are built while the table is filled.
    FileHelper::setDataFolders("data", save);
    struct Case {
        std::string actual;
        std::string expected;
    };
    // An absolute second part replaces the first, as it does with the / operator of
    // std::filesystem. The project path goes up from the data folder with .. and is not shortened.
    const Case cases[] = {
        {FileHelper::combine("a", "b.txt"), "a/b.txt"},
        {FileHelper::combine("a/", "b.txt"), "a/b.txt"},
        {FileHelper::combine("a", "sub/b.txt"), "a/sub/b.txt"},
        {FileHelper::combine("a", "/abs/b.txt"), "/abs/b.txt"},
        {FileHelper::makeDataPath("Table/CarTable"), "data/Table/CarTable"},
        {FileHelper::makeProjectPath("tools.cfg"), "data/../tools.cfg"},
        {FileHelper::makePersistentDataPath("ghost.json"), save + "/ghost.json"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
    // Folders given with a slash at the end must not lead to a double slash in the paths.
    FileHelper::setDataFolders("data/", save + "/");
    EXPECT_EQ(FileHelper::makeProjectPath("tools.cfg"), "data/../tools.cfg");
    EXPECT_EQ(FileHelper::makePersistentDataPath("ghost.json"), save + "/ghost.json");
    EXPECT_TRUE(logs().empty());
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value removes the variable for the scope. The old value is copied at once, because
    // the pointer from getenv may not survive the change that follows.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed again, which is not the same as setting
        // it to an empty text.
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST_F(FileHelperTest, TheFoldersAreTheAppsFolders) {
    // The defaults are the app's: the asset folder, and the persistent folder by the
    // base-directory rules, made when asked for.
    const std::string home = (m_folder / "home").string();
    // Declared outside the inner scopes, so it holds for both blocks and neither can reach the
    // real home folder.
    ScopedEnv homeEnv("HOME", home.c_str());
    {
        const std::string xdgData = (m_folder / "xdg").string();
        ScopedEnv xdg("XDG_DATA_HOME", xdgData.c_str());
        // The reset follows the change of the variable, so the default folder is worked out from
        // the new value.
        FileHelper::resetDataFolders();
        EXPECT_EQ(FileHelper::dataFolder(), engine::AppFolders::assetFolder().string());
        EXPECT_EQ(fs::path(FileHelper::dataFolder()).filename(), "assets");
        EXPECT_EQ(FileHelper::persistentDataFolder(), xdgData + "/kart");
        EXPECT_TRUE(fs::is_directory(xdgData + "/kart"));
    }
    {
        // A relative XDG_DATA_HOME is not valid and is passed over.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
        FileHelper::resetDataFolders();
        EXPECT_EQ(FileHelper::persistentDataFolder(), home + "/.local/share/kart");
    }

    // Folders set here are the ones the rest of the app uses, the preference store included.
    const std::string save = (m_folder / "save").string();
    FileHelper::setDataFolders((m_folder / "data").string(), save);
    // The folder is set through one class and read through another, which shows that both share a
    // single setting.
    EXPECT_EQ(engine::AppFolders::assetFolder(), m_folder / "data");
    EXPECT_EQ(engine::AppFolders::preferencesFile().parent_path(), fs::path(save));
    EXPECT_EQ(FileHelper::makePersistentDataPath("ghost.json"), save + "/ghost.json");
    EXPECT_TRUE(logs().empty());
}

}  // namespace
}  // namespace foundation_tests
