// kdb files: refused files, page cache persistence, session helpers.
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kdb/kdb_pagememory.h"
#include "platform/kdb/kdb_txn.h"
#include "platform/kdb/src/kdb_internal.h"
#include "tests/file_bytes.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {
std::string slurp(const std::string& p) { return krvTestFileBytes(p); }
// Shared by the tests of this file and not emptied between them, so a test that counts messages
// has to clear it first.
std::vector<std::pair<std::string, int>> g_msgs;
// Both tests that register this callback set it back to null when done, so that messages of later
// tests do not land here.
void collect(const char* text, int type) { g_msgs.emplace_back(text, type); }
}  // namespace

TEST_F(KdbTest, BadFilesAreRefusedAndLeftUntouched) {
  db->close();
  const std::string missing = scratchPath("missing.db");
  const std::string text = scratchPath("text.db");
  const std::string plain = scratchPath("plain.db");
  const std::string empty = scratchPath("empty.db");
  const std::string other = scratchPath("othergen.db");
  std::ofstream(text) << "this is not a database file at all, just text\n";
  // SQLite takes a file of zero bytes for a valid empty database, so this one is refused for
  // lacking the model's tables and not for its format.
  std::ofstream(empty).flush();
  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open(plain.c_str(), &s), SQLITE_OK);
  // A sound SQLite file with a foreign table: it opens at the SQLite level and must be refused one
  // step later, as no model database.
  sqlite3_exec(s, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
  sqlite3_close(s);
  // a model database of another schema generation
  {
    Db d;
    ASSERT_TRUE(d.create(other.c_str()).isOk());
    d.close();
    ASSERT_EQ(sqlite3_open(other.c_str(), &s), SQLITE_OK);
    // Only the recorded generation changes. The file is otherwise a complete model database, so
    // the refusal can only come from the schema check.
    sqlite3_exec(s, "UPDATE _kdb_meta SET value='kdb1-0' WHERE key='generation'", nullptr, nullptr, nullptr);
    sqlite3_close(s);
  }
  struct Case {
    std::string path;
    int value;
  } cases[] = {{missing, kdbOpenFailed},
               {text, kdbNotKdbFile},
               {plain, kdbNotModelDb},
               {empty, kdbNotModelDb},
               {other, kdbSchemaMismatch}};
  KdbSession::registerMessageCallback(collect);
  for (const Case& c : cases)
    for (int mode : {kdbModeReadOnly, kdbModeReadWrite}) {
      // Taken before each open, so that a write by either mode is caught, even one made before the
      // file is refused.
      std::string before = slurp(c.path);
      Db d;
      KdbResult r = d.open(c.path.c_str(), mode);
      EXPECT_EQ(r.value(), c.value) << c.path;
      EXPECT_LT(r.SQLCode(), 0) << c.path;
      EXPECT_FALSE(d.isOpen());
      // d is destroyed at the end of this pass, so a failed open that left it as the current
      // database would leave a dangling pointer.
      EXPECT_NE(Db::m_current, &d);
      EXPECT_EQ(slurp(c.path), before) << c.path;
    }
  KdbSession::registerMessageCallback(nullptr);
  // SQLite can create a file it is asked to open. Neither mode may do so for a missing path.
  EXPECT_FALSE(std::filesystem::exists(missing));
  bool sawNotKdf = false;
  for (auto& m : g_msgs) sawNotKdf |= m.first.find("probably not a kdf file") != std::string::npos;
  EXPECT_TRUE(sawNotKdf);
  // without the schema check the other generation opens on a separate handle
  Database* probe = nullptr;
  // The last argument turns the schema check off, and this is the same file that was refused with
  // kdbSchemaMismatch above.
  ASSERT_TRUE(KdbSession::openDb(probe, other.c_str(), kdbModeReadOnly, false).isOk());
  EXPECT_EQ(probe->getPlatformType(), 7);
  EXPECT_TRUE(KdbSession::close(probe).isOk());
  // Closing also nulls the caller's pointer, so the closed database cannot be used through it by
  // mistake.
  EXPECT_EQ(probe, nullptr);
  // Leaving out the schema check does not let a file through that is no database, and the pointer
  // stays null after the failure.
  ASSERT_FALSE(KdbSession::openDb(probe, text.c_str(), kdbModeReadOnly, false).isOk());
  EXPECT_EQ(probe, nullptr);
  EXPECT_STREQ(KdbSysUtils::get_system_name(), "Linux");
}

TEST_F(KdbTest, PageCachePagesSurviveCommitAndReopenAndRollback) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  int p1 = 0, p2 = 0;
  ASSERT_EQ(cf->allocPage(&p1, 4096, 108, 999, 0), kdfOk);
  ASSERT_EQ(cf->allocPage(&p2, 100, 108, 999, 1), kdfOk);
  EXPECT_GT(p1, 0);
  EXPECT_NE(p1, p2);
  char* a = nullptr;
  ASSERT_EQ(cf->addrForWrite(p1, &a), kdfOk);
  std::strcpy(a, "first page");
  ASSERT_EQ(cf->lockPageInMemory(p1), kdfOk);
  // Ten characters and the terminating zero. This is the used size, kept apart from the 4096 bytes
  // allocated.
  ASSERT_EQ(cf->setPageCurrentSize(p1, 11), kdfOk);
  ASSERT_EQ(cf->addrForWrite(p2, &a), kdfOk);
  std::strcpy(a, "second");
  ASSERT_EQ(db->commit().isOk(), true);
  // Unlocks by the same pair of numbers the pages were allocated with, so the page ids are not
  // needed.
  ASSERT_EQ(cf->unlockAllPagesInMemory(108, 999), kdfOk);

  // change after commit, then roll back: same address, committed content
  char* w = nullptr;
  // From here to the rollback come the three kinds of change it has to undo: a page overwritten, a
  // page added and a page deleted.
  ASSERT_EQ(cf->addrForWrite(p1, &w), kdfOk);
  std::strcpy(w, "scribbled!");
  int p3 = 0;
  ASSERT_EQ(cf->allocPage(&p3, 64, 108, 999, 0), kdfOk);
  ASSERT_EQ(cf->deletePage(p2), kdfOk);
  ASSERT_TRUE(db->rollback().isOk());
  char* r = nullptr;
  ASSERT_EQ(cf->addrForRead(p1, &r, 0), kdfOk);
  // The rollback restores the bytes in place: a pointer obtained before it still leads to the
  // page, now with the committed content.
  EXPECT_EQ(r, w);
  EXPECT_STREQ(r, "first page");
  EXPECT_EQ(cf->addrForRead(p3, &r, 0), kdfNoSuchPage);
  ASSERT_EQ(cf->addrForRead(p2, &r, 0), kdfOk);
  EXPECT_STREQ(r, "second");

  reopen();
  // The cache file belongs to the open database, so it has to be fetched again after a reopen.
  cf = db->getWriteFile()->getCacheFile();
  int size = 0;
  ASSERT_EQ(cf->getPageCurrentSize(p1, &size), kdfOk);
  EXPECT_EQ(size, 11);
  ASSERT_EQ(cf->addrForRead(p1, &r, 0), kdfOk);
  EXPECT_STREQ(r, "first page");
  EXPECT_EQ(r[4000], 0);  // capacity kept, tail zero
  ASSERT_EQ(cf->deletePage(p1), kdfOk);
  ASSERT_TRUE(db->commit().isOk());
  EXPECT_EQ(cf->addrForRead(p1, &r, 0), kdfNoSuchPage);
  // Page ids start above 0. The exact code for page 0 is left open here, only success is ruled
  // out.
  EXPECT_NE(cf->addrForRead(0, &r, 0), kdfOk);
  // Turns a code of the page cache into a result of the database layer, where a failure has a
  // negative SQL code.
  KdbResult cr = KdbResult::cacheResult(db->getWriteFile(), kdfNoSuchPage);
  EXPECT_FALSE(cr.isOk());
  EXPECT_LT(cr.SQLCode(), 0);
  EXPECT_NE(cr.value(), 0);
}

TEST_F(KdbTest, CompactAndFileQueries) {
  for (int i = 0; i < 300; ++i) item(i)->set_name(std::string(200, 'x').c_str());
  ASSERT_TRUE(db->commit().isOk());
  KdbIter<KdbTestItem> it;
  KdbRef<KdbTestItem> h;
  ASSERT_TRUE(KdbTestItem::getAll(it).isOk());
  while (it.next(h).isOk()) ASSERT_TRUE(h.remove().isOk());
  std::int64_t bytes = 0;
  EXPECT_EQ(db->compact(bytes).value(), kdbPendingWork);  // uncommitted changes
  // Compacting is refused while changes are pending, so the removals have to be committed before
  // the call below can succeed.
  ASSERT_TRUE(db->commit().isOk());
  double ratio = 0;
  std::int64_t amount = 0, size = 0;
  ASSERT_TRUE(db->getFrag(ratio, amount).isOk());
  // The committed removals leave unused space inside the file, which is what compacting then gives
  // back.
  EXPECT_GT(amount, 0);
  ASSERT_TRUE(db->getFileSize(size).isOk());
  ASSERT_TRUE(db->compact(bytes).isOk());
  EXPECT_GT(bytes, 0);
  // A write, a commit and a reopen after compacting show that the rebuilt file is still usable.
  item(1, "after");
  ASSERT_TRUE(db->commit().isOk());
  EXPECT_STREQ(db->getProductVersion(), "2008 r2");
  EXPECT_EQ(db->getPlatformType(), 7);
  EXPECT_EQ(db->redo().value(), kdbNotSupported);
  reopen();
  KdbRef<KdbTestItem> x;
  ASSERT_TRUE(KdbTestItem::lookup(x, 1).isOk());
  EXPECT_STREQ(x->name(), "after");
}

TEST_F(KdbTest, PagesDeletedBeforeTheirFirstCommitLeaveNoRowAndTheNextPagesStartEmpty) {
  // A page made and deleted again and again within one transaction (as the root of an index that
  // empties and fills): every page gets a new id, starts zero-filled, and no deleted one is saved.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  int kept = 0;
  char* a = nullptr;
  ASSERT_EQ(cf->allocPage(&kept, 4096, 108, 999, 0), kdfOk);
  ASSERT_EQ(cf->addrForWrite(kept, &a), kdfOk);
  std::strcpy(a, "committed");
  ASSERT_TRUE(db->commit().isOk());
  // The baseline for the bound after the loop. If each deleted page kept its memory, the 27 large
  // rounds alone would add 27 * 4096 bytes, well past the 16 * 4096 allowed.
  const long long pageBytes = kdbPageMemoryStats(db).pageBytes;

  std::vector<int> deleted;
  int last = kept;
  for (int round = 0; round < 40; ++round) {
    // Rounds 2, 5, 8 and so on make a small page, so memory freed by one size is followed by a
    // request for the other.
    const int bytes = round % 3 == 2 ? 100 : 4096;
    int id = 0;
    ASSERT_EQ(cf->allocPage(&id, bytes, 108, 999, 0), kdfOk);
    // Ids strictly increase, so the id of a deleted page is not handed out again within the run.
    EXPECT_GT(id, last);
    last = id;
    ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
    const std::vector<char> zeros(static_cast<size_t>(bytes), 0);
    EXPECT_EQ(std::memcmp(a, zeros.data(), zeros.size()), 0) << "round " << round;
    // Fills the page with a non-zero byte, so that memory reused without clearing fails the zero
    // check of a later round.
    std::memset(a, 0x5a, static_cast<size_t>(bytes));
    ASSERT_EQ(cf->deletePage(id), kdfOk);
    // The deletion takes effect at once, without waiting for the commit.
    EXPECT_EQ(cf->addrForRead(id, &a, 0), kdfNoSuchPage);
    deleted.push_back(id);
  }
  // The memory of the deleted pages does not pile up.
  EXPECT_LE(kdbPageMemoryStats(db).pageBytes, pageBytes + 16 * 4096);
  int live = 0;
  ASSERT_EQ(cf->allocPage(&live, 4096, 108, 999, 0), kdfOk);
  ASSERT_EQ(cf->addrForWrite(live, &a), kdfOk);
  EXPECT_EQ(a[0], 0);
  std::strcpy(a, "live");
  // One made and deleted, then rolled back with the transaction.
  ASSERT_TRUE(db->commit().isOk());
  int gone = 0;
  ASSERT_EQ(cf->allocPage(&gone, 4096, 108, 999, 0), kdfOk);
  ASSERT_EQ(cf->deletePage(gone), kdfOk);
  // A committed page is deleted in the same transaction as the page that was never saved. The
  // rollback must bring back kept but not gone.
  ASSERT_EQ(cf->deletePage(kept), kdfOk);
  ASSERT_TRUE(db->rollback().isOk());

  reopen();
  cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(cf->addrForRead(kept, &a, 0), kdfOk);
  EXPECT_STREQ(a, "committed");
  ASSERT_EQ(cf->addrForRead(live, &a, 0), kdfOk);
  EXPECT_STREQ(a, "live");
  for (int id : deleted) EXPECT_EQ(cf->addrForRead(id, &a, 0), kdfNoSuchPage) << id;
  EXPECT_EQ(cf->addrForRead(gone, &a, 0), kdfNoSuchPage);
  // A committed page deleted: its row goes with the next commit.
  ASSERT_EQ(cf->deletePage(kept), kdfOk);
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  cf = db->getWriteFile()->getCacheFile();
  EXPECT_EQ(cf->addrForRead(kept, &a, 0), kdfNoSuchPage);
  ASSERT_EQ(cf->addrForRead(live, &a, 0), kdfOk);
  EXPECT_STREQ(a, "live");
}

namespace {
// Gives the first column of the first row, or -1 if the statement cannot be prepared or has no
// row. Finalizing a null statement does nothing, so both ways out share the one call.
std::int64_t pragmaInt(sqlite3* s, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::int64_t v = -1;
  if (sqlite3_prepare_v2(s, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}
}  // namespace

TEST_F(KdbTest, AFullFileLosesTheTransactionAndEveryLaterWriteIsRefused) {
  for (int i = 1; i <= 10; ++i) item(i, ("kept" + std::to_string(i)).c_str());
  ASSERT_TRUE(db->commit().isOk());
  // The engine's own connection: the limit has to apply to the one whose writes are meant to fail.
  sqlite3* s = db->impl()->db;
  // The file may not grow: the disk is full.
  const std::string limit = "PRAGMA max_page_count=" + std::to_string(pragmaInt(s, "PRAGMA page_count"));
  ASSERT_EQ(sqlite3_exec(s, limit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // Messages of earlier tests may still be here, and the count at the end has to cover this test
  // alone.
  g_msgs.clear();
  KdbSession::registerMessageCallback(collect);
  const std::string big(3000, 'x');
  KdbResult failed;
  // When the file runs full depends on how much is held in memory, so the failure may come from an
  // insert, a name or the commit after the loop. The number added to each name keeps the unique
  // key from refusing it first.
  for (int i = 11; i < 400 && failed.isOk(); ++i) {
    KdbRef<KdbTestItem> r;
    failed = KdbTestItem::insert(r, i);
    if (failed.isOk()) failed = r->set_name((big + std::to_string(i)).c_str());
  }
  if (failed.isOk()) failed = db->commit();
  // Engine errors are reported as -1000 less the SQLite code. SQLITE_FULL is 13, so this is -1013.
  EXPECT_EQ(failed.SQLCode(), -1000 - SQLITE_FULL);
  // The database remembers the failure itself, and later calls answer with the same code.
  EXPECT_EQ(kdbLostTransaction(db).SQLCode(), -1000 - SQLITE_FULL);
  // Space again: the run's later writes still go nowhere, and no commit takes part of its work.
  ASSERT_EQ(sqlite3_exec(s, "PRAGMA max_page_count=1000000", nullptr, nullptr, nullptr), SQLITE_OK);
  KdbRef<KdbTestItem> later;
  EXPECT_EQ(KdbTestItem::insert(later, 5000).SQLCode(), -1000 - SQLITE_FULL);
  EXPECT_EQ(db->setProductVersion("after").SQLCode(), -1000 - SQLITE_FULL);
  EXPECT_EQ(db->commit().SQLCode(), -1000 - SQLITE_FULL);
  (void)db->rollback();
  // The rollback does not lift the refusal. Within this session nothing can be written any more.
  EXPECT_EQ(KdbTestItem::insert(later, 5001).SQLCode(), -1000 - SQLITE_FULL);
  EXPECT_EQ(db->commit().SQLCode(), -1000 - SQLITE_FULL);
  std::int64_t recovered = 0;
  EXPECT_FALSE(db->compact(recovered).isOk());
  KdbSession::registerMessageCallback(nullptr);
  int named = 0;
  for (auto& m : g_msgs) named += m.first == "cannot write file " + path + ": database or disk is full";
  // The user is told once, however many writes are refused after the first failure.
  EXPECT_EQ(named, 1);
  // The file holds its last commit.
  reopen();
  // The loss belongs to the session and not to the file, so a reopen clears it.
  EXPECT_TRUE(kdbLostTransaction(db).isOk());
  EXPECT_EQ(KdbTestItem::getCount(), 10);
  EXPECT_STREQ(db->getProductVersion(), "2008 r2");
  KdbRef<KdbTestItem> k;
  EXPECT_EQ(KdbTestItem::lookup(k, 10).SQLCode(), 0);
  // The first item of the failed transaction, which may have been accepted at the time, is not in
  // the file.
  EXPECT_EQ(KdbTestItem::lookup(k, 11).SQLCode(), 100);
  // The next session writes again.
  item(11, "eleven");
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  EXPECT_EQ(KdbTestItem::getCount(), 11);
}

TEST_F(KdbTest, ATransactionTheEngineEndedIsNotFollowedByAutoCommits) {
  item(1, "one");
  ASSERT_TRUE(db->commit().isOk());
  item(2, "two");
  KdbRef<KdbTestItem> k;
  // Item 2 is visible inside the open transaction, so its absence at the end is the work of the
  // rollback below.
  ASSERT_EQ(KdbTestItem::lookup(k, 2).SQLCode(), 0);
  // The engine undoes the transaction by itself, as it does after some failures.
  ASSERT_EQ(sqlite3_exec(db->impl()->db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  KdbRef<KdbTestItem> r;
  // Any of the three steps may be the first to notice, as an insert can be held back before it is
  // written. Each later step runs only if the ones before it passed.
  KdbResult refused = KdbTestItem::insert(r, 3);
  if (refused.isOk()) refused = r->set_name("three");
  if (refused.isOk()) refused = KdbTestItem::lookup(k, 3);
  EXPECT_FALSE(refused.isOk());
  // With its transaction gone, SQLite would commit each further statement by itself. The loss has
  // to be noticed and kept, so that no such piece is saved.
  EXPECT_FALSE(kdbLostTransaction(db).isOk());
  EXPECT_FALSE(db->commit().isOk());
  reopen();
  // Only item 1 was committed: item 2 went with the transaction, and item 3 must not have been
  // saved on its own.
  EXPECT_EQ(KdbTestItem::getCount(), 1);
  EXPECT_EQ(KdbTestItem::lookup(k, 3).SQLCode(), 100);
}
