// Save points survive a kill: a child process runs save points of rising generations on the
// SQLite store and reports each commit through a pipe; it is killed with SIGKILL at random
// moments, and every reload must see all nine databases at one generation, the last reported
// or the next (a commit whose report the kill cut off).
#include "engine/storage/SqlitePreferenceStore.h"

#include "tests/engine/storage/StorageTestSupport.h"
#include "tests/server/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace server_tests {
namespace {

using KorvaneHelper::JsonHelper;

constexpr int kRounds = 250;
const std::vector<std::string> kNames{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"};

class KillTest : public ServerTest {
protected:
    // The child: loads the nine databases, then commits generation after generation.
    [[noreturn]] void runChild(const std::filesystem::path& file, int reportFd) {
        engine::PreferenceStore::setShared(std::make_unique<engine::SqlitePreferenceStore>(file));
        TestServer* server = makeServer();
        int64_t generation = server->getDB<TestDB>("D0")->m_value;
        // What the start loaded, or created and committed, counts as reported too.
        if (write(reportFd, &generation, sizeof generation) != static_cast<ssize_t>(sizeof generation)) _exit(4);
        for (;;) {
            ++generation;
            for (const std::string& name : kNames) server->getDB<TestDB>(name)->m_value = static_cast<int32_t>(generation);
            if (!server->saveUsedDBs()) _exit(3);
            if (write(reportFd, &generation, sizeof generation) != static_cast<ssize_t>(sizeof generation)) _exit(4);
        }
    }
};

TEST_F(KillTest, EveryReloadSeesAllNineAtTheLastReportedGenerationOrTheNext) {
    TestServer::dbSetup.clear();
    for (const std::string& name : kNames) TestServer::dbSetup.emplace_back(name, true);
    engine::PreferenceStore::resetShared();
    storage_test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "preferences.db";
    std::mt19937 random(20261227);
    std::uniform_int_distribution<int> delayUs(0, 25000);

    int64_t lastReported = 0;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            runChild(file, fds[1]);
        }
        close(fds[1]);
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended by itself, status " << status;
        int64_t reported = 0;
        while (read(fds[0], &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported)) {
            ASSERT_GE(reported, lastReported);
            lastReported = reported;
        }
        close(fds[0]);

        engine::SqlitePreferenceStore reader(file);
        std::vector<int64_t> generations;
        int present = 0;
        for (const std::string& name : kNames) {
            if (!reader.hasKey(name)) continue;
            ++present;
            const auto db = JsonHelper::fromJson<TestDB>(reader.getString(name));
            ASSERT_TRUE(db) << "round " << round << ": " << name << " does not read";
            generations.push_back(db->m_value);
        }
        if (present == 0) {
            ASSERT_EQ(lastReported, 0) << "round " << round << ": the databases vanished";
            continue;
        }
        ASSERT_EQ(present, 9) << "round " << round;
        for (int64_t g : generations) ASSERT_EQ(g, generations.front()) << "round " << round << ": databases of mixed generations";
        ASSERT_TRUE(generations.front() == lastReported || generations.front() == lastReported + 1)
            << "round " << round << ": generation " << generations.front() << ", last reported " << lastReported;
        // A commit the child made but could not report is where the next child starts.
        lastReported = generations.front();
    }
    // Not vacuous: save points ran between the kills (how many depends on the disk's speed).
    EXPECT_GT(lastReported, 10);
}

}  // namespace
}  // namespace server_tests
