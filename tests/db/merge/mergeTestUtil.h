// Fixture of the merge reader tests: a second model database filled through
// the access functions, then opened as the merge database beside the
// session's own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "db/merge/dbmerge.h"
#include "db/util/dbsession.h"
#include "tests/db/util/imdb/imdbTestUtil.h"

namespace misctest {

class MergeSession : public imdbtest::ImdbSession {
 protected:
  // Creates the scratch database `name` and makes it the open one.
  void openOther(const char* name) {
    other_ = dbtest::scratchPath(name);
    dbtest::createModelDb(other_);
    ASSERT_EQ(DbCloseDatabase(), 0);
    ASSERT_EQ(open(other_), 0);
  }
  // Commits and closes the second database, reopens the session's own and
  // opens the second one as the merge database.
  void mergeOther() {
    ASSERT_EQ(DbCommit(), 0);
    ASSERT_EQ(DbCloseDatabase(), 0);
    ASSERT_EQ(open(path_), 0);
    ASSERT_EQ(DbOpenDatabaseMerge(other_.c_str()), 0);
  }
  void TearDown() override {
    (void)DbCloseDatabaseMerge();
    imdbtest::ImdbSession::TearDown();
  }
  std::string other_;
};

}  // namespace misctest
