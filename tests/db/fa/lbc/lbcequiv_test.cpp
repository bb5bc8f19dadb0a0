// Node equivalencing as the LBCs see it: options per row kind, the merge of
// FE-defined fields and the marks of the pairs that touch LBC regions.
#include "db/fa/lbc/lbcequiv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

// What the evaluation layer's services were asked.
struct EquivSeen {
  // The value equivDisplayType hands out. A test sets it to 1 to have the displacement option
  // checked; with 0 that option is not looked at, so even an option of 9 passes.
  int displayType = 0;
  int mergeStatus = 0;
  // mergedFields and mergedOptions grow by one entry per merged field, so they show order and
  // repeats. inRegion and marks are overwritten and hold the flags of the last call.
  std::vector<int> mergedFields, mergedOptions, inRegion, marks;
  int nodeStateCalls = 0;
};
// Global because the hooks are plain functions without a context argument. SetUp replaces it, so
// no test sees the records of the one before.
EquivSeen equivSeen;

int equivDisplayType(int, int, int, int* type) {
  *type = equivSeen.displayType;
  return 0;
}
// The flags come as one array of two blocks, all old nodes and then all new nodes, hence 2 * pairs
// entries. The returned status is what a test uses to play a refused merge.
int equivMergeField(int field, int, int pairs, const int*, const int*, const int* inRegion, int option) {
  equivSeen.mergedFields.push_back(field);
  equivSeen.mergedOptions.push_back(option);
  equivSeen.inRegion.assign(inRegion, inRegion + 2 * pairs);
  return equivSeen.mergeStatus;
}
// Takes two marks per pair, and here they are interleaved as (first, second), unlike the blocks of
// the field merge.
int equivMergeNodeStates(int pairs, const int*, const int*, const int* marks) {
  ++equivSeen.nodeStateCalls;
  equivSeen.marks.assign(marks, marks + 2 * pairs);
  return 0;
}

class LbcEquivTest : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    equivSeen = EquivSeen{};
    // The hooks are process-wide, so TearDown has to put the defaults back before the next fixture
    // runs.
    DbSetLbcEquivHooks(DbLbcEquivHooks{equivDisplayType, nullptr, equivMergeField, equivMergeNodeStates});
    for (int id : {5, 12}) {
      KdbRef<Field> field;
      ASSERT_TRUE(Field::lookup(field, id).isOk());
      field->set_fieldDefnType(id == 5 ? 3 : 1);  // field 5 is defined by FE values
    }
  }
  // The hooks go first, so the base class tears down without the stubs in place.
  void TearDown() override {
    DbResetLbcEquivHooks();
    LbcDbTest::TearDown();
  }
  // An LBC on the nodes with one input row (scalar or vector) using the fields.
  static int nodeLbc(const char* name, std::vector<int> nodes, int scalarOrVector, std::vector<int> fields) {
    const int lbc = makeLbc(name);
    std::vector<int> kinds(nodes.size(), 123), subs(nodes.size(), 0);
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(nodes.size()), kinds.data(), nodes.data(), subs.data()),
        0);
    const float reals[3] = {1, 2, 3};
    const int z[3] = {0, 0, 0};
    // The row takes three field ids, so a shorter list is padded with 0, which means no field. The
    // vector is passed by value and the caller's list stays as it was.
    fields.resize(3, 0);
    EXPECT_EQ(DbCreateLbcInputData(lbc, 1, 5, scalarOrVector, 0, 0, 0, "", reals, fields.data(), z, z, 0), 0);
    return lbc;
  }
  static int run(const DbEquivLbcOptions& options, std::string* out = nullptr) {
    // All calls use the pairs (5, 6), (7, 3) and (8, 9). The tests choose LBC nodes from these ids
    // to decide which side of which pair is touched.
    const int oldIds[3] = {5, 7, 8}, newIds[3] = {6, 3, 9};
    testing::internal::CaptureStdout();
    const int st = DbEquivLbcNodeAttrAndVals(3, oldIds, newIds, options);
    const std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return st;
  }
  // Switches on the attribute pass only; mode keeps its default, so the node-state merge is not
  // requested.
  static DbEquivLbcOptions attrs(int displacement, int vector, int scalar) {
    DbEquivLbcOptions o;
    o.quiet = 1;
    o.attributes = 1;
    o.displacementOption = displacement;
    o.vectorOption = vector;
    o.scalarOption = scalar;
    return o;
  }
};

TEST_F(LbcEquivTest, NothingToDoWithoutLbcsOrWithoutWork) {
  EXPECT_EQ(run(DbEquivLbcOptions{}), 0);
  EXPECT_EQ(equivSeen.nodeStateCalls, 0);
  DbEquivLbcOptions nodeStates;
  nodeStates.mode = 1;
  EXPECT_EQ(run(nodeStates), 0);
  EXPECT_EQ(equivSeen.nodeStateCalls, 1) << "the node-state merge runs without LBCs";
  // Three pairs give six marks, all 0 because no LBC region holds any of the nodes.
  EXPECT_EQ(equivSeen.marks, std::vector<int>(6, 0));
}

TEST_F(LbcEquivTest, InvalidOptionsEndTheCallWithTheirMessage) {
  nodeLbc("scalar", {5}, 0, {5});
  nodeLbc("vector", {5}, 1, {5});
  struct Case {
    int displayType;
    DbEquivLbcOptions options;
    const char* message;
  };
  // Each case has one bad option and 2 for the others, so the message can come from that option
  // alone. Both LBCs exist, so the scalar and the vector check each have a row to reach.
  const Case cases[] = {
      {1, attrs(3, 2, 2), "DbEquivLbcNodeAttrAndVals: Invalid Dff equiv option for displacement BC\n"},
      {0, attrs(2, 5, 2), "DbEquivLbcNodeAttrAndVals: Invalid Dff equiv option for vector-type lbcs\n"},
      {0, attrs(2, 2, 5), "DbEquivLbcNodeAttrAndVals: Invalid Dff equiv option for scalar-type lbcs\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    equivSeen.displayType = c.displayType;
    std::string out;
    EXPECT_EQ(run(c.options, &out), 1);
    EXPECT_EQ(out, c.message);
  }
  // Options 0 and 1 skip the rows; scalar option 3 is valid.
  equivSeen.displayType = 0;
  // The failing calls may have merged a row before they stopped, so the record is emptied to leave
  // just the options of the next call.
  equivSeen.mergedOptions.clear();
  std::string out;
  EXPECT_EQ(run(attrs(9, 1, 3), &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(equivSeen.mergedOptions, std::vector<int>{3});
}

TEST_F(LbcEquivTest, FeDefinedFieldsMergeOnceWithTheRegionFlags) {
  // Node 7 (old) and node 3 (new) lie in the regions of the first LBC.
  nodeLbc("first", {3, 7}, 0, {5, 5, 12});
  nodeLbc("second", {8}, 0, {5});
  // Node 8 is in the region of the second LBC, yet its flag below is 0: field 5 is merged while
  // the first LBC is handled, and the flags are those of that LBC's regions.
  EXPECT_EQ(run(attrs(2, 2, 4)), 0);
  EXPECT_EQ(equivSeen.mergedFields, std::vector<int>{5}) << "field 12 is not FE-defined; field 5 merges once";
  EXPECT_EQ(equivSeen.mergedOptions, std::vector<int>{4});
  // Flags of the old nodes 5, 7, 8, then of the new nodes 6, 3, 9.
  EXPECT_EQ(equivSeen.inRegion, (std::vector<int>{0, 1, 0, 0, 1, 0}));
}

TEST_F(LbcEquivTest, RefusedMergeSwitchesTheAttributePassOff) {
  KdbRef<Field> other;
  ASSERT_TRUE(Field::insert(other, 14).isOk());
  other->set_name("field14");
  other->set_fieldDefnType(3);
  nodeLbc("first", {3}, 0, {5});
  nodeLbc("second", {3}, 0, {14});
  // Any later merge would still be recorded, so a list holding field 5 alone proves that field 14
  // of the second LBC was never tried. The call itself still returns 0.
  equivSeen.mergeStatus = 13000095;
  EXPECT_EQ(run(attrs(2, 2, 2)), 0);
  EXPECT_EQ(equivSeen.mergedFields, std::vector<int>{5});
}

TEST_F(LbcEquivTest, NodeStatePassMarksPairsTouchingLbcRegions) {
  nodeLbc("a", {3, 5}, 0, {});
  nodeLbc("b", {9, 40}, 0, {});
  DbEquivLbcOptions o;
  o.mode = 1;
  o.quiet = 1;
  // Node 5 marks the first side of pair one, node 3 the second side of pair two, and node 9 of the
  // other LBC the second side of pair three. Node 40 belongs to no pair and has no effect.
  EXPECT_EQ(run(o), 0);
  EXPECT_EQ(equivSeen.nodeStateCalls, 1);
  // Pairs (5, 6), (7, 3), (8, 9).
  EXPECT_EQ(equivSeen.marks, (std::vector<int>{1, 0, 0, 1, 0, 1}));
}

TEST_F(LbcEquivTest, NodeEquivalencingMergesTheLbcsOfTheNodes) {
  int ids[] = {5, 6, 7}, frames[] = {0, 0, 0}, dup = 0;
  // Nodes 5 and 6 lie on the same point and node 7 one unit along x.
  const double xyz[] = {0, 0, 0, 0, 0, 0, 1, 0, 0};
  ASSERT_EQ(DbCreateNodes(3, frames, frames, xyz, 0, ids, &dup), 0);
  const int lbc = nodeLbc("pin", {6}, 0, {});
  // Without the LBC merge nothing reaches the LBC layer's node-state merge.
  const int removed2[] = {7}, retained2[] = {5};
  ASSERT_EQ(DbFEquivNodes2(1, removed2, retained2), 0);
  EXPECT_EQ(equivSeen.nodeStateCalls, 0);
  ASSERT_EQ(DbFEquivNodesOpt(0, removed2, retained2, 1), 0);
  EXPECT_EQ(equivSeen.nodeStateCalls, 0);
  // Node 6 of the LBC's region merges onto node 5: the pair (retained 5,
  // removed 6) is marked on its removed side, and the region holds node 5.
  const int removed[] = {6}, retained[] = {5};
  testing::internal::CaptureStdout();
  ASSERT_EQ(DbFEquivNodes(1, removed, retained), 0);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(equivSeen.nodeStateCalls, 1);
  EXPECT_EQ(equivSeen.marks, (std::vector<int>{0, 1}));
  // Room for two entities, so a region that wrongly kept both nodes would show as a count of 2
  // instead of overrunning the arrays.
  int count = 0, types[2] = {}, entities[2] = {}, subs[2] = {};
  ASSERT_EQ(DbGetBulkLbcAppRegion(lbc, 1, &count, types, entities, subs, nullptr, nullptr), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(types[0], 123);
  EXPECT_EQ(entities[0], 5);
}

}  // namespace
