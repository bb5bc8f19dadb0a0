// A database whose stored pages are damaged: each damage fails the forward run with a message
// naming the database and the page, the FEM file of an earlier run stays as it was and no file is
// written from the damaged data; a reverse run into such a database keeps nothing and ends with a
// status, never a signal.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/e2e_open_probe.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

namespace fs = std::filesystem;

class E2EDamagedDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = e2eTmp() + "/e2e_damaged_" + name + "_" + std::to_string(getpid());
    fs::remove_all(dir_);
    ASSERT_TRUE(fs::create_directories(dir_));
    fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/beamframe.fem", dir_ + "/b.fem");
    db_ = e2eNewDatabase(dir_.substr(e2eTmp().size() + 1) + "/m.db");
    ASSERT_FALSE(db_.empty());
    const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "b.fem"}, {}, dir_);
    ASSERT_EQ(rev.status, 0) << rev.out;
    const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_b"}, {}, dir_);
    ASSERT_EQ(fwd.status, 0) << fwd.out;
    good_ = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
    ASSERT_NE(good_.find("IEND"), std::string::npos);
    fs::copy_file(dir_ + "/m.db", dir_ + "/clean.db");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The ids of the stored pages, in order.
  std::vector<int> pages() {
    std::vector<int> ids;
    sqlite3* s = nullptr;
    if (sqlite3_open((dir_ + "/m.db").c_str(), &s) != SQLITE_OK) return ids;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(s, "SELECT id FROM _kdb_page ORDER BY id", -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) ids.push_back(sqlite3_column_int(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(s);
    return ids;
  }
  void sql(const std::string& text) {
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/m.db").c_str(), &s), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(s, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << text;
    sqlite3_close(s);
  }
  void restore() { fs::copy_file(dir_ + "/clean.db", dir_ + "/m.db", fs::copy_options::overwrite_existing); }

  std::string dir_, db_, good_;
};

struct Damage {
  const char* name;
  const char* sql;    // %d: the page's id
  const char* named;  // what the message says (%d: the page's id)
};

const Damage kDamages[] = {
    {"a byte of the page", "UPDATE _kdb_page SET data = substr(data, 1, 9) || x'5A' || substr(data, 11) WHERE id=%d",
     "page %d does not match its checksum."},
    {"the page cut short", "UPDATE _kdb_page SET data = substr(data, 1, 5) WHERE id=%d",
     "page %d does not match its checksum."},
    {"the page zeroed", "UPDATE _kdb_page SET data = zeroblob(length(data)) WHERE id=%d",
     "page %d does not match its checksum."},
    {"its capacity", "UPDATE _kdb_page SET cap = cap + 64 WHERE id=%d", "page %d does not match its checksum."},
    // The digest of the page rows misses the row's checksum: the open refuses the file.
    {"the page deleted", "DELETE FROM _kdb_page WHERE id=%d", "its page rows are not those it last wrote ("},
};

// Every page, one damage: the forward run fails naming the page, the FEM file of the clean run
// stays, no file of the run is left beside it, and the run ends with a status, never a signal.
class E2EDamagedPages : public E2EDamagedDatabase {
 protected:
  void eachPageFailsTheForwardRunByName(std::size_t k) {
    const std::vector<int> ids = pages();
    ASSERT_GE(ids.size(), 3u);
    int named = 0;
    bool ran = false;
    for (int id : ids) {
      const Damage& d = kDamages[k];
      SCOPED_TRACE(std::string(d.name) + " of page " + std::to_string(id));
      restore();
      char text[256];
      std::snprintf(text, sizeof text, d.sql, id);
      sql(text);
      char said[160];
      std::snprintf(said, sizeof said, d.named, id);
      const std::string expect = std::string("m.db is damaged: ") + said;
      // After the first translator run, a copy the translator's open refuses naming the page is
      // refused without a run of its own.
      if (ran && e2eNamedByTheOpen(dir_, "m.db", expect)) {
        ++named;
        continue;
      }
      ran = true;
      const std::string before = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
      const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_b"}, {}, dir_);
      ASSERT_TRUE(r.status >= 0 && r.status < 128) << r.out;
      // A failed run leaves the earlier file as it was; a whole run writes the same cards.
      const std::string after = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
      if (r.status != 0)
        EXPECT_TRUE(after == before);
      else
        EXPECT_EQ(e2eLinesWithoutDate(after), e2eLinesWithoutDate(good_));
      for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
      EXPECT_FALSE(fs::exists(dir_ + "/m.db-journal"));
      // A page the run does not read (the model's free pages) may leave it whole; a page it reads
      // fails it with the page's name.
      if (r.status == 0) {
        EXPECT_EQ(r.out.find("is damaged"), std::string::npos) << r.out;
        continue;
      }
      EXPECT_NE(r.out.find(expect), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("Forward translation completed"), std::string::npos) << r.out;
      ++named;
    }
    // Most pages hold what every forward run reads (the page table, nodes, elements, properties).
    EXPECT_GE(2 * named, static_cast<int>(ids.size())) << kDamages[k].name;
  }
};

// Each damage in a suite of its own, so that each runs as a test process of its own.
using E2EDamagedPageByte = E2EDamagedPages;
using E2EDamagedPageCut = E2EDamagedPages;
using E2EDamagedPageZeroed = E2EDamagedPages;
using E2EDamagedPageCapacity = E2EDamagedPages;
using E2EDamagedPageDeleted = E2EDamagedPages;
TEST_F(E2EDamagedPageByte, EachPageFailsTheForwardRunByName) { eachPageFailsTheForwardRunByName(0); }
TEST_F(E2EDamagedPageCut, EachPageFailsTheForwardRunByName) { eachPageFailsTheForwardRunByName(1); }
TEST_F(E2EDamagedPageZeroed, EachPageFailsTheForwardRunByName) { eachPageFailsTheForwardRunByName(2); }
TEST_F(E2EDamagedPageCapacity, EachPageFailsTheForwardRunByName) { eachPageFailsTheForwardRunByName(3); }
TEST_F(E2EDamagedPageDeleted, EachPageFailsTheForwardRunByName) { eachPageFailsTheForwardRunByName(4); }

// A reverse run into a database whose pages are all zeroed keeps nothing and ends with a status.
TEST_F(E2EDamagedDatabase, AReverseRunIntoADamagedDatabaseKeepsNothing) {
  ASSERT_FALSE(pages().empty());
  sql("UPDATE _kdb_page SET data = zeroblob(length(data))");
  const std::string before = e2eSlurp(dir_ + "/m.db");
  const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "b.fem"}, {}, dir_);
  EXPECT_TRUE(r.status > 0 && r.status < 128) << r.out;
  EXPECT_NE(r.out.find("m.db is damaged: page "), std::string::npos) << r.out;
  EXPECT_TRUE(e2eSlurp(dir_ + "/m.db") == before) << "the failed run changed the database";
  EXPECT_FALSE(fs::exists(dir_ + "/m.db-journal"));
}

}  // namespace
#endif
