// MPC relations and access functions.
#include <cstdio>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/mpc/dbmpc.h"
#include "pref/env/env_pref.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Builds MPCs through the public functions and checks what reads, walks, group membership,
// validation and deletion then report. Data goes in top down, MPC first, then its sub-MPCs, then
// their terms, since a child is refused when its parent is missing. Reading a list takes an
// opening call followed by repeated next calls, and the helpers wrap that pattern. MPC type 1
// exists in every test and has both dof flags 0; validation tests add types with flags and a
// default analysis code. Two preferences decide whether elements and MPCs compete for ids, and
// they are off unless a test turns them on.
class MpcTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    addMpcType(1, 0, 0);
  }
  void TearDown() override {
    // TearDown runs even after a fatal failure, so a test that stops halfway does not leave its
    // preferences switched on for the next one.
    EnvPrefSetLogical("elements_mpcs_share_id_space", 0);
    EnvPrefSetLogical("elements_mpcs_warn_if_ids_conflict", 0);
    femtest::FemSession::TearDown();
  }
  // With both flags 0 the type's MPCs pass validation without an entry; a type with a flag set
  // needs a ValidMpcType entry holding a matching dof.
  static void addMpcType(int id, int depFlag, int indepFlag) {
    KdbRef<MpcType> t;
    ASSERT_TRUE(MpcType::insert(t, id).isOk());
    ASSERT_TRUE(t->set_name(("type" + std::to_string(id)).c_str()).isOk());
    ASSERT_TRUE(t->set_depDofFlag(static_cast<int16_t>(depFlag)).isOk());
    ASSERT_TRUE(t->set_indepDofFlag(static_cast<int16_t>(indepFlag)).isOk());
    ASSERT_TRUE(t.update().isOk());
  }
  // Default analysis code 32 / type 1 in the control record, and a
  // ValidMpcType entry of that pair for the MPC type with the given dofs.
  static void addValidEntry(int mpcType, const std::vector<int>& dofs) {
    KdbRef<AnalysisType> at;
    KdbRef<AnalysisCode> ac;
    // The first call creates the analysis records and makes them the default; later calls find
    // type 1 and skip this. Either way `at` refers to the record when the entry is inserted below.
    if (!AnalysisType::lookup(at, 1).isOk()) {
      ASSERT_TRUE(AnalysisType::insert(at, 1).isOk());
      ASSERT_TRUE(at->set_name("Structural").isOk());
      ASSERT_TRUE(at.update().isOk());
      ASSERT_TRUE(AnalysisCode::insert(ac, 32).isOk());
      ASSERT_TRUE(ac->set_name("ZEPRA").isOk());
      ASSERT_TRUE(ac->set_defaultAnalType(at).isOk());
      ASSERT_TRUE(ac.update().isOk());
      KdbRef<ControlInfo> info;
      ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
      ASSERT_TRUE(info->set_defaultAnalCode(ac).isOk());
      ASSERT_TRUE(info.update().isOk());
    }
    // The block above is skipped on later calls and leaves `ac` unset, so the code is looked up
    // here for both cases.
    ASSERT_TRUE(AnalysisCode::lookup(ac, 32).isOk());
    KdbRef<MpcType> mt;
    ASSERT_TRUE(MpcType::lookup(mt, mpcType).isOk());
    KdbRef<ValidMpcType> entry;
    ASSERT_TRUE(ValidMpcType::insert(entry, ac, at, mt).isOk());
    KdbVarArray<int16_t> ids = entry->degreeOfFreedomIds();
    // The array gets its length before the elements are set by index.
    ASSERT_TRUE(ids.setSize(static_cast<int>(dofs.size())).isOk());
    for (size_t i = 0; i < dofs.size(); ++i)
      ASSERT_TRUE(ids.set(static_cast<int>(i), static_cast<int16_t>(dofs[i])).isOk());
    ASSERT_TRUE(entry.update().isOk());
  }
  // MPC id with `subs` sub-MPCs, each: independent term (node indep + s - 1,
  // dofs 6 1 3 1), dependent term (node dep + s - 1, dofs 2).
  static void makeMpc(int id, int subs, int indep = 3, int dep = 1, int type = 1) {
    // For example, makeMpc(5, 2) gives sub-MPC 1 the nodes 3 and 1, and sub-MPC 2 the nodes 4 and
    // 2, the independent node first in each.
    ASSERT_EQ(DbCreateMpc(id, type, 0, 2.5), 0);
    for (int s = 1; s <= subs; ++s) {
      int sub = 0, term = 0;
      ASSERT_EQ(DbCreateSubMpc(id, &sub), 0);
      // Sub-MPC numbers are handed out by the call, from 1 upwards within the MPC.
      ASSERT_EQ(sub, s);
      const int in[1] = {indep + s - 1}, out[1] = {dep + s - 1};
      const int inDofs[4] = {6, 1, 3, 1}, outDofs[1] = {2};
      // The independent term is created first and so becomes term 1, the dependent one term 2. Its
      // dof list is unsorted and repeats 1 on purpose, to exercise the cleanup on storing.
      ASSERT_EQ(DbCreateMpcTerm(id, sub, 0, 1, 4, 0.5, in, inDofs, &term), 0);
      ASSERT_EQ(term, 1);
      ASSERT_EQ(DbCreateMpcTerm(id, sub, 1, 1, 1, -1.0, out, outDofs, &term), 0);
      ASSERT_EQ(term, 2);
    }
  }
  struct Term {
    int id, dependent;
    float coeff;
    std::vector<int> nodes, dofs;
  };
  // Opens the walk and collects terms until a nonzero status. That status is not told apart from
  // the normal end, so a term with more than 8 nodes or dofs would cut the list short.
  static std::vector<Term> readTerms(int mpc, int sub) {
    std::vector<Term> out;
    EXPECT_EQ(DbGetAllMpcTerm(mpc, sub), 0);
    // One Term is reused for all rounds: assign replaces its vectors and push_back stores a copy.
    Term t;
    int nodes[8], dofs[8], nn = 0, nd = 0;
    while (DbGetNextMpcTerm(mpc, sub, 8, 8, &t.id, &t.dependent, &t.coeff, nodes, dofs, &nn, &nd) == 0) {
      t.nodes.assign(nodes, nodes + nn);
      t.dofs.assign(dofs, dofs + nd);
      out.push_back(t);
    }
    return out;
  }
  // Returns members in the order of the walk, hidden ones included. EXPECT is used since a
  // function with a result cannot hold an ASSERT.
  static std::vector<int> groupMpcs(int group) {
    std::vector<int> out;
    EXPECT_EQ(mDbInitGroupMpcIter(group), 0);
    int id;
    while (mDbNextGroupMpc(&id) == 0) out.push_back(id);
    return out;
  }
};

TEST_F(MpcTest, RelationIndexOrder) {
  const char* mpc[] = {"id", "mpc_group", "group_mpc", "hidden_group_mpc"};
  // The expected number is the name's place in the array, so reordering the relation's indexes
  // fails here.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dbRelIndexNumber(DB_REL_MPC, mpc[i]), i);
  EXPECT_EQ(dbRelIndexNumber(DB_REL_SUB_MPC, "mpc"), DB_SUB_MPC_IX_MPC);
  EXPECT_EQ(dbRelIndexNumber(DB_REL_MPC_TERM_NODE, "mpc_node"), DB_MPC_NODE_IX_MPC_NODE);
}

TEST_F(MpcTest, CreateAndReadBack) {
  makeMpc(5, 2);
  // Outputs whose expected value is 0 start at -1, so a call that leaves them unwritten is
  // noticed.
  int type = 0, reserved = -1, frame = -1, seq = -1, nsub = 0, terms = 0, maxPos = 0, maxDofs = 0;
  float constant = 0;
  ASSERT_EQ(DbGetMpc(5, &type, &reserved, &frame, &constant, &seq, &nsub, &terms, &maxPos, &maxDofs), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(reserved, 0);
  EXPECT_EQ(frame, 0);
  EXPECT_FLOAT_EQ(constant, 2.5f);
  EXPECT_EQ(seq, 0);
  EXPECT_EQ(nsub, 2);
  // The two sub-MPCs hold four terms together; the answer 2 is the number within a sub-MPC.
  EXPECT_EQ(terms, 2);
  EXPECT_EQ(maxPos, 1);
  // Four dofs were passed for the independent term, but 3 remain after the repeated 1 is dropped.
  EXPECT_EQ(maxDofs, 3);

  ASSERT_EQ(DbGetAllSubMpc(5), 0);
  std::vector<int> subs;
  int sub = 0;
  while (DbGetNextSubMpc(5, &sub) == 0) subs.push_back(sub);
  EXPECT_EQ(subs, (std::vector<int>{1, 2}));

  std::vector<Term> t = readTerms(5, 2);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].id, 1);
  EXPECT_EQ(t[0].dependent, 0);
  EXPECT_FLOAT_EQ(t[0].coeff, 0.5f);
  EXPECT_EQ(t[0].nodes, (std::vector<int>{4}));
  EXPECT_EQ(t[0].dofs, (std::vector<int>{1, 3, 6}));  // 6 1 3 1 sorted, repeats dropped
  EXPECT_EQ(t[1].dependent, 1);
  EXPECT_FLOAT_EQ(t[1].coeff, -1.0f);
  EXPECT_EQ(t[1].nodes, (std::vector<int>{2}));
  EXPECT_EQ(t[1].dofs, (std::vector<int>{2}));

  int count = 0, ids[4];
  EXPECT_EQ(DbGetSubMpcNodeIds(5, 1, 4, &count, ids), 0);
  // Nodes come in term order, independent before dependent, so 3 stands ahead of 1.
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{3, 1}));
  EXPECT_EQ(DbGetSubMpcDepNodeIds(5, 2, 4, &count, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{2}));
  EXPECT_EQ(DbGetSubMpcIndepNodeIds(5, 2, 4, &count, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{4}));
  // Sub-MPC 1 has two nodes and the caller offers room for one.
  EXPECT_EQ(DbGetSubMpcNodeIds(5, 1, 1, &count, ids), DB_STS_MPC_TOO_MANY_NODE_IDS);
  // MPC 5 exists but has no third sub-MPC, while MPC 6 is missing altogether; the two cases have
  // different statuses.
  EXPECT_EQ(DbGetSubMpcNodeIds(5, 3, 4, &count, ids), DB_STS_SUB_MPC_NOT_FOUND);
  EXPECT_EQ(DbGetSubMpcNodeIds(6, 1, 4, &count, ids), DB_STS_MPC_NOT_FOUND);
}

TEST_F(MpcTest, CreationStatuses) {
  makeMpc(5, 2);
  int sub = 0, term = 0, count = 0;
  EXPECT_EQ(DbCreateSubMpc(5, &sub), 0);
  EXPECT_EQ(sub, 3);
  EXPECT_EQ(DbCreateSubMpc(6, &sub), DB_STS_REL_NO_RECORD);
  // A second MPC with id 5 is refused, and the count below stays 1.
  EXPECT_EQ(DbCreateMpc(5, 1, 0, 0.0), DB_STS_REL_DUPLICATE);
  DbCountMpcs(&count);
  EXPECT_EQ(count, 1);

  const int node[1] = {1}, dof[1] = {1};
  // Both counts are taken before the refused terms, to show that a failure leaves neither a term
  // nor node records behind.
  const int termsBefore = dbRel(DB_REL_MPC_TERM)->recordCount;
  const int nodesBefore = dbRel(DB_REL_MPC_TERM_NODE)->recordCount;
  EXPECT_EQ(DbCreateMpcTerm(5, 9, 0, 1, 1, 1.0, node, dof, &term), DB_STS_SUB_MPC_NOT_FOUND);
  // Creating a term reports a missing sub-MPC even when the MPC itself is absent, unlike the node
  // queries above.
  EXPECT_EQ(DbCreateMpcTerm(6, 1, 0, 1, 1, 1.0, node, dof, &term), DB_STS_SUB_MPC_NOT_FOUND);
  EXPECT_EQ(dbRel(DB_REL_MPC_TERM)->recordCount, termsBefore);
  EXPECT_EQ(dbRel(DB_REL_MPC_TERM_NODE)->recordCount, nodesBefore);

  // A term without dofs keeps its count as given and no block.
  EXPECT_EQ(DbCreateMpcTerm(5, 3, 0, 1, 0, 1.0, node, nullptr, &term), 0);
  const DbMpcTermRecord* r = nullptr;
  // The stored record is fetched directly, because the dof block reference is not among the
  // outputs of the public term walk.
  ASSERT_EQ(mDbGetMpcTerm(5, 3, 1, &r), 0);
  EXPECT_EQ(r->dofCount, 0);
  EXPECT_EQ(r->dofs.page, 0);
}

TEST_F(MpcTest, TermCapacities) {
  ASSERT_EQ(DbCreateMpc(7, 1, 0, 0.0), 0);
  int sub = 0, term = 0;
  ASSERT_EQ(DbCreateSubMpc(7, &sub), 0);
  // The nodes are passed out of order to show that reading returns them by id: 2, 5, 9.
  const int nodes[3] = {9, 2, 5}, dofs[3] = {4, 5, 6};
  ASSERT_EQ(DbCreateMpcTerm(7, 1, 0, 3, 3, 1.0, nodes, dofs, &term), 0);

  int id, dep, nn, nd, outNodes[3] = {}, outDofs[3] = {};
  float c;
  ASSERT_EQ(DbGetAllMpcTerm(7, 1), 0);
  // Three nodes do not fit in two places: the status says so, yet the first two ids are delivered
  // and nn is the number written.
  EXPECT_EQ(DbGetNextMpcTerm(7, 1, 2, 3, &id, &dep, &c, outNodes, outDofs, &nn, &nd), DB_STS_MPC_TOO_MANY_NODES);
  EXPECT_EQ(nn, 2);
  EXPECT_EQ(outNodes[0], 2);  // node id order
  EXPECT_EQ(outNodes[1], 5);
  // The failed call has already moved past the term, so the walk is opened again to reach it a
  // second time.
  ASSERT_EQ(DbGetAllMpcTerm(7, 1), 0);
  EXPECT_EQ(DbGetNextMpcTerm(7, 1, 3, 2, &id, &dep, &c, outNodes, outDofs, &nn, &nd), DB_STS_MPC_TOO_MANY_DOFS);
  // The dof count is likewise cut to the capacity, 2 of 3.
  EXPECT_EQ(nd, 2);

  int type, reserved, frame, seq, nsub, nterms, maxPos, maxDofs;
  float constant;
  ASSERT_EQ(DbGetMpc(7, &type, &reserved, &frame, &constant, &seq, &nsub, &nterms, &maxPos, &maxDofs), 0);
  EXPECT_EQ(maxPos, 3);
  EXPECT_EQ(nterms, 1);
}

TEST_F(MpcTest, WalkStatuses) {
  int sub = 0, id, dep, nn, nd, nodes[2], dofs[2];
  float c;
  // A walk over an MPC without sub-MPCs ends at once; a failed term start opens no walk.
  ASSERT_EQ(DbGetAllSubMpc(1), 0);
  // Reaching the end closes the walk, so the first call answers the end and the next one finds no
  // open walk.
  EXPECT_EQ(DbGetNextSubMpc(1, &sub), DB_STS_MPC_END_OF_WALK);
  EXPECT_EQ(DbGetNextSubMpc(1, &sub), DB_STS_MPC_WALK_NOT_OPEN);
  // MPC 1 does not exist. Opening a sub-MPC walk on it was accepted above, but a term walk checks
  // its parents first.
  EXPECT_EQ(DbGetAllMpcTerm(1, 1), DB_STS_MPC_NOT_FOUND);
  EXPECT_EQ(DbGetNextMpcTerm(1, 1, 2, 2, &id, &dep, &c, nodes, dofs, &nn, &nd), DB_STS_MPC_WALK_NOT_OPEN);
  makeMpc(4, 1);
  ASSERT_EQ(DbGetAllSubMpc(4), 0);
  EXPECT_EQ(DbGetNextSubMpc(4, &sub), 0);
  EXPECT_EQ(DbGetNextSubMpc(4, &sub), DB_STS_MPC_END_OF_WALK);
  EXPECT_EQ(DbGetNextSubMpc(4, &sub), DB_STS_MPC_WALK_NOT_OPEN);
  // The MPC is there but its second sub-MPC is not; for MPC 8 the MPC itself is reported missing.
  EXPECT_EQ(DbGetAllMpcTerm(4, 2), DB_STS_SUB_MPC_NOT_FOUND);
  EXPECT_EQ(DbGetAllMpcTerm(8, 1), DB_STS_MPC_NOT_FOUND);
  ASSERT_EQ(DbGetAllMpcTerm(4, 1), 0);
  // Term 1 has three dofs, 1 3 6, against room for two. The walk still steps on, so the next call
  // returns term 2 with its single dof.
  EXPECT_EQ(DbGetNextMpcTerm(4, 1, 2, 2, &id, &dep, &c, nodes, dofs, &nn, &nd), DB_STS_MPC_TOO_MANY_DOFS);
  EXPECT_EQ(DbGetNextMpcTerm(4, 1, 2, 2, &id, &dep, &c, nodes, dofs, &nn, &nd), 0);
  EXPECT_EQ(DbGetNextMpcTerm(4, 1, 2, 2, &id, &dep, &c, nodes, dofs, &nn, &nd), DB_STS_MPC_END_OF_WALK);
  EXPECT_EQ(DbGetNextMpcTerm(4, 1, 2, 2, &id, &dep, &c, nodes, dofs, &nn, &nd), DB_STS_MPC_WALK_NOT_OPEN);
}

TEST_F(MpcTest, IdsAndExistence) {
  int id = -1;
  // Without MPCs the highest id reads as 0 and the next free one as 1.
  EXPECT_EQ(DbGetNextMpcId(&id), 0);
  EXPECT_EQ(id, 1);
  DbGetMaxMpc(&id);
  EXPECT_EQ(id, 0);
  // Creation out of id order makes the sorted results below meaningful: the lowest id, 4, was
  // neither first nor last.
  for (int m : {12, 4, 30}) makeMpc(m, 1);
  DbGetMinMpcId(&id);
  EXPECT_EQ(id, 4);
  DbGetMaxMpcIdFromTree(&id);
  EXPECT_EQ(id, 30);
  DbGetMaxMpc(&id);
  EXPECT_EQ(id, 30);
  DbGetNextMpcId(&id);
  EXPECT_EQ(id, 31);
  DbGetLastMpcId(&id);
  EXPECT_EQ(id, 30);
  DbGetLatestMpcId(&id);
  EXPECT_EQ(id, 30);
  // The last id is a stored value that can be set freely; it need not be the highest MPC id.
  DbSetLastMpcId(12);
  DbGetLastMpcId(&id);
  EXPECT_EQ(id, 12);

  int ids[3] = {};
  EXPECT_EQ(DbGetAllMpcIds(3, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{4, 12, 30}));
  int two[2] = {};
  // A short buffer is filled with the lowest ids, 4 and 12, and the status reports that more
  // exist.
  EXPECT_EQ(DbGetAllMpcIds(2, two), DB_STS_MPC_TOO_MANY_IDS);
  EXPECT_EQ(std::vector<int>(two, two + 2), (std::vector<int>{4, 12}));

  const int probe[4] = {4, 5, 30, -1};
  // The flags start at 9 so that an answer of 0 is seen to be written; absent and negative ids
  // both give 0.
  int flags[4] = {9, 9, 9, 9};
  EXPECT_EQ(DbFMpcExist(4, probe, flags), 0);
  EXPECT_EQ(std::vector<int>(flags, flags + 4), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_FALSE(DbMpcIdTaken(4));  // an MPC alone does not take an id
}

TEST_F(MpcTest, SharedIdSpaceWithElements) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  int top = 4, elemId = 40, conflict = 0;
  const int nodes[4] = {1, 2, 5, 4};
  // Element 40 is created first, so the MPC made below with the same id is the one that meets a
  // conflict.
  ASSERT_EQ(DbFCreateElems(1, 4, &top, nullptr, nullptr, nodes, 0, &elemId, &conflict), 0);
  {
    dbtest::MessageCapture capture;
    makeMpc(40, 1);  // preferences off: no warning
    EXPECT_EQ(capture.count("conflicts with an element"), 0);
  }
  int id = 0;
  DbGetMaxMpc(&id);
  EXPECT_EQ(id, 40);
  // Id 40 now belongs to an element and an MPC, yet it counts as free while the spaces are
  // separate. The same question after the switch gives true.
  EXPECT_FALSE(DbMpcIdTaken(40));
  EnvPrefSetLogical("elements_mpcs_share_id_space", 1);
  EXPECT_TRUE(DbMpcIdTaken(40));
  {
    dbtest::MessageCapture capture;
    // MPC 41 is made with id sharing on and the warning still off, and no element has that id, so
    // the capture must hold nothing about it.
    ASSERT_EQ(DbCreateMpc(41, 1, 0, 0.0), 0);
    EnvPrefSetLogical("elements_mpcs_warn_if_ids_conflict", 1);
    // Element 42 has to exist before MPC 42 is created, as the warning comes from the later of the
    // two.
    elemId = 42;
    ASSERT_EQ(DbFCreateElems(1, 4, &top, nullptr, nullptr, nodes, 0, &elemId, &conflict), 0);
    ASSERT_EQ(DbCreateMpc(42, 1, 0, 0.0), 0);  // created all the same
    EXPECT_EQ(capture.count("You have created MPC ID 42 which conflicts with an element of the same ID"), 1);
    EXPECT_EQ(capture.count("MPC ID 41"), 0);
  }
  DbGetNextMpcId(&id);
  // The highest id in use is 42, so the next one is 43.
  EXPECT_EQ(id, 43);
  // The last created id 42 is followed by a free id.
  DbGetLatestMpcId(&id);
  EXPECT_EQ(id, 42);
  // Element 43 now takes the id after 42, and with a shared id space the latest id moves on from
  // 42 to 43.
  elemId = 43;
  ASSERT_EQ(DbFCreateElems(1, 4, &top, nullptr, nullptr, nodes, 0, &elemId, &conflict), 0);
  DbGetLatestMpcId(&id);
  EXPECT_EQ(id, 43);
}

// An element created or renumbered onto an MPC's id is warned about only
// with both preferences on, and exists all the same.
TEST_F(MpcTest, ElementsOnMpcIdsWarnUnderBothPreferences) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  ASSERT_EQ(DbCreateMpc(7, 1, 0, 0.0), 0);
  // MPC 7 is the target for a newly created element, MPC 11 for a renumbered one.
  ASSERT_EQ(DbCreateMpc(11, 1, 0, 0.0), 0);
  const std::string text = "You have created element ID %d which conflicts with an MPC of the same ID";
  // Fills the id into the expected message, so the same text serves both ids.
  auto warning = [&](int id) {
    char line[128];
    std::snprintf(line, sizeof line, text.c_str(), id);
    return std::string(line);
  };
  struct Case {
    // `warnings` is the expected number for each of the two conflicts in a round. Only the last
    // case, with both preferences on, expects any.
    int share, warn, warnings;
  } const cases[] = {{0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
  int next = 20;
  for (const Case& c : cases) {
    // The trace shows the preferences as two digits: 1, 10 and 11 for the three cases.
    SCOPED_TRACE(c.share * 10 + c.warn);
    EnvPrefSetLogical("elements_mpcs_share_id_space", c.share);
    EnvPrefSetLogical("elements_mpcs_warn_if_ids_conflict", c.warn);
    // A fresh capture for each round starts the counts from zero.
    dbtest::MessageCapture capture;
    int top = 4, elemId = 7, conflict = 0;
    const int nodes[4] = {1, 2, 5, 4};
    ASSERT_EQ(DbFCreateElems(1, 4, &top, nullptr, nullptr, nodes, 0, &elemId, &conflict), 0);
    EXPECT_EQ(capture.count(warning(7)), c.warnings);
    RecordKey key;
    // The element is first made under an unused id, 20, 21 or 22, so the warning about 11 can come
    // from the renumbering alone.
    ASSERT_EQ(mDbCreateElement(next, &key), 0);
    ASSERT_EQ(mDbRekeyElementId(next, 11), 0);
    EXPECT_EQ(capture.count(warning(11)), c.warnings);
    EXPECT_EQ(mDbFindElement(11, nullptr), 0);
    // Creation and renumbering give one warning each, so the last case expects exactly 2 and the
    // temporary id adds none.
    EXPECT_EQ(capture.count("conflicts with an MPC"), 2 * c.warnings);
    // Both elements go again before the next case.
    ASSERT_EQ(mDbDeleteElementRecord(11), 0);
    // Element 7 was made with nodes, so its node links and group memberships go before its record.
    // Element 11 came from a bare record and needs just the deletion above.
    ASSERT_EQ(mDbDetachElemNodes(7), 0);
    ASSERT_EQ(mDbRemoveElemFromAllGroups(7), 0);
    ASSERT_EQ(mDbDeleteElementRecord(7), 0);
    ++next;
  }
}

TEST_F(MpcTest, TypeMissingFromTable) {
  // Creation accepts a type that does not exist, but reading the MPC back then fails with the same
  // status as for an MPC that was never made.
  ASSERT_EQ(DbCreateMpc(3, 999, 0, 0.0), 0);
  int type, reserved, frame, seq, nsub, nterms, maxPos, maxDofs;
  float constant;
  EXPECT_EQ(DbGetMpc(3, &type, &reserved, &frame, &constant, &seq, &nsub, &nterms, &maxPos, &maxDofs),
            DB_STS_MPC_NOT_FOUND);
  EXPECT_EQ(DbGetMpc(4, &type, &reserved, &frame, &constant, &seq, &nsub, &nterms, &maxPos, &maxDofs),
            DB_STS_MPC_NOT_FOUND);
}

TEST_F(MpcTest, NodeQueries) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  makeMpc(5, 2, 3, 1);  // nodes 3, 1, 4, 2
  makeMpc(6, 1, 3, 9);  // nodes 3, 9
  const int mpcs[3] = {5, 6, 7};
  // The result is a table with a fixed row width, here room for two MPCs of four nodes each.
  int counts[3] = {}, flag = 0, rows[2 * 4] = {};
  EXPECT_EQ(DbCountMpcNodes(2, mpcs, counts, &flag), 0);
  EXPECT_EQ(counts[0], 4);
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(flag, 0);
  // MPC 7 does not exist; besides the status, the flag is raised to 1.
  EXPECT_EQ(DbCountMpcNodes(3, mpcs, counts, &flag), DB_STS_MPC_NOT_FOUND);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(DbGetMpcsNodeIds(2, mpcs, 4, counts, rows), 0);
  // These rows are sorted by node id, in contrast to the term order of the sub-MPC query.
  EXPECT_EQ(std::vector<int>(rows, rows + 4), (std::vector<int>{1, 2, 3, 4}));
  // The second row starts at index 4, the given width, and only its first two places are filled.
  EXPECT_EQ(std::vector<int>(rows + 4, rows + 6), (std::vector<int>{3, 9}));
  EXPECT_EQ(DbGetMpcsNodeIds(1, mpcs, 3, counts, rows), DB_STS_MPC_TOO_MANY_NODE_IDS);

  const int nodes[3] = {3, 5, 77};
  // Node 5 exists but no MPC uses it. That gives a count of 0 and raises the flag, while the
  // status stays 0.
  EXPECT_EQ(DbCountMpcsOfNodes(2, nodes, counts, &flag), 0);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(flag, 1);
  // Node 77 does not exist at all, and this does change the status.
  EXPECT_EQ(DbCountMpcsOfNodes(3, nodes, counts, &flag), DB_STS_NODE_NOT_FOUND);
  int mpcRows[2 * 2] = {};
  EXPECT_EQ(DbGetMpcIdsOfNodes(1, nodes, 2, counts, mpcRows), 0);
  EXPECT_EQ(std::vector<int>(mpcRows, mpcRows + 2), (std::vector<int>{5, 6}));
  EXPECT_EQ(DbGetMpcIdsOfNodes(1, nodes, 1, counts, mpcRows), DB_STS_MPC_TOO_MANY_IDS);
  // Fetching is stricter than counting: the unused node 5, accepted by the count, is answered here
  // as not found.
  EXPECT_EQ(DbGetMpcIdsOfNodes(2, nodes, 2, counts, mpcRows), DB_STS_NODE_NOT_FOUND);

  // Re-keying node 3 moves both MPCs' entries.
  ASSERT_EQ(mDbRekeyMpcNode(3, 30), 0);
  const DbMpcNodeRecord* n = nullptr;
  // The old key must be gone, as well as the new one being present.
  EXPECT_EQ(mDbGetMpcTermNode(5, 1, 1, 3, &n), DB_STS_REL_NO_RECORD);
  ASSERT_EQ(mDbGetMpcTermNode(5, 1, 1, 30, &n), 0);
  EXPECT_EQ(n->node, 30);
  ASSERT_EQ(mDbInitNodeMpcIter(30), 0);
  int seen = 0;
  while (mDbNextNodeMpc(&n) == 0) ++seen;
  // One entry comes from MPC 5 and one from MPC 6, since both had node 3 in their independent
  // term.
  EXPECT_EQ(seen, 2);
}

TEST_F(MpcTest, GroupMembership) {
  makeMpc(5, 1);
  makeMpc(6, 1);
  EXPECT_EQ(DbAddMpcToGroup(5, 2), 0);
  EXPECT_EQ(DbAddMpcToGroup(6, 2), 0);
  EXPECT_EQ(DbAddMpcToGroup(6, 3), 0);
  // A second membership of the same pair is refused, so the count below is 2 and not 3.
  EXPECT_EQ(DbAddMpcToGroup(5, 2), DB_STS_REL_DUPLICATE);
  EXPECT_EQ(DbAddMpcToGroup(5, 99), DB_STS_GROUP_NOT_FOUND);
  EXPECT_EQ(DbAddMpcToGroup(8, 2), DB_STS_MPC_NOT_FOUND);

  int count = 0;
  EXPECT_EQ(DbCountMpcsInGroup(2, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DbCountMpcsInGroup(99, &count), DB_STS_GROUP_NOT_FOUND);
  int ids[2] = {};
  EXPECT_EQ(DbGetGroupMpcIds(2, 2, ids), 0);
  EXPECT_EQ(ids[1], 6);
  // The group has two MPCs and the buffer room for one.
  EXPECT_EQ(DbGetGroupMpcIds(1, 2, ids), DB_STS_MPC_TOO_MANY_GROUP_MPCS);

  // The ids are passed in falling order to show that the results follow the request: counts[0]
  // belongs to MPC 6, which is in groups 2 and 3.
  const int mpcs[2] = {6, 5};
  int counts[2] = {}, flag = 0, rows[4] = {};
  EXPECT_EQ(DbCountGroupsOfMpcs(2, mpcs, counts, &flag), 0);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(DbGetGroupsOfMpcs(2, mpcs, 2, counts, rows), 0);
  EXPECT_EQ(std::vector<int>(rows, rows + 2), (std::vector<int>{2, 3}));
  // With a row width of 2, the groups of MPC 5 begin at index 2.
  EXPECT_EQ(rows[2], 2);
  EXPECT_EQ(DbGetGroupsOfMpcs(1, mpcs, 1, counts, rows), DB_STS_MPC_TOO_MANY_GROUPS);

  // Hidden MPCs stay members; the merged walk still yields them in order.
  ASSERT_EQ(mDbSetMpcVisible(5, 0), 0);
  int visible = 1;
  ASSERT_EQ(mDbGetMpcVisible(5, &visible), 0);
  EXPECT_EQ(visible, 0);
  // The key is group first, then MPC, in both indexes.
  const int32_t member[2] = {2, 5};
  // Hiding moves the membership from the visible index to the hidden one, so exactly one of the
  // two finds it.
  EXPECT_EQ(bTreeFetch(&dbRel(DB_REL_MPC)->index[DB_MPC_IX_HIDDEN_GROUP_MPC], member, nullptr), 0);
  EXPECT_NE(bTreeFetch(&dbRel(DB_REL_MPC)->index[DB_MPC_IX_GROUP_MPC], member, nullptr), 0);
  EXPECT_EQ(groupMpcs(2), (std::vector<int>{5, 6}));
  EXPECT_EQ(groupMpcs(3), (std::vector<int>{6}));
  EXPECT_EQ(groupMpcs(1), std::vector<int>{});

  int m = 0, g = 0;
  std::vector<std::pair<int, int>> pairs;
  // The first call both opens the walk and delivers a pair, so the loop tests the status before
  // using m and g.
  for (int st = mDbFirstMpcGroupPair(&m, &g); st == 0; st = mDbNextMpcGroupPair(&m, &g)) pairs.push_back({m, g});
  // Pairs are ordered by MPC and then by group, and the hidden MPC 5 is among them.
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{5, 2}, {6, 2}, {6, 3}}));

  ASSERT_EQ(mDbRemoveMpcFromAllGroups(6), 0);
  EXPECT_EQ(groupMpcs(2), (std::vector<int>{5}));
  // MPC 6 still exists but is in no group, which this query reports as not found, with the flag
  // raised.
  EXPECT_EQ(DbCountGroupsOfMpcs(1, mpcs, counts, &flag), DB_STS_MPC_NOT_FOUND);
  EXPECT_EQ(flag, 1);
  // Removal must work on a hidden member too; MPC 5 has been hidden since the check above.
  ASSERT_EQ(mDbRemoveMpcFromGroup(5, 2), 0);
  EXPECT_EQ(groupMpcs(2), std::vector<int>{});
}

TEST_F(MpcTest, Validation) {
  makeMpc(5, 1);  // type 1: no dof check
  addMpcType(20, 1, 0);
  makeMpc(6, 1, 3, 1, 20);  // dofs 1 3 6 and 2
  int valid = -1;
  // No default analysis code in the control record.
  EXPECT_EQ(DbValidateMpc(5, &valid), DB_STS_MPC_NO_DEFAULT_ANALYSIS);
  // A missing MPC is simply not valid: the answer is 0 with status 0, even before a default
  // analysis code is set.
  EXPECT_EQ(DbValidateMpc(77, &valid), 0);
  EXPECT_EQ(valid, 0);

  // Besides the entry for type 20 this sets the default analysis code, so MPC 5 can now be judged
  // as well.
  addValidEntry(20, {4, 5});
  EXPECT_EQ(DbValidateMpc(5, &valid), 0);
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(DbValidateMpc(6, &valid), 0);
  EXPECT_EQ(valid, 0);  // none of 1 2 3 6 is in 4 5

  addMpcType(21, 0, 1);
  addValidEntry(21, {5, 6});
  // Type 21 has the other flag set. The MPC has the dofs 1 3 6 and 2, and the entry allows 5 and
  // 6.
  makeMpc(7, 1, 3, 1, 21);
  EXPECT_EQ(DbValidateMpc(7, &valid), 0);
  EXPECT_EQ(valid, 1);   // 6 matches
  addMpcType(22, 1, 1);  // needs checking, no entry
  makeMpc(8, 1, 3, 1, 22);
  EXPECT_EQ(DbValidateMpc(8, &valid), 0);
  EXPECT_EQ(valid, 0);

  int count = 0, ids[4];
  EXPECT_EQ(DbGetValidMpcIds(4, &count, ids), 0);
  // The valid and invalid lists split the four MPCs between them: 5 and 7 against 6 and 8.
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{5, 7}));
  EXPECT_EQ(DbGetInvalidMpcIds(4, &count, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{6, 8}));
  // Two MPCs fall in each list, so room for one overflows either call.
  EXPECT_EQ(DbGetInvalidMpcIds(1, &count, ids), DB_STS_MPC_TOO_MANY_INVALID);
  EXPECT_EQ(DbGetValidMpcIds(1, &count, ids), DB_STS_MPC_TOO_MANY_VALID);
  // Group 3 gets one invalid and one valid MPC, and the group queries must leave out 5 and 8,
  // which are not members.
  ASSERT_EQ(DbAddMpcToGroup(6, 3), 0);
  ASSERT_EQ(DbAddMpcToGroup(7, 3), 0);
  EXPECT_EQ(DbGetValidGroupMpcIds(3, 4, &count, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{7}));
  EXPECT_EQ(DbGetInvalidGroupMpcIds(3, 4, &count, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{6}));
  EXPECT_EQ(DbGetValidGroupMpcIds(99, 4, &count, ids), DB_STS_GROUP_NOT_FOUND);
}

TEST_F(MpcTest, SurvivesCloseAndReopen) {
  makeMpc(5, 2);
  makeMpc(9, 1);
  ASSERT_EQ(DbAddMpcToGroup(9, 2), 0);
  // The hidden state is set before closing, so the checks below cover both the membership and its
  // visibility after reopening.
  ASSERT_EQ(mDbSetMpcVisible(9, 0), 0);
  reopen();
  int count = 0;
  DbCountMpcs(&count);
  EXPECT_EQ(count, 2);
  int type, reserved, frame, seq, nsub, nterms, maxPos, maxDofs;
  float constant;
  ASSERT_EQ(DbGetMpc(5, &type, &reserved, &frame, &constant, &seq, &nsub, &nterms, &maxPos, &maxDofs), 0);
  EXPECT_EQ(nsub, 2);
  EXPECT_FLOAT_EQ(constant, 2.5f);
  std::vector<Term> t = readTerms(5, 2);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].dofs, (std::vector<int>{1, 3, 6}));
  EXPECT_EQ(t[1].nodes, (std::vector<int>{2}));
  // The hidden MPC 9 is still listed as a member after reopening.
  EXPECT_EQ(groupMpcs(2), (std::vector<int>{9}));
  int visible = 1;
  ASSERT_EQ(mDbGetMpcVisible(9, &visible), 0);
  EXPECT_EQ(visible, 0);
  int id = 0;
  DbGetLastMpcId(&id);
  // The last created id survives as well.
  EXPECT_EQ(id, 9);
  // New sub-MPCs and terms continue the numbering.
  int sub = 0;
  ASSERT_EQ(DbCreateSubMpc(5, &sub), 0);
  EXPECT_EQ(sub, 3);
}

TEST_F(MpcTest, DeletionAndRelationWalks) {
  makeMpc(5, 2);
  makeMpc(6, 1);
  // MPC 5 has 2 sub-MPCs of 2 terms, so 4 terms, and MPC 6 has 2.
  const int termsBefore = dbRel(DB_REL_MPC_TERM)->recordCount;
  // This walk covers the terms of all sub-MPCs of one MPC, unlike the public one, which is opened
  // for a single sub-MPC.
  ASSERT_EQ(mDbInitMpcTermsIter(5), 0);
  const DbMpcTermRecord* t = nullptr;
  int n = 0;
  while (mDbNextMpcTerms(&t) == 0) {
    EXPECT_EQ(t->mpc, 5);
    ++n;
  }
  EXPECT_EQ(n, 4);
  ASSERT_EQ(mDbInitSubMpcNodeIter(5, 2), 0);
  const DbMpcNodeRecord* node = nullptr;
  std::vector<int> nodes;
  while (mDbNextSubMpcNode(&node) == 0) nodes.push_back(node->node);
  // Sub-MPC 2 yields its independent node 4 before its dependent node 2.
  EXPECT_EQ(nodes, (std::vector<int>{4, 2}));

  // The parts of an MPC are deleted by separate calls for terms, node entries and sub-MPCs; none
  // of them removes the MPC record, as the last walk shows.
  ASSERT_EQ(mDbDeleteMpcTerms(5), 0);
  ASSERT_EQ(mDbDeleteMpcNodes(5), 0);
  ASSERT_EQ(mDbDeleteSubMpcs(5), 0);
  EXPECT_EQ(dbRel(DB_REL_MPC_TERM)->recordCount, termsBefore - 4);
  // What remains belongs to MPC 6: two node entries and one sub-MPC.
  EXPECT_EQ(dbRel(DB_REL_MPC_TERM_NODE)->recordCount, 2);
  EXPECT_EQ(dbRel(DB_REL_SUB_MPC)->recordCount, 1);
  ASSERT_EQ(mDbInitAllMpcTermIter(), 0);
  n = 0;
  while (mDbNextAllMpcTerm(&t) == 0) {
    EXPECT_EQ(t->mpc, 6);
    ++n;
  }
  EXPECT_EQ(n, 2);
  // Deleting records gives space back, so the store's free space is checked after it.
  EXPECT_TRUE(imdbtest::freeSpaceConsistent());
  ASSERT_EQ(mDbFindMpcForWrite(), 0);
  DbMpcRecord* m = nullptr;
  std::vector<int> all;
  while (mDbNextMpc(&m) == 0) all.push_back(m->id);
  EXPECT_EQ(all, (std::vector<int>{5, 6}));
}

}  // namespace
