// Page cache of the write file: pages live in table _kdb_page, are held in the page store once
// touched, written back at commit and restored by rollback. A page's buffer keeps its address for
// as long as the page lives (buffers of pages that existed at the last commit also across a
// rollback); the store drops the bytes of pages not handed out lately from memory.
#include <sched.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/kdb/kdb.h"
#include "platform/kdb/kdb_pagecheck.h"
#include "platform/kdb/src/kdb_internal.h"

namespace {

KdbDbImpl* kdbCacheDb(Database* db) { return db ? kdbImplOf(db) : nullptr; }

// Says once per page that a stored page of the database is damaged, naming the file and the page.
void kdbCacheDamaged(KdbDbImpl* d, int id, const char* what) {
  const std::string text = "The database " + d->path + " is damaged: page " + std::to_string(id) + " " + what + ".";
  KdbSession::message(text.c_str(), kdbMsgError);
}

// Reads a stored page into p (allocating its buffer when needed). SQLITE_DONE when absent;
// SQLITE_CORRUPT when its checksum does not match or its compact form is malformed.
int kdbCacheRead(KdbDbImpl* d, int id, KdbPage& p) {
  KdbResult r;
  sqlite3_stmt* st =
      d->pageSums
          ? KDB_STMT(d, kdbKey(kdbOpPage, 5),
                     "SELECT \"cap\",\"owner\",\"tag\",\"flag\",\"data\",\"sum\" FROM \"_kdb_page\" WHERE \"id\"=?1",
                     &r)
          : KDB_STMT(d, kdbKey(kdbOpPage, 1),
                     "SELECT \"cap\",\"owner\",\"tag\",\"flag\",\"data\" FROM \"_kdb_page\" WHERE \"id\"=?1", &r);
  if (!st) return SQLITE_ERROR;
  sqlite3_bind_int(st, 1, id);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    int cap = sqlite3_column_int(st, 0);
    const void* data = sqlite3_column_blob(st, 4);
    int n = sqlite3_column_bytes(st, 4);
    // A row is read only when its checksum matches; a row without one is damaged (a file written
    // before pages carried checksums gets them all when the column is added).
    if (d->pageSums && sqlite3_column_type(st, 5) == SQLITE_NULL) {
      sqlite3_reset(st);
      kdbCacheDamaged(d, id, "has no checksum");
      return SQLITE_CORRUPT;
    }
    if (d->pageSums) {
      const std::int64_t sum = kdbPageSum(id, cap, sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                                          sqlite3_column_int(st, 3), data, static_cast<std::size_t>(n), d->ident);
      if (sum != sqlite3_column_int64(st, 5) || sqlite3_column_type(st, 0) != SQLITE_INTEGER) {
        sqlite3_reset(st);
        kdbCacheDamaged(d, id, "does not match its checksum");
        return SQLITE_CORRUPT;
      }
    }
    // A negated capacity: the page is stored in its compact form.
    const bool compact = cap < 0;
    if (compact) {
      cap = cap == INT_MIN ? 0 : -cap;
    } else if (cap < n) {
      cap = n;
    }
    if (!p.buf || p.cap != cap) {
      // Both ways below write every byte of the buffer.
      p.buf = d->pageStore.alloc(static_cast<std::size_t>(cap > 0 ? cap : 1), false);
      if (!p.buf) {
        sqlite3_reset(st);
        return SQLITE_NOMEM;
      }
      p.cap = cap;
    }
    d->pageStore.touch(p.buf);
    if (compact) {
      std::size_t bytes = 0;
      if (!data || !kdbPageDecode(static_cast<const char*>(data), static_cast<std::size_t>(n), p.buf.get(),
                                  static_cast<std::size_t>(cap), &bytes)) {
        sqlite3_reset(st);
        kdbCacheDamaged(d, id, "cannot be decoded");
        return SQLITE_CORRUPT;
      }
      n = static_cast<int>(bytes);
    } else {
      std::memset(p.buf.get(), 0, static_cast<std::size_t>(cap > 0 ? cap : 1));
      if (data && n > 0) std::memcpy(p.buf.get(), data, static_cast<std::size_t>(n));
    }
    p.cur = n;
    p.owner = sqlite3_column_int(st, 1);
    p.tag = sqlite3_column_int(st, 2);
    p.flag = sqlite3_column_int(st, 3);
    p.written = false;
    p.fresh = false;
    p.stored = d->pageSums;
    p.storedSum = d->pageSums ? sqlite3_column_int64(st, 5) : 0;
    rc = SQLITE_ROW;
  }
  sqlite3_reset(st);
  return rc;
}

// The page `id` (read from the file when not held). `use`: its buffer is handed out.
KdfResult kdbCachePage(KdbDbImpl* d, int id, KdbPage*& out, bool use = false) {
  out = nullptr;
  if (!d) return kdfNotOpen;
  if (id <= 0) return kdfNoSuchPage;
  auto it = d->pages.find(id);
  if (it != d->pages.end()) {
    out = &it->second;
    if (use) d->pageStore.touch(out->buf);
    return kdfOk;
  }
  KdbPage p;
  int rc = kdbCacheRead(d, id, p);
  if (rc == SQLITE_DONE) return kdfNoSuchPage;
  if (rc == SQLITE_CORRUPT) return kdfDamaged;
  if (rc != SQLITE_ROW) return kdfIoError;
  out = &(d->pages[id] = std::move(p));
  return kdfOk;
}

}  // namespace

KdfResult CacheFile::allocPage(int* cachePage, int bytes, int owner, int tag, int flag) {
  KdbDbImpl* d = kdbCacheDb(m_db);
  if (!d) return kdfNotOpen;
  if (d->mode != kdbModeReadWrite) return kdfReadOnly;
  if (!cachePage || bytes < 0) return kdfBadSize;
  if (d->nextPage <= 0) {
    KdbResult r;
    sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpPage, 2), "SELECT max(\"id\") FROM \"_kdb_page\"", &r);
    if (!st) return kdfIoError;
    int rc = sqlite3_step(st);
    int mx = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW) return kdfIoError;
    d->nextPage = mx + 1;
    for (const auto& kv : d->pages)
      if (kv.first >= d->nextPage) d->nextPage = kv.first + 1;
  }
  KdbPageBuf buf = d->pageStore.alloc(static_cast<std::size_t>(bytes > 0 ? bytes : 1));
  if (!buf) return kdfIoError;
  d->pageStore.touch(buf);
  const int id = d->nextPage++;
  KdbPage& p = d->pages[id];
  p.buf = std::move(buf);
  p.cap = bytes;
  p.cur = bytes;
  p.owner = owner;
  p.tag = tag;
  p.flag = flag;
  p.written = true;
  p.fresh = true;
  p.locked = false;
  d->changed = true;
  *cachePage = id;
  return kdfOk;
}

KdfResult CacheFile::addrRead(int cachePage, void** addr, int) {
  if (addr) *addr = nullptr;
  KdbPage* p = nullptr;
  KdfResult r = kdbCachePage(kdbCacheDb(m_db), cachePage, p, true);
  if (r != kdfOk) return r;
  if (addr) *addr = p->buf.get();
  return kdfOk;
}

KdfResult CacheFile::addrWrite(int cachePage, void** addr) {
  if (addr) *addr = nullptr;
  KdbDbImpl* d = kdbCacheDb(m_db);
  if (d && d->mode != kdbModeReadWrite) return kdfReadOnly;
  KdbPage* p = nullptr;
  KdfResult r = kdbCachePage(d, cachePage, p, true);
  if (r != kdfOk) return r;
  p->written = true;
  d->changed = true;
  if (addr) *addr = p->buf.get();
  return kdfOk;
}

KdfResult CacheFile::lockPageInMemory(int cachePage) {
  KdbPage* p = nullptr;
  KdfResult r = kdbCachePage(kdbCacheDb(m_db), cachePage, p);
  if (r == kdfOk) p->locked = true;
  return r;
}

KdfResult CacheFile::unlockAllPagesInMemory(int owner, int tag) {
  KdbDbImpl* d = kdbCacheDb(m_db);
  if (!d) return kdfNotOpen;
  for (auto& kv : d->pages)
    if (kv.second.owner == owner && kv.second.tag == tag) kv.second.locked = false;
  return kdfOk;
}

KdfResult CacheFile::deletePage(int cachePage, int, int) {
  KdbDbImpl* d = kdbCacheDb(m_db);
  if (!d) return kdfNotOpen;
  if (d->mode != kdbModeReadWrite) return kdfReadOnly;
  if (cachePage <= 0) return kdfNoSuchPage;
  auto it = d->pages.find(cachePage);
  bool known = it != d->pages.end();
  if (known && it->second.fresh) {
    // Allocated since the last commit: the page has no row. Its buffer goes back to the page
    // store, which keeps small spans in memory for the next page of their size.
    d->pages.erase(it);
    d->changed = true;
    return kdfOk;
  }
  KdbResult r;
  // The row leaves the digest of the page rows with the checksum it has.
  bool stored = known && it->second.stored;
  std::int64_t storedSum = known ? it->second.storedSum : 0;
  if (!known && d->pageSums) {
    sqlite3_stmt* q = KDB_STMT(d, kdbKey(kdbOpPage, 7), "SELECT \"sum\" FROM \"_kdb_page\" WHERE \"id\"=?1", &r);
    if (!q) return kdfIoError;
    sqlite3_bind_int(q, 1, cachePage);
    const int rc = sqlite3_step(q);
    if (rc == SQLITE_ROW) {
      stored = true;
      storedSum = sqlite3_column_int64(q, 0);
    }
    sqlite3_reset(q);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return kdfIoError;
  }
  if (known) d->pages.erase(it);
  sqlite3_stmt* st = KDB_STMT(d, kdbKey(kdbOpPage, 3), "DELETE FROM \"_kdb_page\" WHERE \"id\"=?1", &r);
  if (!st) return kdfIoError;
  d->materialiseAll();
  sqlite3_bind_int(st, 1, cachePage);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return kdfIoError;
  d->changed = true;
  const bool gone = sqlite3_changes(d->db) > 0;
  if (gone && stored && d->pageSums) {
    d->pageDigest -= kdbPageDigestTerm(d->ident, cachePage, storedSum);
    d->pageDigestDirty = true;
  }
  return known || gone ? kdfOk : kdfNoSuchPage;
}

KdfResult CacheFile::dropCleanPage(int cachePage) {
  KdbDbImpl* d = kdbCacheDb(m_db);
  if (!d) return kdfNotOpen;
  if (cachePage <= 0) return kdfNoSuchPage;
  auto it = d->pages.find(cachePage);
  if (it == d->pages.end()) return kdfOk;
  if (it->second.written || it->second.fresh) return kdfPageChanged;
  d->pageStore.releaseForReuse(it->second.buf);
  d->pages.erase(it);
  return kdfOk;
}

KdfResult kdbSetPageResidentBudget(Database* db, std::int64_t bytes) {
  KdbDbImpl* d = kdbCacheDb(db);
  if (!d || !d->db) return kdfNotOpen;
  d->pageStore.setBudget(bytes);
  return kdfOk;
}

KdfResult kdbSetPagePacking(Database* db, bool on) {
  KdbDbImpl* d = kdbCacheDb(db);
  if (!d || !d->db) return kdfNotOpen;
  d->pageStore.setPacking(on);
  return kdfOk;
}

KdfResult kdbSetPageResidentTarget(Database* db, std::int64_t bytes) {
  KdbDbImpl* d = kdbCacheDb(db);
  if (!d || !d->db) return kdfNotOpen;
  d->pageStore.setResidentTarget(bytes);
  return kdfOk;
}

KdfResult kdbSetSqliteCacheKib(Database* db, int kib) {
  KdbDbImpl* d = kdbCacheDb(db);
  if (!d || !d->db) return kdfNotOpen;
  const std::string sql = "PRAGMA cache_size=-" + std::to_string(std::max(kib, 64));
  return sqlite3_exec(d->db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? kdfOk : kdfIoError;
}

void kdbPageMemoryUse(Database* db, int uses) {
  KdbDbImpl* d = kdbCacheDb(db);
  if (d && uses > 0) d->pageStore.use(uses);
}

const KdbPageUseMarks* kdbPageUseMarks(Database* db) {
  KdbDbImpl* d = kdbCacheDb(db);
  return d ? d->pageStore.useMarks() : nullptr;
}

KdfMemoryStats kdbPageMemoryStats(Database* db) {
  KdbDbImpl* d = kdbCacheDb(db);
  if (!d) return KdfMemoryStats{};
  KdfMemoryStats s = d->pageStore.stats();
  if (d->db) {
    // A negative cache size is in KiB, a positive one in pages.
    const std::int64_t size = kdbDbPragmaInt(d->db, "PRAGMA cache_size");
    s.sqliteCacheKib = static_cast<int>(size < 0 ? -size : size * kdbDbPragmaInt(d->db, "PRAGMA page_size") / 1024);
  }
  return s;
}

KdfResult CacheFile::getPageCurrentSize(int cachePage, int* size) {
  if (size) *size = -1;
  KdbPage* p = nullptr;
  KdfResult r = kdbCachePage(kdbCacheDb(m_db), cachePage, p);
  if (r == kdfOk && size) *size = p->cur;
  return r;
}

KdfResult kdbPageCapacity(Database* db, int cachePage, int* bytes) {
  if (bytes) *bytes = -1;
  KdbPage* p = nullptr;
  KdfResult r = kdbCachePage(kdbCacheDb(db), cachePage, p);
  if (r == kdfOk && bytes) *bytes = p->cap;
  return r;
}

KdfResult CacheFile::setPageCurrentSize(int cachePage, int size) {
  KdbDbImpl* d = kdbCacheDb(m_db);
  if (d && d->mode != kdbModeReadWrite) return kdfReadOnly;
  KdbPage* p = nullptr;
  KdfResult r = kdbCachePage(d, cachePage, p);
  if (r != kdfOk) return r;
  if (size < 0 || size > p->cap) return kdfBadSize;
  if (p->cur != size) {
    p->cur = size;
    p->written = true;
    d->changed = true;
  }
  return kdfOk;
}

namespace {

int kdbCommitHelperSet = -1;

// Pages of a commit below which no helper is started unless one is asked for: a thread costs more
// than their encoding.
constexpr std::size_t kKdbCommitHelperLeast = 256;

// Whether a helper thread encodes a commit of that many pages: where the process may run on more
// than one processor and the commit is large, or as set.
bool kdbCommitHelper(std::size_t pages) {
  if (pages < 2) return false;
  if (kdbCommitHelperSet >= 0) return kdbCommitHelperSet > 0;
  if (pages < kKdbCommitHelperLeast) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return false;
  return CPU_COUNT(&set) > 1;
}

// A page of a commit in its stored form: the compact bytes, or none when the page is stored as it
// is.
struct KdbEncodedPage {
  KdbPageBytes bytes;
  bool small = false;
};

// Pages encoded ahead of the rows written: at most this many wait at once.
constexpr std::size_t kKdbCommitWindow = 64;

// Encodes the listed pages in their order on a helper thread, at most kKdbCommitWindow ahead of
// the pages taken; take(i) hands out page i's form once it is there. A page the helper could not
// encode (no memory for its form) is encoded by the caller of take.
class KdbCommitEncoder {
 public:
  // With a store that packs, the pages' bytes are read through it (packed pages are decoded
  // rather than brought back into memory).
  KdbCommitEncoder(const std::vector<KdbPage*>& pages, KdbPageStore* store)
      : m_pages(pages), m_store(store && store->packs() ? store : nullptr), m_slots(kKdbCommitWindow) {
    m_thread = std::thread([this] { run(); });
  }
  KdbCommitEncoder(const KdbCommitEncoder&) = delete;
  KdbCommitEncoder& operator=(const KdbCommitEncoder&) = delete;
  ~KdbCommitEncoder() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }

  // Page i's form, valid until take(i + 1); pages are taken in order.
  const KdbEncodedPage& take(std::size_t i) {
    bool ready = false;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_taken = i;  // the pages before i are written: their slots are free
      m_changed.notify_all();
      m_changed.wait(lock, [&] { return m_encoded > i || m_failed; });
      ready = m_encoded > i;
    }
    KdbEncodedPage& slot = m_slots[i % kKdbCommitWindow];
    if (!ready) encodeInto(*m_pages[i], slot);
    return slot;
  }

  static void encodeInto(const KdbPage& p, KdbEncodedPage& out) { encodeInto(p, p.buf.get(), out); }
  // The page's form from its bytes at `bytes`.
  static void encodeInto(const KdbPage& p, const char* bytes, KdbEncodedPage& out) {
    out.small = p.cap > 0 && kdbPageEncode(bytes, static_cast<std::size_t>(p.cur), out.bytes);
  }

 private:
  void run() {
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stop || i < m_taken + kKdbCommitWindow; });
        if (m_stop) return;
      }
      try {
        const KdbPage& p = *m_pages[i];
        const char* bytes = p.buf.get();
        if (m_store) bytes = m_store->readOnce(p.buf, static_cast<std::size_t>(std::max(p.cur, 0)), m_ahead);
        if (!bytes) throw std::runtime_error("page read");
        encodeInto(p, bytes, m_slots[i % kKdbCommitWindow]);
      } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failed = true;
        m_changed.notify_all();
        return;
      }
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_encoded = i + 1;
      }
      m_changed.notify_all();
    }
  }

  const std::vector<KdbPage*>& m_pages;
  KdbPageStore* m_store;
  KdbReadAhead m_ahead;  // the helper's reads through the store
  std::vector<KdbEncodedPage> m_slots;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::size_t m_encoded = 0;  // pages encoded, from the first
  std::size_t m_taken = 0;    // the page the writer waits for or writes
  bool m_failed = false;      // the helper stopped at page m_encoded
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace

void kdbSetCommitHelper(int use) { kdbCommitHelperSet = use < 0 ? -1 : use > 0 ? 1 : 0; }

KdbResult KdbDbImpl::commitPages() {
  bool any = false;
  for (auto& kv : pages)
    if (kv.second.written) any = true;
  if (!any) return storePageDigest();
  materialiseAll();
  // The written pages, in the order of their ids: the rows go to the end of the table's tree one
  // after the other, and the pages of the scratch file are read in the order they were cut.
  std::size_t count = 0;
  for (auto& kv : pages)
    if (kv.second.written) ++count;
  std::vector<int> ids;
  ids.reserve(count);
  for (auto& kv : pages)
    if (kv.second.written) ids.push_back(kv.first);
  std::sort(ids.begin(), ids.end());
  std::vector<KdbPage*> todo;
  todo.reserve(count);
  for (const int id : ids) todo.push_back(&pages.find(id)->second);
  KdbResult r;
  sqlite3_stmt* st =
      pageSums
          ? KDB_STMT(this, kdbKey(kdbOpPage, 6),
                     "INSERT OR REPLACE INTO \"_kdb_page\"(\"id\",\"cap\",\"owner\",\"tag\",\"flag\",\"data\",\"sum\") "
                     "VALUES(?1,?2,?3,?4,?5,?6,?7)",
                     &r)
          : KDB_STMT(this, kdbKey(kdbOpPage, 4),
                     "INSERT OR REPLACE INTO \"_kdb_page\"(\"id\",\"cap\",\"owner\",\"tag\",\"flag\",\"data\") "
                     "VALUES(?1,?2,?3,?4,?5,?6)",
                     &r);
  if (!st) return r;
  // With a helper, the pages are encoded while the rows of those before them are written.
  std::unique_ptr<KdbCommitEncoder> encoder;
  if (kdbCommitHelper(todo.size())) {
    try {
      encoder = std::make_unique<KdbCommitEncoder>(todo, &pageStore);
    } catch (const std::system_error&) {
      // No thread to be had: this thread encodes every page.
    }
  }
  KdbEncodedPage own;
  // No page's bytes change while the rows are written.
  KdbReadAhead ahead;
  for (std::size_t i = 0; i < todo.size(); ++i) {
    KdbPage& p = *todo[i];
    // A page holds no more bytes than its buffer has room for.
    assert(p.cur >= 0 && p.cur <= p.cap && p.buf);
    const KdbEncodedPage* form = &own;
    // Without a helper, a page whose bytes left memory is read from the scratch file rather than
    // brought back into memory through its address: each is read once here.
    const char* page = p.buf.get();
    if (encoder) {
      // A store that packs is not called while the helper reads through it.
      if (!pageStore.packs()) pageStore.touch(p.buf);
      form = &encoder->take(i);
      if (!form->small && pageStore.packs()) {
        page = pageStore.readOnce(p.buf, static_cast<std::size_t>(std::max(p.cur, 0)), ahead);
        if (!page) return sqlFail(SQLITE_IOERR);
      }
    } else {
      page = pageStore.readOnce(p.buf, static_cast<std::size_t>(std::max(p.cur, 0)), ahead);
      if (!page) return sqlFail(SQLITE_IOERR);
      if (page == p.buf.get()) pageStore.touch(p.buf);
      KdbCommitEncoder::encodeInto(p, page, own);
    }
    const int cap = form->small ? -p.cap : p.cap;
    sqlite3_bind_int(st, 1, ids[i]);
    sqlite3_bind_int(st, 2, cap);
    sqlite3_bind_int(st, 3, p.owner);
    sqlite3_bind_int(st, 4, p.tag);
    sqlite3_bind_int(st, 5, p.flag);
    const void* bytes = form->small ? static_cast<const void*>(form->bytes.data()) : page;
    const std::size_t n = form->small ? form->bytes.size() : static_cast<std::size_t>(p.cur);
    sqlite3_bind_blob(st, 6, bytes, static_cast<int>(n), SQLITE_STATIC);
    const std::int64_t sum = pageSums ? kdbPageSum(ids[i], cap, p.owner, p.tag, p.flag, bytes, n, ident) : 0;
    if (pageSums) sqlite3_bind_int64(st, 7, sum);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
      sqlite3_clear_bindings(st);
      return sqlFail(rc);
    }
    if (pageSums) {
      // The row replaces the page's earlier row in the digest. A failed commit is rolled back,
      // which reads the digest and the written pages' rows again.
      if (p.stored) pageDigest -= kdbPageDigestTerm(ident, ids[i], p.storedSum);
      pageDigest += kdbPageDigestTerm(ident, ids[i], sum);
      pageDigestDirty = true;
      p.stored = true;
      p.storedSum = sum;
    }
  }
  sqlite3_clear_bindings(st);
  r = storePageDigest();
  if (!r.isOk()) return r;
  for (auto& kv : pages) {
    kv.second.written = false;
    kv.second.fresh = false;
  }
  return KdbResult();
}

KdbResult KdbDbImpl::storePageDigest() {
  if (!pageDigestDirty || !pageSums) return KdbResult();
  KdbResult r;
  sqlite3_stmt* st = KDB_STMT(this, kdbKey(kdbOpPage, 8),
                              "INSERT OR REPLACE INTO \"_kdb_meta\"(\"key\",\"value\") VALUES('pagedigest',?1)", &r);
  if (!st) return r;
  const std::string text = std::to_string(pageDigest);
  sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return sqlFail(rc);
  pageDigestDirty = false;
  return KdbResult();
}

void KdbDbImpl::rollbackPages() {
  for (auto it = pages.begin(); it != pages.end();) {
    KdbPage& p = it->second;
    if (p.fresh) {
      it = pages.erase(it);
      continue;
    }
    if (p.written) {
      // Back to the committed content, in the same buffer when the size allows.
      if (kdbCacheRead(this, it->first, p) != SQLITE_ROW) {
        it = pages.erase(it);
        continue;
      }
    }
    ++it;
  }
  nextPage = 0;
#ifndef NDEBUG
  // Every page left is as its row holds it.
  for (const auto& kv : pages) assert(!kv.second.fresh && !kv.second.written);
#endif
}
