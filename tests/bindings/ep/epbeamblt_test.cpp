// The beam-section and element-property entries reached by reference:
// section properties, centroids, principal angles and axes against closed
// forms worked by hand, general sections, labels and the value index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "bindings/ep/epbeamblt.h"
#include "bindings/ep/epsupportblt.h"
#include "elementprops/beams/BLGetProp.h"
#include "elementprops/create/EpValueIndexA.h"

namespace epbeambltest {

constexpr double kPi = 3.14159265358979323846;

// A blank-filled string of the given width.
std::string field(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

struct SectionCase {
  const char* type;
  float dims[6];
  int ndims;
  double area, iStrong, iWeak, cx, cy;
};

// Rectangle, symmetric I, tube and channel, worked by hand from their
// outlines (x across, y up, the outline's origin at its lower left corner
// for the open shapes).
const SectionCase kSections[] = {
    // b = 2, h = 3: A = bh, I = bh^3/12 and hb^3/12, centroid at (b/2, h/2).
    {"BAR", {2, 3}, 2, 6.0, 4.5, 2.0, 1.0, 1.5},
    // h = 8, flanges 4 x 0.6, web 0.5: A = 2 (4)(0.6) + 6.8 (0.5);
    // I = (4 (8^3) - 3.5 (6.8^3)) / 12 and 2 (0.6 (4^3) / 12) + 6.8 (0.5^3) / 12.
    {"I", {8, 4, 4, 0.5, 0.6, 0.6}, 6, 8.2, (4 * 512 - 3.5 * 314.432) / 12, 2 * 3.2 + 6.8 * 0.125 / 12, 2.0, 4.0},
    // ro = 2, ri = 1.5: A = pi (ro^2 - ri^2), I = pi (ro^4 - ri^4) / 4, about its centre.
    {"TUBE", {2, 1.5}, 2, kPi*(4 - 2.25), kPi*(16 - 5.0625) / 4, kPi*(16 - 5.0625) / 4, 0.0, 0.0},
    // w = 4, h = 8, web 0.5, flanges 0.6: A = 2 (3.5)(0.6) + 8 (0.5);
    // strong I as the I above; weak I about the centroid's vertical line;
    // cx = (4 (0.25) + 4.2 (2.25)) / 8.2, cy = h/2.
    {"CHAN",
     {4, 8, 0.5, 0.6},
     4,
     8.2,
     (4 * 512 - 3.5 * 314.432) / 12,
     // web: 8 (0.5^3)/12 + 4 (0.25 - cx)^2; flanges: 2 (0.6 (3.5^3)/12 + 2.1 (2.25 - cx)^2)
     8 * 0.125 / 12 + 4 * std::pow(0.25 - 10.45 / 8.2, 2) +
         2 * (0.6 * 42.875 / 12 + 2.1 * std::pow(2.25 - 10.45 / 8.2, 2)),
     10.45 / 8.2,
     4.0},
};

TEST(EpBeamBlt, SectionPropertiesAndCentroidsOfTheValueShimAndEntriesMatchClosedForms) {
  for (const SectionCase& c : kSections) {
    SCOPED_TRACE(c.type);
    float props[30] = {};
    int nprops = 0;
    ASSERT_EQ(BLGetProp(1, c.type, c.dims, c.ndims, props, &nprops), 0);
    ASSERT_EQ(nprops, 17);
    EXPECT_NEAR(props[0], c.area, 1e-4 * c.area);
    const double i1 = props[1], i2 = props[2];
    EXPECT_NEAR(std::max(i1, i2), c.iStrong, 1e-4 * c.iStrong);
    EXPECT_NEAR(std::min(i1, i2), c.iWeak, 1e-4 * c.iStrong);
    const std::string type = field(c.type, 8);
    float cx = -1, cy = -1;
    const int kind = 1;
    ASSERT_EQ(BL_CALC_SECTION_CENTROID(&kind, type.data(), 8, c.dims, props, &cx, &cy), 0);
    EXPECT_NEAR(cx, c.cx, 1e-5);
    EXPECT_NEAR(cy, c.cy, 1e-5);
    // Doubly symmetric and channel sections have no product moment.
    float angle = 99;
    ASSERT_EQ(BL_GET_PRINCIPAL_ANGLE(&kind, props, &angle), 0);
    EXPECT_NEAR(std::fmod(std::fabs(angle), 90.0), 0.0, 1e-4);
  }
}

TEST(EpBeamBlt, CentroidOfAnEmptyRecordAndOfAnUnknownTypeIsRefused) {
  const float dims[2] = {2, 3};
  float props[17] = {};
  float cx = 7, cy = 7;
  const int kind = 1, badKind = 3;
  EXPECT_EQ(BL_CALC_SECTION_CENTROID(&kind, "BAR", 3, dims, props, &cx, &cy), 1);  // area 0
  props[0] = 6;
  EXPECT_EQ(BL_CALC_SECTION_CENTROID(&kind, "NOPE", 4, dims, props, &cx, &cy), 1);
  EXPECT_EQ(BL_CALC_SECTION_CENTROID(&badKind, "BAR", 3, dims, props, &cx, &cy), 1);
  EXPECT_EQ(cx, 7);
  EXPECT_EQ(cy, 7);
}

TEST(EpBeamBlt, PrincipalAnglesAndAxes) {
  struct Case {
    int kind;
    float i1, i2, i12;
    int status;
    float angle;
  };
  // angle = atan2(I12, (I2 - I1) / 2) / 2 in degrees; equal moments give
  // +-45 by the product moment's sign.
  const Case cases[] = {
      {1, 4, 2, 1, 0, 67.5f},                            // atan2(1, -1) = 135 degrees
      {1, 2, 4, 1, 0, 22.5f},                            // atan2(1, 1) = 45 degrees
      {2, 3, 3, -2, 0, -45.0f},                          // equal moments, negative product
      {2, 3, 3, 0, 0, 0.0f},    {1, 0, 3, 1, 2, 99.0f},  // I1 zero
      {4, 1, 1, 1, 1, 99.0f},                            // another kind
  };
  for (const Case& c : cases) {
    float props[30] = {};
    if (c.kind == 2) {
      props[1] = c.i1, props[2] = c.i2, props[3] = c.i12;
    } else {
      props[1] = c.i1, props[2] = c.i2, props[16] = c.i12;
    }
    float angle = 99;
    EXPECT_EQ(BL_GET_PRINCIPAL_ANGLE(&c.kind, props, &angle), c.status) << c.i1 << " " << c.i2;
    EXPECT_NEAR(angle, c.angle, 1e-4) << c.i1 << " " << c.i2;
  }
  // The unit square about its centre: r = 1.1 sqrt(2).
  const float points[8] = {1, 1, -1, 1, -1, -1, 1, -1}, centre[2] = {0, 0};
  float axis[2], second[2];
  const float a = 30;
  const int n = 4;
  EXPECT_EQ(BL_CALC_SECTION_AXES(&a, &n, points, centre, axis, second), 0);
  const double r = 1.1 * std::sqrt(2.0);
  EXPECT_NEAR(axis[0], r * std::cos(kPi / 6), 1e-5);
  EXPECT_NEAR(axis[1], r * std::sin(kPi / 6), 1e-5);
  EXPECT_NEAR(second[0], -r * std::sin(kPi / 6), 1e-5);
  EXPECT_NEAR(second[1], r * std::cos(kPi / 6), 1e-5);
}

TEST(EpBeamBlt, GeneralSectionsAreRearrangedIntoTheirRecords) {
  float values[21];
  for (int i = 0; i < 21; ++i) values[i] = static_cast<float>(i + 1);
  float props[30];
  std::fill(props, props + 30, -1.0f);
  int count = 0;
  const int uniform = 1, tapered = 2;
  EXPECT_EQ(BL_GENERAL_SECTION_PROPS(&uniform, values, props, &count), 0);
  EXPECT_EQ(count, 17);
  const float want1[17] = {1, 2, 3, 5, 0, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 4};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(props[i], want1[i]) << i;
  std::fill(props, props + 30, -1.0f);
  EXPECT_EQ(BL_GENERAL_SECTION_PROPS(&tapered, values, props, &count), 0);
  EXPECT_EQ(count, 30);
  const float want2[30] = {1,  2, 3, 4, 5, 0,  6,  7, 8, 9, 10, 11, 12, 13, 14,
                           15, 0, 0, 0, 0, 16, 17, 0, 0, 0, 0,  18, 19, 20, 21};
  for (int i = 0; i < 30; ++i) EXPECT_EQ(props[i], want2[i]) << i;
  // The value shim sends a "GENERAL" type the same way.
  float viaShim[30] = {};
  int n = 0;
  EXPECT_EQ(BLGetProp(2, "GENERAL", values, 21, viaShim, &n), 0);
  for (int i : {0, 4, 20, 21, 26, 29}) EXPECT_EQ(viaShim[i], want2[i]) << i;
}

TEST(EpBeamBlt, TypeTableEntriesConvertTheirStrings) {
  char label[20];
  EXPECT_EQ(BL_GET_SECTION_TYPE_LABEL("CHAN  ", 6, label, 20), 0);
  EXPECT_EQ(std::string(label, 20), field("bl_chan_dia.icon", 20));
  char shortLabel[6];
  EXPECT_EQ(BL_GET_SECTION_TYPE_LABEL("I", 1, shortLabel, 6), 0);
  EXPECT_EQ(std::string(shortLabel, 6), "bl_i_d");
  EXPECT_EQ(BL_GET_SECTION_TYPE_LABEL("WING", 4, label, 20), 1);
  EXPECT_EQ(BL_GET_SECTION_ICON_NAME("MORE ", 5, label, 20), 0);
  EXPECT_EQ(std::string(label, 20), field("bl_more_sec.icon", 20));
  EXPECT_EQ(BL_GET_SECTION_TYPE_INDEX("TUBE    ", 8), 1);
  EXPECT_EQ(BL_GET_SECTION_TYPE_INDEX("tube", 4), -1);
  EXPECT_EQ(BL_GET_SECTION_NUM_DIMS("I   ", 4), 6);
  EXPECT_EQ(BL_GET_SECTION_NUM_DIMS("WING", 4), -1);
  int types = 0, dims = 0;
  EXPECT_EQ(BL_GET_MAX_STD_SECTION_COUNTS(&types, &dims), 0);
  EXPECT_EQ(types * 10 + dims, 196);
  EXPECT_EQ(BL_GET_MAX_STD_SECTION_COUNTS2(&types, &dims), 0);
  EXPECT_EQ(types * 10 + dims, 106);
  // The perimeter of the 2 x 3 rectangle.
  const float bar[2] = {2, 3};
  float perimeter = 0;
  EXPECT_EQ(BL_CALC_SECTION_PERIMETER("BAR", 3, bar, &perimeter), 0);
  EXPECT_FLOAT_EQ(perimeter, 10.0f);
  int cls = 0;
  const int report = 0, kind = 5, bad = 4;
  EXPECT_EQ(BL_SECTION_KIND_FLAG(&report, &kind, &cls), 0);
  EXPECT_EQ(cls, 3);
  EXPECT_NE(BL_SECTION_KIND_FLAG(&report, &bad, &cls), 0);
  EXPECT_EQ(cls, -1);
}

TEST(EpBeamBlt, ValueIndexAKeepsTheFirstValuesOfAKeyUntilFreed) {
  EXPECT_EQ(EP_BUILD_VALUE_INDEX_A(), 0);
  const int k1 = 7, k2 = -3;
  EXPECT_EQ(EP_VALUE_INDEX_A_ADD(&k1, 10, 11), 0);
  EXPECT_EQ(EP_VALUE_INDEX_A_ADD(&k2, 20, 21), 0);
  EXPECT_EQ(EP_VALUE_INDEX_A_ADD(&k1, 30, 31), 1);
  EXPECT_EQ(EpValueIndexACount(), 2);
  int found = 0, a = 0, b = 0;
  EXPECT_EQ(EpValueIndexAFind(7, &found, &a, &b), 0);
  EXPECT_EQ(found * 10000 + a * 100 + b, 11011);
  EXPECT_EQ(EpValueIndexAFind(8, &found, &a, &b), 0);
  EXPECT_EQ(found, 0);
  // A new build starts empty; the free leaves no index, and an add starts one.
  EXPECT_EQ(EP_BUILD_VALUE_INDEX_A(), 0);
  EXPECT_EQ(EpValueIndexACount(), 0);
  EXPECT_EQ(EP_VALUE_INDEX_A_ADD(&k2, 1, 2), 0);
  EXPECT_EQ(EP_FREE_VALUE_INDEX_A(), 0);
  EXPECT_EQ(EpValueIndexAFind(-3, &found, &a, &b), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(EP_VALUE_INDEX_A_ADD(&k2, 5, 6), 0);
  EXPECT_EQ(EpValueIndexAFind(-3, &found, &a, &b), 0);
  EXPECT_EQ(found * 100 + a * 10 + b, 156);
  EP_FREE_VALUE_INDEX_A();
}

}  // namespace epbeambltest
