// List results of the structural-solver client against the stand-in
// server: a fixture database with two statics subcases, displacements of
// three grids and rod forces, attached through the whole connection; the
// values asked for a list of grids or elements come back with their frames
// as the fixture holds them. The helpers of the readers (orientation codes,
// beam stations, position option, grid-point-force node positions) against
// values worked by hand.
#include "results/DirectAccess/stvlistresults.h"
#include "results/DirectAccess/stvelemresmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../../utilities/isolate.h"
#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/qryelempos.h"
#include "results/DirectAccess/stvconnect.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvmerge.h"
#include "results/DirectAccess/stvmodel.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "results/DirectAccess/stvtrace.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"

namespace {

class StvListResults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(folder.SetUp("stvlr", "truss"));
    master = folder.master;
    fixture(3);
  }
  void TearDown() override { folder.TearDown(); }

  // The truss of n grids and two rods.
  void fixture(int n) { stvfix::TrussDatablocks(server, n); }

  void attach() {
    DraJobParams params;
    DraParamsSetValue(&params, 7, "ON");
    int status = -1;
    testing::internal::CaptureStdout();
    DraStvConnect(master.c_str(), &params, &database, &status);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);
  }

  // The result case of load case `lc`.
  int resultCase(int lc) { return stvfix::ResultCaseOf(database, lc); }

  // The one layer position of a result type in a result case.
  int layer(int resultCase, int resultType) { return stvfix::LayerOf(database, resultCase, resultType); }

  // A block for `ids` with room for four positions and six values each.
  struct Block {
    std::vector<int> ids, perId, positions, orientations, coords;
    std::vector<float> values;
    DraListResultsData data;
  };
  Block block(int resultCase, int resultType, const std::vector<int>& ids) {
    Block b;
    b.ids = ids;
    const size_t n = ids.size() * 4;
    b.perId.assign(ids.size(), -7);
    b.positions.assign(n, -7);
    b.orientations.assign(n, -7);
    b.coords.assign(n, -7);
    b.values.assign(n * 6, -7.0f);
    b.data.resultCaseId = resultCase;
    b.data.resultTypeId = resultType;
    b.data.layerPositionId = layer(resultCase, resultType);
    b.data.idCount = static_cast<int>(ids.size());
    b.data.ids = b.ids.data();
    b.data.positionsPerId = b.perId.data();
    b.data.positionIds = b.positions.data();
    b.data.orientations = b.orientations.data();
    b.data.coordIds = b.coords.data();
    b.data.values = b.values.data();
    b.data.positionRoom = static_cast<int>(n);
    b.data.valueRoom = static_cast<int>(n * 6);
    return b;
  }

  stvfix::SolverFolder folder;
  StvStandIn server;
  std::string master;
  int database = 0;
};

TEST_F(StvListResults, NodalValuesOfTwoSubcasesComeBackWithTheGridFrames) {
  attach();
  for (int lc = 1; lc <= 2; ++lc) {
    // Grid 7 is not in the model: it gets no data.
    Block b = block(resultCase(lc), 10001, {1, 7, 3});
    int status = -1;
    DraStvGetListResults(database, &b.data, &status);
    ASSERT_EQ(status, 0) << lc;
    ASSERT_EQ(b.data.idCount, 2);
    EXPECT_EQ(b.ids[0], 1);
    EXPECT_EQ(b.ids[1], 3);
    // Translations of grid 1 then grid 3, as the fixture holds them.
    for (int k = 0; k < 2; ++k) {
      const std::vector<float> d = stvfix::Displacement(b.ids[static_cast<size_t>(k)], lc);
      for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(b.values[static_cast<size_t>(3 * k + c)], d[static_cast<size_t>(c)]);
    }
    // Grid 1 lies in the basic frame, grid 3 in analysis frame 5.
    EXPECT_EQ(b.orientations[0], 3);
    EXPECT_EQ(b.coords[0], 0);
    EXPECT_EQ(b.orientations[1], 3);
    EXPECT_EQ(b.coords[1], 5);
  }
  // The displacement query was installed on the server.
  bool installed = false;
  for (const std::string& s : server.selects)
    installed = installed || s.find("select(EKEY,DT1,DT2,DT3,DT1R,DT2R,DT3R)") != std::string::npos;
  EXPECT_TRUE(installed);
}

// 1000 grids asked for in shuffled order, with repeats and with ids the
// database does not hold; the stand-in keeps its records in descending order
// and answers a slice of keys in the order of the keys asked for. Every grid
// comes back once, in ascending order, with its own values.
TEST_F(StvListResults, ShuffledRepeatedAndMissingIdsGetEveryGridOnce) {
  const int grids = 1000;
  fixture(grids);
  StandInDatablock& ougv = server.datablocks[static_cast<size_t>(server.handleOf("OUGV1") - 1)];
  for (auto& [subcase, records] : ougv.records) std::reverse(records.begin(), records.end());
  attach();
  std::vector<int> ids;
  for (int g = 1; g <= grids; ++g) ids.push_back((g * 389) % grids + 1);  // 389 is prime to 1000
  ids.insert(ids.begin() + 10, {5000, 17, 17, -3});
  ids.push_back(ids.front());
  Block b = block(resultCase(2), 10001, ids);
  int status = -1;
  DraStvGetListResults(database, &b.data, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(b.data.idCount, grids);
  for (int k = 0; k < grids; ++k) {
    ASSERT_EQ(b.ids[static_cast<size_t>(k)], k + 1);
    const std::vector<float> d = stvfix::Displacement(k + 1, 2);
    for (int c = 0; c < 3; ++c)
      ASSERT_FLOAT_EQ(b.values[static_cast<size_t>(3 * k + c)], d[static_cast<size_t>(c)]) << k;
  }
  // Rods asked for backwards and twice.
  Block rods = block(resultCase(1), DraStvElemResultTypeId(1), {102, 101, 102});
  DraStvGetListResults(database, &rods.data, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(rods.data.idCount, 2);
  EXPECT_EQ(rods.ids[0], 101);
  EXPECT_EQ(rods.ids[1], 102);
  EXPECT_EQ(rods.data.positionCount, 2);
  EXPECT_FLOAT_EQ(rods.values[0], 100 * 101 + 1);
  EXPECT_FLOAT_EQ(rods.values[3], 100 * 102 + 1);
}

TEST_F(StvListResults, ElementValuesOfRodsWithTheirPositions) {
  attach();
  const int axial = DraStvElemResultTypeId(1);
  Block b = block(resultCase(2), axial, {101, 102});
  int status = -1;
  DraStvGetListResults(database, &b.data, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(b.data.idCount, 2);
  EXPECT_EQ(b.ids[0], 101);
  EXPECT_EQ(b.ids[1], 102);
  EXPECT_EQ(b.data.positionCount, 2);
  EXPECT_EQ(b.perId[0], 1);
  EXPECT_EQ(b.perId[1], 1);
  EXPECT_GT(b.positions[0], 0);
  EXPECT_EQ(b.positions[0], b.positions[1]);
  EXPECT_FLOAT_EQ(b.values[0], 100 * 101 + 2);
  EXPECT_FLOAT_EQ(b.values[3], 100 * 102 + 2);
  EXPECT_FLOAT_EQ(b.values[4], 0.0f);
}

TEST_F(StvListResults, RequestsThatGetNoData) {
  attach();
  // Ids without records: 400002.
  Block none = block(resultCase(1), 10001, {8, 9});
  int status = -1;
  DraStvGetListResults(database, &none.data, &status);
  EXPECT_EQ(status, DRA_STV_NO_SERVER_DATA);
  EXPECT_EQ(none.data.idCount, 0);
  // A result type that is not indexed, the refused ids 10000 and 20000,
  // and a layer the result type does not have.
  for (int type : {10099, 10000, 20000}) {
    Block b = block(resultCase(1), type, {1});
    DraStvGetListResults(database, &b.data, &status);
    EXPECT_EQ(status, 1) << type;
  }
  Block wrongLayer = block(resultCase(1), 10001, {1});
  wrongLayer.data.layerPositionId += 40;
  DraStvGetListResults(database, &wrongLayer.data, &status);
  EXPECT_EQ(status, 1);
  // Values that do not fit the caller's room end the reading with the ids
  // stored so far.
  Block small = block(resultCase(1), 10001, {1, 2, 3});
  small.data.valueRoom = 4;
  DraStvGetListResults(database, &small.data, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(small.data.idCount, 1);
  EXPECT_FLOAT_EQ(small.values[3], -7.0f);
}

// The dumps of a request: the SELECT dump gets the first ten ids stored and
// three closing lines; the block dump a line per grid with its frame,
// orientation and values (a negative value as " %-1.5e "). The dump goes to
// standard output for the rest of a process, so the request runs in one of
// its own.
TEST_F(StvListResults, DumpsOfTheFirstTenIdsAndOfTheBlock) {
  fixture(12);
  const IsolatedRun run = RunIsolated({{"DRASTV_DEBUG", "stdout SELECT MY_PROC"}}, [this] {
    attach();
    std::vector<int> ids;
    for (int g = 1; g <= 12; ++g) ids.push_back(g);
    Block b = block(resultCase(1), 10001, ids);
    int status = -1;
    DraStvGetListResults(database, &b.data, &status);
    std::printf("\nRESULT %d %d\n", status, b.data.idCount);
  });
  EXPECT_NE(run.out.find("\nRESULT 0 12\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, \n0\nexit\nexit\n"), std::string::npos);
  EXPECT_EQ(run.out.find("10, 11, "), std::string::npos);
  // Grid 1 of subcase 1: (2, 2, -1) in the basic frame; grid 3 in frame 5.
  EXPECT_NE(run.out.find("       1 NONE    0     3     2.00000e+00   2.00000e+00  -1.00000e+00 \n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("       3 NONE    5     3     4.00000e+00   6.00000e+00  -1.00000e+00 \n"), std::string::npos);
  EXPECT_NE(run.out.find(" number of nodes: 12\n"), std::string::npos);
}

TEST(StvListResultsHelpers, ElementOrientationCodes) {
  const struct {
    int coordType, value, elementType, ply;
    int valueOut, code;
  } cases[] = {
      {2, 0, 74, 0, 0, 2},  {2, 0, 33, 0, 0, 20}, {2, 0, 67, 0, 0, -1}, {3, 0, 33, 0, 0, 0},   {3, 12, 33, 0, 12, 3},
      {3, -4, 33, 0, 0, 2}, {6, 0, 33, 2, 0, 5},  {6, 0, 33, 0, 0, 4},  {6, 0, 53, 0, 0, -1},  {0, 5, 33, 0, 0, -1},
      {9, 0, 33, 0, 0, 2},  {0, 7, 92, 0, 7, 3},  {6, 4, 47, 1, 4, 3},  {2, -1, 47, 0, 0, -1},
  };
  for (const auto& c : cases) {
    int value = -9, code = -9;
    DraStvElemResultOrientation(c.coordType, c.value, c.elementType, c.ply, &value, &code);
    EXPECT_EQ(code, c.code) << c.coordType << " " << c.value << " " << c.elementType;
    EXPECT_EQ(value, c.valueOut) << c.coordType << " " << c.value << " " << c.elementType;
  }
}

TEST(StvListResultsHelpers, PositionOptionOfCentroidCarryingTypes) {
  struct Case {
    const char* option;
    int elementType;
    int offset, positions, valueStart;
  };
  // Five positions of six components from word 2 on.
  const Case cases[] = {
      {"Nodal", 67, 1, 4, 8},
      {"Centroidal", 67, 0, 1, 2},
      {"", 67, 0, 5, 2},
      {"Nodal", 33, 0, 5, 2},
  };
  for (const Case& c : cases) {
    DraJobParams params;
    DraParamsSetValue(&params, 10, c.option);
    DraStvSetResultOptions(&params);
    int offset = -1, positions = 5, start = 2;
    DraStvApplyPositionOption(c.elementType, &offset, &positions, &start, 6);
    EXPECT_EQ(offset, c.offset) << c.option << " " << c.elementType;
    EXPECT_EQ(positions, c.positions) << c.option << " " << c.elementType;
    EXPECT_EQ(start, c.valueStart) << c.option << " " << c.elementType;
  }
  DraStvSetResultOptions(nullptr);
}

TEST(StvListResultsHelpers, BeamStationsAtDistanceZeroAreKeptOnce) {
  StandInResetClient();
  int database = 0;
  DraStvAddDatabase("/models/beam.MASTER", &database);
  DraStvSetCurrentDatabase(database);
  // A stress record header of the beam with stations.
  DraStvRecordHeader h;
  h.elementType = 2;
  int collector = 0, kind = 0;
  bool found = false;
  for (int tc : {5, 4, 18})
    for (int ss = 0; ss <= 2 && !found; ++ss)
      for (int vo = 0; vo <= 2 && !found; ++vo)
        if (DraStvLookupMasterMap(tc, 2, 1, vo, ss, 0, &collector, &kind) == 0) {
          h.tableCode = tc;
          h.numericForm = 1;
          h.stressStrain = ss;
          h.vonOct = vo;
          found = true;
        }
  ASSERT_TRUE(found);
  // Eleven stations of one component: (distance, 10 s + 1).
  auto run = [&](float firstDistance, std::vector<float>* kept) {
    std::vector<float> values;
    for (int s = 0; s < 11; ++s) {
      values.push_back(s == 0 ? firstDistance : 0.0f);
      values.push_back(10.0f * s + 1);
    }
    int count = -1, ids[11];
    EXPECT_EQ(DraStvGetBeamStationValues(h, 1, 0, values.data(), 1, &count, ids), 0);
    kept->assign(values.begin(), values.begin() + std::max(count, 0));
    for (size_t w = static_cast<size_t>(std::max(count, 0)); w < values.size(); ++w) EXPECT_EQ(values[w], 0.0f) << w;
    return count;
  };
  std::vector<float> kept;
  EXPECT_EQ(run(0.0f, &kept), 1);
  EXPECT_EQ(kept, (std::vector<float>{1.0f}));
  EXPECT_EQ(run(0.5f, &kept), 2);
  EXPECT_EQ(kept, (std::vector<float>{1.0f, 11.0f}));
  StandInResetClient();
}

}  // namespace
