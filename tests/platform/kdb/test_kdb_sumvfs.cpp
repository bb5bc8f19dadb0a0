// Checked files: every page of a model database carries its checksum in the bytes the header
// reserves; a byte changed anywhere, a page moved or a page of another copy of the same template is
// refused at the open with a message naming the file and the page; the sqlite3 library reads the
// file as it is; a file without reserved bytes opens unchecked, with a warning.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/kdb/src/kdb_sumvfs.h"
#include "tests/file_bytes.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

using Bytes = std::vector<char>;

std::vector<std::pair<std::string, int>> g_vfsMsgs;
void vfsCollect(const char* text, int type) { g_vfsMsgs.emplace_back(text ? text : "", type); }

Bytes vfsRead(const std::string& path) {
  const std::string bytes = krvTestFileBytes(path);
  return Bytes(bytes.begin(), bytes.end());
}
void vfsWrite(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
}
std::size_t vfsPageSize(const Bytes& b) {
  const std::size_t ps = static_cast<unsigned char>(b[16]) << 8 | static_cast<unsigned char>(b[17]);
  return ps == 1 ? 65536 : ps;
}

class KdbSumVfsTest : public KdbTest {
 protected:
  // Items id0 .. id0 + n - 1 with long names (several pages of rows), committed.
  void fill(int id0, int n) {
    for (int i = 0; i < n; ++i) item(id0 + i, ("item " + std::to_string(id0 + i) + std::string(200, 'x')).c_str());
    ASSERT_TRUE(db->commit().isOk());
  }
  // Opens `file` read-only; true when the open succeeds. The messages go to g_vfsMsgs.
  bool opens(const std::string& file) {
    g_vfsMsgs.clear();
    KdbSession::registerMessageCallback(vfsCollect);
    Db other;
    const bool ok = other.open(file.c_str(), kdbModeReadOnly).isOk();
    if (ok) other.close();
    KdbSession::registerMessageCallback(nullptr);
    return ok;
  }
  bool said(const std::string& text, int type = kdbMsgError) const {
    for (const auto& m : g_vfsMsgs)
      if (m.first == text && m.second == type) return true;
    return false;
  }
};

TEST_F(KdbSumVfsTest, TheSqliteLibraryReadsTheFileAsItIs) {
  fill(1, 100);
  db->close();
  const Bytes b = vfsRead(path);
  ASSERT_GE(b.size(), 100u);
  EXPECT_EQ(static_cast<unsigned char>(b[20]), 24u);  // bytes reserved per page
  const std::uint32_t app = static_cast<std::uint32_t>(static_cast<unsigned char>(b[68])) << 24 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(b[69])) << 16 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(b[70])) << 8 |
                            static_cast<unsigned char>(b[71]);
  EXPECT_EQ(app, 0x4B445331u);
  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &s, SQLITE_OPEN_READONLY, "unix"), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(s, "PRAGMA integrity_check", -1, &q, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "ok");
  sqlite3_finalize(q);
  sqlite3_close(s);
  EXPECT_TRUE(opens(path));
}

TEST_F(KdbSumVfsTest, AByteChangedAnywhereIsRefusedByItsPage) {
  fill(1, 300);
  db->close();
  const Bytes clean = vfsRead(path);
  const std::size_t ps = vfsPageSize(clean);
  ASSERT_GE(clean.size() / ps, 8u);
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed);
    for (int k = 0; k < 12; ++k) {
      // Past the header's first 100 bytes: the page size and layout stay as they were.
      const std::size_t at = 100 + rng() % (clean.size() - 100);
      SCOPED_TRACE("seed " + std::to_string(seed) + ", byte " + std::to_string(at));
      Bytes b = clean;
      b[at] = static_cast<char>(b[at] ^ (1 << (rng() % 8)));
      vfsWrite(path, b);
      EXPECT_FALSE(opens(path));
      const std::string expect = "The database " + path + " is damaged: file page " + std::to_string(at / ps + 1) +
                                 " does not match its checksum.";
      EXPECT_TRUE(said(expect)) << expect;
    }
    // The header itself: the file is refused.
    Bytes b = clean;
    const std::size_t at = 16 + rng() % 84;
    b[at] = static_cast<char>(b[at] ^ (1 << (rng() % 8)));
    vfsWrite(path, b);
    EXPECT_FALSE(opens(path)) << "header byte " << at;
  }
  vfsWrite(path, clean);
  EXPECT_TRUE(opens(path));
}

TEST_F(KdbSumVfsTest, PagesMovedOrOfAnotherCopyAreRefused) {
  db->close();
  // Two copies of one template, each written by a run of its own.
  const std::string a = scratchPath("a.db"), b = scratchPath("b.db");
  std::filesystem::copy_file(path, a);
  std::filesystem::copy_file(path, b);
  const Bytes early = vfsRead(path);
  for (const auto& [file, id0] : {std::pair{a, 1}, std::pair{b, 5000}}) {
    ASSERT_TRUE(db->open(file.c_str(), kdbModeReadWrite).isOk());
    fill(id0, 200);
    db->close();
  }
  const Bytes ours = vfsRead(a), theirs = vfsRead(b);
  const std::size_t ps = vfsPageSize(ours);
  const auto page = [&](const Bytes& f, std::size_t p) {
    return p * ps + ps <= f.size() ? Bytes(f.begin() + static_cast<std::ptrdiff_t>(p * ps),
                                           f.begin() + static_cast<std::ptrdiff_t>(p * ps + ps))
                                   : Bytes();
  };
  const auto put = [&](Bytes& f, std::size_t p, const Bytes& content) {
    std::copy(content.begin(), content.end(), f.begin() + static_cast<std::ptrdiff_t>(p * ps));
  };
  int foreign = 0;
  for (std::size_t p = 1; p < ours.size() / ps; ++p) {
    const Bytes other = page(theirs, p);
    if (other.empty() || other == page(ours, p) || other == page(early, p)) continue;
    SCOPED_TRACE("page " + std::to_string(p + 1));
    Bytes f = ours;
    put(f, p, other);
    vfsWrite(a, f);
    EXPECT_FALSE(opens(a));
    EXPECT_TRUE(said("The database " + a + " is damaged: file page " + std::to_string(p + 1) +
                     " belongs to another database."));
    ++foreign;
  }
  EXPECT_GE(foreign, 3);
  // Two pages of the file swapped: each is whole, but not in its place.
  for (std::size_t p : {std::size_t{1}, ours.size() / ps / 2}) {
    Bytes f = ours;
    const std::size_t q = ours.size() / ps - 1;
    put(f, p, page(ours, q));
    put(f, q, page(ours, p));
    vfsWrite(a, f);
    EXPECT_FALSE(opens(a));
    EXPECT_TRUE(said("The database " + a + " is damaged: file page " + std::to_string(p + 1) +
                     " does not match its checksum."));
  }
  vfsWrite(a, ours);
  EXPECT_TRUE(opens(a));
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

TEST_F(KdbSumVfsTest, AFileWithoutReservedBytesOpensUncheckedWithAWarning) {
  fill(1, 50);
  db->close();
  // The same tables and rows, written by the sqlite3 library into a file of its own making.
  const std::string plain = scratchPath("plain.db");
  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open_v2(plain.c_str(), &s, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix"), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(s, ("ATTACH '" + path + "' AS src").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<std::pair<std::string, std::string>> tables;
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(s, "SELECT name, sql FROM src.sqlite_master WHERE type='table' AND sql NOT NULL", -1, &q,
                               nullptr),
            SQLITE_OK);
  while (sqlite3_step(q) == SQLITE_ROW)
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
  sqlite3_finalize(q);
  for (const auto& [name, sql] : tables) {
    if (name.rfind("sqlite_", 0) == 0) continue;
    ASSERT_EQ(sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    const std::string copy = "INSERT INTO main.\"" + name + "\" SELECT * FROM src.\"" + name + "\"";
    ASSERT_EQ(sqlite3_exec(s, copy.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << copy;
  }
  sqlite3_close(s);
  const Bytes b = vfsRead(plain);
  ASSERT_GE(b.size(), 100u);
  ASSERT_EQ(b[20], 0);
  EXPECT_TRUE(opens(plain));
  EXPECT_TRUE(
      said("The database " + plain + " carries no page checksums: damage to it cannot be detected.", kdbMsgWarning));
  ASSERT_TRUE(db->open(plain.c_str(), kdbModeReadOnly).isOk());
  KdbRef<KdbTestItem> r;
  EXPECT_TRUE(KdbTestItem::lookup(r, 7).isOk());
  db->close();
  std::filesystem::remove(plain);
}

// A new checked file whose first transaction holds more pages than the page cache: the pages the
// cache spills reach the file before its header does, and get their sums all the same. Every page
// is read back through the checks; a byte changed in one of the pages spilled first is refused.
TEST_F(KdbSumVfsTest, PagesWrittenBeforeTheHeaderOfANewFileCarryTheirSums) {
  kdbSumVfsStart();
  const std::string spilled = path + ".spilled.db";
  std::filesystem::remove(spilled);
  const auto rows = [&](const char* vfs, int* count) {
    sqlite3* s = nullptr;
    int rc = sqlite3_open_v2(spilled.c_str(), &s, SQLITE_OPEN_READONLY, vfs);
    sqlite3_stmt* q = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(s, "SELECT count(*), sum(length(x)) FROM t", -1, &q, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(q);
    if (rc == SQLITE_ROW) *count = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(s);
    return rc;
  };
  {
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open_v2(spilled.c_str(), &s, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "kdbsum"), SQLITE_OK);
    int reserve = kKdbSumReserve;
    sqlite3_file_control(s, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    const std::string app = "PRAGMA application_id=" + std::to_string(static_cast<std::int32_t>(kKdbSumAppId));
    ASSERT_EQ(sqlite3_exec(s, "PRAGMA page_size=4096; PRAGMA cache_size=8; BEGIN", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(s, app.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(s,
                           "CREATE TABLE t(x BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 400) INSERT INTO t SELECT randomblob(900) FROM n; COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(s);
  }
  const Bytes clean = vfsRead(spilled);
  const std::size_t ps = vfsPageSize(clean);
  ASSERT_EQ(ps, 4096u);
  ASSERT_GE(clean.size() / ps, 90u);  // 400 rows of 900 bytes, four to a page
  int count = 0;
  EXPECT_EQ(rows("kdbsum", &count), SQLITE_ROW);
  EXPECT_EQ(count, 400);
  // A bit of page 2, one of the first pages the cache spilled, changed in the middle of its rows.
  Bytes b = clean;
  b[ps + ps / 2] = static_cast<char>(b[ps + ps / 2] ^ 4);
  vfsWrite(spilled, b);
  EXPECT_EQ(rows("kdbsum", &count) & 0xFF, SQLITE_IOERR);
  std::filesystem::remove(spilled);
}

}  // namespace
