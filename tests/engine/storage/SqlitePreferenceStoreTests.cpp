// The SQLite store: values of every kind across a reopen, hostile keys, the journal, and what
// it does with files it cannot write or cannot read.
#include "engine/storage/SqlitePreferenceStore.h"
#include "tests/engine/storage/StorageTestSupport.h"
#include "tests/support/EngineTest.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace engine;
using storage_test::FaultyVfs;
using storage_test::TempFolder;

namespace {

// Tests SqlitePreferenceStore on real files in a temporary folder. The usual path is to open a
// store, change and save values, let it close at the end of a block, then open another to see what
// the file holds. Faults come from FaultyVfs, from file permissions changed inside inChild(), and
// from files damaged directly or edited through a second SQLite connection. Code inside inChild()
// records failures with check() in m_failures, and their text is judged once the body has
// returned. The logs show which fault the store recognized.
class SqliteStoreTest : public testing_support::EngineTest {
protected:
    std::filesystem::path file() const { return m_folder.path() / "preferences.db"; }
    // Each call makes a separate store on the same file. To test a reopen, the earlier store has
    // to be destroyed first.
    std::unique_ptr<SqlitePreferenceStore> open() { return std::make_unique<SqlitePreferenceStore>(file()); }
    bool loggedContaining(LogType type, const std::string& part) const {
        for (const auto& l : logs()) {
            if (l.type == type && l.text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Gives the matches rather than a yes or no, so that a test can demand that an error was
    // logged exactly once.
    std::vector<std::string> errorsContaining(const std::string& part) const {
        std::vector<std::string> found;
        for (const auto& e : logsOf(LogType::Error)) {
            if (e.find(part) != std::string::npos) found.push_back(e);
        }
        return found;
    }
    // Added to the text of a check(), so a failure inside inChild() also shows what the store had
    // logged up to then.
    std::string errorList() const {
        std::string out;
        for (const auto& e : logsOf(LogType::Error)) out += "\n  " + e;
        return out.empty() ? " (none)" : out;
    }
    // Runs `body` where file permissions apply (see runWithFilePermissions); `check` records
    // what failed there.
    void inChild(const std::function<void()>& body) {
        // Only the returned text is judged below, and it is empty when every check passed. The
        // body therefore has to report through check(), not through other state it changes.
        m_failures.clear();
        const std::string result = storage_test::runWithFilePermissions(m_folder.path(), [&] {
            body();
            return m_failures;
        });
        // rfind() with position 0 tests whether the text starts with "skip:". GTEST_SKIP() returns
        // from this function only, so a test should have nothing after its inChild() call.
        if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
        EXPECT_EQ(result, "");
    }
    // Does not stop the body: later steps still run, and one run lists every check that failed.
    void check(bool ok, const std::string& what) {
        if (!ok) m_failures += what + "\n";
    }
    // Saves "a" = 1 into file().
    void saveFirstValue() {
        auto store = open();
        store->setInt("a", 1);
        check(store->save(), "the first save" + errorList());
    }
    // A connection that can only read the file gives the -shm file it makes the file's
    // read-only permissions; that file stays behind when the connection closes.
    std::filesystem::path leaveReadOnlySharedMemory() {
        ::chmod(file().c_str(), 0444);
        sqlite3* db = nullptr;
        sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // Opening a connection does not read the file yet. This query does, and it is what makes
        // SQLite create the -shm file.
        sqlite3_exec(db, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::chmod(file().c_str(), 0644);
        const std::filesystem::path shm = file().string() + "-shm";
        // access() lets root write whatever the mode bits say, so this holds only where file
        // permissions apply.
        check(std::filesystem::exists(shm) && ::access(shm.c_str(), W_OK) != 0, "precondition: a read-only -shm file");
        return shm;
    }

    TempFolder m_folder;
    std::string m_failures;
};

// A second connection, as another program would hold one.
class OtherConnection {
public:
    explicit OtherConnection(const std::filesystem::path& file) { sqlite3_open(file.string().c_str(), &m_db); }
    ~OtherConnection() { sqlite3_close(m_db); }
    // Gives back SQLite's result code and logs nothing, so a test can assert on it.
    int exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // Reads the first column of the first row. An SQL error, an empty result and a NULL all give
    // an empty string, so the callers compare with text that is not empty.
    std::string text(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            // The text belongs to the statement, so it is copied before sqlite3_finalize() frees
            // it.
            if (const unsigned char* t = sqlite3_column_text(stmt, 0)) out = reinterpret_cast<const char*>(t);
        }
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

struct ValueCase {
    const char* name;
    PreferenceValue value;
};

// Prints the name only; otherwise a failure of StringLarge could put 200000 characters into the
// output.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class SqliteValueTest : public SqliteStoreTest, public ::testing::WithParamInterface<ValueCase> {};

// Plain == is wrong for floats here in two ways: a NaN that came back correctly would count as
// different, and -0.0 that came back as 0.0 would count as equal.
bool sameValue(const PreferenceValue& a, const PreferenceValue& b) {
    // The kinds have to match first; otherwise std::get<1>(b) below could throw.
    if (a.index() != b.index()) return false;
    if (a.index() == 1) {
        const float x = std::get<1>(a);
        const float y = std::get<1>(b);
        // Any NaN matches any other; its exact bits are not compared.
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
        return x == y && std::signbit(x) == std::signbit(y);
    }
    return a == b;
}

TEST_P(SqliteValueTest, ValueSurvivesAReopenWithItsKind) {
    const PreferenceValue& value = GetParam().value;
    {
        auto store = open();
        switch (value.index()) {
            case 0: store->setInt("key", std::get<0>(value)); break;
            case 1: store->setFloat("key", std::get<1>(value)); break;
            default: store->setString("key", std::get<2>(value)); break;
        }
        ASSERT_TRUE(store->save());
    }
    auto store = open();
    // Checked before the getters, so a value that came back as another kind stops the test here.
    ASSERT_EQ(store->kindOf("key"), preferenceKindOf(value));
    PreferenceValue back;
    switch (value.index()) {
        // None of the cases has the value 12345, so a getter that falls back to its default cannot
        // pass for a stored value.
        case 0: back = store->getInt("key", 12345); break;
        case 1: back = store->getFloat("key", 12345.0f); break;
        default: back = store->getString("key", "<default>"); break;
    }
    EXPECT_TRUE(sameValue(back, value));
    EXPECT_TRUE(logsOf(LogType::Error).empty());
}

// The cases sit at the edges of each kind. FloatWhole would show a 3.0 that came back as an
// integer. The zero-byte string needs its length of 3, since std::string("a\0b") would stop after
// "a". GoogleTest uses the case names in test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SqliteValueTest,
    ::testing::Values(ValueCase{"IntZero", int32_t{0}}, ValueCase{"IntMin", std::numeric_limits<int32_t>::min()},
                      ValueCase{"IntMax", std::numeric_limits<int32_t>::max()}, ValueCase{"IntMinusOne", int32_t{-1}},
                      ValueCase{"FloatTenth", 0.1f}, ValueCase{"FloatNegativeZero", -0.0f},
                      ValueCase{"FloatSmallestDenormal", std::numeric_limits<float>::denorm_min()},
                      ValueCase{"FloatMax", std::numeric_limits<float>::max()},
                      ValueCase{"FloatInfinity", std::numeric_limits<float>::infinity()},
                      ValueCase{"FloatMinusInfinity", -std::numeric_limits<float>::infinity()},
                      ValueCase{"FloatNaN", std::numeric_limits<float>::quiet_NaN()},
                      ValueCase{"FloatWhole", 3.0f},
                      ValueCase{"StringEmpty", std::string()}, ValueCase{"StringUtf8", std::string("k\xc3\xa4rt \xe2\x9c\x93")},
                      ValueCase{"StringWithZeroByte", std::string("a\0b", 3)},
                      ValueCase{"StringLarge", std::string(200000, 'x')},
                      ValueCase{"StringJson", std::string("{\"x\":1,\"y\":2,\"z\":3}")}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Besides the keys with SQL in them, "%" and "_" would match other keys in a LIKE pattern, and
// "Key" and "key" would become one if case were ignored.
TEST_F(SqliteStoreTest, HostileKeysAndValuesAreStoredAsTheyAre) {
    const std::vector<std::string> keys = {
        "'; DROP TABLE prefs; --",
        "\" OR 1=1 --",
        "x'); DELETE FROM prefs; --",
        "?1",
        "%",
        "_",
        "",
        std::string("nul\0inside", 10),
        "Key",
        "key",
    };
    {
        auto store = open();
        // The value contains its key, so a value stored under the wrong key would be noticed.
        for (const auto& k : keys) store->setString(k, k + "'); DROP TABLE prefs; --");
        store->setInt("plain", 1);
        ASSERT_TRUE(store->save());
        // A delete by a hostile key removes that key only.
        store->deleteKey("'; DROP TABLE prefs; --");
        // As a LIKE pattern this would match every key, and the delete would empty the table.
        store->deleteKey("%");
        ASSERT_TRUE(store->save());
    }
    auto store = open();
    EXPECT_EQ(store->getInt("plain", 0), 1);
    for (const auto& k : keys) {
        if (k == "%" || k == "'; DROP TABLE prefs; --") {
            EXPECT_FALSE(store->hasKey(k));
            continue;
        }
        EXPECT_EQ(store->getString(k, "<absent>"), k + "'); DROP TABLE prefs; --") << k;
    }
    OtherConnection other(file());
    // Ten keys and "plain" make 11 rows; the two deletes leave 9, which is keys.size() - 1.
    EXPECT_EQ(other.text("SELECT count(*) FROM prefs"), std::to_string(keys.size() - 1));
}

TEST_F(SqliteStoreTest, UsesAWriteAheadJournal) {
    auto store = open();
    store->setInt("a", 1);
    ASSERT_TRUE(store->save());
    OtherConnection other(file());
    // The WAL mode is recorded in the database file, so a second connection reports it without
    // having set it.
    EXPECT_EQ(other.text("PRAGMA journal_mode"), "wal");
    // The other program sees the committed value.
    EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = 'a'"), "1");
}

TEST_F(SqliteStoreTest, ALockedDatabaseFailsTheSaveAndKeepsWhatWasCommitted) {
    auto store = open();
    store->setInt("a", 1);
    ASSERT_TRUE(store->save());

    OtherConnection other(file());
    // Takes the write lock at once, without writing anything. In WAL mode reading stays possible,
    // so only the store's save is held up.
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    store->setInt("a", 2);
    EXPECT_FALSE(store->save());
    EXPECT_TRUE(loggedContaining(LogType::Error, "database is locked"));
    EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = 'a'"), "1");

    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
    // The value is not set again: the failed save kept a = 2 pending, and this one writes it.
    EXPECT_TRUE(store->save());
    EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = 'a'"), "2");
}

TEST_F(SqliteStoreTest, AFullDiskFailsTheSaveAndTheFileKeepsItsValues) {
    // Declared before the stores, so it is in place when they open the file and is destroyed after
    // them.
    FaultyVfs vfs;
    {
        auto store = open();
        for (int i = 0; i < 50; ++i) store->setString("k" + std::to_string(i), std::string(500, 'a'));
        ASSERT_TRUE(store->save());
        FaultyVfs::diskFull = true;
        // Overwrites, a delete-all and a new key are all pending when the disk is full. A save
        // applied in part would show below as 'b' texts, missing keys or "new".
        for (int i = 0; i < 50; ++i) store->setString("k" + std::to_string(i), std::string(500, 'b'));
        store->deleteAll();
        store->setInt("new", 1);
        EXPECT_FALSE(store->save());
        EXPECT_TRUE(loggedContaining(LogType::Error, "Preferences: cannot save to"));
        // Turned off before the store closes and the next one opens, so the fault is limited to
        // the save above.
        FaultyVfs::diskFull = false;
    }
    auto store = open();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(store->getString("k" + std::to_string(i)), std::string(500, 'a'));
    EXPECT_FALSE(store->hasKey("new"));
}

TEST_F(SqliteStoreTest, AReadOnlyFileIsReadAndItsSavesAreReported) {
    FaultyVfs vfs;
    {
        auto store = open();
        store->setInt("a", 1);
        ASSERT_TRUE(store->save());
    }
    // Set while no store is open, because it acts on how the file is opened.
    FaultyVfs::readOnlyOpen = true;
    {
        auto store = open();
        EXPECT_EQ(store->getInt("a", 0), 1);
        EXPECT_FALSE(store->isWritable());
        EXPECT_TRUE(loggedContaining(LogType::Error, "can only be read"));
        store->setInt("a", 2);
        // Opening has already logged an error, so the logs are cleared to make sure the next match
        // comes from the save.
        clearLogs();
        EXPECT_FALSE(store->save());
        EXPECT_TRUE(loggedContaining(LogType::Error, "Preferences: cannot save to"));
    }
    FaultyVfs::readOnlyOpen = false;
    auto store = open();
    EXPECT_EQ(store->getInt("a", 0), 1);
}

TEST_F(SqliteStoreTest, AReadOnlyFolderIsReadAndItsSavesFailUntilItIsWritableAgain) {
    // A folder name with the characters a SQLite file name URI gives a meaning to.
    const std::filesystem::path folder = m_folder.path() / "saves ?a=1#x %41 &";
    std::filesystem::create_directory(folder);
    // Put into a URI unescaped, '?' would start the parameters, '#' would start the fragment and
    // "%41" would turn into "A", so SQLite would look for a different file.
    const std::filesystem::path db = folder / "preferences.db";
    const auto openAt = [&] { return std::make_unique<SqlitePreferenceStore>(db); };
    inChild([&] {
        {
            auto store = openAt();
            store->setInt("a", 1);
            store->setString("name", "kart");
            check(store->save(), "the first save" + errorList());
        }
        // Mode 0555 lets files in the folder be read but none be created or removed. The database
        // file itself keeps its permissions; what SQLite lacks is room for the -wal and -shm files
        // beside it.
        check(::chmod(folder.c_str(), 0555) == 0, "chmod");
        clearLogs();
        auto store = openAt();
        check(store->getInt("a", 0) == 1 && store->getString("name") == "kart", "the saved values are read");
        check(!store->isWritable(), "isWritable() is false");
        check(logsOf(LogType::Error).size() == 1 &&
                  errorsContaining(db.string() + " can only be read (the folder " + folder.string() + " is not writable)").size() == 1,
              "one error says the folder is not writable:" + errorList());

        store->setInt("a", 2);
        clearLogs();
        check(!store->save(), "a save fails");
        check(logsOf(LogType::Error).size() == 1 && errorsContaining("cannot save to").size() == 1 &&
                  errorsContaining("is not writable").size() == 1,
              "the failed save is reported once:" + errorList());
        check(store->getInt("a", 0) == 2 && store->hasUnsavedChanges(), "the change stays unsaved in the store");
        // The distance from a directory iterator to the end iterator is the number of entries. One
        // entry means that no journal or temporary file was left behind.
        check(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()) == 1,
              "nothing but the database is in the folder");

        check(::chmod(folder.c_str(), 0755) == 0, "chmod back");
        clearLogs();
        // The same store recovers without being reopened, and it writes the a = 2 that the failed
        // save left pending.
        check(store->save(), "the next save once the folder is writable" + errorList());
        check(store->isWritable(), "isWritable() once saved");
        // Closed before the next open; assigning directly would open the second store while the
        // first still had the file.
        store.reset();
        store = openAt();
        check(store->getInt("a", 0) == 2 && store->getString("name") == "kart", "the reopened store has the saved change");
        check(store->isWritable() && logsOf(LogType::Error).empty(), "the reopened store is writable:" + errorList());
    });
}

TEST_F(SqliteStoreTest, AReadOnlyFileIsReadAndSavesWorkOnceItIsWritableAgain) {
    inChild([&] {
        saveFirstValue();
        // The reverse of a read-only folder: files can be created beside the database, but the
        // database itself cannot be written.
        check(::chmod(file().c_str(), 0444) == 0, "chmod");
        clearLogs();
        {
            auto store = open();
            check(store->getInt("a", 0) == 1, "the saved value is read");
            check(!store->isWritable(), "isWritable() is false");
            check(logsOf(LogType::Error).size() == 1 && errorsContaining(file().string() + " can only be read (the file is read-only)").size() == 1,
                  "one error says the file is read-only:" + errorList());
            store->setInt("a", 2);
            check(!store->save(), "a save fails");
        }
        // The folder is writable, so the store could have replaced the file. A file that is merely
        // read-only must not be treated like a damaged one.
        check(storage_test::readBytes(file()).size() > 0, "the file is still there");
        check(::chmod(file().c_str(), 0644) == 0, "chmod back");
        clearLogs();
        {
            auto store = open();
            check(store->isWritable() && logsOf(LogType::Error).empty(), "writable again:" + errorList());
            // The earlier a = 2 was never saved and went with its store, so a new value is set
            // here.
            store->setInt("a", 3);
            check(store->save(), "a save once the file is writable" + errorList());
        }
        auto store = open();
        check(store->getInt("a", 0) == 3, "the saved value after reopening");
    });
}

TEST_F(SqliteStoreTest, AnUnwritableSharedMemoryFileLeftBehindDoesNotFailSaves) {
    inChild([&] {
        saveFirstValue();
        {
            // A newer value that only the -wal file holds: it must survive the -shm file's removal.
            sqlite3* db = nullptr;
            sqlite3_open(file().c_str(), &db);
            // The last connection to close normally copies the -wal file into the database and
            // deletes it. This option turns that off, so the 5 stays in the -wal file alone.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_exec(db, "UPDATE prefs SET value = 5 WHERE key = 'a'", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            // Removed so that the read-only connection below has to make a new one with the
            // read-only mode. No value is lost, because SQLite can rebuild the -shm file from the
            // -wal file.
            std::filesystem::remove(file().string() + "-shm");
            check(std::filesystem::file_size(file().string() + "-wal") > 0, "precondition: the -wal file holds the value");
        }
        leaveReadOnlySharedMemory();
        clearLogs();
        {
            auto store = open();
            check(store->isWritable(), "isWritable()");
            // The database file still holds 1, so a 5 shows that the -wal file was kept and read.
            check(store->getInt("a", 0) == 5, "the value the -wal file holds is read");
            store->setInt("a", 2);
            check(store->save(), "a save" + errorList());
            check(logsOf(LogType::Error).empty(), "no error:" + errorList());
        }
        auto store = open();
        check(store->getInt("a", 0) == 2, "the saved value after reopening");
    });
}

TEST_F(SqliteStoreTest, AnUnwritableSharedMemoryFileInUseIsLeftAlone) {
    inChild([&] {
        saveFirstValue();
        const std::filesystem::path shm = leaveReadOnlySharedMemory();
        // Another program reads the database through that -shm file.
        OtherConnection other(file());
        // It is the query, not opening the connection, that makes the other program take hold of
        // the -shm file, so it has to run before the store opens.
        check(other.text("SELECT value FROM prefs WHERE key = 'a'") == "1", "the other program reads");
        clearLogs();
        auto store = open();
        // Programs using the database coordinate their locks through this file. If it were removed
        // and made again, the two would hold different files and no longer see each other's locks.
        check(std::filesystem::exists(shm), "the -shm file is still there");
        check(store->getInt("a", 0) == 1, "the saved value is read");
        check(!store->isWritable(), "isWritable() is false");
        check(errorsContaining("can only be read (its -shm file is read-only and in use by another program)").size() == 1 &&
                  logsOf(LogType::Error).size() == 1,
              "one error:" + errorList());
        check(other.text("SELECT value FROM prefs WHERE key = 'a'") == "1", "the other program still reads");
    });
}

TEST_F(SqliteStoreTest, AFolderThatCannotHoldTheFileGivesAStoreWhoseSavesFail) {
    // A plain file stands where the folder should be.
    storage_test::writeBytes(m_folder.path() / "blocker", "x");
    // A folder cannot be made below a plain file even by root, so this test needs no inChild().
    SqlitePreferenceStore store(m_folder.path() / "blocker" / "preferences.db");
    EXPECT_TRUE(loggedContaining(LogType::Error, "Preferences: cannot open"));
    store.setInt("a", 1);
    // Without a database the store still keeps values in memory; only saving fails.
    EXPECT_EQ(store.getInt("a", 0), 1);
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(loggedContaining(LogType::Error, "the database is not open"));
}

TEST_F(SqliteStoreTest, AForeignFileIsMovedAsideNotDeleted) {
    // A SQLite file begins with a fixed header. This text does not, so SQLite refuses it as not
    // being a database.
    const std::string garbage(4096, '\x5a');
    storage_test::writeBytes(file(), "This is not a database. " + garbage);
    // An earlier damaged file that was moved aside is never overwritten.
    const std::filesystem::path earlier = m_folder.path() / "preferences.db.corrupt-1";
    // Takes the first number, so the foreign file has to go to the next free one, corrupt-2.
    storage_test::writeBytes(earlier, "earlier");
    {
        auto store = open();
        EXPECT_TRUE(loggedContaining(LogType::Error, "moved it aside to " + (m_folder.path() / "preferences.db.corrupt-2").string()));
        EXPECT_FALSE(store->hasKey("a"));
        store->setInt("a", 1);
        EXPECT_TRUE(store->save());
    }
    // The whole content is compared, to show that the file was moved and not rewritten on the way.
    EXPECT_EQ(storage_test::readBytes(m_folder.path() / "preferences.db.corrupt-2"), "This is not a database. " + garbage);
    EXPECT_EQ(storage_test::readBytes(earlier), "earlier");

    clearLogs();
    auto store = open();
    EXPECT_EQ(store->getInt("a", 0), 1);
    // No error at the second opening: the new file is a sound database and the foreign one is
    // dealt with only once.
    EXPECT_TRUE(logsOf(LogType::Error).empty());
}

// Saves 400 values, then overwrites a stretch in the middle of the file: some pages are lost.
void writeDamagedDatabase(const std::filesystem::path& file) {
    {
        SqlitePreferenceStore store(file);
        for (int i = 0; i < 400; ++i) store.setString("key" + std::to_string(1000 + i), "value" + std::to_string(i) + std::string(200, '.'));
        ASSERT_TRUE(store.save());
    }
    // Read only after the block above has closed the store, since closing normally moves what the
    // -wal file holds into the database file.
    std::string bytes = storage_test::readBytes(file);
    // Keeps the damaged stretch inside the file: at 40000 bytes it would run from 20000 to 29000.
    // ASSERT_GT returns from this function, which therefore has to return void.
    ASSERT_GT(bytes.size(), 40000u);
    // The start of the file stays whole, so it still has its SQLite header and is found to be
    // damaged rather than foreign.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 9000; ++i) bytes[i] = static_cast<char>(0xA5);
    storage_test::writeBytes(file, bytes);
}

TEST_F(SqliteStoreTest, ADamagedDatabaseInAReadOnlyFolderIsNeverWritten) {
    writeDamagedDatabase(file());
    const std::string damaged = storage_test::readBytes(file());
    inChild([&] {
        const std::string folder = m_folder.path().string();
        // Renaming a file needs write permission on its folder, so the store cannot move the
        // damaged file aside.
        check(::chmod(folder.c_str(), 0555) == 0, "chmod");
        auto store = open();
        check(errorsContaining("could not be moved aside").size() == 1, "the damage is reported:" + errorList());
        // The folder is writable again before the save, so permissions no longer explain a
        // failure: the store itself has to refuse to write into a file it found damaged.
        check(::chmod(folder.c_str(), 0755) == 0, "chmod back");
        store->setInt("a", 1);
        check(!store->save(), "a save into the damaged file fails");
        check(storage_test::readBytes(file()) == damaged, "the damaged file is as it was");
    });
}

TEST_F(SqliteStoreTest, ADamagedDatabaseStartsFromTheValuesThatCanBeRead) {
    writeDamagedDatabase(file());

    // Which keys are lost depends on how SQLite laid out its pages, so the test records what came
    // back instead of expecting a fixed set.
    std::map<std::string, std::string> recovered;
    {
        auto store = open();
        EXPECT_TRUE(loggedContaining(LogType::Error, "is damaged"));
        EXPECT_TRUE(loggedContaining(LogType::Error, "moved it aside"));
        EXPECT_TRUE(std::filesystem::exists(m_folder.path() / "preferences.db.corrupt-1"));
        // Whatever came back is exactly what was written.
        for (int i = 0; i < 400; ++i) {
            const std::string key = "key" + std::to_string(1000 + i);
            // A missing key is accepted, but a key that is there must have its exact value.
            if (!store->hasKey(key)) continue;
            EXPECT_EQ(store->getString(key), "value" + std::to_string(i) + std::string(200, '.'));
            recovered[key] = store->getString(key);
        }
        // At least one value must be gone; otherwise the damage did not reach the data and the
        // test would show nothing.
        EXPECT_LT(recovered.size(), 400u);
    }
    // The recovered values were saved into the new file.
    clearLogs();
    // The test never called save() itself, so these values are in the new file only because the
    // store wrote them while recovering.
    auto store = open();
    EXPECT_TRUE(logsOf(LogType::Error).empty());
    for (const auto& [key, value] : recovered) EXPECT_EQ(store->getString(key), value);
}

TEST_F(SqliteStoreTest, RowsOfAnUnknownKindAreSkippedWithAWarning) {
    {
        auto store = open();
        store->setInt("good", 1);
        ASSERT_TRUE(store->save());
    }
    {
        OtherConnection other(file());
        // Three ways for a row to be unreadable: 9 is not a known kind, 5000000000 is above the
        // 32-bit maximum of 2147483647, and 'x' is text where the kind says integer.
        ASSERT_EQ(other.exec("INSERT INTO prefs VALUES ('badKind', 9, 1), ('tooBig', 1, 5000000000), ('textAsInt', 1, 'x')"), SQLITE_OK);
    }
    auto store = open();
    EXPECT_EQ(store->getInt("good", 0), 1);
    EXPECT_FALSE(store->hasKey("badKind"));
    EXPECT_FALSE(store->hasKey("tooBig"));
    EXPECT_FALSE(store->hasKey("textAsInt"));
    EXPECT_TRUE(loggedContaining(LogType::Warning, "skipped 3 unreadable values"));
    // Saving other keys leaves those rows alone.
    store->setInt("other", 2);
    ASSERT_TRUE(store->save());
    OtherConnection other(file());
    // "good", "other" and the three skipped rows make 5. A save that rewrote the whole table from
    // memory would leave only 2.
    EXPECT_EQ(other.text("SELECT count(*) FROM prefs"), "5");
}

}  // namespace
