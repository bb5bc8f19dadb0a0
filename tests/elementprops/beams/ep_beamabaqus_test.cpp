// Converted section outlines: codes 1001 to 1009 drawn from region words.
#include "elementprops/beams/EpBeamAbaqus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "elementprops/beams/BLGetPlotPoints.h"
#include "elementprops/beams/BLSectOutline.h"
#include "tests/elementprops/beams/blplottest.h"

namespace {

using blplottest::BlPlotPointsTest;

// A free function, since the plain TEST cases here cannot reach the protected expectNear of the
// fixture.
void abqExpectPoints(const float* got, const std::vector<float>& want, const char* what) {
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-4) << what << " word " << k;
}

TEST(EpBeamAbaqus, OwnShapesAndSegments) {
  // Trapezoid: offset 0, bottom 4, height 3, top 2.
  const float trapezoid[4] = {0, 4, 3, 2};
  // Room for 14 points of two coordinates, which the hexagonal tube below fills completely.
  float points[28];
  int loops[2] = {};
  ASSERT_EQ(EpBeamAbaqusStationOutline(1008, trapezoid, 5, 1, points, loops), 0);
  // The widths are centred on x = 0: bottom 4 runs from -2 to 2 at y = 0, top 2 from -1 to 1 at y
  // = 3. The fifth point repeats the first to close the loop.
  abqExpectPoints(points, {-2, 0, 2, 0, 1, 3, -1, 3, -2, 0}, "trapezoid");
  EXPECT_EQ(loops[0], 5);
  // Hexagonal tube of outer radius 2 and wall 0.5.
  const float hexagon[2] = {2, 0.5f};
  ASSERT_EQ(EpBeamAbaqusStationOutline(1007, hexagon, 14, 2, points, loops), 0);
  EXPECT_EQ(loops[0], 7);
  EXPECT_EQ(loops[1], 7);
  // The first corner lies at 60 degrees: 2 * (cos 60, sin 60) = (1, sqrt 3). The seventh point, at
  // word 12, closes the outer loop, and the inner one follows at word 14 with radius 2 - 0.5 =
  // 1.5.
  abqExpectPoints(points, {1, std::sqrt(3.0f)}, "first outer point");
  abqExpectPoints(points + 12, {1, std::sqrt(3.0f)}, "outer loop closed");
  abqExpectPoints(points + 14, {0.75f, 1.5f * std::sqrt(3.0f) / 2}, "first inner point");
  // A slanted segment of thickness 2.
  const float x[2] = {0, 3}, y[2] = {0, 4}, t[1] = {2};
  ASSERT_EQ(EpBeamAbaqusSegmentOutline(1, x, y, t, points, loops), 0);
  // The direction is (3, 4) / 5 = (0.6, 0.8), its left normal (-0.8, 0.6), and half the thickness
  // is 1. The loop runs along the left side from start to end and returns on the right.
  abqExpectPoints(points, {-0.8f, 0.6f, 2.2f, 4.6f, 3.8f, 3.4f, 0.8f, -0.6f, -0.8f, 0.6f}, "slanted");
  // Two segments along the axes; a zero-length and a zero-thickness one are left out.
  const float x2[5] = {0, 10, 10, 10, 12}, y2[5] = {0, 0, 5, 5, 5}, t2[4] = {2, 1, 3, 0};
  int valid = 0;
  // Four segments need five end points; the third has equal ends and the fourth thickness 0. The
  // count tells how many loops the outline call writes, here 2, which is all that loops can hold.
  ASSERT_EQ(EpBeamAbaqusSegmentCount(4, x2, y2, t2, &valid), 0);
  EXPECT_EQ(valid, 2);
  ASSERT_EQ(EpBeamAbaqusSegmentOutline(4, x2, y2, t2, points, loops), 0);
  // Skipped segments leave no gap: the second wall starts at word 10, right after the five points
  // of the first. Its half thickness of 0.5 puts it between x = 9.5 and 10.5.
  abqExpectPoints(points, {0, 1, 10, 1, 10, -1, 0, -1, 0, 1, 9.5f, 0, 9.5f, 5, 10.5f, 5, 10.5f, 0, 9.5f, 0}, "walls");
  EXPECT_EQ(loops[0], 5);
  EXPECT_EQ(loops[1], 5);
  // Codes outside the table.
  int count = 0, nloops = 0;
  EXPECT_EQ(EpBeamAbaqusPointCount(1010, 1, 0.1f, &count, &nloops), EP_STS_ABQ_CODE);
  EXPECT_EQ(EpBeamAbaqusStationOutline(1010, trapezoid, 5, 1, points, loops), EP_STS_ABQ_CODE);
  EXPECT_EQ(EpBeamAbaqusPointCount(1007, 1, 0.1f, &count, &nloops), 0);
  EXPECT_EQ(count, 14);
  EXPECT_EQ(nloops, 2);
}

TEST(EpBeamAbaqus, StandardTypesFromTheWords) {
  // TUBE of radii 5 and 4 centred on its reference point.
  const float tube[2] = {5, 1};
  int count = 0, loops = 0;
  // The number of points on a circle depends on the tolerance, so it is asked for first and the
  // buffer sized from it. The outline call must get the same count and loops.
  ASSERT_EQ(EpBeamAbaqusPointCount(1005, 0, 0.05f, &count, &loops), 0);
  ASSERT_EQ(loops, 2);
  std::vector<float> points(2 * static_cast<size_t>(count));
  std::vector<int> loopCounts(2);
  ASSERT_EQ(EpBeamAbaqusStationOutline(1005, tube, count, loops, points.data(), loopCounts.data()), 0);
  for (int k = 0; k < count; ++k) {
    const float r = std::hypot(points[2 * k], points[2 * k + 1]);
    // The outer loop comes first: points below loopCounts[0] lie on radius 5, the rest on 5 - 1 =
    // 4.
    EXPECT_NEAR(r, k < loopCounts[0] ? 5.0f : 4.0f, 1e-4) << k;
  }
  // I with words 1038 and 1040 zero: bottom flange width and web thickness
  // are word 1042, bottom flange thickness 0; moved by (-D2 / 2, -w1).
  const float words[7] = {0.5f, 10, 0, 6, 0, 1, 2};
  // The last word, 2, appears twice here, as D2 and as D4, standing in for the zero words.
  const float dims[6] = {10, 2, 6, 2, 0, 1};
  ASSERT_EQ(BLGetSectionOutlinePointCount("I", 0.05f, &count, &loops), 0);
  std::vector<float> want(2 * static_cast<size_t>(count)), got(want.size());
  ASSERT_EQ(BLGetSectionOutline("I", dims, count, loops, want.data(), loopCounts.data()), 0);
  ASSERT_EQ(EpBeamAbaqusStationOutline(1003, words, count, loops, got.data(), loopCounts.data()), 0);
  for (int k = 0; k < count; ++k) {
    EXPECT_NEAR(got[2 * k], want[2 * k] - 1.0f, 1e-5);
    EXPECT_NEAR(got[2 * k + 1], want[2 * k + 1] - 0.5f, 1e-5);
  }
}

TEST_F(BlPlotPointsTest, ConvertedSectionsAreHandedOverByRegion) {
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, up[3] = {0, 1, 0};
  const int elem = bar(a, b, up);  // region id = element id
  // Code 1006: a BAR of words 29 and 27.
  for (const auto& [word, value] : {std::pair<int, float>{29, 4}, std::pair<int, float>{27, 6}}) {
    const float reals[3] = {value, 0, 0};
    ASSERT_EQ(DbCreatePhysPropValue(elem, word, 0, 1, 0, reals, "", 0, 0, 0), 0);
  }
  int pairs = 0, kinds[EP_ABQ_MAX_WORDS];
  float values[EP_ABQ_MAX_WORDS];
  ASSERT_EQ(EpBeamAbaqusReadWords(elem, 1006, &pairs, kinds, values), 0);
  EXPECT_EQ(pairs, 2);
  EXPECT_EQ(kinds[0], 3);
  EXPECT_EQ(values[1], 6.0f);
  // Stations are given as fractions of the bar length, so 0 and 1 yield the end points x = 0 and x
  // = 10.
  const float u[2] = {0, 1};
  Out out(2, 5);
  // A converted section is referred to by its negated region id, here -elem. The last two outputs
  // are not wanted and are passed as null.
  ASSERT_EQ(BLGetPlotPointsFull(-elem, 1006, 124, elem, 2, u, 1, 5, 1, 0, 0, out.points.data(), out.loops.data(),
                                out.first.data(), out.second.data(), out.positions.data(), nullptr, nullptr),
            0);
  for (int s = 0; s < 2; ++s) {
    // Word 29 gives the width 4 and word 27 the height 6, hence corners at ±2 and ±3. Each station
    // repeats the whole outline.
    abqExpectPoints(&out.points[10 * static_cast<size_t>(s)], {-2, -3, 2, -3, 2, 3, -2, 3, -2, -3}, "bar");
    // The bar runs along x with its orientation along y. The first axis is z and the second -y, so
    // that first cross second points along the bar.
    abqExpectPoints(&out.first[3 * static_cast<size_t>(s)], {0, 0, 1}, "first axis");
    abqExpectPoints(&out.second[3 * static_cast<size_t>(s)], {0, -1, 0}, "second axis");
  }
  abqExpectPoints(out.positions.data(), {0, 0, 0, 10, 0, 0}, "positions");
  // A missing word, and a code 1009 region without its tables.
  EXPECT_NE(EpBeamAbaqusReadWords(elem, 1001, &pairs, kinds, values), 0);
  int count = 0, loops = 0;
  EXPECT_EQ(EpBeamAbaqusPointCount(1009, elem, 0.1f, &count, &loops), EP_STS_ABQ_WORDS);
}

TEST(BLPlotPointCount, DispatchesOnTheSourceFamily) {
  // Converted section 1007 of region 3 (reference -3): 14 points in 2 loops.
  int count = 0, loops = 0;
  // No fixture and no region 3 here: the counts of 1007 and 1008 follow from the code alone,
  // unlike 1009, which needs tables from its region.
  ASSERT_EQ(BLGetPlotPointCount(1007, -3, 0.1f, &count, &loops), 0);
  EXPECT_EQ(count, 14);
  EXPECT_EQ(loops, 2);
  // 1008: 5 points in one loop.
  ASSERT_EQ(BLGetPlotPointCount(1008, -3, 0.1f, &count, &loops), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(loops, 1);
  // Codes of no family.
  EXPECT_EQ(BLGetPlotPointCount(0, 1, 0.1f, &count, &loops), 1);
  EXPECT_EQ(BLGetPlotPointCount(1010, 1, 0.1f, &count, &loops), 1);
}

TEST_F(BlPlotPointsTest, PlotPointCountOfAStoredSection) {
  const int sect = section("BAR", {4, 6});
  int count = 0, loops = 0;
  // Codes 1 and 2 both lead to the stored section and must give the same count. A BAR has straight
  // edges only, so the tolerance adds no points.
  for (int code : {1, 2}) {
    ASSERT_EQ(BLGetPlotPointCount(code, sect, 0.1f, &count, &loops), 0) << code;
    EXPECT_EQ(count, 5);  // a closed rectangle
    EXPECT_EQ(loops, 1);
  }
}

}  // namespace
