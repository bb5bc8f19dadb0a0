// Open databases: files, transactions, statement cache, key lookups and inserts.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/kdb/kdb.h"
#include "platform/kdb/kdb_txn.h"
#include "platform/kdb/kdb_pagecheck.h"
#include "platform/kdb/src/kdb_internal.h"
#include "platform/kdb/src/kdb_sumvfs.h"

// Opens, creates, commits, rolls back and closes SQLite-backed databases and runs key lookups,
// range reads, counts and inserts on them. An open checks the file inside a transaction and
// registers a slot as one of its last steps; a writable database then stays in a transaction, each
// commit or rollback starting the next. Reads flush unsaved handle changes first so that SQL sees
// them, and writes first have live iterators take in their rows. Prepared statements are shared
// through a cache by key and must be reset after use. Engine failures pass through sqlFail, which
// may declare the transaction lost until close.
void kdbIterMaterialise(KdbIterImpl* it);
void kdbIterDetach(KdbIterImpl* it);
KdbIterImpl* kdbIterNextLive(KdbIterImpl* it);

// ---------------------------------------------------------------------------------------------
// Database slots: handles name their database by slot and serial, so a closed database is never
// reached through a stale handle.

KdbSlot* g_kdbSlotTab = nullptr;
int g_kdbSlotCount = 0;

namespace {

// Says that the file is damaged: the page the checks refused, or the engine's word.
void kdbDbDamaged(sqlite3* db, const std::string& path, int rc) {
  // A page number above 0 means the checksum layer has recorded the page it refused, which makes a
  // more exact message than the engine's text. Otherwise the text comes from the result code.
  const KdbSumDamage damage = kdbSumVfsDamage(db);
  const std::string what = damage.page > 0 ? "file page " + std::to_string(damage.page) + " " + damage.what
                                           : std::string(sqlite3_errstr(rc));
  KdbSession::message(("The database " + path + " is damaged: " + what + ".").c_str(), kdbMsgError);
}

// Never destroyed: handles and iterators held in static storage are released
// at exit, after function-local statics are gone.
std::vector<KdbSlot>& kdbSlots() {
  static auto* s = new std::vector<KdbSlot>;
  return *s;
}
// Publishes the slot table to the inline kdbResolve.
void kdbDbSlotPublish() {
  auto& s = kdbSlots();
  // The vector may move its elements when it grows, so the pointer and the count are published
  // again after a slot is taken or released. A stale pointer would lead readers of the global into
  // freed storage.
  g_kdbSlotTab = s.data();
  g_kdbSlotCount = static_cast<int>(s.size());
}
// Raised before it is used, so the first database gets serial 1. The value 0 is left for a
// database without a slot, as kdbDbSlotRelease sets it.
std::uint32_t g_kdbSerial = 0;

// Written by create() and compared by open(). Changing the text makes existing files be refused as
// not being model databases.
constexpr const char* kKdbMagic = "krv-kdb-model";
constexpr int kKdbRunningPlatform = 7;

// Takes the first free slot, or appends one, and gives it a new serial. With slots 0 and 2 in use
// and 1 free, the database gets slot 1; a handle that still names slot 1 with the earlier serial
// no longer matches it.
void kdbDbSlotAcquire(KdbDbImpl* d) {
  auto& s = kdbSlots();
  int slot = -1;
  for (int i = 0; i < static_cast<int>(s.size()); ++i)
    if (!s[i].db) {
      slot = i;
      break;
    }
  if (slot < 0) {
    slot = static_cast<int>(s.size());
    s.emplace_back();
  }
  s[slot].db = d;
  s[slot].serial = ++g_kdbSerial;
  d->slot = slot;
  d->serial = s[slot].serial;
  kdbDbSlotPublish();
}

// Overwrites the slot with an empty one instead of erasing it: erasing would shift the slots
// behind it, and the handles of other open databases name theirs by index. A database that has no
// slot (-1) passes through unharmed.
void kdbDbSlotRelease(KdbDbImpl* d) {
  if (d->slot >= 0) kdbSlots()[d->slot] = KdbSlot();
  kdbDbSlotPublish();
  d->slot = -1;
  d->serial = 0;
}

// Every type but 6 and 7 is foreign, including the 0 that open() stores when the file names no
// platform.
bool kdbDbPlatformForeign(int type) {
  // Byte order little and word size 32 are the running platform's (types 6 and 7).
  return type != 6 && type != 7;
}
}  // namespace

// Gives null both for a missing database and for one that is not open, so callers need one test
// before they use the connection.
KdbDbImpl* kdbImplOf(Database* db) {
  if (!db) return nullptr;
  KdbDbImpl* d = db->impl();
  return d && d->db ? d : nullptr;
}

// ---------------------------------------------------------------------------------------------
// KdbDbImpl

KdbResult KdbDbImpl::sqlFail(int rc) const {
  // After the transaction was lost every failure is that loss: the statements refused since then
  // fail because of it.
  if (!lost.isOk()) return lost;
  // The low byte of an extended result code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067,
  // and 2067 & 0xFF gives 19, SQLITE_CONSTRAINT.
  int prim = rc & 0xFF;
  if (prim == SQLITE_CONSTRAINT) {
    // Violations of uniqueness become kdbDuplicate, which callers can treat as an answer. Another
    // kind, such as a NOT NULL violation, falls through to the general engine error with the code
    // -1019.
    int ext = rc;
    if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_ROWID)
      return KdbResult(kdbDuplicate);
  }
  if (prim == SQLITE_READONLY) return KdbResult(kdbReadOnlyDb, -(1000 + prim), sqlite3_errstr(rc));
  // A full disk or a failing one is named with the file, once per transaction: the statements
  // after it fail for the same reason. The engine may have undone the transaction or only the
  // statement; either way the transaction no longer holds the run's work.
  // A page of the file that fails its checksum: named with the file, the transaction is lost.
  if (rc == SQLITE_IOERR_DATA || prim == SQLITE_CORRUPT) {
    // The flag keeps one failure from being announced by each statement that fails after it.
    // commit(), rollback() and close() clear it.
    if (!writeFailureNamed) {
      writeFailureNamed = true;
      kdbDbDamaged(db, path, rc);
    }
    KdbResult r(kdbEngineError, -(1000 + prim), "the file is damaged");
    // A read-only database has no work to lose, so its state is left alone and later reads may
    // still be tried.
    if (mode == kdbModeReadWrite) loseTransaction(r);
    return r;
  }
  if (prim == SQLITE_FULL || prim == SQLITE_IOERR) {
    if (!writeFailureNamed) {
      writeFailureNamed = true;
      KdbSession::message(("cannot write file " + path + ": " + sqlite3_errstr(rc)).c_str(), kdbMsgError);
    }
    KdbResult r(kdbEngineError, -(1000 + prim), sqlite3_errstr(rc));
    if (mode == kdbModeReadWrite) loseTransaction(r);
    return r;
  }
  // A lock held elsewhere gets its own value, so that a caller can tell a wait from a broken file:
  // SQLITE_BUSY (5) gives kdbBusy with the code -1005.
  KdbResult r = prim == SQLITE_BUSY || prim == SQLITE_LOCKED
                    ? KdbResult(kdbBusy, -(1000 + prim), sqlite3_errstr(rc))
                    : KdbResult(kdbEngineError, -(1000 + prim), sqlite3_errstr(rc));
  // Other failures (memory, interrupt, a lock) may end the transaction too.
  if (inTxn && db && sqlite3_get_autocommit(db) != 0) loseTransaction(r);
  return r;
}

// Records the failure that ended the transaction; the first one stays, so later reports name the
// cause and not a consequence. From then on checkWritable() and sqlFail() return it. The state
// lasts until close(): rollback() does not clear it.
void KdbDbImpl::loseTransaction(const KdbResult& r) const {
  if (!lost.isOk() || !db) return;
  lost = r;
  // The engine itself refuses every write from now on: no statement can start and commit a
  // transaction of its own.
  sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
}

// Returns the statement cached under the key, or prepares and caches it. On a hit the SQL text is
// not looked at, so whatever alters the text must be part of the key. The cache keeps ownership;
// the caller resets the statement after use and does not finalize it. Null means failure, with the
// reason in err when err is given.
sqlite3_stmt* KdbDbImpl::stmt(std::uint64_t key, const std::string& sql, KdbResult* err) {
  auto it = stmts.find(key);
  // A null entry stands for a statement that take() has handed out. A new one is then prepared and
  // fills the entry, so give() will find it occupied.
  if (it != stmts.end() && it->second) return it->second;
  sqlite3_stmt* s = nullptr;
  int rc =
      sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()) + 1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  if (rc != SQLITE_OK) {
    if (err) *err = sqlFail(rc);
    KdbSession::message(sqlite3_errmsg(db), kdbMsgError);
    return nullptr;
  }
  stmts[key] = s;
  return s;
}

// Hands a statement over to the caller, who must bring it back with give(). The entry stays in the
// map as null, so a second reader with the same key gets a statement of its own and cannot disturb
// the position of the first.
sqlite3_stmt* KdbDbImpl::take(std::uint64_t key, const std::string& sql, KdbResult* err) {
  auto it = stmts.find(key);
  if (it != stmts.end() && it->second) {
    sqlite3_stmt* s = it->second;
    it->second = nullptr;
    return s;
  }
  sqlite3_stmt* s = nullptr;
  int rc =
      sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()) + 1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  if (rc != SQLITE_OK) {
    if (err) *err = sqlFail(rc);
    KdbSession::message(sqlite3_errmsg(db), kdbMsgError);
    return nullptr;
  }
  return s;
}

// Takes back a statement from take(). If two were out under one key, the first to return fills the
// entry and the second finds it occupied and is finalized, so the cache holds at most one per key.
void KdbDbImpl::give(std::uint64_t key, sqlite3_stmt* s) {
  if (!s) return;
  sqlite3_reset(s);
  // Text and blobs are bound by address (SQLITE_STATIC), so the bindings must go before the
  // statement is parked: the memory they point to may not outlive its use.
  sqlite3_clear_bindings(s);
  auto it = stmts.find(key);
  if (it != stmts.end() && !it->second) {
    it->second = s;
    return;
  }
  if (it == stmts.end()) {
    stmts[key] = s;
    return;
  }
  sqlite3_finalize(s);
}

// Must run before the connection is closed, since SQLite keeps a connection alive while statements
// on it remain. Entries that are null belong to statements still handed out and are skipped.
void KdbDbImpl::finalizeAll() {
  for (auto& kv : stmts)
    if (kv.second) sqlite3_finalize(kv.second);
  stmts.clear();
  for (auto& kv : updStmts)
    if (kv.second) sqlite3_finalize(kv.second);
  updStmts.clear();
}

// Runs SQL that returns no rows. The message text is allocated by SQLite and must be freed here;
// the result code goes through sqlFail, so a failing COMMIT or BEGIN can also mark the transaction
// as lost.
KdbResult KdbDbImpl::exec(const char* sql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (msg) {
    if (rc != SQLITE_OK) KdbSession::message(msg, kdbMsgError);
    sqlite3_free(msg);
  }
  return rc == SQLITE_OK ? KdbResult() : sqlFail(rc);
}

KdbResult KdbDbImpl::flush() {
  if (dirty) {
    KdbResult r = KdbHandleOps::flush(*dirty, this);
    // A failure already waiting in deferred is kept in preference to the new one, so the earliest
    // is reported.
    if (!r.isOk() && deferred.isOk()) deferred = r;
  }
  // The waiting failure is handed out once and then cleared: the next flush() with nothing dirty
  // returns ok. A caller that ignores the result has therefore dropped the error.
  if (!deferred.isOk()) {
    KdbResult r = deferred;
    deferred = KdbResult();
    return r;
  }
  return KdbResult();
}

// Finds the rows whose field a refers to target and notes each of them for settleNeeds(), which
// looks at commit whether the field is null. The type filter keeps out rows of other kinds that
// share the table.
KdbResult KdbDbImpl::noteNeedRefs(int a, std::int64_t target) {
  const KdbSchemaRt& s = kdbSchema();
  const KdbAttrRt& ar = s.attr[static_cast<std::size_t>(a)];
  const KdbEntityRt& e = s.ent[static_cast<std::size_t>(kdb_attr_table[a].entity)];
  KdbResult r;
  sqlite3_stmt* st = KDB_STMT(this, kdbKey(kdbOpNeedRefs, static_cast<std::uint64_t>(a)),
                              "SELECT rowid FROM " + s.ent[static_cast<std::size_t>(ar.root)].table + " WHERE " +
                                  ar.colName + "=?1" + e.typeFilter,
                              &r);
  if (!st) return r;
  sqlite3_bind_int64(st, 1, target);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) noteNeedRow(ar.root, sqlite3_column_int64(st, 0), a);
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? KdbResult() : sqlFail(rc);
}

// Looks at the noted fields before a commit and, if one is still null, withdraws the vouch for the
// file. open() skips kdbDbCheckRefs for a vouched file, so such a null must not be covered by it.
// The commit itself is not stopped: the result is ok on both ways out.
KdbResult KdbDbImpl::settleNeeds() {
  if (needNulls.empty() && !needNullsOver) return KdbResult();
  // Sorting puts equal notes side by side, which std::unique needs; a row noted several times is
  // then queried once.
  std::sort(needNulls.begin(), needNulls.end());
  needNulls.erase(std::unique(needNulls.begin(), needNulls.end()), needNulls.end());
  const KdbSchemaRt& s = kdbSchema();
  bool held = needNullsOver;
  KdbResult r;
  for (const auto& n : needNulls) {
    if (held) break;
    const std::int64_t root = n[0], row = n[1], a = n[2];
    const KdbAttrRt& ar = s.attr[static_cast<std::size_t>(a)];
    const KdbEntityRt& e = s.ent[static_cast<std::size_t>(kdb_attr_table[a].entity)];
    sqlite3_stmt* st = KDB_STMT(this, kdbKey(kdbOpNeed, static_cast<std::uint64_t>(a)),
                                "SELECT 1 FROM " + s.ent[static_cast<std::size_t>(root)].table +
                                    " WHERE rowid=?1 AND " + ar.colName + " IS NULL" + e.typeFilter,
                                &r);
    // A row that cannot be read again counts as one that holds the null.
    int rc = SQLITE_ROW;
    if (st) {
      sqlite3_bind_int64(st, 1, row);
      rc = sqlite3_step(st);
      sqlite3_reset(st);
    }
    // SQLITE_DONE is the one answer that settles a note: the field has been filled since, or the
    // row is gone. Anything else ends the search, because one held null already decides the
    // outcome.
    if (rc != SQLITE_DONE) {
      held = true;
      break;
    }
  }
  needNulls.clear();
  needNullsOver = false;
  if (held) kdbSumVfsUnvouch(db);
  return KdbResult();
}

void KdbDbImpl::materialiseAll() {
  KdbIterImpl* it = live;
  while (it) {
    // The next iterator is fetched first, so the walk does not depend on what materialising does
    // to the links of the current one.
    KdbIterImpl* next = kdbIterNextLive(it);
    kdbIterMaterialise(it);
    it = next;
  }
}

// Tells whether a write may start, testing in order for a closed database, a read-only one, a
// transaction already lost, and one that SQLite ended by itself. Without the last test the next
// statement would run outside a transaction and commit on its own.
KdbResult KdbDbImpl::checkWritable() {
  if (!db) return KdbResult(kdbNoDatabase);
  if (mode != kdbModeReadWrite) return KdbResult(kdbReadOnlyDb, -12, "database opened read-only");
  if (!lost.isOk()) return lost;
  if (inTxn && sqlite3_get_autocommit(db) != 0) {
    // The engine ended the transaction after a failure that was not seen here.
    const int ec = sqlite3_extended_errcode(db);
    // The last error code may already have been replaced by a success code. SQLITE_ABORT (4) then
    // stands in, which gives the result code -1004.
    const int prim = ec != SQLITE_OK && ec != SQLITE_ROW && ec != SQLITE_DONE ? ec & 0xFF : SQLITE_ABORT;
    KdbSession::message(
        ("cannot write file " + path + ": the transaction was ended by a failure (" + sqlite3_errstr(prim) + ")")
            .c_str(),
        kdbMsgError);
    // Set by hand because the message was issued here and not in sqlFail, which would otherwise
    // name the file a second time.
    writeFailureNamed = true;
    loseTransaction(KdbResult(kdbEngineError, -(1000 + prim), sqlite3_errstr(prim)));
    return lost;
  }
  return KdbResult();
}

// Prepares a change to rows. Unsaved handle changes go first, so that they reach the tables before
// the new write; then live iterators take in their rows, so that the write does not alter what
// they still have to deliver; last, the row change is announced and the database is marked as
// changed.
KdbResult KdbDbImpl::beforeWrite() {
  KdbResult r = checkWritable();
  if (!r.isOk()) return r;
  r = flush();
  if (!r.isOk()) return r;
  materialiseAll();
  rowsChange(-1);
  changed = true;
  return KdbResult();
}

// The lighter form that the inserts use: it flushes what concerns the two given tables and raises
// the change counter, but does not announce a change of rows as beforeWrite() does.
KdbResult KdbDbImpl::beforeWriteKeepRows(int rootA, int rootB) {
  KdbResult r = checkWritable();
  if (!r.isOk()) return r;
  r = KdbHandleOps::flushFor(this, rootA, rootB);
  if (!r.isOk()) return r;
  materialiseAll();
  ++gen;
  changed = true;
  return KdbResult();
}

// Binds by the type of the cell but converts numbers to the kind of the column, so that stored
// values have one type per column. An integer 3 for a real field is bound as 3.0; a real 3.9 for
// an integer or reference field is cut to 3.
int kdbBindCell(sqlite3_stmt* s, int idx, const KdbCell& c, KdbKind kind) {
  switch (c.t) {
    case KdbCell::Null:
      return sqlite3_bind_null(s, idx);
    case KdbCell::Int:
      if (kdbIsRealKind(kind)) return sqlite3_bind_double(s, idx, static_cast<double>(c.i));
      return sqlite3_bind_int64(s, idx, c.i);
    case KdbCell::Real:
      if (kdbIsIntKind(kind) || kind == KdbKind::REF) return sqlite3_bind_int64(s, idx, static_cast<std::int64_t>(c.d));
      return sqlite3_bind_double(s, idx, c.d);
    case KdbCell::Text:
      // The text is not copied: the cell must stay unchanged until the statement has been stepped
      // and reset or its bindings replaced.
      return sqlite3_bind_text(s, idx, c.s.data(), static_cast<int>(c.s.size()), SQLITE_STATIC);
    case KdbCell::Blob:
      return sqlite3_bind_blob(s, idx, c.s.data(), static_cast<int>(c.s.size()), SQLITE_STATIC);
  }
  return SQLITE_MISUSE;
}

// ---------------------------------------------------------------------------------------------
// Database

Database::Database() : m_impl(new KdbDbImpl(this)) {}

// The close comes first because it discards the dirty handle, detaches iterators and rolls back
// open work, which all need the implementation object.
Database::~Database() {
  close();
  delete m_impl;
}

namespace {

// The common way out for a failed open or create. Statements are finalized before the connection
// closes, and the null connection lets the same object be opened again. No slot has to be given
// back, since both callers acquire it after their last possible failure.
KdbResult kdbDbOpenFail(KdbDbImpl* d, KdbResult r) {
  d->finalizeAll();
  if (d->db) sqlite3_close_v2(d->db);
  d->db = nullptr;
  return r;
}

// Reads one value of the meta table. An absent key is reported as SQLITE_NOTFOUND, so that open()
// can tell it from a file that cannot be read; a key whose value is NULL counts as found and reads
// as empty text.
bool kdbDbMetaGet(sqlite3* db, const char* key, std::string& out, int* rcOut) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT \"value\" FROM \"_kdb_meta\" WHERE \"key\"=?1", -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      out.clear();
      rc = SQLITE_NOTFOUND;
    }
  }
  sqlite3_finalize(s);
  if (rcOut) *rcOut = rc;
  return rc == SQLITE_OK;
}

// True when the page table has the column of page checksums.
bool kdbDbHasPageSums(sqlite3* db) {
  // By the table's columns: a quoted name that names no column would read as a text.
  sqlite3_stmt* s = nullptr;
  bool has = false;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(\"_kdb_page\")", -1, &s, nullptr) == SQLITE_OK)
    while (!has && sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(s, 1);
      has = name && std::strcmp(reinterpret_cast<const char*>(name), "sum") == 0;
    }
  sqlite3_finalize(s);
  return has;
}

// Checks every page of the open file; a file that carries no checksums is named in a warning.
KdbResult kdbDbCheckPages(sqlite3* db, const std::string& path) {
  bool checked = false;
  const KdbSumDamage damage = kdbSumVfsCheckAll(db, &checked);
  if (damage.page > 0) {
    KdbSession::message(
        ("The database " + path + " is damaged: file page " + std::to_string(damage.page) + " " + damage.what + ".")
            .c_str(),
        kdbMsgError);
    return KdbResult(kdbOpenFailed, -40, "the file is damaged");
  }
  if (!checked)
    KdbSession::message(
        ("The database " + path + " carries no page checksums: damage to it cannot be detected.").c_str(),
        kdbMsgWarning);
  return KdbResult();
}

// Calls `empty` with the name of each table of the open file that holds no row: those whose root
// page the check of every page found to be a leaf without cells. None when the file was not so
// checked.
template <class Empty>
void kdbDbEmptyTables(sqlite3* db, Empty&& empty) {
  const std::vector<std::int64_t>* leaves = kdbSumVfsEmptyLeaves(db);
  // Without a list nothing is reported as empty. That costs time but not correctness: the caller
  // then reads those tables as well.
  if (!leaves || leaves->empty()) return;
  sqlite3_stmt* q = nullptr;
  // The test for each root page is a binary search, so the page numbers in the list must be in
  // ascending order.
  if (sqlite3_prepare_v2(db, "SELECT rootpage,name FROM sqlite_master WHERE type='table'", -1, &q, nullptr) ==
      SQLITE_OK)
    while (sqlite3_step(q) == SQLITE_ROW)
      if (std::binary_search(leaves->begin(), leaves->end(), sqlite3_column_int64(q, 0))) {
        const unsigned char* name = sqlite3_column_text(q, 1);
        if (name) empty(std::string_view(reinterpret_cast<const char*>(name)));
      }
  sqlite3_finalize(q);
}

// The row checks kdbDbCheckRefs makes, in words: a change to what they check changes this text, and
// with it the digest that the engine's word for a file carries.
constexpr const char* kKdbRowChecks =
    "kdb row checks 1: type codes in their tree's range; references to a row of the target's kind; reference list "
    "members and owners that exist; needed fields and primary key fields not null";

// Checks that every stored reference names a row of its target's kind, every reference list's
// owner and members exist, every type code lies in its tree's range and every field a record
// needs (marked so in the schema, and the fields of primary keys) holds a value: removing a row
// sets the references to it to null, so a value that names nothing is damage. Each table that
// holds rows and is checked or named is read once; the first fault is named with its table, row
// and field, in the order of the tables and of their checks.
KdbResult kdbDbCheckRefs(sqlite3* db, const std::string& path) {
  // Works in three stages: the schema is turned into a list of checks per table; the tables are
  // read once, settling type codes and nulls on the spot and collecting reference values; then the
  // collected values are looked up in the sorted row ids. References cannot be settled during the
  // read because their target table may not have been read yet.
  const KdbSchemaRt& s = kdbSchema();
  const auto name = [](int e) { return std::string(kdb_entity_table[e].name); };
  const auto damaged = [&](const std::string& what) {
    KdbSession::message(("The database " + path + " is damaged: " + what + ".").c_str(), kdbMsgError);
    return KdbResult(kdbOpenFailed, -40, "the file is damaged");
  };
  const auto failed = [](int rc) { return KdbResult(kdbEngineError, -(1000 + (rc & 0xFF)), sqlite3_errstr(rc)); };
  enum class Kind { Type, Ref, Member, Owner, Need };
  // A check and the first row that fails it: its row, value and place in the table's order.
  struct Check {
    Check(Kind k, int attr, int c) : kind(k), a(attr), col(c) {}
    Kind kind;
    int a;    // the attribute (-1: the type code)
    int col;  // its column in the table's read
    // The zero-based place of the faulty row in the table's read, -1 while no fault is known.
    // Places are compared so that the earliest fault of a check is the one reported.
    std::int64_t at = -1;
    std::int64_t row = 0;
    std::string value;
    // Integer values of references, resolved once every named table is read: row, value, place.
    std::vector<std::array<std::int64_t, 3>> refs;
  };
  struct Table {
    const std::string* table = nullptr;  // the schema's quoted name
    int root = -1;                       // -1: the side table of a reference aggregate
    std::vector<Check> checks;
    std::vector<const std::string*> cols;  // read after the row (and the type code of a hierarchy)
    bool named = false;                    // a reference's target: its rows and codes are kept
    bool empty = false;                    // holds no row
  };
  std::vector<Table> tables;
  tables.reserve(s.ent.size());
  // The place in `tables` of each root entity's table and of each attribute's side table.
  std::vector<int> at(s.ent.size() + static_cast<std::size_t>(kdb_attr_count), -1);
  const auto table = [&](const std::string& t, int root, int a = -1) -> Table& {
    // Root tables use their entity number as index and side tables follow behind them by attribute
    // number: with 50 entities, the side table of attribute 3 is found at index 53.
    int& i = at[root >= 0 ? static_cast<std::size_t>(root) : s.ent.size() + static_cast<std::size_t>(a)];
    if (i < 0) {
      i = static_cast<int>(tables.size());
      tables.push_back({});
      tables.back().table = &t;
      tables.back().root = root;
      tables.back().checks.reserve(8);
      tables.back().cols.reserve(8);
    }
    return tables[static_cast<std::size_t>(i)];
  };
  const auto column = [](Table& t, const std::string& c) {
    // A field that is both a reference and needed is selected once, and both of its checks share
    // the column number.
    for (std::size_t i = 0; i < t.cols.size(); ++i)
      if (*t.cols[i] == c) return static_cast<int>(i);
    t.cols.push_back(&c);
    return static_cast<int>(t.cols.size() - 1);
  };
  for (int e = 0; e < static_cast<int>(s.ent.size()); ++e) {
    const KdbEntityRt& r = s.ent[e];
    // The type check is entered before the others. Faults are reported in the order of the checks,
    // so a bad type code is named before the references and nulls that would be judged by it.
    if (r.root == e && r.hierarchy) table(r.table, e).checks.emplace_back(Kind::Type, -1, -1);
  }
  for (int a = 0; a < kdb_attr_count; ++a) {
    if (kdb_attr_table[a].entity < 0 || kdb_attr_table[a].target < 0) continue;
    const KdbAttrRt& ar = s.attr[a];
    if (kdb_attr_table[a].kind == KdbKind::REF && ar.col >= 0) {
      Table& t = table(s.ent[ar.root].table, ar.root);
      t.checks.emplace_back(Kind::Ref, a, column(t, ar.colName));
    } else if (!ar.side.empty()) {
      Table& t = table(ar.side, -1, a);
      // A side table is read as owner, then member, so column 1 is the member and column 0 the
      // owner.
      t.checks.emplace_back(Kind::Member, a, 1);
      t.checks.emplace_back(Kind::Owner, a, 0);
    }
  }
  for (int a = 0; a < kdb_attr_count; ++a) {
    const KdbAttrRt& ar = s.attr[a];
    // A field that is the row id itself needs no check, because SQLite does not store a null
    // there.
    if (!ar.need || kdb_attr_table[a].entity < 0 || ar.col < 0 || ar.isRowid) continue;
    Table& t = table(s.ent[ar.root].table, ar.root);
    t.checks.emplace_back(Kind::Need, a, column(t, ar.colName));
  }
  // The tables references name: their rows and type codes are kept.
  for (int a = 0; a < kdb_attr_count; ++a) {
    if (kdb_attr_table[a].entity < 0 || kdb_attr_table[a].target < 0) continue;
    const KdbAttrRt& ar = s.attr[a];
    if (!(kdb_attr_table[a].kind == KdbKind::REF && ar.col >= 0) && ar.side.empty()) continue;
    table(s.ent[ar.targetRoot].table, ar.targetRoot).named = true;
    // The owners of a list are looked up as well as its members, so the rows of the owning table
    // must be kept too.
    if (!ar.side.empty()) table(s.ent[ar.root].table, ar.root).named = true;
  }
  // The rows of each named root table and their type codes (a code that is not an integer as
  // kNoCode), in the order of their row ids.
  constexpr std::int64_t kNoCode = INT64_MIN;
  std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> rows(s.ent.size());
  // The tables that hold no row are not read.
  {
    // The schema keeps table names in quotes while sqlite_master holds them bare, so the first and
    // last character are cut off for the comparison. The views point into the schema's strings and
    // copy nothing.
    std::unordered_map<std::string_view, std::size_t> byName;
    for (std::size_t i = 0; i < tables.size(); ++i)
      byName.emplace(std::string_view(*tables[i].table).substr(1, tables[i].table->size() - 2), i);
    kdbDbEmptyTables(db, [&](std::string_view name) {
      const auto it = byName.find(name);
      if (it != byName.end()) tables[it->second].empty = true;
    });
  }
  // The root tables that references read so far name.
  std::vector<char> wanted(s.ent.size(), 0);
  // The tables checked first, then those only named that a reference names.
  for (int pass = 0; pass < 2; ++pass)
    for (Table& t : tables) {
      // A table without rows is skipped and its row list stays empty, so a reference that names it
      // is later found to name nothing.
      if (t.empty || (pass == 0) != !t.checks.empty()) continue;
      // A table that is merely a target is read only if some stored reference names it. The marks
      // for this are made in pass 0, which is why these tables must wait for pass 1.
      if (pass == 1 && !(t.named && wanted[static_cast<std::size_t>(t.root)])) continue;
      const bool side = t.root < 0;
      const bool coded = !side && s.ent[t.root].hierarchy;
      std::string sql = side ? "SELECT \"o\",\"m\"" : coded ? "SELECT rowid,\"_type\"" : "SELECT rowid";
      for (const std::string* c : t.cols) sql += "," + *c;
      sql += " FROM " + *t.table;
      // The number of fixed columns in front of the checked ones. In a hierarchy, row id and type
      // code come first, so the field with column number 0 is result column 2.
      const int first = side ? 0 : coded ? 2 : 1;
      sqlite3_stmt* q = nullptr;
      int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr);
      std::int64_t place = 0;
      const auto text = [&](int c) {
        const unsigned char* v = sqlite3_column_text(q, c);
        return sqlite3_column_type(q, c) == SQLITE_NULL ? std::string("NULL")
               : v                                      ? std::string(reinterpret_cast<const char*>(v))
                                                        : "";
      };
      while (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
        // The loop condition wants SQLITE_OK before it steps again, so the row code is replaced
        // here. After the loop SQLITE_DONE means the table was read to its end, and any other
        // value is a failure.
        rc = SQLITE_OK;
        const std::int64_t row = sqlite3_column_int64(q, 0);
        const bool codeOk = coded && sqlite3_column_type(q, 1) == SQLITE_INTEGER;
        const std::int64_t code = codeOk ? sqlite3_column_int64(q, 1) : kNoCode;
        if (t.named && !side) rows[static_cast<std::size_t>(t.root)].emplace_back(row, code);
        for (Check& c : t.checks) {
          if (c.at >= 0 && c.kind != Kind::Ref && c.kind != Kind::Member && c.kind != Kind::Owner) continue;
          switch (c.kind) {
            case Kind::Type:
              // Valid codes run from 0 to one below the size of the list: with four entities in
              // the hierarchy, 3 passes and 4 is a fault.
              if (!codeOk || code < 0 || code >= static_cast<std::int64_t>(s.ent[t.root].codeToEntity.size())) {
                c.at = place;
                c.row = row;
                c.value = text(1);
              }
              break;
            case Kind::Need: {
              if (sqlite3_column_type(q, first + c.col) != SQLITE_NULL) break;
              // A field of a subtype is needed in the rows of that subtype only.
              const KdbEntityRt& e = s.ent[kdb_attr_table[c.a].entity];
              // With a code range of 3 to 5 for the subtype, a null in a row with code 2 is in
              // order. A row whose code is unreadable is passed over as well; the type check
              // reports it in the table of a hierarchy.
              if (e.base >= 0 && (!codeOk || code < e.typeLo || code > e.typeHi)) break;
              c.at = place;
              c.row = row;
              break;
            }
            case Kind::Ref:
            case Kind::Member:
            case Kind::Owner: {
              const int k = side ? c.col : first + c.col;
              const int type = sqlite3_column_type(q, k);
              // Null in a reference field means that it refers to nothing, which is allowed. In a
              // list's owner or member column it goes on to the type test below and is recorded as
              // a fault.
              if (type == SQLITE_NULL && c.kind == Kind::Ref) break;
              const std::int64_t owner = side ? sqlite3_column_int64(q, 0) : row;
              if (type != SQLITE_INTEGER) {
                if (c.at < 0) {
                  c.at = place;
                  c.row = owner;
                  c.value = text(k);
                }
                break;
              }
              // Once a value that is not an integer has been recorded, later rows cannot hold an
              // earlier fault, so collecting stops. The values collected before it are still
              // looked up, as one of them may fail at an earlier place.
              if (c.at >= 0) break;
              c.refs.push_back({owner, sqlite3_column_int64(q, k), place});
              const int e = c.kind == Kind::Owner ? kdb_attr_table[c.a].entity : kdb_attr_table[c.a].target;
              wanted[static_cast<std::size_t>(s.ent[e].root)] = 1;
              break;
            }
          }
        }
        ++place;
      }
      sqlite3_finalize(q);
      if (rc != SQLITE_DONE) return failed(rc);
      // In the order of the row ids, whichever order the table was read in.
      if (!side) {
        auto& r = rows[static_cast<std::size_t>(t.root)];
        if (!std::is_sorted(r.begin(), r.end())) std::sort(r.begin(), r.end());
      }
    }
  // Whether row `v` is one of entity e's rows, and the entity the row is when it is a row of e's table.
  const auto find = [&](int e, std::int64_t v) -> const std::pair<std::int64_t, std::int64_t>* {
    const auto& r = rows[static_cast<std::size_t>(s.ent[e].root)];
    // Pairs compare by row id first and type code second. With the smallest possible code in the
    // search value, the result is the first pair whose row id is at least v, whatever its code.
    const auto it = std::lower_bound(r.begin(), r.end(), std::make_pair(v, INT64_MIN));
    return it != r.end() && it->first == v ? &*it : nullptr;
  };
  const auto exists = [&](int e, std::int64_t v) {
    const auto* r = find(e, v);
    // For a root entity it is enough that the row is there. For a subtype its code must also lie
    // in the subtype's range, so a row of a sibling kind does not count as a target.
    return r && (s.ent[e].base < 0 ||
                 (r->second != kNoCode && r->second >= s.ent[e].typeLo && r->second <= s.ent[e].typeHi));
  };
  for (Table& t : tables) {
    if (t.empty) continue;
    for (Check& c : t.checks) {
      // The first reference that names nothing, when it comes before the first fault found.
      for (const auto& [owner, v, place] : c.refs) {
        // The values were collected in reading order, so their places only rise and the search can
        // end at the first one that is not before the known fault.
        if (c.at >= 0 && place >= c.at) break;
        const int e = c.kind == Kind::Owner ? kdb_attr_table[c.a].entity : kdb_attr_table[c.a].target;
        if (exists(e, v)) continue;
        c.at = place;
        c.row = owner;
        c.value = std::to_string(v);
        break;
      }
      if (c.at < 0) continue;
      if (c.kind == Kind::Type)
        return damaged("table " + t.table->substr(1, t.table->size() - 2) + " row " + std::to_string(c.row) +
                       " has the type code " + c.value + ", outside its range");
      const KdbAttrRt& ar = s.attr[c.a];
      const std::string field = kdb_attr_table[c.a].name;
      if (c.kind == Kind::Need)
        return damaged("table " + name(ar.root) + " row " + std::to_string(c.row) + " field " + field +
                       " holds no value, which its records need");
      if (c.kind == Kind::Owner)
        return damaged("the list " + field + " of table " + name(ar.root) + " names its owner row " + c.value +
                       ", which does not exist");
      // A row of another kind, or none.
      const int target = kdb_attr_table[c.a].target;
      const int root = ar.targetRoot;
      std::string what = std::string(target == root ? "" : " as a " + name(target)) + ", which does not exist";
      const auto* r = s.ent[root].hierarchy ? find(root, std::atoll(c.value.c_str())) : nullptr;
      if (r) {
        const std::int64_t code = r->second == kNoCode ? 0 : r->second;
        // The row exists but is of another kind. Its code selects the entity named in the message,
        // and a code outside the list falls back to the root entity.
        const int e = code >= 0 && code < static_cast<std::int64_t>(s.ent[root].codeToEntity.size())
                          ? s.ent[root].codeToEntity[static_cast<std::size_t>(code)]
                          : root;
        what = ", a " + name(e) + " where a " + name(target) + " belongs";
      }
      return damaged("table " + name(ar.root) + " row " + std::to_string(c.row) + " field " + field + " names row " +
                     c.value + " of " + name(root) + what);
    }
  }
  return KdbResult();
}

// Gives every page row its checksum under the database's identity. `verify`: the rows carry
// checksums without an identity, each checked before it is replaced.
KdbResult kdbDbSumRows(KdbDbImpl* d, bool verify) {
  // The new checksums are gathered during the scan and written after it has been finalized, so
  // that the updates do not change the table while it is being read.
  std::vector<std::pair<int, std::int64_t>> sums;
  sqlite3_stmt* s = nullptr;
  int rc =
      sqlite3_prepare_v2(d->db,
                         verify ? "SELECT \"id\",\"cap\",\"owner\",\"tag\",\"flag\",\"data\",\"sum\" FROM \"_kdb_page\""
                                : "SELECT \"id\",\"cap\",\"owner\",\"tag\",\"flag\",\"data\" FROM \"_kdb_page\"",
                         -1, &s, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    const int id = sqlite3_column_int(s, 0);
    // Called with two identities on the same row: 0 gives the checksum the row should carry from
    // before, and the database's own gives the one that replaces it. Nothing is written until the
    // last row has passed, so a bad row leaves the table as it was.
    const auto sum = [&](std::uint64_t ident) {
      return kdbPageSum(id, sqlite3_column_int(s, 1), sqlite3_column_int(s, 2), sqlite3_column_int(s, 3),
                        sqlite3_column_int(s, 4), sqlite3_column_blob(s, 5),
                        static_cast<std::size_t>(sqlite3_column_bytes(s, 5)), ident);
    };
    if (verify && (sqlite3_column_type(s, 6) != SQLITE_INTEGER || sqlite3_column_int64(s, 6) != sum(0))) {
      sqlite3_finalize(s);
      KdbSession::message(
          ("The database " + d->path + " is damaged: page " + std::to_string(id) + " does not match its checksum.")
              .c_str(),
          kdbMsgError);
      return KdbResult(kdbOpenFailed, -40, "the file is damaged");
    }
    sums.emplace_back(id, sum(d->ident));
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return d->sqlFail(rc);
  s = nullptr;
  rc = sqlite3_prepare_v2(d->db, "UPDATE \"_kdb_page\" SET \"sum\"=?2 WHERE \"id\"=?1", -1, &s, nullptr);
  for (std::size_t i = 0; rc == SQLITE_OK && i < sums.size(); ++i) {
    sqlite3_bind_int(s, 1, sums[i].first);
    sqlite3_bind_int64(s, 2, sums[i].second);
    rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  return rc == SQLITE_OK ? KdbResult() : d->sqlFail(rc);
}

// A number of _kdb_meta written by kdbDbMetaPut: decimal digits of an unsigned 64-bit value.
bool kdbDbParseU64(const std::string& t, std::uint64_t& v) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so longer text is refused
  // unread.
  if (t.empty() || t.size() > 20) return false;
  v = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before it can happen. With v at 1844674407370955161 a following 5 gives
    // exactly the largest value and passes, while a 6 lowers the limit to 1844674407370955160 and
    // is refused.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  return true;
}

// Stores a number as decimal text, the form kdbDbParseU64 reads back, replacing an earlier value
// of the key. Success is returned as SQLITE_OK and a failure as the engine's own code, for the
// caller to turn into a result.
int kdbDbMetaPut(sqlite3* db, const char* key, std::uint64_t value) {
  sqlite3_stmt* s = nullptr;
  int rc =
      sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO \"_kdb_meta\"(\"key\",\"value\") VALUES(?1,?2)", -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    const std::string text = std::to_string(value);
    sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, text.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  return rc;
}

std::uint64_t g_kdbNextIdentity = 0;

// A new database's identity: random, never 0.
std::uint64_t kdbDbNewIdentity() {
  // A preset identity is used once and cleared in the same step, so the database after it gets a
  // random one again.
  if (g_kdbNextIdentity != 0) return std::exchange(g_kdbNextIdentity, 0);
  std::random_device rd;
  std::uint64_t v =
      (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull;
  // The value 0 means that a file has no identity, and kdbDbCheckPageRows refuses it when stored,
  // so it is replaced by 1.
  return v ? v : 1;
}

// The digest of the page rows as stored: the sum of their terms.
int kdbDbRowsDigest(sqlite3* db, std::uint64_t ident, std::uint64_t& digest) {
  // The terms are added with wrap-around at 64 bits, so the order of the rows does not matter.
  // This is what lets commitPages() keep the digest current by taking off the old term of a row
  // and adding its new one, without reading the other rows.
  digest = 0;
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT \"id\",\"sum\" FROM \"_kdb_page\"", -1, &s, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    digest += kdbPageDigestTerm(ident, sqlite3_column_int(s, 0), sqlite3_column_int64(s, 1));
  }
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Why the page rows do not give the digest the file keeps: the first row whose checksum is wrong
// under the database's identity, or else rows that are each whole but not those last written.
std::string kdbDbDigestFault(sqlite3* db, std::uint64_t ident) {
  sqlite3_stmt* s = nullptr;
  // The text for the case that no single row is at fault. It stays unless the scan below meets a
  // row without a checksum or with a wrong one, whose number then replaces it.
  std::string what =
      "its page rows are not those it last wrote (a row of an earlier state, of a copy of the file or of another "
      "database, or a row added or removed)";
  if (sqlite3_prepare_v2(db, "SELECT \"id\",\"cap\",\"owner\",\"tag\",\"flag\",\"data\",\"sum\" FROM \"_kdb_page\"", -1,
                         &s, nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW) {
      const int id = sqlite3_column_int(s, 0);
      if (sqlite3_column_type(s, 6) != SQLITE_INTEGER) {
        what = "page " + std::to_string(id) + " has no checksum";
        break;
      }
      if (sqlite3_column_int64(s, 6) != kdbPageSum(id, sqlite3_column_int(s, 1), sqlite3_column_int(s, 2),
                                                   sqlite3_column_int(s, 3), sqlite3_column_int(s, 4),
                                                   sqlite3_column_blob(s, 5),
                                                   static_cast<std::size_t>(sqlite3_column_bytes(s, 5)), ident)) {
        what =
            "page " + std::to_string(id) + " does not match its checksum: a row of another database or a damaged row";
        break;
      }
    }
  sqlite3_finalize(s);
  return what;
}

// The page rows' checksums and their digest, at the open: reads the database's identity and checks
// the digest of the page rows against the one the file keeps (`vouched`: the file's pages are
// those the engine last wrote, which kept it). A file opened for writing that has no page
// checksums or no identity gets both, every row checked first where it has a checksum.
KdbResult kdbDbCheckPageRows(KdbDbImpl* d, bool vouched) {
  const auto damaged = [&](const std::string& what) {
    KdbSession::message(("The database " + d->path + " is damaged: " + what + ".").c_str(), kdbMsgError);
    return KdbResult(kdbOpenFailed, -40, "the file is damaged");
  };
  // The state is set anew from the file. The tests that follow run from cheap to costly: the
  // identity, the checksum column it implies, the presence and form of the kept digest, and last
  // the sum over all rows.
  d->pageSums = kdbDbHasPageSums(d->db);
  d->ident = 0;
  d->pageDigest = 0;
  d->pageDigestDirty = false;
  std::string text;
  int rc = SQLITE_OK;
  const bool hasIdent = kdbDbMetaGet(d->db, "identity", text, &rc);
  if (!hasIdent && rc != SQLITE_NOTFOUND) return d->sqlFail(rc);
  if (hasIdent && (!kdbDbParseU64(text, d->ident) || d->ident == 0)) return damaged("its identity is malformed");
  if (hasIdent && !d->pageSums) return damaged("its page table has lost its checksums");
  if (hasIdent) {
    std::uint64_t kept = 0;
    if (!kdbDbMetaGet(d->db, "pagedigest", text, &rc)) {
      if (rc != SQLITE_NOTFOUND) return d->sqlFail(rc);
      return damaged("the digest of its page rows is missing");
    }
    if (!kdbDbParseU64(text, kept)) return damaged("the digest of its page rows is malformed");
    // For a vouched file the kept digest is taken over unchecked, which saves reading every page
    // row. It becomes the starting value that later commits adjust.
    if (vouched) {
      d->pageDigest = kept;
      return KdbResult();
    }
    rc = kdbDbRowsDigest(d->db, d->ident, d->pageDigest);
    if (rc != SQLITE_OK) return d->sqlFail(rc);
    if (d->pageDigest != kept) return damaged(kdbDbDigestFault(d->db, d->ident));
    return KdbResult();
  }
  // A file opened for reading cannot be given an identity and is used as it stands. With the
  // identity at 0, pages that do have checksums are still compared with ones computed without an
  // identity.
  if (d->mode != kdbModeReadWrite) return KdbResult();
  // Written before databases had an identity: the rows get checksums under a new one, kept with
  // the file at once so that a rollback of the run's work keeps them.
  KdbResult r;
  // Remembered before the column is added, because it decides whether the rows have old checksums
  // to verify. If so, each must match before it is replaced; otherwise damage would receive a
  // valid new checksum.
  const bool hadSums = d->pageSums;
  if (!hadSums) r = d->exec("ALTER TABLE \"_kdb_page\" ADD COLUMN \"sum\" INTEGER");
  d->ident = kdbDbNewIdentity();
  if (r.isOk()) r = kdbDbSumRows(d, hadSums);
  if (r.isOk() && (rc = kdbDbRowsDigest(d->db, d->ident, d->pageDigest)) != SQLITE_OK) r = d->sqlFail(rc);
  if (r.isOk() && (rc = kdbDbMetaPut(d->db, "identity", d->ident)) != SQLITE_OK) r = d->sqlFail(rc);
  if (r.isOk() && (rc = kdbDbMetaPut(d->db, "pagedigest", d->pageDigest)) != SQLITE_OK) r = d->sqlFail(rc);
  if (r.isOk()) r = d->exec("COMMIT");
  // The caller holds a write transaction, which the COMMIT just ended, so the write lock is taken
  // again for the rest of the session.
  if (r.isOk()) r = d->exec("BEGIN IMMEDIATE");
  if (!r.isOk()) return r;
  // Set last, after the rows, the identity and the digest have been stored, so that a failure on
  // the way does not leave pages being read as checksummed.
  d->pageSums = true;
  return KdbResult();
}

std::uint64_t g_kdbCheckSetDigestSet = 0;

// The digest of the open's row checks: their kinds, the fields each reference and list names the
// target of, the type code ranges and the fields whose stored null is damage.
std::uint64_t kdbCheckSetDigestOf() {
  // Spells out the rules and the schema facts they depend on as text and hashes it. Making a field
  // needed, giving a reference another target or adding a type code changes the text, so a vouch
  // given under the old digest no longer fits and the rows are checked again.
  const KdbSchemaRt& s = kdbSchema();
  std::string text = kKdbRowChecks;
  for (int e = 0; e < kdb_entity_count; ++e)
    if (s.ent[static_cast<std::size_t>(e)].base < 0)
      text += ";" + std::string(kdb_entity_table[e].name) + " codes " +
              std::to_string(s.ent[static_cast<std::size_t>(e)].codeToEntity.size());
  for (int a = 0; a < kdb_attr_count; ++a) {
    const KdbAttrInfo& ai = kdb_attr_table[a];
    if (ai.entity < 0) continue;
    const std::string field = std::string(kdb_entity_table[ai.entity].name) + "." + ai.name;
    if (ai.target >= 0) text += ";" + field + " names " + kdb_entity_table[ai.target].name;
    if (s.attr[static_cast<std::size_t>(a)].need) text += ";" + field + " needed";
  }
  // Each byte is combined by exclusive or and then multiplied in, so the order of the parts
  // counts. A change to the loop or its constants changes the digest of every schema.
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

void kdbDbPragmas(sqlite3* db) {
  sqlite3_busy_timeout(db, 5000);
  // The minus sign makes SQLite read the number as KiB; a positive one would be a count of pages.
  const std::string cache = "PRAGMA cache_size=-" + std::to_string(kKdbSqliteCacheKib);
  sqlite3_exec(db, cache.c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
}

}  // namespace

// Computed on the first call and kept, since the schema text is costly to build. A digest set
// through kdbSetCheckSetDigest takes precedence while it is not 0.
std::uint64_t kdbCheckSetDigest() {
  static const std::uint64_t computed = kdbCheckSetDigestOf();
  return g_kdbCheckSetDigestSet ? g_kdbCheckSetDigestSet : computed;
}

void kdbSetCheckSetDigest(std::uint64_t digest) { g_kdbCheckSetDigestSet = digest; }

// Opens an existing file and checks it before anything is read from it as data: the magic, then
// platform and generation if asked, then the pages, the references and the page rows, all inside
// one transaction. A failure after the connection was attempted goes through kdbDbOpenFail, so the
// object can be used for another try. Without checkSchema the schema and reference checks are left
// out and the file is not vouched for.
KdbResult Database::open(const char* path, int mode, bool checkSchema) {
  KdbDbImpl* d = m_impl;
  if (d->db) return KdbResult(kdbBadArgument, -14, "database already open");
  if (!path || !*path || (mode != kdbModeReadOnly && mode != kdbModeReadWrite))
    return KdbResult(kdbBadArgument, -14, "bad path or open mode");
  struct stat st;
  // Refuses a missing path and also anything that is not a regular file, such as a directory,
  // before SQLite sees it.
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
    KdbSession::message((std::string("cannot open file ") + path).c_str(), kdbMsgError);
    return KdbResult(kdbOpenFailed, -40, "cannot open the file");
  }
  // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not
  // use one database at the same time.
  int flags = (mode == kdbModeReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  // Must come before the open, which asks for the file layer by its name: SQLite fails an open
  // that names an unknown one.
  kdbSumVfsStart();
  int rc = sqlite3_open_v2(path, &d->db, flags, "kdbsum");
  if (rc != SQLITE_OK) return kdbDbOpenFail(d, KdbResult(kdbOpenFailed, -40, "cannot open the file"));
  // sqlFail needs the extended codes to tell a failed page checksum from other I/O errors and a
  // duplicate key from other constraints.
  sqlite3_extended_result_codes(d->db, 1);
  sqlite3_busy_timeout(d->db, 5000);
  std::string magic;
  // The first real read of the file. SQLite opens lazily, so a file of another format shows itself
  // here and not at the open above.
  kdbDbMetaGet(d->db, "magic", magic, &rc);
  if (rc != SQLITE_OK) {
    int prim = rc & 0xFF;
    if (prim == SQLITE_NOTADB) {
      KdbSession::message((std::string("file ") + path + " is probably not a kdf file").c_str(), kdbMsgError);
      return kdbDbOpenFail(d, KdbResult(kdbNotKdbFile, -42, "not a database file"));
    }
    // SQLITE_ERROR means the query could not be prepared, as when the meta table is missing;
    // SQLITE_NOTFOUND means the table has no magic entry. Both describe an SQLite file of some
    // other use.
    if (prim == SQLITE_ERROR || prim == SQLITE_NOTFOUND) {
      KdbSession::message((std::string("file ") + path + " is not a model database").c_str(), kdbMsgError);
      return kdbDbOpenFail(d, KdbResult(kdbNotModelDb, -46, "not a model database"));
    }
    if (rc == SQLITE_IOERR_DATA) {
      kdbDbDamaged(d->db, path, rc);
      return kdbDbOpenFail(d, KdbResult(kdbOpenFailed, -40, "the file is damaged"));
    }
    // Another connection's lock, a failing disk: named by the engine's text.
    if (prim == SQLITE_BUSY || prim == SQLITE_LOCKED)
      return kdbDbOpenFail(d, KdbResult(kdbBusy, -(1000 + prim), sqlite3_errstr(rc)));
    KdbSession::message((std::string("cannot read file ") + path + ": " + sqlite3_errstr(rc)).c_str(), kdbMsgError);
    return kdbDbOpenFail(d, KdbResult(kdbOpenFailed, -40, sqlite3_errstr(rc)));
  }
  if (magic != kKdbMagic) return kdbDbOpenFail(d, KdbResult(kdbNotModelDb, -46, "not a model database"));
  std::string platform, gen;
  kdbDbMetaGet(d->db, "platform", platform, nullptr);
  kdbDbMetaGet(d->db, "generation", gen, nullptr);
  kdbDbMetaGet(d->db, "product", d->productVersion, nullptr);
  kdbDbMetaGet(d->db, "engine", d->engineVersion, nullptr);
  d->generation = gen;
  d->platform = platform.empty() ? 0 : std::atoi(platform.c_str());
  if (checkSchema) {
    if (kdbDbPlatformForeign(d->platform))
      return kdbDbOpenFail(d, KdbResult(kdbForeignPlatform, -54, "database written on a foreign platform"));
    if (gen != kdbSchema().generation) {
      KdbSession::message((std::string("schema of ") + path + " doesn't match requested version").c_str(), kdbMsgError);
      return kdbDbOpenFail(d, KdbResult(kdbSchemaMismatch, -52, "schema generation doesn't match"));
    }
  }
  kdbDbPragmas(d->db);
  d->path = path;
  d->mode = mode;
  if (mode == kdbModeReadWrite) {
    // Takes the write lock now: a database that another connection writes,
    // or that cannot be written, is refused at the open.
    if (sqlite3_db_readonly(d->db, "main") == 1)
      return kdbDbOpenFail(d, KdbResult(kdbReadOnlyDb, -(1000 + SQLITE_READONLY), "the file cannot be written"));
    KdbResult r = d->exec("BEGIN IMMEDIATE");
    if (!r.isOk()) return kdbDbOpenFail(d, r);
    d->inTxn = true;
    r = kdbDbCheckPages(d->db, path);
    // Pages that the engine vouched for when it last wrote them passed these checks then.
    const bool vouched = r.isOk() && kdbSumVfsVouched(d->db, kdbCheckSetDigest());
    // The reference check reads whole tables, so it is skipped when the file is vouched for under
    // the same digest of checks.
    if (r.isOk() && checkSchema && !vouched) r = kdbDbCheckRefs(d->db, path);
    if (r.isOk()) r = kdbDbCheckPageRows(d, vouched);
    if (!r.isOk()) return kdbDbOpenFail(d, r);
    kdbSumVfsOwnSalt(d->db);
    // The vouch is given only with checkSchema, because without it kdbDbCheckRefs may not have run
    // and nothing would stand behind the promise.
    if (checkSchema) kdbSumVfsVouch(d->db, kdbCheckSetDigest());
  } else {
    // Every page is checked under a read lock: no writer changes the file meanwhile.
    KdbResult r = d->exec("BEGIN");
    // A plain BEGIN takes no lock in SQLite; this read does, and the lock then covers the checks
    // below. A result of -1 means that the read failed.
    if (r.isOk()) r = kdbDbPragmaInt(d->db, "PRAGMA schema_version") >= 0 ? KdbResult() : KdbResult(kdbEngineError);
    if (r.isOk()) r = kdbDbCheckPages(d->db, path);
    const bool vouched = r.isOk() && kdbSumVfsVouched(d->db, kdbCheckSetDigest());
    if (r.isOk() && checkSchema && !vouched) r = kdbDbCheckRefs(d->db, path);
    if (r.isOk()) r = kdbDbCheckPageRows(d, vouched);
    // Gives up the read lock whether or not the checks passed. The test is needed because a
    // failure may have ended the transaction already, or kept it from starting.
    if (sqlite3_get_autocommit(d->db) == 0) d->exec("COMMIT");
    if (!r.isOk()) return kdbDbOpenFail(d, r);
  }
  // Handles can reach the database from here on, so this waits until no failure can follow.
  kdbDbSlotAcquire(d);
  d->changed = false;
  d->deferred = KdbResult();
  d->rowsChange(-1);
  return KdbResult();
}

// Makes a new file with its schema and meta entries in one transaction and leaves it open for
// writing. If a step after the open fails, the connection is closed and the half-made file
// removed.
KdbResult Database::create(const char* path, const char* productVersion) {
  KdbDbImpl* d = m_impl;
  if (d->db) return KdbResult(kdbBadArgument, -14, "database already open");
  if (!path || !*path) return KdbResult(kdbBadArgument, -14, "bad path");
  struct stat st;
  // Whatever already exists at the path is refused, which also keeps the removal below from
  // deleting a file that was there before.
  if (::stat(path, &st) == 0) return KdbResult(kdbOpenFailed, -40, "file exists");
  kdbSumVfsStart();
  int rc = sqlite3_open_v2(path, &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, "kdbsum");
  if (rc != SQLITE_OK) {
    kdbDbOpenFail(d, KdbResult());
    return KdbResult(kdbOpenFailed, -40, "cannot create the file");
  }
  sqlite3_extended_result_codes(d->db, 1);
  kdbDbPragmas(d->db);
  // Room at the end of every page for its checksum, and the mark of a checked file.
  int reserve = kKdbSumReserve;
  // Must come before the first page is written, so that the pages are laid out with this room from
  // the start.
  sqlite3_file_control(d->db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  KdbResult r = d->exec("BEGIN");
  if (r.isOk())
    r = d->exec(("PRAGMA application_id=" + std::to_string(static_cast<std::int32_t>(kKdbSumAppId))).c_str());
  const KdbSchemaRt& s = kdbSchema();
  for (std::size_t i = 0; r.isOk() && i < s.ddl.size(); ++i) r = d->exec(s.ddl[i].c_str());
  d->productVersion = productVersion ? productVersion : "";
  d->engineVersion = std::string("kdb 1 (SQLite ") + sqlite3_libversion() + ")";
  d->generation = s.generation;
  d->platform = kKdbRunningPlatform;
  const std::string plat = std::to_string(kKdbRunningPlatform);
  d->ident = kdbDbNewIdentity();
  // A page table without rows has a digest of 0, the sum of no terms. It matches the pagedigest
  // entry written below.
  d->pageDigest = 0;
  d->pageDigestDirty = false;
  const std::string ident = std::to_string(d->ident);
  // The inserts bind these pointers without copying, so the strings behind them must live and stay
  // unchanged until the loop is done.
  const char* kv[][2] = {{"magic", kKdbMagic},
                         {"generation", s.generation.c_str()},
                         {"platform", plat.c_str()},
                         {"product", d->productVersion.c_str()},
                         {"engine", d->engineVersion.c_str()},
                         {"identity", ident.c_str()},
                         {"pagedigest", "0"}};
  for (auto& p : kv) {
    if (!r.isOk()) break;
    sqlite3_stmt* st2 = nullptr;
    rc = sqlite3_prepare_v2(d->db, "INSERT INTO \"_kdb_meta\"(\"key\",\"value\") VALUES(?1,?2)", -1, &st2, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(st2, 1, p[0], -1, SQLITE_STATIC);
      sqlite3_bind_text(st2, 2, p[1], -1, SQLITE_STATIC);
      rc = sqlite3_step(st2);
    }
    sqlite3_finalize(st2);
    if (rc != SQLITE_DONE) r = d->sqlFail(rc);
  }
  if (r.isOk()) r = d->exec("COMMIT");
  // The new database is left inside a transaction, the same state in which commit() leaves an open
  // one.
  if (r.isOk()) r = d->exec("BEGIN");
  if (!r.isOk()) {
    kdbDbOpenFail(d, r);
    std::remove(path);
    return r;
  }
  d->inTxn = true;
  d->path = path;
  d->mode = kdbModeReadWrite;
  d->pageSums = true;
  kdbDbSlotAcquire(d);
  d->changed = false;
  d->rowsChange(-1);
  return KdbResult();
}

// Closes without saving: the dirty handle is discarded, not flushed, and work since the last
// commit is rolled back. Iterators and statements must go before the connection, because they
// still use it. The rest returns the object to its unopened state, so that nothing of this file
// leaks into the next one it opens.
KdbResult Database::close() {
  KdbDbImpl* d = m_impl;
  if (!d->db) return KdbResult(kdbNoDatabase);
  if (d->dirty) KdbHandleOps::discard(*d->dirty);
  d->dirty = nullptr;
  while (d->live) kdbIterDetach(d->live);
  d->finalizeAll();
  if (d->inTxn && sqlite3_get_autocommit(d->db) == 0) d->exec("ROLLBACK");
  d->inTxn = false;
  d->writeFailureNamed = false;
  d->lost = KdbResult();
  sqlite3_close_v2(d->db);
  d->db = nullptr;
  kdbDbSlotRelease(d);
  // The buffers are discarded while the pages still hold them, and the store is reset after the
  // pages are gone; the order of these three calls matters.
  d->pageStore.discardAll();
  d->pages.clear();
  d->pageStore.reset();
  d->maxRowid.clear();
  d->aggKnown.clear();
  d->needNulls.clear();
  d->needNullsOver = false;
  d->nextPage = 0;
  d->pageSums = false;
  d->ident = 0;
  d->pageDigest = 0;
  d->pageDigestDirty = false;
  d->path.clear();
  d->mode = 0;
  d->changed = false;
  d->deferred = KdbResult();
  return KdbResult();
}

bool Database::isOpen() const { return m_impl->db != nullptr; }
const char* Database::getPath() const { return m_impl->path.c_str(); }
int Database::getMode() const { return m_impl->mode; }
// A handle with unsaved values counts as a change although nothing has reached the tables yet.
bool Database::hasChanges() const { return m_impl->changed || m_impl->dirty; }
KdbResult kdbLostTransaction(const Database* db) {
  return db && db->impl() && db->impl()->db ? db->impl()->lost : KdbResult();
}
const char* Database::getProductVersion() const { return m_impl->productVersion.c_str(); }
const char* Database::getEngineVersion() const { return m_impl->engineVersion.c_str(); }
const char* Database::getSchemaGeneration() const { return m_impl->generation.c_str(); }
int Database::getPlatformType() const { return m_impl->platform; }
DbFile* Database::getWriteFile() { return &m_impl->file; }
DbFileTransaction* Database::getTransaction() { return &m_impl->trans; }
const Schema* Database::getSchema() const { return &Schema::get(); }

// Writes the entry within the current transaction, so it lasts only after a commit. A null version
// is stored as empty text. The copy in memory is updated after the row was written, so a failure
// leaves it as it was.
KdbResult Database::setProductVersion(const char* v) {
  KdbDbImpl* d = m_impl;
  KdbResult r = d->beforeWrite();
  if (!r.isOk()) return r;
  sqlite3_stmt* s = KDB_STMT(d, kdbKey(kdbOpMeta, 1),
                             "INSERT OR REPLACE INTO \"_kdb_meta\"(\"key\",\"value\") VALUES('product',?1)", &r);
  if (!s) return r;
  sqlite3_bind_text(s, 1, v ? v : "", -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return d->sqlFail(rc);
  d->productVersion = v ? v : "";
  return KdbResult();
}

// Saves the work and starts the next transaction. The flush comes first because it may write rows
// and note nulls for settleNeeds(); the cached pages and their digest follow, so that they become
// permanent in the same COMMIT as the rows. A failure before that leaves the transaction for the
// caller to roll back. On a read-only database it does nothing and returns ok.
KdbResult Database::commit() {
  KdbDbImpl* d = m_impl;
  if (!d->db) return KdbResult(kdbNoDatabase);
  if (d->mode != kdbModeReadWrite) return KdbResult();
  KdbResult r = d->checkWritable();
  if (!r.isOk()) return r;
  r = d->flush();
  if (!r.isOk()) return r;
  r = d->settleNeeds();
  if (!r.isOk()) return r;
  r = d->commitPages();
  if (!r.isOk()) return r;
  r = d->exec("COMMIT");
  if (!r.isOk()) return r;
  d->inTxn = false;
  d->writeFailureNamed = false;
  // Unlike the BEGIN IMMEDIATE in open(), this takes the write lock when the first write happens
  // and not at once.
  r = d->exec("BEGIN");
  if (!r.isOk()) return r;
  d->inTxn = true;
  d->changed = false;
  return KdbResult();
}

// Returns rows, pages and counters to the last commit. The new transaction is started even if the
// ROLLBACK failed, and the first of the two failures is the one returned.
KdbResult Database::rollback() {
  KdbDbImpl* d = m_impl;
  if (!d->db) return KdbResult(kdbNoDatabase);
  if (d->mode != kdbModeReadWrite) return KdbResult();
  if (d->dirty) KdbHandleOps::discard(*d->dirty);
  d->dirty = nullptr;
  d->deferred = KdbResult();
  // Live iterators take in their rows before the ROLLBACK changes the tables under their
  // statements.
  d->materialiseAll();
  // A full disk or an I/O error may have undone the transaction already: nothing to roll back.
  KdbResult r;
  if (sqlite3_get_autocommit(d->db) == 0) r = d->exec("ROLLBACK");
  d->inTxn = false;
  d->writeFailureNamed = false;
  KdbResult r2 = d->exec("BEGIN");
  if (r2.isOk()) d->inTxn = true;
  // Must follow the ROLLBACK: changed pages are read again from their rows, which by now hold the
  // committed content.
  d->rollbackPages();
  // The digest of the page rows as the rolled back transaction left them.
  std::string digest;
  if (d->pageDigestDirty && kdbDbMetaGet(d->db, "pagedigest", digest, nullptr) && kdbDbParseU64(digest, d->pageDigest))
    d->pageDigestDirty = false;
  // These caches describe rows that may be gone. If an insert had raised the largest row id from
  // 40 to 50, the next insert must read it again and find 40.
  d->maxRowid.clear();
  d->aggKnown.clear();
  d->needNulls.clear();
  d->needNullsOver = false;
  d->rowsChange(-1);
  d->changed = false;
  return r.isOk() ? r2 : r;
}

KdbResult Database::redo() { return KdbResult(kdbNotSupported); }

// Combines the database's serial, shifted above bit 40, with its change counter: serial 3 and
// counter 5 give 3298534883333. Two databases with equal counters thus have different stamps as
// long as the counters stay below 2 to the power of 40.
std::uint64_t Database::getChangeStamp() const {
  return (static_cast<std::uint64_t>(m_impl->serial) << 40) ^ m_impl->gen;
}

std::int64_t kdbDbPragmaInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  std::int64_t v = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    v = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return v;
}

KdbResult Database::getFileSize(std::int64_t& bytes) {
  bytes = 0;
  KdbDbImpl* d = m_impl;
  if (!d->db) return KdbResult(kdbNoDatabase);
  std::int64_t pc = kdbDbPragmaInt(d->db, "PRAGMA page_count");
  std::int64_t ps = kdbDbPragmaInt(d->db, "PRAGMA page_size");
  if (pc < 0 || ps < 0) return KdbResult(kdbEngineError, -1001, "cannot read the file size");
  bytes = pc * ps;
  return KdbResult();
}

// Measures the unused pages inside the file. With 100 pages of 4096 bytes, 25 of them free, the
// ratio is 0.25 and the amount 102400 bytes. A file of no pages gives 0.0 instead of a division by
// zero.
KdbResult Database::getFrag(double& ratio, std::int64_t& amount) {
  ratio = 0.0;
  amount = 0;
  KdbDbImpl* d = m_impl;
  if (!d->db) return KdbResult(kdbNoDatabase);
  std::int64_t pc = kdbDbPragmaInt(d->db, "PRAGMA page_count");
  std::int64_t fc = kdbDbPragmaInt(d->db, "PRAGMA freelist_count");
  std::int64_t ps = kdbDbPragmaInt(d->db, "PRAGMA page_size");
  if (pc < 0 || fc < 0 || ps < 0) return KdbResult(kdbEngineError, -1001, "cannot read the fragmentation");
  ratio = pc > 0 ? static_cast<double>(fc) / static_cast<double>(pc) : 0.0;
  amount = fc * ps;
  return KdbResult();
}

// Rebuilds the file without its free pages. VACUUM cannot run inside a transaction, so the
// standing one is ended for it and a new one started after it.
KdbResult Database::compact(std::int64_t& bytesRecovered) {
  bytesRecovered = 0;
  KdbDbImpl* d = m_impl;
  if (!d->db) return KdbResult(kdbNoDatabase);
  KdbResult r = d->checkWritable();
  if (!r.isOk()) return r;
  r = d->flush();
  if (!r.isOk()) return r;
  // Tested after the flush, which may itself have written something. Pending changes are refused
  // because the COMMIT below would make them permanent without the caller asking for it.
  if (d->changed)
    return KdbResult(kdbPendingWork, -16, "Transaction in progress. Close/Undo/Redo operations not valid.");
  // VACUUM fails while other statements on the connection are still running, so iterators must let
  // go of theirs first.
  d->materialiseAll();
  std::int64_t before = 0, after = 0;
  getFileSize(before);
  r = d->exec("COMMIT");
  if (!r.isOk()) return r;
  d->inTxn = false;
  KdbResult rv = d->exec("VACUUM");
  // Started before the failure of the VACUUM is looked at, so that the database is back in a
  // transaction in that case too.
  r = d->exec("BEGIN");
  if (r.isOk()) d->inTxn = true;
  if (!rv.isOk()) return rv;
  getFileSize(after);
  bytesRecovered = before > after ? before - after : 0;
  return r;
}

// ---------------------------------------------------------------------------------------------
// Key operations

namespace {

// Binds the first n key fields to the parameters ?1 to ?n. The texts are bound by address, so the
// key must not change until the statement has been stepped.
KdbResult kdbDbBindKey(sqlite3_stmt* s, const KeyStructure& key, int n) {
  const KeyDesc* kd = key.getKeyDesc();
  for (int i = 0; i < n; ++i) {
    int rc = kdbBindCell(s, i + 1, key.cell(i), kd->getField(i)->getKind());
    if (rc != SQLITE_OK) return KdbResult(kdbEngineError, -(1000 + rc), sqlite3_errstr(rc));
  }
  return KdbResult();
}

// The common entry test of the key operations; it also hands back the implementation in d. n may
// be 0, which selects without a key field. Callers that read one table only pass flush as false
// and flush for that table themselves.
KdbResult kdbDbCheckKey(Database* db, const KeyStructure& key, int n, KdbDbImpl*& d, bool flush = true) {
  d = kdbImplOf(db);
  if (!d) return KdbResult(kdbNoDatabase);
  const KeyDesc* kd = key.getKeyDesc();
  if (!kd) return KdbResult(kdbBadArgument, -14, "key structure without key");
  if (n < 0 || n > kd->getFieldCount()) return KdbResult(kdbBadArgument, -14, "bad number of key fields");
  return flush ? d->flush() : KdbResult();
}

std::string kdbDbSelect(const KdbSchemaRt& s, int root) {
  return "SELECT " + s.ent[root].selectList + " FROM " + s.ent[root].table;
}

}  // namespace

// Looks for the key's own entity. Without a key the entity is -1, which is not used: the key test
// in kdbLookupKeyAs fails first.
KdbResult kdbLookupKey(InstanceHandle& h, const KeyStructure& key, Database* db) {
  const KeyDesc* kd = key.getKeyDesc();
  return kdbLookupKeyAs(h, key, kd ? kd->getEntity()->getId() : -1, db);
}

KdbResult kdbInsertKey(InstanceHandle& h, const KeyStructure& key, Database* db) {
  const KeyDesc* kd = key.getKeyDesc();
  return kdbInsertKeyAs(h, key, kd ? kd->getEntity()->getId() : -1, db);
}

namespace {
// The entity must be that of the key or a subtype of it, since other entities do not have the
// key's fields.
bool kdbDbEntityFits(const KeyDesc* kd, int e) {
  const Entity* ent = Schema::get().getEntity(e);
  return kd && ent && ent->isSubtypeOf(*kd->getEntity());
}
}  // namespace

// Finds the first row with the given key that is of entity e. A unique key needs no sorting; for
// others the key's order decides which of several rows is delivered. When nothing matches, the
// handle is set to null and the result is kdbNotFound; an engine failure leaves the handle without
// that change.
KdbResult kdbLookupKeyAs(InstanceHandle& h, const KeyStructure& key, int e, Database* db) {
  KdbDbImpl* d = nullptr;
  const KeyDesc* kd = key.getKeyDesc();
  KdbResult r = kdbDbCheckKey(db, key, kd ? kd->getFieldCount() : 0, d, false);
  if (!r.isOk()) return r;
  if (!kdbDbEntityFits(kd, e)) return KdbResult(kdbBadArgument, -14, "key of another entity");
  const KdbSchemaRt& s = kdbSchema();
  const int k = kd->getId();
  const KdbKeyRt& kr = s.key[k];
  const int n = kd->getFieldCount();
  KdbHandleOps::settle(h);
  // The select reads the key's table only: a dirty handle of another table stays unwritten.
  r = KdbHandleOps::flushFor(d, kr.root);
  if (!r.isOk()) return r;
  sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpLookup, k, e),
                              kdbDbSelect(s, kr.root) + " WHERE " + kr.where[n] +
                                  (e != kd->getEntity()->getId() ? s.ent[e].typeFilter : std::string()) +
                                  (kd->isUnique() ? std::string() : " ORDER BY " + kr.order) + " LIMIT 1",
                              &r);
  if (!st) return r;
  r = kdbDbBindKey(st, key, n);
  if (!r.isOk()) {
    sqlite3_reset(st);
    return r;
  }
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    // The columns must be read before the reset, which invalidates them.
    KdbHandleOps::fillFromStmt(h, d, kr.root, st);
    sqlite3_reset(st);
    KdbHandleOps::defEntity(h, e);
    return KdbResult();
  }
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) {
    h.setNull();
    return KdbResult(kdbNotFound);
  }
  return d->sqlFail(rc);
}

// Checks that the key is free and starts a pending row in the handle, which a later flush writes.
// A duplicate found by the probe is reported here, before anything has changed.
KdbResult kdbInsertKeyAs(InstanceHandle& h, const KeyStructure& key, int e, Database* db) {
  KdbDbImpl* d = nullptr;
  const KeyDesc* kd = key.getKeyDesc();
  KdbResult r = kdbDbCheckKey(db, key, kd ? kd->getFieldCount() : 0, d);
  if (!r.isOk()) return r;
  if (!kdbDbEntityFits(kd, e)) return KdbResult(kdbBadArgument, -14, "key of another entity");
  r = d->checkWritable();
  if (!r.isOk()) return r;
  KdbHandleOps::settle(h);
  r = d->flush();
  if (!r.isOk()) return r;
  const KdbSchemaRt& s = kdbSchema();
  const int k = kd->getId();
  const KdbKeyRt& kr = s.key[k];
  const int n = kd->getFieldCount();
  // A row-id key above the largest row id cannot exist yet: no probe needed.
  bool probe = kd->isUnique();
  if (kr.rowidKey && key.cell(0).t == KdbCell::Int) {
    auto mx = d->maxRowid.find(kr.root);
    if (mx == d->maxRowid.end()) {
      sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpProbe, k, 1), "SELECT max(rowid) FROM " + s.ent[kr.root].table, &r);
      if (!st) return r;
      // An empty table has no largest row id. The smallest integer stands for it, so nearly any
      // key lies above it and needs no probe.
      std::int64_t m = INT64_MIN;
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) m = sqlite3_column_int64(st, 0);
      sqlite3_reset(st);
      mx = d->maxRowid.emplace(kr.root, m).first;
    }
    // With 40 as the largest row id, key 41 goes in without a probe and raises the value to 41,
    // while key 17 is probed. If the insert fails later on, the value is merely too high: trying
    // 41 again costs a probe and nothing else.
    if (key.cell(0).i > mx->second) {
      probe = false;
      mx->second = key.cell(0).i;
    }
  }
  if (probe) {
    sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpProbe, k),
                                "SELECT 1 FROM " + s.ent[kr.root].table + " WHERE " + kr.where[n] + " LIMIT 1", &r);
    if (!st) return r;
    r = kdbDbBindKey(st, key, n);
    int rc = r.isOk() ? sqlite3_step(st) : SQLITE_DONE;
    sqlite3_reset(st);
    if (!r.isOk()) return r;
    if (rc == SQLITE_ROW) return KdbResult(kdbDuplicate);
    if (rc != SQLITE_DONE) return d->sqlFail(rc);
  }
  r = d->beforeWriteKeepRows();
  if (!r.isOk()) return r;
  std::int64_t rowid = 0;
  if (kr.rowidKey) {
    const KdbCell& c = key.cell(0);
    if (c.t == KdbCell::Null) return KdbResult(kdbBadArgument, -14, "null key value");
    // The row id is an integer whatever type the key cell has: a real 7.9 becomes 7 and the text
    // 42 becomes 42.
    rowid = c.t == KdbCell::Real   ? static_cast<std::int64_t>(c.d)
            : c.t == KdbCell::Text ? std::atoll(c.s.c_str())
                                   : c.i;
  }
  KdbHandleOps::startPending(h, d, kr.root, e, rowid, &key);
  return KdbResult();
}

KdbResult Database::lookup(InstanceHandle& h, const KeyStructure& key) { return kdbLookupKey(h, key, this); }
KdbResult Database::insert(InstanceHandle& h, const KeyStructure& key) { return kdbInsertKey(h, key, this); }

KdbResult Database::insert(InstanceHandle& h, const Entity& ent) {
  KdbResult r = insertDeferred(h, ent);
  if (!r.isOk()) return r;
  return m_impl->flush();  // the automatic id is known at once
}

// Starts a row without a key and leaves it unwritten until a flush; insert() does the same and
// flushes at once. A failure to write therefore appears at a later operation. Row id 0 with no key
// leaves the id to be given when the row is written.
KdbResult Database::insertDeferred(InstanceHandle& h, const Entity& ent) {
  KdbDbImpl* d = kdbImplOf(this);
  if (!d) return KdbResult(kdbNoDatabase);
  const int e = ent.getId();
  if (e < 0 || e >= kdb_entity_count) return KdbResult(kdbBadArgument, -14, "bad entity");
  const KdbSchemaRt& s = kdbSchema();
  const int root = s.ent[e].root;
  // In such a table the row id is itself a field of the record, so the caller has to supply it
  // through a key.
  if (s.ent[root].rowidAttr >= 0) return KdbResult(kdbBadArgument, -14, "entity needs its key");
  KdbResult r = d->checkWritable();
  if (!r.isOk()) return r;
  KdbHandleOps::settle(h);
  r = d->beforeWriteKeepRows();
  if (!r.isOk()) return r;
  KdbHandleOps::startPending(h, d, root, e, 0, nullptr);
  return KdbResult();
}

// Reads a row by its row id. The entity is the given one or else the one the handle was declared
// with. The type filter applies, so an id that belongs to a row of another kind in the same table
// is reported as not found.
KdbResult Database::lookupByAutoId(InstanceHandle& h, std::int64_t autoId, const Entity* ent) {
  KdbDbImpl* d = kdbImplOf(this);
  if (!d) return KdbResult(kdbNoDatabase);
  int e = ent ? ent->getId() : (h.getDeclaredEntity() ? h.getDeclaredEntity()->getId() : -1);
  if (e < 0 || e >= kdb_entity_count) return KdbResult(kdbBadArgument, -14, "no entity for the lookup");
  KdbHandleOps::settle(h);
  KdbResult r = d->flush();
  if (!r.isOk()) return r;
  const KdbSchemaRt& s = kdbSchema();
  const int root = s.ent[e].root;
  sqlite3_stmt* st =
      KDB_STMT(d, kdbKey(kdbOpRow, e, 1), kdbDbSelect(s, root) + " WHERE rowid=?1" + s.ent[e].typeFilter, &r);
  if (!st) return r;
  sqlite3_bind_int64(st, 1, autoId);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    KdbHandleOps::fillFromStmt(h, d, root, st);
    sqlite3_reset(st);
    KdbHandleOps::defEntity(h, e);
    return KdbResult();
  }
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) {
    h.setNull();
    return KdbResult(kdbNotFound);
  }
  return d->sqlFail(rc);
}

// Counts the rows of an entity, subtypes included as far as its type filter admits them. The
// result 0 also stands for a closed database, a bad entity or a failed query, so it does not prove
// that there are no rows.
int kdbCount(const Entity& ent, Database* db) {
  KdbDbImpl* d = kdbImplOf(db);
  const int e = ent.getId();
  if (!d || e < 0 || e >= kdb_entity_count) return 0;
  if (!d->flush().isOk()) return 0;
  const KdbSchemaRt& s = kdbSchema();
  const KdbEntityRt& er = s.ent[e];
  KdbResult r;
  // The stored filter starts with a space, the word AND and a space, five characters, because it
  // usually follows another condition. Here it is the first one, so these are cut off and WHERE
  // takes their place.
  sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpCount, e),
                              "SELECT count(*) FROM " + s.ent[er.root].table +
                                  (er.typeFilter.empty() ? std::string() : " WHERE " + er.typeFilter.substr(5)),
                              &r);
  if (!st) return 0;
  int n = 0;
  if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
  sqlite3_reset(st);
  return n;
}

int Database::getCount(const Entity& e) { return kdbCount(e, this); }

// Delivers the instances of an entity in the order of their row ids. The iterator is emptied
// before the first test, so it holds no old rows when the call fails.
KdbResult kdbGetAll(BaseIter& it, const Entity& ent, Database* db) {
  it.empty();
  KdbDbImpl* d = kdbImplOf(db);
  if (!d) return KdbResult(kdbNoDatabase);
  const int e = ent.getId();
  if (e < 0 || e >= kdb_entity_count) return KdbResult(kdbBadArgument, -14, "bad entity");
  KdbResult r = d->flush();
  if (!r.isOk()) return r;
  const KdbSchemaRt& s = kdbSchema();
  const KdbEntityRt& er = s.ent[e];
  std::string sql = kdbDbSelect(s, er.root);
  if (!er.typeFilter.empty()) sql += " WHERE " + er.typeFilter.substr(5);
  sql += " ORDER BY rowid";
  KdbIterOps::startStream(it, d, er.root, e, kdbKey(kdbOpAll, e), sql, nullptr, nullptr, 0, &r);
  return r;
}

KdbResult Database::getAll(BaseIter& it, const Entity& e) { return kdbGetAll(it, e, this); }

// Delivers the rows that agree with the first nFields fields of the key, in key order. Key and
// entity must lie on one line of the hierarchy, as otherwise no row could belong to both.
KdbResult kdbInitIterator(BaseIter& it, const Entity& ent, const KeyStructure& key, int nFields, Database* db) {
  it.empty();
  KdbDbImpl* d = nullptr;
  KdbResult r = kdbDbCheckKey(db, key, nFields, d);
  if (!r.isOk()) return r;
  const KeyDesc* kd = key.getKeyDesc();
  if (!kd->getEntity()->isSubtypeOf(ent) && !ent.isSubtypeOf(*kd->getEntity()))
    return KdbResult(kdbBadArgument, -14, "key of another entity");
  const KdbSchemaRt& s = kdbSchema();
  const int k = kd->getId();
  const KdbKeyRt& kr = s.key[k];
  // The narrower of the key's entity and the requested entity decides the instances.
  const int e = ent.isSubtypeOf(*kd->getEntity()) ? ent.getId() : kd->getEntity()->getId();
  std::string where = kr.where[nFields];
  const std::string& kf = s.ent[kd->getEntity()->getId()].typeFilter;
  // The extra filter is needed only when the requested entity is narrower than the one the key
  // belongs to.
  if (e != kd->getEntity()->getId() && !s.ent[e].typeFilter.empty()) where += s.ent[e].typeFilter;
  (void)kf;
  std::string sql = kdbDbSelect(s, kr.root) + " WHERE " + where + " ORDER BY " + kr.order;
  KdbCell cells[kKdbMaxKeyFields];
  KdbKind kinds[kKdbMaxKeyFields];
  for (int i = 0; i < nFields; ++i) {
    cells[i] = key.cell(i);
    kinds[i] = kd->getField(i)->getKind();
  }
  // The number of fields shapes the SQL, so it is part of the statement key: key 3 with 2 fields
  // gives 194 and with 5 fields 197. The factor 64 keeps the keys apart as long as a key has fewer
  // than 64 fields.
  KdbIterOps::startStream(it, d, kr.root, e, kdbKey(kdbOpPartial, k * 64 + nFields, e), sql, cells, kinds, nFields, &r);
  return r;
}

KdbResult Database::partialLookup(BaseIter& it, const KeyStructure& key, int nFields) {
  const KeyDesc* kd = key.getKeyDesc();
  // Tested here because the entity is read from the description before kdbInitIterator can make
  // its own test.
  if (!kd) return KdbResult(kdbBadArgument, -14, "key structure without key");
  return kdbInitIterator(it, *kd->getEntity(), key, nFields, this);
}

// Delivers the rows between two full keys by comparing the key fields as one row value, from the
// leftmost field on. For two fields, the range from (1,5) to (2,3) contains (1,9) and (2,0) but
// not (2,4). Each end is included or left out by its flag.
KdbResult Database::rangeLookup(BaseIter& it, const KeyStructure& low, const KeyStructure& high, bool lowIncluded,
                                bool highIncluded) {
  it.empty();
  KdbDbImpl* d = nullptr;
  const KeyDesc* kd = low.getKeyDesc();
  // The count 0 suits a call that binds nothing here; it confirms the open database and the low
  // key's description, which the next test relies on, and flushes unsaved rows.
  KdbResult r = kdbDbCheckKey(this, low, 0, d);
  if (!r.isOk()) return r;
  if (!high.getKeyDesc() || high.getKeyDesc()->getId() != kd->getId())
    return KdbResult(kdbBadArgument, -14, "range keys differ");
  const KdbSchemaRt& s = kdbSchema();
  const int k = kd->getId();
  const int n = kd->getFieldCount();
  const KdbKeyRt& kr = s.key[k];
  const int e = kd->getEntity()->getId();
  std::string lo = "(", hi = "(";
  for (int i = 0; i < n; ++i) {
    lo += std::string(i ? "," : "") + "?" + std::to_string(i + 1);
    // The high end's parameters continue after the low end's: with two fields the low key is ?1,?2
    // and the high key ?3,?4. The cells are laid out in the same order below.
    hi += std::string(i ? "," : "") + "?" + std::to_string(n + i + 1);
  }
  lo += ")";
  hi += ")";
  std::string sql = kdbDbSelect(s, kr.root) + " WHERE " + kr.rowValue + (lowIncluded ? ">=" : ">") + lo + " AND " +
                    kr.rowValue + (highIncluded ? "<=" : "<") + hi + s.ent[e].typeFilter + " ORDER BY " + kr.order;
  KdbCell cells[2 * kKdbMaxKeyFields];
  KdbKind kinds[2 * kKdbMaxKeyFields];
  for (int i = 0; i < n; ++i) {
    cells[i] = low.cell(i);
    cells[n + i] = high.cell(i);
    kinds[i] = kinds[n + i] = kd->getField(i)->getKind();
  }
  // The comparison signs are part of the SQL, so each combination needs its own statement: key 3
  // with the low end included and the high end left out gives 3 * 4 + 2 = 14.
  KdbIterOps::startStream(it, d, kr.root, e, kdbKey(kdbOpRange, k * 4 + (lowIncluded ? 2 : 0) + (highIncluded ? 1 : 0)),
                          sql, cells, kinds, 2 * n, &r);
  return r;
}

// Finds the last row in key order, or the first when max is false, among those that agree with the
// first nFields fields. With a key of two fields, the first fixed at 7 and the second stored as 1,
// 4 and 9, the maximum sets the key to (7,9). With nFields 0 the whole entity is searched. When
// nothing is found the key stays as it was.
KdbResult kdbLookupMax(const Entity& ent, KeyStructure& key, int nFields, InstanceHandle* h, Database* db, bool max) {
  KdbDbImpl* d = nullptr;
  if (h) KdbHandleOps::settle(*h);
  KdbResult r = kdbDbCheckKey(db, key, nFields, d);
  if (!r.isOk()) return r;
  const KeyDesc* kd = key.getKeyDesc();
  const KdbSchemaRt& s = kdbSchema();
  const int k = kd->getId();
  const KdbKeyRt& kr = s.key[k];
  const int e = ent.isSubtypeOf(*kd->getEntity()) ? ent.getId() : kd->getEntity()->getId();
  std::string where = kr.where[nFields];
  if (e != kd->getEntity()->getId()) where += s.ent[e].typeFilter;
  sqlite3_stmt* st = KDB_STMT(
      d, kdbKey(max ? kdbOpMax : kdbOpMin, k * 64 + nFields, e),
      kdbDbSelect(s, kr.root) + " WHERE " + where + " ORDER BY " + (max ? kr.orderDesc : kr.order) + " LIMIT 1", &r);
  if (!st) return r;
  r = kdbDbBindKey(st, key, nFields);
  if (!r.isOk()) {
    sqlite3_reset(st);
    return r;
  }
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const int n = kd->getFieldCount();
    // The complete key is written back from the row, the fields given by the caller included. This
    // must happen before the reset below, while the row can still be read.
    for (int i = 0; i < n; ++i) kdbReadCell(st, s.attr[kd->getField(i)->getId()].sel, key.cell(i));
    KdbHandleOps::keyDb(key, d);
    if (h) {
      KdbHandleOps::fillFromStmt(*h, d, kr.root, st);
      KdbHandleOps::defEntity(*h, e);
    }
    sqlite3_reset(st);
    return KdbResult();
  }
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return KdbResult(kdbNotFound);
  return d->sqlFail(rc);
}

KdbResult Database::lookupMax(KeyStructure& key, int nFields, InstanceHandle* h) {
  const KeyDesc* kd = key.getKeyDesc();
  if (!kd) return KdbResult(kdbBadArgument, -14, "key structure without key");
  return kdbLookupMax(*kd->getEntity(), key, nFields, h, this, true);
}

KdbResult Database::lookupMin(KeyStructure& key, int nFields, InstanceHandle* h) {
  const KeyDesc* kd = key.getKeyDesc();
  if (!kd) return KdbResult(kdbBadArgument, -14, "key structure without key");
  return kdbLookupMax(*kd->getEntity(), key, nFields, h, this, false);
}

// ---------------------------------------------------------------------------------------------
// Db and session

Db* Db::m_current = nullptr;
const Schema* Db::schema = nullptr;

// Keeps the current database from pointing at a destroyed object.
Db::~Db() {
  if (m_current == this) m_current = nullptr;
}

void Db::SchemaInit() {
  if (!schema) {
    kdbSchema();
    schema = &Schema::get();
  }
}

void Db::SchemaQuit() { schema = nullptr; }

// A failed open leaves the database that was current before in its place.
KdbResult Db::open(const char* path, int mode, bool checkSchema) {
  SchemaInit();
  KdbResult r = Database::open(path, mode, checkSchema);
  if (r.isOk()) makeCurrent();
  return r;
}

KdbResult Db::create(const char* path, const char* productVersion) {
  SchemaInit();
  KdbResult r = Database::create(path, productVersion);
  if (r.isOk()) makeCurrent();
  return r;
}

KdbResult Db::close() {
  if (m_current == this) m_current = nullptr;
  return Database::close();
}

namespace {
KdbMessageCallback g_kdbCallback = nullptr;
}

// Allocates the database for the caller, who gives it back through KdbSession::close. On failure
// the object is deleted and db is null, so there is nothing to release.
KdbResult KdbSession::openDb(Database*& db, const char* path, int mode, bool checkSchema) {
  db = new Database;
  KdbResult r = db->open(path, mode, checkSchema);
  if (!r.isOk()) {
    delete db;
    db = nullptr;
  }
  return r;
}

// Deletes the object and sets the caller's pointer to null even if the close reported a failure,
// so the result is the last that can be learned of it. The current database is compared before the
// delete, while the pointer is still valid.
KdbResult KdbSession::close(Database*& db) {
  if (!db) return KdbResult(kdbNoDatabase);
  KdbResult r = db->close();
  if (Db::m_current == db) Db::m_current = nullptr;
  delete db;
  db = nullptr;
  return r;
}

void KdbSession::registerMessageCallback(KdbMessageCallback cb) { g_kdbCallback = cb; }

KdbMessageCallback KdbSession::messageCallback() { return g_kdbCallback; }

// There is nothing to do: cached pages belong to their database and are dropped when that is
// closed.
KdbResult KdbSession::closeCache() { return KdbResult(); }

// Without a registered callback the message is dropped. The callback does not receive a null text,
// as empty text is passed instead.
void KdbSession::message(const char* text, int type) {
  if (g_kdbCallback) g_kdbCallback(text ? text : "", type);
}

const char* KdbSysUtils::get_system_name() { return "Linux"; }

// ---------------------------------------------------------------------------------------------
// Results

KdbResult::KdbResult(int value) : m_value(value) {
  // Derives an SQL-style code for results built from a value alone: 100 when there is no further
  // row, -803 for a duplicate key, and the negated value for those not listed.
  switch (value) {
    case kdbOk:
      m_sqlCode = 0;
      break;
    case kdbNotFound:
    case kdbEndOfCursor:
    case kdbAbsent:
      m_sqlCode = 100;
      break;
    case kdbDuplicate:
      m_sqlCode = -803;
      break;
    case kdbNotSupported:
      m_sqlCode = 1;
      break;
    default:
      m_sqlCode = -value;
      break;
  }
}

const char* KdbResult::whatIsError() const {
  // A text given with the result, such as the engine's own words, is more exact than the general
  // one for its value and goes first.
  if (m_text) return m_text;
  switch (m_value) {
    case kdbOk:
      return "";
    case kdbNotFound:
      return "no such instance";
    case kdbEndOfCursor:
      return "end of cursor";
    case kdbDuplicate:
      return "duplicate key";
    case kdbAbsent:
      return "absent aggregate or empty reference";
    case kdbIndexRange:
      return "index out of range";
    case kdbNullHandle:
      return "Access made to null instance";
    case kdbTypeMismatch:
      return "value of the wrong type";
    case kdbReadOnlyDb:
      return "database opened read-only";
    case kdbNoDatabase:
      return "no database open";
    case kdbBadArgument:
      return "bad argument";
    case kdbPendingWork:
      return "Transaction in progress. Close/Undo/Redo operations not valid.";
    case kdbOpenFailed:
      return "cannot open the file";
    case kdbNotKdbFile:
      return "not a database file";
    case kdbNotModelDb:
      return "not a model database";
    case kdbSchemaMismatch:
      return "schema generation doesn't match";
    case kdbForeignPlatform:
      return "database written on a foreign platform";
    case kdbNotSupported:
      return "operation not supported";
    default:
      break;
  }
  if (m_value > kdbCacheFailure && m_value < kdbCacheFailure + 10) return "page cache failure";
  return "database engine failure";
}

// Carries a page cache result over into a database result: 2 becomes kdbCacheFailure + 2 with the
// text about a bad page size. The texts are picked by number, so their order must follow the
// values of KdfResult; a value outside 1 to 7 gets the general text.
KdbResult KdbResult::cacheResult(DbFile*, KdfResult r) {
  if (r == kdfOk) return KdbResult();
  static const char* const texts[] = {"",
                                      "no such cache page",
                                      "bad cache page size",
                                      "cache page input/output failure",
                                      "cache file not open",
                                      "cache file read-only",
                                      "damaged cache page",
                                      "cache page holds unsaved changes"};
  const char* t = r > 0 && r <= 7 ? texts[r] : "page cache failure";
  return KdbResult(kdbCacheFailure + r, -(kdbCacheFailure + r), t);
}

// Presets the identity of the next database that needs a new one; 0 leaves it random.
void kdbSetNextIdentity(std::uint64_t ident) { g_kdbNextIdentity = ident; }

// Writes one page row directly, with its checksum, and adjusts the stored digest to match. Row and
// digest are separate statements, so the caller should hold a transaction around the call if both
// must take effect together. Where the file keeps no identity or digest, the row is stored and the
// digest left out.
bool kdbPageRowStore(sqlite3* db, int id, int cap, int owner, int tag, int flag, const void* data, std::size_t n) {
  std::string text;
  std::uint64_t ident = 0, digest = 0;
  const bool kept = kdbDbMetaGet(db, "identity", text, nullptr) && kdbDbParseU64(text, ident) &&
                    kdbDbMetaGet(db, "pagedigest", text, nullptr) && kdbDbParseU64(text, digest);
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT \"sum\" FROM \"_kdb_page\" WHERE \"id\"=?1", -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_int(s, 1, id);
    rc = sqlite3_step(s);
    // The row about to be replaced leaves the digest first; otherwise both its old and its new
    // term would be counted and the next full check would not agree. For a new id there is nothing
    // to take off.
    if (rc == SQLITE_ROW) digest -= kdbPageDigestTerm(ident, id, sqlite3_column_int64(s, 0));
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
  const std::int64_t sum = kdbPageSum(id, cap, owner, tag, flag, data, n, ident);
  digest += kdbPageDigestTerm(ident, id, sum);
  s = nullptr;
  rc = sqlite3_prepare_v2(
      db,
      "INSERT OR REPLACE INTO \"_kdb_page\"(\"id\",\"cap\",\"owner\",\"tag\",\"flag\",\"data\",\"sum\") "
      "VALUES(?1,?2,?3,?4,?5,?6,?7)",
      -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_int(s, 1, id);
    sqlite3_bind_int(s, 2, cap);
    sqlite3_bind_int(s, 3, owner);
    sqlite3_bind_int(s, 4, tag);
    sqlite3_bind_int(s, 5, flag);
    sqlite3_bind_blob(s, 6, data, static_cast<int>(n), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 7, sum);
    rc = sqlite3_step(s);
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return false;
  return !kept || kdbDbMetaPut(db, "pagedigest", digest) == SQLITE_OK;
}
