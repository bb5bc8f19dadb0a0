// Files that cannot be written: the FEM file on a full device or file system or in a read-only
// folder, and message files that cannot be written. Each run ends with the failed-run status (255),
// names the file and the system's reason, and leaves no file under the FEM file's name.
// File systems are mounted in a mount namespace of their own (unshare -m), which ends with the
// run; where mounting is not possible those cases are skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

namespace fs = std::filesystem;

class E2EWriteFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = e2eTmp() + "/e2e_wfail_" + name + "_" + std::to_string(getpid());
    fs::remove_all(dir_);
    ASSERT_TRUE(fs::create_directories(dir_));
    fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/groups.fem", dir_ + "/g.fem");
    const std::string rel = dir_.substr(e2eTmp().size() + 1) + "/m.db";
    db_ = e2eNewDatabase(rel);
    ASSERT_FALSE(db_.empty());
    const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "g.fem"}, {}, dir_);
    ASSERT_EQ(rev.status, 0) << rev.out;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs a shell script in a mount namespace of its own in the test's folder; false when the
  // namespace or a tmpfs mount cannot be made here.
  bool mountsPossible() {
    const RunResult probe = e2eRun({"/bin/sh", "-c",
                                    "command -v unshare >/dev/null && mkdir -p probe && "
                                    "unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs probe' && rmdir probe"},
                                   {}, dir_);
    return probe.status == 0;
  }
  RunResult shell(const std::string& script) {
    return e2eRun({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script}, {}, dir_);
  }

  // Regular files of a folder whose names start with the FEM file's name but are not its message
  // files: a FEM file or a temporary one left behind.
  static std::vector<std::string> femLeftovers(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("Reader_JobT1.FEM", 0) != 0 || name == "Reader_JobT1.FEM.err" || name == "Reader_JobT1.FEM.mlg")
        continue;
      if (!fs::is_regular_file(e.symlink_status())) continue;
      out.push_back(name);
    }
    return out;
  }

  std::string dir_, db_;
};

TEST_F(E2EWriteFailures, FemFileOnAFullDeviceFailsTheRun) {
  ASSERT_EQ(symlink("/dev/full", (dir_ + "/Reader_JobT1.FEM").c_str()), 0);
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_g"}, {}, dir_);
  EXPECT_EQ(fwd.status, 255) << fwd.out;
  EXPECT_NE(fwd.out.find("ERROR - The FEM file ./Reader_JobT1.FEM cannot be written: No space left on device"),
            std::string::npos)
      << fwd.out;
  EXPECT_EQ(fwd.out.find("FEM file writing completed"), std::string::npos) << fwd.out;
  EXPECT_EQ(fwd.out.find("Forward translation completed"), std::string::npos) << fwd.out;
  EXPECT_NE(e2eSlurp(dir_ + "/Reader_JobT1.FEM.err").find("cannot be written: No space left on device"),
            std::string::npos);
  EXPECT_EQ(e2eSlurp(dir_ + "/Reader_JobT1.FEM.err").find("Completed Translation"), std::string::npos);
  // The link is left as it was; no file takes the name.
  struct stat st {};
  ASSERT_EQ(lstat((dir_ + "/Reader_JobT1.FEM").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(femLeftovers(dir_).empty());

  // The same database writes the file once the name is free.
  fs::remove(dir_ + "/Reader_JobT1.FEM");
  const RunResult again = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_g"}, {}, dir_);
  ASSERT_EQ(again.status, 0) << again.out;
  const std::string fem = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
  EXPECT_NE(fem.find("\nIEND    "), std::string::npos);
  EXPECT_EQ(femLeftovers(dir_), std::vector<std::string>{"Reader_JobT1.FEM"});
}

TEST_F(E2EWriteFailures, AFolderInPlaceOfTheFemFileFailsTheRun) {
  ASSERT_TRUE(fs::create_directory(dir_ + "/Reader_JobT1.FEM"));
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_g"}, {}, dir_);
  EXPECT_EQ(fwd.status, 255) << fwd.out;
  EXPECT_NE(fwd.out.find("ERROR - The FEM file ./Reader_JobT1.FEM cannot be written: Is a directory"),
            std::string::npos)
      << fwd.out;
  EXPECT_TRUE(fs::is_directory(dir_ + "/Reader_JobT1.FEM"));
  EXPECT_TRUE(femLeftovers(dir_).empty());
}

TEST_F(E2EWriteFailures, FemFileOnAFullFileSystemFailsTheRunAndKeepsNoPart) {
  if (!mountsPossible()) GTEST_SKIP() << "no mount namespace with tmpfs here (unshare -m / mount refused)";
  // The database and its FEM file on a file system that the database and a filler fill.
  const RunResult r = shell(
      "mkdir full && mount -t tmpfs -o size=2400k tmpfs full && cp m.db full/ && "
      "(dd if=/dev/zero of=full/filler bs=4k 2>/dev/null; true) && " +
      std::string(KRV7ZEP_EXE) +
      " -d full/m.db -j m_g; echo \"status=$?\"; echo '--- listing'; ls full; echo '--- end'");
  EXPECT_NE(r.out.find("status=255"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERROR - The FEM file full/Reader_JobT1.FEM cannot be written: No space left on device"),
            std::string::npos)
      << r.out;
  // The message files on the same file system cannot be written either: standard output says so.
  EXPECT_NE(r.out.find("ERROR - The message file full/Reader_JobT1.FEM.err cannot be written: No space left on device"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Forward translation completed"), std::string::npos) << r.out;
  const std::string listing = r.out.substr(r.out.find("--- listing"));
  EXPECT_EQ(listing.find("Reader_JobT1.FEM\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Reader_JobT1.FEM."), listing.find("Reader_JobT1.FEM.err")) << listing;
}

TEST_F(E2EWriteFailures, FemFileInAReadOnlyFolderFailsTheRun) {
  if (!mountsPossible()) GTEST_SKIP() << "no mount namespace here (unshare -m / mount refused)";
  // The FEM file's name links into a folder mounted read-only (root ignores permission bits).
  ASSERT_TRUE(fs::create_directory(dir_ + "/ro"));
  ASSERT_EQ(symlink("ro/Reader_JobT1.FEM", (dir_ + "/Reader_JobT1.FEM").c_str()), 0);
  const RunResult r = shell("mount --bind ro ro && mount -o remount,ro,bind ro && " + std::string(KRV7ZEP_EXE) +
                            " -d m.db -j m_g; echo \"status=$?\"");
  EXPECT_NE(r.out.find("status=255"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERROR - The FEM file ./Reader_JobT1.FEM cannot be written: Read-only file system"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::is_empty(dir_ + "/ro"));
  EXPECT_TRUE(femLeftovers(dir_).empty());
}

TEST_F(E2EWriteFailures, DatabaseFolderThatCannotBeWrittenFailsTheRun) {
  // A user who may write the database file but not its folder: no FEM file, no message files.
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run the program as another user";
  fs::permissions(dir_ + "/m.db",
                  fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const RunResult fwd = e2eRun(
      {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", KRV7ZEP_EXE, "-d", "m.db", "-j", "m_g"},
      {}, dir_);
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
  if (fwd.out.find("Translator is working on database") == std::string::npos)
    GTEST_SKIP() << "the program cannot run as another user here: " << fwd.out;
  EXPECT_EQ(fwd.status, 255) << fwd.out;
  EXPECT_NE(fwd.out.find("ERROR - The FEM file ./Reader_JobT1.FEM cannot be written: Permission denied"),
            std::string::npos)
      << fwd.out;
  EXPECT_NE(fwd.out.find("ERROR - The message file ./Reader_JobT1.FEM.err cannot be written: Permission denied"),
            std::string::npos)
      << fwd.out;
  EXPECT_EQ(fwd.out.find("Cannot allocate memory"), std::string::npos) << fwd.out;
  EXPECT_EQ(fwd.out.find("Forward translation completed"), std::string::npos) << fwd.out;
  EXPECT_TRUE(femLeftovers(dir_).empty());
}

TEST_F(E2EWriteFailures, ReverseIntoAFolderThatCannotBeWrittenEndsWithAStatus) {
  // The database may be written but not its folder: the journal cannot be made, the transaction
  // fails; the run ends with a status (no abort) and the database is as before.
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run the program as another user";
  fs::copy_file(dir_ + "/g.fem", dir_ + "/h.fem");
  fs::permissions(dir_ + "/m.db", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  const std::string before = e2eSlurp(dir_ + "/m.db");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const RunResult rev = e2eRun({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", KRV7ZEP_EXE,
                                "-d", "m.db", "-i", "h.fem"},
                               {}, dir_);
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
  if (rev.out.find("Translator is working on database") == std::string::npos &&
      rev.out.find("Running the reverse translator") == std::string::npos)
    GTEST_SKIP() << "the program cannot run as another user here: " << rev.out;
  // A failed run (status -1, shown as 255), never a signal (128 + its number).
  EXPECT_EQ(rev.status, 255) << rev.out;
  EXPECT_NE(rev.out.find(" Executable finished tidy up."), std::string::npos) << rev.out;
  EXPECT_TRUE(e2eSlurp(dir_ + "/m.db") == before) << "the failed run changed the database";
  EXPECT_FALSE(fs::exists(dir_ + "/m.db-journal"));
}

TEST_F(E2EWriteFailures, ForwardMessageFileThatCannotBeWrittenFailsTheRun) {
  ASSERT_EQ(symlink("/dev/full", (dir_ + "/Reader_JobT1.FEM.mlg").c_str()), 0);
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_g"}, {}, dir_);
  EXPECT_EQ(fwd.status, 255) << fwd.out;
  EXPECT_NE(fwd.out.find("ERROR - The message file ./Reader_JobT1.FEM.mlg cannot be written: No space left on device"),
            std::string::npos)
      << fwd.out;
  // The FEM file itself is complete.
  EXPECT_NE(e2eSlurp(dir_ + "/Reader_JobT1.FEM").find("\nIEND    "), std::string::npos);
}

TEST_F(E2EWriteFailures, ReverseMessageFilesThatCannotBeWrittenFailTheRun) {
  // A full device takes no line; a folder in the file's place cannot be opened (the .err file of a
  // run without errors gets no line, so only its open can fail).
  struct Case {
    const char* file;
    bool folder;
    const char* reason;
  };
  for (const Case& c :
       {Case{"h.fem.mlg", false, "No space left on device"}, Case{"h.fem.rej", false, "No space left on device"},
        Case{"h.fem.err", true, "Is a directory"}, Case{"h.fem.mlg", true, "Is a directory"}}) {
    SCOPED_TRACE(c.file);
    fs::copy_file(dir_ + "/g.fem", dir_ + "/h.fem", fs::copy_options::overwrite_existing);
    for (const char* f : {"h.fem.mlg", "h.fem.err", "h.fem.rej"}) fs::remove_all(dir_ + "/" + f);
    if (c.folder)
      ASSERT_TRUE(fs::create_directory(dir_ + "/" + c.file));
    else
      ASSERT_EQ(symlink("/dev/full", (dir_ + "/" + c.file).c_str()), 0);
    fs::remove(dir_ + "/r.db");
    fs::copy_file(db_, dir_ + "/r.db");
    const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", "r.db", "-i", "h.fem"}, {}, dir_);
    EXPECT_EQ(rev.status, 255) << rev.out;
    EXPECT_NE(rev.out.find(std::string("ERROR - The message file ") + c.file + " cannot be written: " + c.reason),
              std::string::npos)
        << rev.out;
    // The failed run kept nothing: the database is byte for byte the one before, with no journal.
    EXPECT_NE(rev.out.find("ERROR - The translation was not saved"), std::string::npos) << rev.out;
    EXPECT_TRUE(e2eSlurp(dir_ + "/r.db") == e2eSlurp(db_)) << "the failed run changed the database";
    EXPECT_FALSE(fs::exists(dir_ + "/r.db-journal"));
  }
}

}  // namespace
#endif
