// Single-precision cubic segments, the Hermite-sided plane map and bicubic
// patches against polynomials and geometry worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geom/eval/geocubicseg.h"
#include "geom/eval/geopatchsp.h"

namespace sgmcubicsp_test {
namespace {

constexpr float kUnset = -777.0f;

TEST(CubicSegmentSingle, ClampingAndOrders) {
  // x(t) = 2t^3 - t + 1 (Hermite 1, 2, -1, 5); y = t (0, 1, 1, 1); z = 3.
  const float c[12] = {1, 2, -1, 5, 0, 1, 1, 1, 3, 3, 0, 0};
  struct Case {
    float t;
    float expectT;  // parameter after clamping
  } cases[] = {{0.25f, 0.25f}, {1.7f, 1.0f}, {-0.2f, 0.0f}};
  for (const auto& k : cases) {
    float out[16];
    std::fill(out, out + 16, kUnset);
    const int order = 5;
    CURVE_PARAM_CLAMP_EVAL(c, &k.t, &order, out);
    const double t = k.expectT;
    EXPECT_NEAR(out[0], 2 * t * t * t - t + 1, 1e-6) << k.t;
    EXPECT_NEAR(out[1], t, 1e-6);
    EXPECT_NEAR(out[2], 3, 1e-6);
    EXPECT_NEAR(out[3], 6 * t * t - 1, 1e-5);
    EXPECT_NEAR(out[6], 12 * t, 1e-5);
    EXPECT_NEAR(out[9], 12, 1e-5);
    EXPECT_NEAR(out[11], 0, 1e-6);
    EXPECT_EQ(out[12], kUnset) << "no fourth derivative";
  }
  // Order 0 writes the point only; two coordinates read 8 coefficients.
  for (int order = 0; order <= 3; ++order) {
    float out[10];
    std::fill(out, out + 10, kUnset);
    const int d = 2;
    const float t = 0.5f;
    HERMITE_SEGMENT_EVAL(&d, c, &t, &order, out);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i] == kUnset, i >= 2 * (order + 1)) << order << " " << i;
    EXPECT_NEAR(out[0], 0.75, 1e-6);
    EXPECT_NEAR(out[1], 0.5, 1e-6);
  }
  float untouched = kUnset;
  const int zero = 0, order = 3;
  const float t = 0.5f;
  HERMITE_SEGMENT_EVAL(&zero, c, &t, &order, &untouched);
  EXPECT_EQ(untouched, kUnset);
}

TEST(CubicSegmentSingle, BezierAndPowerForms) {
  const float bez[12] = {0, 1, 2, 3, 0, 0, 0, 0, 1, 1, 1, 1};
  float out[12];
  BezierSegmentEval(bez, 0.5f, 1, out);
  EXPECT_FLOAT_EQ(out[0], 1.5f);
  EXPECT_FLOAT_EQ(out[3], 3.0f);
  EXPECT_FLOAT_EQ(out[2], 1.0f);
  EXPECT_FLOAT_EQ(out[5], 0.0f);
  // Clamped above 1.
  BezierSegmentEval(bez, 4.0f, 0, out);
  EXPECT_FLOAT_EQ(out[0], 3.0f);
  // 1 + 2t^3 is not clamped at t = 2.
  const float pw[12] = {1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0};
  for (float t : {0.5f, 2.0f, -1.0f}) {
    const int order = 3;
    POWER_SEGMENT_EVAL(pw, &t, &order, out);
    EXPECT_FLOAT_EQ(out[0], 1 + 2 * t * t * t);
    EXPECT_FLOAT_EQ(out[1], t);
    EXPECT_FLOAT_EQ(out[2], t * t);
    EXPECT_FLOAT_EQ(out[3], 6 * t * t);
    EXPECT_FLOAT_EQ(out[5], 2 * t);
    EXPECT_FLOAT_EQ(out[6], 12 * t);
    EXPECT_FLOAT_EQ(out[9], 12);
  }
}

// Record builder of the plane map: four sides of Hermite spans, corners.
struct CoonsRecord {
  std::vector<int32_t> w{0};
  void real(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    w.push_back(i);
  }
  // Side of spans given by breakpoints and per-span (x, y) cubics.
  void side(const std::vector<float>& breaks, const std::vector<std::vector<float>>& spans) {
    w.push_back(static_cast<int32_t>(spans.size()));
    for (float b : breaks) real(b);
    for (const auto& s : spans)
      for (float f : s) real(f);
  }
  // A straight side from a to b in one span over 0..1.
  void line(float ax, float ay, float bx, float by) {
    side({0, 1}, {{ax, bx, bx - ax, bx - ax, ay, by, by - ay, by - ay}});
  }
};

CoonsRecord unitSquare() {
  CoonsRecord r;
  r.line(0, 0, 0, 1);  // u = 0 in v
  r.line(0, 1, 1, 1);  // v = 1 in u
  r.line(1, 0, 1, 1);  // u = 1 in v
  r.line(0, 0, 1, 0);  // v = 0 in u
  for (float f : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f, 0.f}) r.real(f);
  return r;
}

TEST(HermiteCoonsMap, UnitSquareIsTheIdentity) {
  const CoonsRecord r = unitSquare();
  for (auto [u, v] : {std::pair{0.3f, 0.8f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.1f}}) {
    float out[12];
    EXPECT_EQ(HermiteCoonsMapEval(r.w.data(), u, v, 2, out), 0);
    EXPECT_NEAR(out[0], u, 1e-6);
    EXPECT_NEAR(out[1], v, 1e-6);
    const float expect[10] = {0, 0, 1, 0, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[2 + i], expect[i], 1e-6) << i;
  }
  float out[12];
  std::fill(out, out + 12, kUnset);
  HermiteCoonsMapEval(r.w.data(), 0.5f, 0.5f, 0, out);
  EXPECT_EQ(out[2], kUnset);
  HermiteCoonsMapEval(r.w.data(), 0.5f, 0.5f, 1, out);
  EXPECT_NE(out[7], kUnset);
  EXPECT_EQ(out[8], kUnset);
}

TEST(HermiteCoonsMap, CurvedSideZeroSpanAndHeldEnds) {
  // Side v = 0 bulges: y = 4 k u (1 - u) with k = 0.25 (Hermite 0, 0, 1, -1)
  // and is given as a zero-length span followed by the real one.
  CoonsRecord r;
  r.line(0, 0, 0, 1);
  r.line(0, 1, 1, 1);
  r.line(1, 0, 1, 1);
  r.side({0, 0, 1}, {{9, 9, 9, 9, 9, 9, 9, 9}, {0, 1, 1, 1, 0, 0, 1, -1}});
  for (float f : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f, 0.f}) r.real(f);
  const auto expectY = [](double u, double v) { return v + (1 - v) * u * (1 - u); };
  for (auto [u, v] : {std::pair{0.0f, 0.0f}, {0.3f, 0.0f}, {0.3f, 0.6f}, {0.9f, 0.2f}}) {
    float out[12];
    HermiteCoonsMapEval(r.w.data(), u, v, 2, out);
    EXPECT_NEAR(out[0], u, 1e-6);
    EXPECT_NEAR(out[1], expectY(u, v), 1e-6) << u << " " << v;
    EXPECT_NEAR(out[5], (1 - v) * (1 - 2 * u), 1e-5);  // Pu y
    EXPECT_NEAR(out[7], 1 - u * (1 - u), 1e-5);        // Pv y
    EXPECT_NEAR(out[3], -(1 - 2 * u), 1e-5);           // Puv y
    EXPECT_NEAR(out[9], -2 * (1 - v), 1e-5);           // Puu y
  }
  // Beyond the breakpoints each side holds its end value, while the blend
  // weights take the parameter as it is: at u = 1.5 side 4 gives (1, 0) and
  // side 2 (1, 1).
  float out[12];
  HermiteCoonsMapEval(r.w.data(), 1.5f, 0.0f, 0, out);
  // P = -0.5 c1 + 1.5 c3 + c4 - (-0.5) A - 1.5 D with c1 = (0, 0), c3 = (1, 0).
  EXPECT_NEAR(out[0], 1.5 + 1 - 1.5, 1e-6);
  EXPECT_NEAR(out[1], 0, 1e-6);
}

// Hermite patch of a bilinear sheet scaled by (sx, sy): corners, u-tangents
// (sx, 0, 0), v-tangents (0, sy, 0), no twist.
std::vector<float> flatHermite(float sx, float sy) {
  std::vector<float> p(48, 0.0f);
  // Rows j = v functions (value 0, value 1, slope 0, slope 1), columns k the
  // same in u.
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 2; ++k) {
      p[4 * j + k] = sx * k;       // x
      p[16 + 4 * j + k] = sy * j;  // y
    }
  for (int j = 0; j < 2; ++j) p[4 * j + 2] = p[4 * j + 3] = sx;     // Pu x
  for (int k = 0; k < 2; ++k) p[16 + 8 + k] = p[16 + 12 + k] = sy;  // Pv y
  return p;
}

TEST(BicubicPatchSingle, FlatHermitePatchAndLayout) {
  const auto unit = flatHermite(1, 1);
  float out[21];
  std::fill(out, out + 21, kUnset);
  EXPECT_EQ(BicubicHermitePatchEval(unit.data(), 0.3f, 0.6f, 3, out), 0);
  const float expect[21] = {0.3f, 0.6f, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 21; ++i) EXPECT_NEAR(out[i], expect[i], 1e-6) << i;
  const auto scaled = flatHermite(1, 5);
  EXPECT_EQ(BicubicHermitePatchEval(scaled.data(), 0.4f, 0.5f, 1, out), 0);
  EXPECT_NEAR(out[5], 5.0, 1e-5) << "the normal is not normalised";
  // Order 0: three reals; order 2: no twist.
  std::fill(out, out + 21, kUnset);
  BicubicHermitePatchEval(unit.data(), 0.5f, 0.5f, 0, out);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(out[i] == kUnset, i >= 3) << i;
  std::fill(out, out + 21, kUnset);
  BicubicHermitePatchEval(unit.data(), 0.5f, 0.5f, 2, out);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(out[i] == kUnset, i >= 18) << i;
  // Two coordinates: the normal slot (positions 2, 3) is never written.
  std::fill(out, out + 21, kUnset);
  const int d = 2, order = 3;
  int status = -1;
  const float u = 0.25f, v = 0.75f;
  BICUBIC_HERMITE_PATCH_EVAL_N(&d, unit.data(), &u, &v, &order, out, &status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(out[0], u);
  EXPECT_FLOAT_EQ(out[1], v);
  EXPECT_EQ(out[2], kUnset);
  EXPECT_EQ(out[3], kUnset);
  EXPECT_FLOAT_EQ(out[4], 1.0f);  // Pu x
  EXPECT_FLOAT_EQ(out[7], 1.0f);  // Pv y
  EXPECT_EQ(out[14], kUnset);
}

TEST(BicubicPatchSingle, BezierAndPowerAgreeWithThePolynomial) {
  // z = u^3 v^3 + 2 u v, x = u, y = v in power form: entry 0 is u^3 v^3.
  std::vector<float> pw(48, 0.0f);
  pw[4 * 3 + 2] = 1;       // x = u
  pw[16 + 4 * 2 + 3] = 1;  // y: v
  pw[32 + 0] = 1;
  pw[32 + 4 * 2 + 2] = 2;
  float out[21];
  int status = -1;
  const float u = 0.5f, v = 0.25f;
  const int order = 3;
  BICUBIC_POWER_PATCH_EVAL(pw.data(), &u, &v, &order, out, &status);
  EXPECT_EQ(status, 0);
  const double U = u, V = v;
  EXPECT_NEAR(out[2], U * U * U * V * V * V + 2 * U * V, 1e-7);
  EXPECT_NEAR(out[8], 3 * U * U * V * V * V + 2 * V, 1e-7);   // Pu z
  EXPECT_NEAR(out[11], 3 * U * U * U * V * V + 2 * U, 1e-7);  // Pv z
  EXPECT_NEAR(out[14], 6 * U * V * V * V, 1e-7);              // Puu z
  EXPECT_NEAR(out[17], 6 * U * U * U * V, 1e-7);              // Pvv z
  EXPECT_NEAR(out[20], 9 * U * U * V * V + 2, 1e-6);          // Puv z
  // N = Pu x Pv = (1, 0, zu) x (0, 1, zv) = (-zu, -zv, 1).
  EXPECT_NEAR(out[3], -(3 * U * U * V * V * V + 2 * V), 1e-6);
  EXPECT_NEAR(out[5], 1, 1e-6);
  // Bezier net of the bilinear sheet x = 3u, y = 2v, z = 0.
  std::vector<float> bz(48, 0.0f);
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) bz[4 * j + k] = static_cast<float>(k), bz[16 + 4 * j + k] = 2.0f * j / 3.0f;
  EXPECT_EQ(BicubicBezierPatchEval(bz.data(), 0.2f, 0.7f, 1, out), 0);
  EXPECT_NEAR(out[0], 0.6, 1e-6);
  EXPECT_NEAR(out[1], 1.4, 1e-6);
  EXPECT_NEAR(out[5], 6, 1e-5);
}

// Triangle: the edge v = 0 collapses to the origin; P = (u v, v, 0) in
// Hermite form (Pu = (v, 0, 0), Pv = (u, 1, 0), twist (1, 0, 0)).
std::vector<float> collapsedEdge() {
  std::vector<float> p(48, 0.0f);
  // x = u v: values P(1,1) = 1; Pu(0,1) = Pu(1,1) = 1; Pv(1,0) = Pv(1,1) = 1; twists 1.
  float* x = p.data();
  x[4 * 1 + 1] = 1;
  x[4 * 1 + 2] = x[4 * 1 + 3] = 1;
  x[4 * 2 + 1] = x[4 * 3 + 1] = 1;
  x[4 * 2 + 2] = x[4 * 2 + 3] = x[4 * 3 + 2] = x[4 * 3 + 3] = 1;
  float* y = p.data() + 16;  // y = v
  y[4] = y[5] = 1;
  y[8] = y[9] = y[12] = y[13] = 1;
  return p;
}

// Power-form patch built term by term: coefficient of u^p v^q of
// coordinate c at 4 (3 - q) + 3 - p.
struct PowerPatch {
  std::vector<float> c = std::vector<float>(48, 0.0f);
  void add(int coord, int p, int q, float value) { c[16 * coord + 4 * (3 - q) + 3 - p] += value; }
  int eval(float u, float v, float* out) const {
    int status = -1;
    const int order = 3;
    BICUBIC_POWER_PATCH_EVAL(c.data(), &u, &v, &order, out, &status);
    return status;
  }
};

TEST(BicubicPatchSingle, DegenerateNormals) {
  float out[21];
  const auto tri = collapsedEdge();
  // On the collapsed edge: N along Puv x Pv = (1,0,0) x (u,1,0) = (0,0,1).
  EXPECT_EQ(BicubicHermitePatchEval(tri.data(), 0.4f, 0.0f, 1, out), 0);
  EXPECT_NEAR(out[3], 0, 1e-12);
  EXPECT_NEAR(out[4], 0, 1e-12);
  EXPECT_NEAR(out[5], 1e-4, 1e-10);
  // Pu and Pv non-zero and parallel everywhere: x = u + v + u v, y = z = 0.
  PowerPatch par;
  par.add(0, 1, 0, 1);
  par.add(0, 0, 1, 1);
  par.add(0, 1, 1, 1);
  std::fill(out, out + 21, kUnset);
  EXPECT_EQ(par.eval(0.3f, 0.4f, out), 1) << "off the corners";
  for (int i = 3; i < 6; ++i) EXPECT_EQ(out[i], 0.0f);
  EXPECT_NEAR(out[6], 1.4, 1e-6) << "derivatives stay valid";
  EXPECT_EQ(par.eval(1.0f, 1.0f, out), 1) << "corner rule gives a zero vector";
  // Same without the twist: x = u + v.
  PowerPatch flat;
  flat.add(0, 1, 0, 1);
  flat.add(0, 0, 1, 1);
  out[3] = kUnset;
  EXPECT_EQ(flat.eval(0.5f, 0.5f, out), 1);
  EXPECT_EQ(out[3], 0.0f);
  // Corner rule at (1, 1): x = u + v, y = (u - 1)(v - 1), z = (u - 1)^2 give
  // Pu = Pv = (1, 0, 0), Puv = (0, 1, 0), Puu = (0, 0, 2), Pvv = 0, so
  // N = -0.01 (Puu x Pv + Pu x Puv) - 0.01 (Puv x Pv) = (0, -0.02, 0).
  PowerPatch corner;
  corner.add(0, 1, 0, 1);
  corner.add(0, 0, 1, 1);
  corner.add(1, 1, 1, 1);
  corner.add(1, 1, 0, -1);
  corner.add(1, 0, 1, -1);
  corner.add(1, 0, 0, 1);
  corner.add(2, 2, 0, 1);
  corner.add(2, 1, 0, -2);
  corner.add(2, 0, 0, 1);
  EXPECT_EQ(corner.eval(1.0f, 1.0f, out), 0);
  EXPECT_NEAR(out[3], 0, 1e-12);
  EXPECT_NEAR(out[4], -1e-4, 1e-10);
  EXPECT_NEAR(out[5], 0, 1e-12);
}

}  // namespace
}  // namespace sgmcubicsp_test
