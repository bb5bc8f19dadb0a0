// The checking VFS: a layer over the default VFS of the system. Files other than main database
// files are the lower layer's own files. A main file is checked when its header reserves
// kKdbSumReserve bytes per page or bears the application id of a checked file; each whole page
// written gets its trailer (salt, the file's first salt on page 1, checksum over the page's number,
// the salt and the bytes), each read is served from whole pages whose trailer is checked first
// (once every page of the file was checked under the lock the connection still holds, none is
// checked again until it gives the lock up). A page that fails is refused with SQLITE_IOERR_DATA
// and remembered for the engine's message.
// Whole pages written one after the other gather in a run that reaches the lower layer in one
// write: before any call that reads the file, tells its size, cuts, syncs or unlocks it, before
// the engine's commit takes the journal away, before any other write, and when the run is full or
// the next page does not follow it. A failed write of a run fails the call that made it.
// The checksums and the engine's word in page 1 are made without a secret: they catch damage and
// writers that do not keep them, not a writer that recomputes them on purpose (see kdb_sumvfs.h).
#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "platform/kdb/kdb_pagememory.h"
#include "platform/kdb/src/kdb_internal.h"
#include "platform/kdb/src/kdb_sumvfs.h"

namespace {

// File controls of a checked main file.
constexpr int kKdbSumFcntlDamage = 0x4B445301;
constexpr int kKdbSumFcntlCheckAll = 0x4B445302;
constexpr int kKdbSumFcntlOwnSalt = 0x4B445303;
constexpr int kKdbSumFcntlEmptyLeaves = 0x4B445304;
constexpr int kKdbSumFcntlVouched = 0x4B445305;
constexpr int kKdbSumFcntlVouch = 0x4B445306;
constexpr int kKdbSumFcntlUnvouch = 0x4B445307;
// Sets the sums of file pages apart from those of the engine's page rows.
constexpr int kKdbSumKind = 0x46504753;
// Pages read at once when every page is checked.
constexpr int kKdbSumRun = 32;
// Bytes of pages written that gather before they reach the lower layer: below 128 KiB, the most
// the system's layer writes in one call.
constexpr int kKdbSumWriteRun = (128 << 10) - 1;

sqlite3_vfs g_kdbSumVfs;
sqlite3_vfs* g_kdbSumBelow = nullptr;
sqlite3_io_methods g_kdbSumMethods;

struct KdbSumFile {
  sqlite3_file base;
  sqlite3_file* real;
  int pageSize;  // 0: not known
  int reserve;   // the header's reserved bytes per page
  int state;     // -1: not known yet (an empty file); 0: carries no checksums; 1: checked
  bool haveSalts;
  std::uint64_t firstSalt;  // the salt the file was made with
  std::uint64_t fileSalt;   // the salt of page 1 as read
  std::uint64_t writeSalt;  // the salt the pages written get
  unsigned char* scratch;
  int scratchBytes;
  KdbSumDamage damage;
  unsigned char* run;     // pages written, with their trailers, not yet passed on
  int runPages;           // pages in the run
  int runRoom;            // pages the run may hold
  int runPageSize;        // the page size the run's room was made for
  std::int64_t runFirst;  // the number of the run's first page
  // The checksum of every page of the file (index: page number) once known, and the digest of
  // those of pages 2 on that page 1 records.
  std::vector<std::uint64_t>* sums;
  std::uint64_t digest;
  unsigned char* page1;  // page 1 as written last, held until the pages after it are written
  int page1Bytes;        // the room at page1
  bool page1Held;
  bool wrote;     // this connection wrote a page of the file
  bool recorded;  // page 1 in the file records `written` as the digest
  std::uint64_t written;
  int lock;  // the lock this connection holds on the file
  // The term in which each page was checked whole as read (index: page number): a page checked
  // in the term in force is not checked again when every page is. A term lasts while the file
  // stays as this connection saw or wrote it: under its lock, and past a lock given up and taken
  // again when page 1 shows the engine's change counter unchanged, as the engine keeps its own
  // cache.
  std::vector<std::uint32_t>* checkedIn;
  std::uint32_t term;
  bool lapsed;            // the lock was given up: the next page 1 read decides whether the term goes on
  std::uint32_t counter;  // the change counter of page 1 as last read or written
  // The term in which every page was checked whole (0: none): in it, pages read are not checked
  // again.
  std::uint32_t trustedIn;
  // The term in which the engine vouches for what this connection writes (0: none): page 1 then
  // records the digest it writes as vouched for, and otherwise as not.
  std::uint32_t vouchIn;
  std::uint64_t vouchChecks;  // the digest of the engine's checks that the word it writes carries
  // What the check of every page found: page 1 recording the pages the file holds, its word for
  // them (0: none) and their digest. The word is honoured only for the checks it was made under.
  bool vouchFound;
  std::uint64_t vouchWord;
  std::uint64_t vouchDigest;
  // The pages found, when every page was checked, to be leaves of a B-tree holding no cell.
  std::vector<std::int64_t>* emptyLeaves;
};

constexpr std::size_t kKdbSumHead = (sizeof(KdbSumFile) + 15) / 16 * 16;

KdbSumFile* kdbSumOf(sqlite3_file* f) { return reinterpret_cast<KdbSumFile*>(f); }

std::uint64_t kdbSumLoad(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void kdbSumStore(unsigned char* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }
// The big-endian 32-bit number at `p` (the engine's header fields).
std::uint32_t kdbSumBig32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

std::uint64_t kdbSumNewSalt() {
  std::uint64_t s = 0;
  while (s == 0) {
    std::random_device rd;
    s = static_cast<std::uint64_t>(rd()) << 32 ^ rd();
  }
  return s;
}

// The checksum of page `pgno` of `ps` bytes under `salt`: every byte before the checksum itself.
std::uint64_t kdbSumPage(std::uint64_t salt, std::int64_t pgno, const unsigned char* page, int ps) {
  return static_cast<std::uint64_t>(kdbPageSum(static_cast<int>(pgno), static_cast<int>(pgno >> 31) ^ ps,
                                               static_cast<int>(salt), static_cast<int>(salt >> 32), kKdbSumKind, page,
                                               static_cast<std::size_t>(ps - 8)));
}

// Where page 1 records the digest of the checksums of the other pages: in the header's bytes that
// SQLite reserves for expansion (72 to 91, which it neither reads nor changes), the digest and then
// the mark that it is there.
constexpr int kKdbSumDigestAt = 72;
constexpr std::uint32_t kKdbSumDigestMark = 0x4B445344u;
// After them (84 to 91): the engine's word for the pages page 1 records, bound to the digest and to
// the file's first salt (0: none).
constexpr int kKdbSumVouchAt = 84;

// The share of page `pgno` with checksum `sum` in the digest of a file's pages.
std::uint64_t kdbSumShare(std::int64_t pgno, std::uint64_t sum) {
  std::uint64_t z = sum ^ (static_cast<std::uint64_t>(pgno) * 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The word that page 1 records when the engine vouches for the pages of digest `digest`, after the
// checks of digest `checks` passed on them.
std::uint64_t kdbSumVouch(std::uint64_t digest, std::uint64_t firstSalt, std::uint64_t checks) {
  const std::uint64_t v = kdbSumShare(-1, digest ^ firstSalt ^ 0x564F554348454430ull) ^ kdbSumShare(-2, checks);
  return v ? v : 1;
}

// Takes the page size, reserved bytes and application id from a header of at least 72 bytes.
void kdbSumHeader(KdbSumFile* f, const unsigned char* h) {
  if (std::memcmp(h, "SQLite format 3", 16) != 0) {
    f->state = 0;
    return;
  }
  int ps = h[16] << 8 | h[17];
  if (ps == 1) ps = 65536;
  f->pageSize = ps >= 512 && ps <= 65536 && (ps & (ps - 1)) == 0 ? ps : 0;
  f->reserve = h[20];
  const std::uint32_t app = kdbSumBig32(h + 68);
  f->state = f->reserve == kKdbSumReserve || app == kKdbSumAppId ? 1 : 0;
}

// Takes the salts from the trailer of page 1.
void kdbSumSalts(KdbSumFile* f, const unsigned char* page1) {
  if (f->reserve != kKdbSumReserve || f->pageSize == 0) return;
  const int ps = f->pageSize;
  f->fileSalt = kdbSumLoad(page1 + ps - 24);
  f->firstSalt = kdbSumLoad(page1 + ps - 16);
  if (!f->haveSalts || f->writeSalt == 0) f->writeSalt = f->fileSalt;
  f->haveSalts = true;
}

// Learns what the file is from its header and page 1, once it has them.
void kdbSumLearn(KdbSumFile* f) {
  if (f->state >= 0) return;
  unsigned char h[100];
  if (f->real->pMethods->xRead(f->real, h, sizeof h, 0) != SQLITE_OK) return;
  // A header of zeros is none yet: a new file whose first pages reached it before page 1.
  if (std::all_of(h, h + sizeof h, [](unsigned char c) { return c == 0; })) return;
  kdbSumHeader(f, h);
  if (f->state != 1 || f->reserve != kKdbSumReserve || f->pageSize == 0) return;
  unsigned char t[24];
  if (f->real->pMethods->xRead(f->real, t, sizeof t, f->pageSize - 24) != SQLITE_OK) return;
  f->fileSalt = kdbSumLoad(t);
  f->firstSalt = kdbSumLoad(t + 8);
  f->writeSalt = f->fileSalt;
  f->haveSalts = true;
}

bool kdbSumScratch(KdbSumFile* f, int bytes) {
  if (f->scratchBytes >= bytes) return true;
  sqlite3_free(f->scratch);
  f->scratch = static_cast<unsigned char*>(sqlite3_malloc(bytes));
  f->scratchBytes = f->scratch ? bytes : 0;
  return f->scratch != nullptr;
}

void kdbSumNoteSum(KdbSumFile* f, std::int64_t pgno, std::uint64_t sum);

// Passes the pages gathered on to the lower layer; its status (the run is dropped either way).
int kdbSumFlush(KdbSumFile* f) {
  if (f->runPages == 0) return SQLITE_OK;
  const int ps = f->runPageSize;
  const int n = f->runPages;
  f->runPages = 0;
  const int rc = f->real->pMethods->xWrite(f->real, f->run, n * ps, (f->runFirst - 1) * ps);
  // The digest follows only pages that reached the file: a write that fails (a file that may not
  // grow) leaves the pages past the file's end out, and the engine's rollback puts back the rest.
  if (rc == SQLITE_OK)
    for (int i = 0; i < n; ++i)
      kdbSumNoteSum(f, f->runFirst + i, kdbSumLoad(f->run + static_cast<std::size_t>(i + 1) * ps - 8));
  return rc;
}

// Whether the 4 bytes at `m` are the mark of a recorded digest.
bool kdbSumMarked(const unsigned char* m) { return kdbSumBig32(m) == kKdbSumDigestMark; }

// Learns the checksum of every page of the file from their trailers, once: the file as it is
// before this connection writes a page of it.
bool kdbSumKnowSums(KdbSumFile* f) {
  if (f->sums) return true;
  const int ps = f->pageSize;
  sqlite3_int64 size = 0;
  if (ps == 0 || f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK) return false;
  auto* sums = new (std::nothrow) std::vector<std::uint64_t>();
  if (!sums) return false;
  try {
    sums->assign(static_cast<std::size_t>(size / ps) + 1, 0);
  } catch (const std::bad_alloc&) {
    delete sums;
    return false;
  }
  std::uint64_t digest = 0;
  unsigned char t[8];
  for (std::int64_t pgno = 1; pgno <= size / ps; ++pgno) {
    if (f->real->pMethods->xRead(f->real, t, 8, pgno * ps - 8) != SQLITE_OK) {
      delete sums;
      return false;
    }
    (*sums)[static_cast<std::size_t>(pgno)] = kdbSumLoad(t);
    if (pgno > 1) digest ^= kdbSumShare(pgno, kdbSumLoad(t));
  }
  f->sums = sums;
  f->digest = digest;
  unsigned char h[12];
  f->recorded =
      size >= ps && f->real->pMethods->xRead(f->real, h, 12, kKdbSumDigestAt) == SQLITE_OK && kdbSumMarked(h + 8);
  f->written = f->recorded ? kdbSumLoad(h) : 0;
  return true;
}

// Page `pgno` now has checksum `sum`: the digest follows.
void kdbSumNoteSum(KdbSumFile* f, std::int64_t pgno, std::uint64_t sum) {
  std::vector<std::uint64_t>& sums = *f->sums;
  const auto at = static_cast<std::size_t>(pgno);
  if (at >= sums.size()) sums.resize(at + 1, 0);
  if (pgno > 1) {
    if (sums[at] != 0) f->digest ^= kdbSumShare(pgno, sums[at]);
    f->digest ^= kdbSumShare(pgno, sum);
  }
  sums[at] = sum;
}

// Writes page 1 as held, with the digest of the other pages and its checksum over both.
int kdbSumWritePage1(KdbSumFile* f) {
  if (!f->page1Held) return SQLITE_OK;
  f->page1Held = false;
  const int ps = f->pageSize;
  unsigned char* page = f->page1;
  kdbSumStore(page + ps - 24, f->writeSalt);
  kdbSumStore(page + ps - 16, f->firstSalt);
  f->fileSalt = f->writeSalt;
  kdbSumStore(page + kKdbSumDigestAt, f->digest);
  for (int i = 0; i < 4; ++i)
    page[kKdbSumDigestAt + 8 + i] = static_cast<unsigned char>(kKdbSumDigestMark >> (24 - 8 * i));
  // The engine's word only while it vouches, in the term its checks began: any other writer's page 1
  // takes it away.
  const bool vouching = f->vouchIn != 0 && f->vouchIn == f->term && !f->lapsed;
  kdbSumStore(page + kKdbSumVouchAt, vouching ? kdbSumVouch(f->digest, f->firstSalt, f->vouchChecks) : 0);
  const std::uint64_t sum = kdbSumPage(f->writeSalt, 1, page, ps);
  kdbSumStore(page + ps - 8, sum);
  kdbSumNoteSum(f, 1, sum);
  const int rc = f->real->pMethods->xWrite(f->real, page, ps, 0);
  f->recorded = rc == SQLITE_OK;
  f->written = f->digest;
  if (rc == SQLITE_OK) f->counter = kdbSumBig32(page + 24);
  return rc;
}

// The pages gathered, then page 1: the file's pages are whole and page 1 records them.
int kdbSumFlushAll(KdbSumFile* f) {
  if (int rc = kdbSumFlush(f)) return rc;
  return kdbSumWritePage1(f);
}

// At the end of a commit: page 1 records the digest of the pages written since it was, read back
// and written again where the engine did not write it (it keeps the rest of page 1 as it is).
int kdbSumRecord(KdbSumFile* f) {
  if (int rc = kdbSumFlushAll(f)) return rc;
  if (!f->wrote || !f->sums || (f->recorded && f->written == f->digest) || f->state != 1 || f->pageSize == 0)
    return SQLITE_OK;
  const int ps = f->pageSize;
  if (f->page1Bytes != ps) {
    sqlite3_free(f->page1);
    f->page1 = static_cast<unsigned char*>(sqlite3_malloc(ps));
    f->page1Bytes = f->page1 ? ps : 0;
  }
  if (!f->page1) return SQLITE_IOERR_NOMEM;
  sqlite3_int64 size = 0;
  if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK) return SQLITE_IOERR_FSTAT;
  if (size < ps) return SQLITE_OK;
  if (int rc = f->real->pMethods->xRead(f->real, f->page1, ps, 0)) return rc;
  f->page1Held = true;
  return kdbSumWritePage1(f);
}

bool kdbSumFail(KdbSumFile* f, std::int64_t pgno, const char* what) {
  if (f->damage.page == 0) {
    f->damage.page = pgno;
    f->damage.what = what;
  }
  return false;
}

// Whether page `pgno` (pageSize bytes at `page`) is whole and of this file.
bool kdbSumCheck(KdbSumFile* f, const unsigned char* page, std::int64_t pgno) {
  const int ps = f->pageSize;
  if (f->reserve != kKdbSumReserve || !f->haveSalts) return kdbSumFail(f, 1, "does not match its checksum");
  const std::uint64_t salt = kdbSumLoad(page + ps - 24);
  const std::uint64_t sum = kdbSumLoad(page + ps - 8);
  const bool ours = salt == f->fileSalt || salt == f->firstSalt || salt == f->writeSalt;
  if (kdbSumPage(salt, pgno, page, ps) == sum) {
    if (ours) return true;
    return kdbSumFail(f, pgno, "belongs to another database");
  }
  return kdbSumFail(f, pgno, "does not match its checksum");
}

// Page `pgno` was checked whole as read: in the term of the lock held, it is not checked again.
void kdbSumChecked(KdbSumFile* f, std::int64_t pgno) {
  if (f->lock < SQLITE_LOCK_SHARED || pgno < 1) return;
  try {
    if (!f->checkedIn) f->checkedIn = new std::vector<std::uint32_t>();
    const auto at = static_cast<std::size_t>(pgno);
    if (f->checkedIn->size() <= at) f->checkedIn->resize(at + 1, 0);
    (*f->checkedIn)[at] = f->term;
  } catch (const std::bad_alloc&) {
  }
}

// Whether page `pgno` was checked whole in the term of the lock held.
bool kdbSumCheckedNow(const KdbSumFile* f, std::int64_t pgno) {
  return f->lock >= SQLITE_LOCK_SHARED && f->checkedIn && static_cast<std::size_t>(pgno) < f->checkedIn->size() &&
         (*f->checkedIn)[static_cast<std::size_t>(pgno)] == f->term;
}

// Page `pgno` is read: after the lock was given up, the term goes on when it is page 1 with the
// change counter last seen, and ends otherwise.
void kdbSumTerm(KdbSumFile* f, const unsigned char* page, std::int64_t pgno) {
  if (pgno != 1) {
    if (f->lapsed) ++f->term;
    f->lapsed = false;
    return;
  }
  const std::uint32_t counter = kdbSumBig32(page + 24);
  if (f->lapsed && counter != f->counter) ++f->term;
  f->lapsed = false;
  f->counter = counter;
}

// Whether `page` (page `pgno`) is a leaf of a B-tree, of a table or of an index, holding no cell.
bool kdbSumEmptyLeaf(const unsigned char* page, std::int64_t pgno) {
  const unsigned char* h = page + (pgno == 1 ? 100 : 0);
  return (h[0] == 13 || h[0] == 10) && h[3] == 0 && h[4] == 0;
}

int kdbSumRead(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off) {
  KdbSumFile* f = kdbSumOf(file);
  sqlite3_file* r = f->real;
  if (int rc = kdbSumFlushAll(f)) return rc;
  if (f->state < 0) kdbSumLearn(f);
  // The header as the engine first reads it, before a journal left behind is rolled back: page 1
  // is checked when it is read whole.
  if (f->state != 1 || f->pageSize == 0 || (off == 0 && amt < f->pageSize)) return r->pMethods->xRead(r, buf, amt, off);
  const int ps = f->pageSize;
  auto* out = static_cast<unsigned char*>(buf);
  while (amt > 0) {
    const sqlite3_int64 start = off / ps * ps;
    const int in = static_cast<int>(off - start);
    const int n = amt < ps - in ? amt : ps - in;
    const std::int64_t pgno = start / ps + 1;
    unsigned char* page = out;
    if (in != 0 || n != ps) {
      if (!kdbSumScratch(f, ps)) return SQLITE_IOERR_NOMEM;
      page = f->scratch;
    }
    const int rc = r->pMethods->xRead(r, page, ps, start);
    if (rc != SQLITE_OK) {
      if (page != out) std::memcpy(out, page + in, static_cast<std::size_t>(n));
      return rc;
    }
    if (pgno == 1) {
      kdbSumHeader(f, page);
      kdbSumSalts(f, page);
    }
    kdbSumTerm(f, page, pgno);
    if (f->trustedIn != f->term || f->lapsed || f->lock < SQLITE_LOCK_SHARED) {
      if (!kdbSumCheck(f, page, pgno)) return SQLITE_IOERR_DATA;
      kdbSumChecked(f, pgno);
    }
    if (page != out) std::memcpy(out, page + in, static_cast<std::size_t>(n));
    out += n;
    off += n;
    amt -= n;
  }
  return SQLITE_OK;
}

// Writes page `pgno` of `page` (the file's page size) with its trailer into the run of pages
// gathered, which it joins where it follows them and starts otherwise; a full run is written.
int kdbSumWritePage(KdbSumFile* f, const unsigned char* in, std::int64_t pgno) {
  const int ps = f->pageSize;
  if (f->runPages > 0 && pgno != f->runFirst + f->runPages) {
    if (int rc = kdbSumFlush(f)) return rc;
  }
  if (f->runPageSize != ps) {
    if (int rc = kdbSumFlushAll(f)) return rc;
    // Pages of another size: every page of the file is written anew.
    if (f->runPageSize != 0 && f->sums) {
      f->sums->clear();
      f->digest = 0;
    }
    // A run's room for the page size in force, else room for one page, written at once.
    sqlite3_free(f->run);
    f->runRoom = std::max(1, kKdbSumWriteRun / ps);
    f->run = static_cast<unsigned char*>(sqlite3_malloc(f->runRoom * ps));
    if (!f->run) {
      f->runRoom = 1;
      f->run = static_cast<unsigned char*>(sqlite3_malloc(ps));
    }
    f->runPageSize = f->run ? ps : 0;
    if (!f->run) return SQLITE_IOERR_NOMEM;
  }
  if (!kdbSumKnowSums(f)) return SQLITE_IOERR_NOMEM;
  f->wrote = true;
  if (pgno == 1) {
    // Held until the pages after it are written: it records their checksums.
    if (f->runPages > 0) {
      if (int rc = kdbSumFlush(f)) return rc;
    }
    if (f->page1Bytes != ps) {
      sqlite3_free(f->page1);
      f->page1 = static_cast<unsigned char*>(sqlite3_malloc(ps));
      f->page1Bytes = f->page1 ? ps : 0;
    }
    if (!f->page1) return SQLITE_IOERR_NOMEM;
    std::memcpy(f->page1, in, static_cast<std::size_t>(ps));
    kdbSumStore(f->page1 + ps - 24, f->writeSalt);
    kdbSumStore(f->page1 + ps - 16, f->firstSalt);
    f->fileSalt = f->writeSalt;
    f->page1Held = true;
    return SQLITE_OK;
  }
  if (f->runPages == 0) f->runFirst = pgno;
  // A run holds pages of one size that follow one another, and room for this one.
  assert(f->runPageSize == ps && f->runPages < f->runRoom && pgno == f->runFirst + f->runPages);
  unsigned char* page = f->run + static_cast<std::size_t>(f->runPages) * ps;
  std::memcpy(page, in, static_cast<std::size_t>(ps));
  kdbSumStore(page + ps - 24, f->writeSalt);
  kdbSumStore(page + ps - 16, 0);
  kdbSumStore(page + ps - 8, kdbSumPage(f->writeSalt, pgno, page, ps));
  return ++f->runPages == f->runRoom ? kdbSumFlush(f) : SQLITE_OK;
}

// The pages after page 1 that a new file got before its header (a transaction that spilled pages
// before its first commit), written before it was known to be checked: each gets its trailer now.
int kdbSumEarlierPages(KdbSumFile* f) {
  sqlite3_file* r = f->real;
  const int ps = f->pageSize;
  if (int rc = kdbSumFlush(f)) return rc;
  sqlite3_int64 size = 0;
  if (r->pMethods->xFileSize(r, &size) != SQLITE_OK) return SQLITE_IOERR_FSTAT;
  std::vector<unsigned char> page(static_cast<std::size_t>(ps));
  for (std::int64_t pgno = 2; pgno <= size / ps; ++pgno) {
    if (int rc = r->pMethods->xRead(r, page.data(), ps, (pgno - 1) * ps)) return rc;
    if (int rc = kdbSumWritePage(f, page.data(), pgno)) return rc;
  }
  return SQLITE_OK;
}

int kdbSumWrite(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off) {
  KdbSumFile* f = kdbSumOf(file);
  sqlite3_file* r = f->real;
  const auto* in = static_cast<const unsigned char*>(buf);
  bool made = false;
  if (f->lapsed) {
    ++f->term;
    f->lapsed = false;
  }
  if (off == 0 && amt >= 100) {
    // The pages gathered are of the page size the header had.
    if (int rc = kdbSumFlush(f)) return rc;
    const int before = f->state;
    kdbSumHeader(f, in);
    // A file made now: its first salt.
    if (f->state == 1 && f->reserve == kKdbSumReserve && !f->haveSalts && before < 0) {
      f->firstSalt = f->fileSalt = f->writeSalt = kdbSumNewSalt();
      f->haveSalts = true;
      made = true;
    }
  } else if (f->state < 0) {
    if (int rc = kdbSumFlush(f)) return rc;
    kdbSumLearn(f);
  }
  const int ps = f->pageSize;
  if (f->state != 1 || f->reserve != kKdbSumReserve || !f->haveSalts || ps == 0 || amt != ps || off % ps != 0) {
    if (int rc = kdbSumFlushAll(f)) return rc;
    return r->pMethods->xWrite(r, buf, amt, off);
  }
  if (made) {
    try {
      if (int rc = kdbSumEarlierPages(f)) return rc;
    } catch (const std::bad_alloc&) {
      return SQLITE_IOERR_NOMEM;
    }
  }
  return kdbSumWritePage(f, in, off / ps + 1);
}

// Checks every page of the file.
void kdbSumCheckAll(KdbSumFile* f, bool* checked) {
  if (kdbSumFlushAll(f) != SQLITE_OK) {
    *checked = true;
    kdbSumFail(f, f->runFirst, "cannot be written");
    return;
  }
  if (f->state < 0) kdbSumLearn(f);
  *checked = f->state == 1;
  if (f->state != 1) return;
  sqlite3_file* r = f->real;
  sqlite3_int64 size = 0;
  if (f->pageSize == 0 || r->pMethods->xFileSize(r, &size) != SQLITE_OK) {
    kdbSumFail(f, 1, "does not match its checksum");
    return;
  }
  const int ps = f->pageSize;
  const std::int64_t pages = size / ps;
  if (!kdbSumScratch(f, ps * kKdbSumRun)) return;
  // The checksums of the pages as read: the file's own from now on, and their digest.
  auto* sums = new (std::nothrow) std::vector<std::uint64_t>();
  if (!sums) return;
  try {
    sums->assign(static_cast<std::size_t>(pages) + 1, 0);
  } catch (const std::bad_alloc&) {
    delete sums;
    return;
  }
  auto* empties = new (std::nothrow) std::vector<std::int64_t>();
  if (!empties) {
    delete sums;
    return;
  }
  std::uint64_t digest = 0;
  bool recorded = false;
  std::uint64_t record = 0, vouch = 0;
  for (std::int64_t first = 1; first <= pages; first += kKdbSumRun) {
    const int n = static_cast<int>(pages - first + 1 < kKdbSumRun ? pages - first + 1 : kKdbSumRun);
    if (r->pMethods->xRead(r, f->scratch, n * ps, (first - 1) * ps) != SQLITE_OK) {
      delete sums;
      delete empties;
      kdbSumFail(f, first, "cannot be read");
      return;
    }
    for (int i = 0; i < n; ++i) {
      const unsigned char* page = f->scratch + static_cast<std::size_t>(i) * ps;
      const std::int64_t pgno = first + i;
      if (pgno == 1) {
        kdbSumSalts(f, page);
        recorded = kdbSumMarked(page + kKdbSumDigestAt + 8);
        record = kdbSumLoad(page + kKdbSumDigestAt);
        vouch = kdbSumLoad(page + kKdbSumVouchAt);
      }
      kdbSumTerm(f, page, pgno);
      if (!kdbSumCheckedNow(f, pgno) && !kdbSumCheck(f, page, pgno)) {
        delete sums;
        delete empties;
        return;
      }
      if (kdbSumEmptyLeaf(page, pgno)) empties->push_back(pgno);
      const std::uint64_t sum = kdbSumLoad(page + ps - 8);
      (*sums)[static_cast<std::size_t>(pgno)] = sum;
      if (pgno > 1) digest ^= kdbSumShare(pgno, sum);
    }
  }
  delete f->sums;
  f->sums = sums;
  f->digest = digest;
  f->recorded = recorded;
  f->written = record;
  delete f->emptyLeaves;
  f->emptyLeaves = empties;
  // Every page is whole, and page 1 records the checksums of the others as they were last
  // written: a page of an earlier state of the file, or of a copy written since, differs.
  if (recorded && record != digest) {
    kdbSumFail(
        f, 1, "does not record the pages the file holds: a page is of an earlier state of the file or of a copy of it");
    return;
  }
  // No other connection writes the file while this one holds its lock.
  if (f->damage.page == 0 && f->lock >= SQLITE_LOCK_SHARED) f->trustedIn = f->term;
  f->vouchFound = f->damage.page == 0 && recorded && vouch != 0;
  f->vouchWord = vouch;
  f->vouchDigest = digest;
}

int kdbSumClose(sqlite3_file* file) {
  KdbSumFile* f = kdbSumOf(file);
  int rc = f->real->pMethods ? kdbSumRecord(f) : SQLITE_OK;
  const int closed = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  if (rc == SQLITE_OK) rc = closed;
  sqlite3_free(f->scratch);
  f->scratch = nullptr;
  f->scratchBytes = 0;
  sqlite3_free(f->run);
  f->run = nullptr;
  f->runPages = f->runRoom = f->runPageSize = 0;
  sqlite3_free(f->page1);
  f->page1 = nullptr;
  f->page1Bytes = 0;
  f->page1Held = false;
  delete f->sums;
  f->sums = nullptr;
  f->trustedIn = 0;
  delete f->checkedIn;
  f->checkedIn = nullptr;
  delete f->emptyLeaves;
  f->emptyLeaves = nullptr;
  return rc;
}

int kdbSumTruncate(sqlite3_file* file, sqlite3_int64 size) {
  KdbSumFile* f = kdbSumOf(file);
  if (int rc = kdbSumFlush(f)) return rc;
  // The pages cut off leave the digest.
  if (f->sums && f->pageSize > 0) {
    std::vector<std::uint64_t>& sums = *f->sums;
    const std::size_t keep = static_cast<std::size_t>(size / f->pageSize) + 1;
    for (std::size_t p = std::max<std::size_t>(keep, 2); p < sums.size(); ++p)
      if (sums[p] != 0) f->digest ^= kdbSumShare(static_cast<std::int64_t>(p), sums[p]);
    if (sums.size() > keep) sums.resize(keep);
  }
  return f->real->pMethods->xTruncate(f->real, size);
}
int kdbSumSync(sqlite3_file* file, int flags) {
  KdbSumFile* f = kdbSumOf(file);
  if (int rc = kdbSumRecord(f)) return rc;
  return f->real->pMethods->xSync(f->real, flags);
}
int kdbSumFileSize(sqlite3_file* file, sqlite3_int64* size) {
  KdbSumFile* f = kdbSumOf(file);
  if (int rc = kdbSumFlush(f)) return rc;
  return f->real->pMethods->xFileSize(f->real, size);
}
int kdbSumLock(sqlite3_file* file, int lock) {
  KdbSumFile* f = kdbSumOf(file);
  const int rc = f->real->pMethods->xLock(f->real, lock);
  if (rc == SQLITE_OK && lock > f->lock) f->lock = lock;
  return rc;
}
// Another connection may read the file once a lock is given up: the pages gathered reach it first.
int kdbSumUnlock(sqlite3_file* file, int lock) {
  KdbSumFile* f = kdbSumOf(file);
  if (int rc = kdbSumRecord(f)) return rc;
  // Once the lock is given up, another connection may change the pages checked.
  if (lock < SQLITE_LOCK_SHARED) f->lapsed = true;
  const int rc = f->real->pMethods->xUnlock(f->real, lock);
  if (rc == SQLITE_OK) f->lock = lock;
  return rc;
}
int kdbSumReserved(sqlite3_file* file, int* out) {
  sqlite3_file* r = kdbSumOf(file)->real;
  return r->pMethods->xCheckReservedLock(r, out);
}
int kdbSumSectorSize(sqlite3_file* file) {
  sqlite3_file* r = kdbSumOf(file)->real;
  return r->pMethods->xSectorSize(r);
}
int kdbSumDevice(sqlite3_file* file) {
  sqlite3_file* r = kdbSumOf(file)->real;
  return r->pMethods->xDeviceCharacteristics(r);
}

int kdbSumControl(sqlite3_file* file, int op, void* arg) {
  KdbSumFile* f = kdbSumOf(file);
  switch (op) {
    case kKdbSumFcntlDamage:
      *static_cast<KdbSumDamage*>(arg) = f->damage;
      return SQLITE_OK;
    case kKdbSumFcntlCheckAll: {
      auto* out = static_cast<std::pair<KdbSumDamage, bool>*>(arg);
      kdbSumCheckAll(f, &out->second);
      out->first = f->damage;
      return SQLITE_OK;
    }
    case kKdbSumFcntlVouched: {
      auto* q = static_cast<std::pair<std::uint64_t, bool>*>(arg);
      q->second = f->vouchFound && f->trustedIn == f->term && !f->lapsed &&
                  f->vouchWord == kdbSumVouch(f->vouchDigest, f->firstSalt, q->first);
      return SQLITE_OK;
    }
    case kKdbSumFcntlVouch:
      if (f->state == 1 && f->trustedIn == f->term && !f->lapsed) {
        f->vouchIn = f->term;
        f->vouchChecks = *static_cast<const std::uint64_t*>(arg);
      }
      return SQLITE_OK;
    case kKdbSumFcntlUnvouch:
      f->vouchIn = 0;
      // Page 1 as this connection last wrote it may carry the word: it is written again at the
      // next record, even when no other page changes.
      f->recorded = false;
      return SQLITE_OK;
    case kKdbSumFcntlEmptyLeaves:
      *static_cast<const std::vector<std::int64_t>**>(arg) = f->emptyLeaves;
      return SQLITE_OK;
    case kKdbSumFcntlOwnSalt:
      if (int rc = kdbSumFlushAll(f)) return rc;
      if (f->state < 0) kdbSumLearn(f);
      if (f->state == 1 && f->haveSalts && f->writeSalt == f->firstSalt) {
        std::uint64_t s = kdbSumNewSalt();
        while (s == f->firstSalt) s = kdbSumNewSalt();
        f->writeSalt = s;
      }
      return SQLITE_OK;
    case SQLITE_FCNTL_SYNC:
      // The engine's commit reaches the file before the journal goes, synced or not (the engine
      // sends this control without syncs too), page 1 last, recording the pages.
      if (int rc = kdbSumRecord(f)) return rc;
      return f->real->pMethods->xFileControl(f->real, op, arg);
    default:
      // The engine's other controls read no page of the file: the pages gathered wait.
      return f->real->pMethods->xFileControl(f->real, op, arg);
  }
}

int kdbSumOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  if (!(flags & SQLITE_OPEN_MAIN_DB) || !name) return g_kdbSumBelow->xOpen(g_kdbSumBelow, name, file, flags, outFlags);
  KdbSumFile* f = new (file) KdbSumFile{};
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kKdbSumHead);
  f->state = -1;
  f->term = 1;
  const int rc = g_kdbSumBelow->xOpen(g_kdbSumBelow, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    // The lower layer closes what it opened when its open fails.
    f->base.pMethods = nullptr;
    return rc;
  }
  f->base.pMethods = &g_kdbSumMethods;
  return SQLITE_OK;
}

int kdbSumDelete(sqlite3_vfs*, const char* name, int syncDir) {
  return g_kdbSumBelow->xDelete(g_kdbSumBelow, name, syncDir);
}
int kdbSumAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_kdbSumBelow->xAccess(g_kdbSumBelow, name, flags, out);
}
int kdbSumFullPath(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_kdbSumBelow->xFullPathname(g_kdbSumBelow, name, n, out);
}
void* kdbSumDlOpen(sqlite3_vfs*, const char* name) { return g_kdbSumBelow->xDlOpen(g_kdbSumBelow, name); }
void kdbSumDlError(sqlite3_vfs*, int n, char* out) { g_kdbSumBelow->xDlError(g_kdbSumBelow, n, out); }
void (*kdbSumDlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return g_kdbSumBelow->xDlSym(g_kdbSumBelow, h, sym);
}
void kdbSumDlClose(sqlite3_vfs*, void* h) { g_kdbSumBelow->xDlClose(g_kdbSumBelow, h); }
int kdbSumRandomness(sqlite3_vfs*, int n, char* out) { return g_kdbSumBelow->xRandomness(g_kdbSumBelow, n, out); }
int kdbSumSleep(sqlite3_vfs*, int us) { return g_kdbSumBelow->xSleep(g_kdbSumBelow, us); }
int kdbSumTime(sqlite3_vfs*, double* t) { return g_kdbSumBelow->xCurrentTime(g_kdbSumBelow, t); }
int kdbSumLastError(sqlite3_vfs*, int n, char* out) { return g_kdbSumBelow->xGetLastError(g_kdbSumBelow, n, out); }
int kdbSumTime64(sqlite3_vfs*, sqlite3_int64* t) { return g_kdbSumBelow->xCurrentTimeInt64(g_kdbSumBelow, t); }

bool kdbSumInstall() {
  kdbSqlitePagesStart();
  g_kdbSumBelow = sqlite3_vfs_find(nullptr);
  if (!g_kdbSumBelow || g_kdbSumBelow->iVersion < 2) return false;
  // Version 1 methods: no shared memory (no write-ahead log beside the file) and no mapping of the
  // file into memory, so that every page comes through kdbSumRead.
  g_kdbSumMethods = sqlite3_io_methods{};
  g_kdbSumMethods.iVersion = 1;
  g_kdbSumMethods.xClose = kdbSumClose;
  g_kdbSumMethods.xRead = kdbSumRead;
  g_kdbSumMethods.xWrite = kdbSumWrite;
  g_kdbSumMethods.xTruncate = kdbSumTruncate;
  g_kdbSumMethods.xSync = kdbSumSync;
  g_kdbSumMethods.xFileSize = kdbSumFileSize;
  g_kdbSumMethods.xLock = kdbSumLock;
  g_kdbSumMethods.xUnlock = kdbSumUnlock;
  g_kdbSumMethods.xCheckReservedLock = kdbSumReserved;
  g_kdbSumMethods.xFileControl = kdbSumControl;
  g_kdbSumMethods.xSectorSize = kdbSumSectorSize;
  g_kdbSumMethods.xDeviceCharacteristics = kdbSumDevice;
  g_kdbSumVfs = sqlite3_vfs{};
  g_kdbSumVfs.iVersion = 2;
  g_kdbSumVfs.szOsFile = static_cast<int>(kKdbSumHead) + g_kdbSumBelow->szOsFile;
  g_kdbSumVfs.mxPathname = g_kdbSumBelow->mxPathname;
  g_kdbSumVfs.zName = "kdbsum";
  g_kdbSumVfs.xOpen = kdbSumOpen;
  g_kdbSumVfs.xDelete = kdbSumDelete;
  g_kdbSumVfs.xAccess = kdbSumAccess;
  g_kdbSumVfs.xFullPathname = kdbSumFullPath;
  g_kdbSumVfs.xDlOpen = kdbSumDlOpen;
  g_kdbSumVfs.xDlError = kdbSumDlError;
  g_kdbSumVfs.xDlSym = kdbSumDlSym;
  g_kdbSumVfs.xDlClose = kdbSumDlClose;
  g_kdbSumVfs.xRandomness = kdbSumRandomness;
  g_kdbSumVfs.xSleep = kdbSumSleep;
  g_kdbSumVfs.xCurrentTime = kdbSumTime;
  g_kdbSumVfs.xGetLastError = kdbSumLastError;
  g_kdbSumVfs.xCurrentTimeInt64 = kdbSumTime64;
  return sqlite3_vfs_register(&g_kdbSumVfs, 1) == SQLITE_OK;
}

// At the program's start, so that every connection of the process writes checked files alike.
const bool g_kdbSumAtStart = (kdbSumVfsStart(), true);

}  // namespace

void kdbSumVfsStart() {
  static const bool installed = kdbSumInstall();
  (void)installed;
}

KdbSumDamage kdbSumVfsDamage(sqlite3* db) {
  KdbSumDamage d;
  if (db) sqlite3_file_control(db, "main", kKdbSumFcntlDamage, &d);
  return d;
}

KdbSumDamage kdbSumVfsCheckAll(sqlite3* db, bool* checked) {
  std::pair<KdbSumDamage, bool> out{KdbSumDamage{}, false};
  if (db) sqlite3_file_control(db, "main", kKdbSumFcntlCheckAll, &out);
  if (checked) *checked = out.second;
  return out.first;
}

bool kdbSumVfsVouched(sqlite3* db, std::uint64_t checks) {
  std::pair<std::uint64_t, bool> q{checks, false};
  if (db && sqlite3_file_control(db, "main", kKdbSumFcntlVouched, &q) != SQLITE_OK) q.second = false;
  return q.second;
}

void kdbSumVfsVouch(sqlite3* db, std::uint64_t checks) {
  if (db) sqlite3_file_control(db, "main", kKdbSumFcntlVouch, &checks);
}

void kdbSumVfsUnvouch(sqlite3* db) {
  if (db) sqlite3_file_control(db, "main", kKdbSumFcntlUnvouch, nullptr);
}

const std::vector<std::int64_t>* kdbSumVfsEmptyLeaves(sqlite3* db) {
  const std::vector<std::int64_t>* out = nullptr;
  if (db && sqlite3_file_control(db, "main", kKdbSumFcntlEmptyLeaves, &out) != SQLITE_OK) out = nullptr;
  return out;
}

void kdbSumVfsOwnSalt(sqlite3* db) {
  if (db) sqlite3_file_control(db, "main", kKdbSumFcntlOwnSalt, nullptr);
}
