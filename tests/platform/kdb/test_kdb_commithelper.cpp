// A commit whose pages a helper thread encodes ahead of their rows saves what a commit on one
// thread saves, row for row and byte for byte, and every page reads back as the bytes written:
// pages compact and not, of several sizes, more of them than the helper holds at once, under a
// budget that keeps nearly all of them out of memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/kdb/kdb_pagememory.h"
#include "platform/kdb/src/kdb_internal.h"
#include "tests/file_bytes.h"
#include "tests/platform/kdb/test_kdb_bytes.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

// Page i's bytes in a round: words over zeros (stored compact), or noise throughout (stored as
// they are) for every seventh page.
std::vector<char> helperPattern(int page, int bytes, int round) {
  std::vector<char> out(static_cast<std::size_t>(bytes), 0);
  if (page % 7 == 3) {
    std::mt19937 rng(static_cast<unsigned>(page * 7919 + round));
    kdbTestRandomBytes(rng, out.data(), out.size());
    return out;
  }
  for (int at = page % 40; at + 8 <= bytes; at += 88) {
    const std::int64_t v = static_cast<std::int64_t>(page) * 1000003 + at * 17 + round;
    std::memcpy(out.data() + at, &v, sizeof v);
  }
  return out;
}

int helperPageBytes(int i) {
  static const int sizes[] = {4096, 20000, 131072, 100, 9000};
  return sizes[i % 5];
}

// The saved rows of the page table, in page order, each its columns and data.
std::vector<std::string> helperSavedRows(const std::string& path) {
  std::vector<std::string> rows;
  sqlite3* s = nullptr;
  if (sqlite3_open_v2(path.c_str(), &s, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(s);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(s, "SELECT id,cap,owner,tag,flag,data FROM _kdb_page ORDER BY id", -1, &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < 5; ++c) row += std::to_string(sqlite3_column_int(st, c)) + "/";
    const auto* data = static_cast<const char*>(sqlite3_column_blob(st, 5));
    row.append(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 5)));
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  sqlite3_close(s);
  return rows;
}

// The file's bytes without the trailers of its pages (24 bytes at the end of each page of the size
// the header gives at offset 16: the salts, random per file, and the checksums over them).
std::string helperFileBytes(const std::string& path) {
  std::string bytes = krvTestFileBytes(path);
  if (bytes.size() < 100) return bytes;
  std::size_t page = static_cast<unsigned char>(bytes[16]) << 8 | static_cast<unsigned char>(bytes[17]);
  if (page == 1) page = 65536;
  for (std::size_t end = page; page >= 512 && end <= bytes.size(); end += page)
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(end - 24), bytes.begin() + static_cast<std::ptrdiff_t>(end),
              '\0');
  // Page 1's digest of the other pages' checksums, which carry the file's salt.
  std::fill(bytes.begin() + 72, bytes.begin() + 80, '\0');
  return bytes;
}

struct HelperRun {
  std::vector<std::string> rows;
  std::string file;
  bool compactAndNot = false;  // rows of both forms were saved
};

// Makes `pages` pages in a new database, commits, changes every third and commits again, then
// checks each page's bytes after a reopen; the helper as `use` says.
HelperRun helperCommit(const std::string& path, int pages, int use, long long budget) {
  HelperRun out;
  kdbSetCommitHelper(use);
  {
    Db db;
    // The same identity for both runs: the page rows' checksums carry it.
    kdbSetNextIdentity(0x5EED5EED5EED5EEDull);
    EXPECT_TRUE(db.create(path.c_str(), "2008 r2").isOk());
    EXPECT_EQ(kdbSetPageResidentBudget(&db, budget), kdfOk);
    CacheFile* cf = db.getWriteFile()->getCacheFile();
    std::vector<int> ids(static_cast<std::size_t>(pages));
    std::vector<std::vector<char>> want(static_cast<std::size_t>(pages));
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < pages; ++i) {
        if (round == 1 && i % 3 != 0) continue;
        const auto k = static_cast<std::size_t>(i);
        const int bytes = helperPageBytes(i);
        if (round == 0) {
          EXPECT_EQ(cf->allocPage(&ids[k], bytes, 108, 999, i), kdfOk);
        }
        char* a = nullptr;
        EXPECT_EQ(cf->addrForWrite(ids[k], &a), kdfOk);
        if (!a) break;
        want[k] = helperPattern(i, bytes, round);
        std::memcpy(a, want[k].data(), want[k].size());
        kdbPageMemoryUse(&db, 1);
      }
      EXPECT_TRUE(db.commit().isOk());
    }
    db.close();
    EXPECT_TRUE(db.open(path.c_str(), kdbModeReadOnly).isOk());
    cf = db.getWriteFile()->getCacheFile();
    for (int i = 0; i < pages; ++i) {
      const auto k = static_cast<std::size_t>(i);
      char* r = nullptr;
      EXPECT_EQ(cf->addrForRead(ids[k], &r, 0), kdfOk) << i;
      if (r) {
        EXPECT_EQ(std::memcmp(r, want[k].data(), want[k].size()), 0) << i;
      }
    }
    db.close();
  }
  kdbSetCommitHelper(-1);
  out.rows = helperSavedRows(path);
  out.file = helperFileBytes(path);
  bool compact = false, plain = false;
  for (const std::string& row : out.rows) {
    // The second column holds the capacity, negated for a compact row.
    const std::size_t cut = row.find('/');
    (row[cut + 1] == '-' ? compact : plain) = true;
  }
  out.compactAndNot = compact && plain;
  return out;
}

}  // namespace

TEST_F(KdbTest, AHelperThreadEncodingTheCommitSavesWhatOneThreadSaves) {
  struct Case {
    int pages;
    long long budget;
  };
  // One page (no helper), a few, and more than the helper holds at once, in memory and mostly out.
  const Case cases[] = {{1, 1LL << 30}, {5, 1LL << 30}, {300, 1LL << 30}, {300, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << " pages, budget " << c.budget);
    const HelperRun alone = helperCommit(scratchPath("alone.db"), c.pages, 0, c.budget);
    const HelperRun helped = helperCommit(scratchPath("helped.db"), c.pages, 1, c.budget);
    ASSERT_EQ(alone.rows.size(), static_cast<std::size_t>(c.pages));
    if (c.pages >= 5) {
      EXPECT_TRUE(alone.compactAndNot);
    }
    EXPECT_TRUE(alone.rows == helped.rows);
    EXPECT_TRUE(alone.file == helped.file);
    std::filesystem::remove(scratchPath("alone.db"));
    std::filesystem::remove(scratchPath("helped.db"));
  }
}
