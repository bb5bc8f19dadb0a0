// Damage anywhere in the file of a model database, made by a writer that does not keep the pages'
// checksums or by changing the file's bytes themselves: a changed value in any table, a bit
// flipped, a page zeroed, a page of another model database, a page moved within the file. Each
// fails the forward run with a status, a message naming the database, and no FEM file written;
// the untouched file still translates, and the sqlite3 library reads it as it is.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e_open_probe.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<char>;

Bytes fileBytes(const std::string& path) {
  const std::string bytes = e2eSlurp(path);
  return Bytes(bytes.begin(), bytes.end());
}
void writeBytes(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
}
// The page size the header gives (bytes 16 and 17, big-endian; 1 stands for 65536).
std::size_t pageSize(const Bytes& b) {
  const std::size_t ps = static_cast<unsigned char>(b[16]) << 8 | static_cast<unsigned char>(b[17]);
  return ps == 1 ? 65536 : ps;
}

class E2EDamagedFile : public ::testing::Test {
 protected:
  // The runs every case starts from, made once per test program in a folder of their own: the
  // model read from the round-trip deck, the template it was made from, another model made from
  // the same template and read from the frame deck, and the FEM file written from the model.
  struct Made {
    std::string dir;
    bool ok = false;
    std::string why;
  };
  static const Made& made() {
    static const Made m = [] {
      Made out;
      out.dir = e2eTmp() + "/e2e_damaged_file_made_" + std::to_string(getpid());
      fs::remove_all(out.dir);
      fs::create_directories(out.dir);
      const std::string rel = out.dir.substr(e2eTmp().size() + 1);
      if (e2eNewDatabase(rel + "/m.db").empty() || e2eNewDatabase(rel + "/o.db").empty()) {
        out.why = "no new database";
        return out;
      }
      fs::copy_file(out.dir + "/m.db", out.dir + "/template.db");
      fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/roundtrip.fem", out.dir + "/r.fem");
      fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/beamframe.fem", out.dir + "/b.fem");
      const RunResult m = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "r.fem"}, {}, out.dir);
      const RunResult o = e2eRun({KRV7ZEP_EXE, "-d", "o.db", "-i", "b.fem"}, {}, out.dir);
      const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, out.dir);
      out.ok = m.status == 0 && o.status == 0 && fwd.status == 0;
      if (!out.ok) out.why = m.out + o.out + fwd.out;
      return out;
    }();
    return m;
  }
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = e2eTmp() + "/e2e_damaged_file_" + name + "_" + std::to_string(getpid());
    fs::remove_all(dir_);
    ASSERT_TRUE(fs::create_directories(dir_));
    ASSERT_TRUE(made().ok) << made().why;
    for (const char* file : {"m.db", "template.db", "o.db", "r.fem", "b.fem", "Reader_JobT1.FEM"})
      fs::copy_file(made().dir + "/" + file, dir_ + "/" + file);
    good_ = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
    ASSERT_NE(good_.find("IEND"), std::string::npos);
    clean_ = fileBytes(dir_ + "/m.db");
    ASSERT_GE(clean_.size(), 4096u);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the forward translation on the database as `damaged` holds it: the run fails with a
  // status, names the database as damaged, and leaves the FEM file of the clean run as it was.
  // After the first run of a `kind` of damage, a copy that the translator's open refuses naming the
  // database as damaged is refused without a translator run of its own.
  void expectRefused(const Bytes& damaged, const std::string& what, const std::string& kind) {
    SCOPED_TRACE(what);
    ASSERT_NE(damaged, clean_) << "no damage";
    writeBytes(dir_ + "/m.db", damaged);
    if (!kinds_.insert(kind).second && e2eNamedByTheOpen(dir_, "m.db", "The database m.db is damaged: ")) {
      ++refused_;
      return;
    }
    const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
    EXPECT_TRUE(r.status > 0 && r.status < 128) << r.status << "\n" << r.out;
    EXPECT_NE(r.out.find("m.db"), std::string::npos) << r.out;
    const bool named = r.out.find("The database m.db is damaged: ") != std::string::npos;
    // Page 1 zeroed leaves no header: the file is named as no database at all.
    const bool notDb = r.out.find("m.db file does not appear to be") != std::string::npos;
    EXPECT_TRUE(named || notDb) << r.out;
    EXPECT_EQ(r.out.find("Forward translation completed"), std::string::npos) << r.out;
    EXPECT_TRUE(e2eSlurp(dir_ + "/Reader_JobT1.FEM") == good_) << "the failed run wrote the FEM file";
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
    ++refused_;
  }

  // The root pages of the tables that hold rows, read by a connection of the sqlite3 library.
  std::vector<std::pair<std::string, int>> tablesWithRows() {
    std::vector<std::pair<std::string, int>> out;
    sqlite3* s = nullptr;
    if (sqlite3_open_v2((dir_ + "/m.db").c_str(), &s, SQLITE_OPEN_READONLY, "unix") != SQLITE_OK) {
      sqlite3_close(s);
      return out;
    }
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(s, "SELECT name, rootpage FROM sqlite_master WHERE type='table' AND rootpage>0 ORDER BY name",
                       -1, &q, nullptr);
    std::vector<std::pair<std::string, int>> all;
    while (sqlite3_step(q) == SQLITE_ROW)
      all.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), sqlite3_column_int(q, 1));
    sqlite3_finalize(q);
    for (const auto& t : all) {
      sqlite3_stmt* c = nullptr;
      const std::string sql = "SELECT count(*) FROM \"" + t.first + "\"";
      if (sqlite3_prepare_v2(s, sql.c_str(), -1, &c, nullptr) == SQLITE_OK && sqlite3_step(c) == SQLITE_ROW &&
          sqlite3_column_int(c, 0) > 0)
        out.push_back(t);
      sqlite3_finalize(c);
    }
    sqlite3_close(s);
    return out;
  }

  std::string dir_, good_;
  Bytes clean_;
  int refused_ = 0;
  std::set<std::string> kinds_;  // the kinds of damage a translator run was made on
};

// Every table with rows, one bit flipped in the table's first page over the seed; with seed 1,
// also one value changed by a writer of the sqlite3 library that knows nothing of the pages'
// checksums.
class E2EDamagedFileTables : public E2EDamagedFile {
 protected:
  void everyTableChangedOrFlippedIsRefused(unsigned seed) {
    const auto tables = tablesWithRows();
    ASSERT_GE(tables.size(), 20u);
    const std::size_t ps = pageSize(clean_);
    std::mt19937 rng(seed);
    for (const auto& [table, root] : tables) {
      SCOPED_TRACE(table + " seed " + std::to_string(seed));
      // A bit of the table's root page, anywhere in it.
      Bytes flipped = clean_;
      const std::size_t at = (static_cast<std::size_t>(root) - 1) * ps + rng() % ps;
      flipped[at] = static_cast<char>(flipped[at] ^ (1 << (rng() % 8)));
      expectRefused(flipped, "bit at " + std::to_string(at), "bit");
      if (seed != 1) continue;
      // The first row's rowid-bearing value changed through SQL.
      writeBytes(dir_ + "/m.db", clean_);
      sqlite3* s = nullptr;
      ASSERT_EQ(sqlite3_open_v2((dir_ + "/m.db").c_str(), &s, SQLITE_OPEN_READWRITE, "unix"), SQLITE_OK);
      sqlite3_stmt* q = nullptr;
      const std::string first = "SELECT * FROM \"" + table + "\" LIMIT 1";
      ASSERT_EQ(sqlite3_prepare_v2(s, first.c_str(), -1, &q, nullptr), SQLITE_OK);
      const std::string column = sqlite3_column_name(q, sqlite3_column_count(q) - 1);
      sqlite3_finalize(q);
      const std::string c = "\"" + column + "\"";
      const std::string sql = "UPDATE \"" + table + "\" SET " + c + " = CASE typeof(" + c + ") WHEN 'integer' THEN " +
                              c + " + 1 WHEN 'real' THEN " + c + " * 2 + 1 WHEN 'text' THEN " + c +
                              " || 'x' WHEN 'blob' THEN " + "x'00' || " + c +
                              " ELSE 1 END WHERE rowid = (SELECT min(rowid) FROM \"" + table + "\")";
      const int rc = sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr);
      const int changes = sqlite3_changes(s);
      sqlite3_close(s);
      // A table without row ids, or a value that its constraints keep, is left to the bit flips.
      if (rc != SQLITE_OK || changes != 1) continue;
      expectRefused(fileBytes(dir_ + "/m.db"), "last column of the first row", "value");
    }
    EXPECT_GE(refused_, static_cast<int>(tables.size()));
  }
};

// The first seed, whose cases also change values through SQL, and the other two run as test
// processes of their own.
using E2EDamagedFileTablesSeed1 = E2EDamagedFileTables;
using E2EDamagedFileTablesSeeds2And3 = E2EDamagedFileTables;
TEST_F(E2EDamagedFileTablesSeed1, EveryTableChangedOrFlippedIsRefused) { everyTableChangedOrFlippedIsRefused(1); }
TEST_F(E2EDamagedFileTablesSeeds2And3, EveryTableFlippedWithSeed2IsRefused) { everyTableChangedOrFlippedIsRefused(2); }
TEST_F(E2EDamagedFileTablesSeeds2And3, EveryTableFlippedWithSeed3IsRefused) { everyTableChangedOrFlippedIsRefused(3); }

// Raw pages of the file over several seeds: a bit flipped, the page zeroed, the same page of
// another model (where it differs from both this model's and the template's: a page the two share
// with the template is an earlier state of this file), and a page put in the place of another.
TEST_F(E2EDamagedFile, DamagedPagesOfTheFileAreRefused) {
  const std::size_t ps = pageSize(clean_);
  const std::size_t pages = clean_.size() / ps;
  ASSERT_GE(pages, 8u);
  const Bytes other = fileBytes(dir_ + "/o.db");
  const Bytes early = fileBytes(dir_ + "/template.db");
  ASSERT_EQ(pageSize(other), ps);
  const auto page = [&](const Bytes& b, std::size_t p) {
    return p * ps + ps <= b.size() ? Bytes(b.begin() + static_cast<std::ptrdiff_t>(p * ps),
                                           b.begin() + static_cast<std::ptrdiff_t>(p * ps + ps))
                                   : Bytes();
  };
  const auto put = [&](Bytes& b, std::size_t p, const Bytes& content) {
    std::copy(content.begin(), content.end(), b.begin() + static_cast<std::ptrdiff_t>(p * ps));
  };
  int foreign = 0;
  for (unsigned seed : {11u, 12u, 13u, 14u, 15u}) {
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Page 1 (the header) and pages anywhere else.
    for (std::size_t p : {std::size_t{0}, 1 + rng() % (pages - 1), 1 + rng() % (pages - 1)}) {
      Bytes b = clean_;
      const std::size_t at = p * ps + rng() % ps;
      b[at] = static_cast<char>(b[at] ^ (1 << (rng() % 8)));
      expectRefused(b, "bit flipped at " + std::to_string(at), "bit");

      b = clean_;
      put(b, p, Bytes(ps, 0));
      if (b != clean_) expectRefused(b, "page " + std::to_string(p + 1) + " zeroed", "zeroed");

      std::size_t q = rng() % pages;
      while (q == p || page(clean_, q) == page(clean_, p)) q = rng() % pages;
      b = clean_;
      put(b, p, page(clean_, q));
      expectRefused(b, "page " + std::to_string(q + 1) + " in the place of page " + std::to_string(p + 1), "moved");
      b = clean_;
      put(b, p, page(clean_, q));
      put(b, q, page(clean_, p));
      expectRefused(b, "pages " + std::to_string(p + 1) + " and " + std::to_string(q + 1) + " swapped", "swapped");
    }
    // A page of the other model in its own place here.
    for (int tries = 0; tries < 200; ++tries) {
      const std::size_t p = rng() % pages;
      const Bytes theirs = page(other, p);
      if (theirs.empty() || theirs == page(clean_, p) || theirs == page(early, p)) continue;
      Bytes b = clean_;
      put(b, p, theirs);
      expectRefused(b, "page " + std::to_string(p + 1) + " of another model", "foreign");
      ++foreign;
      break;
    }
  }
  EXPECT_EQ(foreign, 5);
  // The clean file still translates to the same cards, and the sqlite3 library reads it whole.
  writeBytes(dir_ + "/m.db", clean_);
  const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(e2eLinesWithoutDate(e2eSlurp(dir_ + "/Reader_JobT1.FEM")), e2eLinesWithoutDate(good_));
  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir_ + "/m.db").c_str(), &s, SQLITE_OPEN_READONLY, "unix"), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(s, "PRAGMA integrity_check", -1, &q, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "ok");
  sqlite3_finalize(q);
  sqlite3_close(s);
}

// Pages whole with their own checksums and salts of this file's history, put in their places:
// pages of the template it was made from, of the file before its last writing run, and of a copy
// made after its first writing run and written since. Each fails the run over several seeds.
TEST_F(E2EDamagedFile, PagesOfAnEarlierStateOrOfACopyAreRefused) {
  const std::size_t ps = pageSize(clean_);
  // The file before a writing run, the sibling written on its own, and this file written again.
  fs::copy_file(dir_ + "/m.db", dir_ + "/before.db");
  fs::copy_file(dir_ + "/m.db", dir_ + "/sibling.db");
  const RunResult sib = e2eRun({KRV7ZEP_EXE, "-d", "sibling.db", "-i", "b.fem"}, {}, dir_);
  ASSERT_EQ(sib.status, 0) << sib.out;
  const RunResult again = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "b.fem"}, {}, dir_);
  ASSERT_EQ(again.status, 0) << again.out;
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  clean_ = fileBytes(dir_ + "/m.db");
  good_ = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
  const std::size_t pages = clean_.size() / ps;
  const auto page = [&](const Bytes& b, std::size_t p) {
    return p * ps + ps <= b.size() ? Bytes(b.begin() + static_cast<std::ptrdiff_t>(p * ps),
                                           b.begin() + static_cast<std::ptrdiff_t>(p * ps + ps))
                                   : Bytes();
  };
  const struct {
    const char* name;
    Bytes bytes;
  } sources[] = {{"the template", fileBytes(dir_ + "/template.db")},
                 {"the file before its last writing run", fileBytes(dir_ + "/before.db")},
                 {"a copy written since", fileBytes(dir_ + "/sibling.db")}};
  for (const auto& src : sources) {
    int put = 0;
    for (unsigned seed : {21u, 22u, 23u, 24u}) {
      std::mt19937 rng(seed);
      // A page other than page 1 (which records the others) that differs here.
      for (int tries = 0; tries < 500; ++tries) {
        const std::size_t p = 1 + rng() % (pages - 1);
        const Bytes theirs = page(src.bytes, p);
        if (theirs.empty() || theirs == page(clean_, p)) continue;
        Bytes b = clean_;
        std::copy(theirs.begin(), theirs.end(), b.begin() + static_cast<std::ptrdiff_t>(p * ps));
        expectRefused(b, "page " + std::to_string(p + 1) + " of " + src.name + ", seed " + std::to_string(seed),
                      src.name);
        ++put;
        break;
      }
    }
    EXPECT_EQ(put, 4) << src.name;
  }
  // The file as written still translates.
  writeBytes(dir_ + "/m.db", clean_);
  const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(e2eLinesWithoutDate(e2eSlurp(dir_ + "/Reader_JobT1.FEM")), e2eLinesWithoutDate(good_));
}

}  // namespace
#endif
