// Pages that SQLite's page caches free are kept for the next cache, up to one connection's cache.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "platform/kdb/kdb_pagememory.h"

namespace {

// An in-memory database holding `rows` rows of 3000 bytes (about one page each); null on failure.
sqlite3* sqlitepagesFill(int rows) {
  sqlite3* s = nullptr;
  if (sqlite3_open(":memory:", &s) != SQLITE_OK) {
    sqlite3_close(s);
    return nullptr;
  }
  const std::string sql =
      "CREATE TABLE t(b BLOB);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(rows) + ") INSERT INTO t SELECT zeroblob(3000) FROM n;";
  if (sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(s);
    return nullptr;
  }
  return s;
}

}  // namespace

TEST(KdbSqlitePages, FreedPagesServeTheNextDatabase) {
  kdbSqlitePagesStart();
  ASSERT_TRUE(kdbSqlitePageStats().active);
  sqlite3* first = sqlitepagesFill(1000);
  ASSERT_NE(first, nullptr);
  const KdbSqlitePageStats open = kdbSqlitePageStats();
  sqlite3_close(first);
  const KdbSqlitePageStats closed = kdbSqlitePageStats();
  // The thousand pages of the closed database are kept (4 KiB and more each).
  EXPECT_GE(closed.keptBytes - open.keptBytes, 1000 * 4096);
  EXPECT_LE(closed.keptBytes, closed.capBytes);

  sqlite3* second = sqlitepagesFill(1000);
  ASSERT_NE(second, nullptr);
  const KdbSqlitePageStats refilled = kdbSqlitePageStats();
  EXPECT_GE(refilled.reused - closed.reused, 1000);
  EXPECT_LE(refilled.keptBytes, open.keptBytes);
  sqlite3_close(second);
}

TEST(KdbSqlitePages, KeepsNoMoreThanOneConnectionsCache) {
  kdbSqlitePagesStart();
  // Twice the pages of a connection's cache.
  const int rows = 2 * kKdbSqliteCacheKib / 4;
  sqlite3* big = sqlitepagesFill(rows);
  ASSERT_NE(big, nullptr);
  sqlite3_close(big);
  const KdbSqlitePageStats s = kdbSqlitePageStats();
  EXPECT_LE(s.keptBytes, s.capBytes);
  EXPECT_GE(s.keptBytes, s.capBytes - 65536 - 1024);
  EXPECT_GE(s.capBytes, std::int64_t{kKdbSqliteCacheKib} * 1024);
}
