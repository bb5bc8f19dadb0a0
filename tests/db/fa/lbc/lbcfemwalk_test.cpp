// FE data count and the value walks of an LBC.
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcfemwalk.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// One FE data row as a test writes it: sv is 0 for a scalar and 1 for a vector, dyn is 1 when
// dynField holds field ids. An empty dynField in the braces becomes three zeros.
struct Row {
  int var, sv, dyn;
  float r[3];
  int dynField[3];
};

// Puts a node region on application region 1 and adds the rows in the given order, which is also
// the order the walks are expected to return them in.
int addRegion(int lbc, int id, const std::vector<Row>& rows) {
  KdbRef<LbcFemRegion> region;
  EXPECT_EQ(DbCreateLbcFemRegionForEntity(lbc, 123, id, 0, region), 0);
  EXPECT_EQ(DbLbcFemRegionSetAttributes(region, lbc, 1, 1, 0, 1, 1, 1), 0);
  const int regionId = region->id();
  for (const Row& row : rows)
    EXPECT_EQ(DbCreateLbcFemDataRow(lbc, regionId, row.var, 3, row.sv, row.dyn, 0, row.r, row.dynField), 0);
  return regionId;
}

void addInput(int lbc, int var, int dataType, int sv, int dyn, int evalFlag, int integer, float real) {
  const float reals[3] = {real, real, real};
  const int z[3] = {0, 0, 0};
  // A dynamic row refers to field 5 in all three slots; a static row passes zeros instead.
  const int fields[3] = {5, 5, 5};
  ASSERT_EQ(DbCreateLbcInputData(lbc, var, dataType, sv, dyn, evalFlag, integer, "", reals, z, dyn ? fields : z, z, 0),
            0);
}

struct Got {
  int var, id;
  float v;
};

std::vector<Got> walkSS(int lbc) {
  std::vector<Got> out;
  EXPECT_EQ(DbFGetAllFemSSbyId(lbc), 0);
  int var, type, id, sub, pos, app;
  // The value lives outside the loop and is not reset, so a row for which the walk writes nothing
  // shows the value of the row before.
  float value = -1, scale;
  while (DbFGetNextFemSSbyId(&var, &type, &id, &sub, &value, &scale, &pos, &app) == 0) out.push_back({var, id, value});
  return out;
}

TEST_F(LbcDbTest, FemCountIsInputRowsTimesRegions) {
  const int lbc = makeLbc("count");
  int count = -1;
  ASSERT_EQ(DbGetLbcFemCount(lbc, &count), 0);
  EXPECT_EQ(count, 0);
  // Regions without any data rows, so the count below can only come from regions times input rows:
  // 5 * 3 = 15.
  for (int id : {1, 2, 3, 4, 5}) addRegion(lbc, id, {});
  for (int var : {1, 2, 3}) addInput(lbc, var, 3, 0, 0, 0, 0, 1.0f);
  ASSERT_EQ(DbGetLbcFemCount(lbc, &count), 0);
  EXPECT_EQ(count, 15);

  // Without FE regions, an FE-only application region counts its entities.
  const int fe = makeLbc("fe");
  const int types[4] = {123, 123, 123, 123}, ids[4] = {1, 2, 3, 4}, subs[4] = {0, 0, 0, 0};
  // No FE regions are made for this LBC. Its four nodes take their place in the count, so two
  // input rows give 4 * 2 = 8.
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(fe, 1, 4, types, ids, subs), 0);
  addInput(fe, 1, 3, 0, 0, 0, 0, 1.0f);
  addInput(fe, 2, 3, 0, 0, 0, 0, 1.0f);
  ASSERT_EQ(DbGetLbcFemCount(fe, &count), 0);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(DbGetLbcFemCount(fe, nullptr), 13000242);
}

TEST_F(LbcDbTest, StaticScalarWalkGivesFeRowsThenInputPerRegion) {
  const int lbc = makeLbc("ss");
  // Only static scalar rows belong to this walk: the vector row of variable 3 here and the dynamic
  // row of region 12 are passed over.
  addRegion(lbc, 11, {{2, 0, 0, {7, 0, 0}, {}}, {3, 1, 0, {9, 9, 9}, {}}, {4, 0, 0, {8, 0, 0}, {}}});
  addRegion(lbc, 12, {{2, 0, 1, {6, 0, 0}, {5, 0, 0}}});
  struct Input {
    int var, dataType, evalFlag, integer;
    float real;
  } inputs[] = {{1, 1, 0, 4, 0}, {5, 3, 0, 0, 2.5f}, {6, 3, 1, 0, 99}, {7, 9, 0, 0, 0}};
  for (const Input& in : inputs) addInput(lbc, in.var, in.dataType, 0, 0, in.evalFlag, in.integer, in.real);

  // After the FE rows, each input row is given for all regions before the next input row starts.
  // Variable 1 has data type 1 and yields its integer 4, and variable 6 is skipped because it is
  // marked evaluated.
  const std::vector<Got> got = walkSS(lbc);
  // Data type 9 leaves the caller's value as it was (the value before it).
  const std::vector<Got> want = {{2, 11, 7},    {4, 11, 8},    {1, 11, 4},    {1, 12, 4},
                                 {5, 11, 2.5f}, {5, 12, 2.5f}, {7, 11, 2.5f}, {7, 12, 2.5f}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].var, want[i].var) << i;
    EXPECT_EQ(got[i].id, want[i].id) << i;
    EXPECT_FLOAT_EQ(got[i].v, want[i].v) << i;
  }
}

TEST_F(LbcDbTest, ScalarWalkWithoutInputGivesPlaceholderPerRegion) {
  const int lbc = makeLbc("none");
  addRegion(lbc, 21, {{2, 0, 0, {7, 0, 0}, {}}});
  addRegion(lbc, 22, {});
  // Without input rows the stored FE row of variable 2 is not returned either; each region yields
  // one entry with variable 0 and value 0.
  const std::vector<Got> got = walkSS(lbc);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, 21);
  EXPECT_EQ(got[1].id, 22);
  for (const Got& g : got) {
    EXPECT_EQ(g.var, 0);
    EXPECT_EQ(g.v, 0.0f);
  }
  const int empty = makeLbc("empty");
  // With neither regions nor input the walk starts normally and ends at once, unlike the unknown
  // LBC below, whose start fails.
  EXPECT_TRUE(walkSS(empty).empty());
  EXPECT_EQ(DbFGetAllFemSSbyId(999), 13000213);
}

TEST_F(LbcDbTest, VectorWalksHandOutNullComponents) {
  const int lbc = makeLbc("vec");
  const float null = DbLbcNullComponent();
  // One static and one dynamic vector row in the same region: each of the two walks has to return
  // its own row and then end.
  addRegion(lbc, 31, {{1, 1, 0, {1.0f, null, 3.0f}, {}}, {2, 1, 1, {null, 4.0f, 5.0f}, {12, 5, 12}}});
  int var, type, id, sub, pos, app, nulls[3], fields[3];
  float values[3], scale;
  ASSERT_EQ(DbFGetAllFemSVbyId(lbc), 0);
  ASSERT_EQ(DbFGetNextFemSVbyId(&var, &type, &id, &sub, values, nulls, &scale, &pos, &app), 0);
  EXPECT_EQ(var, 1);
  EXPECT_EQ(values[0], 1.0f);
  // A null component is handed out as 0 with the flag -1, so a caller must test the flag to tell
  // it from a real zero.
  EXPECT_EQ(values[1], 0.0f);
  EXPECT_EQ(values[2], 3.0f);
  EXPECT_EQ(nulls[0], 0);
  EXPECT_EQ(nulls[1], -1);
  EXPECT_EQ(nulls[2], 0);
  EXPECT_FLOAT_EQ(scale, 1.0f);
  // This status marks the end of a walk; the loops of these tests stop on any status other than 0.
  EXPECT_EQ(DbFGetNextFemSVbyId(&var, &type, &id, &sub, values, nulls, &scale, &pos, &app), 13000117);

  ASSERT_EQ(DbFGetAllFemDVbyId(lbc), 0);
  ASSERT_EQ(DbFGetNextFemDVbyId(&var, &type, &id, &sub, values, fields, nulls, &scale, &pos, &app), 0);
  EXPECT_EQ(var, 2);
  // The row was written with field 12 in this slot, but its value is null, so no field is kept for
  // it. Slots 1 and 2 keep fields 5 and 12.
  EXPECT_EQ(fields[0], 0);
  EXPECT_EQ(fields[1], 5);
  EXPECT_EQ(fields[2], 12);
  EXPECT_EQ(nulls[0], -1);
  EXPECT_EQ(values[1], 4.0f);
  EXPECT_EQ(DbFGetNextFemDVbyId(&var, &type, &id, &sub, values, fields, nulls, &scale, &pos, &app), 13000117);
}

TEST_F(LbcDbTest, DynamicScalarWalkCarriesFieldIds) {
  const int lbc = makeLbc("ds");
  // The static row of variable 3 has to be left out of the dynamic walk.
  addRegion(lbc, 41, {{2, 0, 1, {6, 0, 0}, {12, 0, 0}}, {3, 0, 0, {1, 0, 0}, {}}});
  addInput(lbc, 1, 3, 0, 1, 0, 0, 1.5f);
  int var, type, id, sub, pos, app, field;
  float value, scale;
  ASSERT_EQ(DbFGetAllFemDSbyId(lbc), 0);
  ASSERT_EQ(DbFGetNextFemDSbyId(&var, &type, &id, &sub, &value, &field, &scale, &pos, &app), 0);
  EXPECT_EQ(var, 2);
  EXPECT_EQ(field, 12);
  // After the region's own row comes the dynamic input row, with field 5 from addInput and its
  // value 1.5.
  ASSERT_EQ(DbFGetNextFemDSbyId(&var, &type, &id, &sub, &value, &field, &scale, &pos, &app), 0);
  EXPECT_EQ(var, 1);
  EXPECT_EQ(field, 5);
  EXPECT_FLOAT_EQ(value, 1.5f);
  EXPECT_EQ(DbFGetNextFemDSbyId(&var, &type, &id, &sub, &value, &field, &scale, &pos, &app), 13000117);
}

}  // namespace
