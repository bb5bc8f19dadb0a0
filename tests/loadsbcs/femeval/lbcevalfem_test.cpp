// FEM evaluation of loads/BCs: the entity arrays, the evaluation of one
// load/BC into FEM regions and data, the unevaluated-only fetch and the
// evaluation by load case.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <cstring>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fa/lbc/lbctypecreate.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "fem/paramlayout.h"
#include "fields/eval/fldeval.h"
#include "fields/eval/fldexpr.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/femeval/LbcEvalFemUtl.h"
#include "loadsbcs/femeval/LbcEvalSupport.h"
#include "loadsbcs/femeval/LbcVarValues.h"
#include "loadsbcs/femeval/LbcEvalUneval.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnGeomAssoc.h"
#include "regions/eval/RegnLbcRegions.h"
#include "regions/util/RegnUtilities.h"
#include "sm/interface/smvalue.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/regions/eval/regneval_fixture.h"
#include "utilities/strings/utltime.h"

namespace {

// Every array gets the pattern 100 * a + i between the two calls, so array 2 holds 203 in slot 3.
// When the second region grows the arrays from 10 to 15 slots, a copy taken from the wrong array
// or offset shows up as a wrong number.
TEST(LbcEvalEntityArrays, SecondRegionKeepsTheFirstAndStartsZeroed) {
  int counts[2] = {10, 5}, total = 0, before = 0;
  int* block = nullptr;
  int* eight = nullptr;
  // The entries are read again after the second call instead of being kept in local copies, since
  // growing may move the storage. At the end the test frees block and eight and not these
  // pointers.
  int* arrays[LBC_FEM_ENT_ARRAYS] = {};
  ASSERT_EQ(LbcFemGrowEntityArrays(0, 0, 123, counts, &total, &before, &block, arrays, &eight), 0);
  EXPECT_EQ(total, 10);
  EXPECT_EQ(before, 0);
  for (int a = 0; a < LBC_FEM_ENT_ARRAYS; ++a)
    for (int i = 0; i < 10; ++i) arrays[a][i] = 100 * a + i;
  ASSERT_EQ(LbcFemGrowEntityArrays(1, 1, 153, counts, &total, &before, &block, arrays, &eight), 0);
  EXPECT_EQ(total, 15);
  EXPECT_EQ(before, 10);
  for (int a = 0; a < LBC_FEM_ENT_ARRAYS; ++a) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(arrays[a][i], 100 * a + i) << a;
    // Slots 10 to 14 belong to the second region. The type array must carry that region's type,
    // 153, and the arrays from LBC_FEM_ENT_TOPOLOGIES on must be zero; the remaining arrays have
    // no promised start value and go unchecked.
    for (int i = 10; i < 15; ++i) {
      if (a == LBC_FEM_ENT_TYPES) {
        EXPECT_EQ(arrays[a][i], 153);
      } else if (a >= LBC_FEM_ENT_TOPOLOGIES) {
        EXPECT_EQ(arrays[a][i], 0) << a;
      }
    }
  }
  ASSERT_NE(eight, nullptr);
  // Sixteen integers for each of the 5 entities of the second region, 80 in all, and not for the
  // running total of 15.
  for (int i = 0; i < 16 * 5; ++i) EXPECT_EQ(eight[i], 0);
  LbcFemFreeBlock(&block);
  LbcFemFreeBlock(&eight);
  EXPECT_EQ(block, nullptr);
}

TEST(LbcEvalEntityArrays, RowTables) {
  // The pointer starts at its own address, a value that is not null, so the null found after the
  // refused call proves that the call wrote it.
  char** table = reinterpret_cast<char**>(&table);
  EXPECT_EQ(LbcFemAlloc2D(0, 33, &table), 1);
  EXPECT_EQ(table, nullptr);
  // A zero row length is refused with status 1, just as a zero row count is. The valid call after
  // it reuses the same variable.
  EXPECT_EQ(LbcFemAlloc2D(3, 0, &table), 1);
  ASSERT_EQ(LbcFemAlloc2D(3, 33, &table), 0);
  std::strcpy(table[2], "third");
  // Row 2 begins 2 * 33 = 66 characters after row 0, so the rows lie end to end in one block. Code
  // may rely on this when it hands table[0] on as a flat buffer.
  EXPECT_EQ(table[2] - table[0], 66);
  // Row 1 was not written, so reading it as an empty string shows that the characters start as
  // zero and that the text in row 2 did not spill backwards.
  EXPECT_STREQ(table[1], "");
  LbcFemFree2D(&table);
  EXPECT_EQ(table, nullptr);
}

// Two points; the test direction of point 0 opposes its reference.
struct LbcEvalScaleInput {
  // Directions take three floats a point and frames nine. For point 0 the dot product of reference
  // and test is -1, for point 1 it is +1, so a sign change may appear at point 0 alone. The
  // quarter frames are a 90 degree turn about z, the identity frames no turn.
  const float reference[6] = {0, 0, 1, 0, 0, 1};
  const float test[6] = {0, 0, -1, 0, 0, 1};
  const float identity[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float quarter[18] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 1, 0, 0, 0, 0, 1};
};

// Runs all the variable kinds through one call, since the position of a variable's values depends
// on the kinds before it. A mistake in skipping variable 1 would shift the results of variables 2
// and 3.
TEST(LbcEvalScaleVectors, LocalFramesOrientationAndSkippedKinds) {
  const LbcEvalScaleInput in;
  // Variables: 0 kind 2 in local frames; 1 kind 0 (no block); 2 kind 2
  // oriented; 3 kind 1 left alone.
  const int variables = 4, local[4] = {1, 0, 0, 0}, kinds[4] = {2, 0, 2, 1}, points = 2;
  // Three blocks of two points by three components: variable 0 in floats 0 to 5, variable 2 in 6
  // to 11 and variable 3 in 12 to 17. Variable 1 has kind 0 and takes no space, which is why
  // variable 2 starts at 6.
  const std::vector<float> given = {1, 0, 0, 0, 2, 0, 5, 1, 1, 6, 1, 1, 7, 0, 0, 8, 0, 0};
  // The expected values of variable 0 come from LBC_VALUES_TO_FRAMES instead of being written by
  // hand, so the two routines are held to the same convention for the direction of the turn.
  std::vector<float> turned(given.begin(), given.begin() + 6);
  const int one = 1;
  LBC_VALUES_TO_FRAMES(&one, &points, in.quarter, in.identity, turned.data());
  struct Case {
    int location, target;
    bool oriented;
  };
  // Of these combinations, orientation applies to location 1 on target 153; location 3 or target
  // 154 switches it off. The turn into local frames does not depend on either and is expected in
  // all three.
  for (const Case c : {Case{1, 153, true}, Case{3, 153, false}, Case{1, 154, false}}) {
    std::vector<float> values = given;
    LBC_SCALE_UNEVAL_VECTORS2(&variables, local, kinds, &points, &c.location, &c.target, in.reference, in.quarter,
                              in.test, in.identity, values.data());
    std::vector<float> want = given;
    std::copy(turned.begin(), turned.end(), want.begin());
    // Float 6 is the first component of variable 2 at point 0, where the directions oppose. It
    // goes from 5 to -5 while the two components behind it stay 1, so the sign change touches the
    // first component and not the whole vector.
    if (c.oriented) want[6] = -5;
    EXPECT_EQ(values, want) << c.location << " " << c.target;
  }
  // Guards the expectation itself: if the frames left the values as they were, the comparison
  // above would pass without any turning having been done.
  EXPECT_NE(turned, std::vector<float>(given.begin(), given.begin() + 6)) << "the frames turn the values";
}

TEST(LbcEvalScaleVectors, RegionSliceOfFlaggedVariables) {
  const LbcEvalScaleInput in;
  // Two variables of stride 3 locations; the region holds locations 1 and 2.
  const int local[2] = {0, 0}, kinds[2] = {2, 2}, flags[2] = {1, 0};
  // Each variable has 3 locations of 3 floats, so location 1 of variable 0 starts at float 3.
  // There the first point of the region opposes its reference and 1 becomes -1. Location 2 agrees
  // and keeps 2, location 0 lies outside the region and keeps 9, and variable 1 has flag 0, so its
  // 4 stays.
  std::vector<float> values = {9, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0};
  ASSERT_EQ(LbcGeoElemTransOffSet(2, local, kinds, flags, 2, 1, 153, in.reference, in.quarter, in.test, in.identity,
                                  values.data(), 1, 3),
            0);
  EXPECT_EQ(values, (std::vector<float>{9, 0, 0, -1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0}));
}

// Gives the tests a 3 by 3 node grid with side 2 cells, four quadrilaterals on it and a point that
// owns nodes 2 and 7. Field evaluator, region source and the topology and layout caches live
// outside the fixture object, so SetUp and TearDown must stay in balance or one test would affect
// the next.
class LbcEvalFemDb : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    // Setting null hands back the evaluator that was installed before; it is kept in previous_ so
    // that TearDown can put it back after FldInstallEvaluator has replaced it.
    previous_ = DbFieldSetGeneralEvaluator(nullptr);
    FldInstallEvaluator();
    LbcRegisterRegionSource();
    // Both caches are emptied before topologies are created, so entries left by an earlier test
    // cannot answer for the ones made here.
    DbElemTopCacheReset();
    FemParamLayoutReset();
    // This topology is created without edges and without natural node coordinates. Tests that work
    // with faces, boundaries or field values at centres create their own richer topologies, under
    // the numbers 40, 45 and 47.
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    // Nodes k = 1..9 at x = 2 ((k - 1) % 3), y = 2 ((k - 1) / 3).
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    std::vector<int> ids = {1, 2, 3, 4}, tops(4, 4), zero(4, 0);
    // Four nodes for each cell, counterclockwise seen from +z: element 1 is 1, 2, 5, 4, the cell
    // from (0, 0) to (2, 2). Tests that care about normals rely on this sense of turning.
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), zero.data(), zero.data(), nodes.data(), -1, ids.data(), &conflict), 0);
    ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
    addType(kTypeFacePressure, "Face Pressure", {1});
    ASSERT_EQ(DbCreateLbcSelectDatatype(kTypeFacePressure, 2, 3, 1, "GEO_SOLID_BNDRY", "FEM_SOLID_BNDRY"), 0);
    point_ = geomtest::makePoint(2, 0, 0, 0);
    ASSERT_NE(point_, 0);
    // The nodes are attached in the order 7, 2, while the point force test expects its rows in the
    // order 2, 7. That way the test notices if rows follow the order of association.
    for (int node : {7, 2}) ASSERT_EQ(mDbReplaceNodeGeometry(node, 1, point_, at_), 0);
  }
  // Clears the region evaluators and the region factory, empties the caches and restores the
  // earlier field evaluator before the base class takes its own part down.
  void TearDown() override {
    RegnResetAllEvaluators();
    RegnSetLbcRegionsFactory(nullptr);
    DbElemTopCacheReset();
    FemParamLayoutReset();
    DbFieldSetGeneralEvaluator(previous_);
    LbcDbTest::TearDown();
  }
  // An lbc with one input-data row and its first application region.
  int lbcWith(const char* name, int type, int category, int dim, int frame, int vector, std::vector<float> reals,
              int field, std::vector<int> types, std::vector<int> ids, std::vector<int> subIds) {
    // The dimension goes into the first of three entries. The vectors types, ids and subIds must
    // have equal length, because the length of types is the one passed on, and reals needs three
    // values, as the callers supply.
    const int dims[3] = {dim, 0, 0};
    int lbc = -1;
    // EXPECT is used here because ASSERT returns without a value and so does not compile in a
    // function that returns an int. After a failed creation the caller gets whatever lbc holds,
    // which starts as -1.
    EXPECT_EQ(DbCreateLbcNew(name, category, type, dims, 0, frame, 1.0, nullptr, 0, 0, 0, 0, &lbc), 0);
    const int fields[3] = {field, 0, 0}, none[3] = {0, 0, 0};
    EXPECT_EQ(DbCreateLbcInputData(lbc, 1, 1, vector, 0, 1, 0, "", reals.data(), fields, none, none, 0), 0);
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(types.size()), types.data(), ids.data(), subIds.data()),
        0);
    return lbc;
  }
  // Acts on the fixture's point, so one evaluation yields two nodal rows, for nodes 2 and 7.
  // Without a frame argument the load gets -1, meaning no frame.
  int force(const char* name, int frame = -1) {
    return lbcWith(name, lbctest::kTypeForce, 1, 0, frame, 1, {10, 0, 5}, 0, {1}, {point_}, {0});
  }
  // A cylindrical frame about global z through (1, 0, 0).
  int cylinder() {
    const float origin[3] = {1, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int label = 0, next = 0;
    EXPECT_EQ(DbFCreateCoordinateFrame(&label, 2, origin, axes, &next), 0);
    return label;
  }
  // A plain copy of a region row joined with one of its data rows, so the tests can compare
  // results after the database cursors have moved on. In kind, 123 stands for a node, 124 for an
  // element and 153 for an element face.
  struct Stored {
    int kind, id, sub, position, appRegion, variable;
    float values[3];
  };
  // One entry per FEM data row (or per FEM region without data), in row order.
  static std::vector<Stored> stored(int lbc) {
    // All regions are read before the first data query starts, so the two database walks do not
    // run inside one another. Regions and their FEM region ids are kept in step by index.
    std::vector<Stored> regions;
    std::vector<int> femIds;
    // A load without stored regions and a walk that cannot start both give an empty list, so a
    // caller that expects nothing cannot tell the two apart.
    if (DbInitLbcFemRegionByLbc(lbc) != 0) return regions;
    while (DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion()) {
      regions.push_back({r->entityType, r->entityId, r->entitySubId, r->nodePosition, r->appRegionId, 0, {0, 0, 0}});
      femIds.push_back(r->femRegionId);
    }
    std::vector<Stored> out;
    for (size_t i = 0; i < regions.size(); ++i) {
      bool any = false;
      if (DbInitLbcFemDataByRegion(femIds[i]) == 0)
        while (DbLbcFemDataRecord* d = DbGetLbcFemDataRows()) {
          Stored s = regions[i];
          s.variable = d->lbcVariableId;
          // Copies the first three real values. For a scalar such as a pressure, the tests look at
          // values[0] and leave the other two alone.
          std::memcpy(s.values, d->realValue, sizeof s.values);
          out.push_back(s);
          any = true;
        }
      // A region without data still gives one entry, with variable 0 and zero values. Tests
      // recognise it by variable 0, since the data rows checked here carry variable 1.
      if (!any) out.push_back(regions[i]);
    }
    return out;
  }
  static int evaluatedFlag(int lbc) {
    // Starts at -1, which is neither of the two flag values, so a call that writes nothing is not
    // mistaken for "not evaluated".
    int flag = -1;
    EXPECT_EQ(DbLbcGetEvaluated(lbc, &flag), 0);
    return flag;
  }
  // Must stay different from the type numbers 21 and 23 that single tests add for themselves, and
  // from the types of the shared load/BC fixture.
  static constexpr int kTypeFacePressure = 20;
  int point_ = 0;
  const float at_[3] = {0, 0, 0};
  DbFieldGeneralEvaluator previous_ = nullptr;
};

TEST_F(LbcEvalFemDb, ForceInACylindricalFrameOnAPointIsStoredPerNode) {
  const int frame = cylinder();
  const int lbc = force("point_force", frame);
  ASSERT_EQ(evaluatedFlag(lbc), 0);
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  EXPECT_EQ(evaluatedFlag(lbc), 1);
  // The components stay those of the load's frame (radial 10, axial 5); the
  // frame goes with the load.
  const std::vector<Stored> rows = stored(lbc);
  ASSERT_EQ(rows.size(), 2u);
  const int nodes[2] = {2, 7};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(rows[i].kind, 123);
    EXPECT_EQ(rows[i].id, nodes[i]);
    EXPECT_EQ(rows[i].appRegion, 1);
    EXPECT_EQ(rows[i].variable, 1);
    EXPECT_FLOAT_EQ(rows[i].values[0], 10);
    EXPECT_FLOAT_EQ(rows[i].values[1], 0);
    EXPECT_FLOAT_EQ(rows[i].values[2], 5);
  }
  int frames[2] = {0, 0};
  const int variable = 1;
  // One region is asked for, yet both entries of frames are filled with the load's frame. The
  // array must therefore have room for two regions whatever the count says.
  ASSERT_EQ(LbcLocalCidCheck(lbctest::kTypeForce, 1, 0, 1, &variable, 1, frame, frames), 0);
  EXPECT_EQ(frames[0], frame);
  EXPECT_EQ(frames[1], frame);
  // Evaluated: a second request stores nothing more.
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  EXPECT_EQ(stored(lbc).size(), 2u);
}

// Progress of the evaluations, as the display would show it.
std::vector<std::string>& lbcEvalProgressSeen() {
  // The hooks in the next test capture nothing, so they reach the list through this function. It
  // outlives the test, which is why it is cleared before each use.
  static std::vector<std::string> seen;
  return seen;
}

// The load has 5001 entities, the smallest number above the limit of 5000. Moving the limit in the
// evaluation means changing this count as well.
TEST_F(LbcEvalFemDb, AnEvaluationOfMoreThan5000EntitiesShowsItsProgress) {
  // 5001 nodes besides the grid, all in one region of a nodal force.
  const int many = 5001;
  std::vector<int> ids(many), frames(many, 0);
  std::vector<double> xyz(3 * static_cast<size_t>(many), 0.0);
  for (int k = 0; k < many; ++k) {
    // Ids run from 1001 to 6001 and x from 10 to 5010, clear of grid nodes 1 to 9 with x up to 4,
    // so the creation meets no duplicates.
    ids[static_cast<size_t>(k)] = 1001 + k;
    xyz[3 * static_cast<size_t>(k)] = 10.0 + k;
  }
  int duplicates = 0;
  ASSERT_EQ(DbCreateNodes(many, frames.data(), frames.data(), xyz.data(), 1, ids.data(), &duplicates), 0);
  // The three hooks leave different traces: opening writes text and percentage, an update writes a
  // bare percentage, and closing writes "end". The order of the recorded strings therefore shows
  // the order of the calls.
  const LbcEvalProgressHooks hooks{[](const char* text, int percent) {
                                     lbcEvalProgressSeen().push_back(std::string(text) + " " + std::to_string(percent));
                                   },
                                   [](int percent) { lbcEvalProgressSeen().push_back(std::to_string(percent)); },
                                   [] { lbcEvalProgressSeen().push_back("end"); }};
  // The earlier hooks are kept and put back at the end of the test, since the setting outlives the
  // fixture.
  const LbcEvalProgressHooks previous = LbcEvalSetProgressHooks(hooks);
  lbcEvalProgressSeen().clear();
  const int lbc =
      lbcWith("many_nodes", lbctest::kTypeForce, 1, 0, -1, 1, {10, 0, 0}, 0,
              std::vector<int>(static_cast<size_t>(many), 123), ids, std::vector<int>(static_cast<size_t>(many), 0));
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  // The display opens at 0 with the load's name in its text, moves through 33, 50 and 75 and is
  // closed by "end"; no 100 is reported.
  EXPECT_EQ(lbcEvalProgressSeen(),
            (std::vector<std::string>{"Evaluating Load/BC set many_nodes at associated FEM entities 0", "33", "50",
                                      "75", "end"}));
  EXPECT_EQ(stored(lbc).size(), static_cast<size_t>(many));
  // A small load/BC shows nothing.
  lbcEvalProgressSeen().clear();
  ASSERT_EQ(LbcEvalFemLbcDefault(force("few")), 0);
  EXPECT_TRUE(lbcEvalProgressSeen().empty());
  LbcEvalSetProgressHooks(previous);
}

TEST_F(LbcEvalFemDb, OnlyTheUnevaluatedEntitiesAreAdded) {
  // The first evaluation stores nodes 2 and 7. When node 5 joins the point later, the second run
  // must add a row for it without storing the first two again.
  const int lbc = force("grows");
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  ASSERT_EQ(stored(lbc).size(), 2u);
  // A third node on the point; the load is marked for evaluation again.
  ASSERT_EQ(mDbReplaceNodeGeometry(5, 1, point_, at_), 0);
  // Clearing the flag is needed because a load marked as evaluated is left alone on a new request,
  // and node 5 would then never get its row.
  ASSERT_EQ(DbLbcSetEvaluated(lbc, 0), 0);
  // Starts at 9 so that the 1 expected below can come from the call alone.
  int count = 9, target = 0;
  const int region = 1, allFem[2] = {0, 0}, nodeType = 123;
  std::vector<int> ids(3, 0);
  ASSERT_EQ(LBC_DB_GET_UNEVAL(&lbc, &region, allFem, &nodeType, &count, ids.data(), nullptr, nullptr), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ids[0], 5);
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  const std::vector<Stored> rows = stored(lbc);
  ASSERT_EQ(rows.size(), 3u);
  std::vector<int> nodes;
  for (const Stored& r : rows) nodes.push_back(r.id);
  // Sorted because the test is about which nodes are stored, not about where the added row for
  // node 5 lands among the older ones.
  std::sort(nodes.begin(), nodes.end());
  EXPECT_EQ(nodes, (std::vector<int>{2, 5, 7}));
  // Nothing left to fetch: the load is marked evaluated without new rows.
  ASSERT_EQ(DbLbcSetEvaluated(lbc, 0), 0);
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  EXPECT_EQ(evaluatedFlag(lbc), 1);
  EXPECT_EQ(stored(lbc).size(), 3u);
  (void)target;
}

TEST_F(LbcEvalFemDb, PressureFromASpatialFieldAtFaceCentres) {
  // p = 10 X between X = 0 and X = 10.
  int field = 0;
  // Two table points, 0 at X = 0 and 100 at X = 10. Interpolating between them gives 10 at X = 1
  // and 30 at X = 3, the pressures expected further down.
  const float x[2] = {0, 10}, vals[2] = {0, 100};
  ASSERT_EQ(dbCreateField(&field, "pressure_x", 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_TABLE, 1, FLD_VAR_X, 0, 0, 0, 0, 0,
                          "", "", "", 0, 0, 0, 2, 0, 0, nullptr, x, nullptr, nullptr, vals),
            0);
  // Two bricks over the grid, 2 deep: 11 from X = 0 to 2, 12 from 2 to 4.
  const float hexNat[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  // Twelve edges as pairs of node positions. The face table below lists four of these edge numbers
  // for each face: face 3 is edges 1, 10, 5 and 9, which join nodes 1, 2, 6 and 5, the side at Y =
  // 0.
  const int hexEdges[] = {1, 2, 2, 3, 3, 4, 4, 1, 5, 6, 6, 7, 7, 8, 8, 5, 1, 5, 2, 6, 3, 7, 4, 8};
  const int hexLeading[] = {4, 4, 4, 4, 4, 4};
  const int hexFaces[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 10, 5, 9, 2, 11, 6, 10, 3, 12, 7, 11, 4, 9, 8, 12};
  ASSERT_EQ(DbFCreateElemTopology(45, "HEX8N", 3, 1, 8, 8, 0, 0, 0, 12, 6, 4, 0, 0, 3, 8, 8, hexEdges, hexLeading,
                                  hexFaces, nullptr, hexNat),
            0);
  int upper[9], frames[9] = {}, dup = 0;
  double xyz[27];
  for (int k = 0; k < 9; ++k) {
    // Upper node k + 9 sits straight above grid node k, so a brick's last four nodes are its first
    // four plus 9: brick 11 has 1, 2, 5, 4 and then 10, 11, 14, 13.
    upper[k] = 10 + k;
    xyz[3 * k] = (k % 3) * 2.0;
    xyz[3 * k + 1] = (k / 3) * 2.0;
    xyz[3 * k + 2] = 2.0;
  }
  ASSERT_EQ(DbCreateNodes(9, frames, frames, xyz, 0, upper, &dup), 0);
  int hexIds[2] = {11, 12};
  const int hexTops[2] = {45, 45}, zeros[2] = {0, 0};
  const int hexNodes[16] = {1, 2, 5, 4, 10, 11, 14, 13, 2, 3, 6, 5, 11, 12, 15, 14};
  int conflict = 0;
  ASSERT_EQ(DbFCreateElems(2, 8, hexTops, zeros, zeros, hexNodes, -1, hexIds, &conflict), 0);
  // The faces are named out of order, 12.2, 11.3, 12.1, while the rows are expected sorted by
  // element and then by face.
  const int lbc = lbcWith("face_pressure", kTypeFacePressure, 2, 3, -1, 0, {0, 0, 0}, field, {153, 153, 153},
                          {12, 11, 12}, {2, 3, 1});
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  const std::vector<Stored> rows = stored(lbc);
  ASSERT_EQ(rows.size(), 3u);
  // One location at each face centre: face 3 of brick 11 (Y = 0) at X = 1,
  // faces 1 (Z = 0) and 2 (Z = 2) of brick 12 at X = 3.
  struct Want {
    int elem, face;
    float pressure;
  };
  // Taken from p = 10 X at the face centres: 10 * 1 for brick 11 and 10 * 3 for both faces of
  // brick 12, which share their X and differ in Z.
  const Want want[3] = {{11, 3, 10}, {12, 1, 30}, {12, 2, 30}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].kind, 153);
    EXPECT_EQ(rows[i].id, want[i].elem);
    EXPECT_EQ(rows[i].sub, want[i].face);
    EXPECT_EQ(rows[i].position, 0);
    EXPECT_EQ(rows[i].variable, 1);
    EXPECT_NEAR(rows[i].values[0], want[i].pressure, 1e-4) << want[i].elem << "." << want[i].face;
  }
}

// A pressure from a field with a row per face of each brick gives each face of the load
// its own row's value.
TEST_F(LbcEvalFemDb, PressureFromAFieldOfFacesTakesEachFacesRow) {
  const float hexNat[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  const int hexEdges[] = {1, 2, 2, 3, 3, 4, 4, 1, 5, 6, 6, 7, 7, 8, 8, 5, 1, 5, 2, 6, 3, 7, 4, 8};
  const int hexLeading[] = {4, 4, 4, 4, 4, 4};
  const int hexFaces[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 10, 5, 9, 2, 11, 6, 10, 3, 12, 7, 11, 4, 9, 8, 12};
  ASSERT_EQ(DbFCreateElemTopology(45, "HEX8N", 3, 1, 8, 8, 0, 0, 0, 12, 6, 4, 0, 0, 3, 8, 8, hexEdges, hexLeading,
                                  hexFaces, nullptr, hexNat),
            0);
  int upper[9], frames[9] = {}, dup = 0;
  double xyz[27];
  for (int k = 0; k < 9; ++k) {
    upper[k] = 10 + k;
    xyz[3 * k] = (k % 3) * 2.0;
    xyz[3 * k + 1] = (k / 3) * 2.0;
    xyz[3 * k + 2] = 2.0;
  }
  ASSERT_EQ(DbCreateNodes(9, frames, frames, xyz, 0, upper, &dup), 0);
  int hexIds[2] = {11, 12};
  const int hexTops[2] = {45, 45}, zeros[2] = {0, 0};
  const int hexNodes[16] = {1, 2, 5, 4, 10, 11, 14, 13, 2, 3, 6, 5, 11, 12, 15, 14};
  int conflict = 0;
  ASSERT_EQ(DbFCreateElems(2, 8, hexTops, zeros, zeros, hexNodes, -1, hexIds, &conflict), 0);
  // The field has one row for each pair of element and face: 11.3 gives 10, 12.1 gives 30 and 12.2
  // gives 35. The two faces of brick 12 have different values, so reading by element alone could
  // not satisfy both.
  const int elements[3] = {11, 12, 12}, faces[3] = {3, 1, 2}, none[3] = {0, 0, 0};
  const float rows[3] = {10, 30, 35};
  int field = 0;
  ASSERT_EQ(DbFCreateFieldDFemElem(&field, "by_face", 0, 0, 124, 3, elements, faces, none, none, rows), 0);
  // The load names its faces in the order 12.2, 11.3, 12.1, unlike the field's rows. Matching rows
  // by position instead of by element and face would give wrong pressures.
  const int lbc = lbcWith("faces_by_field", kTypeFacePressure, 2, 3, -1, 0, {0, 0, 0}, field, {153, 153, 153},
                          {12, 11, 12}, {2, 3, 1});
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  std::map<std::pair<int, int>, float> got;
  for (const Stored& row : stored(lbc)) got[{row.id, row.sub}] = row.values[0];
  const std::map<std::pair<int, int>, float> want = {{{11, 3}, 10}, {{12, 1}, 30}, {{12, 2}, 35}};
  EXPECT_EQ(got, want);
}

// Total values are spread over the measure of their region: 100 over
// two shells of area 4 gives 12.5 on each; a total over nodes has
// no measure and fails.
TEST_F(LbcEvalFemDb, TotalValuesAreDividedByTheRegionMeasure) {
  constexpr int kTypeShellPressure = 21;
  addType(kTypeShellPressure, "Shell Pressure", {1});
  ASSERT_EQ(DbCreateLbcSelectDatatype(kTypeShellPressure, 2, 2, 1, "GEO_SHELL", "ELEM2D"), 0);
  const int dims[3] = {2, 0, 0};
  int lbc = -1;
  ASSERT_EQ(DbCreateLbcNew("total", 2, kTypeShellPressure, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc), 0);
  const float reals[3] = {100, 0, 0};
  const int none[3] = {0, 0, 0};
  // The sixth argument is the evaluation flag; 3 makes the 100 a total for the whole region. The
  // shells measure 4 + 4 = 8, so each stores 100 / 8 = 12.5.
  ASSERT_EQ(DbCreateLbcInputData(lbc, 1, 1, 0, 0, 3, 0, "", reals, none, none, none, 0), 0);
  // Shells 21 and 22 over grid cells of side 2, on a quadrilateral with
  // natural node coordinates.
  const int quadEdges[] = {1, 2, 2, 3, 3, 4, 4, 1};
  const float quadNat[] = {0, 0, 1, 0, 1, 1, 0, 1};
  // Unlike the fixture's QUAD4, this topology comes with edges and natural node coordinates.
  ASSERT_EQ(DbFCreateElemTopology(47, "QUAD4N", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 2, 4, 47, quadEdges, nullptr,
                                  nullptr, nullptr, quadNat),
            0);
  // The parametric layouts are listed when first asked for: again, with
  // the new topology.
  FemParamLayoutReset();
  int shellIds[2] = {21, 22}, conflict = 0;
  const int shellTops[2] = {47, 47}, zeros[2] = {0, 0}, shellNodes[8] = {1, 2, 5, 4, 2, 3, 6, 5};
  ASSERT_EQ(DbFCreateElems(2, 4, shellTops, zeros, zeros, shellNodes, -1, shellIds, &conflict), 0);
  const int kinds[2] = {124, 124}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, kinds, shellIds, subs), 0);
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  const std::vector<Stored> rows = stored(lbc);
  ASSERT_EQ(rows.size(), 2u);
  for (const Stored& row : rows) EXPECT_NEAR(row.values[0], 12.5f, 1e-5) << row.id;

  // Calls the measure directly, on grid elements 3 and 4 of area 4 each, so the sum is 8. The two
  // cases after it show what has no usable sum: an element together with an edge, whose dimensions
  // differ, and nodes, which have no dimension.
  float total = -1.0f;
  const int quads[2] = {3, 4}, none2[2] = {0, 0}, elements[2] = {124, 124};
  EXPECT_EQ(LbcEntityMeasures(2, elements, quads, none2, &total), 0);
  EXPECT_FLOAT_EQ(total, 8.0f);
  const int mixed[2] = {124, 154}, edge[2] = {0, 1};
  EXPECT_EQ(LbcEntityMeasures(2, mixed, quads, edge, &total), LBC_STS_MEASURE_MIXED_DIMENSIONS);
  const int nodes[2] = {123, 123};
  EXPECT_EQ(LbcEntityMeasures(2, nodes, quads, none2, &total), LBC_STS_MEASURE_NO_DIMENSION);

  const int onNodes = lbcWith("total_nodes", lbctest::kTypeForce, 1, 0, -1, 1, {10, 0, 0}, 0, {123}, {5}, {0});
  // The row made by lbcWith has evaluation flag 1, so it is removed and replaced by one with flag
  // 3 to turn the nodal force into a total.
  DbDeleteLbcInputData(onNodes);
  ASSERT_EQ(DbCreateLbcInputData(onNodes, 1, 1, 1, 0, 3, 0, "", reals, none, none, none, 0), 0);
  EXPECT_EQ(LbcEvalFemLbcDefault(onNodes), LBC_STS_MEASURE_NO_DIMENSION);
  // A failed evaluation leaves the load unevaluated, so a later request will try it again.
  EXPECT_EQ(evaluatedFlag(onNodes), 0);
}

// A pressure of evaluation flag 2 on a surface follows the surface's
// normal: a shell whose own normal points against it takes the negated
// value; a shell in the same region named as an element keeps its own.
TEST_F(LbcEvalFemDb, GeometricValuesFollowTheSurfaceTheyWereFoundOn) {
  constexpr int kTypeGeoPressure = 23;
  addType(kTypeGeoPressure, "Geo Pressure", {1});
  ASSERT_EQ(DbCreateLbcSelectDatatype(kTypeGeoPressure, 2, 2, 1, "GEO_SHELL", "ELEM2D"), 0);
  // A scalar along the normal, shown with symbol 3 on its region.
  const int zero4[4] = {0, 0, 0, 0}, zero3[3] = {0, 0, 0}, symbols[3] = {3, 0, 0};
  ASSERT_EQ(
      DbCreateLbcVarDefn(kTypeGeoPressure, 2, 2, "Pressure", 1, 1, 2, 0, 0, 1, symbols, zero4, zero3, 0, zero3, 1), 0);
  const int quadEdges[] = {1, 2, 2, 3, 3, 4, 4, 1};
  const float quadNat[] = {0, 0, 1, 0, 1, 1, 0, 1};
  ASSERT_EQ(DbFCreateElemTopology(47, "QUAD4N", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 2, 4, 47, quadEdges, nullptr,
                                  nullptr, nullptr, quadNat),
            0);
  FemParamLayoutReset();
  // The plane z = 0 over [0, 4] x [0, 4], normal +z. On it: shell 31 over
  // the first grid cell (normal +z) and shell 32 over the second, its nodes
  // turning the other way (normal -z). Shell 33, over the third cell turned
  // the other way too, is not on the plane.
  const int plane = regntest::storeSurface(regntest::planeBlob(0, 4, 0, 4));
  ASSERT_NE(plane, 0);
  // Both shells are created with geometry type 3 and the plane's id. This association lets the
  // region find them from the surface, while shell 33 is created with zeros there and has to be
  // named as an element.
  int onPlane[2] = {31, 32}, conflict = 0;
  const int tops[2] = {47, 47}, geoTypes[2] = {3, 3}, geoIds[2] = {plane, plane};
  // Shell 32 runs through (2, 0), (2, 2), (4, 2), (4, 0), which is clockwise seen from +z and
  // gives the normal -z. Shell 33 below turns the same way, so its normal alone does not explain
  // why it keeps its value.
  const int planeNodes[8] = {1, 2, 5, 4, 2, 5, 6, 3};
  ASSERT_EQ(DbFCreateElems(2, 4, tops, geoTypes, geoIds, planeNodes, -1, onPlane, &conflict), 0);
  int loose[1] = {33};
  const int looseTop[1] = {47}, zero[1] = {0}, looseNodes[4] = {4, 7, 8, 5};
  ASSERT_EQ(DbFCreateElems(1, 4, looseTop, zero, zero, looseNodes, -1, loose, &conflict), 0);

  const int dims[3] = {2, 0, 0};
  const float reals[3] = {10, 0, 0};
  const int none[3] = {0, 0, 0};
  struct Case {
    const char* name;
    int evalFlag;
    std::map<int, float> want;  // element -> pressure
  };
  // With flag 2, shell 32 takes -10 because it was found through the plane and its normal opposes
  // it; shell 33 opposes it too but was named directly and keeps 10. Flag 1 is the counter-check:
  // the same geometry without any change of sign.
  const Case cases[] = {
      {"geo_pressure", 2, {{31, 10.0f}, {32, -10.0f}, {33, 10.0f}}},
      {"plain_pressure", 1, {{31, 10.0f}, {32, 10.0f}, {33, 10.0f}}},
  };
  for (const Case& c : cases) {
    int lbc = -1;
    ASSERT_EQ(DbCreateLbcNew(c.name, 2, kTypeGeoPressure, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc), 0);
    ASSERT_EQ(DbCreateLbcInputData(lbc, 1, 3, 0, 0, c.evalFlag, 0, "", reals, none, none, none, 0), 0);
    // One region mixes a surface (kind 3) and an element (kind 124), so how an entity was found
    // must be remembered entity by entity and not once for the region.
    const int kinds[2] = {3, 124}, items[2] = {plane, 33}, subs[2] = {0, 0};
    ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, kinds, items, subs), 0);
    ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0) << c.name;
    std::map<int, float> got;
    for (const Stored& row : stored(lbc)) got[row.id] = row.values[0];
    EXPECT_EQ(got, c.want) << c.name;
    // The second case evaluates the same plane and shells again, so it starts with the region
    // evaluators cleared.
    RegnResetAllEvaluators();
  }
}

// A field of values on elements gives each point the value of its element
// at its node position, else the element's own value, else the null value.
TEST_F(LbcEvalFemDb, ElementFieldValuesByNodePosition) {
  // Position 0 marks an element's own value. Element 1 has 11 at position 1, 12 at position 2 and
  // 10 of its own; element 2 has 23 at position 3 and no own value.
  const int elements[4] = {1, 1, 1, 2}, zero[4] = {0, 0, 0, 0}, positions[4] = {1, 2, 0, 3};
  const float rows[4] = {11, 12, 10, 23};
  int field = 0;
  ASSERT_EQ(DbFCreateFieldDFemElem(&field, "by_position", 0, 0, 124, 4, elements, zero, zero, positions, rows), 0);
  const int n = 5, stride = 3, kind = 124, subCode = 0;
  // The points ask for (1, 2), (1, 1), (1, 4), (2, 3) and (2, 1). The first two and the fourth
  // have their row, the third falls back to element 1's own 10, and the last finds neither.
  const int ids[5] = {1, 1, 1, 2, 2}, at[5] = {2, 1, 4, 3, 1};
  const float coords[15] = {}, natural[5] = {}, constant = 0;
  // Filled with -1, which is no field value here, so a point that the call skips stands out.
  float values[5] = {-1, -1, -1, -1, -1};
  ASSERT_EQ(
      LBC_GET_SCALAR_VALUES(&n, &stride, coords, &constant, &field, &kind, ids, natural, &subCode, nullptr, at, values),
      0);
  EXPECT_FLOAT_EQ(values[0], 12);
  EXPECT_FLOAT_EQ(values[1], 11);
  EXPECT_FLOAT_EQ(values[2], 10) << "no row at position 4: the element's own value";
  EXPECT_FLOAT_EQ(values[3], 23);
  EXPECT_TRUE(UtlIsNullReal(values[4])) << "element 2 has neither";
  // Without positions every point takes its element's own value.
  ASSERT_EQ(LBC_GET_SCALAR_VALUES(&n, &stride, coords, &constant, &field, &kind, ids, natural, &subCode, nullptr,
                                  nullptr, values),
            0);
  EXPECT_FLOAT_EQ(values[0], 10);
  // Point 3 found 23 before through position 3. Without positions the element's own value is
  // looked for, and element 2 has none, so the result is the null value and not some row of that
  // element.
  EXPECT_TRUE(UtlIsNullReal(values[3]));
}

// A field with a row per face (and one per edge) gives each face (edge)
// point its own row; a face without a row takes the element's own value.
TEST_F(LbcEvalFemDb, ElementFieldValuesByFaceAndEdge) {
  // Read by column: element 1 has its own value 10, then 31 and 32 on faces 1 and 2, then 43 and
  // 44 on edges 3 and 4. Zeros in both the face and the edge column mark the element's own row.
  const int elements[5] = {1, 1, 1, 1, 1}, faces[5] = {0, 1, 2, 0, 0}, edges[5] = {0, 0, 0, 3, 4}, positions[5] = {};
  const float rows[5] = {10, 31, 32, 43, 44};
  int field = 0;
  ASSERT_EQ(DbFCreateFieldDFemElem(&field, "by_face", 0, 0, 124, 5, elements, faces, edges, positions, rows), 0);
  const int n = 3, stride = 3, kind = 124;
  const int ids[3] = {1, 1, 1};
  const float coords[9] = {}, constant = 0;
  float values[3] = {-1, -1, -1};
  // Face numbers travel as floats in the argument that otherwise takes natural coordinates; the
  // sub-entity code decides how they are read, 17 for faces and 18 for edges. Faces 2 and 1 give
  // 32 and 31, and face 5 has no row and falls back to 10.
  const float faceNumbers[3] = {2, 1, 5};
  const int faceCode = 17;
  ASSERT_EQ(LBC_GET_SCALAR_VALUES(&n, &stride, coords, &constant, &field, &kind, ids, faceNumbers, &faceCode, nullptr,
                                  nullptr, values),
            0);
  EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{32, 31, 10}));
  // The same field read by edge: 4 and 3 give 44 and 43. Edge 1 has no row and yields 10, although
  // a row for face 1 exists, so faces and edges are not mixed up.
  const float edgeNumbers[3] = {4, 3, 1};
  const int edgeCode = 18;
  ASSERT_EQ(LBC_GET_SCALAR_VALUES(&n, &stride, coords, &constant, &field, &kind, ids, edgeNumbers, &edgeCode, nullptr,
                                  nullptr, values),
            0);
  EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{44, 43, 10}));
  // Another sub-entity code reads the element's own row.
  const int noCode = 0;
  ASSERT_EQ(LBC_GET_SCALAR_VALUES(&n, &stride, coords, &constant, &field, &kind, ids, faceNumbers, &noCode, nullptr,
                                  nullptr, values),
            0);
  EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{10, 10, 10}));
}

TEST_F(LbcEvalFemDb, NothingToEvaluate) {
  // No application region entity: nothing stored, not marked evaluated.
  const int dims[3] = {0, 0, 0};
  int empty = -1;
  ASSERT_EQ(DbCreateLbcNew("empty", 1, lbctest::kTypeForce, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &empty), 0);
  EXPECT_EQ(LbcEvalFemLbcDefault(empty), 0);
  EXPECT_EQ(evaluatedFlag(empty), 0);
  // The outputs begin at -1 so that one left unwritten pulls the sum below 0. An empty region is
  // reported as zeros with status 0, not as an error.
  int count = -1, target = -1, geo = -1;
  EXPECT_EQ(LbcAppRegionEvalInfo(empty, 1, &count, &target, &geo), 0);
  EXPECT_EQ(count + target + geo, 0);
  // A missing load/BC fails with the database status.
  EXPECT_NE(LbcEvalFemLbcDefault(999), 0);
  // A region the load/BC has not.
  const int lbc = force("some");
  int n = 4, ids[4];
  // The load has region 1 alone, so region 7 must give -1, which a caller can tell from a known
  // region with nothing left to evaluate.
  const int region = 7, allFem[2] = {0, 0}, nodeType = 123;
  EXPECT_EQ(LBC_DB_GET_UNEVAL(&lbc, &region, allFem, &nodeType, &n, ids, nullptr, nullptr), -1);
}

// A field-valued force whose field is gone has no values: the evaluation fails
// with the field's status and stores nothing, instead of taking the row's
// constants (0) for the field.
TEST_F(LbcEvalFemDb, AFieldValuedRowWithoutItsFieldFails) {
  int field = 0;
  // A vector field: three values at each of its two points.
  const float x[2] = {0, 10}, vals[6] = {0, 0, 0, 100, 0, 0};
  ASSERT_EQ(dbCreateField(&field, "force_x", 0, 1, 0, 0, 1, 0, -1, DB_FIELD_DEFN_TABLE, 1, FLD_VAR_X, 0, 0, 0, 0, 0, "",
                          "", "", 0, 0, 0, 2, 0, 0, nullptr, x, nullptr, nullptr, vals),
            0);
  const int dims[3] = {0, 0, 0};
  int lbc = -1;
  ASSERT_EQ(DbCreateLbcNew("field_force", 1, lbctest::kTypeForce, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc), 0);
  const float reals[3] = {0, 0, 0};
  const int fields[3] = {field, 0, 0}, none[3] = {0, 0, 0};
  ASSERT_EQ(DbCreateLbcInputData(lbc, 1, 7, 1, 0, 1, 0, "", reals, fields, none, none, 0), 0);
  const int type = 1, sub = 0;
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, &type, &point_, &sub), 0);
  // The field is removed after the load's data row was created with its id, so the row keeps
  // pointing to a field that no longer exists.
  KdbRef<Field> gone;
  ASSERT_TRUE(Field::lookup(gone, field).isOk());
  ASSERT_TRUE(gone.remove().isOk());

  // The field's own status has to come through unchanged, so the caller learns the cause and not
  // just that the evaluation failed.
  EXPECT_EQ(LbcEvalFemLbcDefault(lbc), DB_STS_FIELD_NOT_FOUND);
  EXPECT_EQ(evaluatedFlag(lbc), 0);
  EXPECT_TRUE(stored(lbc).empty());
}

TEST_F(LbcEvalFemDb, CountsAndSizesOfARegion) {
  const int faces = lbcWith("faces", kTypeFacePressure, 2, 3, -1, 0, {5, 0, 0}, 0, {153, 153}, {1, 3}, {1, 1});
  const int nodal = force("nodal");
  const int region = 1;
  struct Case {
    int lbc, type, size;
  };
  // Type 999 matches no entity of the load: the count is 0 and the status still 0, so an unknown
  // type is not an error here.
  for (const Case c : {Case{nodal, 123, 2}, Case{nodal, 999, 0}}) {
    int size = -1;
    EXPECT_EQ(LBC_DB_COUNT_UNEVAL(&c.lbc, &region, &c.type, nullptr, &size), 0) << c.type;
    EXPECT_EQ(size, c.size) << c.type;
  }
  struct SizeCase {
    int location, dim, type, index, rows;
  };
  // The region has 2 entities. Location 1 needs one row for each; location 3 needs 4 rows for each
  // direction of the entity: 2 * 16 = 32 for faces of solids, 2 * 64 = 128 for solids, 2 * 4 = 8
  // for edges of shells and 2 * 1 = 2 in dimension 0. Regions 2 and 3 do not exist on this load
  // and give 0.
  const SizeCase sizes[] = {{1, 3, 153, 1, 2}, {3, 3, 153, 1, 32}, {3, 3, 124, 1, 128},
                            {3, 2, 154, 1, 8}, {3, 2, 124, 1, 32}, {3, 1, 124, 1, 8},
                            {3, 0, 124, 1, 2}, {3, 3, 153, 3, 0},  {3, 3, 153, 2, 0}};
  for (const SizeCase& s : sizes) {
    int rows = -1;
    EXPECT_EQ(LBC_SIZE_FEM_BY_AR(&faces, &s.location, &s.dim, &s.type, &s.index, &rows), 0);
    EXPECT_EQ(rows, s.rows) << s.location << " " << s.dim << " " << s.type << " " << s.index;
  }
}

TEST_F(LbcEvalFemDb, LoadCaseEvaluatesOnlyItsUnevaluatedLoads) {
  const int done = force("done");
  const int fresh = force("fresh");
  const int outside = force("outside");
  // Marked as evaluated without having any rows. If the load case evaluated it all the same, two
  // rows would appear and the check below would fail.
  ASSERT_EQ(DbLbcSetEvaluated(done, 1), 0);
  const int lbcs[2] = {done, fresh}, priorities[2] = {0, 0};
  int id = 0;
  ASSERT_EQ(DbCreateLoadCase("case1", 0, "", 2, lbcs, "", 0.0f, priorities, &id), 0);
  ASSERT_EQ(DbCreateLoadCase("empty_case", 0, "", 0, lbcs, "", 0.0f, priorities, &id), 0);
  // The name is padded with blanks to the given length of 8, so the lookup has to ignore the
  // trailing blanks to find "case1". The lower case routine below takes a plain terminated string
  // instead.
  EXPECT_EQ(LBC_EVAL_FEM_BY_LC("case1   ", 8), 0);
  EXPECT_TRUE(stored(done).empty()) << "already evaluated: left alone";
  EXPECT_EQ(stored(fresh).size(), 2u);
  EXPECT_TRUE(stored(outside).empty());
  EXPECT_EQ(evaluatedFlag(outside), 0);
  // A load case without loads has a status of its own, so callers can tell it from a name that is
  // not found, which gives -1.
  EXPECT_EQ(lbc_eval_fem_by_lc("empty_case"), LBC_STS_EMPTY_LOAD_CASE);
  EXPECT_EQ(lbc_eval_fem_by_lc("no_such_case"), -1);
  // Load 999 does not exist, and this one bad entry makes the whole list report -1 even though the
  // other load is valid.
  const int list[2] = {fresh, 999}, two = 2;
  EXPECT_EQ(LBC_EVAL_FEM_LIST(&two, list), -1);
}

TEST_F(LbcEvalFemDb, VariablesWithoutDataStoreTheRegionsOnly) {
  const int dims[3] = {0, 0, 0};
  int lbc = -1;
  // The load gets a region but no input data row. What happens then depends on whether its type
  // defines a variable, and the test runs the same load in both states.
  ASSERT_EQ(DbCreateLbcNew("bare", 1, lbctest::kTypeForce, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc), 0);
  const int types[1] = {1}, ids[1] = {point_}, subs[1] = {0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, types, ids, subs), 0);
  // The type defines no variable: nothing happens.
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  EXPECT_EQ(evaluatedFlag(lbc), 0);
  EXPECT_TRUE(stored(lbc).empty());
  const int zero3[3] = {0, 0, 0}, zero4[4] = {0, 0, 0, 0};
  // With a variable defined, the evaluation goes ahead: the regions for nodes 2 and 7 are stored
  // without data rows and the load counts as evaluated.
  ASSERT_EQ(DbCreateLbcVarDefn(lbctest::kTypeForce, 1, 0, "Force", 1, 1, 2, 1, 0, 0, zero3, zero4, zero3, 0, zero3, 1),
            0);
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  EXPECT_EQ(evaluatedFlag(lbc), 1);
  const std::vector<Stored> rows = stored(lbc);
  ASSERT_EQ(rows.size(), 2u);
  for (const Stored& r : rows) EXPECT_EQ(r.variable, 0) << "a region without data";
}

TEST_F(LbcEvalFemDb, FramesOfTheRegionsByVariable) {
  // Category 2 variables of the face pressure type: 1 a scalar along the
  // normal shown with symbol 3 on region 1; 2 a vector; 3 a plain scalar.
  const int zero4[4] = {0, 0, 0, 0}, zero3[3] = {0, 0, 0}, symbols[3] = {3, 0, 0};
  ASSERT_EQ(
      DbCreateLbcVarDefn(kTypeFacePressure, 2, 3, "Pressure", 1, 1, 2, 0, 0, 1, symbols, zero4, zero3, 0, zero3, 1), 0);
  ASSERT_EQ(DbCreateLbcVarDefn(kTypeFacePressure, 2, 3, "Traction", 2, 2, 2, 1, 0, 0, zero3, zero4, zero3, 0, zero3, 1),
            0);
  ASSERT_EQ(DbCreateLbcVarDefn(kTypeFacePressure, 2, 3, "Plain", 3, 3, 2, 0, 0, 0, zero3, zero4, zero3, 0, zero3, 1),
            0);
  struct Case {
    int category, count;
    std::vector<int> variables;
    int regions, frame, first, second;
  };
  // Frame 4 is a bare number here, and no frame of that number is created in the test. In the
  // second case the symbols {3, 0, 0} matter by region: symbol 3 in the first place gives region 1
  // the answer -1, while region 2 has 0 there and keeps frame 4.
  const Case cases[] = {
      {1, 1, {1}, 2, 4, 4, 4},     // nodal: the load's frame
      {2, 1, {1}, 2, 4, -1, 4},    // along the normal on region 1 only
      {2, 1, {1}, 0, 4, 4, 4},     // no region to act on
      {2, 1, {2}, 2, -1, -1, -1},  // vector without a frame
      {2, 1, {3}, 2, -1, 0, 0},    // scalar without a frame: global
      {2, 2, {3, 2}, 1, 4, 4, 4},  // the load's frame
  };
  for (const Case& c : cases) {
    // Starts at -7, which is none of the expected answers, so an entry that was not filled would
    // be noticed. Both are checked even when the case asks for 0 or 1 region.
    int frames[2] = {-7, -7};
    ASSERT_EQ(
        LbcLocalCidCheck(kTypeFacePressure, c.category, 3, c.count, c.variables.data(), c.regions, c.frame, frames), 0);
    EXPECT_EQ(frames[0], c.first) << c.category << " " << c.variables[0] << " " << c.frame;
    EXPECT_EQ(frames[1], c.second) << c.category << " " << c.variables[0] << " " << c.frame;
  }
}

TEST_F(LbcEvalFemDb, TwoRegionsDiscardAStaleEvaluation) {
  // The selection of entity kinds is stored for each application region, so a type with two
  // regions needs one call for region 1 and one for region 2.
  ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeTwoRegion, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
  ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeTwoRegion, 1, 0, 2, "GEO_NODAL", "FEM_NODAL"), 0);
  const int dims[3] = {0, 0, 0};
  int lbc = -1;
  ASSERT_EQ(DbCreateLbcNew("pair", 1, lbctest::kTypeTwoRegion, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc), 0);
  const float reals[3] = {1, 0, 0};
  const int none[3] = {0, 0, 0};
  ASSERT_EQ(DbCreateLbcInputData(lbc, 1, 1, 1, 0, 1, 0, "", reals, none, none, none, 0), 0);
  // Node 1 goes into region 1 and node 3 into region 2. The rows are expected in region order,
  // each with the number of the region it came from.
  const int nodeTypes[1] = {123}, subs[1] = {0}, first[1] = {1}, second[1] = {3};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, nodeTypes, first, subs), 0);
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 2, 1, nodeTypes, second, subs), 0);
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  const std::vector<Stored> rows = stored(lbc);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[0].appRegion, 1);
  EXPECT_EQ(rows[1].id, 3);
  EXPECT_EQ(rows[1].appRegion, 2);
  // Every entity stored: the check leaves the evaluation alone.
  ASSERT_EQ(LbcCheck2AppEval(lbc), 0);
  EXPECT_EQ(stored(lbc).size(), 2u);
  // A new entity in region 2: the stored evaluation is discarded, and the
  // next evaluation stores both regions whole.
  ASSERT_EQ(DbCreateLbcAppRegion(lbc, 2, 123, 9, 0), 0);
  ASSERT_EQ(LbcCheck2AppEval(lbc), 0);
  EXPECT_TRUE(stored(lbc).empty());
  // The flag is cleared here explicitly so that the next request does not stop at a load marked as
  // evaluated. It then stores node 1 for region 1 and nodes 3 and 9 for region 2.
  ASSERT_EQ(DbLbcSetEvaluated(lbc, 0), 0);
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  EXPECT_EQ(stored(lbc).size(), 3u);
}

TEST_F(LbcEvalFemDb, UnassociatedBoundaryNodesOfASurface) {
  const int surface = geomtest::makeSurface();
  ASSERT_NE(surface, 0);
  int count = -1;
  // Points at count to begin with, so that the null expected after an empty result must have been
  // written by the call.
  int* ids = reinterpret_cast<int*>(&count);
  // No element on the surface: nothing found.
  ASSERT_EQ(LbcUnassocNodes(surface, &count, &ids), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ids, nullptr);
  // Four quads on it, none of their nodes associated with the surface: the
  // region query's nodes are handed over.
  const int edges[] = {1, 2, 2, 3, 3, 4, 4, 1};
  // The quads on the surface use a topology with its four edges listed, which the fixture's QUAD4
  // does not have.
  ASSERT_EQ(DbFCreateElemTopology(40, "QUAD4E", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 4, edges, nullptr, nullptr,
                                  nullptr, nullptr),
            0);
  std::vector<int> elems = {21, 22, 23, 24}, tops(4, 40), types(4, 3), geo(4, surface);
  const std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
  int conflict = 0;
  ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), types.data(), geo.data(), nodes.data(), -1, elems.data(), &conflict), 0);
  // The expected nodes come from the region query itself instead of a fixed list. Its count is
  // first required to be above 0, as two empty lists would otherwise compare equal and prove
  // nothing.
  const RegnUnassocNodes query(3, surface);
  ASSERT_GT(query.RegnListCount(), 0);
  ASSERT_EQ(LbcUnassocNodes(surface, &count, &ids), 0);
  ASSERT_EQ(count, query.RegnListCount());
  EXPECT_EQ(std::vector<int>(ids, ids + count), std::vector<int>(query.getIds(), query.getIds() + count));
  // The caller owns the returned array and releases it with RegnFreeArray. The pointer is then
  // passed to the next call.
  RegnFreeArray(&ids);
  // The surface is no solid.
  ASSERT_EQ(LbcUnassocNodesSolid(surface, &count, &ids), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(LbcEvalFemDb, NodesOfACurveIntoAScriptArray) {
  const int curve = geomtest::makeCurve();
  ASSERT_NE(curve, 0);
  // Attached in the order 9, 3, 1, while the array is expected in ascending order, 1, 3, 9.
  for (int node : {9, 3, 1}) ASSERT_EQ(mDbReplaceNodeGeometry(node, 2, curve, at_), 0);
  // The first entry marks the script array as one whose size is still open. The call allocates it
  // and writes the limits into the next two entries, here 1 and 3 for three nodes.
  std::int32_t bounds[9] = {SM_VIRTUAL_DIMS};
  SmValue array;
  SmSymbInit(&array);
  array.storageClass = static_cast<std::uint8_t>(SM_CLASS_GLOBAL);
  array.dataType = static_cast<std::uint8_t>(SM_TYPE_INTEGER);
  array.bounds = bounds;
  int count = -1;
  ASSERT_EQ(LbcUnevalLbcEdges(curve, &count, &array), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(bounds[1], 1);
  EXPECT_EQ(bounds[2], 3);
  const int* ids = static_cast<const int*>(array.value.p);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{1, 3, 9}));
  // The call allocated the storage of the array, and the script layer's own release function has
  // to free it.
  SmVirtualFree(&array, 1);
  // A plain integer is no array: nothing is read or allocated.
  SmValue scalar;
  SmSymbInit(&scalar);
  scalar.storageClass = static_cast<std::uint8_t>(SM_CLASS_GLOBAL);
  scalar.dataType = static_cast<std::uint8_t>(SM_TYPE_INTEGER);
  // Set back to -1 because the count must become 0 on the error path too; a caller that ignores
  // the status then loops over nothing.
  count = -1;
  EXPECT_EQ(LbcUnevalLbcEdges(curve, &count, &scalar), LBC_STS_NOT_INT_ARRAY);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(LbcUnevalLbcFaces(geomtest::makeSurface(), &count, &scalar), LBC_STS_NOT_INT_ARRAY);
}

TEST_F(LbcEvalFemDb, ElementNormalsAndSlowFields) {
  const int lbc = force("nodal");
  DbLbcRecord* record = nullptr;
  ASSERT_EQ(DbGetLbc(lbc, &record), 0);
  // Starts at 7 and is expected to be 0 after the first call. A nodal force with constant values
  // needs no element normals and uses no slow field, and both questions are answered from the
  // load's record without evaluating it.
  int result = 7;
  EXPECT_EQ(LbcRequiresElemNormals(record, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(LbcUsesSlowField(record, &result), 0);
  EXPECT_EQ(result, 0);
}

}  // namespace
