// Deleted entities take their marker entities and node data rows with them.
#include "db/fa/lbc/lbcrefs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcupdate.h"
#include "db/fa/lbc/marker.h"
#include "db/util/dbintlist.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"

namespace {

using lbctest::LbcDbTest;

// Marker "m" on nodes 1-3 and elements 2 and 5; its id.
int lbcRefsMarker() {
  const int types[5] = {123, 123, 123, 124, 124};
  const int ids[5] = {1, 2, 3, 2, 5};
  const int vectorTypes[5] = {1, 1, 1, 1, 1};
  std::vector<float> normals(15, 1.0f);
  int id = -1;
  EXPECT_EQ(DbLoadMarkerCreate("m", 0, 0, 5, types, ids, nullptr, normals.data(), vectorTypes, nullptr, nullptr,
                               nullptr, 0, nullptr, &id),
            0);
  return id;
}

// (kind, id) of the marker's entities, ascending.
std::vector<std::vector<int>> lbcRefsEntities(int marker) {
  std::vector<std::vector<int>> out;
  if (DbInitMarkerEntities(marker) != 0) return out;
  while (DbMarkerEntityRecord* r = DbNextMarkerEntity()) out.push_back({r->entityType, r->entityId});
  std::sort(out.begin(), out.end());
  return out;
}

int lbcRefsRows(int lbc) {
  int n = -1;
  DbCountLbcData(lbc, &n);
  return n;
}

TEST_F(LbcDbTest, DeletedEntitiesLeaveMarkersAndOnlyNodesLeaveDataRows) {
  struct Case {
    bool withData;
    int kind;
    std::vector<int> ids;
    std::vector<std::vector<int>> entitiesLeft;
    int rowsLeft;  // of the three rows, when there are rows
  } cases[] = {
      // Node 2's row of data type 5 goes; its row of type 3 and node 9's stay.
      {true, 123, {2, 3}, {{123, 1}, {124, 2}, {124, 5}}, 2},
      // Element ids never remove data rows, even where a node has the id.
      {true, 124, {2}, {{123, 1}, {123, 2}, {123, 3}, {124, 5}}, 3},
      // Without data rows only the marker entities go.
      {false, 123, {1, 3}, {{123, 2}, {124, 2}, {124, 5}}, 0},
      // Ids that no marker names leave everything.
      {true, 123, {7, 8}, {{123, 1}, {123, 2}, {123, 3}, {124, 2}, {124, 5}}, 3},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(round);
    const int marker = lbcRefsMarker();
    const int lbc = makeLbc(("l" + std::to_string(round++)).c_str());
    if (c.withData) {
      const float r[3] = {0, 0, 0};
      const int z[3] = {0, 0, 0};
      ASSERT_EQ(DbCreateLbcInputData(lbc, 1, 5, 0, 0, 0, 0, "", r, z, z, z, 2), 0);
      ASSERT_EQ(DbCreateLbcInputData(lbc, 2, 3, 0, 0, 0, 0, "", r, z, z, z, 2), 0);
      ASSERT_EQ(DbCreateLbcInputData(lbc, 3, 5, 0, 0, 0, 0, "", r, z, z, z, 9), 0);
    }
    IntList markers{};
    ASSERT_EQ(DbDeleteLbcRefsForEntities(c.kind, static_cast<int>(c.ids.size()), c.ids.data(), &markers), 0);
    EXPECT_EQ(lbcRefsEntities(marker), c.entitiesLeft);
    const bool touched = c.entitiesLeft.size() < 5;
    ASSERT_EQ(markers.count, touched ? 1 : 0);
    if (touched) {
      EXPECT_EQ(markers.items[0], marker);
    }
    EXPECT_EQ(lbcRefsRows(lbc), c.rowsLeft);
    if (markers.items) MemFree(7, markers.items, __FILE__, __LINE__);
    DbDeleteLbcInputData(lbc);
    ASSERT_EQ(DbDeleteMarker(marker), 0);
  }
}

// One deleted node takes every input row naming it; a list of deleted nodes
// only the rows of data type 5; a deleted surface takes the LBCs that held it
// out of evaluation.
TEST_F(LbcDbTest, EntityDeletionReachesInputRowsAndEvaluation) {
  const int a = makeLbc("a");
  const int b = makeLbc("b");
  const float r[3] = {0, 0, 0};
  const int z[3] = {0, 0, 0};
  struct Row {
    int lbc, var, type, node;
  } rows[] = {{a, 1, 5, 12}, {a, 2, 3, 12}, {b, 1, 7, 12}, {b, 2, 5, 14}, {b, 3, 3, 14}, {a, 3, 5, 20}};
  for (const Row& row : rows)
    ASSERT_EQ(DbCreateLbcInputData(row.lbc, row.var, row.type, 0, 0, 0, 0, "", r, z, z, z, row.node), 0);

  ASSERT_EQ(DbLbcRemoveEntities(123, 12, 0, nullptr), 0);
  EXPECT_EQ(lbcRefsRows(a), 1) << "both rows of node 12 go, whatever their type";
  EXPECT_EQ(lbcRefsRows(b), 2);
  const int nodes[2] = {14, 20};
  ASSERT_EQ(DbLbcRemoveEntityList(123, 2, nodes, 0, nullptr), 0);
  EXPECT_EQ(lbcRefsRows(a), 0);
  EXPECT_EQ(lbcRefsRows(b), 1) << "the row of data type 3 on node 14 stays";

  for (int lbc : {a, b}) {
    KdbRef<LbcFemRegion> region;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, 123, 3, 0, region), 0);
    ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  }
  const int held[1] = {a};
  ASSERT_EQ(DbLbcRemoveEntities(3, 9, 1, held), 0);
  const int both[2] = {a, b};
  const int surfaces[1] = {9};
  struct Expect {
    int lbc, evaluated, regions;
  } after[] = {{a, 0, 0}, {b, 1, 1}};
  for (const Expect& e : after) {
    int flag = -1, count = -1;
    ASSERT_EQ(DbLbcGetEvaluated(e.lbc, &flag), 0);
    ASSERT_EQ(DbCountLbcFemRegions(e.lbc, &count), 0);
    EXPECT_EQ(flag, e.evaluated) << e.lbc;
    EXPECT_EQ(count, e.regions) << e.lbc;
  }
  ASSERT_EQ(DbLbcRemoveEntityList(3, 1, surfaces, 2, both), 0);
  for (int lbc : both) {
    int flag = -1, count = -1;
    ASSERT_EQ(DbLbcGetEvaluated(lbc, &flag), 0);
    ASSERT_EQ(DbCountLbcFemRegions(lbc, &count), 0);
    EXPECT_EQ(flag, 0) << lbc;
    EXPECT_EQ(count, 0) << lbc;
  }
}

}  // namespace
