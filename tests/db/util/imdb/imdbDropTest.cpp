// Pages of the heaps given back to the page cache (dbHeapDropCleanPages): a page changed since the
// last commit stays mapped with its changes; a clean one is read back at its next use with the
// bytes it held, through commits, undos and the page cache's sweeps.
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "platform/kdb/kdb_pagememory.h"
#include "tests/db/util/imdb/imdbTestUtil.h"

namespace {

// The bytes of record `tag` of `bytes` bytes.
std::vector<char> dropRecordBytes(int tag, int32_t bytes) {
  std::vector<char> v(static_cast<std::size_t>(bytes));
  std::uint32_t x = 40503u * static_cast<std::uint32_t>(tag + 7);
  for (char& c : v) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return v;
}

class ImdbDrop : public imdbtest::ImdbSession {
 protected:
  struct Record {
    int32_t bytes;
    std::vector<char> now;
  };

  RecordKey make(int tag, int32_t bytes, std::map<std::pair<int32_t, int32_t>, Record>& model) {
    RecordKey k{0, 0};
    EXPECT_EQ(dbMalloc(DB_HEAP_ENTITY, bytes, &k), 0);
    write(k, dropRecordBytes(tag, bytes));
    model[{k.page, k.offset}] = Record{bytes, dropRecordBytes(tag, bytes)};
    return k;
  }
  static void write(RecordKey k, const std::vector<char>& bytes) {
    char* a = nullptr;
    ASSERT_EQ(dbAddressForWrite(k, &a), 0);
    std::memcpy(a, bytes.data(), bytes.size());
  }
  static std::vector<char> read(RecordKey k, int32_t bytes) {
    char* a = nullptr;
    if (dbAddressForRead(k, &a) != 0 || !a) return {};
    return std::vector<char>(a, a + bytes);
  }
  static void expectModel(const std::map<std::pair<int32_t, int32_t>, Record>& model, const char* when) {
    for (const auto& [key, r] : model)
      EXPECT_EQ(read(RecordKey{key.first, key.second}, r.bytes), r.now)
          << when << " record " << key.first << "," << key.second;
  }
};

}  // namespace

TEST_F(ImdbDrop, CleanPagesGoAndReadBackChangedPagesStay) {
  std::map<std::pair<int32_t, int32_t>, Record> model;
  for (int i = 0; i < 3000; ++i) make(i, 24 + 8 * (i % 200), model);
  ASSERT_EQ(DbCommit(), 0);
  // Every record read; every seventh record of every third page written again.
  expectModel(model, "after the commit");
  int tag = 10000;
  std::map<int32_t, char*> changedPages;
  int i = 0;
  for (auto& [key, r] : model) {
    if (key.first % 3 != 0 || i++ % 7 != 0) continue;
    r.now = dropRecordBytes(++tag, r.bytes);
    write(RecordKey{key.first, key.second}, r.now);
  }
  const DbPageTable& table = dbPageTable();
  int mapped = 0;
  for (int32_t p = 1; p < table.count; ++p) {
    if (table.entries[p].address && table.entries[p].dirty) changedPages[p] = table.entries[p].address;
    if (table.entries[p].address) ++mapped;
  }
  ASSERT_FALSE(changedPages.empty());
  const int64_t drops = dbHeapStats().pageDrops;
  const int dropped = dbHeapDropCleanPages();
  EXPECT_GT(dropped, 0);
  EXPECT_EQ(dbHeapStats().pageDrops, drops + dropped);
  // The changed pages stay where they were; every other page is out.
  for (int32_t p = 1; p < table.count; ++p) {
    const auto changed = changedPages.find(p);
    if (changed != changedPages.end())
      EXPECT_EQ(table.entries[p].address, changed->second) << p;
    else
      EXPECT_EQ(table.entries[p].address, nullptr) << p;
  }
  EXPECT_EQ(dropped, mapped - static_cast<int>(changedPages.size()));
  expectModel(model, "after the drop");
  // More records, the changes saved, the file opened again: as the map says.
  for (int k = 0; k < 500; ++k) make(20000 + k, 40 + 16 * (k % 50), model);
  EXPECT_EQ(dbHeapDropCleanPages() >= 0, true);
  expectModel(model, "after records were added");
  ASSERT_EQ(DbCommit(), 0);
  reopen();
  expectModel(model, "after the file was opened again");
}

TEST_F(ImdbDrop, RandomWorkWithDropsMatchesAMap) {
  // Records made, written, read, freed, dropped, committed and undone at random, under a page-cache
  // budget small enough for sweeps between the steps, beside a map of each record's bytes now and at
  // the last commit.
  ASSERT_EQ(DbSetPageCacheBudget(512 << 10), 0);
  for (const unsigned seed : {3u, 17u, 2024u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::map<std::pair<int32_t, int32_t>, Record> model;
    int tag = static_cast<int>(seed) * 100000;
    for (int i = 0; i < 800; ++i) make(++tag, 24 + 8 * static_cast<int32_t>(rng() % 300), model);
    ASSERT_EQ(DbCommit(), 0);
    std::map<std::pair<int32_t, int32_t>, Record> saved = model;
    const int64_t drops = dbHeapStats().pageDrops;
    for (int step = 0; step < 3000; ++step) {
      const unsigned op = rng() % 100;
      if (model.empty() || op < 10) {
        make(++tag, 24 + 8 * static_cast<int32_t>(rng() % 300), model);
        continue;
      }
      auto it = model.begin();
      std::advance(it, static_cast<long>(rng() % model.size()));
      const RecordKey key{it->first.first, it->first.second};
      if (op < 45) {
        ASSERT_EQ(read(key, it->second.bytes), it->second.now) << "step " << step;
      } else if (op < 60) {
        it->second.now = dropRecordBytes(++tag, it->second.bytes);
        write(key, it->second.now);
      } else if (op < 66) {
        ASSERT_EQ(dbFree(DB_HEAP_ENTITY, key), 0) << "step " << step;
        model.erase(it);
      } else if (op < 90) {
        EXPECT_GE(dbHeapDropCleanPages(), 0);
      } else if (op < 96) {
        ASSERT_EQ(DbCommit(), 0) << "step " << step;
        saved = model;
      } else {
        ASSERT_EQ(dbUndo(), 0) << "step " << step;
        model = saved;
      }
    }
    EXPECT_GT(dbHeapStats().pageDrops, drops);
    expectModel(model, "at the end");
    ASSERT_EQ(DbCommit(), 0);
    reopen();
    ASSERT_EQ(DbSetPageCacheBudget(512 << 10), 0);
    expectModel(model, "after the file was opened again");
    // The records go, so that the next seed starts on an empty heap.
    for (const auto& [key, r] : model) ASSERT_EQ(dbFree(DB_HEAP_ENTITY, RecordKey{key.first, key.second}), 0);
    ASSERT_EQ(DbCommit(), 0);
  }
  EXPECT_GE(kdbPageMemoryStats(Db::getCurrent()).sweeps, 1);
}
