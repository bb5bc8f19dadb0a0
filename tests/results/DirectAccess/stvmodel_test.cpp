// Model import of the structural-solver client against the stand-in server:
// grids of GEOM1 and elements of GEOM2 read through the keyed-record stream,
// the element positions of element nodes, the analysis-frame lookup of the
// results reader, and damaged records that leave no partial table.
#include "results/DirectAccess/stvmodel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kMdlServer = 4;

std::vector<int> mdlRecord(int type, const std::vector<int>& data) {
  std::vector<int> w = {static_cast<int>(data.size()) + 4, type, 0, 0};
  w.insert(w.end(), data.begin(), data.end());
  return w;
}

class StvModel : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetClient();
    server.datablocks.resize(2);
    StandInDatablock& geom1 = server.datablocks[0];
    geom1.name = "GEOM1";
    geom1.type = 5;
    geom1.key = 30;
    StandInDatablock& geom2 = server.datablocks[1];
    geom2.name = "GEOM2";
    geom2.type = 5;
    geom2.key = 31;
    database = stvfix::ServeDatabase(kMdlServer, "/models/bracket.MASTER");
  }
  void TearDown() override { StandInResetClient(); }

  // Key values run from `first`; the stand-in delivers each record by key.
  void addRecord(int block, int key, int type, const std::vector<int>& words) {
    server.datablocks[static_cast<size_t>(block)].keyRecord.push_back(key);
    server.datablocks[static_cast<size_t>(block)].keyRecord.push_back(type);
    server.datablocks[static_cast<size_t>(block)].keyedRecords[key] = words;
  }

  DraStvDatablock* enter(const char* name, int key) {
    auto* r = new DraStvDatablock();
    std::strcpy(r->name, name);
    r->key = key;
    r->project = 1;
    r->version = 1;
    r->type = DRA_STV_IFP;
    r->serverId = kMdlServer;
    r->databaseId = database;
    DraStvEnterDatablock(DRA_STV_IFP_LIST, r);
    return r;
  }

  int keyedCalls() const {
    int n = 0;
    for (const std::string& c : server.calls) n += c.rfind("keyed ", 0) == 0;
    return n;
  }

  StvStandIn server;
  int database = 0;
};

TEST_F(StvModel, GridsOfGeom1KeepTheirFramesAndCoordinatesInIdOrder) {
  // Delivered out of id order, with a frame record among them.
  addRecord(0, 1, 1, stvfix::GridRecord(30, 1.5, -2.25, 0.125, 7, 2));
  addRecord(0, 2, 2101, mdlRecord(2101, {5, 1, 0}));
  addRecord(0, 3, 1, stvfix::GridRecord(10, 0.0, 0.0, 0.0, -1, 0));
  addRecord(0, 4, 1, stvfix::GridRecord(20, 3.0, 4.0, 5.0, 0, 0));
  DraStvDatablock* geom1 = enter("GEOM1", 30);
  ASSERT_EQ(DraStvReadGrids(geom1), 0);
  const DraStvModelRecord* m = DraStvCurrentModel();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->grids.size(), 3u);
  EXPECT_EQ(m->grids[0].id, 10);
  EXPECT_EQ(m->grids[2].id, 30);
  EXPECT_EQ(m->grids[2].referenceFrame, 2);
  EXPECT_EQ(m->grids[2].analysisFrame, 7);
  EXPECT_DOUBLE_EQ(m->grids[2].xyz[0], 1.5);
  EXPECT_DOUBLE_EQ(m->grids[2].xyz[1], -2.25);
  EXPECT_DOUBLE_EQ(m->grids[2].xyz[2], 0.125);
  // The analysis frame as the results reader asks for it.
  const struct { int grid, code, frame; } frames[] = {{30, 3, 7}, {20, 3, 0}, {10, 1, 0}, {15, 3, 0}};
  for (const auto& f : frames) {
    int code = -9, frame = -9;
    EXPECT_EQ(DraStvGridFrameInfo(&code, &frame, f.grid), 0);
    EXPECT_EQ(code, f.code) << f.grid;
    EXPECT_EQ(frame, f.frame) << f.grid;
  }
  EXPECT_EQ(DraStvGridExists(20), 0);
  EXPECT_EQ(DraStvGridExists(21), 1);
  // The datablock was closed again.
  EXPECT_EQ(geom1->open, 0);
}

TEST_F(StvModel, FrameInfoWithoutAGridTable) {
  int code = -9, frame = -9;
  EXPECT_EQ(DraStvGridFrameInfo(&code, &frame, 1), 0);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(frame, 0);
  // A GEOM1 without GRID keys: an empty table and status 0.
  addRecord(0, 2, 2101, mdlRecord(2101, {5, 1, 0}));
  ASSERT_EQ(DraStvReadGrids(enter("GEOM1", 30)), 0);
  DraStvGridFrameInfo(&code, &frame, 1);
  EXPECT_EQ(code, -1);
}

TEST_F(StvModel, ManyGridsArriveInBatchesSizedToTheBuffer) {
  // 5000 grids of 13 words do not fit one 50000-word batch.
  const int n = 5000;
  for (int g = 1; g <= n; ++g) addRecord(0, g, 1, stvfix::GridRecord(g, g, 0.0, 0.0, g % 3, 0));
  ASSERT_EQ(DraStvReadGrids(enter("GEOM1", 30)), 0);
  const DraStvModelRecord* m = DraStvCurrentModel();
  ASSERT_EQ(m->grids.size(), static_cast<size_t>(n));
  for (int g = 1; g <= n; g += 499) {
    EXPECT_EQ(m->grids[static_cast<size_t>(g - 1)].id, g);
    EXPECT_DOUBLE_EQ(m->grids[static_cast<size_t>(g - 1)].xyz[0], g);
    EXPECT_EQ(m->grids[static_cast<size_t>(g - 1)].analysisFrame, g % 3);
  }
  EXPECT_GE(keyedCalls(), 2);
}

TEST_F(StvModel, DamagedGridRecordsLeaveNoGridTable) {
  // A record whose length does not cover its header, and a GRID record cut
  // short of its analysis frame.
  const std::vector<std::vector<int>> damaged = {{3, 1, 0}, mdlRecord(1, {40, 0, 0, 0, 0})};
  for (const std::vector<int>& bad : damaged) {
    StandInResetClient();
    SetUp();
    addRecord(0, 1, 1, stvfix::GridRecord(10, 0.0, 0.0, 0.0, 0, 0));
    addRecord(0, 2, 1, bad);
    EXPECT_EQ(DraStvReadGrids(enter("GEOM1", 30)), DRA_STV_NO_DATA);
    const DraStvModelRecord* m = DraStvCurrentModel();
    EXPECT_TRUE(m == nullptr || m->grids.empty());
  }
}

TEST_F(StvModel, ElementsTakeTheirNodesFromTheirKindsWordPositions) {
  // Kind 5 (record type 61): nodes at words 3 to 6; kind 25 (107): words 3,
  // 5, 7, 4, 6, 8; kind 29 (559): words 5 and 6; kind 6 (63): word 2; a
  // record type without a kind is skipped.
  addRecord(1, 1, 61, mdlRecord(61, {101, 1, 11, 12, 13, 14}));
  addRecord(1, 2, 999, mdlRecord(999, {1, 2, 3}));
  addRecord(1, 3, 107, mdlRecord(107, {102, 1, 21, 22, 23, 24, 25, 26}));
  addRecord(1, 4, 559, mdlRecord(559, {103, 1, 0, 0, 31, 32}));
  addRecord(1, 5, 63, mdlRecord(63, {104, 41}));
  enter("GEOM2", 31);
  ASSERT_EQ(DraStvReadElements(0), 0);
  const DraStvModelRecord* m = DraStvCurrentModel();
  ASSERT_EQ(m->elements.size(), 4u);
  const struct {
    int id, kind;
    std::vector<int> nodes;
  } expected[] = {{101, 5, {11, 12, 13, 14}}, {102, 25, {21, 23, 25, 22, 24, 26}}, {103, 29, {31, 32}}, {104, 6, {41}}};
  for (const auto& e : expected) {
    DraStvElementRecord r{};
    ASSERT_EQ(DraStvFindElement(e.id, &r), 0) << e.id;
    EXPECT_EQ(r.kind, e.kind);
    EXPECT_EQ(std::vector<int>(r.nodes, r.nodes + r.nodeCount), e.nodes) << e.id;
  }
  DraStvElementRecord r{};
  EXPECT_EQ(DraStvFindElement(105, &r), 1);
}

TEST_F(StvModel, NodePositionsAreNaturalCoordinatesOfTheKind) {
  // A quadrilateral (kind 5) and a six-node triangle of kind 25 with one
  // mid-side node absent.
  addRecord(1, 1, 61, mdlRecord(61, {101, 1, 11, 12, 13, 14}));
  addRecord(1, 2, 107, mdlRecord(107, {102, 1, 21, 22, 23, 0, 25, 26}));
  enter("GEOM2", 31);
  ASSERT_EQ(DraStvReadElements(0), 0);
  DraStvElementRecord quad{}, tria{};
  ASSERT_EQ(DraStvFindElement(101, &quad), 0);
  ASSERT_EQ(DraStvFindElement(102, &tria), 0);
  // Quadrilateral corners in parametric coordinates.
  const float quadCoords[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    int type = 0;
    float c[4] = {-1, -1, -1, -1};
    ASSERT_GT(quad.positions[i], 0);
    DraStvLookupElementPositions(1, &quad.positions[i], &type, c);
    EXPECT_EQ(type, 1);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(c[k], quadCoords[i][k]) << i << " " << k;
  }
  // Kind 25 node order: corner, mid-side, corner, ... in area coordinates.
  // Its node 5 (word 6) is 0 and gets no position.
  EXPECT_EQ(std::vector<int>(tria.nodes, tria.nodes + 6), (std::vector<int>{21, 23, 25, 22, 0, 26}));
  EXPECT_EQ(tria.positions[4], 0);
  int type = 0;
  float c[4];
  DraStvLookupElementPositions(1, &tria.positions[3], &type, c);
  EXPECT_EQ(type, 2);
  EXPECT_FLOAT_EQ(c[0], 0.0f);
  EXPECT_FLOAT_EQ(c[1], 0.5f);
  EXPECT_FLOAT_EQ(c[2], 0.5f);
  // Four quad positions and five triangle positions, all distinct.
  EXPECT_EQ(DraStvElementPositionCount(), 9);
  EXPECT_EQ(DraStvCurrentModel()->elementPositions.size(), 9u);
  EXPECT_EQ(DraStvCountRtEp(0), 9);
}

TEST_F(StvModel, ALaterElementReadAssociatesEveryPositionAndAsksNothing) {
  addRecord(1, 1, 61, mdlRecord(61, {101, 1, 11, 12, 13, 14}));
  addRecord(1, 2, 61, mdlRecord(61, {102, 1, 12, 15, 16, 13}));
  enter("GEOM2", 31);
  ASSERT_EQ(DraStvReadElements(0), 0);
  const int calls = static_cast<int>(server.calls.size());
  ASSERT_EQ(DraStvReadElements(20007), 0);
  EXPECT_EQ(static_cast<int>(server.calls.size()), calls);
  DraListNode* list = nullptr;
  ASSERT_EQ(DraStvListRtEp(20007, &list), 0);
  // The positions newest first: the four corners were added as ids 1 to 4.
  EXPECT_EQ(stvfix::TakeIntList(list), (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(StvModel, AShortElementRecordLeavesNoElementTable) {
  addRecord(1, 1, 61, mdlRecord(61, {101, 1, 11, 12, 13, 14}));
  addRecord(1, 2, 61, mdlRecord(61, {102, 1, 12, 15}));
  enter("GEOM2", 31);
  EXPECT_EQ(DraStvReadElements(0), DRA_STV_NO_DATA);
  DraStvElementRecord r{};
  EXPECT_EQ(DraStvFindElement(101, &r), 1);
}

TEST_F(StvModel, ModelReadFindsBothDatablocksOrSaysOne) {
  addRecord(0, 1, 1, stvfix::GridRecord(10, 1.0, 2.0, 3.0, 0, 0));
  addRecord(1, 1, 61, mdlRecord(61, {101, 1, 10, 10, 10, 10}));
  enter("GEOM1", 30);
  EXPECT_EQ(DraStvReadModelGeometry(), 1);  // no GEOM2 yet
  int grids = -1, elements = -1;
  DraStvModelCounts(&grids, &elements);
  EXPECT_EQ(grids, 1);
  EXPECT_EQ(elements, 0);
  enter("GEOM2", 31);
  EXPECT_EQ(DraStvReadModelGeometry(), 0);
  DraStvModelCounts(&grids, &elements);
  EXPECT_EQ(elements, 1);
  int gridIds[1], elementIds[1];
  DraStvModelIds(gridIds, elementIds);
  EXPECT_EQ(gridIds[0], 10);
  EXPECT_EQ(elementIds[0], 101);
  // Releasing the database frees its model.
  DraStvFreeDatabase(database);
  DraStvSetCurrentDatabase(database);
  EXPECT_EQ(DraStvCurrentModel(), nullptr);
}

TEST_F(StvModel, TheWholeModelIsOneNodeGroup) {
  addRecord(0, 1, 1, stvfix::GridRecord(20, -1.5, 2.0, 0.25, -3, 4));
  addRecord(0, 2, 1, stvfix::GridRecord(10, 1.0, 0.0, 0.0, 6, 0));
  ASSERT_EQ(DraStvReadGrids(enter("GEOM1", 30)), 0);
  DraStvNodeGroup group;
  ASSERT_EQ(DraStvModelNodeGroup(&group), 0);
  ASSERT_EQ(group.count, 1);
  EXPECT_EQ(std::string(group.names.data(), 32), " Super Element" + std::string(18, ' '));
  const DraStvNodeGroup::Group& g = group.groups[0];
  EXPECT_EQ(g.ids, (std::vector<int>{10, 20}));
  EXPECT_EQ(g.referenceFrames, (std::vector<int>{0, 4}));
  // An analysis frame of -3 is given as 0.
  EXPECT_EQ(g.analysisFrames, (std::vector<int>{6, 0}));
  EXPECT_EQ(g.xyz, (std::vector<float>{1.0f, 0.0f, 0.0f, -1.5f, 2.0f, 0.25f}));
  DraStvFreeNodeGroup(&group);
  EXPECT_EQ(group.count, 0);
}

TEST_F(StvModel, TheWholeModelIsOneElementGroupOfItsCompleteElements) {
  for (int g = 1; g <= 8; ++g) addRecord(0, g, 1, stvfix::GridRecord(g, g, 0.0, 0.0, 0, 0));
  ASSERT_EQ(DraStvReadGrids(enter("GEOM1", 30)), 0);
  // 101 a complete quadrilateral; 102 a quadrilateral with a zero node;
  // 103 a twenty-node hexahedron without midside nodes; 104 a bar with a
  // node that is no grid; 105 a kind without a shape row; 106 a bar.
  std::vector<int> hexa = {103, 1, 1, 2, 3, 4, 5, 6, 7, 8};
  hexa.resize(22, 0);
  addRecord(1, 1, 61, mdlRecord(61, {101, 1, 1, 2, 3, 4}));
  addRecord(1, 2, 61, mdlRecord(61, {102, 1, 1, 2, 0, 4}));
  addRecord(1, 3, 252, mdlRecord(252, hexa));
  addRecord(1, 4, 48, mdlRecord(48, {104, 1, 1, 99}));
  addRecord(1, 5, 559, mdlRecord(559, {105, 1, 0, 0, 1, 2}));
  addRecord(1, 6, 48, mdlRecord(48, {106, 1, 5, 6}));
  enter("GEOM2", 31);
  ASSERT_EQ(DraStvReadElements(0), 0);
  DraStvElementGroup group;
  ASSERT_EQ(DraStvModelElementGroup(&group), 0);
  ASSERT_EQ(group.count, 1);
  EXPECT_EQ(std::string(group.names.data(), 32), " Superelement" + std::string(19, ' '));
  const DraStvElementGroup::Group& g = group.groups[0];
  EXPECT_EQ(g.elementCount, 3);
  EXPECT_EQ(g.ids, (std::vector<int>{101, 103, 106}));
  // Quadrilateral of 4, hexahedron of 8 and bar of 2 nodes.
  EXPECT_EQ(g.topologies, (std::vector<int>{4, 28, 2}));
  EXPECT_EQ(g.maxNodes, 8);
  EXPECT_EQ(g.nodes, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6}));
  DraStvFreeElementGroup(&group);
  EXPECT_EQ(group.count, 0);
  EXPECT_TRUE(group.groups.empty());
}

TEST(StvModelKinds, RecordTypesAndNodeLocations) {
  const int kinds[][2] = {{47, 1}, {60, 28}, {253, 18}, {508, 30}, {610, 31}, {46, 0}, {62, 0}, {611, 0}};
  for (const auto& k : kinds) {
    int kind = -1;
    EXPECT_EQ(DraStvElementKind(k[0], &kind), k[1] == 0 ? 1 : 0) << k[0];
    EXPECT_EQ(kind, k[1]) << k[0];
  }
  // Hexahedron kind 18, node 15: (1, 1, 0.5); tetrahedron kind 17, node 10:
  // volume coordinates (0, 0, 0.5, 0.5); kind 31 node 2: the bar's middle.
  const struct {
    int kind, node, type;
    float c[4];
  } rows[] = {{18, 15, 1, {1, 1, 0.5f, 0}},
              {17, 10, 3, {0, 0, 0.5f, 0.5f}},
              {31, 2, 1, {0.5f, 0, 0, 0}},
              {20, 13, 2, {0.5f, 0.5f, 0, 1}}};
  for (const auto& r : rows) {
    int type = 0;
    float c[4];
    ASSERT_EQ(DraStvElementNodeLocation(r.kind, r.node, &type, c), 0);
    EXPECT_EQ(type, r.type);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(c[k], r.c[k]) << r.kind << " " << r.node;
  }
  int type = 0;
  float c[4];
  EXPECT_EQ(DraStvElementNodeLocation(6, 2, &type, c), 1);
  EXPECT_EQ(DraStvElementNodeLocation(32, 1, &type, c), 1);
  int words[20];
  ASSERT_EQ(DraStvElementNodeWords(25, words), 0);
  EXPECT_EQ(std::vector<int>(words, words + 7), (std::vector<int>{3, 5, 7, 4, 6, 8, 0}));
  const int keys[] = {1, 61, 2, 999, 3, 1, 4, 253};
  int count = 0;
  DraStvCountElementKeys(keys, 8, &count);
  EXPECT_EQ(count, 2);
}

}  // namespace
