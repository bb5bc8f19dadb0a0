// Ident records of output datablocks turned into result types, layer
// positions, result-index entries and element positions, against the
// stand-in server's relations and records, with the expected tables worked
// by hand from the fixture and the result-definition rows.
#include "results/DirectAccess/stvident.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/qryelempos.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvmodel.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "results/DirectAccess/stvtrace.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kIdServer = 5;

// Element types without a shape row have shape 0: one point for position
// key 1, a corner and a Gauss point for key 2, a station for key 4.
const QryElemPositionCoordRow kIdCoords[] = {
    {0, 0, 1, 1, 1, {0.5f, 0, 0, 0}, 0},
    {0, 1, 1, 2, 1, {0, 0, 0, 0}, 0},
    {0, 2, 1, 2, 1, {0.5f, 0.5f, 0, 0}, 0},
    {0, 0, 1, 4, 1, {}, 1},
};

class StvIdent : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetClient();
    QrySetElemPositionCoordTable(kIdCoords, static_cast<int>(std::size(kIdCoords)));
    database = stvfix::ServeDatabase(kIdServer, "/models/panel.MASTER");
  }
  void TearDown() override {
    QrySetElemPositionCoordTable(nullptr, 0);
    StandInResetClient();
  }

  // The stand-in datablock of that name, added on first use.
  StandInDatablock& block(const char* name, int key) {
    for (StandInDatablock& d : server.datablocks)
      if (d.name == name) return d;
    server.datablocks.emplace_back();
    StandInDatablock& d = server.datablocks.back();
    d.name = name;
    d.key = key;
    d.keyRecord = {1};
    return d;
  }

  // An output datablock record with its element-type table built from the
  // key rows the server holds (kept out of the datablock lists, whose table
  // ids other tests count).
  DraStvDatablock* ofp(const char* name, int key, int tableCode, int sort, const std::vector<DraStvKeyRow>& rows) {
    block(name, key).relations["subindex"] = stvfix::RelationWords(rows);
    records.push_back(std::make_unique<DraStvDatablock>());
    DraStvDatablock* r = records.back().get();
    std::strcpy(r->name, name);
    r->key = key;
    r->project = 1;
    r->version = 1;
    r->serverId = kIdServer;
    r->databaseId = database;
    r->tableId = 6 + static_cast<int>(records.size());
    r->tableCode = tableCode;
    r->approach = 1;
    r->sort = sort;
    int status = 0;
    DraStvIsDbIndexed(&status, r);
    std::vector<DraStvKeyRow> read;
    int count = 0;
    EXPECT_EQ(DraStvUtilsReadOFPSubindex(r, &read, &count, &status), 0);
    DraStvBuildIdentTable(r, read);
    return r;
  }

  static int layer(int code, int ply) {
    int id = 0;
    DraStvAddLayerPosition(code, ply, &id);
    return id;
  }
  static bool hasType(int type, int layerId, int* category = nullptr, int* associated = nullptr) {
    int c = 0, d = 0, a = 0;
    const bool found = layerId > 0 && DraStvGetResultTypeInfo(type, layerId, &c, &d, &a) == 0;
    if (category) *category = c;
    if (associated) *associated = a;
    return found;
  }
  static bool indexed(int key, int type, int layerId) {
    DraStvBuildResultIndex();
    return DraStvHasResultIndex(key, 0, type, layerId) == 0;
  }
  static std::vector<int> positionsOf(int type) {
    DraListNode* list = nullptr;
    DraStvListRtEp(type, &list);
    return stvfix::TakeIntList(list);
  }

  StvStandIn server;
  int database = 0;
  std::vector<std::unique_ptr<DraStvDatablock>> records;
};

TEST_F(StvIdent, NodalRowsBecomeResultTypesOfEveryKey) {
  // Collector 2: real and imaginary displacements and rotations (rows 1, 3,
  // 2, 4, paired 1-3 and 2-4). Rotations (secondary name 6) are left out
  // unless the job asks for them.
  const int keys[] = {1, 2};
  EXPECT_EQ(ProcessNodalIdentRecord(2, keys, 0, 2, 7, 1), 0);
  const int nonLayered = layer(10, 0);
  ASSERT_GT(nonLayered, 0);
  EXPECT_EQ(DraStvLayerPositionCount(), 1);
  ASSERT_EQ(DraStvSkipRotations(), 1);
  EXPECT_FALSE(hasType(10002, nonLayered));
  EXPECT_FALSE(hasType(10004, nonLayered));
  const int pairs[][2] = {{10001, 10003}, {10003, 10001}};
  for (const auto& p : pairs) {
    int category = 0, associated = 0;
    ASSERT_TRUE(hasType(p[0], nonLayered, &category, &associated)) << p[0];
    EXPECT_EQ(category, 1);
    EXPECT_EQ(associated, p[1]);
    for (int key : keys) EXPECT_TRUE(indexed(key, p[0], nonLayered)) << p[0] << " " << key;
  }
  const std::vector<DraStvIndexLocation>* where = nullptr;
  ASSERT_EQ(DraStvFindResultIndex(2, 0, 10003, nonLayered, &where), 0);
  ASSERT_EQ(where->size(), 1u);
  EXPECT_EQ((*where)[0].datablock, 7);
  EXPECT_EQ((*where)[0].ident, 1);
}

TEST_F(StvIdent, GridPointForceFlagsPickTheRowsOfEachSubcase) {
  // Subcase row 1: load 0, spc 4, mpc 0, total 10, eentry 20 gives the flags
  // 0, 1, 0, 1, 1; row 2: load 5, total 5, eentry 5 gives 1, 0, 0, 1, 0.
  StandInDatablock& d = block("OGPFB1", 40);
  d.relations["subindex(subi,eentry,spc,mpc,load,total)"] = {1, 20, 4, 0, 0, 10, 2, 5, 0, 0, 5, 5};
  DraStvDatablock* r =
      ofp("OGPFB1", 40, 19, 1, {stvfix::StaticsIdent(19, 0, 1, 0, 2), stvfix::StaticsIdent(19, 0, 2, 0, 2)});
  std::vector<int> flags;
  ASSERT_EQ(DraStvReadGpfFlags(&flags, r), 0);
  EXPECT_EQ(flags, (std::vector<int>{0, 1, 0, 1, 1, 1, 0, 0, 1, 0}));
  // The relation selection carries two blanks before fist.
  const std::string expected =
      "select(subi,eentry,spc,mpc,load,total),relation(keyname=subindex  fist=" + std::to_string(r->handle) + " )";
  EXPECT_NE(std::find(server.selects.begin(), server.selects.end(), expected), server.selects.end());
  // Internal forces associate with every element position of the model.
  StandInDatablock& geom2 = block("GEOM2", 41);
  geom2.type = 5;
  geom2.keyRecord = {1, 61};
  geom2.keyedRecords[1] = {10, 61, 0, 0, 101, 1, 11, 12, 13, 14};
  auto* g = new DraStvDatablock();
  std::strcpy(g->name, "GEOM2");
  g->key = 41;
  g->project = 1;
  g->version = 1;
  g->type = DRA_STV_IFP;
  g->serverId = kIdServer;
  g->databaseId = database;
  DraStvEnterDatablock(DRA_STV_IFP_LIST, g);
  const int keys[] = {1, 2};
  ASSERT_EQ(ProcessGPFIdentRecord(2, keys, 0, 1, r, 1), 0);
  const int nonLayered = layer(10, 0);
  // Rows 3, 4 applied loads; 5, 6 SPC; 7, 8 MPC; 9, 10 totals; 1, 2 element.
  const struct {
    int type, key;
    bool present;
  } cases[] = {{20003, 1, false}, {20005, 1, true},  {20007, 1, false}, {20009, 1, true}, {20001, 1, true},
               {20003, 2, true},  {20005, 2, false}, {20007, 2, false}, {20010, 2, true}, {20002, 2, false}};
  for (const auto& c : cases) EXPECT_EQ(indexed(c.key, c.type, nonLayered), c.present) << c.type << " " << c.key;
  int category = 0;
  ASSERT_TRUE(hasType(20001, nonLayered, &category));
  EXPECT_EQ(category, 2);
  ASSERT_TRUE(hasType(20003, nonLayered, &category));
  EXPECT_EQ(category, 1);
  EXPECT_EQ(positionsOf(20001).size(), 4u);
  EXPECT_EQ(positionsOf(20002).size(), 4u);
  EXPECT_EQ(positionsOf(20003).size(), 0u);
}

TEST_F(StvIdent, ElementRowsTakeTheirLayerKeyAndPositions) {
  // Collector 2: rod forces of rows 1, 3, 4, 5 (layer key 8, position key
  // 1, one position per element).
  DraStvDatablock* r = ofp("OEF1", 42, 4, 1, {stvfix::StaticsIdent(4, 1, 3, 0, 1)});
  const int keys[] = {3};
  ASSERT_EQ(ProcessElemIdentRecord(1, keys, 0, 2, 1, 0, 0, 0, r, 1), 0);
  const int center = layer(8, 0);
  for (int row : {1, 3, 4, 5}) {
    const int type = DraStvElemResultTypeId(row);
    int category = 0;
    ASSERT_TRUE(hasType(type, center, &category)) << row;
    EXPECT_EQ(category, 2);
    EXPECT_TRUE(indexed(3, type, center)) << row;
    const std::vector<int> ids = positionsOf(type);
    ASSERT_EQ(ids.size(), 1u) << row;
    int coordType = 0;
    float c[4];
    DraStvLookupElementPositions(1, ids.data(), &coordType, c);
    EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{0.5f, 0, 0, 0}));
  }
  EXPECT_EQ(DraStvElementPositionCount(), 1);
}

TEST_F(StvIdent, LayeredRowsTakeOneLayerPerPly) {
  // Collector 119 keeps row 692; its plies come from the PLY records
  // (element, ply) of ident 1; corner and Gauss positions by its flag.
  StandInDatablock& d = block("OESCP", 43);
  d.identKeys[1] = {101};
  const int t = 3;
  d.columnRecords[{"PLY", 1}] = {{101, {101, 1, 101, 2, 101, 3}}};
  DraStvDatablock* r = ofp("OESCP", 43, 5, 1, {stvfix::StaticsIdent(5, 10018, t, 0, 1)});
  const int keys[] = {t};
  ASSERT_EQ(ProcessElemIdentRecord(1, keys, 0, 119, 10018, 1, 0, 2, r, 1), 0);
  const int type = DraStvElemResultTypeId(692);
  for (int ply : {1, 2, 3}) {
    const int middle = layer(3, ply);
    EXPECT_TRUE(hasType(type, middle)) << ply;
    EXPECT_TRUE(indexed(t, type, middle)) << ply;
  }
  EXPECT_EQ(DraStvLayerPositionCount(), 3);
  EXPECT_NE(std::find(server.selects.begin(), server.selects.end(), "relation(eltype=233),select(PLY)"),
            server.selects.end());
  // One corner and one Gauss point per element.
  EXPECT_EQ(positionsOf(type), (std::vector<int>{1, 2}));
}

TEST_F(StvIdent, BeamStationsGiveTheElementPositions) {
  // Collector 4 (beam stations): row 12 has position key 4, whose station
  // rows give (s, 0, 0, 0); a record of 12 words holds 11 distances.
  StandInDatablock& d = block("OEF1", 44);
  d.identKeys[1] = {201};
  std::vector<int> words = {201};
  for (int s = 0; s < 11; ++s) words.push_back(StandInRealBits(0.1f * static_cast<float>(s)));
  d.columnRecords[{"SD", 1}] = {{201, words}};
  DraStvDatablock* r = ofp("OEF1", 44, 4, 1, {stvfix::StaticsIdent(4, 2, 1, 0, 1)});
  const int keys[] = {1};
  ASSERT_EQ(ProcessElemIdentRecord(1, keys, 0, 4, 2, 0, 1, 0, r, 1), 0);
  EXPECT_EQ(server.selects.back(), "relation(eltype=2),select(SD)");
  const std::vector<int> ids = positionsOf(DraStvElemResultTypeId(12));
  ASSERT_EQ(ids.size(), 11u);
  std::vector<int> types(11);
  std::vector<float> c(44);
  DraStvLookupElementPositions(11, ids.data(), types.data(), c.data());
  for (int s = 0; s < 11; ++s) EXPECT_FLOAT_EQ(c[4 * static_cast<size_t>(s)], 0.1f * static_cast<float>(s)) << s;
}

TEST_F(StvIdent, PlyRecordsAddPostCodeRowsAndPlyLayers) {
  // Post codes 49 and 91 add rows 727 and 747 to collector 139; the plies
  // are 11 and 12.
  StandInDatablock& d = block("OESNLXR", 45);
  d.identKeys[1] = {101};
  d.columnRecords[{"POSTID", 1}] = {{101, {101, 49, 101, 91, 101, 49}}};
  d.columnRecords[{"PLYID", 1}] = {{101, {101, 11, 101, 12, 101, 11}}};
  DraStvDatablock* r = ofp("OESNLXR", 45, 43, 1, {stvfix::StaticsIdent(43, 10151, 4, 0, 1)});
  const int keys[] = {4};
  ASSERT_EQ(ProcessPlyElemIdentRecord(1, keys, 0, 139, 10151, 1, 0, 1, r), 0);
  int count = 0, rows[32];
  DraStvGetElemEntryDef(139, &count, rows, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(rows[0], 727);
  EXPECT_EQ(rows[1], 747);
  for (int row : {727, 747})
    for (int ply : {11, 12}) {
      EXPECT_TRUE(hasType(DraStvElemResultTypeId(row), layer(3, ply))) << row << " " << ply;
      EXPECT_TRUE(indexed(4, DraStvElemResultTypeId(row), layer(3, ply))) << row << " " << ply;
    }
  EXPECT_EQ(DraStvLayerPositionCount(), 2);
}

TEST_F(StvIdent, CompositePliesComeFromTheKeyValues) {
  // Composite results of collector 119: key values (element, ply) pairs.
  StandInDatablock& d = block("OCOMPS", 46);
  d.relations["eleindex"] = {101, 0, 1, 2};
  d.identKeys[1] = {101, 1, 101, 2, 102, 1};
  DraStvDatablock* r = ofp("OCOMPS", 46, 42, 1, {stvfix::StaticsIdent(42, 10018, 5, 0, 6)});
  const int keys[] = {5};
  ASSERT_EQ(ProcessOCompIdentRecord(1, keys, 0, 119, 10018, 1, 0, r, 1), 0);
  EXPECT_NE(std::find(server.selects.begin(), server.selects.end(),
                      "select(ekey,flag,pos1,pos2),relation(keyname=eleindex)  "),
            server.selects.end());
  const int type = DraStvElemResultTypeId(692);
  int category = 0;
  ASSERT_TRUE(hasType(type, layer(3, 1), &category));
  EXPECT_EQ(category, 5);
  EXPECT_TRUE(hasType(type, layer(3, 2)));
  EXPECT_EQ(DraStvLayerPositionCount(), 2);
}

TEST_F(StvIdent, SortTwoCompositesGetNoLayersAndAMissingRelationFails) {
  StandInDatablock& d = block("OCOMP2", 47);
  d.identKeys[1] = {101, 1};
  DraStvKeyRow row = stvfix::StaticsIdent(2042, 10018, 5, 0, 2);
  DraStvDatablock* r = ofp("OCOMP2", 47, 42, 2, {row});
  const int keys[] = {5};
  ASSERT_EQ(ProcessOCompIdentRecord(1, keys, 0, 119, 10018, 1, 0, r, 1), 0);
  EXPECT_FALSE(hasType(DraStvElemResultTypeId(692), 1));
  EXPECT_EQ(DraStvLayerPositionCount(), 0);
  // A SORT1 composite datablock without its element-index relation.
  DraStvDatablock* bare = ofp("OCOMP3", 48, 42, 1, {stvfix::StaticsIdent(42, 10018, 5, 0, 2)});
  testing::internal::CaptureStdout();
  EXPECT_EQ(ProcessOCompIdentRecord(1, keys, 0, 119, 10018, 1, 0, bare, 1), DRA_STV_RELATION_FAILED);
  testing::internal::GetCapturedStdout();
}

}  // namespace
