// FEM regions of a load/BC: column assembly and storage of one and two regions.
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "loadsbcs/femeval/LbcFemRegion.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/strings/utltime.h"

namespace {

using lbctest::LbcDbTest;

// The null marker is taken from the library's own setter, so the sample data holds whatever bit
// pattern the storage code tests for.
float lbcFemRegionNull() {
  float v = 0;
  UtlSetNullReal(&v);
  return v;
}

struct LbcFemStoredRow {
  int variableId, dataType, vectorFlag, mode, reserved;
  float values[3];
  int fields[3];
};

// One stored region, copied out of its record, with the data rows that belong to it in the order
// they were read.
struct LbcFemStoredRegion {
  int kind, id, sub, nodePosition, appRegionId, setOrder, appRegionSet, femSet;
  std::vector<LbcFemStoredRow> rows;
};

// Works in two passes: the first lists the regions, the second opens a data query for each of
// them, so no data query starts while the region loop is still running. It uses EXPECT rather than
// ASSERT because gtest's fatal checks need a function that returns void.
std::vector<LbcFemStoredRegion> lbcFemRegionRead(int lbc) {
  std::vector<LbcFemStoredRegion> out;
  std::vector<int> femIds;
  EXPECT_EQ(DbInitLbcFemRegionByLbc(lbc), 0);
  while (DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion()) {
    out.push_back({r->entityType,
                   r->entityId,
                   r->entitySubId,
                   r->nodePosition,
                   r->appRegionId,
                   r->appRegionSetOrder,
                   r->appRegionSet,
                   r->femSet,
                   {}});
    // Kept in step with out: femIds[i] is the key for the rows of out[i].
    femIds.push_back(r->femRegionId);
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    // A nonzero status leaves the region with an empty row list instead of failing the test; the
    // test without variables accepts just that result.
    if (DbInitLbcFemDataByRegion(femIds[i]) != 0) continue;
    while (DbLbcFemDataRecord* d = DbGetLbcFemDataRows()) {
      // The record's integerValue goes into reserved, and the two arrays start as zeros until the
      // copies below fill them.
      LbcFemStoredRow row{d->lbcVariableId, d->dataType, d->scalarOrVector, d->dynamicFlag, d->integerValue, {}, {}};
      std::memcpy(row.values, d->realValue, sizeof row.values);
      std::memcpy(row.fields, d->dynFieldId, sizeof row.fields);
      out[i].rows.push_back(row);
    }
  }
  return out;
}

// One region: a node with one point and an element face with two points;
// variables: scalar 1 (data kind 1), vector 2 (kind 2), 3 (kind 0: skipped).
struct LbcFemRegionInput {
  int regionCount = 1;
  int appRegionIds[2] = {1, 2};
  // Only the first regionCount entries count, so the sample uses two entities and the first two
  // entries of the per-entity arrays, which makes 1 + 2 = 3 points.
  int entitiesPerRegion[2] = {2, 0};
  int pointsPerEntity[3] = {1, 2, 0};
  int kinds[3] = {123, 153, 0};
  int ids[3] = {5, 7, 0};
  int subIds[3] = {0, 2, 0};
  // One entry per point, not per entity: 0 belongs to the node, 1 and 3 to the two points of the
  // face.
  int nodePositions[5] = {0, 1, 3, 0, 0};
  int variableCount = 3;
  int variableIds[3] = {1, 2, 3};
  int vectorFlags[3] = {0, 1, 0};
  // Three ids per variable: 5, 0, 0 for the scalar, 12, 5, 0 for the vector and zeros for the
  // skipped variable.
  int fieldIds[9] = {5, 0, 0, 12, 5, 0, 0, 0, 0};
  int dataKinds[3] = {1, 2, 0};
  // Must match the number of nonzero data kinds, since values holds blocks for those variables
  // alone.
  int valuedCount = 2;
  // Variable after variable, three reals per point.
  std::vector<float> values;
};

LbcFemRegionInput lbcFemRegionSample() {
  LbcFemRegionInput in;
  const float null = lbcFemRegionNull();
  // Component c of valued variable v at point p is at 9 * v + 3 * p + c. The vector at the second
  // point thus starts at 9 + 3 = 12 and reads 4, 5, 6.
  in.values = {10, 0, 0, null, 0, 0, 30, 0, 0,   // scalar at the three points
               1,  2, 3, 4,    5, 6, 7,  8, 9};  // vector
  return in;
}

// Passes the input on unchanged and returns the routine's status. The mode goes in the first entry
// of the mode record and is expected back in each stored row.
int lbcFemRegionStore1(int lbc, const LbcFemRegionInput& in, int mode) {
  const int modeRecord[2] = {mode, 0};
  return LBC_FEM_REGION1(&lbc, nullptr, modeRecord, &in.regionCount, in.appRegionIds, in.entitiesPerRegion,
                         in.pointsPerEntity, in.kinds, in.ids, in.subIds, in.nodePositions, &in.variableCount,
                         in.variableIds, in.vectorFlags, nullptr, nullptr, nullptr, in.values.data(), in.fieldIds,
                         in.dataKinds, &in.valuedCount);
}

// A negative count adds nothing, so the sum is 3 + 0 + 4 = 7 and not 5.
TEST(LbcFemRegionColumns, PointsSumSkipsNegativeCounts) {
  const int counts[4] = {3, -2, 0, 4};
  const int n = 4;
  EXPECT_EQ(LBC_FEM_DATA_POINTS(counts, &n), 7);
}

// The source runs variable, point, component; the result runs point, variable, component. The
// value 10 is the second variable at the first point: it moves from index 6 to index 3.
TEST(LbcFemRegionColumns, RegroupPutsValuesInPointOrder) {
  const float byVariable[12] = {1, 2, 3, 4, 5, 6, 10, 20, 30, 40, 50, 60};
  const int stride = 3, points = 2, valued = 2;
  float byPoint[12] = {};
  LBC_FEM_DATA_REGROUP(byVariable, &stride, &points, &valued, byPoint);
  const float expected[12] = {1, 2, 3, 10, 20, 30, 4, 5, 6, 40, 50, 60};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(byPoint[i], expected[i]) << i;
}

// Entity data is repeated for each of its points, while positions are already per point. Entity 8
// has two points and so fills two rows; the region counts 1 and 2 put it in region 1 and the other
// two entities in region 2.
TEST(LbcFemRegionColumns, SpreadWritesOneRowPerPointWithItsRegion) {
  const int regions = 2, perRegion[2] = {1, 2}, points[3] = {2, 1, 1};
  const int kinds[3] = {124, 123, 154}, ids[3] = {8, 9, 10}, subs[3] = {0, 0, 3}, positions[4] = {1, 2, 0, 4};
  const int regionIds[2] = {1, 2};
  // The output columns need room for the sum of the point counts, here 2 + 1 + 1 = 4.
  int k[4], id[4], sub[4], pos[4], reg[4];
  LBC_FEM_DATA_SPREAD(&regions, perRegion, kinds, ids, subs, points, positions, regionIds, k, id, sub, pos, reg);
  EXPECT_EQ(std::vector<int>(k, k + 4), (std::vector<int>{124, 124, 123, 154}));
  EXPECT_EQ(std::vector<int>(id, id + 4), (std::vector<int>{8, 8, 9, 10}));
  EXPECT_EQ(std::vector<int>(sub, sub + 4), (std::vector<int>{0, 0, 0, 3}));
  EXPECT_EQ(std::vector<int>(pos, pos + 4), (std::vector<int>{1, 2, 0, 4}));
  EXPECT_EQ(std::vector<int>(reg, reg + 4), (std::vector<int>{1, 1, 2, 2}));
}

TEST_F(LbcDbTest, FemRegion1StoresRowsPerPointAndSkipsNullScalars) {
  struct Case {
    int mode;
    int scalarField;  // first field id of the scalar's row
    int vectorFields[3];
  };
  // Both modes store the same values, but the field ids survive only in mode 1; mode 2 is expected
  // to store zeros in their place. Each case gets its own load/BC, so the regions of one do not
  // show up in the other.
  for (const Case& c : {Case{1, 5, {12, 5, 0}}, Case{2, 0, {0, 0, 0}}}) {
    const int lbc = makeLbc(c.mode == 1 ? "mode1" : "mode2");
    ASSERT_EQ(lbcFemRegionStore1(lbc, lbcFemRegionSample(), c.mode), 0);
    const std::vector<LbcFemStoredRegion> got = lbcFemRegionRead(lbc);
    // One region is stored per point, not per entity. The check is fatal because the lines below
    // index the result.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, 123);
    EXPECT_EQ(got[0].id, 5);
    EXPECT_EQ(got[1].kind, 153);
    EXPECT_EQ(got[1].id, 7);
    EXPECT_EQ(got[1].sub, 2);
    EXPECT_EQ(got[2].sub, 2);
    EXPECT_EQ(got[1].nodePosition, 1);
    EXPECT_EQ(got[2].nodePosition, 3);
    for (const LbcFemStoredRegion& r : got) EXPECT_EQ(r.appRegionId, 1);
    // The null scalar at the second point gives no row there.
    ASSERT_EQ(got[0].rows.size(), 2u);
    ASSERT_EQ(got[1].rows.size(), 1u);
    ASSERT_EQ(got[2].rows.size(), 2u);
    // At the third point the scalar is not null, so it comes first; its 30 is the seventh real of
    // the sample.
    const LbcFemStoredRow& scalar = got[2].rows[0];
    EXPECT_EQ(scalar.variableId, 1);
    EXPECT_EQ(scalar.dataType, 3);
    EXPECT_EQ(scalar.vectorFlag, 0);
    EXPECT_EQ(scalar.mode, c.mode);
    EXPECT_EQ(scalar.reserved, 0);
    EXPECT_EQ(scalar.values[0], 30.0f);
    EXPECT_EQ(scalar.values[1], 0.0f);
    EXPECT_EQ(scalar.values[2], 0.0f);
    EXPECT_EQ(scalar.fields[0], c.scalarField);
    EXPECT_EQ(scalar.fields[1], 0);
    // With the null scalar left out, the vector is row 0 at the second point.
    const LbcFemStoredRow& vector = got[1].rows[0];
    EXPECT_EQ(vector.variableId, 2);
    EXPECT_EQ(vector.vectorFlag, 1);
    EXPECT_EQ(vector.values[0], 4.0f);
    EXPECT_EQ(vector.values[2], 6.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vector.fields[i], c.vectorFields[i]);
  }
}

TEST_F(LbcDbTest, FemRegion1WithoutValuedVariablesStoresRegionsOnly) {
  const int lbc = makeLbc("novars");
  LbcFemRegionInput in = lbcFemRegionSample();
  in.variableCount = 0;
  in.valuedCount = 0;
  in.values.clear();
  ASSERT_EQ(lbcFemRegionStore1(lbc, in, 1), 0);
  const std::vector<LbcFemStoredRegion> got = lbcFemRegionRead(lbc);
  ASSERT_EQ(got.size(), 3u);
  for (const LbcFemStoredRegion& r : got) EXPECT_TRUE(r.rows.empty());
}

// No load/BC is created here, so 999 is an id that the storage step has to reject.
TEST_F(LbcDbTest, FemRegion1ReportsStorageFailure) { EXPECT_EQ(lbcFemRegionStore1(999, lbcFemRegionSample(), 1), -1); }

// Five points are split 3 and 2 over two regions. The set order restarts at 1 in the second
// region, while the values keep running through all five points.
TEST_F(LbcDbTest, FemRegion2NumbersRowsWithinEachRegion) {
  const int lbc = makeLbc("pin", lbctest::kTypeTwoRegion);
  LbcFemRegionInput in;
  in.regionCount = 2;
  in.entitiesPerRegion[0] = 2;  // 1 + 2 points
  in.entitiesPerRegion[1] = 1;  // 2 points
  in.pointsPerEntity[2] = 2;
  in.kinds[2] = 124;
  in.ids[2] = 11;
  const int nodePositions[5] = {0, 1, 2, 1, 2};
  std::memcpy(in.nodePositions, nodePositions, sizeof in.nodePositions);
  in.variableCount = 1;
  in.dataKinds[0] = 3;
  in.valuedCount = 1;
  // One valued variable at five points takes 5 * 3 = 15 reals; the first of each triple carries
  // the point's number, which shows which row landed where.
  in.values = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0};
  const int modeRecord[1] = {0};
  ASSERT_EQ(LBC_FEM_REGION2(&lbc, nullptr, modeRecord, &in.regionCount, in.appRegionIds, in.entitiesPerRegion,
                            in.pointsPerEntity, in.kinds, in.ids, in.subIds, in.nodePositions, &in.variableCount,
                            in.variableIds, in.vectorFlags, nullptr, nullptr, nullptr, in.values.data(), in.fieldIds,
                            in.dataKinds, nullptr, &in.valuedCount),
            0);
  const std::vector<LbcFemStoredRegion> got = lbcFemRegionRead(lbc);
  ASSERT_EQ(got.size(), 5u);
  std::vector<int> orders, regions, values;
  for (const LbcFemStoredRegion& r : got) {
    orders.push_back(r.setOrder);
    regions.push_back(r.appRegionId);
    EXPECT_EQ(r.appRegionSet, 1);
    EXPECT_EQ(r.femSet, 1);
    ASSERT_EQ(r.rows.size(), 1u);
    values.push_back(static_cast<int>(r.rows[0].values[0]));
  }
  EXPECT_EQ(orders, (std::vector<int>{1, 2, 3, 1, 2}));
  EXPECT_EQ(regions, (std::vector<int>{1, 1, 1, 2, 2}));
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5}));
  // The last point belongs to the third entity, the only one in region 2.
  EXPECT_EQ(got[4].kind, 124);
  EXPECT_EQ(got[4].id, 11);
}

}  // namespace
