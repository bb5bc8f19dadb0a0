// The in-memory database over a page cache that keeps almost nothing in memory: index and record
// pages leave memory as they are made and come back when read, through inserts, deletes, undo,
// commit and reopen.
#include <cstring>
#include <vector>

#include "db/util/dbsession.h"
#include "platform/kdb/kdb_pagememory.h"
#include "tests/db/util/imdb/imdbTestUtil.h"

using imdbtest::ImdbSession;

namespace {

// Content of lbc_marker record i: its id, an lbc id and 8 bytes derived from i.
void pageOutMarker(int32_t i, int32_t w[4]) {
  w[0] = i;
  w[1] = static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % 1000003) + 1;
  w[2] = i * 31 + 7;
  w[3] = ~i;
}

int pageOutInsert(int32_t i) {
  int32_t w[4];
  pageOutMarker(i, w);
  const int32_t lbcKey[2] = {w[1], w[0]};
  const void* keys[2] = {&w[0], lbcKey};
  char* record = nullptr;
  int st = dbRelInsertRow(DB_REL_LBC_MARKER, keys, reinterpret_cast<void**>(&record), 0);
  if (st == 0) std::memcpy(record + 8, &w[2], 8);
  return st;
}

// Records from..to found by id hold their content (present) or are absent; the count of wrong ones.
int pageOutWrong(int32_t from, int32_t to, int32_t step, bool present) {
  int wrong = 0;
  for (int32_t i = from; i <= to; i += step) {
    RecordKey key{0, 0};
    const int st = bTreeFetch(&dbRel(DB_REL_LBC_MARKER)->index[0], &i, &key);
    if (!present) {
      wrong += st == 0;
      continue;
    }
    char* record = nullptr;
    if (st != 0 || dbAddressForRead(key, &record) != 0) {
      ++wrong;
      continue;
    }
    int32_t w[4], got[4];
    pageOutMarker(i, w);
    std::memcpy(got, record, 4);
    std::memcpy(got + 2, record + 8, 8);
    wrong += got[0] != w[0] || got[2] != w[2] || got[3] != w[3];
  }
  return wrong;
}

class ImdbPageOut : public ImdbSession {};

TEST_F(ImdbPageOut, RecordsAndIndexesSurviveATinyPageCacheThroughUndoCommitAndReopen) {
  constexpr int32_t kCount = 8000;
  ASSERT_EQ(DbSetPageCacheBudget(64 << 10), 0);
  for (int32_t i = 1; i <= kCount; ++i) ASSERT_EQ(pageOutInsert(i), 0) << i;
  const KdfMemoryStats made = kdbPageMemoryStats(Db::getCurrent());
  if (!made.scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  EXPECT_GT(made.sweeps, 0);
  // Pages brought back through addresses held by the heap stay in memory until the next look.
  EXPECT_LE(made.residentBytes, (64 << 10) + 2 * DB_ENTITY_PAGE_SIZE);
  EXPECT_EQ(pageOutWrong(1, kCount, 1, true), 0);
  ASSERT_EQ(DbCommit(), 0);

  // Changes after the commit, undone: deletions, new rows and changed bytes of a record.
  for (int32_t i = 2; i <= kCount; i += 3) ASSERT_EQ(dbRelDeleteRowStrict(DB_REL_LBC_MARKER, 0, &i), 0);
  for (int32_t i = kCount + 1; i <= 2 * kCount; ++i) ASSERT_EQ(pageOutInsert(i), 0);
  const int32_t one = 1;
  RecordKey key;
  ASSERT_EQ(bTreeFetch(&dbRel(DB_REL_LBC_MARKER)->index[0], &one, &key), 0);
  char* record = nullptr;
  ASSERT_EQ(dbAddressForWrite(key, &record), 0);
  std::memset(record + 8, 0xEE, 8);
  EXPECT_EQ(pageOutWrong(2, kCount, 3, false), 0);
  EXPECT_EQ(pageOutWrong(1, 1, 1, true), 1);
  ASSERT_EQ(dbUndo(), 0);
  EXPECT_EQ(dbRel(DB_REL_LBC_MARKER)->recordCount, kCount);
  EXPECT_EQ(pageOutWrong(1, kCount, 1, true), 0);
  EXPECT_EQ(pageOutWrong(kCount + 1, 2 * kCount, 1, false), 0);

  // Changes kept this time, then the file opened again.
  for (int32_t i = 5; i <= kCount; i += 5) ASSERT_EQ(dbRelDeleteRowStrict(DB_REL_LBC_MARKER, 0, &i), 0);
  for (int32_t i = kCount + 1; i <= kCount + 2000; ++i) ASSERT_EQ(pageOutInsert(i), 0);
  ASSERT_EQ(DbCommit(), 0);
  reopen();
  ASSERT_EQ(DbSetPageCacheBudget(64 << 10), 0);
  EXPECT_EQ(dbRel(DB_REL_LBC_MARKER)->recordCount, kCount - kCount / 5 + 2000);
  int wrong = 0;
  for (int32_t i = 1; i <= kCount + 2000; ++i) wrong += pageOutWrong(i, i, 1, i > kCount || i % 5 != 0);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
