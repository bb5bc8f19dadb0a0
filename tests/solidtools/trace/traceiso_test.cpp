// Start points along iso-parameter lines against closed forms: a cylinder
// resting on a plane touches it along a line (the contact followed to its
// end), and lines of a sphere cross a plane where sin(latitude) equals the
// plane's height.
#include "solidtools/trace/traceiso.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solidtools/trace/tracecontext.h"
#include "tests/sgm/intersect/ixocct.h"

namespace traceiso_test {
namespace {

constexpr double kPi = 3.141592653589793238462643;

class TraceIso : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = IntersectTraceContextGet();
    IntersectTraceContext& c = IntersectTraceContextGet();
    c = IntersectTraceContext{};
    c.pointTol = 1e-4f;
  }
  void TearDown() override { IntersectTraceContextGet() = saved_; }
  IntersectTraceContext saved_;
};

// A unit cylinder lying along y on the plane z = 0, from y = 0 to y = h;
// angle pi at its bottom line.
ixocct::Surface log(double h) {
  return ixocct::cylinder(1.0, gp_Ax3(gp_Pnt(0, 0, 1), gp::DY(), gp::DZ()), 0.0, 2 * kPi, 0.0, h, true);
}

TEST_F(TraceIso, ContactOfACylinderOnAPlaneIsFollowedToItsEnd) {
  // The plane's line x = 0 (u = 0.5), t = y / 4, from t = 0.2. The end
  // of the contact is recorded whichever side the last halving falls on
  // (an end at a halving point, t = 0.5, included).
  const auto floor = ixocct::plane(0.0, -2.0, 2.0, 0.0, 4.0);
  struct Case {
    double length;  // of the cylinder
    int records;
    double endT;
  };
  for (const Case& k : {Case{4.0, 2, 1.0}, Case{2.0, 2, 0.5}, Case{2.1, 2, 0.525}, Case{0.82, 1, 0.2}}) {
    const auto cyl = log(k.length);
    const int which = 1, fixedIdx = 1, capacity = 10;
    const float fixed = 0.5f;
    float t = 0.2f, uOther = 0.5f, vOther = static_cast<float>(0.8 / k.length);
    std::vector<float> starts(40, -1.0f);
    std::vector<int> tangent(10, -1);
    int count = 0;
    SS_ISO_LINE_CONTACT(floor.blob.data(), cyl.blob.data(), &which, &fixedIdx, &fixed, &capacity, &t, &uOther, &vOther,
                        starts.data(), &count, tangent.data());
    ASSERT_EQ(count, k.records) << k.length;
    EXPECT_NEAR(t, k.endT, 1e-3) << k.length;
    for (int r = 0; r < count; ++r) {
      const float* s = &starts[static_cast<size_t>(4 * r)];
      EXPECT_EQ(tangent[static_cast<size_t>(r)], 1);
      EXPECT_FLOAT_EQ(s[0], 0.5f);
      // The cylinder's bottom line at the same y.
      EXPECT_NEAR(s[2], 0.5, 1e-3);
      EXPECT_NEAR(s[3] * k.length, s[1] * 4.0, 2e-3) << k.length << " record " << r;
    }
    EXPECT_NEAR(starts[1], 0.2, 1e-6);
  }
}

TEST_F(TraceIso, PlaneTouchingACylinderAlongItsBottomLine) {
  const auto cyl = log(3.0);
  const float plane[4] = {0, 0, 1, 0};
  const int fixedIdx = 1, capacity = 10;
  const float fixed = 0.5f;  // angle pi: the bottom line
  float t = 0.3f;
  std::vector<float> starts(20, -1.0f);
  std::vector<int> tangent(10, -1);
  int count = 0;
  SP_ISO_LINE_CONTACT(plane, cyl.blob.data(), &fixedIdx, &fixed, &capacity, &t, starts.data(), &count, tangent.data());
  ASSERT_EQ(count, 2);
  EXPECT_FLOAT_EQ(t, 1.0f);
  EXPECT_EQ(tangent[0], 1);
  EXPECT_EQ(tangent[1], 1);
  EXPECT_FLOAT_EQ(starts[1], 0.3f);
  EXPECT_FLOAT_EQ(starts[3], 1.0f);
  // A line a little off the bottom leaves the plane at once: no end record.
  const float aside = 0.45f;
  t = 0.3f, count = 0;
  SP_ISO_LINE_CONTACT(plane, cyl.blob.data(), &fixedIdx, &aside, &capacity, &t, starts.data(), &count, tangent.data());
  EXPECT_EQ(count, 1);
  EXPECT_EQ(tangent[0], 0);  // sine of 18 degrees
}

TEST_F(TraceIso, MeridiansOfASphereCrossAPlane) {
  // Meridian at longitude 0.2 pi (u = 0.1); latitude parameter t = (lat +
  // pi / 2) / pi; the plane z = 0.3 is crossed at lat = asin(0.3).
  const auto sphere = ixocct::sphere(1.0);
  const double want = (std::asin(0.3) + kPi / 2) / kPi;
  const int fixedIdx = 1;
  const float fixed = 0.1f, tLo = 0.5f, tHi = 0.9f;
  const float sLo = -0.3f, sHi = static_cast<float>(std::sin(0.4 * kPi) - 0.3);
  // Two surfaces: the plane as surface 1, the line on the sphere (2).
  const auto lid = ixocct::plane(0.3, -2.0, 2.0, -2.0, 2.0);
  const int which = 2;
  float uOther = 0, vOther = 0, t = -1;
  int found = -1;
  SS_ISO_LINE_CROSSING(lid.blob.data(), sphere.blob.data(), &which, &fixedIdx, &fixed, &tLo, &tHi, &sLo, &sHi, &uOther,
                       &vOther, &t, &found);
  ASSERT_EQ(found, 1);
  EXPECT_NEAR(t, want, 1e-4);
  const double c = std::cos(std::asin(0.3));
  EXPECT_NEAR(uOther, (c * std::cos(0.2 * kPi) + 2) / 4, 1e-4);
  EXPECT_NEAR(vOther, (c * std::sin(0.2 * kPi) + 2) / 4, 1e-4);
  // The plane as a plane.
  const float plane[4] = {0, 0, 1, 0.3f};
  t = -1, found = -1;
  SP_ISO_LINE_CROSSING(plane, sphere.blob.data(), &fixedIdx, &fixed, &tLo, &tHi, &sLo, &sHi, &t, &found);
  ASSERT_EQ(found, 1);
  EXPECT_NEAR(t, want, 1e-4);
}

TEST_F(TraceIso, CrossingAtTheGuessAndNoCrossing) {
  // A cylinder about z of height 1 and the plane z = 0.25: the separation
  // is linear along a generator, so the regula falsi guess is the crossing.
  const auto cyl = ixocct::cylinder(1.0, gp_Ax3(gp::XOY()), 0.0, 2 * kPi, 0.0, 1.0, true);
  const auto lid = ixocct::plane(0.25, -2.0, 2.0, -2.0, 2.0);
  const int which = 2, fixedIdx = 1;
  const float fixed = 0.3f, tLo = 0.0f, tHi = 1.0f, sLo = -0.25f, sHi = 0.75f;
  float uOther = 0, vOther = 0, t = -1;
  int found = -1;
  SS_ISO_LINE_CROSSING(lid.blob.data(), cyl.blob.data(), &which, &fixedIdx, &fixed, &tLo, &tHi, &sLo, &sHi, &uOther,
                       &vOther, &t, &found);
  ASSERT_EQ(found, 1);
  EXPECT_NEAR(t, 0.25, 1e-6);
  const float plane[4] = {0, 0, 1, 0.25f};
  SP_ISO_LINE_CROSSING(plane, cyl.blob.data(), &fixedIdx, &fixed, &tLo, &tHi, &sLo, &sHi, &t, &found);
  ASSERT_EQ(found, 1);
  EXPECT_NEAR(t, 0.25, 1e-6);
  // A bracket without the crossing (wrong signs given): nothing found.
  const float a = 0.5f, b = 0.9f;
  found = -1;
  SS_ISO_LINE_CROSSING(lid.blob.data(), cyl.blob.data(), &which, &fixedIdx, &fixed, &a, &b, &sLo, &sHi, &uOther,
                       &vOther, &t, &found);
  EXPECT_EQ(found, 0);
  found = -1;
  SP_ISO_LINE_CROSSING(plane, cyl.blob.data(), &fixedIdx, &fixed, &a, &b, &sLo, &sHi, &t, &found);
  EXPECT_EQ(found, 0);
}

}  // namespace
}  // namespace traceiso_test
