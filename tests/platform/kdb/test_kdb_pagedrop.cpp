// Pages given back to the page cache: a page changed since the last commit stays with its bytes; a
// clean page's memory goes to the next page read or made, and the page reads back as saved.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/kdb/kdb_pagememory.h"
#include "tests/platform/kdb/test_kdb_bytes.h"
#include "tests/platform/kdb/test_kdb_fixture.h"
#include "tests/platform/kdb/test_kdb_pagemap.h"

namespace {

constexpr int kDropPage = 131072;

// The bytes of page `tag` of `bytes` bytes: a pattern of its own for each tag.
std::vector<char> dropPattern(int tag, int bytes) {
  std::vector<char> v(static_cast<std::size_t>(bytes));
  std::minstd_rand rng(static_cast<std::uint32_t>(tag) + 1u);
  kdbTestRandomBytes(rng, v.data(), v.size());
  return v;
}

// The page's bytes through a fresh address, or empty when it cannot be read.
std::vector<char> dropRead(CacheFile* cf, int id, int bytes) {
  char* a = nullptr;
  if (cf->addrForRead(id, &a, 0) != kdfOk || !a) return {};
  return std::vector<char>(a, a + bytes);
}

// Whether the page reads through a fresh address as `want`.
bool dropReadsAs(CacheFile* cf, int id, const std::vector<char>& want) {
  char* a = nullptr;
  return cf->addrForRead(id, &a, 0) == kdfOk && a && std::memcmp(a, want.data(), want.size()) == 0;
}

void dropWrite(CacheFile* cf, int id, const std::vector<char>& bytes) {
  char* a = nullptr;
  ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
  std::memcpy(a, bytes.data(), bytes.size());
}

}  // namespace

TEST_F(KdbTest, DroppedPagesKeepTheirChangesAndReadBackAsSaved) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  const int n = 12;
  std::vector<int> ids(n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(cf->allocPage(&ids[i], kDropPage, 108, 999, 0), kdfOk);
    dropWrite(cf, ids[i], dropPattern(i, kDropPage));
  }
  // Made since the last commit: they stay.
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(cf->dropCleanPage(ids[i]), kdfPageChanged) << i;
    EXPECT_EQ(dropRead(cf, ids[i], kDropPage), dropPattern(i, kDropPage)) << i;
  }
  ASSERT_TRUE(db->commit().isOk());
  const KdfMemoryStats committed = kdbPageMemoryStats(db);
  // Changed after the commit: the changed ones stay, the others go and read back as saved.
  for (int i = 0; i < n; i += 3) dropWrite(cf, ids[i], dropPattern(100 + i, kDropPage));
  for (int i = 0; i < n; ++i) EXPECT_EQ(cf->dropCleanPage(ids[i]), i % 3 == 0 ? kdfPageChanged : kdfOk) << i;
  EXPECT_EQ(kdbPageMemoryStats(db).pageBytes,
            committed.pageBytes - (n - (n + 2) / 3) * static_cast<long long>(kDropPage));
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(dropRead(cf, ids[i], kDropPage), dropPattern(i % 3 == 0 ? 100 + i : i, kDropPage)) << i;
  // A page dropped twice, or not held: nothing to do.
  EXPECT_EQ(cf->dropCleanPage(ids[1]), kdfOk);
  EXPECT_EQ(cf->dropCleanPage(ids[1]), kdfOk);
  EXPECT_EQ(cf->dropCleanPage(0), kdfNoSuchPage);
  EXPECT_EQ(cf->dropCleanPage(-3), kdfNoSuchPage);
  // The rollback takes the changes back; the pages are clean again.
  ASSERT_TRUE(db->rollback().isOk());
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(cf->dropCleanPage(ids[i]), kdfOk) << i;
    EXPECT_EQ(dropRead(cf, ids[i], kDropPage), dropPattern(i, kDropPage)) << i;
  }
  // Saved again after a drop: the file holds the bytes read back.
  ASSERT_EQ(cf->dropCleanPage(ids[2]), kdfOk);
  dropWrite(cf, ids[2], dropPattern(300, kDropPage));
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  cf = db->getWriteFile()->getCacheFile();
  for (int i = 0; i < n; ++i) EXPECT_EQ(dropRead(cf, ids[i], kDropPage), dropPattern(i == 2 ? 300 : i, kDropPage)) << i;
}

TEST_F(KdbTest, ADroppedPagesMemoryGoesToTheNextPageRead) {
  // Saved pages read one at a time, each dropped once read: the page cache holds one page's bytes,
  // and each page after the first is read into the span of the one before.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  const int n = 64;
  std::vector<int> ids(n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(cf->allocPage(&ids[i], kDropPage, 108, 999, 0), kdfOk);
    dropWrite(cf, ids[i], dropPattern(i, kDropPage));
  }
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  cf = db->getWriteFile()->getCacheFile();
  char* previous = nullptr;
  for (int i = 0; i < n; ++i) {
    char* a = nullptr;
    ASSERT_EQ(cf->addrForRead(ids[i], &a, 0), kdfOk);
    if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages are process memory";
    if (previous) {
      EXPECT_EQ(a, previous) << i;
    }
    EXPECT_EQ(std::vector<char>(a, a + kDropPage), dropPattern(i, kDropPage)) << i;
    EXPECT_LE(kdbPageMemoryStats(db).pageBytes, kDropPage) << i;
    ASSERT_EQ(cf->dropCleanPage(ids[i]), kdfOk);
    previous = a;
  }
  EXPECT_EQ(kdbPageMemoryStats(db).pageBytes, 0);
}

TEST_F(KdbTest, RandomReadsWritesDropsCommitsAndRollbacksMatchAMap) {
  // Pages of several sizes read, written, dropped, made, deleted, committed and rolled back at
  // random under a budget of a few pages (so that sweeps take pages out between the steps), beside
  // a map of each page's bytes now and at the last commit. A page drops exactly when it holds no
  // change since the last commit, and every read gives the map's bytes.
  const int sizes[] = {kDropPage, 4096, 100, 5000, 3 * kDropPage + 17};
  for (const unsigned seed : {3u, 17u, 2024u}) {
    SCOPED_TRACE(seed);
    if (seed != 3u) {
      db->close();
      delete db;
      std::filesystem::remove(path);
      db = new Db;
      path = scratchPath("model" + std::to_string(seed) + ".db");
      ASSERT_TRUE(db->create(path.c_str(), "2008 r2").isOk());
    }
    CacheFile* cf = db->getWriteFile()->getCacheFile();
    ASSERT_EQ(kdbSetPageResidentBudget(db, 4 * kDropPage), kdfOk);
    std::mt19937 rng(seed);
    struct Model {
      std::vector<char> now, saved;
      bool made = false;     // made since the last commit (no saved bytes)
      bool changed = false;  // written since the last commit
    };
    std::map<int, Model> pages;
    int tag = 0;
    auto make = [&] {
      const int bytes = sizes[rng() % std::size(sizes)];
      int id = 0;
      ASSERT_EQ(cf->allocPage(&id, bytes, 108, 999, 0), kdfOk);
      Model m;
      m.now = dropPattern(++tag, bytes);
      m.made = true;
      dropWrite(cf, id, m.now);
      pages[id] = m;
    };
    for (int i = 0; i < 24; ++i) make();
    ASSERT_TRUE(db->commit().isOk());
    for (auto& [id, m] : pages) m = Model{m.now, m.now, false, false};
    for (int step = 0; step < 1500; ++step) {
      if (pages.empty()) make();
      auto it = pages.begin();
      std::advance(it, static_cast<long>(rng() % pages.size()));
      const int id = it->first;
      Model& m = it->second;
      const unsigned op = rng() % 100;
      if (op < 35) {
        ASSERT_TRUE(dropReadsAs(cf, id, m.now)) << "read, step " << step << " page " << id;
      } else if (op < 55) {
        // A few bytes written at random places.
        char* a = nullptr;
        ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
        for (int k = 0; k < 8; ++k) {
          const std::size_t at = rng() % m.now.size();
          m.now[at] = a[at] = static_cast<char>(rng());
        }
        m.changed = true;
      } else if (op < 85) {
        EXPECT_EQ(cf->dropCleanPage(id), m.made || m.changed ? kdfPageChanged : kdfOk) << "step " << step;
      } else if (op < 90) {
        make();
      } else if (op < 93) {
        if (pages.size() > 4) {
          ASSERT_EQ(cf->deletePage(id), kdfOk);
          pages.erase(it);
        }
      } else if (op < 97) {
        ASSERT_TRUE(db->commit().isOk()) << "step " << step;
        // A page neither made nor written since the last commit holds its saved bytes already.
        for (auto& [pid, pm] : pages) {
          if (pm.made || pm.changed) pm.saved = pm.now;
          pm.made = pm.changed = false;
        }
      } else {
        ASSERT_TRUE(db->rollback().isOk()) << "step " << step;
        // Pages made since the commit are gone; the others hold their saved bytes (deleted pages
        // are not brought back by the map: they are no longer asked for).
        for (auto p = pages.begin(); p != pages.end();) {
          if (p->second.made) {
            p = pages.erase(p);
            continue;
          }
          p->second.now = p->second.saved;
          p->second.changed = false;
          ++p;
        }
      }
    }
    EXPECT_GE(kdbPageMemoryStats(db).sweeps, 1);
    for (const auto& [id, m] : pages) EXPECT_TRUE(dropReadsAs(cf, id, m.now)) << id;
  }
}

TEST_F(KdbTest, SpansOfDroppedPagesLeaveMemoryAtASweep) {
  // Pages read and dropped: their spans wait in memory for the next pages; a sweep takes them out,
  // and pages read after it hold their saved bytes.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  const int n = 16;
  std::vector<int> ids(n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(cf->allocPage(&ids[i], kDropPage, 108, 999, 0), kdfOk);
    dropWrite(cf, ids[i], dropPattern(i, kDropPage));
  }
  ASSERT_TRUE(db->commit().isOk());
  std::vector<char*> spans(n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(cf->addrForRead(ids[i], &spans[i], 0), kdfOk);
    EXPECT_EQ(std::vector<char>(spans[i], spans[i] + kDropPage), dropPattern(i, kDropPage)) << i;
  }
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages are process memory";
  if (kdbTestPresentPages(spans[0], kDropPage) < 0) GTEST_SKIP() << "no page table to look at";
  for (int i = 0; i < n; ++i) ASSERT_EQ(cf->dropCleanPage(ids[i]), kdfOk);
  long long present = 0;
  for (char* a : spans) present += kdbTestPresentPages(a, kDropPage);
  EXPECT_EQ(present * ::sysconf(_SC_PAGESIZE), static_cast<long long>(n) * kDropPage);
  ASSERT_EQ(kdbSetPageResidentBudget(db, 4096), kdfOk);
  present = 0;
  for (char* a : spans) present += kdbTestPresentPages(a, kDropPage);
  EXPECT_EQ(present, 0);
  ASSERT_EQ(kdbSetPageResidentBudget(db, 64LL << 20), kdfOk);
  for (int i = 0; i < n; ++i) EXPECT_EQ(dropRead(cf, ids[i], kDropPage), dropPattern(i, kDropPage)) << i;
}
