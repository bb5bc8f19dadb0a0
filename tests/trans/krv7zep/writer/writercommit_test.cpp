// A commit of the forward translation that fails is reported and remembered
// for the run's status; the database keeps nothing of the failed unit.
#include "tests/file_bytes.h"
#include "trans/krv7zep/writer/writercommit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/db/util/dbtestutil.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

std::string slurp(const std::string& path) { return krvTestFileBytes(path); }

class WriterCommitTest : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    writerCommitReset();
    path_ = dbtest::scratchPath("model.db");
    dbtest::createModelDb(path_);
    ASSERT_EQ(open(path_), 0);
    ASSERT_EQ(DbCommit(), 0);
    errPath_ = dbtest::scratchPath("err");
    ASSERT_EQ(errorStream.open(errPath_.c_str()), 0);
    errorStream.setEcho(0);
  }
  void TearDown() override {
    errorStream.close();
    writerCommitReset();
    SessionTest::TearDown();
  }
  std::string path_, errPath_;
};

TEST_F(WriterCommitTest, ASuccessfulCommitLeavesNoFailure) {
  dbtest::insertItem(1);
  EXPECT_EQ(writerCommit(), 0);
  EXPECT_EQ(writerCommitStatus(), 0);
  EXPECT_EQ(dbtest::committedItem(path_, 1), 1);
}

// The database file may not grow: the commit fails, the failure is written
// to the .err file and kept for the end of the run, and later successful
// commits do not clear it.
TEST_F(WriterCommitTest, AFailedCommitIsReportedAndRemembered) {
  for (int id = 1; id <= 3000; ++id) dbtest::insertItem(id);
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(st.st_size);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
  const int rc = writerCommit();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_NE(rc, 0);
  EXPECT_EQ(writerCommitStatus(), rc);
  EXPECT_EQ(dbtest::committedItem(path_, 1), 0);
  EXPECT_EQ(writerCommit(), 0);
  EXPECT_EQ(writerCommitStatus(), rc);
  errorStream.close();
  EXPECT_NE(slurp(errPath_).find("ERROR - committing the database failed with status " + std::to_string(rc)),
            std::string::npos);
}

}  // namespace
