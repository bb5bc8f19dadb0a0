// Grid cells hit by a line against hand-placed cells.
#include "geom/math/gridhits.h"

#include <gtest/gtest.h>

#include <vector>

namespace h53b_gridhits_test {

struct Grid {
  std::vector<float> cells, boxes;
  int count = 0;
};

// One block of 25 cells; the first ones given, the rest far away facing +z.
Grid block(const std::vector<std::vector<float>>& first) {
  Grid g;
  for (int i = 0; i < 25; ++i) {
    if (i < int(first.size()))
      g.cells.insert(g.cells.end(), first[i].begin(), first[i].end());
    else
      g.cells.insert(g.cells.end(), {1000.0f + i, 1000, 1000, 0, 0, 1, 0.5f});
  }
  g.boxes = {-10, -10, -10, 10, 10, 10};
  g.count = 25;
  return g;
}

struct Hits {
  std::vector<int> records;
  std::vector<float> keys;
};

Hits hits(const Grid& g, std::vector<float> P, std::vector<float> d, int k, int all = 1) {
  Hits h{std::vector<int>(k, -1), std::vector<float>(k, -1)};
  SURFACE_GRID_LINE_HITS(P.data(), d.data(), &g.count, g.cells.data(), g.boxes.data(), &k, h.records.data(),
                         h.keys.data(), &all);
  return h;
}

TEST(SurfaceGridLineHits, TwoCrossedCellsNearestFirst) {
  // Cells at z = 3 and z = 1 facing +z; the line from the origin along +z.
  const Grid g = block({{0.2f, 0, 3, 0, 0, 1, 0.5f}, {0, 0.1f, 1, 0, 0, 1, 0.5f}});
  const Hits h = hits(g, {0, 0, 0}, {0, 0, 1}, 3);
  EXPECT_EQ(h.records, (std::vector<int>{2, 1, 0}));
  // The candidates of a ray: the same records without their keys.
  const float P[3] = {0, 0, 0}, d[3] = {0, 0, 1};
  const int two = 2, all = 1;
  int candidates[2] = {-1, -1};
  RAY_SAMPLE_CANDIDATES(P, d, &g.count, g.cells.data(), g.boxes.data(), &two, candidates, &all);
  EXPECT_EQ(candidates[0], 2);
  EXPECT_EQ(candidates[1], 1);
  EXPECT_FLOAT_EQ(h.keys[0], 1.0f);
  EXPECT_FLOAT_EQ(h.keys[1], 3.0f);
  EXPECT_FLOAT_EQ(h.keys[2], 4e11f);
}

TEST(SurfaceGridLineHits, CrossingsBehindTheOriginCountDownToMinusPointFour) {
  for (auto [z, hit] : {std::pair{-0.3f, true}, std::pair{-0.5f, false}}) {
    const Grid g = block({{0, 0, z, 0, 0, 1, 0.5f}});
    const Hits h = hits(g, {0, 0, 0}, {0, 0, 1}, 2);
    if (hit) {
      EXPECT_EQ(h.records[0], 1);
      EXPECT_FLOAT_EQ(h.keys[0], z);
    } else {
      // No hit, and the cell behind the limit is not even the nearest.
      EXPECT_EQ(h.records[0], 0);
      EXPECT_GT(h.records[1], 1);
    }
  }
}

TEST(SurfaceGridLineHits, LineInTheTangentPlaneHitsNearTheSample) {
  // Normal +z, line along +x in the plane z = 0, passing 0.04 from Q.
  const Grid g = block({{2, 0.04f, 0, 0, 0, 1, 0.5f}});
  const Hits h = hits(g, {0, 0, 0}, {1, 0, 0}, 2);
  EXPECT_EQ(h.records[0], 1);
  EXPECT_FLOAT_EQ(h.keys[0], 2.0f);
  // Passing 0.06 (beyond 0.1 h) misses.
  const Grid g2 = block({{2, 0.06f, 0, 0, 0, 1, 0.5f}});
  EXPECT_EQ(hits(g2, {0, 0, 0}, {1, 0, 0}, 2).records[0], 0);
}

TEST(SurfaceGridLineHits, MissGivesTheNearestCrossingInTheLastPlace) {
  // Cells at z = 1: crossings 2 and 0.8 from their samples, beyond h.
  const Grid g = block({{2, 0, 1, 0, 0, 1, 0.5f}, {0, 0.8f, 1, 0, 0, 1, 0.5f}});
  const Hits h = hits(g, {0, 0, 0}, {0, 0, 1}, 2);
  EXPECT_EQ(h.records, (std::vector<int>{0, 2}));
}

TEST(SurfaceGridLineHits, BoxTestSkipsTheBlockEntirely) {
  Grid g = block({{0, 0, 1, 0, 0, 1, 0.5f}});
  g.boxes = {5, 5, 5, 6, 6, 6};
  const Hits culled = hits(g, {0, 0, 0}, {0, 0, 1}, 2, 0);
  EXPECT_EQ(culled.records, (std::vector<int>{0, 0}));
  g.boxes = {-1, -1, 0.5f, 1, 1, 1.5f};
  const Hits entered = hits(g, {0, 0, 0}, {0, 0, 1}, 2, 0);
  EXPECT_EQ(entered.records[0], 1);
}

TEST(SurfaceGridLineHits, EqualKeysPutTheLaterRecordFirstAndKOfOneKeepsNone) {
  const Grid g = block({{0, 0.1f, 1, 0, 0, 1, 0.5f}, {0.1f, 0, 1, 0, 0, 1, 0.5f}});
  EXPECT_EQ(hits(g, {0, 0, 0}, {0, 0, 1}, 3).records, (std::vector<int>{2, 1, 0}));
  // k = 1: nothing inserted, the single place holds the nearest record.
  EXPECT_EQ(hits(g, {0, 0, 0}, {0, 0, 1}, 1).records, (std::vector<int>{1}));
}

}  // namespace h53b_gridhits_test
