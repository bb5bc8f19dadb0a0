// The resolved loads and boundary conditions of a small model worked by
// hand, and the ordering of loads/BCs by their parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "db/fa/field/dbfieldeval.h"
#include "db/fa/lbc/lbctype.h"
#include "fields/eval/fldeval.h"
#include "interlib/dbi/model/dbigetresolvedlbcstable.h"
#include "interlib/dbi/model/dbimodelref.h"
#include "loadsbcs/graphics/LbcDisplayCache.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnLbcRegions.h"
#include "tests/loadsbcs/graphics/lbcdisplaytest.h"
#include "utilities/memory/mem.h"

namespace {

class DbiResolvedTableTest : public lbcdisplaytest::LbcDisplayDb {
 protected:
  void SetUp() override {
    LbcDisplayDb::SetUp();
    previous_ = DbFieldSetGeneralEvaluator(nullptr);
    FldInstallEvaluator();
    LbcRegisterRegionSource();
    ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
    // Forces of one variable on one node are summed.
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeForce).isOk());
    for (std::int16_t id : {1, 2}) {
      KdbRef<LbcVariable> v;
      ASSERT_TRUE(LbcVariable::lookup(v, type, std::int16_t{1}, std::int32_t{0}, id).isOk());
      v->set_resolveConflict(1);
    }
  }
  void TearDown() override {
    LbcDisplayCacheFree();
    RegnResetAllEvaluators();
    RegnSetLbcRegionsFactory(nullptr);
    DbFieldSetGeneralEvaluator(previous_);
    LbcDisplayDb::TearDown();
  }
  // A force with variable 1 (x, 0, 0) and variable 2 (s) on the nodes.
  int force(const char* name, float x, float s, std::vector<int> nodes, int type = lbctest::kTypeForce) {
    const int lbc = makeLbc(name, type);
    row(lbc, 1, 1, {x, 0, 0}, 1);
    row(lbc, 2, 0, {s, 0, 0}, 1);
    onNodes(lbc, nodes);
    return lbc;
  }
  DbFieldGeneralEvaluator previous_ = nullptr;
};

// a: node 4 and 5; b: node 4 (variables 1 and 2 each). At node 4 both variables are summed over a and
// b (verdict 2) and make entries; node 5 has a alone (verdict 1) and makes
// none. Each entry counts the two variables of its run.
TEST_F(DbiResolvedTableTest, EntriesAndVariableCountsOfASmallModel) {
  const int a = force("a", 1, 10, {4, 5});
  const int b = force("b", 2, 20, {4});
  const int ids[2] = {a, b};
  const int priorities[2] = {0, 0};
  const float scales[2] = {1.0f, 1.0f};
  int count = -1;
  DbiResolvedLbc* table = nullptr;
  ASSERT_EQ(DbiGetResolvedLbcsTable(3, 1.0f, 2, ids, priorities, nullptr, scales, nullptr, 0, &count, &table), 0);
  ASSERT_EQ(count, 2);
  ASSERT_NE(table, nullptr);
  std::vector<int> variables;
  for (int i = 0; i < count; ++i) {
    const DbiResolvedLbc& e = table[i];
    EXPECT_EQ(e.markerType, lbctest::kTypeForce);
    EXPECT_EQ(e.key1, 123);
    EXPECT_EQ(e.key2, 4);
    EXPECT_EQ(e.count, 2);
    EXPECT_EQ(e.variables, 2);
    EXPECT_EQ(e.word12, 0);  // a node's location id
    variables.push_back(e.variableId);
    EXPECT_FLOAT_EQ(e.value[0], e.variableId == 1 ? 3.0f : 30.0f);
  }
  std::sort(variables.begin(), variables.end());
  EXPECT_EQ(variables, (std::vector<int>{1, 2}));
  MEM_FREE(17, table);
}

TEST_F(DbiResolvedTableTest, NoEligibleRecordLeavesTheOutputsAlone) {
  const int a = force("a", 1, 10, {4, 5});
  int count = -7;
  DbiResolvedLbc* table = nullptr;
  const float scale = 1.0f;
  ASSERT_EQ(DbiGetResolvedLbcsTable(3, 1.0f, 1, &a, nullptr, nullptr, &scale, nullptr, 0, &count, &table), 0);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(table, nullptr);
}

// The by-reference entry on the small model above: the same entries, the
// scale factors taken as the array of one per load/BC.
TEST_F(DbiResolvedTableTest, ByReferenceEntryGivesTheSameTable) {
  const int a = force("a", 1, 10, {4, 5});
  const int b = force("b", 2, 20, {4});
  const int ids[2] = {a, b};
  const int priorities[2] = {0, 0};
  const float scales[2] = {1.0f, 2.0f};
  const int mode = 3, n = 2, d = 0;
  const float scale = 1.0f;
  int count = -1;
  DbiResolvedLbc* table = nullptr;
  ASSERT_EQ(
      DBI_GET_RESOLVED_LBCS_TABLE(&mode, &scale, &n, ids, priorities, nullptr, scales, nullptr, &d, &count, &table), 0);
  ASSERT_EQ(count, 2);
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < count; ++i) {
    const DbiResolvedLbc& e = table[i];
    EXPECT_EQ(e.key2, 4);
    // 1 x a + 2 x b at node 4.
    EXPECT_FLOAT_EQ(e.value[0], e.variableId == 1 ? 5.0f : 50.0f) << e.variableId;
  }
  MEM_FREE(17, table);
}

// Types 8, 7, 7 with priorities: groups by type, priority 0 first, then from
// the largest priority down.
TEST_F(DbiResolvedTableTest, OrderGroupsByParametersAndPriority) {
  const int p = makeLbc("p", lbctest::kTypePressure, 2);
  const int f1 = makeLbc("f1");
  const int f2 = makeLbc("f2");
  const int f3 = makeLbc("f3");
  const int ids[4] = {p, f1, f2, f3};
  const int priorities[4] = {0, 1, 0, 2};
  const int attributes[4] = {9, 8, 7, 6};
  int n = 4;
  std::vector<int> types(4), categories(4), dims(12), frames(4), dynamic(4), sizes(4), outIds(4), outPri(4), outAttr(4),
      places(4), groupOf(4);
  int groups = 0;
  ASSERT_EQ(LBC_ORDER_LBCS2(&n, ids, priorities, attributes, types.data(), categories.data(), dims.data(),
                            frames.data(), dynamic.data(), &groups, sizes.data(), outIds.data(), outPri.data(),
                            outAttr.data(), places.data(), groupOf.data()),
            0);
  ASSERT_EQ(groups, 2);
  EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + 2), (std::vector<int>{3, 1}));
  EXPECT_EQ(outIds, (std::vector<int>{f2, f3, f1, p}));
  EXPECT_EQ(outPri, (std::vector<int>{0, 2, 1, 0}));
  EXPECT_EQ(outAttr, (std::vector<int>{7, 6, 8, 9}));
  EXPECT_EQ(places, (std::vector<int>{2, 3, 1, 0}));
  std::vector<int> outIds3(4), outPri3(4), places3(4);
  ASSERT_EQ(
      LBC_ORDER_LBCS(&n, ids, priorities, types.data(), categories.data(), dims.data(), frames.data(), dynamic.data(),
                     &groups, sizes.data(), outIds3.data(), outPri3.data(), places3.data(), groupOf.data()),
      0);
  EXPECT_EQ(outIds3, outIds);
  EXPECT_EQ(places3, places);
  const int missing = 999;
  int one = 1;
  EXPECT_EQ(LBC_ORDER_LBCS(&one, &missing, priorities, types.data(), categories.data(), dims.data(), frames.data(),
                           dynamic.data(), &groups, sizes.data(), outIds3.data(), outPri3.data(), places3.data(),
                           groupOf.data()),
            -1);
}

// The by-value entries take the count by value and order as the drivers do.
TEST_F(DbiResolvedTableTest, ByValueTableEntriesOrderAsTheDrivers) {
  const int p = makeLbc("p", lbctest::kTypePressure, 2);
  const int f1 = makeLbc("f1");
  const int f2 = makeLbc("f2");
  const int ids[3] = {f1, p, f2};
  const int priorities[3] = {0, 0, 5};
  const int attributes[3] = {1, 2, 3};
  std::vector<int> types(3), categories(3), dims(9), frames(3), dynamic(3), sizes(3), outIds(3), outPri(3), outAttr(3),
      places(3), groupOf(3);
  int groups = 0;
  ASSERT_EQ(DbiLbcTableB(3, ids, priorities, attributes, types.data(), categories.data(), dims.data(), frames.data(),
                         dynamic.data(), &groups, sizes.data(), outIds.data(), outPri.data(), outAttr.data(),
                         places.data(), groupOf.data()),
            0);
  // Forces f1 and f2 form one group (priority 0 first), the pressure another.
  ASSERT_EQ(groups, 2);
  EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + 2), (std::vector<int>{2, 1}));
  EXPECT_EQ(outIds, (std::vector<int>{f1, f2, p}));
  EXPECT_EQ(outAttr, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(places, (std::vector<int>{0, 2, 1}));
  std::vector<int> outIdsA(3), outPriA(3), placesA(3);
  groups = 0;
  ASSERT_EQ(
      DbiLbcTableA(3, ids, priorities, types.data(), categories.data(), dims.data(), frames.data(), dynamic.data(),
                   &groups, sizes.data(), outIdsA.data(), outPriA.data(), placesA.data(), groupOf.data()),
      0);
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(outIdsA, outIds);
  EXPECT_EQ(placesA, places);
  const int missing = 999;
  EXPECT_EQ(
      DbiLbcTableA(1, &missing, priorities, types.data(), categories.data(), dims.data(), frames.data(), dynamic.data(),
                   &groups, sizes.data(), outIdsA.data(), outPriA.data(), placesA.data(), groupOf.data()),
      -1);
}

}  // namespace
