// Valid MPC types of the default analysis code and type.
#include <cstdio>
#include <string>
#include <vector>

#include "db/dbinit/dbcatalog.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/util/dbstatus.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/pref/dbmodeltest.h"
#include "tests/db/util/dbtestutil.h"

namespace {

// The fixture gives each test six dof codes (1 UX to 6 RZ), MPC types 1 and 2, and analysis codes
// 32 and 33 that both default to analysis type 1. It leaves the control record without a default
// analysis code, which the first test relies on; other tests choose one with setDefaultCode.
// Validity is judged under that default code, so the same table gives different answers after a
// switch.
class ValidMpcTypeTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    const char* dofs[] = {"UX", "UY", "UZ", "RX", "RY", "RZ"};
    for (int code = 1; code <= 6; ++code) ASSERT_EQ(DbFCreateDof(code, dofs[code - 1]), 0);
    for (int id : {1, 2}) {
      KdbRef<MpcType> t;
      ASSERT_TRUE(MpcType::insert(t, id).isOk());
      ASSERT_TRUE(t->set_name(("type" + std::to_string(id)).c_str()).isOk());
      ASSERT_TRUE(t->set_depDofFlag(1).isOk());
      ASSERT_TRUE(t.update().isOk());
    }
    // The analysis type goes in before the codes, because each code stores a reference to it.
    KdbRef<AnalysisType> at;
    ASSERT_TRUE(AnalysisType::insert(at, 1).isOk());
    ASSERT_TRUE(at.update().isOk());
    for (int id : {32, 33}) {
      KdbRef<AnalysisCode> ac;
      ASSERT_TRUE(AnalysisCode::insert(ac, id).isOk());
      ASSERT_TRUE(ac->set_defaultAnalType(at).isOk());
      ASSERT_TRUE(ac.update().isOk());
    }
  }
  // Points the control record at an existing analysis code. A failed ASSERT here leaves only this
  // helper, so the calling test records the failure and carries on.
  static void setDefaultCode(int id) {
    KdbRef<AnalysisCode> ac;
    ASSERT_TRUE(AnalysisCode::lookup(ac, id).isOk());
    KdbRef<ControlInfo> info;
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(info->set_defaultAnalCode(ac).isOk());
    ASSERT_TRUE(info.update().isOk());
  }
  // Opens the dof walk of one MPC type and joins each id and name, so dof 1 becomes "1UX". On
  // return, status holds what ended the walk, or the opening's own failure, in which case the list
  // is empty.
  static std::vector<std::string> dofWalk(int mpcType, int* status) {
    std::vector<std::string> got;
    *status = DbGetAllValidMpcDofs(mpcType);
    if (*status) return got;
    int id = 0;
    char name[32];
    while ((*status = DbGetNextValidMpcDof(&id, name)) == 0) got.push_back(std::to_string(id) + name);
    return got;
  }
};

TEST_F(ValidMpcTypeTest, NoDefaultCode) {
  int count = 0;
  EXPECT_EQ(DbCountValidMpcTypes(&count), DB_STS_MPC_NO_DEFAULT_ANALYSIS);
  EXPECT_EQ(DbGetAllValidMpcTypes(), DB_STS_MPC_NO_DEFAULT_ANALYSIS);
  EXPECT_EQ(DbCountValidMpcDofs(1, &count), DB_STS_MPC_NO_DEFAULT_ANALYSIS);
  EXPECT_EQ(DbGetAllValidMpcDofs(1), DB_STS_MPC_NO_DEFAULT_ANALYSIS);
}

TEST_F(ValidMpcTypeTest, CreationAppendsAndChecks) {
  setDefaultCode(32);
  // Dof 9 is the unknown one, since the fixture creates only codes 1 to 6.
  const int first[] = {1, 2}, second[] = {2, 3}, unknownDof[] = {1, 9};
  ASSERT_EQ(DbCreateValidMpcType(1, 32, 1, 2, first), 0);
  ASSERT_EQ(DbCreateValidMpcType(1, 32, 1, 2, second), 0);
  ASSERT_EQ(DbCreateValidMpcType(2, 33, 1, 1, first), 0);
  // A status of -1 accepts any failure; other values must match exactly.
  struct Case {
    const char* what;
    int status;
    int mpcType, code, type, n;
    const int* dofs;
  };
  const Case cases[] = {
      {"unknown dof", -1, 1, 32, 1, 2, unknownDof},
      {"missing code", DB_STS_MPC_CODE_NOT_FOUND, 1, 99, 1, 1, first},
      {"missing type", DB_STS_MPC_ANALYSIS_TYPE_NOT_FOUND, 1, 32, 9, 1, first},
      {"missing MPC type", DB_STS_MPC_TYPE_NOT_FOUND, 9, 32, 1, 1, first},
  };
  for (const Case& c : cases) {
    const int st = DbCreateValidMpcType(c.mpcType, c.code, c.type, c.n, c.dofs);
    if (c.status < 0) {
      EXPECT_NE(st, 0) << c.what;
    } else {
      EXPECT_EQ(st, c.status) << c.what;
    }
  }

  // A failing lookup is a database failure: reported once, undo pending, 13000007.
  {
    // Cleared first, so that the pending undo seen below can only come from this call.
    dbClearAbortPending();
    dbtest::MessageCapture capture;
    {
      // The inner block limits the hidden database to this one call; the walks further down need
      // it again.
      dbmodeltest::NoCurrentDb hidden;
      EXPECT_EQ(DbCreateValidMpcType(1, 32, 1, 0, nullptr), 13000007);
    }
    EXPECT_EQ(capture.count("DbAbort during insert - ValidMpcType"), 1);
    EXPECT_EQ(dbtest::MessageCapture::lines().size(), 1u);
    EXPECT_EQ(DbIsAbortPending(), 1);
    dbClearAbortPending();
  }

  int status = 0;
  // The lists {1, 2} and {2, 3} are joined in creation order and dof 2 is kept twice. The rejected
  // list {1, 9} has left nothing behind, not even its known dof 1.
  EXPECT_EQ(dofWalk(1, &status), (std::vector<std::string>{"1UX", "2UY", "2UY", "3UZ"}));
  EXPECT_EQ(status, DB_STS_MPC_END_OF_WALK);
  // Reaching the end closes the walk, so one more step reports that none is open.
  EXPECT_EQ(DbGetNextValidMpcDof(nullptr, nullptr), DB_STS_MPC_WALK_NOT_OPEN);
  int count = 0;
  ASSERT_EQ(DbCountValidMpcDofs(1, &count), 0);
  EXPECT_EQ(count, 4);
  // Type 2 has an entry only under code 33.
  EXPECT_EQ(DbCountValidMpcDofs(2, &count), DB_STS_MPC_NO_VALID_DOFS);
  EXPECT_EQ(DbCountValidMpcDofs(9, &count), DB_STS_MPC_TYPE_NOT_FOUND);
  EXPECT_TRUE(dofWalk(2, &status).empty());
  EXPECT_EQ(status, DB_STS_MPC_WALK_NOT_OPEN);

  // Two creations for type 1 under code 32 still count as one valid type.
  ASSERT_EQ(DbCountValidMpcTypes(&count), 0);
  EXPECT_EQ(count, 1);
  // With code 33 as the default, the walk yields type 2 instead of type 1.
  setDefaultCode(33);
  ASSERT_EQ(DbGetAllValidMpcTypes(), 0);
  int id = 0;
  char name[32];
  ASSERT_EQ(DbGetNextValidMpcType(&id, name), 0);
  EXPECT_EQ(id, 2);
  EXPECT_STREQ(name, "type2");
  EXPECT_EQ(DbGetNextValidMpcType(&id, name), DB_STS_MPC_END_OF_WALK);
}

TEST_F(ValidMpcTypeTest, Dump) {
  struct Case {
    bool filled;
    std::vector<std::string> lines;
  };
  // The empty case must run first, as the filled one adds rows to the same database. One creation
  // with dofs {4, 5} prints two lines that differ only in the last column.
  for (const Case& c : {Case{false, {"The VALID_MPC_TYPE table is empty"}},
                        Case{true,
                             {"ValidMpcType Table (1)", "         1         32          1          4",
                              "         1         32          1          5"}}}) {
    if (c.filled) {
      const int dofs[] = {4, 5};
      ASSERT_EQ(DbCreateValidMpcType(1, 32, 1, 2, dofs), 0);
    }
    testing::internal::CaptureStdout();
    DbDumpValidMpcTypes();
    const std::string out = testing::internal::GetCapturedStdout();
    for (const std::string& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << out;
    if (!c.filled) {
      EXPECT_EQ(out, "The VALID_MPC_TYPE table is empty\n");
    }
  }
}

}  // namespace
