// Pages carry a checksum: a stored page whose bytes, capacity, owner or id changed, or whose
// checksum is gone, is refused as damaged with a message naming the file and the page; a file
// without the checksum column is read as it is and gets every checksum at its first open for
// writing.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/kdb/kdb_pagecheck.h"
#include "platform/kdb/src/kdb_internal.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

std::vector<std::pair<std::string, int>> g_sumMsgs;
void sumCollect(const char* text, int type) { g_sumMsgs.emplace_back(text ? text : "", type); }

// A page of records that the compact form takes (repeating at a stride) and one that it does not.
std::vector<char> sumRecordPage(std::size_t bytes, int seed) {
  std::vector<char> p(bytes, 0);
  for (std::size_t i = 0; i + 16 <= bytes; i += 16) {
    const std::int32_t r[4] = {seed, static_cast<std::int32_t>(i / 16), 3, 1000 + seed};
    std::memcpy(p.data() + i, r, sizeof r);
  }
  return p;
}
std::vector<char> sumNoisePage(std::size_t bytes, unsigned seed) {
  std::vector<char> p(bytes);
  for (auto& c : p) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return p;
}

class KdbPageSumTest : public KdbTest {
 protected:
  // Pages 0 (compact) and 1 (stored as it is) written and committed; their ids.
  void writePages() {
    CacheFile* cf = db->getWriteFile()->getCacheFile();
    pages_ = {sumRecordPage(4096, 7), sumNoisePage(600, 11)};
    for (const auto& page : pages_) {
      int id = 0;
      char* a = nullptr;
      ASSERT_EQ(cf->allocPage(&id, static_cast<int>(page.size()), 108, 999, 0), kdfOk);
      ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
      std::memcpy(a, page.data(), page.size());
      ids_.push_back(id);
    }
    ASSERT_TRUE(db->commit().isOk());
    db->close();
  }
  void sql(const std::string& text) {
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &s), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(s, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << text << ": " << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(s);
  }
  std::vector<std::vector<char>> pages_;
  std::vector<int> ids_;
};

TEST_F(KdbPageSumTest, ADamagedPageIsRefusedAndNamed) {
  struct Case {
    const char* name;
    int page;             // 0 compact, 1 as it is
    const char* damage;   // SQL on the row of the page (%d: its id)
    const char* named;    // what the message says of the page
    bool atOpen = false;  // the row's checksum changed: the digest of the rows refuses the file at its open
  };
  const Case cases[] = {
      {"one data byte of a compact page", 0,
       "UPDATE _kdb_page SET data = substr(data, 1, 40) || x'7F' || substr(data, 42) WHERE id=%d",
       "does not match its checksum"},
      {"one data byte of a plain page", 1, "UPDATE _kdb_page SET data = x'00' || substr(data, 2) WHERE id=%d",
       "does not match its checksum"},
      {"the page cut short", 1, "UPDATE _kdb_page SET data = substr(data, 1, 67) WHERE id=%d",
       "does not match its checksum"},
      {"the capacity", 1, "UPDATE _kdb_page SET cap = cap * 2 WHERE id=%d", "does not match its checksum"},
      {"the owner", 0, "UPDATE _kdb_page SET owner = 109 WHERE id=%d", "does not match its checksum"},
      {"the bytes of another page", 0,
       "UPDATE _kdb_page SET (cap, data, sum) = (SELECT cap, data, sum FROM _kdb_page WHERE id<>%d) WHERE id=%d",
       "does not match its checksum: a row of another database or a damaged row", true},
      {"a malformed compact form with its checksum", 0, "", "cannot be decoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ids_.clear();
    if (!db->isOpen()) {
      std::filesystem::remove(path);
      ASSERT_TRUE(db->create(path.c_str(), "2008 r2").isOk());
    }
    writePages();
    const int id = ids_[static_cast<std::size_t>(c.page)];
    if (*c.damage) {
      char text[256];
      std::snprintf(text, sizeof text, c.damage, id, id);
      sql(text);
    } else {
      // A compact form whose mask claims bytes it lacks, stored with a matching checksum.
      const unsigned char bad[] = {8, 0x00, 0x10, 0, 0, 0xFF, 1};
      sqlite3* s = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &s), SQLITE_OK);
      EXPECT_TRUE(kdbPageRowStore(s, id, -4096, 108, 999, 0, bad, sizeof bad));
      sqlite3_close(s);
    }
    g_sumMsgs.clear();
    KdbSession::registerMessageCallback(sumCollect);
    for (int mode : {kdbModeReadOnly, kdbModeReadWrite}) {
      if (c.atOpen) {
        EXPECT_FALSE(db->open(path.c_str(), mode).isOk());
        EXPECT_FALSE(db->isOpen());
        continue;
      }
      ASSERT_TRUE(db->open(path.c_str(), mode).isOk());
      CacheFile* cf = db->getWriteFile()->getCacheFile();
      char* r = nullptr;
      EXPECT_EQ(cf->addrForRead(id, &r, 0), kdfDamaged);
      EXPECT_EQ(r, nullptr);
      // The other page reads as written.
      const std::size_t other = 1 - static_cast<std::size_t>(c.page);
      ASSERT_EQ(cf->addrForRead(ids_[other], &r, 0), kdfOk);
      EXPECT_EQ(std::memcmp(r, pages_[other].data(), pages_[other].size()), 0);
      db->close();
    }
    KdbSession::registerMessageCallback(nullptr);
    const std::string expect = "The database " + path + " is damaged: page " + std::to_string(id) + " " + c.named + ".";
    bool named = false;
    for (const auto& m : g_sumMsgs) named |= m.first == expect && m.second == kdbMsgError;
    EXPECT_TRUE(named) << expect;
  }
}

TEST_F(KdbPageSumTest, RowsWithoutChecksumsAreDamagedFilesWithoutTheColumnGetThem) {
  writePages();
  // Rows whose checksum is gone are damaged; then a file without the column at all.
  // The digest of the rows no longer matches: the file is refused at its open, naming the first
  // row without a checksum.
  sql("UPDATE _kdb_page SET sum = NULL");
  g_sumMsgs.clear();
  KdbSession::registerMessageCallback(sumCollect);
  for (int mode : {kdbModeReadOnly, kdbModeReadWrite}) EXPECT_FALSE(db->open(path.c_str(), mode).isOk());
  KdbSession::registerMessageCallback(nullptr);
  {
    const int first = *std::min_element(ids_.begin(), ids_.end());
    const std::string expect =
        "The database " + path + " is damaged: page " + std::to_string(first) + " has no checksum.";
    bool named = false;
    for (const auto& m : g_sumMsgs) named |= m.first == expect && m.second == kdbMsgError;
    EXPECT_TRUE(named) << expect;
  }
  // A file written before rows had checksums has neither the column nor an identity.
  sql("DELETE FROM _kdb_meta WHERE key IN ('identity', 'pagedigest')");
  sql("ALTER TABLE _kdb_page DROP COLUMN sum");
  CacheFile* cf = nullptr;
  for (int mode : {kdbModeReadOnly, kdbModeReadWrite}) {
    ASSERT_TRUE(db->open(path.c_str(), mode).isOk());
    cf = db->getWriteFile()->getCacheFile();
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      char* r = nullptr;
      ASSERT_EQ(cf->addrForRead(ids_[i], &r, 0), kdfOk) << i;
      EXPECT_EQ(std::memcmp(r, pages_[i].data(), pages_[i].size()), 0) << i;
    }
    if (mode == kdbModeReadWrite) {
      // Opened for writing, every page gets its checksum: damage to any is found.
      ASSERT_TRUE(db->commit().isOk());
    }
    db->close();
  }
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    // Stored plain or compact, the checksum covers the row as it is stored.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    // The checksums carry the identity the file was given.
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT value FROM _kdb_meta WHERE key='identity'", -1, &q, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    const std::uint64_t ident = std::stoull(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    EXPECT_NE(ident, 0u);
    sqlite3_finalize(q);
    ASSERT_EQ(
        sqlite3_prepare_v2(h, "SELECT cap, owner, tag, flag, data, sum FROM _kdb_page WHERE id=?1", -1, &q, nullptr),
        SQLITE_OK);
    sqlite3_bind_int(q, 1, ids_[i]);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(q, 5), SQLITE_INTEGER) << i;
    EXPECT_EQ(sqlite3_column_int64(q, 5),
              kdbPageSum(ids_[i], sqlite3_column_int(q, 0), sqlite3_column_int(q, 1), sqlite3_column_int(q, 2),
                         sqlite3_column_int(q, 3), sqlite3_column_blob(q, 4),
                         static_cast<std::size_t>(sqlite3_column_bytes(q, 4)), ident))
        << i;
    sqlite3_finalize(q);
    sqlite3_close(h);
  }
  sql("UPDATE _kdb_page SET owner = 5 WHERE id=" + std::to_string(ids_[1]));
  ASSERT_TRUE(db->open(path.c_str(), kdbModeReadOnly).isOk());
  cf = db->getWriteFile()->getCacheFile();
  char* r = nullptr;
  EXPECT_EQ(cf->addrForRead(ids_[1], &r, 0), kdfDamaged);
  EXPECT_EQ(cf->addrForRead(ids_[0], &r, 0), kdfOk);
  EXPECT_EQ(std::memcmp(r, pages_[0].data(), pages_[0].size()), 0);
  db->close();
}

// The checksum changes with each part it covers (values worked by the definition: any change of
// one input changes it).
TEST(KdbPageSum, EveryInputCounts) {
  const std::vector<char> bytes = sumNoisePage(100, 3);
  const std::int64_t base = kdbPageSum(5, -4096, 108, 999, 0, bytes.data(), bytes.size());
  std::vector<char> flipped = bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    flipped[i] = static_cast<char>(flipped[i] ^ 1);
    EXPECT_NE(kdbPageSum(5, -4096, 108, 999, 0, flipped.data(), flipped.size()), base) << i;
    flipped[i] = bytes[i];
  }
  EXPECT_NE(kdbPageSum(6, -4096, 108, 999, 0, bytes.data(), bytes.size()), base);
  EXPECT_NE(kdbPageSum(5, 4096, 108, 999, 0, bytes.data(), bytes.size()), base);
  EXPECT_NE(kdbPageSum(5, -4096, 109, 999, 0, bytes.data(), bytes.size()), base);
  EXPECT_NE(kdbPageSum(5, -4096, 108, 998, 0, bytes.data(), bytes.size()), base);
  EXPECT_NE(kdbPageSum(5, -4096, 108, 999, 1, bytes.data(), bytes.size()), base);
  EXPECT_NE(kdbPageSum(5, -4096, 108, 999, 0, bytes.data(), bytes.size() - 1), base);
  EXPECT_EQ(kdbPageSum(5, -4096, 108, 999, 0, bytes.data(), bytes.size()), base);
}

}  // namespace
