// A database that cannot be opened names the cause: another connection holding the exclusive
// lock, a file cut short.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

namespace fs = std::filesystem;

TEST(E2EDatabaseCauses, ExclusiveLockOfAnotherConnectionIsNamed) {
  const std::string db = e2eNewDatabase("e2e_dbcause_lock_" + std::to_string(getpid()) + ".db");
  ASSERT_FALSE(db.empty());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; CREATE TABLE held(a);", nullptr, nullptr, nullptr), SQLITE_OK);
  const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "any"});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.status, (-1003) & 0xFF) << r.out;
  EXPECT_NE(r.out.find("Unable to open database " + db + ": it is in use by another process."), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Can't open file"), std::string::npos) << r.out;
  fs::remove(db);
}

TEST(E2EDatabaseCauses, FileCutShortIsNamedDamaged) {
  const std::string db = e2eNewDatabase("e2e_dbcause_cut_" + std::to_string(getpid()) + ".db");
  ASSERT_FALSE(db.empty());
  fs::resize_file(db, fs::file_size(db) / 2);
  const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "any"});
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("cannot read file " + db + ": database disk image is malformed"), std::string::npos) << r.out;
  fs::remove(db);
}

TEST(E2EDatabaseCauses, FailedReverseLeavesNoJournal) {
  // The deck ends inside an element card: the store fails and the run is undone.
  const std::string dir = e2eTmp() + "/e2e_dbcause_journal_" + std::to_string(getpid());
  fs::remove_all(dir);
  ASSERT_TRUE(fs::create_directories(dir));
  const std::string db = e2eNewDatabase(dir.substr(e2eTmp().size() + 1) + "/m.db");
  ASSERT_FALSE(db.empty());
  {
    std::ofstream deck(dir + "/t.fem");
    deck << "GCOORD    1.00000000E+00  0.00000000E+00\n"
         << "GELMNT1   1.00000000E+00  1.00000000E+00  2.40000000E+01\n";
  }
  const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "t.fem"}, {}, dir);
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(dir + "/m.db-journal")) << r.out;
  // The database takes a whole deck afterwards.
  fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/groups.fem", dir + "/g.fem");
  const RunResult again = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "g.fem"}, {}, dir);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_FALSE(fs::exists(dir + "/m.db-journal"));
  fs::remove_all(dir);
}

}  // namespace
#endif
