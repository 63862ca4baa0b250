// servertool from the shell: dump on a fresh save folder, check on a damaged one, and send
// with lines that cannot be sent (each an error line; the store file stays byte-identical).
#ifdef KART_SERVERTOOL

#include "engine/storage/SqlitePreferenceStore.h"

#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace server_tests {
namespace {

using storage_test::readBytes;
using storage_test::TempFolder;
using storage_test::writeBytes;

// One finished run of the tool. The status stays -1 unless the command ended by a normal exit.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class ServerToolTest : public ::testing::Test {
protected:
    // Runs the tool through the shell with its three streams redirected to files in m_scratch, so
    // they never land in the data folder under test. Without input, the tool reads an empty file
    // and not the terminal. The files are overwritten by the next run, so their text is copied
    // into the result.
    ToolRun run(const std::string& arguments, const std::string& input = "") {
        const auto in = m_scratch.path() / "in";
        const auto out = m_scratch.path() / "out";
        const auto err = m_scratch.path() / "err";
        writeBytes(in, input);
        // The paths are quoted but the arguments are not, so the shell splits "dump Item" into two
        // words.
        const std::string command = std::string("\"") + KART_SERVERTOOL + "\" --data \"" + m_data.path().string() + "\" " + arguments +
                                    " < \"" + in.string() + "\" > \"" + out.string() + "\" 2> \"" + err.string() + "\"";
        ToolRun result;
        const int raw = std::system(command.c_str());
        // The raw value is a wait status, not an exit code. An abnormal end gives -1, which cannot
        // pass for the 0 or 1 that the tests expect.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readBytes(out);
        result.err = readBytes(err);
        return result;
    }
    std::filesystem::path file() const { return m_data.path() / "preferences.db"; }
    // A final newline adds no empty element, so the size is the number of printed lines.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

    // Kept for the whole test: a second run finds what the first one left in the folder.
    TempFolder m_data;
    TempFolder m_scratch;
};

TEST_F(ServerToolTest, DumpOnAFreshFolderPrintsTheNineDatabases) {
    const ToolRun r = run("dump");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> dumped = lines(r.out);
    const std::vector<std::string> names{"User", "Car", "Campaign", "Item", "Race", "Shop", "CoolTime", "Mission", "DailyRace"};
    ASSERT_EQ(dumped.size(), names.size()) << r.out;
    for (size_t k = 0; k < names.size(); ++k) {
        // Searching backwards from position 0 can only match at the start, so a result of 0 means
        // "begins with". The names are compared by position, which fixes the order of the dump
        // too.
        EXPECT_EQ(dumped[k].rfind("{\"m_isUsed\":false,\"m_name\":\"" + names[k] + "\",", 0), 0u) << dumped[k];
    }
    // The shipped tables' first-start contents.
    EXPECT_NE(dumped[0].find("\"m_levelExp\":{\"level\":1,\"exp\":0}"), std::string::npos) << dumped[0];
    EXPECT_NE(dumped[2].find("\"m_chapters\":[{\"m_id\":1}]"), std::string::npos) << dumped[2];
    EXPECT_NE(dumped[3].find("\"m_items\":{\"m_items\":[{"), std::string::npos) << dumped[3];
    const ToolRun one = run("dump Item");
    EXPECT_EQ(one.status, 0);
    // A second process on the same folder must print exactly the fourth line of the full dump.
    EXPECT_EQ(one.out, dumped[3] + "\n");
    EXPECT_EQ(run("dump Nothing").status, 1);
}

TEST_F(ServerToolTest, UsageErrorsFailAndHelpSucceeds) {
    // run() already passes a complete --data, so the last case is a second one with its value
    // absent.
    for (const char* args : {"", "frobnicate", "check extra", "--data"}) EXPECT_EQ(run(args).status, 1) << args;
    const ToolRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("servertool [--data DIR] send"), std::string::npos) << help.out;
}

TEST_F(ServerToolTest, CheckOnADamagedFolderSaysItFellBackAndNamesTheDatabase) {
    // The first check fills the folder, so that the next step replaces a value in a working store.
    ASSERT_EQ(run("check").status, 0);
    {
        // The inner scope closes this connection before the tool opens the file.
        engine::SqlitePreferenceStore store(file());
        store.setString("Item", "damaged");
        ASSERT_TRUE(store.save());
    }
    const ToolRun r = run("check");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("fell back"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Item: does not decipher"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Item"), std::string::npos) << r.err;
    // The damage is reported once: the second check finds a sound store and exits with 0, while
    // the damaged text stays readable under "Item.bad".
    const ToolRun again = run("check");
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(again.out, "databases loaded\n");
    engine::SqlitePreferenceStore store(file());
    EXPECT_EQ(store.getString("Item.bad"), "damaged");
}

TEST_F(ServerToolTest, SendGivesOneErrorLinePerUnsendableLineAndChangesNothing) {
    // Creates the databases first, so the snapshot is not empty and no first-start write can show
    // up as a difference.
    ASSERT_EQ(run("check").status, 0);
    const std::string before = readBytes(file());
    ASSERT_FALSE(before.empty());
    const ToolRun r = run("send", "not json\n{\"protocol\": 99, \"request\": {}}\n{\"protocol\": 0, \"request\": [1]}\n"
                              "{\"protocol\": 5, \"request\": {}}\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.err), (std::vector<std::string>{"servertool: line 1: not JSON", "servertool: line 2: unknown protocol id 99",
                                                      "servertool: line 3: the request of protocol 0 (Login) is not an object"}));
    // Protocol 5 is known but has no handler, which is reported on the output and not as an error.
    // It also shows that the three bad lines before it did not stop the run.
    EXPECT_EQ(r.out, "{\"protocol\":5,\"notBuilt\":\"ProtocolGetCustomInfo\"}\n");
    EXPECT_EQ(readBytes(file()), before) << "the store is byte-identical";
}

}  // namespace
}  // namespace server_tests

#endif
