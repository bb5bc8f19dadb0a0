// Node equivalencing of LBCs with the services of the loads evaluation
// installed: the display type of the LBC's variables picks the displacement
// option, and the region flags of the node pairs come from the LBC's own
// node entities.
#include "loadsbcs/main/LbcDbHooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcdelete.h"
#include "db/fa/lbc/lbcequiv.h"
#include "db/util/dbhooks.h"
#include "loadsbcs/graphics/LbcGroupDisplay.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/saved_layer_hooks.h"

namespace {

// Field merges the equivalencing asked for.
struct HkMerge {
  int field, lbc, option;
  std::vector<int> inRegion;
};
std::vector<HkMerge> hkMerges;

int hkRecordMerge(int field, int lbc, int pairs, const int*, const int*, const int* inRegion, int option) {
  hkMerges.push_back({field, lbc, option, std::vector<int>(inRegion, inRegion + 2 * pairs)});
  return 0;
}

constexpr int kHkTypeDisplacement = 6;
constexpr int kHkTypeEnforced = 30;  // displacement by its variable definition

class LbcDbHooksTest : public lbctest::LbcDbTest {
 protected:
  // The hook tables as the test found them.
  dbtest::SavedLayerHooks layerHooks_;
  void SetUp() override {
    LbcDbTest::SetUp();
    hkMerges.clear();
    LbcRegisterDbHooks();
    DbLbcEquivHooks record{};
    record.mergeFieldValues = hkRecordMerge;
    DbSetLbcEquivHooks(record);
    addType(kHkTypeDisplacement, "Displacement", {1});
    addType(kHkTypeEnforced, "Enforced Motion", {1});
    // Force: vector without null components; Enforced Motion: vector whose
    // components may be absent, as displacements are.
    variable(lbctest::kTypeForce, 0);
    variable(kHkTypeDisplacement, 1);
    variable(kHkTypeEnforced, 1);
    KdbRef<Field> field;
    ASSERT_TRUE(Field::lookup(field, 5).isOk());
    field->set_fieldDefnType(3);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
  }
  void TearDown() override {
    DbResetLbcEquivHooks();
    layerHooks_.restore();
    LbcDbTest::TearDown();
  }
  static void variable(int typeId, int nullVectorFlag) {
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::lookup(type, typeId).isOk());
    KdbRef<LbcVariable> v;
    ASSERT_TRUE(LbcVariable::insert(v, type, std::int16_t{1}, std::int32_t{0}, std::int16_t{1}).isOk());
    v->set_databoxLabel("Translations");
    v->set_scalarOrVector(std::int16_t{1});
    v->set_nullVectorFlag(static_cast<std::int16_t>(nullVectorFlag));
  }
  // An LBC of the type on the nodes with one vector row using field 5.
  static int nodeLbc(const char* name, int type, std::vector<int> nodes) {
    const int lbc = makeLbc(name, type);
    std::vector<int> kinds(nodes.size(), 123), subs(nodes.size(), 0);
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(nodes.size()), kinds.data(), nodes.data(), subs.data()),
        0);
    const float reals[3] = {1, 2, 3};
    const int fields[3] = {5, 0, 0}, z[3] = {0, 0, 0};
    EXPECT_EQ(DbCreateLbcInputData(lbc, 1, 5, 1, 0, 0, 0, "", reals, fields, z, z, 0), 0);
    return lbc;
  }
  static DbEquivLbcOptions attrs(int displacement, int vector) {
    DbEquivLbcOptions o;
    o.quiet = 1;
    o.attributes = 1;
    o.displacementOption = displacement;
    o.vectorOption = vector;
    o.scalarOption = 2;
    return o;
  }
  static int run(int pairs, const int* oldIds, const int* newIds, const DbEquivLbcOptions& options, std::string* out) {
    testing::internal::CaptureStdout();
    const int st = DbEquivLbcNodeAttrAndVals(pairs, oldIds, newIds, options);
    *out = testing::internal::GetCapturedStdout();
    return st;
  }
};

TEST_F(LbcDbHooksTest, DisplacementConditionsTakeTheDisplacementOption) {
  struct Case {
    int type;
    int displacementOption, vectorOption;
    int status;
    const char* message;
  };
  const char* const displacement = "DbEquivLbcNodeAttrAndVals: Invalid Dff equiv option for displacement BC\n";
  const char* const vector = "DbEquivLbcNodeAttrAndVals: Invalid Dff equiv option for vector-type lbcs\n";
  const Case cases[] = {
      {kHkTypeDisplacement, 3, 2, 1, displacement},  // displacement by its type
      {kHkTypeEnforced, 3, 2, 1, displacement},      // by its variable's null components
      {kHkTypeEnforced, 2, 3, 0, ""},                // the vector option does not apply
      {lbctest::kTypeForce, 3, 2, 0, ""},            // a force takes the vector option
      {lbctest::kTypeForce, 2, 3, 1, vector},
  };
  const int oldIds[1] = {1}, newIds[1] = {2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const int lbc = nodeLbc("one", c.type, {1});
    hkMerges.clear();
    std::string out;
    EXPECT_EQ(run(1, oldIds, newIds, attrs(c.displacementOption, c.vectorOption), &out), c.status);
    EXPECT_EQ(out, c.message);
    EXPECT_EQ(hkMerges.size(), c.status == 0 ? 1u : 0u);
    ASSERT_EQ(DbDeleteLbc(lbc), 0);
  }
}

TEST_F(LbcDbHooksTest, EquivalencingOntoANodeOfAnotherLbc) {
  // Node 4 goes onto node 6: 4 lies in "left", 6 in "right"; pair (8, 9)
  // touches neither.
  const int left = nodeLbc("left", lbctest::kTypeForce, {4, 1});
  const int right = nodeLbc("right", lbctest::kTypeForce, {6});
  const int oldIds[2] = {4, 8}, newIds[2] = {6, 9};
  std::string out;
  ASSERT_EQ(run(2, oldIds, newIds, attrs(2, 4), &out), 0);
  EXPECT_EQ(out, "");
  // The field is merged once, over the regions of the first LBC that uses it:
  // flags of the old nodes 4, 8, then of the new nodes 6, 9.
  ASSERT_EQ(hkMerges.size(), 1u);
  EXPECT_EQ(hkMerges[0].field, 5);
  EXPECT_EQ(hkMerges[0].lbc, left);
  EXPECT_EQ(hkMerges[0].option, 4);
  EXPECT_EQ(hkMerges[0].inRegion, (std::vector<int>{1, 0, 0, 0}));
  (void)right;
}

}  // namespace

TEST_F(LbcDbHooksTest, DeletingALoadTypeRebuildsTheGroupMarkersThroughTheGroupDisplay) {
  EXPECT_EQ(dbLbcEvalHooks().rebuildGroupMarkers, &LbcGm);
  // A type with one load: the load goes, and the rebuild (no group is
  // posted) succeeds.
  (void)nodeLbc("Held", kHkTypeDisplacement, {1, 2});
  EXPECT_EQ(DbDeleteLbcDefn(kHkTypeDisplacement), -1);
}
