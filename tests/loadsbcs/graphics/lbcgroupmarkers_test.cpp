// Marker tables of groups: resolved entity by entity on the stored FEM data
// of loads, through the builders of each load, and in the four table modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <string>

#include "db/fa/field/dbfieldeval.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fa/lbc/lbcupdate.h"
#include "db/fa/lbc/marker.h"
#include "db/fa/lc/dbloadcase.h"
#include "utilities/memory/mem.h"
#include "db/fem/node/dbnode.h"
#include "fields/eval/fldeval.h"
#include "loadsbcs/graphics/LbcDisplayCache.h"
#include "loadsbcs/graphics/LbcGroupDisplay.h"
#include "loadsbcs/graphics/LbcGroupMTable.h"
#include "loadsbcs/graphics/LbcResolveMTable.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnLbcRegions.h"
#include "loadsbcs/graphics/LbeResolveMTable.h"
#include "loadsbcs/graphics/MarkerPagedArray.h"
#include "tests/loadsbcs/graphics/lbcdisplaytest.h"

namespace {

// Fixture for resolving groups of force loads entity by entity on the nine-node grid. force()
// stores a load with one evaluated row, and resolve() puts the loads into the display cache, runs
// LBE_LbcResolveMTable and returns copies of the records. The general evaluator and the region
// source are global, so they are installed in SetUp and taken back in TearDown; the later group
// fixtures inherit this.
class LbeResolveTest : public lbcdisplaytest::LbcDisplayDb {
 protected:
  void SetUp() override {
    LbcDisplayDb::SetUp();
    // The call hands back the evaluator in force until now. It has to come before
    // FldInstallEvaluator, or previous_ would not hold the one TearDown must restore.
    previous_ = DbFieldSetGeneralEvaluator(nullptr);
    FldInstallEvaluator();
    LbcRegisterRegionSource();
    ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
  }
  void TearDown() override {
    // A failed ASSERT leaves a test body early, so the cache is freed here as well and not only at
    // the end of resolve(). The global hooks are reset next, and the database of the base fixture
    // goes last.
    LbcDisplayCacheFree();
    RegnResetAllEvaluators();
    RegnSetLbcRegionsFactory(nullptr);
    DbFieldSetGeneralEvaluator(previous_);
    LbcDisplayDb::TearDown();
  }
  // A force of variable 1 with value x on the nodes.
  int force(const char* name, float x, std::vector<int> nodes) {
    const int lbc = makeLbc(name);
    // The trailing 1 is the evalFlag, which marks the row as evaluated data. Only the first
    // component carries x, so the tests can judge strength by normal[0] alone.
    row(lbc, 1, 1, {x, 0, 0}, 1);
    onNodes(lbc, nodes);
    return lbc;
  }
  // Resolves the loads in mode `mode`; the records kept (modes 3, 4).
  std::vector<MarkerEntityRecord> resolve(const std::vector<int>& lbcs, const std::vector<int>& precedences,
                                          int mode = 3, int* tableId = nullptr, LbeResolveStats* stats = nullptr) {
    EXPECT_EQ(LbcDisplayCacheInit(), 0);
    // The position given to the cache is the index of the load, the same index that addresses it
    // in the parallel arrays below.
    for (std::size_t i = 0; i < lbcs.size(); ++i) EXPECT_EQ(LbcDisplayCacheAdd(lbcs[i], static_cast<int>(i)), 0);
    // The input structure keeps bare pointers into these vectors, so they must stay alive and
    // unchanged in size until the resolve call has returned. One data row per load fits force(),
    // which stores exactly one.
    std::vector<int> rows(lbcs.size(), 1);
    std::vector<float> scales(lbcs.size(), 1.0f);
    std::vector<int> counts(lbcs.size(), 0);
    LbcGroupResolveInput in;
    in.mode = mode;
    in.n = static_cast<int>(lbcs.size());
    in.lbcIds = lbcs.data();
    in.dataRows = rows.data();
    in.precedences = precedences.data();
    in.scaleFactors = scales.data();
    in.markerCounts = counts.data();
    MarkerPagedArray array;
    int stored = -1;
    int table = 0;
    // Callers that do not care about a table leave tableId null and the local variable takes its
    // place. A failure shows up as a failed expectation here, not in the returned vector.
    EXPECT_EQ(LBE_LbcResolveMTable(in, 0, &stored, tableId ? tableId : &table, nullptr, array, stats), 0);
    std::vector<MarkerEntityRecord> out;
    // Only modes 3 and 4 leave records in the array; for the table modes the result stays empty.
    // The records are copied by value because the array ends with this function.
    if (mode == 3 || mode == 4)
      for (int i = 0; i < stored; ++i) out.push_back(*array.at(i));
    LbcDisplayCacheFree();
    return out;
  }
  DbFieldGeneralEvaluator previous_ = nullptr;
};

// The loads on node 4 have precedences 0, 3 and 1, and c with 1 is drawn: the lowest positive
// number wins, and 0 loses to a positive one. The values 1, 2 and 4 differ so that a sum, 7
// instead of 4, could not pass for the winner.
TEST_F(LbeResolveTest, OnlyTheWinningPrecedenceIsDrawnAndCountsTheSkipped) {
  const int a = force("a", 1, {4});
  const int b = force("b", 2, {4});
  const int c = force("c", 4, {4, 5});
  // Resolved alone, c gives the reference length, so the test needs no knowledge of how a value is
  // scaled to a marker.
  const std::vector<MarkerEntityRecord> alone = resolve({c}, {1});
  ASSERT_EQ(alone.size(), 2u);
  EXPECT_GT(alone[0].normal[0], 0.0f);
  const std::vector<MarkerEntityRecord> out = resolve({a, b, c}, {0, 3, 1});
  ASSERT_EQ(out.size(), 2u);
  for (const MarkerEntityRecord& r : out) EXPECT_EQ(r.lbcId, c);
  // The order of the two nodes is not presumed: the index of node 4 is looked up, and 1 - at4 is
  // then node 5.
  const int at4 = out[0].entityId == 4 ? 0 : 1;
  EXPECT_EQ(out[at4].entityId, 4);
  EXPECT_EQ(out[at4].conflictResolution[4], 3);      // its own and the two skipped
  EXPECT_EQ(out[1 - at4].conflictResolution[4], 1);  // node 5 has c only
  EXPECT_FLOAT_EQ(out[at4].normal[0], alone[at4].normal[0]);
}

// With every precedence at 0 nothing is skipped and the vectors add up: 1 from a plus 2 from b
// gives three times the marker of a alone, and the conflict count is 2.
TEST_F(LbeResolveTest, AllAtPrecedenceZeroAreMerged) {
  const int a = force("a", 1, {4});
  const int b = force("b", 2, {4});
  const std::vector<MarkerEntityRecord> one = resolve({a}, {0});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_GT(one[0].normal[0], 0.0f);
  const std::vector<MarkerEntityRecord> out = resolve({a, b}, {0, 0});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].conflictResolution[4], 2);
  EXPECT_FLOAT_EQ(out[0].normal[0], 3 * one[0].normal[0]);
}

// Mode 1 writes the new table's id through the pointer and mode 2 reads it from there. Three nodes
// give three vectors, and the fourth comes from b on node 7.
TEST_F(LbeResolveTest, ModeOneCreatesTheTableOnceAndAdds) {
  const int a = force("a", 1, {4, 5, 6});
  int table = 0;
  resolve({a}, {0}, 1, &table);
  ASSERT_GT(table, 0);
  char name[64] = {};
  ASSERT_EQ(DbGetMarkerName(table, name), 0);
  EXPECT_STREQ(name, "LBC Vectors");
  int count = 0;
  ASSERT_EQ(DbCountMarkerVectors(table, &count), 0);
  EXPECT_EQ(count, 3);
  // Mode 2 adds to the given table.
  const int b = force("b", 1, {7});
  // A copy of the id is passed, so a call that wrote a different id would show up against the
  // untouched original.
  int same = table;
  resolve({b}, {0}, 2, &same);
  EXPECT_EQ(same, table);
  ASSERT_EQ(DbCountMarkerVectors(table, &count), 0);
  EXPECT_EQ(count, 4);
}

// An empty group has n = 0 and possibly null data pointers, yet the call must still return 0,
// which resolve() itself expects.
TEST_F(LbeResolveTest, NoFemEntitiesGiveNothing) { EXPECT_TRUE(resolve({}, {}).empty()); }

// The working storage follows the busiest entity, not the group.
TEST_F(LbeResolveTest, WorkingStorageFollowsTheBusiestEntity) {
  std::vector<int> ids, frames;
  std::vector<double> xyz;
  // The ids run from 101 to 400, clear of the low node numbers the other loads use. The points lie
  // on the line y = 10, one unit apart.
  for (int i = 0; i < 300; ++i) {
    ids.push_back(101 + i);
    frames.push_back(0);
    xyz.insert(xyz.end(), {static_cast<double>(i), 10.0, 0.0});
  }
  int dup = 0;
  // The same array of zeros serves for both frame arguments.
  ASSERT_EQ(DbCreateNodes(300, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup), 0);
  const int wide = force("wide", 1, ids);
  LbeResolveStats spread;
  EXPECT_EQ(resolve({wide}, {0}, 3, nullptr, &spread).size(), 300u);
  EXPECT_EQ(spread.entities, 300);
  // There are 300 entities with one load each, and the capacities stay at 64. Storage is therefore
  // reused from entity to entity; sizing it by the entity count would need at least 300.
  EXPECT_EQ(spread.slotCapacity, 64);
  EXPECT_EQ(spread.itemCapacity, 64);
  EXPECT_LE(spread.markerCapacity, 64);

  // The group has 81 loads: the wide one on 300 nodes and 80 on node 5 alone. That makes 300 + 80
  // = 380 records before merging, and 300 + 1 = 301 entities after it.
  std::vector<int> group = {wide};
  // The temporary string lives until the end of the whole expression, so the name stays valid
  // while force() runs.
  for (int i = 0; i < 80; ++i) group.push_back(force(("busy" + std::to_string(i)).c_str(), 1, {5}));
  LbeResolveStats busy;
  const std::vector<MarkerEntityRecord> out = resolve(group, std::vector<int>(group.size(), 0), 3, nullptr, &busy);
  EXPECT_EQ(out.size(), 301u);
  // At least 80 items must fit at once for node 5. The upper bound leaves the growth step open but
  // rules out a size taken from the whole group.
  EXPECT_GE(busy.itemCapacity, 80);
  EXPECT_LT(busy.itemCapacity, 200) << "sized by node 5's 80 loads, not the group's 380 records";
  EXPECT_EQ(busy.slotCapacity, 64);
}

}  // namespace

namespace {

// ---- group marker tables --------------------------------------------------

class LbcGroupTableTest : public LbeResolveTest {
 protected:
  // Two groups: a on nodes 4 and 5, b on node 6.
  int build(int mode, int* tableId, int* total, MarkerPagedArray& array) {
    // The loads of all groups stand in one flat list, which sizes cuts into groups: {1, 1} gives
    // a_ to the first and b_ to the second. In the call, the first 2 is the number of loads and
    // the second the number of groups.
    const int lbcs[2] = {a_, b_};
    const int sizes[2] = {1, 1};
    const int precedences[2] = {0, 0};
    const int attributes[2] = {0, 0};
    const float scales[2] = {1.0f, 1.0f};
    int counts[2] = {-1, -1};
    const int st = LbcCreateGrpMTable(mode, 1.0f, 2, 2, sizes, lbcs, precedences, attributes, scales, counts, tableId,
                                      0, nullptr, total, array);
    return st;
  }
  // The base SetUp must run first, since force() needs the nodes, the force type and its
  // variables. The loads give three markers in all, two from a_ and one from b_, which is the
  // total the tests expect.
  void SetUp() override {
    LbeResolveTest::SetUp();
    a_ = force("a", 1, {4, 5});
    b_ = force("b", 2, {6});
  }
  static int markerTables() {
    int count = 0;
    EXPECT_EQ(DbGetMarkerCount(&count), 0);
    return count;
  }
  int a_ = 0;
  int b_ = 0;
};

TEST_F(LbcGroupTableTest, ModeOneMakesOneTableForAllGroups) {
  MarkerPagedArray array;
  // The id starts at 77 and the total at -1, so the checks below show that mode 1 ignores the
  // incoming id and sets both. The total is 0 because the markers went to the table and not into
  // the array.
  int table = 77, total = -1;
  ASSERT_EQ(build(LBC_GRP_NEW_TABLE, &table, &total, array), 0);
  ASSERT_GT(table, 0);
  EXPECT_NE(table, 77);
  EXPECT_EQ(total, 0);
  EXPECT_TRUE(array.isEmpty(0));
  char name[64] = {};
  ASSERT_EQ(DbGetMarkerName(table, name), 0);
  EXPECT_STREQ(name, LBC_VECTORS_TABLE);
  EXPECT_EQ(markerTables(), 1);
  int count = 0;
  ASSERT_EQ(DbCountMarkerVectors(table, &count), 0);
  EXPECT_EQ(count, 3);
}

TEST_F(LbcGroupTableTest, ModeTwoAddsToTheGivenTable) {
  MarkerPagedArray array;
  int table = 0, total = 0;
  ASSERT_EQ(build(LBC_GRP_NEW_TABLE, &table, &total, array), 0);
  const int first = table;
  // The entities are removed but the table itself stays. The 3 vectors counted at the end thus
  // come from the second build alone; without this step the first three would be counted too.
  ASSERT_EQ(DbDeleteMarkerEntities(first), 0);
  ASSERT_EQ(build(LBC_GRP_ADD_TABLE, &table, &total, array), 0);
  EXPECT_EQ(table, first);
  EXPECT_EQ(markerTables(), 1);
  int count = 0;
  ASSERT_EQ(DbCountMarkerVectors(table, &count), 0);
  EXPECT_EQ(count, 3);
}

TEST_F(LbcGroupTableTest, ModesThreeAndFourKeepEveryGroupsRecords) {
  // A fresh array per mode keeps the records of one pass out of the next. The table id starts at 5
  // and must come back as 0, since these modes create no table.
  for (int mode : {LBC_GRP_RECORDS, LBC_GRP_RECORDS_FLAGS}) {
    MarkerPagedArray array;
    int table = 5, total = -1;
    ASSERT_EQ(build(mode, &table, &total, array), 0) << mode;
    EXPECT_EQ(table, 0);
    ASSERT_EQ(total, 3) << mode;
    EXPECT_EQ(markerTables(), 0);
    std::vector<int> owners, nodes;
    for (int i = 0; i < total; ++i) {
      const MarkerEntityRecord* r = array.at(i);
      owners.push_back(r->lbcId);
      nodes.push_back(r->entityId);
      std::int32_t locationId = -1, flag = -1;
      // The two values are read by byte offset, 48 and 52, so this test depends on the layout of
      // MarkerEntityRecord and must follow any change to it. memcpy reads them without an aliasing
      // problem.
      std::memcpy(&locationId, reinterpret_cast<const char*>(r) + 48, 4);
      std::memcpy(&flag, reinterpret_cast<const char*>(r) + 52, 4);
      EXPECT_EQ(locationId, 0);
      if (mode == LBC_GRP_RECORDS_FLAGS) {
        EXPECT_EQ(flag, 0);  // variable 1 has normalDirFlag 0
      }
      if (mode == LBC_GRP_RECORDS) {
        EXPECT_EQ(r->faType, 0);
      }
      EXPECT_GT(r->normal[0], 0.0f);
    }
    EXPECT_EQ(owners, (std::vector<int>{a_, a_, b_})) << "groups one after the other";
    // Only the first two entries are sorted. The order of the groups is part of the contract,
    // while the order of the nodes inside group a_ is left open, so node 6 must already be last.
    std::sort(nodes.begin(), nodes.begin() + 2);
    EXPECT_EQ(nodes, (std::vector<int>{4, 5, 6}));
  }
}

// A load case of another type than 2 brings no factors, and a load/BC
// without input data is accepted.
TEST_F(LbcGroupTableTest, LoadCaseOfOtherTypeAndLoadWithoutRows) {
  // The build without a load case gives the reference lengths, which are kept in expected before
  // the case is created.
  MarkerPagedArray plain;
  int table = 0, total = 0;
  ASSERT_EQ(build(LBC_GRP_RECORDS, &table, &total, plain), 0);
  std::vector<float> expected;
  for (int i = 0; i < total; ++i) expected.push_back(plain.at(i)->normal[0]);
  const int lbcs[2] = {a_, b_};
  std::vector<float> ones(2, 1.0f);
  std::vector<int> priorities(2, 0);
  int lc = 0;
  ASSERT_EQ(DbCreateLoadCase2("Static", 1.0f, 0, "", 2, lbcs, ones.data(), priorities.data(), "", 0.0f, &lc), 0);
  KdbRef<LoadCase> lcRef;
  ASSERT_TRUE(LoadCase::lookup(lcRef, lc).isOk());
  KdbRef<ControlInfo> info;
  ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
  ASSERT_TRUE(info->set_activeLoadCase(lcRef).isOk());
  // The active load case is set on the held ControlInfo record, and update() then stores the
  // change.
  ASSERT_TRUE(info.update().isOk());
  const int sizes[2] = {1, 1};
  const int zeros[2] = {0, 0};
  MarkerPagedArray withCase;
  // The group layout and factors equal those of build(). What differs is the null pointer for the
  // marker counts and the 1 after the table id, where build() passes 0.
  ASSERT_EQ(LbcCreateGrpMTable(LBC_GRP_RECORDS, 1.0f, 2, 2, sizes, lbcs, zeros, zeros, ones.data(), nullptr, &table, 1,
                               nullptr, &total, withCase),
            0);
  ASSERT_EQ(total, static_cast<int>(expected.size()));
  for (int i = 0; i < total; ++i) EXPECT_FLOAT_EQ(withCase.at(i)->normal[0], expected[static_cast<std::size_t>(i)]);

  const int bare = makeLbc("bare");
  onNodes(bare, {7});
  const int group[2] = {a_, bare};
  // One group of two loads this time, so the load without rows shares its group with a normal one.
  const int one[1] = {2};
  MarkerPagedArray mixed;
  EXPECT_EQ(LbcCreateGrpMTable(LBC_GRP_NEW_TABLE, 1.0f, 2, 1, one, group, zeros, zeros, ones.data(), nullptr, &table, 0,
                               nullptr, &total, mixed),
            0);
  EXPECT_GT(table, 0);
}

// Element edges of a load/BC with a variable whose normalDirFlag is 3 or 4
// take their evaluation locations as edge type 1154; other edges, faces,
// nodes and loads/BCs keep their type, on every record of the pass.
TEST_F(LbcGroupTableTest, EdgesOfLoadsWithNormalDirectionVariablesAreLocatedAs1154) {
  variable(lbctest::kTypeForce, 1, 0, 4, 1, 1, 2, 3);
  variable(lbctest::kTypeForce, 1, 0, 5, 1, 1, 2, 4);
  variable(lbctest::kTypeForce, 1, 0, 6, 1, 1, 2, 2);
  // Rows are stored in the order given. For flag3 the ordinary variable 1 comes before variable 4,
  // so an answer taken from the first row alone would be wrong.
  auto withVariable = [](const char* name, std::vector<int> variables) {
    const int lbc = makeLbc(name);
    for (int v : variables) row(lbc, v, 1, {1, 0, 0}, 1);
    return lbc;
  };
  const int flag3 = withVariable("flag3", {1, 4});
  const int flag4 = withVariable("flag4", {5});
  const int flag2 = withVariable("flag2", {6, 1});
  const int none = withVariable("none", {});
  struct Case {
    int lbc, type, located;
  };
  // The order matters as much as the values: loads alternate and flag4 returns at the end, so an
  // answer remembered for one load must not reach another. Only type 154 may change, and an
  // unknown load keeps its type.
  const Case cases[] = {
      {flag3, 154, 1154}, {flag3, 154, 1154},  // a later edge of the same load keeps it
      {flag3, 153, 153},  {flag3, 123, 123},  {flag3, 124, 124}, {flag4, 154, 1154},
      {flag2, 154, 154},  {a_, 154, 154},     {none, 154, 154},  {9999, 154, 154},  // no such load/BC
      {flag4, 154, 1154},
  };
  LbcLocationTypes types;
  for (const Case& c : cases) EXPECT_EQ(types.typeOf(c.lbc, c.type), c.located) << c.lbc << " " << c.type;
  // A pass of its own answers the same.
  LbcLocationTypes fresh;
  // Here flag2 is asked first and flag3 second, the reverse of the table above.
  EXPECT_EQ(fresh.typeOf(flag2, 154), 154);
  EXPECT_EQ(fresh.typeOf(flag3, 154), 1154);
}

TEST_F(LbcGroupTableTest, GroupsOfStoredFemDataGoEntityByEntity) {
  // LbcGroupUsesFemEntities judges the loads held in the display cache, so the cache must be
  // filled before the question. A single load without input data turns the answer for the whole
  // group to false.
  ASSERT_EQ(LbcDisplayCacheInit(), 0);
  ASSERT_EQ(LbcDisplayCacheAdd(a_, 0), 0);
  EXPECT_TRUE(LbcGroupUsesFemEntities(1));
  LbcDisplayCacheFree();
  const int bare = makeLbc("bare");
  onNodes(bare, {7});
  ASSERT_EQ(LbcDisplayCacheInit(), 0);
  ASSERT_EQ(LbcDisplayCacheAdd(a_, 0), 0);
  ASSERT_EQ(LbcDisplayCacheAdd(bare, 1), 0);
  EXPECT_FALSE(LbcGroupUsesFemEntities(1)) << "a load/BC without input data";
  LbcDisplayCacheFree();
}

}  // namespace

namespace {

// The builders' path: each load/BC evaluated for display, then merged.
TEST_F(LbeResolveTest, BuilderPathMergesTheLoadsOfTheGroup) {
  const int a = force("a", 1, {4, 5});
  const int b = force("b", 2, {4});
  const int lbcs[2] = {a, b};
  const int rows[2] = {1, 1};
  const int precedences[2] = {0, 0};
  const float scales[2] = {1.0f, 1.0f};
  int counts[2] = {0, 0};
  LbcGroupResolveInput in;
  in.n = 2;
  in.lbcIds = lbcs;
  in.dataRows = rows;
  in.precedences = precedences;
  in.scaleFactors = scales;
  in.markerCounts = counts;
  MarkerPagedArray array;
  int stored = 0;
  // Unlike resolve(), this test does not fill the display cache before the call.
  ASSERT_EQ(lbcResolveMTable(in, 0, &stored, nullptr, array), 0);
  // The counts are per load and taken before merging: 2 + 1 = 3 markers, of which the two on node
  // 4 become one stored record.
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 1);
  ASSERT_EQ(stored, 2);
  const MarkerEntityRecord at4 = array.at(0)->entityId == 4 ? *array.at(0) : *array.at(1);
  const MarkerEntityRecord at5 = array.at(0)->entityId == 4 ? *array.at(1) : *array.at(0);
  EXPECT_EQ(at4.conflictResolution[4], 2);
  EXPECT_EQ(at5.conflictResolution[4], 1);
  // Node 5 carries a alone with value 1 and node 4 carries 1 + 2, hence the factor 3.
  EXPECT_FLOAT_EQ(at4.normal[0], 3 * at5.normal[0]);
  // The displacement path keeps the same markers apart per component symbol.
  int dispStored = 0;
  MarkerPagedArray disp;
  ASSERT_EQ(lbcResolveDispMTable(in, 0, &dispStored, nullptr, disp), 0);
  EXPECT_EQ(dispStored, 2);
}

}  // namespace

namespace {

// ---- display on groups ----------------------------------------------------

class LbcGroupDisplayTest : public LbeResolveTest {
 protected:
  // The load case "Static" of the loads, made active.
  static void activeCase(const std::vector<int>& lbcs) {
    // Unit factors and equal priorities let every load of the case take part with its own value.
    std::vector<float> scales(lbcs.size(), 1.0f);
    std::vector<int> priorities(lbcs.size(), 0);
    int id = 0;
    ASSERT_EQ(DbCreateLoadCase2("Static", 1.0f, 0, "", static_cast<int>(lbcs.size()), lbcs.data(), scales.data(),
                                priorities.data(), "", 0.0f, &id),
              0);
    KdbRef<LoadCase> lc;
    ASSERT_TRUE(LoadCase::lookup(lc, id).isOk());
    KdbRef<ControlInfo> info;
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(info->set_activeLoadCase(lc).isOk());
    ASSERT_TRUE(info.update().isOk());
  }
  static int tables() {
    int count = 0;
    EXPECT_EQ(DbGetMarkerCount(&count), 0);
    return count;
  }
  // The table group 1 shows (0 when none).
  static int shownOnGroupOne() {
    // The two arrays are parallel: group groups[i] shows table markers[i]. They have room for
    // eight pairs, which a test posting more would exceed.
    int n = 0, groups[8] = {}, markers[8] = {};
    EXPECT_EQ(DbGetMarkerIdsInUse(&n, groups, markers), 0);
    for (int i = 0; i < n; ++i)
      if (groups[i] == 1) return markers[i];
    return 0;
  }
};

// Takes a group through its whole display life: posted by LbcGm, replaced by a second LbcGm, and
// cleared by a plot without loads. The table count stays at 1 throughout, which proves that old
// load/BC tables do not pile up.
TEST_F(LbcGroupDisplayTest, ActiveLoadCaseIsPostedOnTheGroupsWithItsLoads) {
  const int a = force("a", 1, {4, 5});
  const int b = force("b", 2, {6});
  activeCase({a, b});
  ASSERT_EQ(LbcGm(), 0);
  ASSERT_EQ(tables(), 1);
  const int table = shownOnGroupOne();
  ASSERT_GT(table, 0);
  int count = 0;
  ASSERT_EQ(DbCountMarkerEntities(table, &count), 0);
  EXPECT_EQ(count, 3);
  int n = 0;
  int* ids = nullptr;
  ASSERT_EQ(DbGetLbcsOfMarker(table, &n, &ids), 0);
  // The caller owns the id list, so it is copied and then released. It is sorted because the order
  // of the recorded loads is not presumed.
  std::vector<int> recorded(ids, ids + n);
  MEM_FREE(7, ids);
  std::sort(recorded.begin(), recorded.end());
  EXPECT_EQ(recorded, (std::vector<int>{a, b}));
  // Shown again: the old table goes, one new one is posted.
  ASSERT_EQ(LbcGm(), 0);
  EXPECT_EQ(tables(), 1);
  EXPECT_NE(shownOnGroupOne(), 0);
  // Without loads/BCs the load/BC tables are deleted and unposted; a marker
  // table of another kind stays.
  int other = 0;
  // This makes two tables, one of loads and one of results. The count of 1 after the empty plot,
  // with the lookup of other still succeeding, shows which of them was deleted.
  ASSERT_EQ(DbCreateMarkerTable("Result Markers", 0, nullptr, &other), 0);
  const int group = 1;
  ASSERT_EQ(lbcPlotMarkersOnGroups(LBC_PLOT_NEW, 0, nullptr, 1, &group, 0, nullptr), 0);
  EXPECT_EQ(tables(), 1);
  EXPECT_EQ(shownOnGroupOne(), 0);
  ASSERT_EQ(DbCountMarkerEntities(other, &count), 0);
  EXPECT_EQ(lbcDeleteGroupMTable(0, nullptr), 0);
  EXPECT_EQ(DbCountMarkerEntities(table, &count) != 0, true) << "deleted";
  EXPECT_EQ(count, 0);
}

TEST_F(LbcGroupDisplayTest, ReplaceWithoutCurrentGroupMakesANewTable) {
  const int a = force("a", 1, {4});
  activeCase({a});
  int table = 0;
  const int group = 1;
  // The replace mode is called with no current group, 0 and null, so there is nothing to replace
  // and the table is made and posted as new.
  ASSERT_EQ(lbcPlotMarkersOnGroups(LBC_PLOT_REPLACE, 1, &a, 1, &group, 0, nullptr, &table), 0);
  EXPECT_GT(table, 0);
  EXPECT_EQ(shownOnGroupOne(), table);
  // Build only: a table that is not posted.
  int built = 0;
  ASSERT_EQ(lbcPlotMarkersOnGroups(LBC_PLOT_BUILD, 1, &a, 1, &group, 0, nullptr, &built), 0);
  EXPECT_GT(built, 0);
  // Group 1 still shows the earlier table, so building neither posts the new one nor takes the old
  // one down.
  EXPECT_EQ(shownOnGroupOne(), table);
}

TEST_F(LbcGroupDisplayTest, GroupsLoadsWithoutRegionsAndEmptyCases) {
  int count = -1, ids[4] = {};
  // The first argument chooses the groups: 1 asks for those posted to the viewport, none here, and
  // 0 also finds group 1, which is not posted.
  ASSERT_EQ(LbcGetGroups(1, &count, ids), 0);
  EXPECT_EQ(count, 0) << "nothing posted to the viewport";
  ASSERT_EQ(LbcGetGroups(0, &count, ids), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ids[0], 1);
  const int a = force("a", 1, {4});
  int result = -1;
  ASSERT_EQ(LbcNoAppRegDisplay(a, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(lbcDeleteGroupMTable(0, nullptr), 0);
  int none = 0;
  EXPECT_NE(DbCountMarkerEntities(12345, &none), 0);
  EXPECT_EQ(none, 0);
}

}  // namespace
