// Fixture of the preference, analysis-code, catalogue and parameter tests:
// an open session on a fresh model database.
#pragma once

#include "tests/db/util/dbtestutil.h"

namespace dbmodeltest {

class ModelDbTest : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    path_ = dbtest::scratchPath("model.db");
    dbtest::createModelDb(path_);
    ASSERT_EQ(open(path_), 0);
    ASSERT_NE(Db::m_current, nullptr);
  }
  void TearDown() override {
    dbClearAbortPending();
    SessionTest::TearDown();
  }
  std::string path_;
};

// Hides the current database while alive: every engine call then fails with
// a negative SQL code, as a refused operation does.
class NoCurrentDb {
 public:
  NoCurrentDb() : saved_(Db::m_current) { Db::m_current = nullptr; }
  ~NoCurrentDb() { Db::m_current = saved_; }
  NoCurrentDb(const NoCurrentDb&) = delete;
  NoCurrentDb& operator=(const NoCurrentDb&) = delete;

 private:
  Db* saved_;
};

}  // namespace dbmodeltest
