// Memory of the page cache of an open database. A page's buffer keeps its address for as long as
// the page lives, but its bytes need not stay in the process's memory: beyond the resident budget
// the pages used least lately leave it (a changed page first goes in its compact form to a scratch
// file) and the next touch of one of their addresses brings their bytes back. A sweep comes once
// the bytes of the pages in memory pass the level below the budget that calls for one (looked at
// whenever a page is handed out and whenever uses of addresses handed out earlier are noted, see
// kdbPageMemoryUse), and takes pages out until those in memory are half that level. A lowered
// budget sweeps at once. Where no scratch file can be made, pages stay resident (`scratch`
// false).
#pragma once

#include <cstdint>

#include "platform/kdb/kdb_types.h"

class Database;

struct KdfMemoryStats {
  std::int64_t residentBytes = 0;  // bytes of pages in memory: kept by the last sweep, handed out since
  std::int64_t budgetBytes = 0;
  std::int64_t sweeps = 0;     // passes taking pages out of the process's memory
  std::int64_t pageBytes = 0;  // bytes of every live page buffer
  bool scratch = false;
  int sqliteCacheKib = 0;                // SQLite's page cache of the connection, KiB
  std::int64_t scratchWrittenBytes = 0;  // bytes of pages written to the scratch file
  std::int64_t pagesBroughtBack = 0;     // pages brought back into memory from the scratch file
};

// The default budget keeps in memory the pages of a walk in random order over a million records
// of the record heap (at 48 MB such a walk faults its pages in again and again).
constexpr std::int64_t kKdfDefaultResidentBudget = std::int64_t{64} << 20;

// Sets the budget of `db`'s page cache (at least one system page); kdfNotOpen without a database.
KdfResult kdbSetPageResidentBudget(Database* db, std::int64_t bytes);
KdfMemoryStats kdbPageMemoryStats(Database* db);
// Notes `uses` uses of page addresses that `db` handed out earlier: a sweep when the pages brought
// back into memory through them passed the level that calls for one.
void kdbPageMemoryUse(Database* db, int uses);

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
