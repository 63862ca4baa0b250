// Save points on the SQLite store when the disk fails: a full disk during a save point and a
// store that opens read-only. Nothing crashes, the errors are logged, the disk keeps the last
// save point whole, and nothing is lost once the fault clears.
#include "engine/storage/SqlitePreferenceStore.h"

#include "tests/engine/storage/StorageTestSupport.h"
#include "tests/server/ServerTestSupport.h"

#include <gtest/gtest.h>

namespace server_tests {
namespace {

using KorvaneHelper::JsonHelper;
using storage_test::FaultyVfs;
using storage_test::TempFolder;

class SqliteSavePointTest : public ServerTest {
protected:
    std::filesystem::path file() const { return m_folder.path() / "preferences.db"; }
    void useSqlite() { engine::PreferenceStore::setShared(std::make_unique<engine::SqlitePreferenceStore>(file())); }
    // The values of A and B as a fresh connection reads them from the file.
    std::pair<int32_t, int32_t> onDisk() const {
        engine::SqlitePreferenceStore reader(file());
        auto value = [&](const char* key) {
            const auto db = JsonHelper::fromJson<TestDB>(reader.getString(key));
            return db ? db->m_value : -1;
        };
        return {value("A"), value("B")};
    }
    void setBoth(TestServer* server, int32_t value) {
        server->getDB<TestDB>("A")->m_value = value;
        server->getDB<TestDB>("B")->m_value = value;
    }

    TempFolder m_folder;
    FaultyVfs m_vfs;
};

TEST_F(SqliteSavePointTest, AFullDiskDuringASavePointKeepsThePreviousOneAndTheNextWritesAll) {
    useSqlite();
    TestServer* server = makeServer();
    setBoth(server, 10);
    ASSERT_TRUE(server->saveUsedDBs());

    setBoth(server, 11);
    FaultyVfs::diskFull = true;
    clearLogs();
    EXPECT_FALSE(server->saveUsedDBs());
    EXPECT_FALSE(logsOf(engine::LogType::Error).empty());
    EXPECT_TRUE(server->peekDB("A")->isUsed());
    FaultyVfs::diskFull = false;
    EXPECT_EQ(onDisk(), std::make_pair(10, 10)) << "the previous save point, whole";

    server->getDB<TestDB>("B")->m_value = 12;
    engine::Runtime::instance().setApplicationPaused(true);
    EXPECT_EQ(onDisk(), std::make_pair(11, 12));
    EXPECT_FALSE(server->peekDB("A")->isUsed());
}

TEST_F(SqliteSavePointTest, AStoreThatOpensReadOnlyLoadsAndKeepsTheLastSavePoint) {
    useSqlite();
    TestServer* first = makeServer();
    setBoth(first, 20);
    ASSERT_TRUE(first->saveUsedDBs());
    engine::destroyImmediate(first->gameObject());
    engine::PreferenceStore::resetShared();

    FaultyVfs::readOnlyOpen = true;
    useSqlite();
    clearLogs();
    TestServer* server = makeServer();
    EXPECT_EQ(server->loadReport().outcome, LocalServer::eLoadOutcome::Loaded);
    EXPECT_EQ(server->getDB<TestDB>("A")->m_value, 20);
    setBoth(server, 21);
    EXPECT_FALSE(server->saveUsedDBs());
    engine::Runtime::instance().setApplicationPaused(true);
    EXPECT_FALSE(logsOf(engine::LogType::Error).empty());
    for (const auto& l : logs()) EXPECT_NE(l.type, engine::LogType::Exception) << l.text;
    engine::destroyImmediate(server->gameObject());
    engine::PreferenceStore::resetShared();

    FaultyVfs::readOnlyOpen = false;
    EXPECT_EQ(onDisk(), std::make_pair(20, 20));
}

TEST_F(SqliteSavePointTest, AFirstStartOnAReadOnlyStoreWritesItsDatabasesOnceTheStoreWorks) {
    // The file exists (an earlier run wrote an unrelated value) but opens read-only.
    {
        engine::SqlitePreferenceStore seed(file());
        seed.setInt("Bgm", 1);
        ASSERT_TRUE(seed.save());
    }
    FaultyVfs::readOnlyOpen = true;
    useSqlite();
    TestServer* server = makeServer();
    EXPECT_FALSE(server->loadReport().isWritten);
    EXPECT_TRUE(server->peekDB("A")->isUsed()) << "marked for the next save point";
    engine::destroyImmediate(server->gameObject());
    engine::PreferenceStore::resetShared();
    FaultyVfs::readOnlyOpen = false;

    useSqlite();
    TestServer* again = makeServer();
    EXPECT_EQ(again->loadReport().outcome, LocalServer::eLoadOutcome::Created);
    EXPECT_EQ(again->loadReport().created, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(again->loadReport().isWritten);
    EXPECT_EQ(onDisk(), std::make_pair(1, 1));
}

}  // namespace
}  // namespace server_tests
