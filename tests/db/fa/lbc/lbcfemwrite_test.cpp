// FE data writers and bulk reads of LBC data.
#include <map>
#include <vector>

#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcfemwalk.h"
#include "db/fa/lbc/lbcfemwrite.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// One entry of the static scalar walk, kept with its entity so that a test can see which region a
// row ended up in.
struct Datum {
  int var, type, id;
  float v0;
};

std::vector<Datum> ssWalk(int lbc) {
  std::vector<Datum> out;
  EXPECT_EQ(DbFGetAllFemSSbyId(lbc), 0);
  // The loop ends on the first status other than 0, so a failure in the middle would show up as
  // too few entries.
  int var, type, id, sub, pos, app;
  float value = 0, scale;
  while (DbFGetNextFemSSbyId(&var, &type, &id, &sub, &value, &scale, &pos, &app) == 0)
    out.push_back({var, type, id, value});
  return out;
}

TEST_F(LbcDbTest, ScalarWriterGroupsEntriesWithoutEntityIntoPreviousRegion) {
  const int lbc = makeLbc("ss");
  // The second entry has type 0 and id 0, which names no entity. Its value is added to the region
  // of node 5 made by the entry before, so three entries give two regions.
  const int vars[3] = {1, 2, 1}, types[3] = {123, 0, 123}, ids[3] = {5, 0, 6}, subs[3] = {0, 0, 0};
  const int pos[3] = {0, 0, 0}, regions[3] = {1, 1, 1};
  const float values[3] = {1.5f, 2.5f, 3.5f};
  const float scale = 2.0f;
  ASSERT_EQ(DbCreateFemSS(lbc, 3, vars, types, ids, subs, values, &scale, pos, regions), 0);
  int count = 0;
  ASSERT_EQ(DbCountLbcFemRegions(lbc, &count), 0);
  EXPECT_EQ(count, 2);
  // An evaluated input row: the walk reads the FE rows and spreads nothing.
  const float reals[3] = {0, 0, 0};
  const int z[3] = {0, 0, 0};
  // The evaluated input row is needed for the read: a scalar walk without any input row returns
  // placeholders instead of the FE rows.
  ASSERT_EQ(DbCreateLbcInputData(lbc, 1, 3, 0, 0, 1, 0, "", reals, z, z, z, 0), 0);
  const std::vector<Datum> got = ssWalk(lbc);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].id, 5);
  // This is the entry that came without an entity; it reports node 5, the owner of its region.
  EXPECT_EQ(got[1].id, 5);
  EXPECT_EQ(got[1].var, 2);
  EXPECT_EQ(got[2].id, 6);
  EXPECT_FLOAT_EQ(got[2].v0, 3.5f);
  DbLbcRecord* rec = nullptr;
  // The scale is kept once on the LBC and not with the rows, so the writer's scale argument
  // replaces it for all data of the LBC.
  ASSERT_EQ(DbGetLbc(lbc, &rec), 0);
  EXPECT_FLOAT_EQ(rec->scaleFactor, 2.0f);

  // n = 0 writes nothing but sets the scale factor.
  const float other = 4.0f;
  // With n = 0 the arrays are not read and may be null, but the LBC must exist, as the last call
  // shows with id 999.
  EXPECT_EQ(DbCreateFemSS(lbc, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &other, nullptr, nullptr), 0);
  ASSERT_EQ(DbGetLbc(lbc, &rec), 0);
  EXPECT_FLOAT_EQ(rec->scaleFactor, 4.0f);
  EXPECT_EQ(DbCreateFemSS(999, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &other, nullptr, nullptr), 13000103);
}

TEST_F(LbcDbTest, VectorWriterStoresNullComponentsForTheWalk) {
  const int lbc = makeLbc("sv");
  const int vars[1] = {1}, types[1] = {123}, ids[1] = {7}, subs[1] = {0}, regions[1] = {1};
  const float values[3] = {1.0f, 9.0f, 3.0f};
  // The flag -1 makes the second component null, so the 9.0 given for it is dropped and reads back
  // as 0.
  const int nulls[3] = {0, -1, 0};
  const float scale = 1.0f;
  // The position array may be null for this writer.
  ASSERT_EQ(DbCreateFemSV(lbc, 1, vars, types, ids, subs, values, nulls, &scale, nullptr, regions), 0);
  // Field 12 is an existing field, so its absence below is due to the null flag and not to a
  // failed lookup.
  const int fields[3] = {5, 12, 5};
  ASSERT_EQ(DbCreateFemDV(lbc, 1, vars, types, ids, subs, values, fields, nulls, &scale, nullptr, regions), 0);
  int var, type, id, sub, pos, app, flags[3], dyn[3];
  float got[3], s;
  ASSERT_EQ(DbFGetAllFemSVbyId(lbc), 0);
  ASSERT_EQ(DbFGetNextFemSVbyId(&var, &type, &id, &sub, got, flags, &s, &pos, &app), 0);
  EXPECT_EQ(got[1], 0.0f);
  EXPECT_EQ(flags[1], -1);
  EXPECT_EQ(got[2], 3.0f);
  ASSERT_EQ(DbGetAllFemDataByLbc(lbc), 0);
  ASSERT_EQ(DbGetNextFemDataByLbc(&var, &type, &id, &sub, got, dyn, flags, &s, &pos, &app), 0);
  EXPECT_EQ(dyn[0], 5);
  EXPECT_EQ(dyn[1], 0) << "no field for a null component";
  EXPECT_EQ(dyn[2], 5);
  EXPECT_EQ(flags[1], -1);
  // Only the dynamic row was returned, although the static writer ran on the same LBC and node
  // before.
  EXPECT_EQ(DbGetNextFemDataByLbc(&var, &type, &id, &sub, got, dyn, flags, &s, &pos, &app), 13000117);
}

TEST_F(LbcDbTest, GeneralWritersCreateRegionsWithRowCounts) {
  const int lbc = makeLbc("general");
  const int types[3] = {123, 123, 124}, ids[3] = {1, 2, 3}, subs[3] = {0, 0, 0}, pos[3] = {0, 0, 0};
  // counts tells how many of the following rows belong to each region: the first takes rows 0 and
  // 1, the second none, the third row 2. The row arrays are read straight through, so the sum of
  // counts has to match their length.
  const int regions[3] = {1, 1, 1}, counts[3] = {2, 0, 1};
  const int vars[3] = {1, 2, 1}, dtypes[3] = {3, 1, 3}, sov[3] = {0, 0, 1}, dyn[3] = {0, 0, 0}, ints[3] = {0, 7, 0};
  // Three components per row, so the vector of the third row starts at index 6.
  const float reals[9] = {1, 0, 0, 0, 0, 0, 4, 5, 6};
  const int fields[9] = {};
  ASSERT_EQ(
      DbCreateLbcFemData(lbc, 3, types, ids, subs, pos, regions, counts, vars, dtypes, sov, dyn, ints, reals, fields),
      0);
  int n = 0;
  ASSERT_EQ(DbCountLbcFemRegions(lbc, &n), 0);
  // The second region is made even though it has no data rows.
  EXPECT_EQ(n, 3);
  ASSERT_EQ(DbCountFemDataByLbcVar(lbc, 1, &n), 0);
  // Variable 1 occurs in rows 0 and 2, which belong to different regions.
  EXPECT_EQ(n, 2);
  // Static per-entity walk: integer data type 1 reads as its integer.
  ASSERT_EQ(DbGetAllStaticFemDataByLbc(lbc), 0);
  int var, type, id, sub, p, app, flags[3];
  float values[3], scale;
  std::vector<float> first;
  while (DbGetNextStaticFemDataByLbc(&var, &type, &id, &sub, values, flags, &scale, &p, &app) == 0)
    first.push_back(values[0]);
  // The walk returns scalars and vectors alike. The middle row has data type 1, so its 7 comes
  // from ints and not from its reals, which are zero.
  EXPECT_EQ(first, (std::vector<float>{1, 7, 4}));

  // An application region the type lacks: the region is made and the writer
  // stops with the engine's not-found result.
  const int missing[1] = {7}, one[1] = {1};
  EXPECT_EQ(
      DbCreateLbcFemData(lbc, 1, types, ids, subs, pos, missing, one, vars, dtypes, sov, dyn, ints, reals, fields), 1);

  // Regions of application region 0 and no sets continue the FE set order.
  KdbRef<LbcType> force;
  ASSERT_TRUE(LbcType::lookup(force, lbctest::kTypeForce).isOk());
  KdbRef<ApplicationRegion> zero;
  ASSERT_TRUE(ApplicationRegion::insert(zero, force, 0).isOk());
  // The second entry has application region 0 and no set, so it takes the order after the first.
  // The third names set 5 and starts again at 1, although 2 is its entry in orders.
  const int sets[3] = {0, 0, 5}, femSets[3] = {0, 0, 0}, orders[3] = {0, 0, 2}, regions2[3] = {1, 0, 0};
  const int lbc2 = makeLbc("two");
  ASSERT_EQ(DbCreateLbcFemData2Reg(lbc2, 3, types, ids, subs, pos, regions2, orders, sets, femSets, counts, vars,
                                   dtypes, sov, dyn, ints, reals, fields),
            0);
  ASSERT_EQ(DbInitLbcFemRegionByLbc(lbc2), 0);
  // Collected in walk order, which here is the order in which the regions were written.
  std::vector<int> femOrders;
  while (DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion()) femOrders.push_back(r->femRegionSetOrder);
  EXPECT_EQ(femOrders, (std::vector<int>{1, 2, 1}));
  // The LBC is looked up before any array is used, so null arrays do no harm here. The status
  // differs from the 13000103 of the scalar writer.
  EXPECT_EQ(DbCreateLbcFemData(999, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
            13000213);
}

TEST_F(LbcDbTest, GeneralWritersLeaveMissingFieldsNullAndGoOn) {
  // Field 5 exists, field 99 does not; each writer makes both regions and
  // both rows, the slot of field 99 stays null.
  const int types[2] = {123, 123}, ids[2] = {1, 2}, subs[2] = {0, 0}, pos[2] = {0, 0};
  const int regions[2] = {1, 1}, counts[2] = {1, 1};
  const int vars[2] = {1, 1}, dtypes[2] = {3, 3}, sov[2] = {0, 0}, dyn[2] = {1, 1}, ints[2] = {0, 0};
  const float reals[6] = {1, 0, 0, 2, 0, 0};
  // Three slots per row: the first row has fields 5 and 99, the second only 99. With the missing
  // field both after a found one and alone, the writer has to carry on in each case.
  const int fields[6] = {5, 99, 0, 99, 0, 0};
  const int orders[2] = {0, 0}, sets[2] = {0, 0}, femSets[2] = {0, 0};
  // Runs the same data through both general writers, which have to give the same result.
  for (int twoRegions = 0; twoRegions < 2; ++twoRegions) {
    SCOPED_TRACE(twoRegions);
    const int lbc = makeLbc(twoRegions ? "dyn2" : "dyn1");
    const int st = twoRegions ? DbCreateLbcFemData2Reg(lbc, 2, types, ids, subs, pos, regions, orders, sets, femSets,
                                                       counts, vars, dtypes, sov, dyn, ints, reals, fields)
                              : DbCreateLbcFemData(lbc, 2, types, ids, subs, pos, regions, counts, vars, dtypes, sov,
                                                   dyn, ints, reals, fields);
    // A missing field does not change the status, unlike a missing application region, so a caller
    // learns of it only from the empty slot.
    EXPECT_EQ(st, 0);
    int n = 0;
    ASSERT_EQ(DbCountLbcFemRegions(lbc, &n), 0);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(DbCountFemDataByLbcVar(lbc, 1, &n), 0);
    EXPECT_EQ(n, 2);
    std::map<int, std::vector<int>> slots;  // by FE region
    // This walk covers the rows of all LBCs, and the second pass also sees those of the first, so
    // rows are filtered by LBC.
    ASSERT_EQ(DbInitAllLbcFemData(), 0);
    while (DbLbcFemDataRecord* row = DbNextLbcFemData())
      if (row->lbcId == lbc) slots[row->femRegionId] = {row->dynFieldId[0], row->dynFieldId[1], row->dynFieldId[2]};
    ASSERT_EQ(slots.size(), 2u);
    // The map sorts by region id, so the first entry is the lower id, expected to be node 1's
    // region, and the last is node 2's.
    EXPECT_EQ(slots.begin()->second, (std::vector<int>{5, 0, 0}));
    EXPECT_EQ(slots.rbegin()->second, (std::vector<int>{0, 0, 0}));
  }
}

TEST_F(LbcDbTest, BulkInputReadsByKindWithinCapacity) {
  const int lbc = makeLbc("bulk");
  // Written as 2, 1 and read back as 1, 2: the bulk read orders rows by variable.
  const int vars[2] = {2, 1};
  const float values[2][3] = {{1, 2, 3}, {4, 5, 6}};
  const int fields[2][3] = {{0, 0, 0}, {0, 0, 0}};
  const int flags[2][3] = {{0, 0, 0}, {0, -1, 0}};
  const float scale = 3.0f;
  ASSERT_EQ(DbCreateLbcSV(lbc, 2, vars, values, fields, flags, &scale), 0);
  DbLbcRecord* rec = nullptr;
  ASSERT_EQ(DbGetLbc(lbc, &rec), 0);
  // The expected scale is taken from the record, since the bulk read repeats the LBC's scale for
  // each row.
  const float lbcScale = rec->scaleFactor;

  int count = -1, ids[2], outFields[6], outFlags[6];
  float outValues[6], scales[2];
  ASSERT_EQ(DbBulkGetLbcSV(lbc, 2, &count, ids, outValues, outFields, outFlags, scales), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 2);
  // Three values per row. Row 0 is variable 1, written as 4, 5, 6 with the middle one null, so
  // index 1 reads 0 with the flag -1. Index 4 is the middle component of variable 2 and is not
  // null.
  EXPECT_EQ(outValues[1], 0.0f);
  EXPECT_EQ(outFlags[1], -1);
  EXPECT_EQ(outFlags[4], 0);
  EXPECT_EQ(scales[0], lbcScale);
  EXPECT_EQ(scales[1], lbcScale);
  // Room for one row is too little for two. The count still reports the full 2, so a caller can
  // size its arrays from it and read again.
  EXPECT_EQ(DbBulkGetLbcSV(lbc, 1, &count, ids, outValues, outFields, outFlags, scales), 13000117);
  EXPECT_EQ(count, 2);
  // The LBC has no dynamic scalar rows. That is success with count 0, not an error.
  EXPECT_EQ(DbBulkGetLbcDS(lbc, 2, &count, ids, outValues, outFields, outFields, scales), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbBulkGetLbcSS(999, 2, &count, ids, outValues, outFields, scales), 13000213);
}

TEST_F(LbcDbTest, UnevaluatedInputSpreadOverRegions) {
  const int lbc = makeLbc("spread");
  for (int id : {1, 2, 3, 4}) {
    KdbRef<LbcFemRegion> region;
    // The regions get no data rows, so whatever the walk returns must come from the input row.
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, 123, id, 0, region), 0);
  }
  const float reals[3] = {2.5f, 0, 0};
  const int z[3] = {0, 0, 0}, dynField[3] = {12, 0, 0};
  // One dynamic scalar input row, not evaluated, with value 2.5 and field 12.
  ASSERT_EQ(DbCreateLbcInputData(lbc, 3, 3, 0, 1, 0, 0, "", reals, z, dynField, z, 0), 0);
  ASSERT_EQ(DbGetAllFemDataByLbc(lbc), 0);
  int var, type, id, sub, pos, app, dyn[3], flags[3];
  float values[3], scale;
  std::vector<int> entities;
  // The single input row is returned once per region with the same value and field, in the order
  // the regions were made.
  while (DbGetNextFemDataByLbc(&var, &type, &id, &sub, values, dyn, flags, &scale, &pos, &app) == 0) {
    entities.push_back(id);
    EXPECT_EQ(values[0], 2.5f);
    EXPECT_EQ(dyn[0], 12);
  }
  EXPECT_EQ(entities, (std::vector<int>{1, 2, 3, 4}));
  int count = 0;
  ASSERT_EQ(DbCountFemDataByLbcVar(lbc, 3, &count), 0);
  // The count includes the spread: one input row over four regions counts as 4, although no FE row
  // is stored.
  EXPECT_EQ(count, 4);
}

}  // namespace
