// Curve position on a square trimmed face against the modelling library's
// crossings of the curve with the planes of the face's four edges: seeded
// curves that cross one edge many times, and polylines whose whole stretch
// across the face lies in one narrow knot span.
#include <gtest/gtest.h>

#include <GeomAPI_IntCS.hxx>
#include <Geom_Plane.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geocurve.h"
#include "ixfixtures.h"
#include "sgm/intersect/curveposition.h"
#include "tests/sgm/ixrandgeom.h"

namespace {

// Plane z = 0 over [-2, 2]^2 kept on [-1.6, 1.6]^2: members 1 y = -1.6,
// 2 x = 1.6, 3 y = 1.6, 4 x = -1.6.
std::vector<int32_t> squareFace() {
  return ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, -2, 2, -2, 2), {{0.1f, 0.9f, 0.1f, 0.9f}}, true);
}

struct Crossing {
  double t = 0.0;
  gp_Pnt p;
  int member = 0;
};

// The library's crossings of the curve with the face's edges, by the
// curve's parameter.
std::vector<Crossing> libraryCrossings(const ixrand::Curve& c) {
  const double e = 1.6;
  const gp_Pnt at[4] = {gp_Pnt(0, -e, 0), gp_Pnt(e, 0, 0), gp_Pnt(0, e, 0), gp_Pnt(-e, 0, 0)};
  const gp_Dir normal[4] = {gp_Dir(0, 1, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0), gp_Dir(1, 0, 0)};
  std::vector<Crossing> out;
  for (int m = 0; m < 4; ++m) {
    Handle(Geom_Plane) plane = new Geom_Plane(at[m], normal[m]);
    GeomAPI_IntCS cs(c.occ, plane);
    if (!cs.IsDone()) continue;
    for (int i = 1; i <= cs.NbPoints(); ++i) {
      double u = 0, v = 0, w = 0;
      cs.Parameters(i, u, v, w);
      const gp_Pnt p = cs.Point(i);
      const double along = m % 2 == 0 ? p.X() : p.Y();
      if (std::fabs(along) <= e) out.push_back({w, p, m + 1});
    }
  }
  std::sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
  return out;
}

void blobPoint(const std::vector<int32_t>& curve, float t, double* p) {
  float r[12] = {};
  int st = 1;
  SgmCurveEvaluate(curve.data(), t, 0, r, &st);
  ASSERT_EQ(st, 0);
  for (int k = 0; k < 3; ++k) p[k] = r[k];
}

// Classifies the curve and checks that it comes out cut to the library's
// first and last crossings, starting and ending on their members.
void expectCutToTheCrossings(ixrand::Curve c, const std::vector<int32_t>& face) {
  const std::vector<Crossing> ref = libraryCrossings(c);
  ASSERT_GE(ref.size(), 2u);
  const float eps = 1e-3f;
  int start = 0, end = 0, interior = 0, status = 1;
  TS_CURVE_CLASSIFY(c.blob.data(), face.data(), &eps, &start, &end, &interior, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(interior, 0);
  EXPECT_EQ(start, ref.front().member);
  EXPECT_EQ(end, ref.back().member);
  double p0[3], p1[3];
  blobPoint(c.blob, 0.0f, p0);
  blobPoint(c.blob, 1.0f, p1);
  // Beside eps, what one single-precision step of the range word and of
  // the crossing's parameter (over the range widened by a tenth each way)
  // resolves at the crossing.
  auto allowed = [&](double t) {
    const double step = std::nextafter(std::fabs(static_cast<float>(t)), HUGE_VALF) - std::fabs(static_cast<float>(t)) +
                        FLT_EPSILON * 1.2 * (c.r1 - c.r0);
    return 2 * eps + 2 * c.occ->DN(t, 1).Magnitude() * step;
  };
  EXPECT_LE(ref.front().p.Distance(gp_Pnt(p0[0], p0[1], p0[2])), allowed(ref.front().t));
  EXPECT_LE(ref.back().p.Distance(gp_Pnt(p1[0], p1[1], p1[2])), allowed(ref.back().t));
}

}  // namespace

// A curve running along the bottom edge across it again and again (at
// least 12 times) from outside the left edge to outside the right one: it is cut
// to its first and its last crossing.
TEST(CurvePositionOcct, ACurveCrossingAnEdgeManyTimesIsCutToItsLastCrossing) {
  const std::vector<int32_t> face = squareFace();
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> order(2, 5), waves(24, 40);
    std::uniform_real_distribution<double> amp(0.05, 0.2), jitter(-0.3, 0.3);
    ixrand::Curve c;
    c.order = order(g);
    const int n = waves(g);
    for (int i = 0; i < n; ++i) {
      const double x = -1.9 + 3.8 * (i + 0.3 * jitter(g)) / (n - 1);
      const double y = -1.6 + (i % 2 == 0 ? 1 : -1) * amp(g) * (c.order - 1);
      c.poles.emplace_back(ixrand::fl(std::clamp(x, -1.9, 1.9)), ixrand::fl(y), 0.0);
      c.weights.push_back(1.0);
    }
    c.poles.front().SetX(-1.9), c.poles.back().SetX(1.9);
    c.poles.front().SetY(-1.75), c.poles.back().SetY(-1.75);
    c.knots.assign(static_cast<size_t>(c.order), 0.0);
    for (int i = 1; i < n - c.order + 1; ++i) c.knots.push_back(ixrand::fl(static_cast<double>(i) / (n - c.order + 1)));
    c.knots.insert(c.knots.end(), static_cast<size_t>(c.order), 1.0);
    c.spans = n - c.order + 1;
    ixrand::build(c);
    ASSERT_GE(libraryCrossings(c).size(), 12u);
    expectCutToTheCrossings(c, face);
  }
}

// A polyline whose segment across the face, from outside its left edge to
// outside its right one, is one knot span 2e-6 to 8e-5 wide: both of its
// crossings lie closer in parameter than 1e-4 and far apart on the face.
TEST(CurvePositionOcct, AStretchInsideOneNarrowSpanHasBothCrossings) {
  const std::vector<int32_t> face = squareFace();
  for (unsigned seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> at(0.3, 0.7), y(-1.2, 1.2), gap(std::log(2e-6), std::log(8e-5));
    std::uniform_int_distribution<int> coin(0, 1);
    ixrand::Curve c;
    c.order = 2;
    const double y0 = y(g), y1 = y(g), a = ixrand::fl(at(g)), b = ixrand::fl(a + std::exp(gap(g)));
    const double side = coin(g) == 1 ? 1.0 : -1.0;
    c.poles = {gp_Pnt(-1.9, side * 2.5, 0), gp_Pnt(-1.9, ixrand::fl(y0), 0), gp_Pnt(1.9, ixrand::fl(y1), 0),
               gp_Pnt(1.9, -side * 2.5, 0)};
    c.weights.assign(4, 1.0);
    c.knots = {0.0, 0.0, a, b, 1.0, 1.0};
    c.spans = 3;
    ixrand::build(c);
    const std::vector<Crossing> ref = libraryCrossings(c);
    ASSERT_EQ(ref.size(), 2u);
    ASSERT_LT(ref.back().t - ref.front().t, 1e-4);
    expectCutToTheCrossings(c, face);
  }
}
