// MPCs of the neutral model: terms with sub-terms, and the put into and read
// from the database.
#include <sstream>
#include <string>
#include <vector>

#include "db/fem/mpc/dbmpc.h"
#include "platform/rw/rwerr.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/mpc.h"

namespace {

// Lists the nodes one sub-term after the other. A null node becomes -1, so a missing node shows up
// in the comparison instead of ending the test with a crash.
std::vector<int> termNodeIds(const MpcTerm& t) {
  std::vector<int> ids;
  for (int i = 0; i < t.nsub(); ++i)
    for (int j = 0; j < t.numNodes(); ++j) ids.push_back(t.nodeAt(i, j) ? t.nodeAt(i, j)->id() : -1);
  return ids;
}

// An empty result means the put went through. The MPC is taken by reference because the put may
// change its id.
std::string putError(GTraC::Mpc& mpc) {
  try {
    mpc.dbPut();
  } catch (const RWxmsg& e) {
    return e.why();
  }
  return "";
}

// Each test gets its own database and a private MPC store. The set-up adds MPC type 1, which
// define(1) refers to, and links the defaults: the control info names analysis code 32, and that
// code names analysis type 1.
class MpcDbTest : public modeldbtest::ModelDbTest {
 protected:
  void SetUp() override {
    modeldbtest::ModelDbTest::SetUp();
    openFresh("mpc");
    insertCoded<MpcType, std::int32_t>(1);
    KdbRef<AnalysisType> type;
    KdbRef<AnalysisCode> code;
    // Fatal checks: if one fails during set-up, the test body is not run.
    ASSERT_TRUE(AnalysisType::lookup(type, 1).isOk());
    ASSERT_TRUE(AnalysisCode::lookup(code, 32).isOk());
    ASSERT_TRUE(code->set_defaultAnalType(type).isOk());
    ASSERT_TRUE(code.update().isOk());
    KdbRef<ControlInfo> info;
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(info->set_defaultAnalCode(code).isOk());
    ASSERT_TRUE(info.update().isOk());
  }
  void TearDown() override {
    // The isolation of the store ends before the base class takes its own part down.
    store_.reset();
    modeldbtest::ModelDbTest::TearDown();
  }
  // Two sub-MPCs: independent nodes (10, 12) then (11, 13) on dofs 1 2,
  // dependent nodes (20, 22) then (21, 23) on dof 3.
  static GTraC::Mpc* twoSubMpc(int id) {
    // The caller owns the returned MPC and deletes it. It is complete and valid for a put as it
    // stands.
    auto* m = new GTraC::Mpc(id);
    m->define(1);
    m->setConstant(0.25f);
    const int in0[2] = {10, 12}, in1[2] = {11, 13}, out0[2] = {20, 22}, out1[2] = {21, 23};
    const int inDofs[2] = {1, 2}, outDofs[1] = {3};
    // The term ids are 0 for now; putting the MPC into the database numbers them.
    MpcTerm indep(0, 2.0f, 2, in0, 2, inDofs);
    indep.addSubTerm(in1, inDofs);
    MpcTerm dep(0, -1.0f, 2, out0, 1, outDofs);
    dep.addSubTerm(out1, outDofs);
    m->addIndepTerm(indep);
    m->addDepTerm(dep);
    return m;
  }
  // Made with the fixture object, so it is in place before SetUp runs.
  std::unique_ptr<ztest::IsolatedStore<GTraC::Mpc>> store_ =
      std::make_unique<ztest::IsolatedStore<GTraC::Mpc>>(mpcStore());
};

TEST(MpcTermModel, AddNodeToSubTermsPutsEachNodeLast) {
  const int a[2] = {1, 2}, b[2] = {3, 4}, more[2] = {7, 8}, dofs[1] = {1};
  MpcTerm t(1, 1.0f, 2, a, 1, dofs);
  t.addSubTerm(b, dofs);
  // The array holds one node per sub-term: 7 goes to the end of the first and 8 to the end of the
  // second.
  t.addNodeToSubTerms(more);
  EXPECT_EQ(t.nsub(), 2);
  EXPECT_EQ(t.numNodes(), 3);
  EXPECT_EQ(termNodeIds(t), (std::vector<int>{1, 2, 7, 3, 4, 8}));
  const int extra[2] = {5, 6};
  // Likewise one freedom per sub-term, so the second sub-term gets 6 at index 1.
  t.addDofToSubTerms(extra);
  EXPECT_EQ(t.numDofs(), 2);
  EXPECT_EQ(t.dofAt(1, 1), 6);
  GTraC::Mpc onlyDependent(3);
  onlyDependent.define(1);
  onlyDependent.addDepTerm(t);
  // The term has two sub-terms, but a dependent term alone does not count as a sub-MPC.
  EXPECT_EQ(onlyDependent.numSubMpcs(), 0);
  std::ostringstream os;
  os << onlyDependent;
  EXPECT_NE(os.str().find("numDep = 1 {"), std::string::npos) << os.str();
  EXPECT_NE(os.str().find("nodeAt = 1 2 7 3 4 8"), std::string::npos) << os.str();
}

// The debug printer: the DbObject part, then the members of the MPC and of
// each of its terms, indented four blanks a level.
TEST(MpcTermModel, PrinterShowsTheObjectAndEveryTerm) {
  const int dependent[1] = {1}, independent[1] = {2}, dof[1] = {3};
  GTraC::Mpc mpc(7);
  mpc.define(2);
  mpc.addDepTerm(MpcTerm(11, 1.0f, 1, dependent, 1, dof));
  mpc.addIndepTerm(MpcTerm(12, -0.5f, 1, independent, 1, dof));
  std::ostringstream os;
  os << mpc;
  // Builds the expected text of one term. The two terms differ just in id, coefficient and node,
  // and each has a single sub-term, hence numSubMpcs = 1 below.
  auto term = [](int id, const char* coeff, int node) {
    return "\n        class MpcTerm {\n            class DbObject {\n                id = " + std::to_string(id) +
           "\n                incomplete = 0\n            }\n            coeff = " + coeff +
           "\n            numDofs = 1\n            dofAt = 3 \n            numNodes = 1\n            nodeAt = " +
           std::to_string(node) + " \n        }";
  };
  const std::string expected =
      "class Mpc {\n    class DbObject {\n        id = 7\n        incomplete = 0\n    }\n    type = 2"
      "\n    numSubMpcs = 1\n    numDep = 1 {" +
      term(11, "1", 1) + "\n    }\n    numIndep = 1 {" + term(12, "-0.5", 2) +
      "\n    }\n    frame = 0\n    constant = 0\n}";
  EXPECT_EQ(os.str(), expected);
}

TEST_F(MpcDbTest, TwoSubMpcsRoundTrip) {
  GTraC::Mpc* m = twoSubMpc(5);
  // Id 5 is free and therefore kept, and the terms are numbered with the independent one first.
  ASSERT_EQ(gtracDbPutMpc(*m), 1);
  EXPECT_EQ(m->id(), 5);
  EXPECT_EQ(m->indepTerm(0).id(), 1);
  EXPECT_EQ(m->depTerm(0).id(), 2);
  int count = 0;
  ASSERT_EQ(DbCountMpcsInGroup(1, &count), 0);  // the current group
  EXPECT_EQ(count, 1);
  delete m;

  // The returned count is the number of MPCs read. The original was deleted before, so what is
  // checked below can come only from the database.
  ASSERT_EQ(GTraC::Mpc::dbGetAll(mpcStore()), 1);
  GTraC::Mpc* r = mpcStore().find(5);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->incomplete());
  EXPECT_EQ(r->type(), 1);
  EXPECT_FLOAT_EQ(r->constant(), 0.25f);
  EXPECT_EQ(r->frame()->id(), 0);
  ASSERT_EQ(r->numIndep(), 1);
  ASSERT_EQ(r->numDep(), 1);
  EXPECT_EQ(r->numSubMpcs(), 2);
  const MpcTerm& in = r->indepTerm(0);
  EXPECT_EQ(in.nsub(), 2);
  EXPECT_EQ(in.numNodes(), 2);
  EXPECT_EQ(in.nodeAt(1, 0)->id(), 11);  // first node of the second sub-MPC
  EXPECT_EQ(termNodeIds(in), (std::vector<int>{10, 12, 11, 13}));
  EXPECT_FLOAT_EQ(in.coeff(), 2.0f);
  EXPECT_EQ(in.numDofs(), 2);
  EXPECT_EQ(in.dofAt(1, 1), 2);
  const MpcTerm& out = r->depTerm(0);
  EXPECT_EQ(termNodeIds(out), (std::vector<int>{20, 22, 21, 23}));
  EXPECT_EQ(out.dofAt(0, 0), 3);
}

TEST_F(MpcDbTest, TakenIdBecomesLargestPlusOne) {
  // With 8 and 3 taken, asking for 3 gives 8 + 1 = 9, not the free 4. The new id is written back
  // to the object.
  ASSERT_EQ(DbCreateMpc(8, 1, 0, 0.0), 0);
  ASSERT_EQ(DbCreateMpc(3, 1, 0, 0.0), 0);
  GTraC::Mpc* m = twoSubMpc(3);
  EXPECT_EQ(putError(*m), "");
  EXPECT_EQ(m->id(), 9);
  int flags[1] = {0};
  const int id = 9;
  DbFMpcExist(1, &id, flags);
  EXPECT_EQ(flags[0], 1);
  delete m;
}

TEST_F(MpcDbTest, RefusedMpcsWriteNothing) {
  struct Case {
    const char* message;
    int dropIndep, dropDep, inconsistent, incomplete;
  } cases[] = {
      {"Attempt to dbPut Mpc with no independant MpcTerms", 1, 0, 0, 0},
      {"Attempt to dbPut Mpc with no dependant MpcTerms", 0, 1, 0, 0},
      {"Attempt to dbPut Mpc with inconsistent SubMpcs", 0, 0, 1, 0},
      {"Attempt to dbPut incomplete Mpc", 0, 0, 0, 1},
  };
  // Each case starts from a valid MPC and spoils one thing, so the message can be tied to that
  // cause.
  for (const Case& c : cases) {
    GTraC::Mpc m(4);
    m.define(1);
    const int n[1] = {1}, d[1] = {1};
    MpcTerm t(0, 1.0f, 1, n, 1, d);
    MpcTerm two = t;
    // The second sub-term goes to the dependent side alone, which makes two there against one on
    // the independent side.
    two.addSubTerm(n, d);
    if (!c.dropIndep) m.addIndepTerm(t);
    if (!c.dropDep) m.addDepTerm(c.inconsistent ? two : t);
    if (c.incomplete) m.setIncomplete(true);
    EXPECT_EQ(putError(m), c.message);
    // Starts at -1 so that a count of 0 must come from the call, which shows that the refusal came
    // before anything was written.
    int count = -1;
    DbCountMpcs(&count);
    EXPECT_EQ(count, 0) << c.message;
  }
}

TEST_F(MpcDbTest, FailedValidationIsRaised) {
  KdbRef<MpcType> t;
  ASSERT_TRUE(MpcType::insert(t, 30).isOk());
  ASSERT_TRUE(t->set_name("checked").isOk());
  ASSERT_TRUE(t->set_depDofFlag(1).isOk());
  ASSERT_TRUE(t.update().isOk());
  GTraC::Mpc* m = twoSubMpc(6);
  // Changes the type from 1 to the one with the dependent freedom flag set above.
  m->define(30);
  const int n[1] = {1}, d[1] = {1};
  // Node 1 with freedom 1 now stands on both sides.
  m->addIndepTerm(MpcTerm(0, 1.0f, 1, n, 1, d));
  m->addDepTerm(MpcTerm(0, 1.0f, 1, n, 1, d));
  EXPECT_EQ(putError(*m), "Mpc 6 failed validation test");
  delete m;
}

TEST_F(MpcDbTest, ReadRejectsUnevenSubMpcs) {
  ASSERT_EQ(DbCreateMpc(7, 1, 0, 0.0), 0);
  int sub = 0, term = 0;
  const int n[1] = {1}, d[1] = {1};
  ASSERT_EQ(DbCreateSubMpc(7, &sub), 0);
  // The third argument gives the side of the term: the first sub-MPC gets one of each, the second
  // just one with 0. The rows are written directly because dbPut refuses an MPC with uneven
  // sub-MPCs.
  ASSERT_EQ(DbCreateMpcTerm(7, 1, 0, 1, 1, 1.0, n, d, &term), 0);
  ASSERT_EQ(DbCreateMpcTerm(7, 1, 1, 1, 1, 1.0, n, d, &term), 0);
  ASSERT_EQ(DbCreateSubMpc(7, &sub), 0);
  ASSERT_EQ(DbCreateMpcTerm(7, 2, 0, 1, 1, 1.0, n, d, &term), 0);
  GTraC::Mpc* m = new GTraC::Mpc(7);
  // The store takes the MPC over, so it is not deleted here.
  mpcStore().insert(m);
  EXPECT_THROW(m->dbGet(), RWxmsg);
}

}  // namespace
