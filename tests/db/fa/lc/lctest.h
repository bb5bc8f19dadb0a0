// Fixture of the load-case, job and parameter-set tests: an open session on
// a fresh model database with analysis codes 32 ("ZEPRA", the default) and
// 1, committed.
#pragma once

#include "tests/db/pref/dbmodeltest.h"

namespace lctest {

class LcDbTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    addCode(32, "ZEPRA");
    addCode(1, "TKV.Stavrik");
    setDefaultCode(32);
    ASSERT_EQ(DbCommit(), 0);
  }
  static void addCode(int id, const char* name) {
    KdbRef<AnalysisCode> c;
    ASSERT_TRUE(AnalysisCode::insert(c, id).isOk());
    ASSERT_TRUE(c->set_name(name).isOk());
    ASSERT_TRUE(c.update().isOk());
  }
  static KdbRef<ControlInfo> control() {
    KdbRef<ControlInfo> ci;
    EXPECT_TRUE(Db::m_current->lookupByAutoId(ci, 1, &ControlInfo::entity).isOk());
    return ci;
  }
  static void setDefaultCode(int id) {
    KdbRef<AnalysisCode> c;
    ASSERT_TRUE(AnalysisCode::lookup(c, id).isOk());
    KdbRef<ControlInfo> ci = control();
    ASSERT_TRUE(ci->set_defaultAnalCode(c).isOk());
    ASSERT_TRUE(ci.update().isOk());
  }
  static int maxParamSetId() { return control()->maxParamSetId(); }
};

}  // namespace lctest
