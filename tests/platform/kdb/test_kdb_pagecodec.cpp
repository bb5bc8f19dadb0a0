// Pages of the page cache are stored in a compact form when that saves bytes; pages stored as they
// are (every database written before the compact form) read as before.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/kdb/src/kdb_internal.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

// Index entries: ascending ids with the record reference of each (page, offset).
std::vector<char> pagecodecIndexPage(std::size_t bytes) {
  std::vector<char> p(bytes, 0);
  for (std::size_t i = 0; i + 12 <= bytes; i += 12) {
    const auto k = static_cast<std::int32_t>(i / 12);
    const std::int32_t e[3] = {7000 + k, 12 + k / 2000, 8 + 64 * (k % 2000)};
    std::memcpy(p.data() + i, e, sizeof e);
  }
  return p;
}

// Node-like records of 64 bytes: a header, an id and coordinates.
std::vector<char> pagecodecRecordPage(std::size_t bytes) {
  std::vector<char> p(bytes, 0);
  for (std::size_t i = 0; i + 64 <= bytes; i += 64) {
    const auto k = static_cast<std::int32_t>(i / 64);
    const std::int32_t head[3] = {56, 3, 1000 + k};
    const double xy[2] = {0.1 * (k % 1001), 0.1 * (k / 1001)};
    std::memcpy(p.data() + i, head, sizeof head);
    std::memcpy(p.data() + i + 16, xy, sizeof xy);
    p[i + 52] = 1;
  }
  return p;
}

std::vector<char> pagecodecRandomPage(std::size_t bytes) {
  std::vector<char> p(bytes);
  std::mt19937 g(17);
  for (char& c : p) c = static_cast<char>(g() & 0xff);
  return p;
}

std::vector<char> pagecodecSparsePage(std::size_t bytes) {
  std::vector<char> p(bytes, 0);
  for (std::size_t i = 0; i < bytes; i += 37) p[i] = static_cast<char>(i * 13 + 1);
  return p;
}

}  // namespace

TEST(KdbPageCodec, CompactFormGivesBackEveryByte) {
  struct Case {
    const char* name;
    std::vector<char> page;
    bool compact;  // expected to be stored compact
  };
  const Case cases[] = {
      {"zeros", std::vector<char>(4096, 0), true},
      {"zeros, odd length", std::vector<char>(4093, 0), true},
      {"index entries", pagecodecIndexPage(4096), true},
      {"index entries, short page", pagecodecIndexPage(100), true},
      {"records", pagecodecRecordPage(131072), true},
      {"records, odd length", pagecodecRecordPage(131072 - 3), true},
      {"sparse bytes", pagecodecSparsePage(65), true},
      {"random bytes", pagecodecRandomPage(4096), false},
      {"too short to matter", std::vector<char>(63, 0), false},
  };
  for (const Case& c : cases) {
    std::vector<char> out;
    const bool compact = kdbPageEncode(c.page.data(), c.page.size(), out);
    EXPECT_EQ(compact, c.compact) << c.name;
    if (!compact) {
      EXPECT_TRUE(out.empty()) << c.name;
      continue;
    }
    EXPECT_LT(out.size() * 10, c.page.size() * 9) << c.name;
    // Decoded into a larger buffer full of other bytes: the page, then zeros.
    std::vector<char> back(c.page.size() + 40, '\x77');
    std::size_t bytes = 0;
    ASSERT_TRUE(kdbPageDecode(out.data(), out.size(), back.data(), back.size(), &bytes)) << c.name;
    EXPECT_EQ(bytes, c.page.size()) << c.name;
    EXPECT_EQ(std::memcmp(back.data(), c.page.data(), c.page.size()), 0) << c.name;
    EXPECT_EQ(std::vector<char>(back.begin() + static_cast<long>(c.page.size()), back.end()), std::vector<char>(40, 0))
        << c.name;
  }
}

TEST(KdbPageCodec, MalformedCompactFormsAreRefused) {
  const std::vector<char> page = pagecodecIndexPage(4096);
  std::vector<char> out;
  ASSERT_TRUE(kdbPageEncode(page.data(), page.size(), out));
  std::vector<char> back(4096);
  std::size_t bytes = 0;
  // Cut short, with a byte too many, longer than the buffer, a mask naming bytes past the end.
  EXPECT_FALSE(kdbPageDecode(out.data(), out.size() - 1, back.data(), back.size(), &bytes));
  std::vector<char> longer = out;
  longer.push_back(1);
  EXPECT_FALSE(kdbPageDecode(longer.data(), longer.size(), back.data(), back.size(), &bytes));
  EXPECT_FALSE(kdbPageDecode(out.data(), out.size(), back.data(), 4095, &bytes));
  EXPECT_FALSE(kdbPageDecode(out.data(), 4, back.data(), back.size(), &bytes));
  const char tail[] = {0, 3, 0, 0, 0, '\x0f', 1, 2, 3, 4};  // a 3-byte page whose mask names 4 bytes
  EXPECT_FALSE(kdbPageDecode(tail, sizeof tail, back.data(), back.size(), &bytes));
}

TEST_F(KdbTest, CompactPagesAreSmallerOnDiskAndReadTheSame) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  const std::vector<std::vector<char>> pages = {pagecodecRecordPage(131072), pagecodecIndexPage(4096),
                                                pagecodecRandomPage(4096)};
  std::vector<int> ids;
  for (const auto& page : pages) {
    int id = 0;
    char* a = nullptr;
    ASSERT_EQ(cf->allocPage(&id, static_cast<int>(page.size()), 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
    std::memcpy(a, page.data(), page.size());
    ids.push_back(id);
  }
  // A page holding less than its capacity keeps its length.
  ASSERT_EQ(cf->setPageCurrentSize(ids[1], 4000), kdfOk);
  ASSERT_TRUE(db->commit().isOk());
  db->close();

  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &s), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(s, "SELECT cap, length(data) FROM _kdb_page WHERE id=?1", -1, &q, nullptr), SQLITE_OK);
  const int caps[] = {-131072, -4096, 4096};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sqlite3_bind_int(q, 1, ids[i]);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), caps[i]) << i;
    const int stored = sqlite3_column_int(q, 1);
    if (caps[i] < 0)
      EXPECT_LT(stored, static_cast<int>(pages[i].size()) / 2) << i;
    else
      EXPECT_EQ(stored, static_cast<int>(pages[i].size())) << i;
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  sqlite3_close(s);

  reopen();
  cf = db->getWriteFile()->getCacheFile();
  const std::size_t lengths[] = {131072, 4000, 4096};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    char* r = nullptr;
    ASSERT_EQ(cf->addrForRead(ids[i], &r, 0), kdfOk);
    int cur = 0;
    ASSERT_EQ(cf->getPageCurrentSize(ids[i], &cur), kdfOk);
    EXPECT_EQ(cur, static_cast<int>(lengths[i])) << i;
    EXPECT_EQ(std::memcmp(r, pages[i].data(), lengths[i]), 0) << i;
    for (std::size_t k = lengths[i]; k < pages[i].size(); ++k) ASSERT_EQ(r[k], 0) << i << " " << k;
  }
}

TEST_F(KdbTest, PagesStoredAsTheyAreReadAsBefore) {
  // Rows as every database written before the compact form holds them: the capacity, then the
  // page's bytes up to its length.
  db->close();
  const std::vector<char> page = pagecodecIndexPage(4096);
  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &s), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(s, "INSERT INTO _kdb_page(id, cap, owner, tag, flag, data) VALUES(?1, ?2, 108, 999, 0, ?3)",
                         -1, &q, nullptr),
      SQLITE_OK);
  const int rows[][2] = {{901, 4096}, {902, 8192}};  // id, capacity (the second longer than its bytes)
  for (const auto& row : rows) {
    sqlite3_bind_int(q, 1, row[0]);
    sqlite3_bind_int(q, 2, row[1]);
    sqlite3_bind_blob(q, 3, page.data(), static_cast<int>(page.size()), SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(q), SQLITE_DONE);
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  sqlite3_close(s);

  reopen();
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  for (const auto& row : rows) {
    char* r = nullptr;
    ASSERT_EQ(cf->addrForRead(row[0], &r, 0), kdfOk);
    int cur = 0;
    ASSERT_EQ(cf->getPageCurrentSize(row[0], &cur), kdfOk);
    EXPECT_EQ(cur, 4096);
    EXPECT_EQ(std::memcmp(r, page.data(), page.size()), 0);
    for (int k = 4096; k < row[1]; ++k) ASSERT_EQ(r[k], 0) << k;
  }
  // Written again, they are stored compact and still read the same.
  char* w = nullptr;
  ASSERT_EQ(cf->addrForWrite(901, &w), kdfOk);
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  cf = db->getWriteFile()->getCacheFile();
  char* r = nullptr;
  ASSERT_EQ(cf->addrForRead(901, &r, 0), kdfOk);
  EXPECT_EQ(std::memcmp(r, page.data(), page.size()), 0);
}
