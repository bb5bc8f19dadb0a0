// The page cache's new pages lie in units advised to be huge pages (the system then gives a unit's
// memory a huge page per fault), and keep every byte written through their addresses.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kdb/kdb_pagememory.h"
#include "tests/platform/kdb/test_kdb_fixture.h"
#include "tests/mapping_flags.h"

TEST_F(KdbTest, NewPagesLieInUnitsAdvisedHugePagesAndKeepTheirBytes) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int n = 24;
    std::vector<int> ids(n), sizes(n);
    std::vector<char*> addr(n);
    for (int i = 0; i < n; ++i) {
      sizes[i] = 4096 << (random() % 6);  // 4 KB to 128 KB
      ASSERT_EQ(cf->allocPage(&ids[i], sizes[i], 108, 999, 0), kdfOk);
      ASSERT_EQ(cf->addrForWrite(ids[i], &addr[i]), kdfOk);
      for (int b = 0; b < sizes[i]; b += 256) std::snprintf(addr[i] + b, 24, "s%u p%d @%d", seed, i, b);
    }
    if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages are the heap's";
    for (int i = 0; i < n; ++i) {
      EXPECT_NE(krvTestMappingFlags(addr[i]).find(" hg "), std::string::npos) << i;
      char* r = nullptr;
      ASSERT_EQ(cf->addrForRead(ids[i], &r, 0), kdfOk);
      char want[24];
      for (int b = 0; b < sizes[i]; b += 256) {
        std::snprintf(want, sizeof want, "s%u p%d @%d", seed, i, b);
        ASSERT_STREQ(r + b, want) << i << " " << b;
      }
    }
  }
}
