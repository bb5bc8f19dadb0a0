// Fixtures of the in-memory database tests: a session on a fresh model
// database, reopening, and a structure check of the entity heap.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/pdm.h"
#include "tests/db/util/dbtestutil.h"

namespace imdbtest {

class ImdbSession : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    dbtest::SessionTest::SetUp();
    path_ = dbtest::scratchPath("model.db");
    dbtest::createModelDb(path_);
    ASSERT_EQ(open(path_), 0);
  }
  // Closes the session (which saves) and opens the file again.
  void reopen() {
    ASSERT_EQ(DbCloseDatabase(), 0);
    ASSERT_EQ(open(path_), 0);
  }
  std::string path_;
};

// Body length in the header of an entity-heap record.
inline int32_t blockBody(RecordKey key) {
  char* body = nullptr;
  if (dbAddressForRead(key, &body) != 0) return -1;
  int32_t n;
  std::memcpy(&n, body - 8, 4);
  return n;
}

struct FreeBlock {
  int32_t page, start, size;
};

// Free blocks of the entity heap from "entity_address" (page, start, size).
inline std::vector<FreeBlock> freeBlocks() {
  std::vector<FreeBlock> out;
  BTreeIndex* ix = &dbHeapDescriptors()[0].index[1];
  int32_t key[3];
  int st = bTreeFirst(ix, key, nullptr);
  while (st == 0) {
    out.push_back({key[0], key[1], key[2]});
    BTreePosition pos = *bTreeGetPageStore(BTREE_STORE_INDEX_HEAP)->currentPosition();
    st = bTreeNext(ix, &pos, key, nullptr);
  }
  return out;
}

// Both free-space indexes list the same blocks, and no two free blocks touch.
inline ::testing::AssertionResult freeSpaceConsistent() {
  std::vector<FreeBlock> byAddress = freeBlocks();
  int64_t sizeEntries = 0;
  BTreeIndex* sizes = &dbHeapDescriptors()[0].index[0];
  for (const FreeBlock& b : byAddress) {
    const int32_t k[3] = {b.size, b.page, b.start};
    if (bTreeFetch(sizes, k, nullptr) != 0)
      return ::testing::AssertionFailure() << "block " << b.page << ":" << b.start << " missing by size";
  }
  int32_t key[3];
  int st = bTreeFirst(sizes, key, nullptr);
  while (st == 0) {
    ++sizeEntries;
    BTreePosition pos = *bTreeGetPageStore(BTREE_STORE_INDEX_HEAP)->currentPosition();
    st = bTreeNext(sizes, &pos, key, nullptr);
  }
  if (sizeEntries != static_cast<int64_t>(byAddress.size()))
    return ::testing::AssertionFailure() << sizeEntries << " by size, " << byAddress.size() << " by address";
  for (size_t i = 1; i < byAddress.size(); ++i) {
    const FreeBlock& a = byAddress[i - 1];
    const FreeBlock& b = byAddress[i];
    if (a.page == b.page && a.start + a.size >= b.start)
      return ::testing::AssertionFailure() << "free blocks touch at " << b.page << ":" << b.start;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace imdbtest
