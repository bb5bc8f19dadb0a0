// Memory of the page cache of an open database. A page's buffer keeps its address for as long as
// the page lives, but its bytes need not stay in the process's memory: they live in a scratch file
// (packed, where the process can close the addresses and catch their touches), and a sweep takes
// system pages out of memory (a later touch of an address brings its bytes back), the pages used
// least lately first, until the pages in memory are half the level that called for it. A sweep
// comes once pages of more than the resident budget were handed out, or when the process's resident
// file pages grew by more than the budget through addresses handed out earlier (looked at every few
// to a thousand uses, as often as the uses map pages; under a budget without a resident target and
// before any sweep took pages out, the addresses name pages in memory, and the looks wait for pages
// of a few MB to be handed out; where pages leave memory packed, the store counts the pages it
// brings into memory and looks at the process one check in eight; see kdbPageMemoryUse). A lowered
// budget sweeps at once. Where no scratch file can be made, pages stay resident (`scratch` false).
#pragma once

#include <cstdint>

#include "platform/kdb/kdb_types.h"

class Database;

struct KdfMemoryStats {
  std::int64_t residentBytes = 0;  // bytes of pages in memory: kept by the last sweep, handed out since
  std::int64_t budgetBytes = 0;
  std::int64_t sweeps = 0;     // passes taking pages out of the process's memory
  std::int64_t looks = 0;      // looks at the process's resident memory
  std::int64_t pageBytes = 0;  // bytes of every live page buffer
  bool scratch = false;
  bool packed = false;     // pages leave memory packed (kdbSetPagePacking)
  int sqliteCacheKib = 0;  // SQLite's page cache of the connection, KiB
};

// The default budget keeps in memory the pages of a walk in random order over a million records
// of the record heap (at 48 MB such a walk faults its pages in again and again).
constexpr std::int64_t kKdfDefaultResidentBudget = std::int64_t{64} << 20;

// Sets the budget of `db`'s page cache (at least one system page); kdfNotOpen without a database.
KdfResult kdbSetPageResidentBudget(Database* db, std::int64_t bytes);
// Sets the process's resident bytes that `db`'s page cache may fill up to: its budget grows to the
// room the rest of the process leaves below them, as seen at each look (0: the budget alone);
// kdfNotOpen without a database.
KdfResult kdbSetPageResidentTarget(Database* db, std::int64_t bytes);
KdfMemoryStats kdbPageMemoryStats(Database* db);
// Asks that `db`'s pages leave memory packed: each system page's compact form goes to the scratch
// file and its address is closed until a touch brings it back (a fault handler, installed once
// for the process, decodes it in place). It suits a program that goes through its pages once, as
// a bulk load does: far fewer bytes reach the scratch file than as they are, but a page read back
// costs a fault and a decode, several times what a page of the file's mapping costs, a page packed
// again takes new room in the scratch file, and a system call handed the address of a closed page
// fails (EFAULT). It takes effect while no page of the cache has left memory (see
// KdfMemoryStats::packed); off, pages leave as they are. kdfNotOpen without a database.
KdfResult kdbSetPagePacking(Database* db, bool on);
// Notes `uses` uses of page addresses that `db` handed out earlier (a count; every few to a
// thousand uses a look at the process's resident memory, and a sweep when it came near the budget).
void kdbPageMemoryUse(Database* db, int uses);

// Marks of the page cache's system pages in use, one byte a page from `base` on, that the
// database sets where it takes a page's address from a table of its own (kdbPageMarkUse): a
// sweep keeps the pages marked since its hand last passed them and clears their marks. No bytes
// before the cache's pages are first handed out.
struct KdbPageUseMarks {
  std::uintptr_t base = 0;
  std::uintptr_t bytes = 0;  // bytes of the range from `base` that `marks` covers
  std::uint8_t* marks = nullptr;
  unsigned shift = 12;  // log2 of the system page
};

// The marks of `db`'s page cache, at one address for as long as `db` is open; null without a
// database.
const KdbPageUseMarks* kdbPageUseMarks(Database* db);

// Marks the system page of `at` as in use where it lies in the cache's range.
inline void kdbPageMarkUse(const KdbPageUseMarks& m, const void* at) {
  const std::uintptr_t off = reinterpret_cast<std::uintptr_t>(at) - m.base;
  if (off < m.bytes) m.marks[off >> m.shift] = 1;
}

// SQLite's page cache of a connection, KiB.
constexpr int kKdbSqliteCacheKib = 16384;
// Sets SQLite's page cache of `db`'s connection (at least 64 KiB); kdfNotOpen without a database.
KdfResult kdbSetSqliteCacheKib(Database* db, int kib);

// Pages that SQLite's page caches free are kept, up to the pages of one connection's cache, for
// the next page of their size (so that a database opened after another reuses its memory).
struct KdbSqlitePageStats {
  bool active = false;         // SQLite runs on the kept pages
  std::int64_t keptBytes = 0;  // bytes of freed pages held for reuse
  std::int64_t capBytes = 0;   // the most bytes held
  std::int64_t reused = 0;     // pages handed out again
};

// Wraps SQLite's allocator once, before SQLite starts (a no-op once SQLite runs; opening or
// creating a database calls it).
void kdbSqlitePagesStart();
KdbSqlitePageStats kdbSqlitePageStats();
