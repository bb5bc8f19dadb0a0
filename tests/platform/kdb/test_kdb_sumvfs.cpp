// Checked files: every page of a model database carries its checksum in the bytes the header
// reserves; a byte changed anywhere, a page moved or a page of another copy of the same template is
// refused at the open with a message naming the file and the page; the sqlite3 library reads the
// file as it is; a file without reserved bytes opens unchecked, with a warning.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/kdb/src/kdb_internal.h"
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

// Whether page 1 of `file` vouches for the pages the file holds, as the check of every page finds
// it through the checking VFS under a read lock.
bool vouchedFor(const std::string& file) {
  sqlite3* s = nullptr;
  bool vouched = false;
  if (sqlite3_open_v2(file.c_str(), &s, SQLITE_OPEN_READONLY, "kdbsum") == SQLITE_OK &&
      sqlite3_exec(s, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK) {
    bool checked = false;
    if (kdbSumVfsCheckAll(s, &checked).page == 0 && checked) vouched = kdbSumVfsVouched(s, kdbCheckSetDigest());
    sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close(s);
  return vouched;
}

// The engine vouches in page 1 for the pages it writes after its open's checks passed, and for
// nothing else: a file made but not opened, a session that writes nothing after a file lost its
// word, any write of another connection through the checking VFS, and a file whose pages are not
// those page 1 records take the word away or never have it.
TEST_F(KdbSumVfsTest, TheEngineVouchesOnlyForWhatItWroteAfterItsChecks) {
  fill(1, 40);
  db->close();
  EXPECT_FALSE(vouchedFor(path)) << "made, never opened";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(db->open(path.c_str(), kdbModeReadWrite).isOk());
    fill(100 + 100 * round, 30);
    db->close();
    EXPECT_TRUE(vouchedFor(path));
    // Another connection writes through the checking VFS: the checksums hold, the word goes.
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &s, SQLITE_OPEN_READWRITE, "kdbsum"), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(s, round == 0 ? "PRAGMA user_version=7" : "CREATE TABLE other(x)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(s);
    EXPECT_FALSE(vouchedFor(path));
    // Opened and closed without a write, read only or not: still no word.
    ASSERT_TRUE(db->open(path.c_str(), kdbModeReadOnly).isOk());
    db->close();
    ASSERT_TRUE(db->open(path.c_str(), kdbModeReadWrite).isOk());
    db->close();
    EXPECT_FALSE(vouchedFor(path));
  }
  // A page of the file as it was before the engine's last write: the file fails its check whole.
  ASSERT_TRUE(db->open(path.c_str(), kdbModeReadWrite).isOk());
  fill(500, 30);
  db->close();
  const Bytes before = vfsRead(path);
  ASSERT_TRUE(db->open(path.c_str(), kdbModeReadWrite).isOk());
  fill(600, 30);
  db->close();
  ASSERT_TRUE(vouchedFor(path));
  Bytes f = vfsRead(path);
  const std::size_t ps = vfsPageSize(f);
  int stale = 0;
  for (std::size_t p = 1; p < std::min(f.size(), before.size()) / ps; ++p) {
    if (std::equal(f.begin() + static_cast<std::ptrdiff_t>(p * ps),
                   f.begin() + static_cast<std::ptrdiff_t>(p * ps + ps),
                   before.begin() + static_cast<std::ptrdiff_t>(p * ps)))
      continue;
    Bytes g = f;
    std::copy(before.begin() + static_cast<std::ptrdiff_t>(p * ps),
              before.begin() + static_cast<std::ptrdiff_t>(p * ps + ps),
              g.begin() + static_cast<std::ptrdiff_t>(p * ps));
    vfsWrite(path, g);
    EXPECT_FALSE(vouchedFor(path)) << p + 1;
    EXPECT_FALSE(opens(path)) << p + 1;
    ++stale;
  }
  EXPECT_GE(stale, 2);
  vfsWrite(path, f);
  EXPECT_TRUE(vouchedFor(path));
  EXPECT_TRUE(opens(path));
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

// Rows of a table t(id INTEGER PRIMARY KEY, x BLOB): the reference the files are compared with.
using SumRows = std::map<std::int64_t, std::string>;

int sumExec(sqlite3* s, const std::string& sql) { return sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr); }

// A new checked file of pages of `ps` bytes with an empty table t, made through the checking VFS
// with the pragmas `setup` first; its connection, or null.
sqlite3* sumMake(const std::string& file, int ps, const std::string& setup = "") {
  sqlite3* s = nullptr;
  if (sqlite3_open_v2(file.c_str(), &s, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "kdbsum") != SQLITE_OK) {
    sqlite3_close(s);
    return nullptr;
  }
  int reserve = kKdbSumReserve;
  sqlite3_file_control(s, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  const std::string sql = "PRAGMA page_size=" + std::to_string(ps) + "; " + setup +
                          "; PRAGMA application_id=" + std::to_string(static_cast<std::int32_t>(kKdbSumAppId)) +
                          "; CREATE TABLE t(id INTEGER PRIMARY KEY, x BLOB)";
  if (sumExec(s, sql) != SQLITE_OK) {
    sqlite3_close(s);
    return nullptr;
  }
  return s;
}

sqlite3* sumOpen(const std::string& file, const char* vfs, int flags = SQLITE_OPEN_READWRITE) {
  sqlite3* s = nullptr;
  if (sqlite3_open_v2(file.c_str(), &s, flags, vfs) != SQLITE_OK) {
    sqlite3_close(s);
    return nullptr;
  }
  return s;
}

// The rows of t as `s` reads them into `out`; SQLITE_OK or the error.
int sumRows(sqlite3* s, SumRows& out) {
  out.clear();
  sqlite3_stmt* q = nullptr;
  int rc = sqlite3_prepare_v2(s, "SELECT id, x FROM t ORDER BY id", -1, &q, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    const auto* x = static_cast<const char*>(sqlite3_column_blob(q, 1));
    out[sqlite3_column_int64(q, 0)] = std::string(x ? x : "", static_cast<std::size_t>(sqlite3_column_bytes(q, 1)));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(q);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The first row of a query's answer as text ("" on an error).
std::string sumText(sqlite3* s, const char* sql) {
  sqlite3_stmt* q = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(s, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(q, 0);
    out = t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3_finalize(q);
  return out;
}

// Where the rows read differ from the expected ones: "" when they match.
std::string sumDiff(const SumRows& got, const SumRows& want) {
  if (got == want) return "";
  for (const auto& [id, x] : want) {
    const auto it = got.find(id);
    if (it == got.end()) return "row " + std::to_string(id) + " missing";
    if (it->second != x)
      return "row " + std::to_string(id) + " of " + std::to_string(x.size()) + " bytes differs (" +
             std::to_string(it->second.size()) + " read)";
  }
  for (const auto& [id, x] : got)
    if (!want.count(id)) return "row " + std::to_string(id) + " of " + std::to_string(x.size()) + " bytes too many";
  return "?";
}

// The file read by new connections, through the checking VFS (every page's sum checked) and
// through the system's VFS: the rows are `want`, the pages `ps` bytes, the file whole.
void sumExpectFile(const std::string& file, const SumRows& want, int ps) {
  SumRows got;
  sqlite3* plain = sumOpen(file, "unix", SQLITE_OPEN_READONLY);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(sumRows(plain, got), SQLITE_OK);
  EXPECT_EQ(sumDiff(got, want), "") << "read by the system's VFS";
  EXPECT_EQ(sumText(plain, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(sumText(plain, "PRAGMA page_size"), std::to_string(ps));
  sqlite3_close(plain);
  sqlite3* checked = sumOpen(file, "kdbsum", SQLITE_OPEN_READONLY);
  ASSERT_NE(checked, nullptr);
  EXPECT_EQ(sumRows(checked, got), SQLITE_OK);
  EXPECT_EQ(sumDiff(got, want), "") << "read through the checks";
  // Every page, the free ones among them, under a shared lock.
  ASSERT_EQ(sumExec(checked, "BEGIN; SELECT count(*) FROM sqlite_master"), SQLITE_OK);
  bool isChecked = false;
  const KdbSumDamage d = kdbSumVfsCheckAll(checked, &isChecked);
  EXPECT_TRUE(isChecked);
  EXPECT_EQ(d.page, 0) << d.what;
  EXPECT_EQ(sumExec(checked, "COMMIT"), SQLITE_OK);
  sqlite3_close(checked);
}

// A row's bytes: from a few bytes to several pages (overflow pages), random or of a short pattern.
std::string sumBlob(std::mt19937& rng, int ps) {
  const std::size_t p = static_cast<std::size_t>(ps);
  std::size_t n = 0;
  switch (rng() % 4) {
    case 0:
      n = 1 + rng() % 40;
      break;
    case 1:
      n = 40 + rng() % (p / 2);
      break;
    case 2:
      n = p / 2 + rng() % (2 * p);
      break;
    default:
      n = std::min<std::size_t>(2 * p + rng() % (4 * p), std::size_t{200} << 10);
      break;
  }
  std::string x(n, '\0');
  if (rng() % 3 == 0) {
    const unsigned period = 1 + rng() % 7;
    for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<char>('a' + i % period);
  } else {
    for (char& c : x) c = static_cast<char>(rng());
  }
  return x;
}

// Random transactions of inserts, updates and deletes of rows of random sizes on `s`, committed or
// rolled back; within each, rows are read back (pages the small cache spilled to the file come
// back from it) and compared with the rows expected. After each, connections through the checking
// VFS and through the system's VFS, open all along, read every row.
void sumTransactions(sqlite3* s, sqlite3* other, sqlite3* plain, std::mt19937& rng, int ps, int count, int ops,
                     SumRows& rows, std::int64_t& nextId) {
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* get = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(s, "INSERT OR REPLACE INTO t(id, x) VALUES(?1, ?2)", -1, &put, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_prepare_v2(s, "DELETE FROM t WHERE id=?1", -1, &del, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_prepare_v2(s, "SELECT x FROM t WHERE id=?1", -1, &get, nullptr), SQLITE_OK);
  const auto any = [&]() {
    auto it = rows.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(rng() % rows.size()));
    return it->first;
  };
  for (int t = 0; t < count && !::testing::Test::HasFailure(); ++t) {
    SCOPED_TRACE("transaction " + std::to_string(t));
    const SumRows before = rows;
    ASSERT_EQ(sumExec(s, "BEGIN"), SQLITE_OK);
    for (int op = 0; op < ops; ++op) {
      const unsigned r = rng() % 100;
      if (r < 40 || rows.empty()) {
        const std::int64_t id = nextId++;
        rows[id] = sumBlob(rng, ps);
        sqlite3_bind_int64(put, 1, id);
        sqlite3_bind_blob(put, 2, rows[id].data(), static_cast<int>(rows[id].size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(put), SQLITE_DONE) << sqlite3_errmsg(s);
        sqlite3_reset(put);
      } else if (r < 65) {
        const std::int64_t id = any();
        rows[id] = sumBlob(rng, ps);
        sqlite3_bind_int64(put, 1, id);
        sqlite3_bind_blob(put, 2, rows[id].data(), static_cast<int>(rows[id].size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(put), SQLITE_DONE) << sqlite3_errmsg(s);
        sqlite3_reset(put);
      } else if (r < 78) {
        const std::int64_t id = any();
        rows.erase(id);
        sqlite3_bind_int64(del, 1, id);
        ASSERT_EQ(sqlite3_step(del), SQLITE_DONE) << sqlite3_errmsg(s);
        sqlite3_reset(del);
      } else if (r < 95) {
        const std::int64_t id = any();
        sqlite3_bind_int64(get, 1, id);
        ASSERT_EQ(sqlite3_step(get), SQLITE_ROW) << sqlite3_errmsg(s);
        const auto* x = static_cast<const char*>(sqlite3_column_blob(get, 0));
        EXPECT_EQ(std::string(x, static_cast<std::size_t>(sqlite3_column_bytes(get, 0))), rows[id]) << "row " << id;
        sqlite3_reset(get);
      } else {
        SumRows got;
        ASSERT_EQ(sumRows(s, got), SQLITE_OK) << sqlite3_errmsg(s);
        ASSERT_EQ(sumDiff(got, rows), "") << "within the transaction";
      }
    }
    if (rng() % 4 == 0) {
      ASSERT_EQ(sumExec(s, "ROLLBACK"), SQLITE_OK) << sqlite3_errmsg(s);
      rows = before;
    } else {
      ASSERT_EQ(sumExec(s, "COMMIT"), SQLITE_OK) << sqlite3_errmsg(s);
    }
    SumRows got;
    ASSERT_EQ(sumRows(other, got), SQLITE_OK) << sqlite3_errmsg(other);
    ASSERT_EQ(sumDiff(got, rows), "") << "read by another connection through the checks";
    ASSERT_EQ(sumRows(plain, got), SQLITE_OK) << sqlite3_errmsg(plain);
    ASSERT_EQ(sumDiff(got, rows), "") << "read by another connection through the system's VFS";
  }
  sqlite3_finalize(put);
  sqlite3_finalize(del);
  sqlite3_finalize(get);
}

// A checked file written by random transactions through a page cache of a few pages: pages reach
// the file in runs of whole pages, and pages spilled mid-transaction are read back in it. Each
// page size in turn (65536: one page a run), journal modes that keep the file apart, with and
// without pages moved and the file cut at each commit; then a VACUUM (every page written again,
// in order) and more transactions. The rows read by other connections and by new ones through
// either VFS are those of a plain copy kept beside; every page's sum is right.
TEST_F(KdbSumVfsTest, RandomTransactionsThroughASmallCacheLeaveTheRowsOfAPlainCopy) {
  kdbSumVfsStart();
  db->close();
  const std::string file = scratchPath("gen.db");
  struct Case {
    int ps, count, ops;
  };
  const Case cases[] = {{512, 10, 30}, {4096, 10, 30}, {65536, 6, 20}};
  for (unsigned seed : {1u, 2u, 3u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", page size " + std::to_string(c.ps));
      std::mt19937 rng(seed * 7919 + static_cast<unsigned>(c.ps));
      std::filesystem::remove(file);
      static const char* const journals[] = {"DELETE", "TRUNCATE", "PERSIST", "MEMORY"};
      const std::string setup = std::string("PRAGMA journal_mode=") + journals[rng() % 4] +
                                "; PRAGMA auto_vacuum=" + (seed % 2 ? "FULL" : "NONE");
      sqlite3* s = sumMake(file, c.ps, setup);
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(sumExec(s, "PRAGMA cache_size=4"), SQLITE_OK);
      sqlite3* other = sumOpen(file, "kdbsum", SQLITE_OPEN_READONLY);
      sqlite3* plain = sumOpen(file, "unix", SQLITE_OPEN_READONLY);
      ASSERT_NE(other, nullptr);
      ASSERT_NE(plain, nullptr);
      SumRows rows;
      std::int64_t nextId = 1;
      sumTransactions(s, other, plain, rng, c.ps, c.count, c.ops, rows, nextId);
      if (!HasFailure()) {
        ASSERT_EQ(sumExec(s, "VACUUM"), SQLITE_OK) << sqlite3_errmsg(s);
        sumExpectFile(file, rows, c.ps);
        sumTransactions(s, other, plain, rng, c.ps, c.count / 2, c.ops, rows, nextId);
      }
      sqlite3_close(other);
      sqlite3_close(plain);
      EXPECT_EQ(sqlite3_close(s), SQLITE_OK);
      if (HasFailure()) break;
      sumExpectFile(file, rows, c.ps);
    }
  }
  std::filesystem::remove(file);
  std::filesystem::remove(file + "-journal");
}

// Commits of rows of up to 40 pages (runs of whole pages, the run's room filled and a run left
// over) and of a few scattered rows (runs of one page), under each setting of synchronous (OFF: no
// sync, only the engine's file control that stands for one tells the layer the commit is over) and
// each journal mode:
// connections through either VFS, open all along, read each commit's rows right after it.
TEST_F(KdbSumVfsTest, AnotherConnectionReadsEachCommitRightAfterIt) {
  kdbSumVfsStart();
  db->close();
  const std::string file = scratchPath("sync.db");
  unsigned seed = 0;
  for (const char* sync : {"FULL", "NORMAL", "OFF"}) {
    for (const char* journal : {"DELETE", "TRUNCATE", "PERSIST", "MEMORY", "OFF"}) {
      ++seed;
      SCOPED_TRACE(std::string("synchronous ") + sync + ", journal " + journal + ", seed " + std::to_string(seed));
      std::mt19937 rng(seed);
      std::filesystem::remove(file);
      sqlite3* s = sumMake(file, 4096, std::string("PRAGMA journal_mode=") + journal + "; PRAGMA synchronous=" + sync);
      ASSERT_NE(s, nullptr);
      sqlite3* other = sumOpen(file, "kdbsum", SQLITE_OPEN_READONLY);
      sqlite3* plain = sumOpen(file, "unix", SQLITE_OPEN_READONLY);
      ASSERT_NE(other, nullptr);
      ASSERT_NE(plain, nullptr);
      sqlite3_stmt* put = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(s, "INSERT OR REPLACE INTO t(id, x) VALUES(?1, ?2)", -1, &put, nullptr), SQLITE_OK);
      SumRows rows;
      for (int t = 0; t < 8; ++t) {
        ASSERT_EQ(sumExec(s, "BEGIN"), SQLITE_OK);
        const bool scattered = t % 2 == 1;
        for (int k = 0; k < 4; ++k) {
          const std::int64_t id = scattered ? 1 + static_cast<std::int64_t>(rng() % rows.size()) : rows.size() + 1;
          std::string& x = rows[id];
          x.assign(scattered ? 1 + rng() % 200 : 1 + rng() % (40 * 4096), '\0');
          for (char& ch : x) ch = static_cast<char>(rng());
          sqlite3_bind_int64(put, 1, id);
          sqlite3_bind_blob(put, 2, x.data(), static_cast<int>(x.size()), SQLITE_STATIC);
          ASSERT_EQ(sqlite3_step(put), SQLITE_DONE) << sqlite3_errmsg(s);
          sqlite3_reset(put);
        }
        ASSERT_EQ(sumExec(s, "COMMIT"), SQLITE_OK) << sqlite3_errmsg(s);
        SumRows got;
        ASSERT_EQ(sumRows(other, got), SQLITE_OK) << "commit " << t << ": " << sqlite3_errmsg(other);
        ASSERT_EQ(sumDiff(got, rows), "") << "commit " << t << " read through the checks";
        ASSERT_EQ(sumRows(plain, got), SQLITE_OK) << "commit " << t << ": " << sqlite3_errmsg(plain);
        ASSERT_EQ(sumDiff(got, rows), "") << "commit " << t << " read through the system's VFS";
      }
      sqlite3_finalize(put);
      sqlite3_close(other);
      sqlite3_close(plain);
      EXPECT_EQ(sqlite3_close(s), SQLITE_OK);
      sumExpectFile(file, rows, 4096);
    }
  }
  std::filesystem::remove(file);
  std::filesystem::remove(file + "-journal");
}

// A limit on the size of the files the process writes, lifted on leaving: a write past it fails
// (EFBIG) rather than ending the process.
class SumFileLimit {
 public:
  explicit SumFileLimit(std::uint64_t bytes) {
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0) return;
    rlimit l = m_old;
    l.rlim_cur = static_cast<rlim_t>(bytes);
    m_set = l.rlim_cur <= l.rlim_max && ::setrlimit(RLIMIT_FSIZE, &l) == 0;
  }
  ~SumFileLimit() { lift(); }
  SumFileLimit(const SumFileLimit&) = delete;
  SumFileLimit& operator=(const SumFileLimit&) = delete;
  bool set() const { return m_set; }
  void lift() {
    if (m_set) ::setrlimit(RLIMIT_FSIZE, &m_old);
    m_set = false;
    if (m_handler != SIG_ERR) std::signal(SIGXFSZ, m_handler);
    m_handler = SIG_ERR;
  }

 private:
  rlimit m_old{};
  bool m_set = false;
  void (*m_handler)(int) = SIG_ERR;
};

// A transaction through a cache of `cache` pages under synchronous=`sync` that grows the file past
// the most the process may write: the run of pages that crosses the limit fails, and the statement
// or commit that made it reports the failure. The file, once the limit is lifted, holds the rows of
// the last commit, whole, every page's sum right. The limit falls inside one of many runs of the
// pages the transaction appends, or (`few`) in the one run of a few pages the commit leaves last.
void sumFailedRun(const std::string& file, const char* sync, int cache, bool few, unsigned seed) {
  SCOPED_TRACE(std::string("synchronous ") + sync + ", cache " + std::to_string(cache) + (few ? ", few" : ", many") +
               " pages, seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::filesystem::remove(file);
  sqlite3* s = sumMake(file, 4096, std::string("PRAGMA synchronous=") + sync);
  ASSERT_NE(s, nullptr);
  sqlite3_stmt* put = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(s, "INSERT INTO t(id, x) VALUES(?1, ?2)", -1, &put, nullptr), SQLITE_OK);
  SumRows rows;
  const auto insert = [&](std::int64_t id) {
    std::string x(1000 + rng() % 9000, '\0');
    for (char& ch : x) ch = static_cast<char>(rng());
    sqlite3_bind_int64(put, 1, id);
    sqlite3_bind_blob(put, 2, x.data(), static_cast<int>(x.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(put);
    sqlite3_reset(put);
    if (rc == SQLITE_DONE) rows[id] = std::move(x);
    return rc;
  };
  ASSERT_EQ(sumExec(s, "BEGIN"), SQLITE_OK);
  for (std::int64_t id = 1; id <= 60; ++id) ASSERT_EQ(insert(id), SQLITE_DONE);
  ASSERT_EQ(sumExec(s, "COMMIT"), SQLITE_OK);
  const SumRows committed = rows;
  ASSERT_EQ(sumExec(s, "PRAGMA cache_size=" + std::to_string(cache)), SQLITE_OK);
  const auto size = std::filesystem::file_size(file);
  const auto pages = few ? 1 : 2 + rng() % 20;
  SumFileLimit limit(size + 4096 * pages + rng() % 4096);
  if (!limit.set()) GTEST_SKIP() << "the size of the files written cannot be limited";
  int failed = SQLITE_OK;
  ASSERT_EQ(sumExec(s, "BEGIN"), SQLITE_OK);
  for (std::int64_t id = 61; id <= (few ? 63 : 160) && failed == SQLITE_OK; ++id) {
    const int rc = insert(id);
    if (rc != SQLITE_DONE) failed = rc;
  }
  if (failed == SQLITE_OK) failed = sumExec(s, "COMMIT");
  if (!sqlite3_get_autocommit(s)) (void)sumExec(s, "ROLLBACK");
  limit.lift();
  EXPECT_NE(failed, SQLITE_OK) << "the file grew past the limit without a failure";
  EXPECT_TRUE((failed & 0xFF) == SQLITE_IOERR || failed == SQLITE_FULL) << failed;
  sqlite3_finalize(put);
  sqlite3_close(s);
  // The journal left behind is rolled back by the next connection that may write.
  sqlite3* next = sumOpen(file, "kdbsum");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(sumText(next, "SELECT count(*) FROM t"), std::to_string(committed.size())) << sqlite3_errmsg(next);
  sqlite3_close(next);
  sumExpectFile(file, committed, 4096);
}

TEST_F(KdbSumVfsTest, ARunThatCannotBeWrittenFailsTheCallThatWroteIt) {
  kdbSumVfsStart();
  db->close();
  const std::string file = scratchPath("full.db");
  struct Case {
    const char* sync;
    int cache;
    bool few;
  };
  // A cache of 4 pages: the failure comes at pages spilled mid-transaction; of 10000, at the commit.
  const Case cases[] = {{"FULL", 4, false},    {"FULL", 4, true},        {"FULL", 10000, false},
                        {"FULL", 10000, true}, {"NORMAL", 10000, false}, {"NORMAL", 10000, true},
                        {"OFF", 4, false},     {"OFF", 10000, false}};
  unsigned seed = 0;
  for (const Case& c : cases) {
    for (int k = 0; k < 3 && !HasFailure(); ++k) sumFailedRun(file, c.sync, c.cache, c.few, ++seed);
  }
  std::filesystem::remove(file);
  std::filesystem::remove(file + "-journal");
}

// Without syncs, the commit's last run would wait for the lock to be given up, after the journal is
// gone; the engine's file control that stands for a sync comes before the journal goes and passes
// the run on, so that its failed write leaves the file as the last commit left it.
TEST_F(KdbSumVfsTest, ACommitWithoutSyncsWhoseLastRunCannotBeWrittenLeavesTheLastCommit) {
  kdbSumVfsStart();
  db->close();
  const std::string file = scratchPath("off.db");
  for (int cache : {4, 10000}) {
    for (unsigned seed = 101; seed <= 103 && !HasFailure(); ++seed) sumFailedRun(file, "OFF", cache, true, seed);
  }
  std::filesystem::remove(file);
  std::filesystem::remove(file + "-journal");
}

}  // namespace
