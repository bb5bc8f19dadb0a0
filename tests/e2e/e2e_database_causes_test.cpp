// A database that cannot be opened names the cause: another connection holding the exclusive
// lock, a file cut short.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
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

}  // namespace
#endif
