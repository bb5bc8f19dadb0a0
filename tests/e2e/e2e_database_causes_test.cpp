// A database that cannot be opened names the cause: another connection holding the exclusive
// lock, a file cut short; a database that cannot be written names the full disk.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// Decks that read whole and fail after the reading, with the database open for writing: an
// element names a node that no card defines; GNODE cards give one node number to two nodes.
struct FailedDeck {
  const char* tag;
  const char* text;
  const char* message;
};

TEST(E2EDatabaseCauses, FailedReverseLeavesNoJournal) {
  const FailedDeck decks[] = {
      {"undefined",
       "GCOORD    1.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
       "GCOORD    2.00000000E+00  1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
       "GCOORD    3.00000000E+00  1.00000000E+00  1.00000000E+00  0.00000000E+00\n"
       "GELMNT1   1.00100000E+03  1.00000000E+00  2.40000000E+01  0.00000000E+00\n"
       "          1.00000000E+00  2.00000000E+00  3.00000000E+00  9.90000000E+01\n"
       "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n",
       "ERROR - Node 99, which no GCOORD card of t.fem defines, is named by the GELMNT1 card of line 4 (element 1): "
       "nothing of the deck is stored."},
      {"gnode",
       "GNODE     1.20000000E+02  1.00000000E+00  6.00000000E+00  1.23456000E+05\n"
       "GCOORD    1.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
       "GNODE     1.20000000E+02  2.00000000E+00  6.00000000E+00  1.23456000E+05\n"
       "GCOORD    2.00000000E+00  1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
       "GCOORD    3.00000000E+00  1.00000000E+00  1.00000000E+00  0.00000000E+00\n"
       "GCOORD    4.00000000E+00  0.00000000E+00  1.00000000E+00  0.00000000E+00\n"
       "GELMNT1   1.00100000E+03  1.00000000E+00  2.40000000E+01  0.00000000E+00\n"
       "          1.00000000E+00  2.00000000E+00  3.00000000E+00  4.00000000E+00\n"
       "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n",
       "ERROR - Node number 120 is given to more than one node by the GNODE cards of lines 1 and 3 of t.fem: "
       "nothing of the deck is stored."},
  };
  for (const FailedDeck& d : decks) {
    SCOPED_TRACE(d.tag);
    const std::string dir = e2eTmp() + "/e2e_dbcause_journal_" + d.tag + "_" + std::to_string(getpid());
    fs::remove_all(dir);
    ASSERT_TRUE(fs::create_directories(dir));
    const std::string db = e2eNewDatabase(dir.substr(e2eTmp().size() + 1) + "/m.db");
    ASSERT_FALSE(db.empty());
    {
      std::ofstream deck(dir + "/t.fem");
      deck << d.text;
    }
    const auto bytes = [](const std::string& path) { return e2eSlurp(path); };
    const std::string before = bytes(dir + "/m.db");
    const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "t.fem"}, {}, dir);
    EXPECT_NE(r.status, 0) << r.out;
    // The failure comes after the reading, not in it.
    EXPECT_NE(r.out.find("deck read successfully"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(d.message), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir + "/m.db-journal")) << r.out;
    EXPECT_TRUE(bytes(dir + "/m.db") == before) << "the failed run changed the database";
    // The database takes a whole deck afterwards.
    fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/groups.fem", dir + "/g.fem");
    const RunResult again = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "g.fem"}, {}, dir);
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_FALSE(fs::exists(dir + "/m.db-journal"));
    fs::remove_all(dir);
  }
}

// A scratch folder named after `tag` holding a new database m.db and the deck g.fem, for runs
// whose database lies on a small file system. File systems are mounted in a mount namespace of
// their own, which ends with the run; `mountable` says whether this machine allows one.
struct FullDiskDir {
  std::string dir;
  bool made = false;
  bool mountable = false;
  explicit FullDiskDir(const std::string& tag) : dir(e2eTmp() + "/" + tag + std::to_string(getpid())) {
    fs::remove_all(dir);
    if (!fs::create_directories(dir) || e2eNewDatabase(dir.substr(e2eTmp().size() + 1) + "/m.db").empty()) {
      return;
    }
    fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/groups.fem", dir + "/g.fem");
    made = true;
    mountable = e2eRun({"/bin/sh", "-c",
                        "command -v unshare >/dev/null && mkdir -p probe && "
                        "unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs probe' && rmdir probe"},
                       {}, dir)
                    .status == 0;
  }
  ~FullDiskDir() { fs::remove_all(dir); }
  FullDiskDir(const FullDiskDir&) = delete;
  FullDiskDir& operator=(const FullDiskDir&) = delete;
};

TEST(E2EDatabaseCauses, FullDiskDuringTheReverseRunIsNamed) {
  const FullDiskDir scratch("e2e_dbcause_full_");
  ASSERT_TRUE(scratch.made);
  if (!scratch.mountable) {
    GTEST_SKIP() << "no mount namespace with tmpfs here (unshare -m / mount refused)";
  }
  const std::string& dir = scratch.dir;
  // The database on a file system that a filler fills; the deck and message files beside it.
  const RunResult r = e2eRun({"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                              "mkdir full && mount -t tmpfs -o size=2400k tmpfs full && cp m.db full/ && "
                              "(dd if=/dev/zero of=full/filler bs=4k 2>/dev/null; true) && " +
                                  std::string(KRV7ZEP_EXE) +
                                  " -d full/m.db -i g.fem; echo \"status=$?\"; "
                                  "cmp -s m.db full/m.db && echo unchanged; ls full/m.db-journal 2>/dev/null"},
                             {}, dir);
  // The file keeps its last commit: nothing of the run was committed piecemeal, no journal is left.
  EXPECT_NE(r.out.find("unchanged"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("m.db-journal"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status=22"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cannot write file full/m.db: database or disk is full"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("cannot rollback"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The translation was not saved"), std::string::npos) << r.out;
}

// The disk fills while the run writes, with room left for the rollback journal: the journal is
// written, the database's own writes fail, and the run rolls back before it ends, so that no hot
// journal is left beside the database and the file holds its last commit.
TEST(E2EDatabaseCauses, FullDiskWithRoomForTheJournalLeavesNoHotJournal) {
  const FullDiskDir scratch("e2e_dbcause_fullj_");
  ASSERT_TRUE(scratch.made);
  if (!scratch.mountable) {
    GTEST_SKIP() << "no mount namespace with tmpfs here (unshare -m / mount refused)";
  }
  const std::string& dir = scratch.dir;
  // Per room left free (KiB): the run's status, whether the file kept its bytes, and any journal.
  const RunResult r = e2eRun({"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                              "mkdir full && mount -t tmpfs -o size=4096k tmpfs full && "
                              "for room in 8 24 64 160; do "
                              "rm -f full/*; cp m.db full/ && "
                              "free=$(df -k full | awk 'NR==2 {print $4}') && "
                              "(dd if=/dev/zero of=full/filler bs=1k count=$((free - room)) 2>/dev/null; true) && " +
                                  std::string(KRV7ZEP_EXE) +
                                  " -d full/m.db -i g.fem >run.log 2>&1; st=$?; "
                                  "if cmp -s m.db full/m.db; then same=yes; else same=no; fi; "
                                  "if [ -e full/m.db-journal ]; then j=left; else j=none; fi; "
                                  "grep -c 'database or disk is full' run.log >/dev/null && full=yes || full=no; "
                                  "echo \"room=$room status=$st same=$same journal=$j full=$full\"; done"},
                             {}, dir);
  int rows = 0, filled = 0;
  std::size_t at = 0;
  while ((at = r.out.find("room=", at)) != std::string::npos) {
    const std::string row = r.out.substr(at, r.out.find('\n', at) - at);
    at += 5;
    ++rows;
    SCOPED_TRACE(row);
    EXPECT_NE(row.find("journal=none"), std::string::npos) << r.out;
    // A run that met the full disk failed and left the last commit; one that found room enough
    // succeeded.
    if (row.find("full=yes") != std::string::npos) {
      ++filled;
      EXPECT_EQ(row.find("status=0 "), std::string::npos) << r.out;
      EXPECT_NE(row.find("same=yes"), std::string::npos) << r.out;
    } else {
      EXPECT_NE(row.find("status=0 "), std::string::npos) << r.out;
    }
  }
  EXPECT_EQ(rows, 4) << r.out;
  EXPECT_GE(filled, 1) << r.out;
}

}  // namespace
#endif
