// Element positions registered from result-definition rows through the
// element-position coordinate table, and the element and layered record
// decoders of the results reader, against coordinates worked by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "results/DirectAccess/qryelempos.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "tests/results/DirectAccess/stvstandin.h"

namespace {

// Shape 0 (element types without a shape row), key 1: one centroid point.
// Shape 4 (tetrahedron), key 0: two corners (kind 1) and two Gauss points
// (kind 2) in volume coordinates. Shapes 0 and 1, keys 4 and 5: a station.
const QryElemPositionCoordRow kRiRows[] = {
    {0, 0, 1, 1, 1, {0.5f, 0, 0, 0}, 0},
    {4, 1, 2, 0, 3, {0, 1, 0, 0}, 0},
    {4, 1, 1, 0, 3, {1, 0, 0, 0}, 0},
    {4, 2, 1, 0, 3, {0.5854102f, 0.1381966f, 0.1381966f, 0.1381966f}, 0},
    {4, 2, 2, 0, 3, {0.1381966f, 0.5854102f, 0.1381966f, 0.1381966f}, 0},
    {0, 0, 1, 4, 1, {}, 1},
    {1, 0, 1, 4, 1, {}, 1},
    {1, 0, 1, 5, 1, {}, 1},
};

class StvElemRecordInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetClient();
    QrySetElemPositionCoordTable(kRiRows, static_cast<int>(std::size(kRiRows)));
    DraStvAddDatabase("/models/wing.MASTER", &database);
    DraStvSetCurrentDatabase(database);
  }
  void TearDown() override {
    QrySetElemPositionCoordTable(nullptr, 0);
    StandInResetClient();
  }
  static std::vector<float> coordsOf(int id, int* type) {
    std::vector<float> c(4, -9.0f);
    DraStvLookupElementPositions(1, &id, type, c.data());
    return c;
  }
  int database = 0;
};

TEST_F(StvElemRecordInfo, CoordinateLookupByShapeKindPositionAndKey) {
  int type = -1;
  float c[4] = {-1, -1, -1, -1};
  ASSERT_EQ(QryGetElemPositionCoords(1, 0.0f, 2, 4, 0, &type, c), 0);
  EXPECT_EQ(type, 3);
  EXPECT_FLOAT_EQ(c[1], 1.0f);
  // A station row gives the station value.
  ASSERT_EQ(QryGetElemPositionCoords(0, 0.25f, 1, 1, 5, &type, c), 0);
  EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{0.25f, 0, 0, 0}));
  // No row: outs untouched.
  type = 77;
  EXPECT_EQ(QryGetElemPositionCoords(1, 0.0f, 3, 4, 0, &type, c), 1);
  EXPECT_EQ(type, 77);
  QrySetElemPositionCoordTable(nullptr, 0);
  EXPECT_EQ(QryGetElemPositionCoords(1, 0.0f, 2, 4, 0, &type, c), 1);
}

TEST_F(StvElemRecordInfo, CornerThenGaussPositionsSkipMissingRows) {
  // Element type 39 is a tetrahedron; row 380 has element position key 0.
  // Three positions are asked of each kind, two of each exist.
  int ids[6] = {-5, -5, -5, -5, -5, -5};
  int count = 3;
  ASSERT_EQ(DraStvAddCornerAndGaussPositions(39, &count, 380, ids), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{1, 2, 3, 4}));
  int type = 0;
  EXPECT_EQ(coordsOf(ids[0], &type), (std::vector<float>{1, 0, 0, 0}));
  EXPECT_EQ(type, 3);
  EXPECT_FLOAT_EQ(coordsOf(ids[3], &type)[1], 0.5854102f);
  // Registering them again gives the same ids.
  int again[6] = {};
  count = 3;
  ASSERT_EQ(DraStvAddCornerAndGaussPositions(39, &count, 380, again), 0);
  EXPECT_EQ(std::vector<int>(again, again + 4), std::vector<int>(ids, ids + 4));
  EXPECT_EQ(DraStvElementPositionCount(), 4);
}

TEST_F(StvElemRecordInfo, StationsOfTwoRowsGiveEachIdOnce) {
  // Element type 34 is a bar; rows 12 and 22 have position keys 4 and 5,
  // whose station rows give the same points.
  const float stations[] = {0.0f, 0.5f, 1.0f, 0.5f};
  const int rows[] = {12, 22};
  int ids[8] = {};
  int count = -1;
  ASSERT_EQ(DraStvAddStationElementPositions(34, 0, 4, stations, 2, rows, &count, ids), 0);
  ASSERT_EQ(count, 3);
  int type = 0;
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(coordsOf(ids[i], &type)[0], 0.5f * static_cast<float>(i)) << i;
  // No current database: nothing registered, the count untouched.
  DraStvSetCurrentDatabase(0);
  count = -1;
  EXPECT_EQ(DraStvAddStationElementPositions(34, 0, 4, stations, 2, rows, &count, ids), 0);
  EXPECT_EQ(count, -1);
}

TEST_F(StvElemRecordInfo, ElementRecordsOfCollectorsWithAndWithoutPositions) {
  // Element results of table code 4 reach collector 2 for element type 1 in
  // form 2, collector 1 in form 1, and the beam collector 4 for element
  // type 2.
  const int rodType = DraStvElemResultTypeId(1);
  const int beamType = DraStvElemResultTypeId(12);
  const int form5Type = DraStvElemResultTypeId(692);
  ASSERT_EQ(DraStvAddResultType(rodType, 2, 1, 2, 0, 1, 2), 0);
  ASSERT_EQ(DraStvAddResultType(beamType, 2, 1, 1, 0, 12, 4), 0);
  ASSERT_EQ(DraStvAddResultType(form5Type, 2, 1, 1, 0, 692, 1), 0);
  struct Case {
    DraStvRecordHeader header;
    int resultType, status, count, dataType, coordType, flag;
  };
  // Row 1: data type 2, coordinate type 1, form 1; row 12: data type 1,
  // coordinate type 0; row 692: numerical form 5.
  const Case cases[] = {
      {{4, 1, 2, 0, 0, 0}, rodType, 0, 1, 2, 1, 0},
      {{4, 2, 1, 0, 0, 0}, beamType, 0, 0, 1, 0, 0},
      {{4, 1, 1, 0, 0, 0}, form5Type, 0, 0, 1, 0, 1},
      {{4, 1, 2, 0, 0, 0}, rodType, 0, 1, 2, 1, 0},  // the same again, from the memo
  };
  for (const Case& c : cases) {
    int record[8] = {11, 0, 0, 0};
    int count = -1, ids[4] = {}, dataType = -1, coordType = -1, mid = -1, flag = -1;
    EXPECT_EQ(
        DraStvElementRecordInfo(c.header, c.resultType, 1, record, &count, ids, &dataType, &coordType, &mid, &flag),
        c.status);
    EXPECT_EQ(count, c.count) << c.resultType;
    EXPECT_EQ(dataType, c.dataType) << c.resultType;
    EXPECT_EQ(coordType, c.coordType) << c.resultType;
    EXPECT_EQ(mid, 0);
    EXPECT_EQ(flag, c.flag) << c.resultType;
    if (c.count == 1) {
      int type = 0;
      EXPECT_EQ(coordsOf(ids[0], &type), (std::vector<float>{0.5f, 0, 0, 0}));
    }
  }
  // No master-map row.
  int record[4] = {}, count = -1, ids[4], dataType, coordType, mid, flag;
  EXPECT_EQ(
      DraStvElementRecordInfo({4, 99, 1, 0, 0, 0}, rodType, 1, record, &count, ids, &dataType, &coordType, &mid, &flag),
      1);
}

TEST_F(StvElemRecordInfo, MidRecordsNameTheirLocationInTheirFirstWord) {
  // Solid stresses of element type 39 (collector 76) carry "GRID" or
  // "GAUS" in their first word.
  ASSERT_EQ(DraStvAddResultType(5000, 2, 1, 3, 0, 380, 76), 0);
  struct Case {
    const char* word;
    int count;
    std::vector<float> first;
  };
  const Case cases[] = {
      {"GRID", 2, {1, 0, 0, 0}}, {"GAUS", 2, {0.5854102f, 0.1381966f, 0.1381966f, 0.1381966f}}, {"CENT", 0, {}}};
  for (const Case& c : cases) {
    int record[8] = {};
    std::memcpy(record, c.word, 4);
    int count = -1, ids[9] = {}, dataType, coordType, mid = -1, flag;
    EXPECT_EQ(
        DraStvElementRecordInfo({5, 39, 1, 1, 1, 0}, 5000, 1, record, &count, ids, &dataType, &coordType, &mid, &flag),
        0);
    EXPECT_EQ(mid, 1);
    EXPECT_EQ(count, c.count) << c.word;
    if (c.count > 0) {
      int type = 0;
      EXPECT_EQ(coordsOf(ids[0], &type), c.first) << c.word;
    }
  }
}

TEST_F(StvElemRecordInfo, RowsOneHundredFourteenAndSeventeenCopyTheFirstWord) {
  for (int row : {114, 117, 113}) {
    const int type = 6000 + row;
    ASSERT_EQ(DraStvAddResultType(type, 2, 1, 1, 0, row, 2), 0);
    int record[4] = {42, 1, 2, 3};
    int count, ids[4], dataType, coordType, mid, flag;
    DraStvElementRecordInfo({4, 1, 2, 0, 0, 0}, type, 1, record, &count, ids, &dataType, &coordType, &mid, &flag);
    EXPECT_EQ(record[3], row == 113 ? 3 : 42) << row;
  }
}

TEST_F(StvElemRecordInfo, LayeredRecordsRegisterTheirStations) {
  // Beam forces of element type 2 reach collector 4; the station values of
  // the record give the points (s, 0, 0, 0).
  const int beamType = DraStvElemResultTypeId(12);
  ASSERT_EQ(DraStvAddResultType(beamType, 2, 1, 1, 0, 12, 4), 0);
  const float values[] = {0.0f, 0.25f, 1.0f};
  int count = -1, ids[3] = {};
  ASSERT_EQ(DraStvLayeredRecordInfo(2, values, {4, 2, 1, 0, 0, 0}, beamType, 1, 3, &count, ids), 0);
  ASSERT_EQ(count, 3);
  int type = 0;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(coordsOf(ids[i], &type), (std::vector<float>{values[i], 0, 0, 0})) << i;
  EXPECT_EQ(DraStvLayeredRecordInfo(2, values, {4, 99, 1, 0, 0, 0}, beamType, 1, 3, &count, ids), 1);
}

}  // namespace
