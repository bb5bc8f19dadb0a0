// Units of work: commit, undo of a failed unit, nested transactions, close
// and compaction.
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "db/pref/dbpref.h"
#include "db/util/dbengine.h"
#include "platform/kdb/src/kdb_internal.h"
#include "tests/db/util/dbtestutil.h"

using dbtest::committedItem;
using dbtest::MessageCapture;
using dbtest::SessionTest;

namespace {

// Runs database sessions on a scratch model file and checks what has reached that file once a unit
// of work is committed, undone, nested, closed or compacted. The fixture creates and opens the
// file; the tests insert items through the session and then ask committedItem, which counts what
// the file holds and not what the session sees. A failed access only marks the unit, and the undo
// itself happens at the next commit or close. The last test runs without the fixture and needs a
// process with no open database.
const char* kUndoLine1 = "==> A serious error occurred during database access in the prior operation.";
const char* kUndoLine2 = "    The prior operation is being undone.";
const char* kUndoLine3 = "    Any data created during that operation will be lost.";

class DbTransTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    path_ = dbtest::scratchPath("model.db");
    dbtest::createModelDb(path_);
    ASSERT_EQ(open(path_), 0);
    // Ends the unit begun by opening, so that an undo in a test can only take back that test's own
    // work.
    ASSERT_EQ(DbCommit(), 0);
  }
  // An access function that fails with a negative SQL code.
  int failingAccess() { return DB_SQL_STATUS(-1, "insert - node", 0); }
  std::string path_;
};

TEST_F(DbTransTest, CommitMakesWorkDurable) {
  dbtest::insertItem(1);
  EXPECT_EQ(committedItem(path_, 1), 0);
  EXPECT_EQ(DbCommit(), 0);
  EXPECT_EQ(committedItem(path_, 1), 1);
  // DbCommit begins the next unit at once, which DbCommitRaw does not do.
  EXPECT_EQ(DbTransactionActive(), 1);
}

TEST_F(DbTransTest, FailedAccessMakesNextCommitUndo) {
  dbtest::insertItem(1);
  ASSERT_EQ(DbCommit(), 0);
  dbtest::insertItem(2);
  MessageCapture capture;
  EXPECT_EQ(failingAccess(), DB_STS_ABORT);
  EXPECT_EQ(DbIsAbortPending(), 1);
  EXPECT_EQ(capture.count("DbAbort during insert - node"), 1);
  // The undo is returned as success: a caller that looks only at this 0 cannot tell that item 2
  // was lost. The messages carry that news.
  EXPECT_EQ(DbCommit(), 0);
  EXPECT_EQ(DbIsAbortPending(), 0);
  EXPECT_EQ(capture.count(kUndoLine1), 1);
  EXPECT_EQ(capture.count(kUndoLine2), 1);
  EXPECT_EQ(capture.count(kUndoLine3), 1);
  EXPECT_EQ(committedItem(path_, 1), 1);
  EXPECT_EQ(committedItem(path_, 2), 0);
  // The session goes on with a new unit.
  KdbRef<KdbTestItem> item;
  EXPECT_FALSE(KdbTestItem::lookup(item, 2).isOk());
  dbtest::insertItem(3);
  EXPECT_EQ(DbCommit(), 0);
  EXPECT_EQ(committedItem(path_, 3), 1);
}

TEST_F(DbTransTest, UndoEmptiesRowCaches) {
  ASSERT_EQ(DbFAddPref(4711, DB_PREF_INT, 42, 0, 0.0f, ""), 0);
  int value = 0;
  ASSERT_EQ(DbFGetIntPref(4711, &value), 0);
  EXPECT_EQ(value, 42);
  MessageCapture capture;
  EXPECT_EQ(failingAccess(), DB_STS_ABORT);
  EXPECT_EQ(DbCommit(), 0);
  // Cleared so that the last check shows a failed read leaving the caller's value alone. A row
  // kept in the cache would bring 42 back here although its insert was undone.
  value = 0;
  EXPECT_EQ(DbFGetIntPref(4711, &value), DB_STS_PREF_NOT_FOUND);
  EXPECT_EQ(value, 0);
}

TEST_F(DbTransTest, DuplicateDoesNotUndo) {
  dbtest::insertItem(1);
  // Code -803 is passed on as a duplicate without marking the unit, unlike the -1 in
  // failingAccess, so the commit below keeps item 1.
  EXPECT_EQ(DB_SQL_STATUS(-803, "insert - node", 0), DB_STS_DUPLICATE);
  EXPECT_EQ(DbCommit(), 0);
  EXPECT_EQ(committedItem(path_, 1), 1);
}

TEST_F(DbTransTest, CommitWithoutActiveTransactionDoesNothing) {
  EXPECT_EQ(DbCommitRaw(), 0);
  EXPECT_EQ(DbTransactionActive(), 0);
  // The two variables follow the transaction state: "y" while no transaction is active, and
  // KDF_LOCKING_DISABLED goes to "n" when one starts.
  EXPECT_STREQ(std::getenv("KDF_LOCKING_DISABLED"), "y");
  EXPECT_STREQ(std::getenv("KDF_SUPPRESS_LOCK_DISABLED_MSG"), "y");
  dbtest::insertItem(4);
  // With no transaction active this returns 0 and writes nothing. Item 4 stays pending until a
  // transaction is started and committed.
  EXPECT_EQ(DbCommit(), 0);
  EXPECT_EQ(committedItem(path_, 4), 0);
  EXPECT_EQ(DbStartTransactionRaw(), 0);
  EXPECT_EQ(DbTransactionActive(), 1);
  EXPECT_STREQ(std::getenv("KDF_LOCKING_DISABLED"), "n");
  EXPECT_EQ(DbCommit(), 0);
  EXPECT_EQ(committedItem(path_, 4), 1);
}

// Only the outermost end commits. The depth goes 0, 1, 2 with the two begins, the first end takes
// it to 1 and leaves item 5 uncommitted, and the second takes it to 0 and commits. An end at depth
// 0 is refused and does not push the depth below 0.
TEST_F(DbTransTest, NestedTransactions) {
  EXPECT_EQ(DbTransactionEnd(), DB_STS_NO_NESTED_TRANSACTION);
  EXPECT_EQ(DbTransactionDepth(), 0);
  EXPECT_EQ(DbTransactionBegin(), DB_STS_NO_NESTED_TRANSACTION);
  EXPECT_EQ(DbTransactionBegin(), DB_STS_TRANSACTION_NESTED);
  EXPECT_EQ(DbTransactionDepth(), 2);
  dbtest::insertItem(5);
  EXPECT_EQ(DbTransactionEnd(), DB_STS_TRANSACTION_NESTED);
  EXPECT_EQ(DbTransactionDepth(), 1);
  EXPECT_EQ(committedItem(path_, 5), 0);
  EXPECT_EQ(DbTransactionEnd(), 0);
  EXPECT_EQ(DbTransactionDepth(), 0);
  EXPECT_EQ(DbLastSqlCode, 0);
  EXPECT_EQ(committedItem(path_, 5), 1);
  EXPECT_EQ(DbTransactionEnd(), DB_STS_NO_NESTED_TRANSACTION);
  EXPECT_EQ(DbTransactionDepth(), 0);
}

TEST_F(DbTransTest, TransactionEndWithoutDatabase) {
  ASSERT_EQ(DbCloseDatabase(), 0);
  EXPECT_EQ(DbTransactionBegin(), DB_STS_NO_NESTED_TRANSACTION);
  // Begin counts even without a database, but an end that cannot commit leaves the depth at 1. The
  // depth also outlives the reopening, so the test has to end the level itself.
  EXPECT_EQ(DbTransactionEnd(), DB_STS_ABORT);
  EXPECT_EQ(DbTransactionDepth(), 1);
  EXPECT_EQ(dbCloseInterbase(), 0);  // harmless without a session
  // Back to depth 0 for the other tests.
  ASSERT_EQ(open(path_), 0);
  EXPECT_EQ(DbTransactionEnd(), 0);
}

TEST_F(DbTransTest, CloseCommitsTheUnit) {
  dbtest::insertItem(6);
  EXPECT_EQ(DbCloseDatabase(), 0);
  EXPECT_EQ(DbIsOpen(), 0);
  // Filled beforehand, so that the empty string proves the call wrote to the buffer.
  char name[16] = "x";
  EXPECT_EQ(DbNameGet(sizeof name, name), 1);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(committedItem(path_, 6), 1);
}

// The same undo that DbCommit returns as 0 comes back from the close as DB_STS_ABORT. Item 7 is in
// an earlier unit and survives.
TEST_F(DbTransTest, CloseWithAbortPendingUndoes) {
  dbtest::insertItem(7);
  ASSERT_EQ(DbCommit(), 0);
  dbtest::insertItem(8);
  MessageCapture capture;
  EXPECT_EQ(failingAccess(), DB_STS_ABORT);
  // The unit's work is lost: the close says so.
  EXPECT_EQ(DbCloseDatabase(), DB_STS_ABORT);
  EXPECT_EQ(DbIsOpen(), 0);
  EXPECT_EQ(DbIsAbortPending(), 0);
  EXPECT_EQ(capture.count(kUndoLine1), 1);
  EXPECT_EQ(capture.count(kUndoLine2), 1);
  EXPECT_EQ(capture.count(kUndoLine3), 1);
  EXPECT_EQ(committedItem(path_, 7), 1);
  EXPECT_EQ(committedItem(path_, 8), 0);
}

TEST_F(DbTransTest, UndoSuspendedKeepsTheUnit) {
  dbtest::insertItem(9);
  EXPECT_EQ(DbSuspendUndoAndCommit(), 0);
  dbtest::insertItem(10);
  // While undo is suspended this returns 0 and takes nothing back, so item 10 is in the file once
  // the resume returns.
  EXPECT_EQ(dbUndo(), 0);
  EXPECT_EQ(DbResumeUndoAndCommit(), 0);
  EXPECT_EQ(committedItem(path_, 9), 1);
  EXPECT_EQ(committedItem(path_, 10), 1);
  dbtest::insertItem(11);
  EXPECT_EQ(dbUndo(), 0);
  EXPECT_EQ(DbCommit(), 0);
  EXPECT_EQ(committedItem(path_, 11), 0);
}

TEST_F(DbTransTest, CompactWithoutFragmentation) {
  int recovered = -1;
  dbtest::FormCapture forms;
  EXPECT_EQ(DbCompact(0, &recovered), 0);
  EXPECT_EQ(recovered, 0);
  EXPECT_EQ(forms.count(36000016), 1);
  recovered = -1;
  // The form count stays at 1, so mode 2 does not raise the form that mode 0 raised.
  EXPECT_EQ(DbCompact(2, &recovered), 0);
  EXPECT_EQ(recovered, 0);
  EXPECT_EQ(forms.count(36000016), 1);
  recovered = -1;
  EXPECT_EQ(DbCompactAuto(0, &recovered), 0);
  EXPECT_EQ(recovered, 0);
}

TEST_F(DbTransTest, CompactRecoversFreedSpace) {
  for (int id = 100; id < 2100; ++id) dbtest::insertItem(id);
  ASSERT_EQ(DbCommit(), 0);
  KdbIter<KdbTestItem> it;
  ASSERT_TRUE(KdbTestItem::getAll(it).isOk());
  KdbRef<KdbTestItem> item;
  while (it.next(item).isOk()) ASSERT_TRUE(item.remove().isOk());
  ASSERT_EQ(DbCommit(), 0);
  // Measured after the deletions are committed: SQLite keeps freed pages in the file, so the
  // shrinking can only come from DbCompact.
  const auto before = std::filesystem::file_size(path_);
  int recovered = 0;
  EXPECT_EQ(DbCompact(2, &recovered), 0);
  EXPECT_GT(recovered, 0);
  EXPECT_LT(std::filesystem::file_size(path_), before);
}

TEST_F(DbTransTest, AFullFileLosesTheUnitAndTheCloseSavesNothing) {
  dbtest::insertItem(1);
  ASSERT_EQ(DbCommit(), 0);
  const dbtest::FileSnapshot before = dbtest::snapshot(path_);
  sqlite3* s = Db::getCurrent()->impl()->db;
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(s, "PRAGMA page_count", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // Caps the file at its present page count, so the first insert that needs a new page fails with
  // SQLITE_FULL. That is 13, reported as -1013.
  const std::string limit = "PRAGMA max_page_count=" + std::to_string(sqlite3_column_int64(st, 0));
  sqlite3_finalize(st);
  // The file may not grow: the disk is full.
  ASSERT_EQ(sqlite3_exec(s, limit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string big(3000, 'x');
  KdbResult failed;
  for (int id = 2; id < 400 && failed.isOk(); ++id) {
    KdbRef<KdbTestItem> item;
    failed = KdbTestItem::insert(item, id);
    if (failed.isOk()) failed = item->set_name((big + std::to_string(id)).c_str());
    if (failed.isOk()) failed = item.update();
  }
  EXPECT_EQ(failed.SQLCode(), -1000 - SQLITE_FULL);
  // Room again: the session's later work is refused, its commits fail, and its close saves
  // nothing of it and ends without a fatal error.
  ASSERT_EQ(sqlite3_exec(s, "PRAGMA max_page_count=1000000", nullptr, nullptr, nullptr), SQLITE_OK);
  KdbRef<KdbTestItem> later;
  // Raising the cap does not revive the unit. The session keeps returning the first failure's code
  // until it is closed, so a partial unit cannot be committed.
  EXPECT_EQ(KdbTestItem::insert(later, 9000).SQLCode(), -1000 - SQLITE_FULL);
  EXPECT_EQ(DbCommit(), DB_STS_COMMIT_FAILED);
  EXPECT_EQ(KdbTestItem::insert(later, 9001).SQLCode(), -1000 - SQLITE_FULL);
  EXPECT_EQ(dbEngineLostTransaction().SQLCode(), -1000 - SQLITE_FULL);
  EXPECT_EQ(DbCloseDatabase(), DB_STS_COMMIT_FAILED);
  EXPECT_EQ(DbIsOpen(), 0);
  // A leftover rollback journal would make the next open change the file again.
  EXPECT_FALSE(std::filesystem::exists(path_ + "-journal"));
  EXPECT_EQ(dbtest::snapshot(path_).bytes, before.bytes);
  EXPECT_EQ(committedItem(path_, 1), 1);
  EXPECT_EQ(committedItem(path_, 2), 0);
  EXPECT_EQ(committedItem(path_, 9000), 0);
  EXPECT_EQ(committedItem(path_, 9001), 0);
  // The next session writes again.
  ASSERT_EQ(open(path_), 0);
  dbtest::insertItem(3);
  EXPECT_EQ(DbCommit(), 0);
  EXPECT_EQ(committedItem(path_, 3), 1);
}

TEST(DbTransNoSession, CompactAndCloseWithoutDatabase) {
  // A database left open by an earlier test in this process would make the checks below
  // meaningless.
  ASSERT_EQ(DbIsOpen(), 0);
  int recovered = -1;
  EXPECT_EQ(DbCompact(0, &recovered), DB_STS_ABORT);
  EXPECT_EQ(recovered, 0);
  EXPECT_EQ(DbCloseDatabase(), 0);
  EXPECT_EQ(DbCommit(), 0);
}

}  // namespace
