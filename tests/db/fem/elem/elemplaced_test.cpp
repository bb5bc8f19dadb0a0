// Elements made over nodes whose records were given their element counts when they were made: the
// records are left alone, and counts, centres and node slots come out as worked by hand, with
// placed and read nodes mixed, ids repeated within an element and mid-side slots left empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbrel.h"
#include "tests/db/fem/node/femtest.h"

namespace {

class FemPlaced : public femtest::FemSession {};

// Grid node k (1..9) of femtest's 3 x 3 grid of spacing 2.
float gridX(int k) { return static_cast<float>((k - 1) % 3 * 2); }
float gridY(int k) { return static_cast<float>((k - 1) / 3 * 2); }

struct Row {
  int id, topology;
  int nodes[8];
};

// Four elements over the grid: two quads, a QUAD8 with one mid-side node (6) of four, and a quad
// that names node 9 twice.
const std::vector<Row> kRows = {
    {11, 4, {1, 2, 5, 4, 0, 0, 0, 0}},
    {12, 4, {2, 3, 6, 5, 0, 0, 0, 0}},
    {13, 8, {4, 5, 8, 7, 0, 6, 0, 0}},
    {14, 4, {5, 6, 9, 9, 0, 0, 0, 0}},
};
// Worked by hand: the distinct elements on each node 1..9.
const int kCounts[9] = {1, 2, 1, 2, 4, 3, 1, 1, 1};
// Worked by hand: the mean of each element's corners (node 9 twice in element 14).
const float kCentres[4][2] = {{1, 1}, {3, 1}, {1, 3}, {3.5f, 3}};

struct Grid {
  std::vector<int> ids, topologies, nodeIds, geometry;
};

Grid gridRows() {
  Grid g;
  for (const Row& r : kRows) {
    g.ids.push_back(r.id);
    g.topologies.push_back(r.topology);
    g.nodeIds.insert(g.nodeIds.end(), r.nodes, r.nodes + 8);
    g.geometry.push_back(0);
  }
  return g;
}

// Grid nodes 1..9 made with the given counts.
void makeCountedGrid(const std::vector<int>& counts) {
  int ids[9], frames[9] = {};
  float xyz[27];
  for (int k = 1; k <= 9; ++k) {
    ids[k - 1] = k;
    xyz[3 * k - 3] = gridX(k);
    xyz[3 * k - 2] = gridY(k);
    xyz[3 * k - 1] = 0;
  }
  int dup = 0;
  ASSERT_EQ(DbFCreateNodesCounted(9, frames, frames, xyz, counts.data(), 0, ids, &dup), 0);
}

// Places of the grid rows: the nodes for which placed(k) holds are placed.
template <class F>
std::vector<DbElemNodePlace> gridPlaces(const Grid& g, F placed) {
  std::vector<DbElemNodePlace> places(g.nodeIds.size(), DbElemNodePlace{});
  for (size_t s = 0; s < g.nodeIds.size(); ++s) {
    const int k = g.nodeIds[s];
    if (k != 0 && placed(k)) places[s] = DbElemNodePlace{{gridX(k), gridY(k), 0}, 1};
  }
  return places;
}

void expectGridResult() {
  for (int k = 1; k <= 9; ++k) {
    const DbNodeRecord* node = DbReadNodeRecordPtr(k);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->elemCount, kCounts[k - 1]) << "node " << k;
  }
  for (size_t e = 0; e < kRows.size(); ++e) {
    const DbElemRecord* rec = nullptr;
    ASSERT_EQ(mDbGetElement(kRows[e].id, &rec), 0);
    EXPECT_FLOAT_EQ(rec->centre[0], kCentres[e][0]) << "element " << kRows[e].id;
    EXPECT_FLOAT_EQ(rec->centre[1], kCentres[e][1]) << "element " << kRows[e].id;
    EXPECT_FLOAT_EQ(rec->centre[2], 0.0f);
    int slots[8] = {};
    ASSERT_EQ(DbFGetNodesForElems(1, 8, &kRows[e].id, slots), 0);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(slots[j], kRows[e].nodes[j]) << "element " << kRows[e].id << " slot " << j;
  }
}

}  // namespace

TEST_F(FemPlaced, NodeUsesAreCountedOncePerElementAndSkipEmptyMidSideSlots) {
  const Grid g = gridRows();
  std::vector<int> tags(g.nodeIds.size());
  for (size_t s = 0; s < tags.size(); ++s) tags[s] = g.nodeIds[s] - 1;
  // Room for nodes 1..9 and one more: a tag of -1 (an empty slot) and tags past the room add nothing.
  std::vector<int> counts(10, 0);
  ASSERT_EQ(DbFCountElemNodeUses(4, 8, g.topologies.data(), g.nodeIds.data(), tags.data(), 9, counts.data()), 0);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(counts[k], kCounts[k]) << "node " << k + 1;
  EXPECT_EQ(counts[9], 0);
  // Counts add up over calls.
  ASSERT_EQ(DbFCountElemNodeUses(1, 8, g.topologies.data(), g.nodeIds.data(), tags.data(), 9, counts.data()), 0);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[4], 5);
  // An unknown topology and a row narrower than the topology are refused as DbFCreateElems refuses them.
  const int unknown = 77;
  EXPECT_NE(DbFCountElemNodeUses(1, 8, &unknown, g.nodeIds.data(), tags.data(), 9, counts.data()), 0);
  EXPECT_EQ(DbFCountElemNodeUses(1, 4, &g.topologies[2], g.nodeIds.data(), tags.data(), 9, counts.data()),
            DB_STS_ELEM_TOO_MANY_NODES);
}

TEST_F(FemPlaced, PlacedReadAndMixedNodesGiveTheCountsAndCentresWorkedByHand) {
  struct Case {
    const char* name;
    bool (*placed)(int);
  };
  const Case cases[] = {
      {"every node placed", [](int) { return true; }},
      {"no node placed", [](int) { return false; }},
      {"odd nodes placed", [](int k) { return k % 2 == 1; }},
      {"only the shared node 5 read", [](int k) { return k != 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const Grid g = gridRows();
    // A placed node's record holds its uses from the start; a read one counts them as they come.
    std::vector<int> counts(9, 0);
    for (int k = 1; k <= 9; ++k) counts[k - 1] = c.placed(k) ? kCounts[k - 1] : 0;
    makeCountedGrid(counts);
    const std::vector<DbElemNodePlace> places = gridPlaces(g, c.placed);
    std::vector<int> ids = g.ids;
    int conflict = 0;
    ASSERT_EQ(DbFCreateElemsPlaced(4, 8, g.topologies.data(), g.geometry.data(), g.geometry.data(), g.nodeIds.data(),
                                   places.data(), 0, ids.data(), &conflict),
              0);
    expectGridResult();
  }
}

TEST_F(FemPlaced, NodeListsArePutAsideByCountedNodesAndHonouredWhenBuiltAfterThem) {
  const Grid g = gridRows();
  const std::vector<DbElemNodePlace> places = gridPlaces(g, [](int) { return true; });
  for (const bool builtAfter : {false, true}) {
    SCOPED_TRACE(builtAfter ? "lists built after the nodes" : "lists built before the nodes");
    TearDown();
    SetUp();
    ASSERT_EQ(mDbBuildNodeElemCache(), 0);
    std::vector<int> counts(kCounts, kCounts + 9);
    makeCountedGrid(counts);
    EXPECT_EQ(DbNodeElemCacheBuilt(), 0);
    // Built over nodes no element uses yet, the lists count none on them: the elements count themselves.
    if (builtAfter) {
      ASSERT_EQ(mDbBuildNodeElemCache(), 0);
    }
    std::vector<int> ids = g.ids;
    int conflict = 0;
    ASSERT_EQ(DbFCreateElemsPlaced(4, 8, g.topologies.data(), g.geometry.data(), g.geometry.data(), g.nodeIds.data(),
                                   places.data(), 0, ids.data(), &conflict),
              0);
    expectGridResult();
    EXPECT_EQ(DbNodeElemCacheBuilt(), builtAfter ? 1 : 0);
    // Lists built from the records agree with the counts.
    ASSERT_EQ(DbFreeNodeElemCache(), 0);
    ASSERT_EQ(mDbBuildNodeElemCache(), 0);
    expectGridResult();
  }
}

TEST_F(FemPlaced, NegativeCountsAreRefused) {
  int id = 50, frame = 0, dup = 0;
  const float xyz[3] = {1, 2, 3};
  const int negative = -1;
  EXPECT_EQ(DbFCreateNodesCounted(1, &frame, &frame, xyz, &negative, 0, &id, &dup), DB_STS_REL_BAD_ARGUMENT);
  EXPECT_EQ(DbReadNodeRecordPtr(50), nullptr);
}

// Seeded meshes: a strip of quads and QUAD8s over shuffled node ids, some elements naming a node
// twice, mid-side slots empty or filled, each node placed or read at random. Counts are checked
// against a count of distinct nodes per element kept here, centres against the corners' mean.
TEST_F(FemPlaced, SeededMeshesMatchACountOfDistinctNodesAndTheMeanOfTheCorners) {
  for (unsigned seed : {3u, 17u, 2024u}) {
    SCOPED_TRACE(seed);
    TearDown();
    SetUp();
    std::mt19937 rng(seed);
    const int columns = 40 + static_cast<int>(rng() % 30), rowsN = 3 + static_cast<int>(rng() % 4);
    const int nodes = (columns + 1) * (rowsN + 1);
    std::vector<int> idOf(nodes);
    for (int k = 0; k < nodes; ++k) idOf[k] = 7 * k + 3;
    std::shuffle(idOf.begin(), idOf.end(), rng);
    std::vector<float> xyz(3 * nodes);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    for (float& v : xyz) v = coord(rng);
    std::map<int, int> indexOf;
    for (int k = 0; k < nodes; ++k) indexOf[idOf[k]] = k;
    std::vector<bool> placed(nodes);
    for (int k = 0; k < nodes; ++k) placed[k] = rng() % 3 != 0;

    Grid g;
    std::map<int, int> expected;  // node id -> distinct elements
    std::vector<std::array<float, 3>> centres;
    for (int r = 0; r < rowsN; ++r)
      for (int c = 0; c < columns; ++c) {
        const int a = r * (columns + 1) + c;
        int corner[4] = {a, a + 1, a + columns + 2, a + columns + 1};
        if (rng() % 5 == 0) corner[3] = corner[2];  // a node named twice
        const bool quad8 = rng() % 2 == 0;
        g.ids.push_back(static_cast<int>(g.ids.size()) + 1);
        g.topologies.push_back(quad8 ? 8 : 4);
        g.geometry.push_back(0);
        int row[8] = {};
        for (int j = 0; j < 4; ++j) row[j] = idOf[corner[j]];
        // A mid-side slot names another node of the mesh or stays empty.
        if (quad8)
          for (int j = 4; j < 8; ++j)
            if (rng() % 2) row[j] = idOf[rng() % nodes];
        g.nodeIds.insert(g.nodeIds.end(), row, row + 8);
        std::set<int> distinct;
        for (int j = 0; j < 8; ++j)
          if (row[j] != 0) distinct.insert(row[j]);
        for (int id : distinct) ++expected[id];
        std::array<float, 3> sum{0, 0, 0};
        for (int j = 0; j < 4; ++j)
          for (int d = 0; d < 3; ++d) sum[d] += xyz[3 * corner[j] + d];
        for (float& v : sum) v /= 4.0f;
        centres.push_back(sum);
      }
    const int n = static_cast<int>(g.ids.size());

    std::vector<int> tags(g.nodeIds.size(), -1);
    for (size_t s = 0; s < tags.size(); ++s)
      if (g.nodeIds[s] != 0) tags[s] = indexOf[g.nodeIds[s]];
    std::vector<int> uses(nodes, 0);
    ASSERT_EQ(DbFCountElemNodeUses(n, 8, g.topologies.data(), g.nodeIds.data(), tags.data(), nodes, uses.data()), 0);
    for (int k = 0; k < nodes; ++k) ASSERT_EQ(uses[k], expected[idOf[k]]) << "node " << idOf[k];

    std::vector<int> counts(nodes), frames(nodes, 0), ids = idOf;
    for (int k = 0; k < nodes; ++k) counts[k] = placed[k] ? uses[k] : 0;
    int dup = 0;
    ASSERT_EQ(
        DbFCreateNodesCounted(nodes, frames.data(), frames.data(), xyz.data(), counts.data(), 0, ids.data(), &dup), 0);
    std::vector<DbElemNodePlace> places(g.nodeIds.size(), DbElemNodePlace{});
    for (size_t s = 0; s < places.size(); ++s) {
      if (g.nodeIds[s] == 0) continue;
      const int k = indexOf[g.nodeIds[s]];
      if (placed[k]) places[s] = DbElemNodePlace{{xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]}, 1};
    }
    std::vector<int> eids = g.ids;
    int conflict = 0;
    ASSERT_EQ(DbFCreateElemsPlaced(n, 8, g.topologies.data(), g.geometry.data(), g.geometry.data(), g.nodeIds.data(),
                                   places.data(), 0, eids.data(), &conflict),
              0);
    for (int k = 0; k < nodes; ++k) {
      const DbNodeRecord* rec = DbReadNodeRecordPtr(idOf[k]);
      ASSERT_NE(rec, nullptr);
      ASSERT_EQ(rec->elemCount, expected[idOf[k]]) << "node " << idOf[k];
    }
    for (int e = 0; e < n; ++e) {
      const DbElemRecord* rec = nullptr;
      ASSERT_EQ(mDbGetElement(g.ids[e], &rec), 0);
      for (int d = 0; d < 3; ++d)
        ASSERT_NEAR(rec->centre[d], centres[e][d], 1e-4f * (1.0f + std::fabs(centres[e][d]))) << "element " << e + 1;
    }
  }
}
