// Evaluated FE regions and data of LBCs, their reads and their removal.
#include <string>
#include <vector>

#include "db/fa/lbc/appbundle.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/region/appregion.h"
#include "db/util/dbfatal.h"
#include "db/util/dbintlist.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"

namespace {

using lbctest::LbcDbTest;

// One FE region of the LBC on (kind, id, sub id) with one datum per variable.
int addRegion(int lbc, int kind, int id, int sub, std::vector<int> vars, float value, int appRegionId = 1) {
  KdbRef<LbcFemRegion> region;
  EXPECT_EQ(DbCreateLbcFemRegionForEntity(lbc, kind, id, sub, region), 0);
  // The application region id is passed through here; the other attributes are the same for all
  // regions of these tests.
  EXPECT_EQ(DbLbcFemRegionSetAttributes(region, lbc, 1, 1, 0, appRegionId, 1, 1), 0);
  const int regionId = region->id();
  for (int v : vars) {
    // Each row is a static vector of data type 3 with the components value, value + 1 and value +
    // 2, so a test can tell from a number which region and component it came from. For value 4 the
    // row is 4, 5, 6.
    const float reals[3] = {value, value + 1, value + 2};
    const int dyn[3] = {0, 0, 0};
    EXPECT_EQ(DbCreateLbcFemDataRow(lbc, regionId, v, 3, 1, 0, 0, reals, dyn), 0);
  }
  return regionId;
}

// One scalar input row of data type 3. With evalFlag 1 the row stands for a variable whose values
// come from the FE rows; with 0 its own value holds for every region. The helper returns void
// because ASSERT_EQ needs that.
void addInput(int lbc, int var, int evalFlag, float value) {
  const float reals[3] = {value, 0, 0};
  const int z[3] = {0, 0, 0};
  ASSERT_EQ(DbCreateLbcInputData(lbc, var, 3, 0, 0, evalFlag, 0, "", reals, z, z, z, 0), 0);
}

TEST_F(LbcDbTest, FemDataMergedWithInputInVariableOrder) {
  const int lbc = makeLbc("temp");
  // The variables are added as 2, 5, 3, so the order 2, 3, 5 read back below can't be the order of
  // insertion.
  addInput(lbc, 2, 0, 20);
  addInput(lbc, 5, 0, 50);
  addInput(lbc, 3, 1, 30);
  addRegion(lbc, 123, 11, 0, {3}, 33);
  addRegion(lbc, 123, 12, 0, {3}, 34);
  int regions = 0, rows = 0;
  ASSERT_EQ(DbCountLbcFemData(lbc, &regions, &rows), 0);
  EXPECT_EQ(regions, 2);
  // The row count is per region and follows the three input rows; each region has a single FE row
  // of its own.
  EXPECT_EQ(rows, 3);

  int count = 0;
  // Two regions of three rows each: the per-region arrays need 2 entries and the per-row arrays 6.
  int types[2], ids[2], subs[2], pos[2], app[2], counts[2];
  int vars[6], dtypes[6], sov[6], dyn[6], ints[6], nodes[6];
  float reals[6][3];
  int fields[6][3], dynFields[6][3];
  ASSERT_EQ(DbGetLbcFemData(lbc, &count, types, ids, subs, pos, app, counts, vars, dtypes, sov, dyn, ints, reals,
                            fields, nodes, dynFields),
            0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[1], 3);
  // Each region gets a block of three rows. Variables 2 and 5 are copied from the input, and
  // variable 3, whose input row is marked evaluated, is filled from the region's FE row. The
  // second region starts at row 3, so its variable 3 is at reals[4].
  EXPECT_EQ(std::vector<int>(vars, vars + 6), (std::vector<int>{2, 3, 5, 2, 3, 5}));
  EXPECT_FLOAT_EQ(reals[1][0], 33.0f);
  EXPECT_FLOAT_EQ(reals[4][0], 34.0f);
  EXPECT_FLOAT_EQ(reals[2][0], 50.0f);
  EXPECT_EQ(types[0], 123);
  EXPECT_EQ(app[0], 1);

  // An LBC without regions is a normal result with count 0, while an LBC id that does not exist
  // gives an error status.
  const int empty = makeLbc("empty");
  ASSERT_EQ(DbInitLbcFemRegionByLbc(empty), 0);
  EXPECT_EQ(DbGetNextLbcFemRegion(), nullptr);
  ASSERT_EQ(DbGetLbcFemData(empty, &count, types, ids, subs, pos, app, counts, vars, dtypes, sov, dyn, ints, reals,
                            fields, nodes, dynFields),
            0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbGetLbcFemData(99, &count, types, ids, subs, pos, app, counts, vars, dtypes, sov, dyn, ints, reals, fields,
                            nodes, dynFields),
            13000213);
}

// A region with more data rows than its load set counts: the rows past the work area are damage,
// never left out.
TEST_F(LbcDbTest, FemDataRowsBeyondTheLoadSetsCountAreDamage) {
  for (int extra : {1, 2, 5}) {
    const int lbc = makeLbc(("over" + std::to_string(extra)).c_str());
    // One evaluated and one plain input row make the load set count 2. Only the plain one is added
    // to the region's own rows.
    addInput(lbc, 3, 1, 30);
    addInput(lbc, 4, 0, 40);
    // The load set counts 2 rows; the region holds 2 + extra evaluated rows besides the one input.
    std::vector<int> vars;
    for (int v = 0; v < 2 + extra; ++v) vars.push_back(10 + v);
    addRegion(lbc, 123, 11, 0, vars, 33);
    int count = 0;
    int types[1], ids[1], subs[1], pos[1], app[1], counts[1];
    // The largest case has 7 evaluated rows and one input row, 8 in all. Arrays of 16 rows keep
    // the test's own memory intact even if the reader went past the count before it throws.
    std::vector<int> v(16), dtypes(16), sov(16), dyn(16), ints(16), nodes(16);
    float reals[16][3];
    int fields[16][3], dynFields[16][3];
    EXPECT_THROW(DbGetLbcFemData(lbc, &count, types, ids, subs, pos, app, counts, v.data(), dtypes.data(), sov.data(),
                                 dyn.data(), ints.data(), reals, fields, nodes.data(), dynFields),
                 DbFatalError)
        << extra;
  }
}

// The vectors of a region's entities hold as many rows as the load set counts for as many regions
// as the stride: a region past the stride is refused before anything is written past it, and a
// region with more data rows than the load set counts is damage, for every count of extra rows.
TEST_F(LbcDbTest, RegionEntityVectorsStayWithinTheirRoom) {
  for (int extra : {0, 1, 3}) {
    const int lbc = makeLbc(("v" + std::to_string(extra)).c_str());
    // Two evaluated input rows give the load set its count of 2 rows; their zeros are not what is
    // read back.
    addInput(lbc, 1, 1, 0);
    addInput(lbc, 2, 1, 0);
    // Two regions of one data row each, and a third of 2 + extra rows where the load set counts 2.
    addRegion(lbc, 123, 10, 0, {1}, 1);
    addRegion(lbc, 123, 20, 0, {1}, 4);
    std::vector<int> vars;
    for (int v = 0; v < 2 + extra; ++v) vars.push_back(1 + v);
    addRegion(lbc, 123, 30, 0, vars, 7);
    // Room for two regions of two rows, and a guard row after it.
    float vectors[5][3] = {};
    // Rows 0 to 3 are the room of two rows for two regions. Row 4 is the guard, set to a value no
    // region uses.
    vectors[4][0] = -1;
    // The stride of 2 is smaller than the three regions, so the call is refused at the third one
    // even for extra 0. The two regions before it are already written: region 20 with value 4 sits
    // in row 1 as 4, 5, 6.
    EXPECT_EQ(DbGetLbcFemRegionEntities(lbc, 1, 2, vectors), LBC_STS_NO_REGION_AT_INDEX) << extra;
    EXPECT_FLOAT_EQ(vectors[4][0], -1.0f) << extra;
    EXPECT_FLOAT_EQ(vectors[0][0], 1.0f) << extra;
    EXPECT_FLOAT_EQ(vectors[1][2], 6.0f) << extra;
    // With room for the three regions: the third's rows past the count are damage.
    float all[6][3] = {};
    // Rows are grouped by variable, with one slot per region: row = variable index * stride +
    // region index. The third region's second variable is at 1 * 3 + 2 = 5 and holds 8, 9, 10, so
    // all[5][1] would be 9 for value 8 and is 8 for value 7.
    if (extra == 0) {
      ASSERT_EQ(DbGetLbcFemRegionEntities(lbc, 1, 3, all), 0);
      EXPECT_FLOAT_EQ(all[2][0], 7.0f);
      EXPECT_FLOAT_EQ(all[5][1], 8.0f);
    } else {
      EXPECT_THROW(DbGetLbcFemRegionEntities(lbc, 1, 3, all), DbFatalError) << extra;
    }
  }
}

TEST_F(LbcDbTest, FemDataRowFieldLookups) {
  const int lbc = makeLbc("l");
  const int region = addRegion(lbc, 123, 1, 0, {}, 0);
  const float r[3] = {1, 2, 3};
  const int missingMiddle[3] = {0, 99, 0};
  // Slot 0 needs no lookup and field 99 in slot 1 does not exist, so the missing field is the last
  // result and becomes the status. The row is stored all the same.
  EXPECT_EQ(DbCreateLbcFemDataRow(lbc, region, 1, 3, 0, 1, 0, r, missingMiddle), kdbNotFound);
  const int foundLast[3] = {99, 5, 0};
  // Here the missing field comes first and field 5 is found after it, so the status is 0. The
  // status tells of the last lookup, not of whether all fields were found.
  EXPECT_EQ(DbCreateLbcFemDataRow(lbc, region, 2, 3, 0, 1, 0, r, foundLast), 0);
  EXPECT_EQ(DbCreateLbcFemDataRow(lbc, 999, 2, 3, 0, 1, 0, r, foundLast), kdbNotFound);
  // Both rows on the region count, including the one that returned kdbNotFound. The call for
  // region 999 added nothing.
  EXPECT_EQ(DbCountAllLbcFemData(), 2);
  ASSERT_EQ(DbInitLbcFemDataByRegion(region), 0);
  // The walk hands out a pointer to a record that the next call fills anew, so a caller that needs
  // a row for longer has to copy it.
  const DbLbcFemDataRecord* row = DbGetLbcFemDataRows();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->dynFieldId[1], 0);
  row = DbGetLbcFemDataRows();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->dynFieldId[1], 5);
  EXPECT_EQ(DbGetLbcFemDataRows(), nullptr);
  EXPECT_EQ(row->lbcVariableId, 2) << "the record keeps its last contents";
  EXPECT_EQ(DbDeleteLbcFemDataByLbc(makeLbc("none")), 0);
}

TEST_F(LbcDbTest, RemovalFromEvaluationDeletesRegionsAndClearsFlag) {
  const int lbc = makeLbc("l");
  addRegion(lbc, 123, 1, 0, {1}, 1);
  addRegion(lbc, 123, 2, 0, {1}, 1);
  ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  const int other = makeLbc("untouched");
  // This LBC is flagged evaluated but has no regions, to tell the clearing of the flag apart from
  // the mere call of the delete.
  ASSERT_EQ(DbLbcSetEvaluated(other, 1), 0);
  EXPECT_EQ(DbDeleteLbcFemRegionByLbc(other), 0);
  int flag = 0;
  DbLbcGetEvaluated(other, &flag);
  EXPECT_EQ(flag, 1) << "no regions: the flag stays";

  EXPECT_EQ(DbDeleteLbcFemRegionByLbc(lbc), 0);
  DbLbcGetEvaluated(lbc, &flag);
  EXPECT_EQ(flag, 0);
  // These are counts over the whole database; they can be 0 because the other LBC has no regions
  // and no application region uses the nodes.
  EXPECT_EQ(LbcFemRegion::getCount(), 0);
  EXPECT_EQ(LbcFemData::getCount(), 0) << "the data rows go with their regions";
  EXPECT_EQ(AppRegionItem::getCount(), 0) << "unreferenced items are released";
}

TEST_F(LbcDbTest, RegionChangeTakesLbcOutOfEvaluation) {
  const int lbc = makeLbc("l");
  const int types[2] = {123, 123}, ids[2] = {1, 2}, subs[2] = {0, 0};
  // The application region holds nodes 1 and 2, but only node 1 gets an FE region below.
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, types, ids, subs), 0);
  addRegion(lbc, 123, 1, 0, {1}, 1);
  ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  KdbRef<Lbc> ref;
  ASSERT_EQ(DbGetLbcById(lbc, ref), 0);
  KdbRef<ApplicationRegion> def;
  ASSERT_EQ(DbGetLbcAppRegionByIndex(ref, 0, def), 0);
  KdbRef<AppRegionBundle> bundle;
  ASSERT_EQ(DbGetLbcAppRegionBundle(def, ref, bundle), 0);
  // Node 2 has no FE region of its own. Taking it out still ends the evaluation of the whole LBC,
  // so the region of node 1 goes too.
  ASSERT_EQ(DbRemoveEntityFromAppRegionBundle(123, 2, bundle), 0);
  int flag = 1;
  DbLbcGetEvaluated(lbc, &flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(LbcFemRegion::getCount(), 0);
  int item = 0;
  // The item of node 2 lost its last user and is gone. Node 1's item outlives its FE region
  // because the application region still refers to it.
  EXPECT_EQ(DbCountAppRegionItems(&item), 0);
  EXPECT_EQ(item, 1) << "node 1 is still in the region";
}

TEST_F(LbcDbTest, EntityQueriesAndDeletions) {
  const int a = makeLbc("a");
  const int b = makeLbc("b");
  // Stored with kind 153 and sub id 2 but queried below as kind 124 with the same id 40, so the
  // query does not depend on an exact match of the kind.
  addRegion(a, 153, 40, 2, {1}, 1);
  addRegion(b, 123, 7, 0, {1}, 1);
  IntList lbcs{};
  // Kind 2 is refused with an error status, which differs from finding no LBC.
  EXPECT_EQ(DbGetEvaluatedLbcsOnEntity(2, 7, &lbcs), 13000268);
  ASSERT_EQ(DbGetEvaluatedLbcsOnEntity(124, 40, &lbcs), 0);
  ASSERT_EQ(lbcs.count, 1);
  EXPECT_EQ(lbcs.items[0], a);
  // The list's items are allocated for the caller, who has to free them after each successful
  // query.
  MemFree(7, lbcs.items, __FILE__, __LINE__);

  ASSERT_EQ(DbInitLbcByEntity(123, 7), 0);
  const DbLbcFemRegionRecord* r = DbNextLbcByEntity();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->lbcId, b);
  EXPECT_EQ(DbNextLbcByEntity(), nullptr);

  EXPECT_EQ(DbDeleteLbcFemRegionsOfEntity(2, 7), 13000268);
  EXPECT_EQ(DbDeleteLbcFemRegionsOfEntityAll(124, 40), 0);
  // Starts at -1 so that the 0 expected for the first LBC must have been written by the call.
  int n = -1;
  EXPECT_EQ(DbCountLbcFemRegions(a, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(DbCountLbcFemRegions(b, &n), 0);
  EXPECT_EQ(n, 1);
}

TEST_F(LbcDbTest, MergedItemsKeepOneRegionPerLbc) {
  const int a = makeLbc("a");
  const int b = makeLbc("b");
  // The first LBC has a region on both nodes and the second only on node 1. Merging node 1 into
  // node 2 would give the first LBC two regions on one item, so one is dropped, while the second
  // LBC's region just moves: 3 regions become 2.
  addRegion(a, 123, 1, 0, {1}, 1);
  addRegion(a, 123, 2, 0, {1}, 1);
  addRegion(b, 123, 1, 0, {1}, 1);
  KdbRef<AppRegionItem> from, into;
  ASSERT_EQ(DbAppRegionItemLookup(123, 1, 0, from), 0);
  ASSERT_EQ(DbAppRegionItemLookup(123, 2, 0, into), 0);
  ASSERT_EQ(DbMergeLbcFemRegionsOfItem(from, into), 0);
  EXPECT_EQ(LbcFemRegion::getCount(), 2);
  IntList lbcs{};
  ASSERT_EQ(DbGetEvaluatedLbcsOnEntity(123, 2, &lbcs), 0);
  EXPECT_EQ(lbcs.count, 2);
  MemFree(7, lbcs.items, __FILE__, __LINE__);
  KdbRef<AppRegionItem> gone;
  // The merged item is removed, so a later lookup of node 1 no longer finds it.
  EXPECT_EQ(DbAppRegionItemLookup(123, 1, 0, gone), 13000256);
}

TEST_F(LbcDbTest, SortedReadsForDisplay) {
  const int lbc = makeLbc("p", lbctest::kTypePressure, 2);
  {
    KdbRef<Lbc> ref;
    ASSERT_EQ(DbGetLbcById(lbc, ref), 0);
    // The block ends the reference to the LBC before the regions are added and loaded.
    ref->targetElemDim().set(0, 2);
  }
  // Added as 30, 10, 20 with the value id / 10, so both the order and the pairing of values with
  // elements can be checked after sorting.
  addRegion(lbc, 124, 30, 0, {1}, 3);
  addRegion(lbc, 124, 10, 0, {1}, 1);
  addRegion(lbc, 124, 20, 0, {1}, 2);
  ASSERT_EQ(DbLoadLbcFemRegionsSorted(lbc), 0);
  EXPECT_EQ(DbLbcFemRegionSortMode(), 1) << "category 2 on ELEM2D sorts by element";
  std::vector<int> order;
  for (const DbLbcFemRegionRecord* r = DbNextLbcFemRegionSorted(); r; r = DbNextLbcFemRegionSorted())
    order.push_back(r->entityId);
  EXPECT_EQ(order, (std::vector<int>{10, 20, 30}));
  // The walk above ran to its end. Rewinding starts the loaded list again without another load, so
  // the second call returns element 20.
  DbRewindLbcFemRegionsSorted();
  ASSERT_NE(DbNextLbcFemRegionSorted(), nullptr);
  EXPECT_EQ(DbNextLbcFemRegionSorted()->entityId, 20);
  // The sorted list stays loaded between calls, so whoever loads it also has to release it.
  DbReleaseLbcFemRegionsSorted();

  int count = 0, types[3], ids[3], subs[3], tops[3];
  ASSERT_EQ(DbGetLbcFemRegionForDisplay(lbc, 1, &count, types, ids, subs, tops), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ids[0], 10);
  const float dummy[3] = {0, 0, 0};
  const int z[3] = {0, 0, 0};
  // The evaluated input row gives the load set a count of one row per region, which sizes the
  // vector read that follows.
  ASSERT_EQ(DbCreateLbcInputData(lbc, 1, 3, 1, 0, 1, 0, "", dummy, z, z, z, 0), 0);
  float vectors[3][3] = {};
  ASSERT_EQ(DbGetLbcFemRegionEntities(lbc, 1, 3, vectors), 0);
  EXPECT_FLOAT_EQ(vectors[0][0], 1.0f);
  EXPECT_FLOAT_EQ(vectors[2][0], 3.0f);
  // Element 30 is third in sorted order and has value 3, so its components are 3, 4, 5.
  EXPECT_FLOAT_EQ(vectors[2][2], 5.0f);

  const int empty = makeLbc("e");
  // Loading an LBC without regions succeeds, and the walk then ends at once.
  EXPECT_EQ(DbLoadLbcFemRegionsSorted(empty), 0);
  EXPECT_EQ(DbNextLbcFemRegionSorted(), nullptr);
}

}  // namespace
