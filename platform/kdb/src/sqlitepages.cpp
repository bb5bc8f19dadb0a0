// SQLite's page buffers kept for reuse. SQLite's page caches take each page from the allocator
// and give every page back when a connection closes or its cache shrinks; the allocator then
// hands the freed top of the heap back to the system, and the next database's cache faults
// every page in again. SQLite's allocator is wrapped once, before SQLite starts: a freed block of
// a page cache's size goes onto a free list of its size (up to the pages of one connection's
// cache) and the next page of that size is taken from there. Small blocks (cursors, statement
// registers, record buffers: SQLite is built here without its own pool of small blocks, and every
// statement allocates and frees several) are kept likewise on free lists of their thread, one per
// size, up to a bound. Every other block goes straight to SQLite's own allocator.
#include <sqlite3.h>

#include <cassert>
#include <cstdint>
#include <mutex>

#include "platform/kdb/kdb_pagememory.h"

namespace {

// Page sizes 512 to 65536 bytes: one free list each.
constexpr int kKdbSqlitePageClasses = 8;

sqlite3_mem_methods g_kdbSqliteHeap;  // SQLite's own allocator
std::mutex g_kdbSqlitePagesLock;
int g_kdbSqlitePageHeader = 0;  // bytes that a page cache adds to a page
void* g_kdbSqlitePageFree[kKdbSqlitePageClasses] = {};
std::int64_t g_kdbSqlitePageKept = 0;
std::int64_t g_kdbSqlitePageReused = 0;
bool g_kdbSqlitePagesOn = false;

// Small blocks: sizes up to kKdbSqliteSmallMax bytes (SQLite asks for multiples of 8) each have a
// free list of the thread that freed them, holding at most kKdbSqliteSmallKeep blocks.
constexpr int kKdbSqliteSmallMax = 1024;
constexpr int kKdbSqliteSmallKeep = 64;
struct KdbSqliteSmallLists {
  void* head[kKdbSqliteSmallMax / 8 + 1] = {};
  std::uint8_t count[kKdbSqliteSmallMax / 8 + 1] = {};
  void release() {
    for (int c = 0; c <= kKdbSqliteSmallMax / 8; ++c) {
      while (void* p = head[c]) {
        head[c] = *static_cast<void**>(p);
        g_kdbSqliteHeap.xFree(p);
      }
      count[c] = 0;
    }
  }
};
// The lists stay usable to the thread's very end; the guard gives their blocks back when the
// thread's objects are destroyed, and from then on freed blocks are not kept.
thread_local KdbSqliteSmallLists t_kdbSqliteSmall;
thread_local bool t_kdbSqliteSmallClosed = false;
struct KdbSqliteSmallGuard {
  bool armed = false;
  ~KdbSqliteSmallGuard() {
    if (!armed) return;
    t_kdbSqliteSmallClosed = true;
    t_kdbSqliteSmall.release();
  }
};
thread_local KdbSqliteSmallGuard t_kdbSqliteSmallGuard;

// The calling thread's small lists, or nullptr once its objects are being destroyed.
KdbSqliteSmallLists* kdbSqliteSmall() {
  if (t_kdbSqliteSmallClosed) return nullptr;
  t_kdbSqliteSmallGuard.armed = true;
  return &t_kdbSqliteSmall;
}

// The most bytes the free lists hold: the pages of one connection's cache with their headers.
std::int64_t kdbSqlitePageCap() {
  const std::int64_t cache = std::int64_t{kKdbSqliteCacheKib} * 1024;
  return cache + cache / 512 * g_kdbSqlitePageHeader;
}

// The free list of a block of `bytes`, or -1 when it is no page of a page cache.
int kdbSqlitePageClass(int bytes) {
  const int page = bytes - g_kdbSqlitePageHeader;
  for (int c = 0; c < kKdbSqlitePageClasses; ++c)
    if (page == (512 << c)) return c;
  return -1;
}

void* kdbSqlitePageMalloc(int bytes) {
  if (bytes <= kKdbSqliteSmallMax && bytes > 0 && bytes % 8 == 0) {
    KdbSqliteSmallLists* small = kdbSqliteSmall();
    const int sc = bytes / 8;
    if (void* p = small ? small->head[sc] : nullptr) {
      // A block on a small list has its list's size, and the list's count covers it.
      assert(small->count[sc] > 0);
      assert(g_kdbSqliteHeap.xSize(p) == bytes);
      small->head[sc] = *static_cast<void**>(p);
      --small->count[sc];
      return p;
    }
    return g_kdbSqliteHeap.xMalloc(bytes);
  }
  const int c = kdbSqlitePageClass(bytes);
  if (c >= 0) {
    std::lock_guard<std::mutex> lock(g_kdbSqlitePagesLock);
    if (void* p = g_kdbSqlitePageFree[c]) {
      // A block on a page list has its list's size; the lists hold no more than their cap.
      assert(g_kdbSqliteHeap.xSize(p) == bytes);
      assert(g_kdbSqlitePageKept >= bytes && g_kdbSqlitePageKept <= kdbSqlitePageCap());
      g_kdbSqlitePageFree[c] = *static_cast<void**>(p);
      g_kdbSqlitePageKept -= bytes;
      ++g_kdbSqlitePageReused;
      return p;
    }
  }
  return g_kdbSqliteHeap.xMalloc(bytes);
}

void kdbSqlitePageRelease(void* p) {
  if (!p) return;
  const int bytes = g_kdbSqliteHeap.xSize(p);
  if (bytes <= kKdbSqliteSmallMax) {
    KdbSqliteSmallLists* small = kdbSqliteSmall();
    const int sc = bytes / 8;
    if (small && bytes > 0 && bytes % 8 == 0 && small->count[sc] < kKdbSqliteSmallKeep) {
      *static_cast<void**>(p) = small->head[sc];
      small->head[sc] = p;
      ++small->count[sc];
      return;
    }
    g_kdbSqliteHeap.xFree(p);
    return;
  }
  const int c = kdbSqlitePageClass(bytes);
  if (c >= 0) {
    std::lock_guard<std::mutex> lock(g_kdbSqlitePagesLock);
    if (g_kdbSqlitePageKept + bytes <= kdbSqlitePageCap()) {
      *static_cast<void**>(p) = g_kdbSqlitePageFree[c];
      g_kdbSqlitePageFree[c] = p;
      g_kdbSqlitePageKept += bytes;
      assert(g_kdbSqlitePageKept <= kdbSqlitePageCap());
      return;
    }
  }
  g_kdbSqliteHeap.xFree(p);
}

// Blocks of the free lists are blocks of SQLite's allocator: it sizes and resizes them.
void* kdbSqlitePageRealloc(void* p, int bytes) { return g_kdbSqliteHeap.xRealloc(p, bytes); }
int kdbSqlitePageSize(void* p) { return g_kdbSqliteHeap.xSize(p); }
int kdbSqlitePageRoundup(int bytes) { return g_kdbSqliteHeap.xRoundup(bytes); }
int kdbSqlitePageInit(void*) { return g_kdbSqliteHeap.xInit(g_kdbSqliteHeap.pAppData); }

void kdbSqlitePageShutdown(void*) {
  {
    std::lock_guard<std::mutex> lock(g_kdbSqlitePagesLock);
    for (void*& head : g_kdbSqlitePageFree) {
      while (head) {
        void* next = *static_cast<void**>(head);
        g_kdbSqliteHeap.xFree(head);
        head = next;
      }
    }
    g_kdbSqlitePageKept = 0;
  }
  if (KdbSqliteSmallLists* small = kdbSqliteSmall()) small->release();
  g_kdbSqliteHeap.xShutdown(g_kdbSqliteHeap.pAppData);
}

bool kdbSqlitePagesInstall() {
  int header = 0;
  // No allocation statistics: without them SQLite's allocator takes no lock of its own per block.
  (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK) return false;
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_kdbSqliteHeap) != SQLITE_OK) return false;
  g_kdbSqlitePageHeader = g_kdbSqliteHeap.xRoundup(header);
  static const sqlite3_mem_methods kdbSqlitePageMethods = {
      kdbSqlitePageMalloc,  kdbSqlitePageRelease, kdbSqlitePageRealloc,  kdbSqlitePageSize,
      kdbSqlitePageRoundup, kdbSqlitePageInit,    kdbSqlitePageShutdown, nullptr};
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &kdbSqlitePageMethods) == SQLITE_OK;
}

// At the program's start, before anything else can start SQLite.
const bool g_kdbSqlitePagesAtStart = (kdbSqlitePagesStart(), true);

}  // namespace

void kdbSqlitePagesStart() {
  static const bool installed = kdbSqlitePagesInstall();
  g_kdbSqlitePagesOn = installed;
}

KdbSqlitePageStats kdbSqlitePageStats() {
  std::lock_guard<std::mutex> lock(g_kdbSqlitePagesLock);
  KdbSqlitePageStats s;
  s.active = g_kdbSqlitePagesOn;
  s.keptBytes = g_kdbSqlitePageKept;
  s.capBytes = kdbSqlitePageCap();
  s.reused = g_kdbSqlitePageReused;
  return s;
}
