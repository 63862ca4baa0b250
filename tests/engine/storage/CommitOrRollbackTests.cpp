// The rolling-back commit of a preference batch: a failed write puts the values and the unsaved
// changes back as they were at the batch's start.
#include "engine/storage/MemoryPreferenceStore.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Checks that commitOrRollback() either writes a batch or puts back the state from its start, both
// through PreferenceBatch and on the store itself. The tests switch failing writes on and off,
// look at the values in memory, then call reopen() to see what was really written.
class CommitOrRollbackTest : public testing_support::EngineTest {};

TEST_F(CommitOrRollbackTest, AFailedWriteLeavesTheStoreAsTheBatchFoundIt) {
    MemoryPreferenceStore store;
    store.setString("kept", "old");
    ASSERT_TRUE(store.save());
    store.setInt("pending", 1);  // unsaved before the batch

    store.setWritesFail(true);
    PreferenceBatch batch(store);
    store.setString("kept", "new");
    store.setInt("added", 2);
    // With this the batch has changed, added and deleted a key, so the rollback has to undo all
    // three.
    store.deleteKey("pending");
    EXPECT_FALSE(batch.commitOrRollback());
    EXPECT_FALSE(store.inBatch());
    EXPECT_EQ(store.getString("kept"), "old");
    EXPECT_FALSE(store.hasKey("added"));
    EXPECT_EQ(store.getInt("pending"), 1) << "the change made before the batch is still unsaved";

    store.setWritesFail(false);
    // No value is set again here: "pending" reaches the file only if the rollback kept it marked
    // as unsaved.
    EXPECT_TRUE(store.save());
    store.reopen();
    EXPECT_EQ(store.getString("kept"), "old");
    EXPECT_EQ(store.getInt("pending"), 1);
    EXPECT_FALSE(store.hasKey("added"));
}

TEST_F(CommitOrRollbackTest, AWriteThatWorksCommitsAndAnInnerBatchFollowsTheOuterOne) {
    MemoryPreferenceStore store;
    store.begin();
    store.setInt("a", 1);
    PreferenceBatch inner(store);
    store.setInt("b", 2);
    EXPECT_TRUE(inner.commitOrRollback()) << "an inner batch only hands its changes to the outer one";
    EXPECT_EQ(store.committedSaves(), 0);
    store.setWritesFail(true);
    EXPECT_FALSE(store.commitOrRollback());
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_FALSE(store.hasKey("b"));
    store.setWritesFail(false);
    PreferenceBatch again(store);
    store.setInt("c", 3);
    EXPECT_TRUE(again.commitOrRollback());
    store.reopen();
    EXPECT_EQ(store.getInt("c"), 3);
    // Of the three commits only the last wrote: the inner one handed its changes on and the outer
    // one failed.
    EXPECT_EQ(store.committedSaves(), 1);
}

}  // namespace
