// Page cache memory under a budget far below the pages in use: pages of every size, compact or not,
// leave memory, come back through the addresses handed out before, and keep every byte through
// commit, rollback and reopen; what a commit saves does not depend on which pages were in memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/kdb/kdb_pagememory.h"
#include "tests/platform/kdb/test_kdb_bytes.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

// A page's expected bytes: a few words that differ from page to page over zeros (compact), or
// noise throughout (stored as it is).
void scratchPattern(std::vector<char>& out, int page, int bytes, bool noise, int round) {
  out.assign(static_cast<std::size_t>(bytes), 0);
  if (noise) {
    std::mt19937 rng(static_cast<unsigned>(page * 7919 + round));
    kdbTestRandomBytes(rng, out.data(), out.size());
    return;
  }
  for (int at = 0; at + 8 <= bytes; at += 96) {
    const std::int64_t v = static_cast<std::int64_t>(page) * 1000003 + at + round;
    std::memcpy(out.data() + at, &v, sizeof v);
  }
  out[static_cast<std::size_t>(bytes - 1)] = static_cast<char>(page + round + 1);
}

struct ScratchPages {
  std::vector<int> ids;
  std::vector<char*> addr;
  std::vector<std::vector<char>> want;
};

}  // namespace

TEST_F(KdbTest, PagesOfEverySizeLeaveAndComeBackUnderATinyBudget) {
  // A budget of one system page: nearly every page is out of memory whenever another is used.
  struct Case {
    int bytes;
    bool noise;
  };
  const Case cases[] = {{100, false}, {4096, false}, {16385, false}, {131072, false}, {4096, true}, {40000, true}};
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(kdbSetPageResidentBudget(db, 1), kdfOk);
  {
    int id = 0;
    ASSERT_EQ(cf->allocPage(&id, 100, 108, 999, 0), kdfOk);
    if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
    ASSERT_EQ(cf->deletePage(id), kdfOk);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << (c.noise ? " noise" : ""));
    const int n = 24;
    ScratchPages p;
    p.ids.resize(n);
    p.addr.resize(n);
    p.want.resize(n);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(cf->allocPage(&p.ids[i], c.bytes, 108, 999, 0), kdfOk);
      ASSERT_EQ(cf->addrForWrite(p.ids[i], &p.addr[i]), kdfOk);
      scratchPattern(p.want[i], i, c.bytes, c.noise, 0);
      std::memcpy(p.addr[i], p.want[i].data(), p.want[i].size());
    }
    kdbPageMemoryUse(db, 1);
    const KdfMemoryStats written = kdbPageMemoryStats(db);
    EXPECT_GT(written.sweeps, 0);
    EXPECT_LE(written.residentBytes, std::max<long long>(c.bytes, 4096) + 4096);
    // Read back through the first addresses, in an order other than that of the writes.
    for (int i = n - 1; i >= 0; --i) {
      EXPECT_EQ(std::memcmp(p.addr[i], p.want[i].data(), p.want[i].size()), 0) << i;
      kdbPageMemoryUse(db, 1);
    }
    // A page changed after coming back keeps its change when it leaves again.
    for (int i = 0; i < n; i += 5) {
      scratchPattern(p.want[i], i, c.bytes, c.noise, 1);
      std::memcpy(p.addr[i], p.want[i].data(), p.want[i].size());
      kdbPageMemoryUse(db, 1);
    }
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(std::memcmp(p.addr[i], p.want[i].data(), p.want[i].size()), 0) << i;
      kdbPageMemoryUse(db, 1);
    }
    // Through commit and reopen, read through new addresses.
    ASSERT_TRUE(db->commit().isOk());
    for (int i = 0; i < n; ++i) EXPECT_EQ(std::memcmp(p.addr[i], p.want[i].data(), p.want[i].size()), 0) << i;
    reopen();
    cf = db->getWriteFile()->getCacheFile();
    ASSERT_EQ(kdbSetPageResidentBudget(db, 1), kdfOk);
    for (int i = 0; i < n; ++i) {
      char* a = nullptr;
      ASSERT_EQ(cf->addrForRead(p.ids[i], &a, 0), kdfOk);
      p.addr[i] = a;
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(std::memcmp(p.addr[i], p.want[i].data(), p.want[i].size()), 0) << i;
    for (int i = 0; i < n; ++i) ASSERT_EQ(cf->deletePage(p.ids[i]), kdfOk);
    ASSERT_TRUE(db->commit().isOk());
  }
}

TEST_F(KdbTest, RollbackUnderATinyBudgetRestoresCommittedBytesAndForgetsNewPages) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  const int n = 40, bytes = 16384;
  ScratchPages p;
  p.ids.resize(n);
  p.addr.resize(n);
  p.want.resize(n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(cf->allocPage(&p.ids[i], bytes, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(p.ids[i], &p.addr[i]), kdfOk);
    scratchPattern(p.want[i], i, bytes, false, 0);
    std::memcpy(p.addr[i], p.want[i].data(), bytes);
  }
  ASSERT_TRUE(db->commit().isOk());
  ASSERT_EQ(kdbSetPageResidentBudget(db, 1), kdfOk);
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  // Changes that leave memory as they are made, new pages that do too, and a deleted page.
  std::vector<char> changed;
  for (int i = 0; i < n; ++i) {
    char* w = nullptr;
    ASSERT_EQ(cf->addrForWrite(p.ids[i], &w), kdfOk);
    ASSERT_EQ(w, p.addr[i]);
    scratchPattern(changed, i, bytes, false, 9);
    std::memcpy(w, changed.data(), bytes);
  }
  std::vector<int> fresh(8);
  for (int& id : fresh) {
    char* w = nullptr;
    ASSERT_EQ(cf->allocPage(&id, bytes, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(id, &w), kdfOk);
    std::memset(w, 0x77, bytes);
  }
  ASSERT_EQ(cf->deletePage(p.ids[7]), kdfOk);
  EXPECT_GT(kdbPageMemoryStats(db).sweeps, 0);
  ASSERT_TRUE(db->rollback().isOk());
  for (int i = 0; i < n; ++i) {
    char* r = nullptr;
    ASSERT_EQ(cf->addrForRead(p.ids[i], &r, 0), kdfOk);
    EXPECT_EQ(std::memcmp(r, p.want[i].data(), bytes), 0) << i;
  }
  for (int id : fresh) {
    char* r = nullptr;
    EXPECT_EQ(cf->addrForRead(id, &r, 0), kdfNoSuchPage);
  }
  EXPECT_EQ(kdbPageMemoryStats(db).pageBytes, static_cast<long long>(n) * bytes);
}

namespace {

// The saved rows of the page table, in page order.
std::vector<std::string> scratchSavedRows(const std::string& path) {
  std::vector<std::string> rows;
  sqlite3* s = nullptr;
  if (sqlite3_open_v2(path.c_str(), &s, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(s, "SELECT id,cap,owner,tag,flag,data FROM _kdb_page ORDER BY id", -1, &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::string row = std::to_string(sqlite3_column_int(st, 0)) + "/" + std::to_string(sqlite3_column_int(st, 1)) +
                      "/" + std::to_string(sqlite3_column_int(st, 2)) + "/" +
                      std::to_string(sqlite3_column_int(st, 3)) + "/" + std::to_string(sqlite3_column_int(st, 4)) + ":";
    const auto* data = static_cast<const char*>(sqlite3_column_blob(st, 5));
    row.append(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 5)));
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  sqlite3_close(s);
  return rows;
}

}  // namespace

TEST_F(KdbTest, PagesSavedFromOutOfMemoryAreTheBytesOfPagesSavedFromMemory) {
  // The same pages made twice, once with every page kept in memory and once with a budget that
  // takes nearly all of them out: pages of several sizes, some with shorter saved lengths, some
  // with bytes past the saved length, changed again after a first commit. The saved rows are the
  // same byte for byte.
  std::vector<std::vector<std::string>> saved;
  for (long long budget : {1LL << 30, 1LL}) {
    const std::string file = scratchPath(budget == 1 ? "tiny.db" : "roomy.db");
    Db other;
    ASSERT_TRUE(other.create(file.c_str(), "2008 r2").isOk());
    ASSERT_EQ(kdbSetPageResidentBudget(&other, budget), kdfOk);
    CacheFile* cf = other.getWriteFile()->getCacheFile();
    std::vector<int> ids;
    std::vector<char> want;
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 30; ++i) {
        const int bytes = i % 3 == 0 ? 131072 : i % 3 == 1 ? 4096 : 20000;
        if (round == 0) {
          int id = 0;
          ASSERT_EQ(cf->allocPage(&id, bytes, 108, 999, i), kdfOk);
          ids.push_back(id);
        } else if (i % 4 != 0) {
          continue;
        }
        char* a = nullptr;
        ASSERT_EQ(cf->addrForWrite(ids[static_cast<std::size_t>(i)], &a), kdfOk);
        scratchPattern(want, i, bytes, i % 7 == 3, round);
        const int used = i % 5 == 0 ? bytes : bytes / 2 + i;
        std::memcpy(a, want.data(), static_cast<std::size_t>(used));
        std::memset(a + used, 0, static_cast<std::size_t>(bytes - used));
        // Bytes past the saved length, that the save leaves out.
        if (i % 6 == 1) a[bytes - 1] = 9;
        ASSERT_EQ(cf->setPageCurrentSize(ids[static_cast<std::size_t>(i)], used), kdfOk);
      }
      kdbPageMemoryUse(&other, 1);
      ASSERT_TRUE(other.commit().isOk());
    }
    if (budget == 1) {
      EXPECT_GT(kdbPageMemoryStats(&other).sweeps, 0);
    }
    other.close();
    saved.push_back(scratchSavedRows(file));
    std::filesystem::remove(file);
  }
  ASSERT_EQ(saved[0].size(), 30u);
  EXPECT_TRUE(saved[0] == saved[1]);
}
