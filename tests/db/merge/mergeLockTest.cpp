/*
 * Checks that a second database can be opened for merging beside the session's current one, and
 * what a caller sees when that open is refused. The merge cases build a closed file in the scratch
 * directory, some with a changed schema version, platform or preference, then open it and compare
 * the status with DbMergeIsOpen, the version string and pdmMergeData. The later cases cover the
 * NFS access switch, the resolution of paths, and the lock file that DbCheckFileAccess keeps
 * beside a database. The switch and the open merge database can outlast a test, so the fixtures
 * reset them in TearDown, before the base class takes the session down.
 */
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <tuple>

#include "db/util/dblock.h"
#include "platform/kdb/kdb_engine.h"
#include "db/merge/dbmerge.h"
#include "db/pref/dbpref.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/file_bytes.h"

namespace {

class MergeTest : public imdbtest::ImdbSession {
 protected:
  // The status of the close is dropped on purpose: a test may have closed the merge database
  // already, or have stopped at a failed ASSERT with it still open.
  void TearDown() override {
    (void)DbCloseDatabaseMerge();
    DbSetNfsDbAccess(0);
    imdbtest::ImdbSession::TearDown();
  }
};

TEST_F(MergeTest, OpenReadsSecondDatabaseAndLeavesSessionCurrent) {
  // A second database with saved in-memory data.
  const std::string other = dbtest::scratchPath("other.db");
  dbtest::createModelDb(other);
  // The session's own database makes way so that the new file can be the current one while its
  // record is written; path_ is opened again afterwards.
  ASSERT_EQ(DbCloseDatabase(), 0);
  ASSERT_EQ(open(other), 0);
  RecordKey key{0, 0};
  // One node record and a commit give the file content to load, which the checks on rootBytes and
  // pageCount further down rely on.
  ASSERT_EQ(dbAllocRecord(DB_REL_NODE, &key, nullptr, 0), 0);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);
  ASSERT_EQ(open(path_), 0);
  // Taken only after path_ is open again, because the comparison below is with this session and
  // not with the one closed above.
  Db* session = Db::getCurrent();

  char version[32] = "";
  // With no merge database open the call still returns 0 and answers "UNKNOWN", so its status does
  // not tell whether one is open.
  EXPECT_EQ(DbGetMergeDbVersion(version, sizeof version), 0);
  EXPECT_STREQ(version, "UNKNOWN");
  ASSERT_EQ(DbOpenDatabaseMerge(other.c_str()), 0);
  EXPECT_EQ(Db::getCurrent(), session);
  EXPECT_EQ(DbMergeIsOpen(), 1);
  EXPECT_GT(pdmMergeData().rootBytes, 0);
  EXPECT_GT(pdmMergeData().pageCount, 0);
  EXPECT_EQ(DbGetMergeDbVersion(version, sizeof version), 0);
  EXPECT_STREQ(version, "3.9");
  EXPECT_EQ(DbCloseDatabaseMerge(), 0);
  EXPECT_EQ(DbMergeIsOpen(), 0);
  EXPECT_EQ(pdmMergeData().root, nullptr);
  EXPECT_EQ(DbGetMergeDbVersion(version, sizeof version), 0);
  EXPECT_STREQ(version, "UNKNOWN");
  // The session is untouched.
  EXPECT_EQ(DbCommit(), 0);
}

TEST_F(MergeTest, PreferenceReadersGiveTheMergeDatabaseValuesOrDefaults) {
  // Nothing open: the defaults.
  EXPECT_EQ(pdmMergeGetConvFactor(), 1.0);
  EXPECT_EQ(pdmMergeGetTolerance(), 0.0);
  const std::string plain = dbtest::scratchPath("plain.db");
  dbtest::createModelDb(plain);
  const std::string scaled = dbtest::scratchPath("scaled.db");
  dbtest::createModelDb(scaled);
  // Preference 307 comes back through pdmMergeGetConvFactor and 303 through pdmMergeGetTolerance;
  // plain.db has neither set and shows the defaults.
  dbtest::setFileRealPref(scaled, 307, 25.4f);
  dbtest::setFileRealPref(scaled, 303, 0.005f);
  // The session's own preferences are not the merge database's.
  if (DbFSetRealPref(307, 3.0f) != 0) {
    // Reached when the preference could not be set, so it is added with the same value. Either way
    // the session holds 3.0, which differs from both factors expected below and would show up if
    // the reader asked the wrong database.
    ASSERT_EQ(DbFAddPref(307, DB_PREF_REAL, 0, 0, 3.0f, nullptr), 0);
  }
  // The expected numbers are floats widened to double. 25.4f widens to about 25.3999996, which is
  // not equal to the double 25.4, so the exact comparison needs double(25.4f).
  for (const auto& [path, factor, tolerance] :
       {std::tuple{plain, 1.0, 0.0}, std::tuple{scaled, double(25.4f), double(0.005f)}}) {
    ASSERT_EQ(DbOpenDatabaseMerge(path.c_str()), 0) << path;
    EXPECT_EQ(pdmMergeGetConvFactor(), factor) << path;
    EXPECT_EQ(pdmMergeGetTolerance(), tolerance) << path;
    // Closing in each round lets the next file start with nothing open; after the last round the
    // factor must be back at 1.0 instead of staying at 25.4.
    EXPECT_EQ(DbCloseDatabaseMerge(), 0);
  }
  EXPECT_EQ(pdmMergeGetConvFactor(), 1.0);
}

TEST_F(MergeTest, OlderSchemaIsRefused) {
  const std::string old = dbtest::scratchPath("old.db");
  dbtest::createModelDb(old, "2008 r2", "3.8");
  EXPECT_EQ(DbOpenDatabaseMerge(old.c_str()), DB_STS_MERGE_SCHEMA);
  EXPECT_EQ(DbMergeIsOpen(), 0);
  // Left open and not rolled in: its version is readable until the close,
  // which releases nothing.
  EXPECT_EQ(pdmMergeData().root, nullptr);
  char version[32] = "";
  EXPECT_EQ(DbGetMergeDbVersion(version, sizeof version), 0);
  EXPECT_STREQ(version, "3.8");
  EXPECT_EQ(DbCloseDatabaseMerge(), 0);
  EXPECT_EQ(DbGetMergeDbVersion(version, sizeof version), 0);
  EXPECT_STREQ(version, "UNKNOWN");
}

// The bytes of a file.
std::string fileBytes(const std::string& path) { return krvTestFileBytes(path); }

// Writes the platform type that the engine reads back into a closed file.
void setPlatform(const std::string& path, int type) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql = "UPDATE \"_kdb_meta\" SET \"value\"='" + std::to_string(type) + "' WHERE \"key\"='platform'";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // An UPDATE that matches no row still returns SQLITE_OK. Counting the changed rows catches a
  // file without the platform key, which would otherwise keep its old type unnoticed.
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);
}

TEST_F(MergeTest, PlatformsOfTheRunningSystem) {
  // The running system is "Linux": files of types 1 to 5 are refused and
  // closed again, types 6 and 7 and unknown types 8 and 9 are merged.
  ASSERT_STREQ(KdbSysUtils::get_system_name(), "Linux");
  // Type 3 is not in this table; RefusedMergesLeaveBothFilesAsTheyWere uses it.
  for (const auto& [type, expected] :
       {std::pair{1, 13000232}, std::pair{2, 13000232}, std::pair{4, 13000232}, std::pair{5, 13000232}, std::pair{6, 0},
        std::pair{7, 0}, std::pair{8, 0}, std::pair{9, 0}}) {
    const std::string other = dbtest::scratchPath("platform" + std::to_string(type) + ".db");
    dbtest::createModelDb(other);
    setPlatform(other, type);
    EXPECT_EQ(DbOpenDatabaseMerge(other.c_str()), expected) << type;
    EXPECT_EQ(DbMergeIsOpen(), expected == 0 ? 1 : 0) << type;
    char version[32] = "";
    EXPECT_EQ(DbGetMergeDbVersion(version, sizeof version), 0);
    // A refused platform differs from a refused schema here: the 3.8 file stays readable until the
    // close, while a file of type 1 already answers "UNKNOWN" before it.
    EXPECT_STREQ(version, expected == 0 ? "3.9" : "UNKNOWN") << type;
    EXPECT_EQ(DbCloseDatabaseMerge(), 0);
  }
}

TEST_F(MergeTest, RefusedMergesLeaveBothFilesAsTheyWere) {
  const std::string old = dbtest::scratchPath("refused-old.db");
  dbtest::createModelDb(old, "2008 r2", "3.8");
  const std::string foreign = dbtest::scratchPath("refused-foreign.db");
  dbtest::createModelDb(foreign);
  setPlatform(foreign, 3);
  // Pending session changes go to disk before the first snapshot, so that a later difference in
  // path_ points to the merge calls.
  ASSERT_EQ(DbCommit(), 0);
  for (const auto& [path, expected] : {std::pair{old, DB_STS_MERGE_SCHEMA}, std::pair{foreign, 13000232}}) {
    const std::string mergeBefore = fileBytes(path), ownBefore = fileBytes(path_);
    // Two empty strings compare equal, so an empty read must fail here or the comparisons below
    // would prove nothing.
    ASSERT_FALSE(mergeBefore.empty());
    ASSERT_FALSE(ownBefore.empty());
    EXPECT_EQ(DbOpenDatabaseMerge(path.c_str()), expected) << path;
    EXPECT_EQ(DbCloseDatabaseMerge(), 0);
    // EXPECT_TRUE on the comparison keeps a failure from printing two whole database files, as
    // EXPECT_EQ would.
    EXPECT_TRUE(fileBytes(path) == mergeBefore) << path;
    EXPECT_TRUE(fileBytes(path_) == ownBefore) << path;
  }
  // The session is untouched.
  EXPECT_EQ(DbCommit(), 0);
}

TEST_F(MergeTest, MissingFileIsClassifiedByTheDetectionHelper) {
  const std::string missing = dbtest::scratchPath("missing.db");
  const int st = DbOpenDatabaseMerge(missing.c_str());
  EXPECT_NE(st, 0);
  EXPECT_EQ(DbMergeIsOpen(), 0);
}

TEST(NfsAccess, UnsetVariableDisablesAndIsPublished) {
  // In this style the death test child starts the test program afresh, so it does not inherit a
  // switch state cached by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code carries the whole result: 0 only if the switch reads 0, the variable now holds
  // "N", and a path that does not exist passes because access checking is off. The environment
  // changes stay in the child process.
  EXPECT_EXIT(
      {
        ::unsetenv("KV8_ENABLE_NFS_DB_ACCESS");
        const int on = DbGetNfsDbAccess();
        const char* v = std::getenv("KV8_ENABLE_NFS_DB_ACCESS");
        std::exit(on == 0 && v && std::string(v) == "N" && DbCheckFileAccess("/nonexistent/x.db") == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The value read from "yes" is kept in a local before the switch is turned off, so the exit code
  // covers both the reading (1) and the "N" published by DbSetNfsDbAccess(0).
  EXPECT_EXIT(
      {
        ::setenv("KV8_ENABLE_NFS_DB_ACCESS", "yes", 1);
        const int on = DbGetNfsDbAccess();
        DbSetNfsDbAccess(0);
        const char* v = std::getenv("KV8_ENABLE_NFS_DB_ACCESS");
        std::exit(on == 1 && v && std::string(v) == "N" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(AbsolutePath, RelativeAndTooLong) {
  const std::string dir = dbtest::scratchDir();
  char buffer[1024];
  ASSERT_EQ(dbAbsolutePath((dir + "/./a.db").c_str(), buffer, sizeof buffer), 0);
  char real[1024];
  // The expected path is built from realpath because the scratch directory may itself be reached
  // through a symbolic link; the "/./" must have gone as well.
  ASSERT_NE(::realpath(dir.c_str(), real), nullptr);
  EXPECT_EQ(std::string(buffer), std::string(real) + "/a.db");
  char small[4];
  // Four bytes cannot hold even "/a.db" with its terminator.
  EXPECT_EQ(dbAbsolutePath((dir + "/a.db").c_str(), small, sizeof small), DB_STS_PATH_TOO_LONG);
  EXPECT_EQ(dbAbsolutePath("/no/such/dir/a.db", buffer, sizeof buffer), DB_STS_PATH_DIRECTORY);
}

class LockTest : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    dbtest::SessionTest::SetUp();
    db_ = dbtest::scratchPath("locked.db");
    { std::ofstream(db_) << "x"; }
    char absolute[1024];
    ASSERT_EQ(dbAbsolutePath(db_.c_str(), absolute, sizeof absolute), 0);
    // The lock file's name is the absolute database path plus "_m", so it has to be derived from
    // the resolved path and not from db_.
    lock_ = std::string(absolute) + "_m";
    std::remove(lock_.c_str());  // left by an earlier run in the same scratch directory
    // Turned on last, since with the switch off DbCheckFileAccess passes without looking at a
    // lock, as the NfsAccess test shows.
    DbSetNfsDbAccess(1);
  }
  void TearDown() override {
    DbSetNfsDbAccess(0);
    dbtest::SessionTest::TearDown();
  }
  std::string db_, lock_;
};

TEST_F(LockTest, CreatesLockFileWithThePath) {
  dbtest::FormCapture forms;
  ASSERT_EQ(DbCheckFileAccess(db_.c_str()), 0);
  std::ifstream in(lock_);
  std::string line;
  std::getline(in, line);
  // The line holds the path as the caller passed it, while the file's own name comes from the
  // absolute path.
  EXPECT_EQ(line, db_);
  EXPECT_EQ(forms.count(DB_MSG_LOCK_CREATED), 1);
  // A free lock file is taken, released and rewritten.
  ASSERT_EQ(DbCheckFileAccess(db_.c_str()), 0);
  EXPECT_EQ(forms.count(DB_MSG_LOCK_EXISTS), 1);
}

TEST_F(LockTest, LockHeldByAnotherProcessIsRefused) {
  { std::ofstream(lock_) << "held by someone\n"; }
  const dbtest::FileSnapshot before = dbtest::snapshot(lock_);
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  // The lock must belong to another process: fcntl locks never conflict within the process that
  // holds them, so a lock taken by the test itself would not be noticed.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(lock_.c_str(), O_RDWR);
    // The zeroed start and length, counted from SEEK_SET, make the lock cover the whole file.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // F_SETLK does not wait, so a lock that cannot be had is reported to the parent as '0' instead
    // of hanging the test.
    const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0 ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    // Blocks until the parent writes to the release pipe, which keeps the lock held during the
    // parent's check.
    char c;
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char ok = '0';
  // Waiting for the child's byte orders the two processes: the check below cannot run before the
  // lock is in place.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  EXPECT_EQ(DbCheckFileAccess(db_.c_str()), DB_STS_LOCK_HELD);
  // The refusal must leave the holder's text in the lock file, where a successful check would
  // rewrite it.
  EXPECT_TRUE(dbtest::snapshot(lock_) == before);
  (void)!::write(release[1], "x", 1);
  // The child has to be gone before the last check, because its lock is dropped when the process
  // ends.
  int status = 0;
  ::waitpid(child, &status, 0);
  // Released: the test passes again.
  EXPECT_EQ(DbCheckFileAccess(db_.c_str()), 0);
}

}  // namespace
