// Section outlines, perimeters, centroids and principal axes of the standard
// sections, against the polygon measures of their own outlines and
// closed-form values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "elementprops/beams/BLGetProp.h"
#include "elementprops/beams/BLSectOutline.h"

namespace {

// The number of dims goes to BLGetProp as the dimension count, and also tells TUBE, with two, from
// the other two-loop types.
struct Section {
  const char* type;
  std::vector<float> dims;
};

// Every standard type with dimensions its property routine accepts.
const Section kSections[] = {
    {"ROD", {2}},
    {"TUBE", {3, 2}},
    {"L", {4, 6, 1, 1}},
    {"I", {10, 6, 5, 1, 1, 1}},
    {"CHAN", {4, 8, 1, 1}},
    {"T", {6, 8, 1, 1}},
    {"BOX", {5, 8, 1, 1}},
    {"BAR", {4, 6}},
    {"H", {2, 2, 6, 1}},
    {"Z", {2, 1, 6, 8}},
    {"BOX1", {5, 8, 1, 1, 1, 1}},
    {"CROSS", {2, 1, 6, 1}},
    {"HEXA", {1, 5, 4}},
    {"HAT", {5, 1, 4, 2}},
    {"T1", {6, 4, 1, 1}},
    {"I1", {1, 2, 6, 8}},
    {"CHAN1", {1, 2, 6, 8}},
    {"CHAN2", {1, 2, 4, 6}},
    {"T2", {6, 8, 1, 1}},
};

// Area, centroid and perimeter of one closed loop (shoelace).
struct Measures {
  double area = 0, sx = 0, sy = 0, perimeter = 0;
};
// Signed measures, positive for counter-clockwise loops; sx and sy are first moments, to be
// divided by the area for a centroid. The last point must repeat the first, since the sum does not
// wrap round. The 4 by 6 bar about the origin gives c = 12 on each edge, hence area 4 * 12 / 2 =
// 24.
Measures loopMeasures(const float* p, int n) {
  Measures m;
  for (int i = 0; i + 1 < n; ++i) {
    const double x0 = p[2 * i], y0 = p[2 * i + 1], x1 = p[2 * i + 2], y1 = p[2 * i + 3];
    const double c = x0 * y1 - x1 * y0;
    m.area += c / 2;
    m.sx += (x0 + x1) * c / 6;
    m.sy += (y0 + y1) * c / 6;
    m.perimeter += std::hypot(x1 - x0, y1 - y0);
  }
  return m;
}

TEST(BlSectOutline, EveryTypesOutlineAgreesWithItsAreaCentroidAndPerimeter) {
  for (const Section& s : kSections) {
    SCOPED_TRACE(s.type);
    int count = 0, loops = 0;
    ASSERT_EQ(BLGetSectionOutlinePointCount(s.type, 0.01f, &count, &loops), 0);
    std::vector<float> points(2 * static_cast<size_t>(count));
    int loopCounts[2] = {0, 0};
    ASSERT_EQ(BLGetSectionOutline(s.type, s.dims.data(), count, loops, points.data(), loopCounts), 0);
    Measures outer = loopMeasures(points.data(), loopCounts[0]);
    Measures total = outer;
    if (loops == 2) {
      const Measures inner = loopMeasures(points.data() + 2 * loopCounts[0], loopCounts[1]);
      // Loop directions are not assumed: areas are subtracted by magnitude, and the signs below
      // turn the first moments into those of counter-clockwise loops.
      total.area = std::fabs(outer.area) - std::fabs(inner.area);
      const double so = outer.area < 0 ? -1 : 1, si = inner.area < 0 ? -1 : 1;
      total.sx = so * outer.sx - si * inner.sx;
      total.sy = so * outer.sy - si * inner.sy;
    } else if (total.area < 0) {
      total.area = -total.area;
      total.sx = -total.sx;
      total.sy = -total.sy;
    }
    // Circles are drawn as polygons of the chord tolerance.
    const bool circle = loops == 2 ? s.dims.size() == 2 : std::string(s.type) == "ROD";
    // A ROD at tolerance 0.01 has 48 chords, and with a = 2 pi / 48 its polygon covers sin(a) / a
    // of the circle, about 0.29 % too little. Straight-sided sections only need room for float
    // rounding.
    const double tolerance = circle ? 5e-3 : 1e-5;
    auto near = [tolerance](double got, double want) {
      return std::fabs(got - want) <= tolerance * std::max(1.0, std::fabs(want));
    };
    for (int kind : {1, 2}) {
      SCOPED_TRACE(kind);
      float props[BL_PROPS_TAPERED] = {};
      int nprops = 0;
      ASSERT_EQ(BLGetProp(kind, s.type, s.dims.data(), static_cast<int>(s.dims.size()), props, &nprops), 0);
      EXPECT_TRUE(near(props[0], total.area)) << props[0] << " " << total.area;
      float centroid[2], reference[2];
      // Needs the record just filled by BLGetProp; with a zero area it returns 1.
      ASSERT_EQ(BLGetCenters(kind, s.type, s.dims.data(), props, centroid, reference), 0);
      EXPECT_NEAR(centroid[0], total.sx / total.area, 1e-4) << "x";
      EXPECT_NEAR(centroid[1], total.sy / total.area, 1e-4) << "y";
      // The tapered record's end-A offset moves the reference point.
      EXPECT_NEAR(reference[0], kind == 1 ? centroid[0] : centroid[0] - props[27], 1e-5);
      EXPECT_NEAR(reference[1], kind == 1 ? centroid[1] : centroid[1] - props[26], 1e-5);
    }
    float perimeter = 0;
    ASSERT_EQ(BLCalcSectionPerimeter(s.type, s.dims.data(), &perimeter), 0);
    // Only the outer loop counts, so the hole of a TUBE adds nothing.
    EXPECT_TRUE(near(perimeter, outer.perimeter)) << perimeter << " " << outer.perimeter;
  }
}

// Counts include the closing point of each loop: 5 for the BAR's four corners, 10 for the BOX's
// two loops. In the ROD rows zero selects 72 chords, a negative tolerance acts by its magnitude,
// and 0.1 and 7 both end at 16 chords.
TEST(BlSectOutline, PointCountsForChordTolerances) {
  struct Case {
    const char* type;
    float tolerance;
    int count, loops;
  };
  const Case cases[] = {
      {"ROD", 0.0f, 73, 1},  {"ROD", 0.01f, 49, 1}, {"ROD", 0.05f, 21, 1},  {"ROD", -0.05f, 21, 1},
      {"ROD", 0.1f, 17, 1},  {"ROD", 7.0f, 17, 1},  {"TUBE", 0.05f, 42, 2}, {"HEXA", 0.3f, 7, 1},
      {"BOX", 0.0f, 10, 2},  {"BOX1", 1.0f, 10, 2}, {"I", 0.0f, 13, 1},     {"BAR", 0.0f, 5, 1},
      {"CHAN2", 0.0f, 9, 1}, {"HAT", 0.0f, 13, 1},
  };
  for (const Case& c : cases) {
    int count = 0, loops = 0;
    ASSERT_EQ(BLGetSectionOutlinePointCount(c.type, c.tolerance, &count, &loops), 0) << c.type;
    EXPECT_EQ(count, c.count) << c.type << " " << c.tolerance;
    EXPECT_EQ(loops, c.loops) << c.type << " " << c.tolerance;
  }
  int count = 0, loops = 0;
  EXPECT_EQ(BLGetSectionOutlinePointCount("XX", 0.0f, &count, &loops), 1);
}

TEST(BlSectOutline, CircleOutlinesAndRejectedRequests) {
  const float radius = 11.0f;
  float points[18];
  int loopCounts[2] = {0, 0};
  // Nine points make eight chords of 45 degrees, clockwise from the top and back to it; the
  // diagonal points lie at 11 / sqrt(2) = 7.778.
  ASSERT_EQ(BLGetSectionOutline("ROD", &radius, 9, 1, points, loopCounts), 0);
  const float d = 7.778175f;
  const float want[18] = {0, 11, d, d, 11, 0, d, -d, 0, -11, -d, -d, -11, 0, -d, d, 0, 11};
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(points[i], want[i], 1e-4f) << i;
  EXPECT_EQ(loopCounts[0], 9);
  const float radii[2] = {11, 23};
  float tube[36];
  ASSERT_EQ(BLGetSectionOutline("TUBE", radii, 18, 2, tube, loopCounts), 0);
  EXPECT_EQ(loopCounts[0], 9);
  EXPECT_EQ(loopCounts[1], 9);
  // The second loop starts at float 18, so index 19 is the y of its first point, equal to the
  // second radius, and index 34 the x of its last.
  EXPECT_NEAR(tube[19], 23.0f, 1e-5f);
  EXPECT_NEAR(tube[34], 0.0f, 1e-5f);
  EXPECT_EQ(BLGetSectionOutline("ROD", &radius, 1, 1, points, loopCounts), 1);
  EXPECT_EQ(BLGetSectionOutline("ROD", &radius, 9, 0, points, loopCounts), 1);
  EXPECT_EQ(BLGetSectionOutline("XX", &radius, 9, 1, points, loopCounts), 1);
  const float hexa[3] = {11, 23, 37};
  float perimeter = 0;
  ASSERT_EQ(BLCalcSectionPerimeter("HEXA", hexa, &perimeter), 0);
  // Two flats of 23 - 2 * 11 = 1 and four slanted sides of sqrt(11^2 + 18.5^2) = 21.523, where
  // 18.5 is half of 37.
  EXPECT_FLOAT_EQ(perimeter, 88.09297f);
  EXPECT_EQ(BLCalcSectionPerimeter("XX", hexa, &perimeter), 1);
  float props[BL_PROPS_TAPERED] = {};
  float c[2], r[2];
  const float bar[2] = {4, 6};
  // The record's area is still zero here; with it set to 24, the refusal below comes from kind 3.
  EXPECT_EQ(BLGetCenters(1, "BAR", bar, props, c, r), 1);
  props[0] = 24;
  EXPECT_EQ(BLGetCenters(3, "BAR", bar, props, c, r), 1);
}

TEST(BlSectOutline, PrincipalAxes) {
  struct Case {
    float i1, i2, i12;
    int status;
    float angle;
  };
  // The angles satisfy tan(2 angle) = 2 i12 / (i2 - i1): the row 1, 3, 1 gives 2 / 2, and 45
  // degrees halved is 22.5. Equal moments give 45 degrees with the sign of i12, or 0 without it.
  // The row with a zero i1 gives status 2.
  const Case cases[] = {
      {2, 2, 0.5f, 0, 45}, {2, 2, -0.5f, 0, -45}, {2, 2, 0, 0, 0}, {0, 2, 0.5f, 2, 0}, {1, 3, 1, 0, 22.5f},
  };
  for (const Case& c : cases) {
    float uniform[BL_PROPS_UNIFORM] = {}, tapered[BL_PROPS_TAPERED] = {};
    uniform[1] = tapered[1] = c.i1;
    uniform[2] = tapered[2] = c.i2;
    // Both records keep the moments in words 1 and 2, but the product of inertia is word 16 of the
    // uniform one and word 3 of the tapered one.
    uniform[16] = tapered[3] = c.i12;
    for (auto [kind, props] : {std::pair{1, uniform}, {2, tapered}}) {
      float angle = 0;
      EXPECT_EQ(BLGetAlpha(kind, props, &angle), c.status) << kind << " " << c.i12;
      if (c.status == 0) {
        EXPECT_NEAR(angle, c.angle, 1e-5f) << kind << " " << c.i1 << " " << c.i12;
      }
    }
  }
  float angle = 0;
  EXPECT_EQ(BLGetAlpha(3, nullptr, &angle), 1);
  const float points[8] = {0, 0, 3, 4, -6, 8, 1, 1}, centre[2] = {0, 0};
  float first[2], second[2];
  EXPECT_EQ(BLComputePrincAxesPoints(30, 4, points, centre, first, second), 0);
  // The farthest point, (-6, 8), is 10 from the centre and the axes are 1.1 times as long: 11 cos
  // 30 = 9.5263, 11 sin 30 = 5.5. The second axis is the first turned by 90 degrees.
  EXPECT_NEAR(first[0], 9.5263f, 1e-4f);
  EXPECT_NEAR(first[1], 5.5f, 1e-4f);
  EXPECT_NEAR(second[0], -5.5f, 1e-4f);
  EXPECT_NEAR(second[1], 9.5263f, 1e-4f);
}

}  // namespace
