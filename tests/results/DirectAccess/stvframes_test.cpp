// Coordinate frames of an attached model against the stand-in server: CSTM
// frames taken as stored, GEOM1 frames resolved through chains of frames and
// grids, and the conversions from cylindrical and spherical coordinates,
// all against axes and points worked by hand.
#include "results/DirectAccess/stvframes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvserver.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"

namespace {

constexpr int kFrServer = 8;

void frPush(std::vector<int>* w, double v) {
  int pair[2];
  std::memcpy(pair, &v, sizeof pair);
  w->insert(w->end(), pair, pair + 2);
}

std::vector<int> frGrid(int id, int cp, double x, double y, double z) {
  std::vector<int> w = {13, 1, 0, 0, id, cp};
  for (double v : {x, y, z}) frPush(&w, v);
  w.push_back(0);
  return w;
}

// A frame through three grids (record types 5 to 7).
std::vector<int> frByGrids(int type, int id, int g1, int g2, int g3) { return {10, type, 0, 0, id, 0, 0, g1, g2, g3}; }

// A frame through three points in a reference frame (record types 8 to 10).
std::vector<int> frByPoints(int type, int id, int reference, const std::vector<double>& points) {
  std::vector<int> w = {26, type, 0, 0, id, 0, 0, reference};
  for (double v : points) frPush(&w, v);
  return w;
}

class StvFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetClient();
    server.datablocks.resize(2);
    server.datablocks[0].name = "GEOM1";
    server.datablocks[0].type = 5;
    server.datablocks[0].key = 30;
    server.datablocks[1].name = "CSTM";
    server.datablocks[1].type = 5;
    server.datablocks[1].key = 31;
    database = stvfix::ServeDatabase(kFrServer, "/models/frames.MASTER");
  }
  void TearDown() override { StandInResetClient(); }

  void record(int block, int key, int type, const std::vector<int>& words) {
    StandInDatablock& d = server.datablocks[static_cast<size_t>(block)];
    d.keyRecord.push_back(key);
    d.keyRecord.push_back(type);
    d.keyedRecords[key] = words;
  }

  void enter(const char* name, int key) {
    auto* r = new DraStvDatablock();
    std::strcpy(r->name, name);
    r->key = key;
    r->project = r->version = 1;
    r->type = DRA_STV_IFP;
    r->serverId = kFrServer;
    r->databaseId = database;
    DraStvEnterDatablock(DRA_STV_IFP_LIST, r);
  }

  static void expectFrame(const DraStvFrameTable& t, int k, int id, const std::vector<float>& origin,
                          const std::vector<float>& matrix) {
    ASSERT_LT(k, t.count);
    EXPECT_EQ(t.ids[static_cast<size_t>(k)], id);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t.origins[3 * static_cast<size_t>(k) + i], origin[i], 1e-5) << id;
    for (int i = 0; i < 9; ++i)
      EXPECT_NEAR(t.matrices[9 * static_cast<size_t>(k) + i], matrix[i], 1e-5) << id << " " << i;
  }

  StvStandIn server;
  int database = 0;
};

TEST_F(StvFrames, ChainsOfGridAndPointFramesResolveToTheBasicFrame) {
  // Frame 1 (rectangular) through basic grids 101, 102, 103: the identity
  // at (1, 0, 0). Frame 2 (cylindrical) through points of frame 1: turned a
  // quarter about z. Frame 3 through grids 201-203 given in frame 2.
  record(0, 101, 1, frGrid(101, 0, 1, 0, 0));
  record(0, 102, 1, frGrid(102, 0, 1, 0, 1));
  record(0, 103, 1, frGrid(103, 0, 2, 0, 0));
  record(0, 201, 1, frGrid(201, 2, 0, 0, 0));
  record(0, 202, 1, frGrid(202, 2, 0, 0, 2));
  record(0, 203, 1, frGrid(203, 2, 1, 90, 0));
  record(0, 1001, 5, frByGrids(5, 1, 101, 102, 103));
  record(0, 1002, 9, frByPoints(9, 2, 1, {0, 0, 0, 0, 0, 1, 0, 1, 0}));
  record(0, 1003, 5, frByGrids(5, 3, 201, 202, 203));
  record(0, 1004, 6, frByGrids(6, 4, 101, 101, 103));  // degenerate
  enter("GEOM1", 30);
  EXPECT_EQ(DraStvReadCoordFrames(), 0);
  DraStvFrameTable t;
  ASSERT_EQ(DraStvCoordFrameTable(&t), 0);
  ASSERT_EQ(t.count, 3);
  // Columns are the axes: x, y, z.
  expectFrame(t, 0, 1, {1, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  expectFrame(t, 1, 3, {1, 0, 0}, {-1, 0, 0, 0, -1, 0, 0, 0, 1});
  expectFrame(t, 2, 2, {1, 0, 0}, {0, -1, 0, 1, 0, 0, 0, 0, 1});
  EXPECT_EQ(t.types, (std::vector<int>{1, 1, 2}));
}

TEST_F(StvFrames, CstmFramesAreTakenAsStoredAndGeom1IsNotRead) {
  // Two frames in single precision; frame 7's twelve reals start at 13.
  StandInDatablock& c = server.datablocks[1];
  c.header = {0, 0, 2, 0, 1, 24};
  c.words = {5, 1, 0, 1, 7, 2, 0, 13};
  for (int k = 0; k < 24; ++k) {
    const float v = static_cast<float>(k) * 0.5f;
    int w;
    std::memcpy(&w, &v, sizeof w);
    c.words.push_back(w);
  }
  record(0, 1001, 5, frByGrids(5, 1, 101, 102, 103));
  enter("CSTM", 31);
  enter("GEOM1", 30);
  EXPECT_EQ(DraStvReadCoordFrames(), 0);
  DraStvFrameTable t;
  ASSERT_EQ(DraStvCoordFrameTable(&t), 0);
  ASSERT_EQ(t.count, 2);
  expectFrame(t, 0, 5, {0, 0.5f, 1}, {1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f});
  expectFrame(t, 1, 7, {6, 6.5f, 7}, {7.5f, 8, 8.5f, 9, 9.5f, 10, 10.5f, 11, 11.5f});
  for (const std::string& call : server.calls) EXPECT_NE(call.rfind("ifpkeys", 0), 0u) << call;
}

TEST_F(StvFrames, WithoutGeom1ThereAreNoFrames) {
  DraStvGeomFrames frames;
  EXPECT_EQ(DraStvReadGeomFrames(&frames), DRA_STV_NO_DATABLOCK);
  EXPECT_EQ(DraStvReadCoordFrames(), 0);
  DraStvFrameTable t;
  ASSERT_EQ(DraStvCoordFrameTable(&t), 0);
  EXPECT_EQ(t.count, 0);
}

TEST(StvFrameMath, CylindricalAndSphericalPointsAndDegenerateFrames) {
  // A frame at (1, 2, 3) whose axes are y, z, x of the basic frame.
  const double t[12] = {1, 2, 3, 0, 0, 1, 1, 0, 0, 0, 1, 0};
  const double local[3] = {1, 90, 0};
  double basic[3];
  // Cylindrical (1, 90, 0): origin + second axis.
  DraStvLocalToBasic(2, local, t, basic);
  EXPECT_NEAR(basic[0], 1.0, 1e-5);
  EXPECT_NEAR(basic[1], 2.0, 1e-5);
  EXPECT_NEAR(basic[2], 4.0, 1e-5);
  // Spherical (1, 90, 0): origin + first axis.
  DraStvLocalToBasic(3, local, t, basic);
  EXPECT_NEAR(basic[0], 1.0, 1e-5);
  EXPECT_NEAR(basic[1], 3.0, 1e-5);
  EXPECT_NEAR(basic[2], 3.0, 1e-5);
  // Rectangular.
  const double p[3] = {1, 2, 3};
  DraStvLocalToBasic(1, p, t, basic);
  EXPECT_EQ(std::vector<double>(basic, basic + 3), (std::vector<double>{1 + 3, 2 + 1, 3 + 2}));
  // Coincident or collinear points make no frame.
  const double a[3] = {0, 0, 0}, b[3] = {0, 0, 1}, c[3] = {0, 0, 2};
  double out[12] = {7};
  EXPECT_EQ(DraStvFrameFromPoints(a, a, c, out), 1);
  EXPECT_EQ(DraStvFrameFromPoints(a, b, c, out), 1);
  EXPECT_EQ(out[0], 7);
}

}  // namespace
