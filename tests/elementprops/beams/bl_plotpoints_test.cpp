// Beam display points: outlines at stations along beam elements, their
// frames and the equivalent bar of a region without a section.
#include "elementprops/beams/BLGetPlotPoints.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/elementprops/beams/blplottest.h"

namespace {

using blplottest::BlPlotPointsTest;

TEST_F(BlPlotPointsTest, BarSectionAtThreeStationsOfAStraightElement) {
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, up[3] = {0, 1, 0};
  const int elem = bar(a, b, up), sect = section("BAR", {4, 6});
  const float u[3] = {0, 0.5f, 1};
  Out out(3, 5);
  ASSERT_EQ(BLGetPlotPointsFull(sect, 1, 124, elem, 3, u, 1, 5, 1, 0, 0, out.points.data(), out.loops.data(),
                                out.first.data(), out.second.data(), out.positions.data(), out.offsets.data(), nullptr),
            0);
  const std::vector<float> rectangle = {-2, -3, 2, -3, 2, 3, -2, 3, -2, -3};
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    expectNear(&out.points[10 * static_cast<size_t>(s)], rectangle, "points");
    expectNear(&out.positions[3 * static_cast<size_t>(s)], {5.0f * s, 0, 0}, "position");
    // Second frame vector towards the orientation, third across both.
    expectNear(&out.first[3 * static_cast<size_t>(s)], {0, 1, 0}, "first axis");
    expectNear(&out.second[3 * static_cast<size_t>(s)], {0, 0, 1}, "second axis");
    expectNear(&out.offsets[2 * static_cast<size_t>(s)], {0, 0}, "centre offset");
  }
  EXPECT_EQ(out.loops[0], 5);
}

TEST_F(BlPlotPointsTest, FramesFromTheEndNodesWithoutAnOrientation) {
  const float a[3] = {1, 1, 0}, b[3] = {1, 1, 4};
  const int elem = bar(a, b, nullptr), sect = section("BAR", {4, 6});
  const float u[2] = {0, 0.25f};
  Out out(2, 5);
  ASSERT_EQ(BLGetPlotPointsOpt(sect, 1, 124, elem, 2, u, 1, 5, 1, 0, out.points.data(), out.loops.data(),
                               out.first.data(), out.second.data(), out.positions.data()),
            0);
  expectNear(out.positions.data(), {1, 1, 0, 1, 1, 1}, "positions");
  expectNear(out.first.data(), {0, 1, 0, 0, 1, 0}, "first axis");
  expectNear(out.second.data(), {-1, 0, 0, -1, 0, 0}, "second axis");
  // Along x the second vector is z x x = y.
  const float c[3] = {0, 0, 0}, d[3] = {2, 0, 0};
  const int along = bar(c, d, nullptr);
  ASSERT_EQ(BLGetPlotPoints(sect, 1, 124, along, 1, u, 1, 5, 1, out.points.data(), out.loops.data(), out.first.data(),
                            out.second.data(), out.positions.data()),
            0);
  expectNear(out.first.data(), {0, 1, 0}, "first axis along x");
  expectNear(out.second.data(), {0, 0, 1}, "second axis along x");
}

TEST_F(BlPlotPointsTest, EquivalentBarFromAreaAndInertia) {
  const float a[3] = {0, 0, 0}, b[3] = {0, 5, 0};
  const int elem = bar(a, b, nullptr);
  EpRegionProps record = {};
  record.pair1[0] = record.pair1[1] = 24.0f;  // area
  record.pair3[0] = record.pair3[1] = 72.0f;  // I2; I1 not positive
  const float u[1] = {0.5f};
  Out out(1, 5);
  ASSERT_EQ(BLGetPlotPointsFull(0, 1, 124, elem, 1, u, 0, 5, 1, 0, 3, out.points.data(), out.loops.data(),
                                out.first.data(), out.second.data(), out.positions.data(), out.offsets.data(), &record),
            0);
  expectNear(out.points.data(), {-3, -2, 3, -2, 3, 2, -3, 2, -3, -2}, "6 by 4 bar");
  expectNear(out.positions.data(), {0, 2.5f, 0}, "position");
  // Both moments: b = (144 I2^3 / I1)^(1/8), h = 12 I2 / b^3.
  record.pair2[0] = record.pair2[1] = 32.0f;
  ASSERT_EQ(BLGetPlotPointsFull(0, 1, 124, elem, 1, u, 0, 5, 1, 0, 5, out.points.data(), out.loops.data(),
                                out.first.data(), out.second.data(), out.positions.data(), out.offsets.data(), &record),
            0);
  expectNear(out.points.data(), {-3, -2, 3, -2, 3, 2, -3, 2, -3, -2}, "from both moments");
  // No section and no equivalent bar: only the centre offsets, NZA NYA NZB NYB.
  record.scalarOffsets[0] = 1, record.scalarOffsets[1] = 2, record.scalarOffsets[2] = 3, record.scalarOffsets[3] = 4;
  out.points[0] = -9.0f;
  ASSERT_EQ(BLGetPlotPointsFull(0, 1, 124, elem, 1, u, 0, 5, 1, 0, 0, out.points.data(), out.loops.data(),
                                out.first.data(), out.second.data(), out.positions.data(), out.offsets.data(), &record),
            0);
  EXPECT_EQ(out.points[0], -9.0f);
  EXPECT_EQ(out.loops[0], 5);
  // One station holds two of the four offsets: NZA and NYA.
  EXPECT_EQ(out.offsets, (std::vector<float>{3, 1}));
  Out two(2, 5);
  const float ends[2] = {0, 1};
  ASSERT_EQ(BLGetPlotPointsFull(0, 1, 124, elem, 2, ends, 0, 5, 1, 0, 0, two.points.data(), two.loops.data(),
                                two.first.data(), two.second.data(), two.positions.data(), two.offsets.data(), &record),
            0);
  EXPECT_EQ(two.offsets, (std::vector<float>{3, 1, 4, 2}));
}

TEST_F(BlPlotPointsTest, BadCountsAndEntities) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const int elem = bar(a, b, nullptr), sect = section("BAR", {1, 1});
  const float u[1] = {0};
  Out out(1, 5);
  struct Case {
    int entity, stations, points, loops;
  };
  for (const Case& c : {Case{124, 0, 5, 1}, Case{124, 1, 1, 1}, Case{124, 1, 5, 0}, Case{2, 1, 5, 1}}) {
    EXPECT_EQ(BLGetPlotPointsOpt(sect, 1, c.entity, elem, c.stations, u, 1, c.points, c.loops, 0, out.points.data(),
                                 out.loops.data(), out.first.data(), out.second.data(), out.positions.data()),
              1)
        << c.entity << " " << c.stations << " " << c.points << " " << c.loops;
  }
}

}  // namespace
