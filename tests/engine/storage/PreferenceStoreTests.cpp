// The rules every preference store keeps, checked on the memory store and the SQLite store
// alike: kinds and defaults, saves, batches, and failing writes.
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"
#include "tests/engine/storage/StorageTestSupport.h"
#include "tests/support/EngineTest.h"

#include <memory>

using namespace engine;

namespace {

// Runs one set of typed tests on two stores, through backends that offer the same calls for the
// store, a reopen and failing writes. The fixture makes a new backend for each test and forwards
// to it. A typical test changes values through prefs(), saves or commits, then reopens so that
// only stored values are left to read. A reference taken from prefs() must not be used after
// reopen(), because the SQLite backend destroys its store there. The last test counts writes on
// the memory store alone.
class MemoryBackend {
public:
    PreferenceStore& store() { return m_store; }
    void reopen() { m_store.reopen(); }
    void setWritesFail(bool fail) { m_store.setWritesFail(fail); }

private:
    MemoryPreferenceStore m_store;
};

class SqliteBackend {
public:
    // file() reads m_folder, so this works only because m_folder is declared, and so constructed,
    // before m_store. The same order puts m_vfs in place before the database is opened.
    SqliteBackend() : m_store(std::make_unique<SqlitePreferenceStore>(file())) {}
    PreferenceStore& store() { return *m_store; }
    void reopen() {
        // The old store is destroyed first. Assigning the new one directly would open the file a
        // second time while the old store still had it open.
        m_store.reset();
        m_store = std::make_unique<SqlitePreferenceStore>(file());
    }
    // The flag is static and not tied to this backend, so a test that turns it on has to turn it
    // off again before it ends.
    void setWritesFail(bool fail) { storage_test::FaultyVfs::diskFull = fail; }

private:
    std::filesystem::path file() const { return m_folder.path() / "preferences.db"; }

    // Members are destroyed in reverse order: the store goes first, then the VFS it writes
    // through, and the folder with its file last.
    storage_test::TempFolder m_folder;
    storage_test::FaultyVfs m_vfs;  // outlives the store
    std::unique_ptr<SqlitePreferenceStore> m_store;
};

template <class Backend>
class PreferenceStoreTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_backend = std::make_unique<Backend>();
    }
    void TearDown() override {
        // The store goes while the base fixture is still set up, the reverse of the order in
        // SetUp().
        m_backend.reset();
        EngineTest::TearDown();
    }
    PreferenceStore& prefs() { return m_backend->store(); }
    void reopen() { m_backend->reopen(); }
    void setWritesFail(bool fail) { m_backend->setWritesFail(fail); }

private:
    std::unique_ptr<Backend> m_backend;
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
// GoogleTest asks GetName() for the name of each type, which gives suites such as
// PreferenceStoreTest/Memory. Every type but MemoryBackend is called "Sqlite", so a third backend
// needs a branch of its own.
class BackendNames {
public:
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryBackend> ? "Memory" : "Sqlite";
    }
};
TYPED_TEST_SUITE(PreferenceStoreTest, Backends, BackendNames);

TYPED_TEST(PreferenceStoreTest, GettersGiveTheDefaultForAbsentKeysAndOtherKinds) {
    // The base class depends on the template parameter, so its members are found only through
    // this->.
    PreferenceStore& p = this->prefs();
    p.setInt("i", 7);
    p.setFloat("f", 2.5f);
    p.setString("s", "text");

    EXPECT_EQ(p.getInt("absent", -3), -3);
    EXPECT_EQ(p.getFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(p.getString("absent", "none"), "none");
    // No conversions between kinds: an integer is not a float, "7" is not an integer.
    EXPECT_EQ(p.getFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(p.getString("i", "d"), "d");
    // The stored 2.5 is not cut down to 2; a value of another kind counts as absent and the
    // default comes back.
    EXPECT_EQ(p.getInt("f", -1), -1);
    EXPECT_EQ(p.getInt("s", -1), -1);
    p.setString("digits", "7");
    EXPECT_EQ(p.getInt("digits", 0), 0);

    EXPECT_TRUE(p.hasKey("s"));
    EXPECT_FALSE(p.hasKey("absent"));
    EXPECT_EQ(p.kindOf("i"), PreferenceKind::Int);
    EXPECT_EQ(p.kindOf("f"), PreferenceKind::Float);
    EXPECT_EQ(p.kindOf("s"), PreferenceKind::String);
    EXPECT_EQ(p.kindOf("absent"), std::nullopt);
}

TYPED_TEST(PreferenceStoreTest, ASetReplacesAValueOfAnotherKindAcrossAReopen) {
    PreferenceStore& p = this->prefs();
    p.setString("k", "old");
    ASSERT_TRUE(p.save());
    this->prefs().setInt("k", 5);
    ASSERT_TRUE(this->prefs().save());
    this->reopen();
    EXPECT_EQ(this->prefs().kindOf("k"), PreferenceKind::Int);
    EXPECT_EQ(this->prefs().getInt("k", 0), 5);
    // The string was replaced, not kept beside the integer under the same key.
    EXPECT_EQ(this->prefs().getString("k", "none"), "none");
}

TYPED_TEST(PreferenceStoreTest, OnlySavedValuesSurviveAReopen) {
    this->prefs().setInt("saved", 1);
    ASSERT_TRUE(this->prefs().save());
    this->prefs().setInt("unsaved", 2);
    // Overwrites a value that is already saved, so the reopen has to bring back 1 and not 3.
    this->prefs().setInt("saved", 3);
    EXPECT_TRUE(this->prefs().hasUnsavedChanges());
    this->reopen();
    EXPECT_EQ(this->prefs().getInt("saved", 0), 1);
    EXPECT_FALSE(this->prefs().hasKey("unsaved"));
    EXPECT_FALSE(this->prefs().hasUnsavedChanges());
}

TYPED_TEST(PreferenceStoreTest, DeletesReachTheDiskOnSave) {
    PreferenceStore& p = this->prefs();
    p.setInt("a", 1);
    p.setInt("b", 2);
    p.setInt("c", 3);
    ASSERT_TRUE(p.save());

    p.deleteKey("a");
    EXPECT_FALSE(p.hasKey("a"));
    ASSERT_TRUE(p.save());
    this->reopen();
    EXPECT_FALSE(this->prefs().hasKey("a"));
    EXPECT_EQ(this->prefs().getInt("b", 0), 2);

    // After a delete-all, only what was set afterwards is left.
    this->prefs().deleteAll();
    this->prefs().setInt("d", 4);
    // The save now has a delete-all, a key set and deleted after it, and one more set to apply in
    // order. Any other order could bring "d" back or lose "e".
    this->prefs().deleteKey("d");
    this->prefs().setInt("e", 5);
    ASSERT_TRUE(this->prefs().save());
    this->reopen();
    EXPECT_FALSE(this->prefs().hasKey("b"));
    EXPECT_FALSE(this->prefs().hasKey("c"));
    EXPECT_FALSE(this->prefs().hasKey("d"));
    EXPECT_EQ(this->prefs().getInt("e", 0), 5);
}

TYPED_TEST(PreferenceStoreTest, ABatchWritesAtItsCommitAndSavesInsideWait) {
    PreferenceStore& p = this->prefs();
    p.begin();
    for (int i = 0; i < 20; ++i) {
        p.setInt("k" + std::to_string(i), i);
        EXPECT_TRUE(p.save());  // promised, not yet written
    }
    // Twenty saves have returned true by now, yet the changes count as unsaved until the commit.
    EXPECT_TRUE(p.hasUnsavedChanges());
    EXPECT_TRUE(p.commit());
    EXPECT_FALSE(p.hasUnsavedChanges());
    this->reopen();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(this->prefs().getInt("k" + std::to_string(i), -1), i);
}

TYPED_TEST(PreferenceStoreTest, SavesInsideAnUncommittedBatchNeverReachTheDisk) {
    PreferenceStore& p = this->prefs();
    p.begin();
    p.setInt("k", 1);
    p.save();
    this->reopen();  // the app stopped before the commit
    EXPECT_FALSE(this->prefs().hasKey("k"));
    EXPECT_FALSE(this->prefs().inBatch());
}

TYPED_TEST(PreferenceStoreTest, RollbackRestoresTheValuesOfTheBegin) {
    PreferenceStore& p = this->prefs();
    p.setInt("kept", 1);
    p.setString("changed", "before");
    ASSERT_TRUE(p.save());
    // Left unsaved on purpose: a rollback that only read the file again would lose this 9.
    p.setInt("unsavedBefore", 9);

    p.begin();
    p.setString("changed", "after");
    p.deleteKey("kept");
    p.setFloat("added", 1.0f);
    // The hard case for a rollback: single changes come both before and after a delete-all, and
    // all of them have to be undone.
    p.deleteAll();
    p.setInt("late", 2);
    p.rollback();

    EXPECT_FALSE(p.inBatch());
    EXPECT_EQ(p.getInt("kept", 0), 1);
    EXPECT_EQ(p.getString("changed"), "before");
    EXPECT_FALSE(p.hasKey("added"));
    EXPECT_FALSE(p.hasKey("late"));
    // What was unsaved before the batch is still unsaved, and saves as usual.
    EXPECT_EQ(p.getInt("unsavedBefore", 0), 9);
    ASSERT_TRUE(p.save());
    this->reopen();
    EXPECT_EQ(this->prefs().getInt("kept", 0), 1);
    EXPECT_EQ(this->prefs().getString("changed"), "before");
    EXPECT_EQ(this->prefs().getInt("unsavedBefore", 0), 9);
    EXPECT_FALSE(this->prefs().hasKey("late"));
}

TYPED_TEST(PreferenceStoreTest, NestedBatchesWriteOnlyAtTheOutermostCommit) {
    PreferenceStore& p = this->prefs();
    p.begin();
    p.setInt("outer", 1);
    p.begin();
    p.setInt("inner", 2);
    // Committing the inner batch succeeds but leaves the outer one open, so nothing is final yet.
    EXPECT_TRUE(p.commit());
    EXPECT_TRUE(p.inBatch());
    p.rollback();  // the outer batch takes the inner one's changes with it
    EXPECT_FALSE(p.hasKey("inner"));
    EXPECT_FALSE(p.hasKey("outer"));

    // Now the other way round: the inner batch is rolled back and the outer one committed, so
    // "outer" is stored and "inner" is not.
    p.begin();
    p.setInt("outer", 1);
    p.begin();
    p.setInt("inner", 2);
    p.rollback();
    EXPECT_TRUE(p.commit());
    this->reopen();
    EXPECT_EQ(this->prefs().getInt("outer", 0), 1);
    EXPECT_FALSE(this->prefs().hasKey("inner"));
}

TYPED_TEST(PreferenceStoreTest, AScopedBatchRollsBackUnlessCommitted) {
    PreferenceStore& p = this->prefs();
    {
        PreferenceBatch batch(p);
        // No commit follows, so the destructor at the end of the block rolls this back.
        p.setInt("dropped", 1);
    }
    EXPECT_FALSE(p.hasKey("dropped"));
    EXPECT_FALSE(p.inBatch());
    {
        PreferenceBatch batch(p);
        p.setInt("kept", 2);
        // After this the destructor has nothing to roll back, and the value must survive the end
        // of the block.
        EXPECT_TRUE(batch.commit());
    }
    this->reopen();
    EXPECT_EQ(this->prefs().getInt("kept", 0), 2);
    EXPECT_FALSE(this->prefs().hasKey("dropped"));
}

TYPED_TEST(PreferenceStoreTest, CommitOrRollbackWithoutBeginIsReported) {
    // With no batch open both calls only log an error, and commit() also returns false.
    EXPECT_FALSE(this->prefs().commit());
    this->prefs().rollback();
    EXPECT_TRUE(this->logged(LogType::Error, "Preferences: commit() without begin()"));
    EXPECT_TRUE(this->logged(LogType::Error, "Preferences: rollback() without begin()"));
}

TYPED_TEST(PreferenceStoreTest, AFailingWriteKeepsTheLastCommittedValues) {
    PreferenceStore& p = this->prefs();
    p.setInt("a", 1);
    p.setString("s", "one");
    ASSERT_TRUE(p.save());

    this->setWritesFail(true);
    // An overwrite, a delete and a new key are pending together, so a save applied in part would
    // show after the reopen.
    p.setInt("a", 2);
    p.deleteKey("s");
    p.setInt("b", 3);
    EXPECT_FALSE(p.save());
    EXPECT_FALSE(this->logsOf(LogType::Error).empty());
    // The store still shows the changes and keeps them for the next save.
    EXPECT_EQ(p.getInt("a", 0), 2);
    EXPECT_TRUE(p.hasUnsavedChanges());

    // A batch that fails at its commit is no different.
    p.begin();
    p.setInt("c", 4);
    EXPECT_FALSE(p.commit());
    // A failed commit() still closes the batch. Unlike commitOrRollback() it does not restore the
    // old values.
    EXPECT_FALSE(p.inBatch());

    // Writes work again before the reopen, but nothing is saved in between. The pending changes go
    // with the reopen, and "a" falls from 2 in memory to the 1 that was last committed.
    this->setWritesFail(false);
    this->reopen();
    EXPECT_EQ(this->prefs().getInt("a", 0), 1);
    EXPECT_EQ(this->prefs().getString("s"), "one");
    EXPECT_FALSE(this->prefs().hasKey("b"));
    EXPECT_FALSE(this->prefs().hasKey("c"));
}

TYPED_TEST(PreferenceStoreTest, ChangesKeptAfterAFailedWriteAreSavedByTheNextSave) {
    PreferenceStore& p = this->prefs();
    p.setInt("a", 1);
    ASSERT_TRUE(p.save());
    this->setWritesFail(true);
    p.setInt("a", 2);
    p.setInt("b", 3);
    EXPECT_FALSE(p.save());
    this->setWritesFail(false);
    // Nothing is set between the two saves, so this one must write a = 2 and b = 3 from what the
    // failed save left pending.
    EXPECT_TRUE(p.save());
    this->reopen();
    EXPECT_EQ(this->prefs().getInt("a", 0), 2);
    EXPECT_EQ(this->prefs().getInt("b", 0), 3);
}

// The 100 saves inside the batch must add up to a single write at the commit.
TEST(MemoryPreferenceStoreTest, ABatchIsOneWrite) {
    MemoryPreferenceStore store;
    store.begin();
    for (int i = 0; i < 100; ++i) {
        store.setInt("k" + std::to_string(i), i);
        store.save();
    }
    store.commit();
    EXPECT_EQ(store.committedSaves(), 1);
}

}  // namespace
