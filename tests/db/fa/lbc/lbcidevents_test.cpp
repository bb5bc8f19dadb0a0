// Node and element id changes made through the FEM entity writers, read back
// through the LBC access functions: regions, input rows, markers and the
// evaluation state follow renumbering, equivalencing and deletion.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcidevents.h"
#include "db/fa/lbc/marker.h"
#include "db/fem/group/groupresdisp.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbevents.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"

namespace {

using Item = std::array<int, 3>;  // kind, id, sub id

// What the checks read after a change.
struct IdState {
  std::vector<int> nodeRegion;   // node ids of the nodal LBC's region
  std::vector<Item> elemRegion;  // items of the element LBC's region
  std::vector<int> rowNodes;     // node ids of the nodal LBC's input rows
  std::vector<int> markerNodes;  // node ids of the marker's entities
  int nodalEvaluated;
  int elemEvaluated;
};

struct IdChange {
  const char* name;
  std::function<int()> apply;
  IdState expected;
};

// Nodes 1..9 carry the four QUAD4 elements; nodes 20..31 are free.
class LbcIdEventTest : public lbctest::LbcDbTest, public ::testing::WithParamInterface<IdChange> {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    DbElemTopCacheReset();
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    std::vector<int> freeIds, frames(12, 0);
    std::vector<double> xyz;
    for (int id = 20; id < 32; ++id) {
      freeIds.push_back(id);
      xyz.insert(xyz.end(), {static_cast<double>(id), 10.0, 0.0});
    }
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(12, frames.data(), frames.data(), xyz.data(), 0, freeIds.data(), &dup), 0);
    std::vector<int> ids = {1, 2, 3, 4}, tops(4, 4), zero(4, 0);
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), zero.data(), zero.data(), nodes.data(), -1, ids.data(), &conflict), 0);

    nodal_ = makeLbc("nodal", lbctest::kTypeForce, 1);
    const int nodeKinds[3] = {123, 123, 123}, nodeIds[3] = {5, 7, 20}, noSub[3] = {0, 0, 0};
    ASSERT_EQ(DbCreateBulkLbcAppRegion_new(nodal_, 1, 3, nodeKinds, nodeIds, noSub), 0);
    elem_ = makeLbc("onElems", lbctest::kTypePressure, 2);
    const int elemKinds[3] = {124, 124, 154}, elemIds[3] = {1, 2, 1}, elemSubs[3] = {0, 0, 2};
    ASSERT_EQ(DbCreateBulkLbcAppRegion_new(elem_, 1, 3, elemKinds, elemIds, elemSubs), 0);

    // Input rows (data type 5) on nodes 5, 7 and 20.
    const float reals[3] = {1, 0, 0};
    const int z[3] = {0, 0, 0};
    int variable = 1;
    for (int node : {5, 7, 20})
      ASSERT_EQ(DbCreateLbcInputData(nodal_, variable++, 5, 0, 0, 0, 0, "", reals, z, z, z, node), 0);

    evaluate(nodal_, 123, 5);
    evaluate(elem_, 124, 2);
    const int markerKinds[2] = {123, 123}, markerIds[2] = {5, 20};
    ASSERT_EQ(DbMarkerCreate("loads", 0, 0, 2, markerKinds, markerIds, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &marker_),
              0);
    ASSERT_EQ(DbInsertLbcMarkerInMarker(marker_, 1, &nodal_), 0);
  }

  static void evaluate(int lbc, int kind, int id) {
    KdbRef<LbcFemRegion> region;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, kind, id, 0, region), 0);
    ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  }

  static std::vector<Item> regionItems(int lbc) {
    int n = 64;
    int types[64], ids[64], subs[64];
    EXPECT_EQ(DbGetLbcAppRegion(lbc, 1, &n, types, ids, subs), 0);
    std::vector<Item> items;
    for (int i = 0; i < n; ++i) items.push_back({types[i], ids[i], subs[i]});
    std::sort(items.begin(), items.end());
    return items;
  }

  IdState read() const {
    IdState s{};
    for (const Item& item : regionItems(nodal_)) s.nodeRegion.push_back(item[1]);
    s.elemRegion = regionItems(elem_);
    if (mDbInitLbcDataByLbc(nodal_, 0) == 0)
      while (const DbLbcDataRecord* row = mDbNextLbcData()) s.rowNodes.push_back(row->nodeId);
    std::sort(s.rowNodes.begin(), s.rowNodes.end());
    if (DbInitMarkerEntities(marker_) == 0)
      while (const DbMarkerEntityRecord* e = DbNextMarkerEntity()) s.markerNodes.push_back(e->entityId);
    std::sort(s.markerNodes.begin(), s.markerNodes.end());
    s.nodalEvaluated = -1;
    s.elemEvaluated = -1;
    (void)DbLbcGetEvaluated(nodal_, &s.nodalEvaluated);
    (void)DbLbcGetEvaluated(elem_, &s.elemEvaluated);
    return s;
  }

  int nodal_ = 0;
  int elem_ = 0;
  int marker_ = 0;
};

TEST_P(LbcIdEventTest, FollowsTheFemWriters) {
  const IdState before = read();
  ASSERT_EQ(before.nodeRegion, (std::vector<int>{5, 7, 20}));
  ASSERT_EQ(before.rowNodes, (std::vector<int>{5, 7, 20}));
  const IdChange& change = GetParam();
  ASSERT_EQ(change.apply(), 0) << change.name;
  const IdState after = read();
  const IdState& want = change.expected;
  EXPECT_EQ(after.nodeRegion, want.nodeRegion);
  EXPECT_EQ(after.elemRegion, want.elemRegion);
  EXPECT_EQ(after.rowNodes, want.rowNodes);
  EXPECT_EQ(after.markerNodes, want.markerNodes);
  EXPECT_EQ(after.nodalEvaluated, want.nodalEvaluated);
  EXPECT_EQ(after.elemEvaluated, want.elemEvaluated);
}

int renumberNodes(std::vector<int> from, const std::vector<int>& to) {
  return DbFRenumberNodes(static_cast<int>(from.size()), from.data(), to.data());
}
int renumberElems(std::vector<int> from, const std::vector<int>& to) {
  return DbFRenumberElems(static_cast<int>(from.size()), from.data(), to.data());
}
int deleteElemBatch(const std::vector<int>& ids) {
  (void)DbFBeginDeleteElems();
  for (int id : ids)
    if (int st = DbFDeleteElem(id)) return st;
  return DbFDeleteElemsInList();
}

const std::vector<Item> kAllElems = {{124, 1, 0}, {124, 2, 0}, {154, 1, 2}};

const IdChange kIdChanges[] = {
    {"nodes_renumbered",
     [] {
       return renumberNodes({5, 20}, {50, 200});
     },
     {{7, 50, 200}, kAllElems, {7, 50, 200}, {50, 200}, 1, 1}},
    // Exchanged ids must not collapse onto one node.
    {"node_ids_exchanged",
     [] {
       return renumberNodes({5, 6}, {6, 5});
     },
     {{6, 7, 20}, kAllElems, {6, 7, 20}, {6, 20}, 1, 1}},
    // Node 7 merges onto node 5, which the region already holds.
    {"nodes_equivalenced",
     [] {
       const int removed[1] = {7}, retained[1] = {5};
       return DbFEquivNodes(1, removed, retained);
     },
     {{5, 20}, kAllElems, {5, 5, 20}, {5, 20}, 1, 1}},
    // 7 onto 5, then 5 onto 4: everything ends on node 4.
    {"equivalence_chain",
     [] {
       const int removed[2] = {7, 5}, retained[2] = {5, 4};
       return DbFEquivNodes(2, removed, retained);
     },
     {{4, 20}, kAllElems, {4, 4, 20}, {4, 20}, 1, 1}},
    // One node: every input row naming it goes; the region changed, so its
    // LBC is no longer evaluated.
    {"node_deleted", [] { return DbDeleteNode(20); }, {{5, 7}, kAllElems, {5, 7}, {5}, 0, 1}},
    // Twelve free nodes as one batch (more than are looked up one by one).
    {"nodes_deleted_as_batch",
     [] {
       std::vector<int> ids;
       for (int id = 20; id < 32; ++id) ids.push_back(id);
       return DbFDeleteNodes(static_cast<int>(ids.size()), ids.data());
     },
     {{5, 7}, kAllElems, {5, 7}, {5}, 0, 1}},
    // Twenty-one nodes shift by 100 (the one-pass path).
    {"many_nodes_renumbered",
     [] {
       std::vector<int> from, to;
       for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9}) from.push_back(id), to.push_back(id + 100);
       for (int id = 20; id < 32; ++id) from.push_back(id), to.push_back(id + 100);
       return renumberNodes(from, to);
     },
     {{105, 107, 120}, kAllElems, {105, 107, 120}, {105, 120}, 1, 1}},
    // The element's edge item moves with it.
    {"element_renumbered",
     [] { return renumberElems({1}, {11}); },
     {{5, 7, 20}, {{124, 2, 0}, {124, 11, 0}, {154, 11, 2}}, {5, 7, 20}, {5, 20}, 1, 1}},
    {"element_ids_exchanged",
     [] {
       return renumberElems({1, 2}, {2, 1});
     },
     {{5, 7, 20}, {{124, 1, 0}, {124, 2, 0}, {154, 2, 2}}, {5, 7, 20}, {5, 20}, 1, 1}},
    {"element_deleted", [] { return DbFDeleteElem(1); }, {{5, 7, 20}, {{124, 2, 0}}, {5, 7, 20}, {5, 20}, 1, 0}},
    {"elements_deleted_as_batch",
     [] {
       return deleteElemBatch({1, 2, 3, 4});
     },
     {{5, 7, 20}, {}, {5, 7, 20}, {5, 20}, 0, 0}},
    // The element goes after the others: its table is already empty when the
    // deletion is told, and every FE region goes with the last element.
    {"last_element_deleted_alone",
     [] {
       if (int st = deleteElemBatch({2, 3, 4})) return st;
       return DbFDeleteElem(1);
     },
     {{5, 7, 20}, {}, {5, 7, 20}, {5, 20}, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Changes, LbcIdEventTest, ::testing::ValuesIn(kIdChanges),
                         [](const ::testing::TestParamInfo<IdChange>& info) { return std::string(info.param.name); });

// Events that carry nothing to do, or another type, change nothing.
TEST_F(LbcIdEventTest, IgnoresEmptyAndForeignEvents) {
  const IdState before = read();
  const int from[1] = {5}, to[1] = {50};
  DbIdChangeEvent empty{DB_EVENT_TYPE_NODE, DB_ID_EVENT_RENUMBERED, 0, from, to, 0};
  DbIdChangeEvent noTarget{DB_EVENT_TYPE_NODE, DB_ID_EVENT_RENUMBERED, 1, from, nullptr, 0};
  DbIdChangeEvent otherType{3, DB_ID_EVENT_RENUMBERED, 1, from, to, 0};
  DbIdInUseEvent inUse{DB_EVENT_TYPE_NODE, DB_ID_EVENT_IN_USE, 5, 0};
  for (void* event : {static_cast<void*>(&empty), static_cast<void*>(&noTarget), static_cast<void*>(&otherType),
                      static_cast<void*>(&inUse)})
    EXPECT_EQ(DbLbcOnIdEvent(event), 0);
  EXPECT_EQ(inUse.inUse, 0);
  const IdState after = read();
  EXPECT_EQ(after.nodeRegion, before.nodeRegion);
  EXPECT_EQ(after.rowNodes, before.rowNodes);
  EXPECT_EQ(after.markerNodes, before.markerNodes);
}

}  // namespace
