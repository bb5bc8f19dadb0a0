// Element topology table: creation, cached accessors and shape conversion.
#include "db/fem/elem/elemtopcache.h"

#include <vector>

#include "db/fem/elem/korvin25etop.h"
#include "tests/db/pref/dbmodeltest.h"

using dbtest::MessageCapture;

namespace {

// Node count alone does not decide the code: four nodes give 24 for shape 2, 35 for shape 3, 4 for
// shape 4 and 14 for shape 5.
TEST(Korvin25Etop, ShapeAndNodeCountToCode) {
  // Each row holds shape, node count and expected code.
  const int table[][3] = {
      {1, 1, 1},   {2, 2, 2},   {2, 3, 33},  {2, 4, 24},  {4, 4, 4},   {4, 8, 8},   {3, 3, 3},   {3, 6, 6},
      {5, 4, 14},  {5, 10, 10}, {8, 8, 28},  {8, 20, 20}, {8, 27, 27}, {7, 6, 26},  {7, 15, 25}, {7, 21, 21},
      {4, 5, 34},  {3, 4, 35},  {5, 5, 36},  {7, 7, 37},  {8, 9, 38},  {4, 9, 39},  {3, 7, 40},  {5, 11, 41},
      {7, 16, 42}, {8, 21, 43}, {5, 14, 44}, {7, 20, 45}, {8, 26, 46}, {5, 15, 47}, {3, 9, 48},  {4, 12, 49},
      {5, 16, 50}, {7, 24, 51}, {8, 32, 52}, {4, 16, 53}, {3, 13, 54}, {5, 40, 55}, {7, 52, 56}, {8, 64, 57},
  };
  for (const auto& row : table) {
    int code = -1;
    EXPECT_EQ(FemGetKorvin25Etop(row[0], row[1], &code), 0) << row[0] << " " << row[1];
    EXPECT_EQ(code, row[2]);
  }
  // A pair without a code returns 1 and leaves the output at -7. Ten nodes, for example, are valid
  // for shape 5 but not for shape 8.
  const int misses[][2] = {{6, 4}, {6, 8}, {4, 7}, {0, 0}, {8, 10}, {1, 2}};
  for (const auto& m : misses) {
    int code = -7;
    EXPECT_EQ(FemGetKorvin25Etop(m[0], m[1], &code), 1) << m[0] << " " << m[1];
    EXPECT_EQ(code, -7);
  }
}

// Holds three topologies that differ where the accessors can go wrong: a plain face, an edge with
// a middle node and no face, and a shape that degenerates to another one.
class ElemTopologyTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    // The cache lives outside the fixture, so rows loaded by an earlier test could otherwise
    // answer for the ones created here.
    DbElemTopCacheReset();
    // QUAD4: one face (its 4 edges and 4 nodes), 2D natural coordinates.
    const int quadEdges[] = {1, 2, 2, 3, 3, 4, 4, 1};
    const int quadLead[] = {4};
    // The first four entries are the edge numbers of the face, the next four its nodes;
    // DbFGetElemFaceDef hands them out as two separate tables.
    const int quadFace[] = {1, 2, 3, 4, 1, 2, 3, 4};
    const float quadNodes[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    // After the name come dimension, order, node count, then corner, mid-edge, mid-face and
    // mid-body counts, edges, faces, edges and nodes per face, values per node in the first and
    // second node table, shape and degenerate code. The 0 and 2 before the shape match a null
    // first table and x, y pairs in the second.
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 4, 1, 4, 4, 0, 2, 4, 4, quadEdges, quadLead,
                                    quadFace, nullptr, quadNodes),
              0);
    // BAR3: three-node edge, a first node table of one value per node.
    const int barEdges[] = {1, 3, 2};
    const float barFirst[] = {10, 20, 30};
    const float barNodes[] = {-1, 1, 0};
    // BAR3 names itself as its degenerate topology, and the reference resolves although this same
    // call creates the row.
    ASSERT_EQ(DbFCreateElemTopology(33, "BAR3", 1, 2, 3, 2, 1, 0, 0, 1, 0, 0, 0, 1, 1, 2, 33, barEdges, nullptr,
                                    nullptr, barFirst, barNodes),
              0);
    // QUAD5 degenerates to QUAD4.
    ASSERT_EQ(DbFCreateElemTopology(34, "QUAD5", 2, 1, 5, 4, 0, 1, 0, 4, 1, 4, 4, 0, 0, 4, 4, quadEdges, quadLead,
                                    quadFace, nullptr, nullptr),
              0);
    // The commit marks the state an undo returns to, so undoing a change made in a test keeps
    // these three rows.
    ASSERT_EQ(DbCommit(), 0);
  }
  void TearDown() override {
    // Rows cached by this test must not be served to the next one.
    DbElemTopCacheReset();
    ModelDbTest::TearDown();
  }
};

TEST_F(ElemTopologyTest, EdgeDefinitionByNameAndCode) {
  // A code of 0 means the row is found by name, and the code is then written back through the same
  // pointer.
  int code = 0;
  char name[32] = "QUAD4";
  int order = -1, count = -1;
  std::vector<int> table(20, -1);
  ASSERT_EQ(DbFGetElemEdgeDef(&code, name, &order, &count, table.data()), 0);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(count, 4);
  // Every edge takes four slots, padded with zeros, so edge {1, 2} becomes 1 2 0 0. Four edges
  // fill 16 slots and the -1 in slot 16 shows that nothing is written beyond them.
  EXPECT_EQ(std::vector<int>(table.begin(), table.begin() + 16),
            (std::vector<int>{1, 2, 0, 0, 2, 3, 0, 0, 3, 4, 0, 0, 4, 1, 0, 0}));
  EXPECT_EQ(table[16], -1);

  code = 33;
  // With a nonzero code the row is found by code, and the empty name buffer is filled in.
  char barName[32] = "";
  ASSERT_EQ(DbFGetElemEdgeDef(&code, barName, &order, &count, table.data()), 0);
  EXPECT_STREQ(barName, "BAR3");
  EXPECT_EQ(order, 2);
  EXPECT_EQ(count, 1);
  // The stored order is end nodes first, then the middle node, which leaves one padding slot.
  EXPECT_EQ(std::vector<int>(table.begin(), table.begin() + 4), (std::vector<int>{1, 3, 2, 0}));

  code = 0;
  char unknown[32] = "HEX99";
  // An unknown name and an unknown code have different statuses; the latter also sets
  // DbLastSqlCode to 100, the SQL code for no row found.
  EXPECT_EQ(DbFGetElemEdgeDef(&code, unknown, nullptr, nullptr, nullptr), 13000113);
  code = 77;
  EXPECT_EQ(DbFGetElemEdgeDef(&code, nullptr, nullptr, nullptr, nullptr), 13000131);
  EXPECT_EQ(DbLastSqlCode, 100);
  // A null code pointer is accepted and returns 0.
  EXPECT_EQ(DbFGetElemEdgeDef(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(DbFGetElemEdgeCount(4, &count), 0);
  EXPECT_EQ(count, 4);
}

TEST_F(ElemTopologyTest, FaceDefinitionIsPadded) {
  int code = 4, faces = 0, edgesPerFace = 0, nodesPerFace = 0;
  int lead[2] = {-1, -1};
  std::vector<int> edgeTable(8, -1), nodeTable(20, -1);
  ASSERT_EQ(
      DbFGetElemFaceDef(&code, nullptr, &faces, &edgesPerFace, &nodesPerFace, lead, edgeTable.data(), nodeTable.data()),
      0);
  EXPECT_EQ(faces, 1);
  EXPECT_EQ(edgesPerFace, 4);
  EXPECT_EQ(nodesPerFace, 4);
  EXPECT_EQ(lead[0], 4);
  EXPECT_EQ(lead[1], -1);
  EXPECT_EQ(std::vector<int>(edgeTable.begin(), edgeTable.begin() + 5), (std::vector<int>{1, 2, 3, 4, -1}));
  // The node table reserves 16 slots for the face, so its 4 nodes are followed by 12 zeros. The
  // edge table above stops after its four entries.
  std::vector<int> nodes16(16, 0);
  nodes16[0] = 1, nodes16[1] = 2, nodes16[2] = 3, nodes16[3] = 4;
  EXPECT_EQ(std::vector<int>(nodeTable.begin(), nodeTable.begin() + 16), nodes16);
  EXPECT_EQ(nodeTable[16], -1);

  int n = -1;
  EXPECT_EQ(DbFGetElemFaceCount(4, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(DbFGetElemFaceNodeCount(34, &n), 0);
  EXPECT_EQ(n, 4);
  // Code 0 and an unknown code fail with different statuses, while BAR3, which simply has no
  // faces, succeeds with a count of 0.
  EXPECT_EQ(DbFGetElemFaceCount(0, &n), 13000113);
  EXPECT_EQ(DbFGetElemFaceCount(99, &n), 13000131);
  EXPECT_EQ(DbFGetElemFaceCount(33, &n), 0);
  EXPECT_EQ(n, 0);
}

TEST_F(ElemTopologyTest, FullDefinitionAndNodeTables) {
  int code = 33, dim, order, nodes, shape, degen, corners, midE, midF, midB, edges, faces, epf, npf, v1, v2;
  char name[32] = "";
  int edgeTable[8] = {}, lead[2] = {}, faceTable[8] = {};
  float first[4] = {}, second[4] = {};
  ASSERT_EQ(DbFGetElemTopDef(&code, name, &dim, &order, &nodes, &shape, &degen, &corners, &midE, &midF, &midB, &edges,
                             &faces, &epf, &npf, &v1, &v2, edgeTable, lead, faceTable, first, second),
            0);
  EXPECT_STREQ(name, "BAR3");
  EXPECT_EQ(dim, 1);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(nodes, 3);  // corners + edges x mid-edge nodes
  EXPECT_EQ(shape, 2);
  EXPECT_EQ(degen, 33);
  EXPECT_EQ(corners, 2);
  EXPECT_EQ(midE, 1);
  EXPECT_EQ(edges, 1);
  EXPECT_EQ(faces, 0);
  // These are the values per node in the two tables. With one each, the third node reads index 2
  // of both: 30 in the first and 0 in the second.
  EXPECT_EQ(v1, 1);
  EXPECT_EQ(v2, 1);
  EXPECT_EQ(edgeTable[2], 2);
  EXPECT_FLOAT_EQ(first[2], 30.0f);
  EXPECT_FLOAT_EQ(second[0], -1.0f);
  EXPECT_FLOAT_EQ(second[2], 0.0f);

  float coords[12];
  ASSERT_EQ(DbFGetElemTopNodeCoords(4, &dim, &order, &nodes, coords), 0);
  EXPECT_EQ(nodes, 4);
  // Coordinates come back as three per node whatever the dimension; the 2D topology stores only
  // two, and the third is filled with -1. Node 2, stored as (1, -1), reads (1, -1, -1).
  const float quad[12] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(coords[i], quad[i]) << i;
  // An unknown code gives 13000113 here, not the 13000131 of the face count.
  EXPECT_EQ(DbFGetElemTopNodeCoords(99, &dim, &order, &nodes, coords), 13000113);
}

TEST_F(ElemTopologyTest, ScalarAccessors) {
  using Getter = int (*)(int, int*);
  struct Case {
    const char* what;
    Getter get;
    int code, status, value;
  };
  // Unknown code 12 fails and leaves the output at -5. Code 0 reports success but leaves it at -5
  // too, so a zero status alone does not prove that a value was written.
  const Case cases[] = {
      {"shape", DbFGetElemTopShape, 4, 0, 4},
      {"dimension", DbFGetElemDimens, 33, 0, 1},
      {"corners", DbFGetElemTopNCorner, 34, 0, 4},
      {"mid-edge", DbFGetElemTopNMidEdge, 33, 0, 1},
      {"mid-face", DbFGetElemTopNMidFace, 34, 0, 1},
      {"mid-body", DbFGetElemTopNMidBody, 4, 0, 0},
      {"nodes", DbFGetElemTopNNodes, 34, 0, 5},
      {"missing", DbFGetElemTopShape, 12, 13000041, -5},
      {"missing nodes", DbFGetElemTopNNodes, 12, 13000041, -5},
      {"clear", DbFGetElemDimens, 0, 0, -5},
  };
  for (const Case& c : cases) {
    int v = -5;
    EXPECT_EQ(c.get(c.code, &v), c.status) << c.what;
    EXPECT_EQ(v, c.value) << c.what;
  }
  char name[32] = "";
  EXPECT_EQ(DbFGetElemTopName(34, name), 0);
  EXPECT_STREQ(name, "QUAD5");
  EXPECT_EQ(DbFGetElemTopName(12, name), 13000041);

  int code = 0, shape = 0, nodes = 0;
  EXPECT_EQ(DbFGetElemTopCodeFromName("QUAD5", &code), 0);
  EXPECT_EQ(code, 34);
  // Names match case sensitively.
  EXPECT_EQ(DbFGetElemTopCodeFromName("quad5", &code), 13000050);
  EXPECT_EQ(DbFGetElemTopByName("BAR3", &code, &shape, &nodes), 0);
  EXPECT_EQ(code, 33);
  EXPECT_EQ(shape, 2);
  EXPECT_EQ(nodes, 3);
  EXPECT_EQ(DbFGetElemTopByName("TRI3", &code, &shape, &nodes), 13000050);
  char degenName[32] = "";
  EXPECT_EQ(DbFGetElemDegenTopByName("QUAD5", &code, degenName, &nodes), 0);
  EXPECT_EQ(code, 4);
  EXPECT_STREQ(degenName, "QUAD4");
  // The count belongs to QUAD4, not to the five-node topology that was asked for.
  EXPECT_EQ(nodes, 4);
  EXPECT_EQ(DbFGetElemDegenTopByName("TRI3", &code, degenName, &nodes), 13000050);

  const int codes[] = {4, 12, 33};
  int shapes[3] = {-1, -1, -1}, counts[3] = {-1, -1, -1};
  // The batch call does not fail on unknown code 12: it writes 0 for its shape and node count and
  // goes on with the next code.
  EXPECT_EQ(DbFGetElemTopologyData(3, codes, shapes, counts), 0);
  EXPECT_EQ(std::vector<int>(shapes, shapes + 3), (std::vector<int>{4, 0, 2}));
  EXPECT_EQ(std::vector<int>(counts, counts + 3), (std::vector<int>{4, 0, 3}));
}

TEST_F(ElemTopologyTest, CacheServesRowsUntilReset) {
  int shape = 0;
  // Loads the row into the cache before it is changed underneath.
  ASSERT_EQ(DbFGetElemTopShape(4, &shape), 0);
  ASSERT_EQ(DbFGetElemTopShape(33, &shape), 0);
  // Changed behind the cache: the loaded row is served until a reset.
  KdbRef<ElementTopology> row;
  ASSERT_TRUE(ElementTopology::lookup(row, 4).isOk());
  ASSERT_TRUE(row->set_shape(9).isOk());
  ASSERT_TRUE(row.update().isOk());
  ASSERT_EQ(DbFGetElemTopShape(4, &shape), 0);
  EXPECT_EQ(shape, 4);
  int nodes = 0;
  ASSERT_EQ(DbFGetElemTopNNodes(4, &nodes), 0);  // another accessor, the same cached row
  DbElemTopCacheReset();
  ASSERT_EQ(DbFGetElemTopShape(4, &shape), 0);
  EXPECT_EQ(shape, 9);
  // An undo empties the cache too.
  ASSERT_EQ(dbUndo(), 0);
  ASSERT_EQ(DbFGetElemTopShape(4, &shape), 0);
  // The undo returns to the commit in SetUp, where the shape was 4; a cache that survived it would
  // still answer 9.
  EXPECT_EQ(shape, 4);
}

TEST_F(ElemTopologyTest, DatabaseFailureWhileLoading) {
  int shape = -1;
  MessageCapture capture;
  {
    // Hides the current database until the end of the block. Nothing has been cached since SetUp,
    // so both lookups, by code and by name, have to read the database and fail.
    dbmodeltest::NoCurrentDb hidden;
    EXPECT_EQ(DbFGetElemTopShape(4, &shape), 13000002);
    int code = 0;
    char name[32] = "QUAD4";
    EXPECT_EQ(DbFGetElemEdgeDef(&code, name, nullptr, nullptr, nullptr), 13000002);
  }
  EXPECT_EQ(shape, -1);
  EXPECT_TRUE(MessageCapture::lines().empty());
  EXPECT_EQ(DbIsAbortPending(), 0);
  // A failed load is not remembered: the same call works once the database is back.
  EXPECT_EQ(DbFGetElemTopShape(4, &shape), 0);
}

TEST_F(ElemTopologyTest, CountIdsAndDuplicates) {
  int count = 0;
  EXPECT_EQ(DbCountElemTopologies(&count), 0);
  EXPECT_EQ(count, 3);
  int ids[5] = {0, 0, 0, 0, 0};
  EXPECT_EQ(DbFGetElemTopologyIds(5, ids), 0);
  // The three topologies fill the first slots and the other two keep their 0; a shorter array, as
  // below, is filled only up to its length.
  EXPECT_EQ(std::vector<int>(ids, ids + 5), (std::vector<int>{4, 33, 34, 0, 0}));
  EXPECT_EQ(DbLastSqlCode, 0);
  int two[2] = {0, 0};
  EXPECT_EQ(DbFGetElemTopologyIds(2, two), 0);
  EXPECT_EQ(two[1], 33);

  MessageCapture capture;
  // Code and name must each be unique: this call repeats a code under a new name, the next one a
  // name under a new code. Both are refused without a message or a pending abort.
  EXPECT_EQ(DbFCreateElemTopology(4, "OTHER", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            13000004);
  EXPECT_EQ(DbFCreateElemTopology(5, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            13000004);
  EXPECT_TRUE(MessageCapture::lines().empty());
  EXPECT_EQ(DbIsAbortPending(), 0);
  // A degenerate code that does not exist leaves the reference empty.
  ASSERT_EQ(DbFCreateElemTopology(3, "TRI3", 2, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 77, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            0);
  // One dummy takes all the outputs that do not matter here, and null is accepted for the name and
  // the tables. The degenerate code reads back as 0, not as the 77 that was passed.
  int degen = -1, c3 = 3, dummy;
  ASSERT_EQ(
      DbFGetElemTopDef(&c3, nullptr, &dummy, &dummy, &dummy, &dummy, &degen, &dummy, &dummy, &dummy, &dummy, &dummy,
                       &dummy, &dummy, &dummy, &dummy, &dummy, nullptr, nullptr, nullptr, nullptr, nullptr),
      0);
  EXPECT_EQ(degen, 0);
}

}  // namespace
