// Layer and element positions of the structural-solver client's current
// database and the transport's blocks of them.
#include "results/DirectAccess/stvpositions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../utilities/isolate.h"
#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvtrace.h"

namespace {

// Registers layer and element positions in a database, reads them back by id, and collects those
// tied to one result into blocks. Registering a position that is already held returns its existing
// id, while a new one takes the next number, so the expected ids depend on the order of calls
// within a test. The calls take no database argument when registering or looking up; they work on
// the current database, which must therefore be set first. The block readers take the database id
// and find their positions through the result case and result type. The last test compares the
// printed tables with their full text.
int posFresh(const char* path) {
  // The databases outlive a single test, so old ones go first; the new database then starts with
  // empty tables and its first position gets id 1.
  DraStvReleaseAllDatabases();
  int id = 0;
  EXPECT_EQ(DraStvAddDatabase(path, &id), 0);
  DraStvSetCurrentDatabase(id);
  return id;
}

class StvPositions : public testing::Test {
 protected:
  void TearDown() override { DraStvReleaseAllDatabases(); }
};

TEST_F(StvPositions, LayerPositionsFoldTheirCodes) {
  posFresh("/runs/layers.db");
  // Ids follow the first appearance of each folded pair of code and layer: (1,0) is 1, (2,0) is 2,
  // (3,7) is 3, (3,9) is 4 and (10,0) is 5. The ten registrations therefore leave five positions.
  // For code 3 the layer counts, so 7 and 9 stay apart.
  const struct {
    int code, layer, id;
  } cases[] = {
      {11, 0, 1}, {11, 0, 1}, {1, 0, 1},   // 11 stands for 1
      {12, 0, 2}, {2, 0, 2},  {40, 0, 2},  // 12 and above 12 for 2
      {3, 7, 3},  {3, 9, 4},  {10, 0, 5}, {3, 7, 3},
  };
  for (const auto& c : cases) {
    int id = -1;
    EXPECT_EQ(DraStvAddLayerPosition(c.code, c.layer, &id), 0);
    EXPECT_EQ(id, c.id) << c.code << " " << c.layer;
  }
  EXPECT_EQ(DraStvLayerPositionCount(), 5);

  // One unknown id among known ones does not fail the call. Further down, a request whose only id
  // is unknown returns 1, and an empty request returns 0.
  const int ids[] = {4, 99, 2};
  int codes[] = {-1, -1, -1}, layers[] = {-1, -1, -1};
  EXPECT_EQ(DraStvLookupLayerPositions(3, ids, codes, layers), 0);
  EXPECT_EQ(std::make_pair(codes[0], layers[0]), std::make_pair(3, 9));
  EXPECT_EQ(std::make_pair(codes[1], layers[1]), std::make_pair(-1, -1));  // kept
  EXPECT_EQ(std::make_pair(codes[2], layers[2]), std::make_pair(2, 0));
  const int missing[] = {42};
  EXPECT_EQ(DraStvLookupLayerPositions(1, missing, codes, layers), 1);
  EXPECT_EQ(DraStvLookupLayerPositions(0, missing, codes, layers), 0);

  // Plies register their middle; a third registration of ply 7 gives its id.
  const int plies[] = {7, 9, 7, 11};
  // Plies 7 and 9 already exist as code 3 with ids 3 and 4, so only ply 11 is new and takes id 6
  // after the five held. The count n is 4 because it covers the plies passed in, repeats included,
  // and not the positions created.
  int n = 0, plyIds[4] = {};
  EXPECT_EQ(DraStvAddPlyLayerPositions(4, plies, &n, plyIds), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::vector<int>(plyIds, plyIds + 4), (std::vector<int>{3, 4, 3, 6}));

  // No current database: nothing registered, the id untouched.
  DraStvSetCurrentDatabase(999);
  int id = -3;
  // The status is 0 here too, so only the preset value of id shows that nothing was registered.
  EXPECT_EQ(DraStvAddLayerPosition(1, 0, &id), 0);
  EXPECT_EQ(id, -3);
}

TEST_F(StvPositions, RegistrationFromRowsAndNonLayeredResults) {
  posFresh("/runs/rows.db");
  // Row 603 has layer key 4 (Point C), row 1 key 8 (Center).
  const int rows[] = {603, 1};
  int ids[2] = {};
  ASSERT_EQ(DraStvAddLayerPositionsForRows({0, 2, rows, ids}), 0);
  EXPECT_EQ(std::make_pair(ids[0], ids[1]), std::make_pair(1, 2));
  // Without rows the call still writes one id, so the output needs a slot even though the row
  // count is 0. The lookup below shows that this position has code 10.
  int nodal[1] = {};
  ASSERT_EQ(DraStvAddLayerPositionsForRows({1, 0, nullptr, nodal}), 0);
  EXPECT_EQ(nodal[0], 3);
  const int look[] = {1, 2, 3};
  int codes[3], layers[3];
  DraStvLookupLayerPositions(3, look, codes, layers);
  EXPECT_EQ(std::vector<int>(codes, codes + 3), (std::vector<int>{4, 8, 10}));
}

TEST(StvLayerPositionName, ExactlyEightyCharacters) {
  const struct {
    int code;
    std::string name;
  } cases[] = {{1, "Z1"}, {3, "Middle"}, {8, "Center"}, {11, "Z1"}, {13, "Z2"}, {10, " "}, {0, ""}};
  for (const auto& c : cases) {
    char name[81];
    // The mark sits just past the 80 characters. It must survive, since the name is padded with
    // blanks and gets no terminating zero; a caller has to pass the length along.
    name[80] = '#';
    DraStvLayerPositionName(c.code, 0, name);
    EXPECT_EQ(std::string(name, 80), c.name + std::string(80 - c.name.size(), ' ')) << c.code;
    EXPECT_EQ(name[80], '#');
  }
}

TEST_F(StvPositions, ElementPositionsWithinTheTolerance) {
  posFresh("/runs/elems.db");
  // The third entry differs from the first by 0.000005 in each coordinate and so shares id 1. A
  // difference of 0.0001 is ten times the tolerance and makes a new position, on either side of
  // zero.
  const struct {
    int type;
    float c[4];
    int id;
  } adds[] = {
      {2, {0.5f, 0.5f, 0.0f, 0.0f}, 1},
      {1, {0.0f, 0.0f, 0.0f, 0.0f}, 2},
      {2, {0.500005f, 0.499995f, 0.000005f, -0.000005f}, 1},  // within 1e-5
      {2, {0.5f, 0.5f, 0.0001f, 0.0f}, 3},                    // beyond in the third
      {2, {0.5f, 0.5f, -0.0001f, 0.0f}, 4},
  };
  for (const auto& a : adds) {
    int id = -1, status = -1;
    EXPECT_EQ(DraStvAddElementPosition(a.type, a.c, &id, &status), 0);
    EXPECT_EQ(id, a.id);
  }
  ASSERT_EQ(DraStvElementPositionCount(), 4);
  // Table order by the comparison, ids in order of creation.
  const int order[] = {2, 4, 1, 3};
  // Type 1 comes first (id 2), then type 2 by its third coordinate: -0.0001 (id 4), 0 (id 1),
  // 0.0001 (id 3). An index into the table is thus no id.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(DraStvElementPositionAt(i)->id, order[i]) << i;

  const int ids[] = {3, 77, 2};
  int types[3] = {-1, -1, -1};
  // Four coordinates belong to each requested id, so the unknown 77 owns coords[4] to coords[7],
  // which keep their -9.
  float coords[12];
  for (float& v : coords) v = -9.0f;
  DraStvLookupElementPositions(3, ids, types, coords);
  EXPECT_EQ(types[0], 2);
  EXPECT_FLOAT_EQ(coords[2], 0.0001f);
  EXPECT_EQ(types[1], -1);
  EXPECT_EQ(coords[4], -9.0f);
  EXPECT_EQ(types[2], 1);

  const float zero[4] = {};
  // The last coordinate lies 0.00002 below zero, twice the tolerance, so it decides the order when
  // the types agree. Types 1 and 3 differ and give -2 even though their coordinates are equal.
  const float lower[4] = {0.0f, 0.0f, 0.0f, -0.00002f};
  EXPECT_EQ(DraStvCompareElementPositions(1, zero, 3, zero), -2);
  EXPECT_EQ(DraStvCompareElementPositions(1, zero, 1, lower), 1);
  EXPECT_EQ(DraStvCompareElementPositions(1, lower, 1, zero), -1);
}

TEST_F(StvPositions, BlocksOfAResult) {
  const int db = posFresh("/runs/blocks.db");
  ASSERT_EQ(DraStvAddLoadCase(0, 1, 1, "STATIC", "", ""), 0);
  int rc = 0;
  const int step = 0;
  testing::internal::CaptureStdout();
  ASSERT_EQ(DraStvAddResultCase(1, 1, 1, &step, 0, 0, &rc), 0);
  testing::internal::GetCapturedStdout();
  int lc = 0, it = 0;
  // The result index is keyed by the pair that belongs to the result case, so the entries below
  // use lc and it, while the block request uses rc.
  ASSERT_EQ(DraStvGetResultCaseKeys(rc, &lc, &it), 0);

  int z1 = 0, z2 = 0, mid = 0;
  DraStvAddLayerPosition(1, 0, &z1);
  DraStvAddLayerPosition(3, 4, &mid);
  DraStvAddLayerPosition(2, 0, &z2);
  // The ids are 1 for z1, 2 for mid and 3 for z2, and they are entered as 1, 3, 2. The block below
  // lists them as 3, 2, 1, which is not the order of entry.
  for (int lp : {z1, z2, mid}) ASSERT_EQ(DraStvAddResultIndex(lc, it, 150, lp, 1, 1), 0);
  DraStvBuildResultIndex();

  DraLayerPositionsData layers;
  layers.resultCaseId = rc;
  layers.resultTypeId = 150;
  int status = -1;
  DraStvGetLayerPositions(db, &layers, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(layers.count, 3);
  EXPECT_EQ(std::vector<int>(layers.ids, layers.ids + 3), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(std::vector<int>(layers.layerIds, layers.layerIds + 3), (std::vector<int>{0, 4, 0}));
  // The names form one character array with 80 characters for each position and no separators, so
  // the second starts at 80 and the third at 160.
  EXPECT_EQ(std::string(layers.names, 6), "Z2    ");
  EXPECT_EQ(std::string(layers.names + 80, 7), "Middle ");
  EXPECT_EQ(std::string(layers.names + 160, 3), "Z1 ");
  DraStvFreeLayerPositionsData(&layers);
  EXPECT_EQ(layers.count, 0);
  EXPECT_EQ(layers.names, nullptr);
  // Freeing clears the results but keeps the requested result type.
  EXPECT_EQ(layers.resultTypeId, 150);

  // Element positions in the order of their association.
  const float a[4] = {0.0f, 0.0f, 0.0f, 0.0f}, b[4] = {-1.0f, 1.0f, 0.0f, 0.0f};
  int ea = 0, eb = 0, s = 0;
  DraStvAddElementPosition(2, a, &ea, &s);
  DraStvAddElementPosition(2, b, &eb, &s);
  // eb was created after ea but is associated first, so its place at the front of the block does
  // not come from the order of ids.
  DraStvAddRtEp(150, eb);
  DraStvAddRtEp(150, ea);
  DraElementPositionsData elems;
  elems.resultCaseId = rc;
  elems.resultTypeId = 150;
  DraStvGetElementPositions(db, &elems, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(elems.count, 2);
  EXPECT_EQ(elems.ids[0], eb);
  EXPECT_EQ(elems.ids[1], ea);
  EXPECT_EQ(elems.coordTypes[0], 2);
  EXPECT_EQ(elems.coordinates[0], -1.0f);
  EXPECT_EQ(elems.coordinates[1], 1.0f);
  DraStvFreeElementPositionsData(&elems);
  // The second call meets a block that the first has already emptied, so freeing has to accept one
  // that holds nothing.
  DraStvFreeElementPositionsData(&elems);

  // A missing result case: status 1 and empty blocks.
  DraLayerPositionsData noCase;
  noCase.resultCaseId = 31337;
  noCase.resultTypeId = 150;
  DraStvGetLayerPositions(db, &noCase, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(noCase.count, 0);
  EXPECT_EQ(noCase.ids, nullptr);
  DraElementPositionsData noCaseElems;
  noCaseElems.resultCaseId = 31337;
  noCaseElems.resultTypeId = 150;
  DraStvGetElementPositions(db, &noCaseElems, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(noCaseElems.count, 0);
}

TEST(StvPositionsDump, TablesUnderTableAndBlocksUnderMyProc) {
  // The debug setting is in the environment before the body runs, and the output is compared as a
  // whole, so one extra printed line would fail the test.
  const IsolatedRun run = RunIsolated({{"DRASTV_DEBUG", "TABLE,MY_PROC,stdout"}}, [] {
    DraStvSetDebug("/nonexistent/model.db", 0);
    int db = 0, id = 0, status = 0;
    DraStvAddDatabase("/runs/dump.db", &db);
    DraStvSetCurrentDatabase(db);
    // Dumped once while empty and again after an entry is added, which gives the notice at the top
    // of the expected text and the listing further down.
    DraStvDumpElementPositionTable();
    DraStvAddLayerPosition(3, 7, &id);
    DraStvDumpLayerPositionTable();
    const float c[4] = {0.25f, 0.0f, 0.0f, 0.0f};
    DraStvAddElementPosition(1, c, &id, &status);
    DraStvDumpElementPositionTable();
    DraElementPositionsData block;
    block.resultCaseId = 5;
    block.resultTypeId = 10001;
    block.count = 1;
    // The block only borrows these local arrays, so it is not passed to
    // DraStvFreeElementPositionsData as a filled block would be.
    int ids[] = {1}, types[] = {1};
    float coords[] = {0.25f, 0.0f, 0.0f, 0.0f};
    block.ids = ids;
    block.coordTypes = types;
    block.coordinates = coords;
    DraStvDumpElementPositionsData(42, &block);
  });
  EXPECT_EQ(run.out,
            " Element_Pos_Table is empty\n"
            " layer_pos_id   : 1\n"
            " layer pos name : \"Middle                          \" \n"
            " layer_position : 3\n"
            " layer_id       : 7\n\n"
            " elem_pos_id   : 1\n"
            " coord_type    : 1\n"
            " coord_vals[0] : 0.250000\n"
            " coord_vals[1] : 0.000000\n"
            " coord_vals[2] : 0.000000\n"
            " coord_vals[3] : 0.000000\n\n"
            " ****************************************************\n"
            " *                                                  *\n"
            " *           Dumping Element Positions              *\n"
            " *                                                  *\n"
            " ****************************************************\n\n"
            "\n"
            " FILE ID               : 42\n"
            " Result Case ID        : 5\n"
            " Result Case Label     : \n"
            " Result Type ID        : 10001\n"
            " ResStvr Type Label     : Displacements, Translational\n"
            " num of elem pos       : 1\n"
            "\n"
            " POS_ID   COORD_TYPE   COORDINATE VALUE\n"
            " ======   ==========   ================\n"
            "     1          1      0.250000 0.000000 0.000000 0.000000\n");
}

}  // namespace
