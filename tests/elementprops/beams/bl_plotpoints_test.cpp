// Beam display points: outlines at stations along beam elements, their
// frames and the equivalent bar of a region without a section.
#include "elementprops/beams/BLGetPlotPoints.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/elementprops/beams/blplottest.h"

namespace {

using blplottest::BlPlotPointsTest;

// Each station gets the same outline in section coordinates, five points or ten floats, while its
// position and axes place it in space. One loop count serves all stations.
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
    // u is a fraction of the element's length of 10, so the stations lie at x = 0, 5 and 10.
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
  // This form takes no equivalent-bar argument, centre offsets or region record; BLGetPlotPoints
  // below drops the option argument as well.
  ASSERT_EQ(BLGetPlotPointsOpt(sect, 1, 124, elem, 2, u, 1, 5, 1, 0, out.points.data(), out.loops.data(),
                               out.first.data(), out.second.data(), out.positions.data()),
            0);
  expectNear(out.positions.data(), {1, 1, 0, 1, 1, 1}, "positions");
  // The element runs along z, where z x z would be zero, so the first axis is y instead. The
  // second is the element direction crossed with the first: z x y = -x.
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
  // Both entries of each pair are equal, so the station at the middle sees the same values as
  // either. With I2 alone, b = sqrt(12 I2 / area) = sqrt(36) = 6 and h = 24 / 6 = 4.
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
  // b^8 = 144 * 72^3 / 32 = 1679616 = 6^8 and h = 12 * 72 / 216 = 4. An I1 of 32 belongs to the
  // same 6 by 4 bar, so the outline must not change.
  ASSERT_EQ(BLGetPlotPointsFull(0, 1, 124, elem, 1, u, 0, 5, 1, 0, 5, out.points.data(), out.loops.data(),
                                out.first.data(), out.second.data(), out.positions.data(), out.offsets.data(), &record),
            0);
  expectNear(out.points.data(), {-3, -2, 3, -2, 3, 2, -3, 2, -3, -2}, "from both moments");
  // No section and no equivalent bar: only the centre offsets, NZA NYA NZB NYB.
  record.scalarOffsets[0] = 1, record.scalarOffsets[1] = 2, record.scalarOffsets[2] = 3, record.scalarOffsets[3] = 4;
  // Marker that shows the points are left alone when the argument after the option is 0.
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
  // The record holds 1, 2, 3, 4 as NYA, NYB, NZA, NZB, while the output goes station by station
  // with z first: 3, 1 for end A, then 4, 2 for end B.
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
  // Each row spoils one value of the valid request 124, 1, 5, 1: no stations, a single point, no
  // loops, another entity.
  for (const Case& c : {Case{124, 0, 5, 1}, Case{124, 1, 1, 1}, Case{124, 1, 5, 0}, Case{2, 1, 5, 1}}) {
    EXPECT_EQ(BLGetPlotPointsOpt(sect, 1, c.entity, elem, c.stations, u, 1, c.points, c.loops, 0, out.points.data(),
                                 out.loops.data(), out.first.data(), out.second.data(), out.positions.data()),
              1)
        << c.entity << " " << c.stations << " " << c.points << " " << c.loops;
  }
}

// Element-derived sections (source code 3) take their outline from the
// element outline service.
struct ElemOutlineCall {
  // Link between the service and the tests: the service records its last arguments here, and
  // status is what a test wants it to return. A p of -1 means that it has not been called.
  int element = 0, region = 0, p = -1, q = -1, status = 0;
};
ElemOutlineCall elemOutlineCall;

// Point k of loop l (0 a, 1 b) of station s: (100 s + 10 l + k, -(100 s + 10 l + k)).
int elemOutlineTestService(int elementId, int regionId, int p, int q, float* lists, float first[3], float second[3]) {
  // status is carried over because it is the test's input. Recording comes before the failure
  // return, so a failing call also leaves its arguments.
  elemOutlineCall = {elementId, regionId, p, q, elemOutlineCall.status};
  if (elemOutlineCall.status) return elemOutlineCall.status;
  // Filled by station, then loop, then point, 4 (p + q) floats in all. Point 1 of loop b at
  // station 1 has v = 100 + 10 + 1 = 111 and is stored as (111, -111).
  float* at = lists;
  for (int s = 0; s < 2; ++s)
    for (int l = 0; l < 2; ++l)
      for (int k = 0; k < (l == 0 ? p : q); ++k) {
        const float v = static_cast<float>(100 * s + 10 * l + k);
        *at++ = v;
        *at++ = -v;
      }
  first[0] = 0, first[1] = 1, first[2] = 0;
  second[0] = 0, second[1] = 0, second[2] = 1;
  return 0;
}

std::vector<float> elemOutlineLoop(int s, int l, int n) {
  std::vector<float> points;
  for (int k = 0; k < n; ++k) {
    const float v = static_cast<float>(100 * s + 10 * l + k);
    points.push_back(v);
    points.push_back(-v);
  }
  return points;
}

class BlElemDerivedTest : public BlPlotPointsTest {
 protected:
  void TearDown() override {
    // The service pointer and the call record outlive a test, so both are cleared for the next
    // one.
    BLSetElemOutlineService(nullptr);
    elemOutlineCall = {};
    BlPlotPointsTest::TearDown();
  }
  // A bar in a region of its own that holds element data (an end offset),
  // so that the element's region is known to the element-property cache.
  static int regionBar(const float a[3], const float b[3]) {
    const float up[3] = {0, 1, 0}, offset[3] = {0, 0, 0};
    const int id = bar(a, b, up);
    // The element's id doubles as the region id, which is why the tests expect the same number for
    // both.
    EXPECT_EQ(DbCreatePhysPropValue(id, 2081, 0, 2, 0, offset, "", 0, 0, 0), 0);
    return id;
  }
  // Asks for source code 3 with four points and two loops, and no section. u holds three values,
  // so stations must not exceed 3.
  int plot(int elem, int stations, int option, Out* out, int entity = 124) {
    const float u[3] = {0, 0.5f, 1};
    return BLGetPlotPointsFull(0, 3, entity, elem, stations, u, 1, 4, 2, option, 0, out->points.data(),
                               out->loops.data(), out->first.data(), out->second.data(), out->positions.data(),
                               out->offsets.data(), nullptr);
  }
};

// Without a service the call returns 1 and the buffers keep their fill values, -9 for the floats
// and -1 for the loop counts.
TEST_F(BlElemDerivedTest, WithoutAnOutlineServiceThereIsNoOutline) {
  const float a[3] = {0, 0, 0}, b[3] = {3, 0, 0};
  const int elem = regionBar(a, b);
  Out out(3, 4);
  EXPECT_EQ(plot(elem, 3, 0, &out), 1);
  EXPECT_EQ(out.points[0], -9.0f);
  EXPECT_EQ(out.loops[0], -1);
  EXPECT_EQ(out.positions[0], -9.0f);
}

TEST_F(BlElemDerivedTest, LoopsOfTheFirstTwoStationsByOption) {
  const float a[3] = {1, 2, 3}, b[3] = {4, 2, 3};
  const int elem = regionBar(a, b);
  BLSetElemOutlineService(elemOutlineTestService);
  struct Case {
    int option, p;
    std::vector<int> loops;
    // Loops (0 a, 1 b) written to each of the first two stations.
    std::vector<int> order;
  };
  // Each station has room for four points. Options 0 and 3 write both loops with two points each;
  // option 1 writes only loop b and option 2 only loop a, with all four. The service is asked for
  // p = q in each case, and the unused loop count stays at -1.
  const Case cases[] = {{0, 2, {2, 2}, {0, 1}}, {3, 2, {2, 2}, {0, 1}}, {1, 4, {4, -1}, {1}}, {2, 4, {4, -1}, {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Out out(3, 4);
    ASSERT_EQ(plot(elem, 3, c.option, &out), 0);
    EXPECT_EQ(elemOutlineCall.element, elem);
    EXPECT_EQ(elemOutlineCall.region, elem);
    EXPECT_EQ(elemOutlineCall.p, c.p);
    EXPECT_EQ(elemOutlineCall.q, c.p);
    EXPECT_EQ(out.loops, c.loops);
    for (int s = 0; s < 2; ++s) {
      std::vector<float> want;
      for (int l : c.order) {
        const std::vector<float> loop = elemOutlineLoop(s, l, c.p);
        want.insert(want.end(), loop.begin(), loop.end());
      }
      expectNear(&out.points[8 * static_cast<size_t>(s)], want, "station points");
    }
    // The third station is zeros.
    expectNear(&out.points[16], std::vector<float>(8, 0.0f), "third station");
    // The service returns a single pair of axes, which is repeated for all three stations.
    for (int s = 0; s < 3; ++s) {
      expectNear(&out.first[3 * static_cast<size_t>(s)], {0, 1, 0}, "first axis");
      expectNear(&out.second[3 * static_cast<size_t>(s)], {0, 0, 1}, "second axis");
    }
    // Stations 1 and 2 at the element's first two nodes.
    expectNear(out.positions.data(), {1, 2, 3, 4, 2, 3}, "positions");
    // Only two positions are written, so the third keeps its fill value.
    EXPECT_EQ(out.positions[6], -9.0f);
  }
}

TEST_F(BlElemDerivedTest, FailuresBeforeAndFromTheService) {
  const float a[3] = {0, 0, 0}, b[3] = {3, 0, 0};
  const int elem = regionBar(a, b), loose = bar(a, b, nullptr);
  BLSetElemOutlineService(elemOutlineTestService);
  Out out(3, 4);
  // One station, another entity, an element without a property region.
  EXPECT_EQ(plot(elem, 1, 0, &out), 1);
  EXPECT_EQ(plot(elem, 3, 0, &out, 2), 1);
  EXPECT_EQ(plot(loose, 3, 0, &out), 1);
  // Still -1, so none of the three refusals reached the service. This has to be checked before the
  // next call, which records its arguments.
  EXPECT_EQ(elemOutlineCall.p, -1);
  // The service's status is returned, nothing written.
  elemOutlineCall.status = 77;
  EXPECT_EQ(plot(elem, 3, 0, &out), 77);
  EXPECT_EQ(out.points[0], -9.0f);
  EXPECT_EQ(out.first[0], -9.0f);
}

}  // namespace
