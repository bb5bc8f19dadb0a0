// Surface evaluation: analytic forms, orientation, clamping and placement,
// the trimmed test, property records, projection, boxes and classification.
#include "sgm/sgmsurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "utilities/memory/mempool.h"

namespace {

const double kSrfTestPi = std::acos(-1.0);

int32_t srfWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A surface blob: 28-word header, identity placement (flag 0), orientation
// 0, ranges [a0, a1] x [b0, b1], area -1, then the data words.
struct SrfBlob {
  std::vector<int32_t> w;
  explicit SrfBlob(int32_t form, float a0 = 0, float a1 = 1, float b0 = 0, float b1 = 1) : w(27, 0) {
    w[0] = form;
    w[5] = SGM_SURFACE_HEADER_LENGTH;
    w[6] = w[11] = w[16] = srfWord(1.0f);
    w[18] = srfWord(a0), w[19] = srfWord(a1), w[20] = srfWord(b0), w[21] = srfWord(b1);
    w[26] = srfWord(-1.0f);
    w[1] = static_cast<int32_t>(w.size());
  }
  SrfBlob& reals(std::initializer_list<float> r) {
    for (float f : r) w.push_back(srfWord(f));
    w[1] = static_cast<int32_t>(w.size());
    return *this;
  }
  SrfBlob& ints(std::initializer_list<int32_t> r) {
    for (int32_t i : r) w.push_back(i);
    w[1] = static_cast<int32_t>(w.size());
    return *this;
  }
  SrfBlob& words(const std::vector<int32_t>& r) {
    w.insert(w.end(), r.begin(), r.end());
    w[1] = static_cast<int32_t>(w.size());
    return *this;
  }
  const int32_t* data() const { return w.data(); }
};

struct SrfEval {
  double r[21] = {};
  int status = -7;
};

SrfEval srfAt(const SrfBlob& b, double u, double v, int order = 3) {
  SrfEval e;
  SrfevlDbl(b.data(), u, v, order, e.r, &e.status);
  return e;
}

void srfExpectVec(const double* got, const double* want, double tol, const char* what, int vec) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tol) << what << " vector " << vec << " component " << c;
}

std::vector<int32_t> srfLineCurve(float x0, float y0, float z0, float x1, float y1, float z1) {
  std::vector<int32_t> c(21, 0);
  c[0] = 106;
  c[5] = 22;
  c[6] = c[11] = c[16] = srfWord(1.0f);
  c[18] = srfWord(0.0f), c[19] = srfWord(1.0f), c[20] = srfWord(-1.0f);
  for (float f : {x0, y0, z0, x1, y1, z1}) c.push_back(srfWord(f));
  c[1] = static_cast<int32_t>(c.size());
  return c;
}

TEST(SgmSurface, AnalyticFormsAgainstClosedFormsAndDifferences) {
  const float twoPi = static_cast<float>(2 * kSrfTestPi), halfPi = static_cast<float>(kSrfTestPi / 2);
  SrfBlob plane(SGM_SURFACE_FORM_PLANE, 1, 3, 2, 6);
  SrfBlob offsetBase(SGM_SURFACE_FORM_PLANE);
  SrfBlob offset = SrfBlob(SGM_SURFACE_FORM_OFFSET).ints({1, 4}).reals({0.5f}).words(offsetBase.w);
  struct Case {
    const char* what;
    SrfBlob blob;
    double u, v;
    double point[3];
  } cases[] = {
      {"plane with ranges", plane, 0.25, 0.75, {1.5, 5, 0}},
      {"cylinder r 2", SrfBlob(SGM_SURFACE_FORM_CYLINDER, 0, twoPi, 0, 3).reals({2}), 0.25, 0.5, {0, 2, 1.5}},
      {"cone slope 0.5", SrfBlob(SGM_SURFACE_FORM_CONE, 0, twoPi, 0, 4).reals({0.5f}), 0.25, 0.5, {0, 1, 2}},
      {"torus about z",
       SrfBlob(SGM_SURFACE_FORM_TORUS).reals({3, 1, 0, twoPi, 0, twoPi}),
       0.25,
       0.1,
       {0, 3 + std::cos(0.2 * kSrfTestPi), std::sin(0.2 * kSrfTestPi)}},
      {"sphere r 2", SrfBlob(SGM_SURFACE_FORM_SPHERE, 0, twoPi, -halfPi, halfPi).reals({2}), 0.5, 0.5, {-2, 0, 0}},
      {"ellipsoid 1 2 3",
       SrfBlob(SGM_SURFACE_FORM_ELLIPSOID, 0, twoPi, -halfPi, halfPi).reals({1, 2, 3}),
       0.25,
       0.75,
       {0, 2 * std::cos(kSrfTestPi / 4), 3 * std::sin(kSrfTestPi / 4)}},
      {"cone in a frame",
       SrfBlob(SGM_SURFACE_FORM_FRAME_CONE, 0, twoPi, 0, 2).reals({0.5f, 2, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1}),
       0.25,
       0.5,
       {1, 1 + 2.5, 2}},
      {"sphere in a frame",
       SrfBlob(SGM_SURFACE_FORM_FRAME_SPHERE, 0, twoPi, -halfPi, halfPi).reals({1, 0, 0, 5, 1, 0, 0, 0, 1, 0, 0, 0, 1}),
       0.25,
       0.5,
       {0, 1, 5}},
      {"torus in a frame",
       SrfBlob(SGM_SURFACE_FORM_FRAME_TORUS, 0, twoPi, 0, twoPi).reals({3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}),
       0.25,
       0.5,
       {-3, 0, 1}},
      {"extruded line",
       SrfBlob(SGM_SURFACE_FORM_TABULATED).reals({0, 0, 2}).words(srfLineCurve(0, 0, 0, 1, 0, 0)),
       0.5,
       0.25,
       {0.5, 0, 0.5}},
      {"offset plane", offset, 0.25, 0.5, {0.25, 0.5, 0.5}},
  };
  const double h = 1e-4;
  for (const Case& c : cases) {
    const SrfEval e = srfAt(c.blob, c.u, c.v);
    ASSERT_EQ(e.status, 0) << c.what;
    srfExpectVec(e.r, c.point, 2e-6, c.what, 0);
    // Derivatives against central differences of the point and of the
    // first derivatives; the normal is their cross product.
    const SrfEval up = srfAt(c.blob, c.u + h, c.v), um = srfAt(c.blob, c.u - h, c.v);
    const SrfEval vp = srfAt(c.blob, c.u, c.v + h), vm = srfAt(c.blob, c.u, c.v - h);
    double fd[5][3];
    for (int k = 0; k < 3; ++k) {
      fd[0][k] = (up.r[k] - um.r[k]) / (2 * h);
      fd[1][k] = (vp.r[k] - vm.r[k]) / (2 * h);
      fd[2][k] = (up.r[6 + k] - um.r[6 + k]) / (2 * h);
      fd[3][k] = (vp.r[9 + k] - vm.r[9 + k]) / (2 * h);
      fd[4][k] = (vp.r[6 + k] - vm.r[6 + k]) / (2 * h);
    }
    for (int vec = 2; vec <= 6; ++vec) srfExpectVec(e.r + 3 * vec, fd[vec - 2], 2e-3, c.what, vec);
    const double* du = e.r + 6;
    const double* dv = e.r + 9;
    const double n[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2], du[0] * dv[1] - du[1] * dv[0]};
    srfExpectVec(e.r + 3, n, 1e-9, c.what, 1);
  }
}

TEST(SgmSurface, DegeneratePointsAndTheirNormals) {
  const float twoPi = static_cast<float>(2 * kSrfTestPi), halfPi = static_cast<float>(kSrfTestPi / 2);
  const SrfBlob sphere = SrfBlob(SGM_SURFACE_FORM_SPHERE, 0, twoPi, -halfPi, halfPi).reals({2});
  double w[21] = {};
  int st = -7;
  // The per-form evaluator replaces a pole's normal by a unit axis.
  SrfevlDblForm1032(sphere.data() + 27, 0.0, kSrfTestPi / 2, 1, 1e-10f, w, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(w[2], 2.0, 1e-6);
  EXPECT_DOUBLE_EQ(w[5], 1.0);
  SrfevlDblForm1032(sphere.data() + 27, 0.0, -kSrfTestPi / 2, 1, 1e-10f, w, &st);
  EXPECT_DOUBLE_EQ(w[5], -1.0);
  // Cone apex: a short fixed normal, status 0.
  const SrfBlob cone = SrfBlob(SGM_SURFACE_FORM_CONE).reals({1});
  SrfevlDblForm1015(cone.data() + 27, 0.0, 0.0, 1, w, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(w[3], 0.0001 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(w[5], -0.0001 / std::sqrt(2.0), 1e-15);
  // A cylinder of radius 0: the evaluator reports 2 and the dispatcher
  // writes the fixed normal.
  SrfBlob thin = SrfBlob(SGM_SURFACE_FORM_CYLINDER).reals({0});
  SrfEval e = srfAt(thin, 0.5, 0.5, 1);
  EXPECT_EQ(e.status, 2);
  EXPECT_DOUBLE_EQ(e.r[5], 0.001);
  // The fixed normal is not placed.
  thin.w[3] = 1;
  thin.w[6] = srfWord(0.0f), thin.w[7] = srfWord(-1.0f), thin.w[10] = srfWord(1.0f), thin.w[11] = srfWord(0.0f);
  e = srfAt(thin, 0.5, 0.5, 1);
  EXPECT_EQ(e.status, 2);
  EXPECT_DOUBLE_EQ(e.r[5], 0.001);
  // Torus where r cos(phi) + R = 0 away from the edges: the interior rule
  // gives a normal of length 0.0001.
  const SrfBlob spindle = SrfBlob(SGM_SURFACE_FORM_TORUS).reals({0.5f, 1, 0, twoPi, 0, twoPi});
  SrfevlDblForm1016(spindle.data() + 27, 0.3, 1.0 / 3.0, 1, 1e-10f, w, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(std::sqrt(w[3] * w[3] + w[4] * w[4] + w[5] * w[5]), 0.0001, 1e-12);
  // An extrusion along its own curve, and an empty surface of form 1021.
  const SrfBlob flat = SrfBlob(SGM_SURFACE_FORM_TABULATED).reals({1, 0, 0}).words(srfLineCurve(0, 0, 0, 1, 0, 0));
  EXPECT_EQ(srfAt(flat, 0.5, 0.5, 1).status, 2);
  SrfBlob vision(SGM_SURFACE_FORM_VISION);
  vision.w[3] = 1;
  vision.w[9] = srfWord(4.0f);
  e = srfAt(vision, 0.5, 0.5, 2);
  EXPECT_EQ(e.status, 2);
  EXPECT_DOUBLE_EQ(e.r[0], 4.0);
  // Order 0 writes the point only and never reports 2.
  e = srfAt(thin, 0.5, 0.5, 0);
  EXPECT_EQ(e.status, 0);
  EXPECT_DOUBLE_EQ(e.r[3], 0.0);
  // An offset over a degenerate base fails.
  const SrfBlob badOffset = SrfBlob(SGM_SURFACE_FORM_OFFSET)
                                .ints({1, 4})
                                .reals({0.5f})
                                .words(SrfBlob(SGM_SURFACE_FORM_CYLINDER).reals({0}).w);
  EXPECT_EQ(srfAt(badOffset, 0.5, 0.5, 1).status, 1);
}

TEST(SgmSurface, OrientationClampingRangesAndPlacement) {
  const float twoPi = static_cast<float>(2 * kSrfTestPi), halfPi = static_cast<float>(kSrfTestPi / 2);
  SrfBlob s0 = SrfBlob(SGM_SURFACE_FORM_SPHERE, 0, twoPi, -halfPi, halfPi).reals({1});
  const SrfEval ref = srfAt(s0, 0.3, 0.6);
  // Code 1 exchanges the parameters and the first derivatives and negates N.
  SrfBlob s1 = s0;
  s1.w[4] = 1;
  SrfEval e = srfAt(s1, 0.6, 0.3);
  ASSERT_EQ(e.status, 0);
  const double negN[3] = {-ref.r[3], -ref.r[4], -ref.r[5]};
  srfExpectVec(e.r, ref.r, 1e-12, "code 1", 0);
  srfExpectVec(e.r + 3, negN, 1e-12, "code 1", 1);
  srfExpectVec(e.r + 6, ref.r + 9, 1e-12, "code 1", 2);
  srfExpectVec(e.r + 9, ref.r + 6, 1e-12, "code 1", 3);
  srfExpectVec(e.r + 12, ref.r + 15, 1e-12, "code 1", 4);
  // Code 4 mirrors both: first derivatives negated, N and second ones kept.
  SrfBlob s4 = s0;
  s4.w[4] = 4;
  e = srfAt(s4, 0.7, 0.4);
  srfExpectVec(e.r, ref.r, 1e-12, "code 4", 0);
  srfExpectVec(e.r + 3, ref.r + 3, 1e-12, "code 4", 1);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(e.r[6 + k], -ref.r[6 + k], 1e-12);
  for (int k = 12; k < 21; ++k) EXPECT_NEAR(e.r[k], ref.r[k], 1e-12) << k;
  // The header range scales the derivatives: 2 pi times the angle's.
  e = srfAt(s0, 0.5, 0.5);
  EXPECT_NEAR(e.r[0], -1.0, 1e-7);
  EXPECT_NEAR(e.r[7], -2 * kSrfTestPi, 1e-6);
  // Clamping: u = -0.2 evaluates at 0 unless the closed or extrapolation
  // flag is set.
  SrfBlob cyl = SrfBlob(SGM_SURFACE_FORM_CYLINDER, 0, 1, 0, 1).reals({1});
  EXPECT_NEAR(srfAt(cyl, -0.2, 0.5).r[1], 0.0, 1e-12);
  cyl.w[22] = 1;
  EXPECT_NEAR(srfAt(cyl, -0.2, 0.5).r[1], std::sin(-0.2), 1e-7);
  cyl.w[22] = 0;
  cyl.w[24] = 1;
  EXPECT_NEAR(srfAt(cyl, 0.5, 1.5).r[2], 1.5, 1e-12);
  // Placement: a rotation by 90 degrees about z and a shift; the normal
  // stays the cross product of the placed derivatives.
  SrfBlob placed = SrfBlob(SGM_SURFACE_FORM_PLANE);
  placed.w[3] = 1;
  for (int i = 6; i < 18; ++i) placed.w[i] = srfWord(0.0f);
  placed.w[7] = srfWord(-2.0f), placed.w[10] = srfWord(1.0f), placed.w[16] = srfWord(1.0f);
  placed.w[9] = srfWord(10.0f);
  e = srfAt(placed, 0.25, 0.5);
  const double p[3] = {10 - 1.0, 0.25, 0}, n[3] = {0, 0, 2}, du[3] = {0, 1, 0}, dv[3] = {-2, 0, 0};
  srfExpectVec(e.r, p, 1e-12, "placed", 0);
  srfExpectVec(e.r + 3, n, 1e-12, "placed", 1);
  srfExpectVec(e.r + 6, du, 1e-12, "placed", 2);
  srfExpectVec(e.r + 9, dv, 1e-12, "placed", 3);
  // Bad form or orientation: status 1 and nothing written.
  SrfBlob bad = s0;
  bad.w[4] = 8;
  e = srfAt(bad, 0.5, 0.5);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.r[0], 0.0);
  bad = s0;
  bad.w[0] = 1051;
  EXPECT_EQ(srfAt(bad, 0.5, 0.5).status, 1);
  // Single-precision front and the by-reference entries.
  float f[21] = {};
  int st = -7;
  SgmSurfaceEvaluate(s0.data(), 0.5f, 0.5f, 1, f, &st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(f[0], -1.0f);
  EXPECT_EQ(f[12], 0.0f);
  const double uu = 0.3, vv = 0.6;
  const int one = 1;
  double r[21] = {};
  EXPECT_EQ(SRFEVL_DBL(s0.data(), &uu, &vv, &one, r, &st), 0);
  for (int k = 0; k < 12; ++k) EXPECT_DOUBLE_EQ(r[k], ref.r[k]);
}

// A trimmed plane: one square loop [lo, hi]^2 of four straight Hermite
// segments (and, with a hole, a second square), trim box [0, 1]^2.
SrfBlob srfTrimmedPlane(float lo, float hi, bool hole) {
  // Counter-clockwise for the outer loop, clockwise for a hole.
  const auto square = [](float a, float b, bool clockwise, std::vector<int32_t>* out) {
    const float ccw[5][2] = {{a, a}, {b, a}, {b, b}, {a, b}, {a, a}};
    const float cw[5][2] = {{a, a}, {a, b}, {b, b}, {b, a}, {a, a}};
    const float(&pts)[5][2] = clockwise ? cw : ccw;
    out->push_back(4);
    for (int s = 0; s < 4; ++s) {
      const float u0 = pts[s][0], v0 = pts[s][1], u1 = pts[s + 1][0], v1 = pts[s + 1][1];
      for (float f : {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::min(u0, u1), std::max(u0, u1),
                      std::min(v0, v1), std::max(v0, v1)})
        out->push_back(srfWord(f));
    }
  };
  std::vector<int32_t> loops;
  square(lo, hi, false, &loops);
  if (hole) square(0.45f, 0.55f, true, &loops);
  const SrfBlob parent(SGM_SURFACE_FORM_PLANE);
  SrfBlob t(SGM_SURFACE_FORM_TRIMMED);
  const int32_t parentPos = static_cast<int32_t>(6 + loops.size() + 1);
  t.ints({hole ? 2 : 1, parentPos}).reals({0, 1, 0, 1}).words(loops).words(parent.w);
  t.ints({4, 1, 1, 1, 1});
  if (hole) t.ints({4, 1, 1, 1, 1});
  return t;
}

TEST(SgmSurface, TrimmedSurfacesEvaluateTheirBaseAndClassify) {
  SrfBlob trimmed = srfTrimmedPlane(0.25f, 0.75f, true);
  SrfEval e = srfAt(trimmed, 0.3, 0.6, 1);
  ASSERT_EQ(e.status, 0);
  EXPECT_DOUBLE_EQ(e.r[0], 0.3);
  EXPECT_DOUBLE_EQ(e.r[1], 0.6);
  struct Case {
    double u, v;
    int code, cls;
  } cases[] = {
      {0.3, 0.3, 0, 0},   {0.1, 0.5, -20, -1},    {0.25, 0.5, -10, 1},  {0.5, 0.5, -20, -1},  {0.45, 0.5, -10, 1},
      {0.7, 0.74, 0, 0},  {0.75002, 0.5, -10, 1}, {0.2, 0.2, -20, -1},  {0.26, 0.26, 0, 0},   {0.56, 0.56, 0, 0},
      {0.54, 0.56, 0, 0}, {0.5, 0.549, -20, -1},  {-0.3, 0.5, -20, -1}, {0.25, 0.25, -10, 1},
  };
  for (const Case& c : cases) {
    int code = 7, cls = 7;
    IN_OUT_ON_DBL_SHIM(trimmed.data(), c.u, c.v, &code);
    SgmClassifyUvOnSurface(trimmed.data(), c.u, c.v, &cls);
    EXPECT_EQ(code, c.code) << c.u << "," << c.v;
    EXPECT_EQ(cls, c.cls) << c.u << "," << c.v;
  }
  // Every point of a fine grid away from the edges against the squares.
  for (int j = 0; j <= 40; ++j)
    for (int i = 0; i <= 40; ++i) {
      const double u = 0.0125 + i * 0.024, v = 0.0125 + j * 0.024;
      const auto inSquare = [u, v](double a, double b) { return u > a && u < b && v > a && v < b; };
      const int want = inSquare(0.25, 0.75) && !inSquare(0.45, 0.55) ? 0 : -20;
      int code = 7;
      IN_OUT_ON_DBL_SHIM(trimmed.data(), u, v, &code);
      EXPECT_EQ(code, want) << u << "," << v;
    }
  double uo = 0, vo = 0, t = 0;
  int loop = 0, seg = 0;
  CLOSEST_POINT_TO_BOUNDARY_SHIM(trimmed.data(), 0.1, 0.4, &uo, &vo, &t, &loop, &seg);
  EXPECT_NEAR(uo, 0.25, 1e-9);
  EXPECT_NEAR(vo, 0.4, 1e-9);
  EXPECT_EQ(loop, 1);
  EXPECT_EQ(seg, 4);
  CLOSEST_POINT_TO_BOUNDARY_SHIM(trimmed.data(), 0.5, 0.52, &uo, &vo, &t, &loop, &seg);
  EXPECT_NEAR(uo, 0.5, 1e-9);
  EXPECT_NEAR(vo, 0.55, 1e-7);
  EXPECT_EQ(loop, 2);
  // Orientation code 1 exchanges the parameters of the query and answer.
  trimmed.w[4] = 1;
  CLOSEST_POINT_TO_BOUNDARY_SHIM(trimmed.data(), 0.4, 0.1, &uo, &vo, &t, &loop, &seg);
  EXPECT_NEAR(uo, 0.4, 1e-9);
  EXPECT_NEAR(vo, 0.25, 1e-9);
  // Without trimming data: the nearest side of the unit square.
  const SrfBlob plane(SGM_SURFACE_FORM_PLANE);
  int code = 7;
  IN_OUT_ON_DBL_SHIM(plane.data(), 0.5, 0.5, &code);
  EXPECT_EQ(code, 1);
  struct Side {
    double u, v, uo, vo, t;
    int seg;
  } sides[] = {{0.9, 0.3, 1.0, 0.3, 0.3, 3},
               {0.3, 0.9, 0.3, 1.0, 0.3, 2},
               {0.5, 0.5, 0.0, 0.5, 0.5, 1},
               {0.4, -0.2, 0.4, 0.0, 0.4, 4},
               {-0.1, 0.05, 0.0, 0.05, 0.05, 1}};
  for (const Side& c : sides) {
    CLOSEST_POINT_TO_BOUNDARY_SHIM(plane.data(), c.u, c.v, &uo, &vo, &t, &loop, &seg);
    EXPECT_EQ(uo, c.uo) << c.u << "," << c.v;
    EXPECT_EQ(vo, c.vo) << c.u << "," << c.v;
    EXPECT_EQ(t, c.t) << c.u << "," << c.v;
    EXPECT_EQ(loop, 1);
    EXPECT_EQ(seg, c.seg) << c.u << "," << c.v;
  }
}

TEST(SgmSurface, ScanLineCrossingsThroughVerticesAndHoles) {
  // A diamond with vertices on the lines u = 0.5 and v = 0.5 around a
  // square hole, counter-clockwise outside and clockwise inside.
  std::vector<int32_t> data = {2, 0, srfWord(0), srfWord(1), srfWord(0), srfWord(1)};
  const auto loop = [&data](std::initializer_list<std::pair<float, float>> pts) {
    const std::vector<std::pair<float, float>> p(pts);
    data.push_back(static_cast<int32_t>(p.size()));
    for (size_t s = 0; s < p.size(); ++s) {
      const auto a = p[s], b = p[(s + 1) % p.size()];
      const float du = b.first - a.first, dv = b.second - a.second;
      for (float f : {a.first, b.first, du, du, a.second, b.second, dv, dv, std::min(a.first, b.first),
                      std::max(a.first, b.first), std::min(a.second, b.second), std::max(a.second, b.second)})
        data.push_back(srfWord(f));
    }
  };
  loop({{0.5f, 0.1f}, {0.9f, 0.5f}, {0.5f, 0.9f}, {0.1f, 0.5f}});
  loop({{0.45f, 0.45f}, {0.45f, 0.55f}, {0.55f, 0.55f}, {0.55f, 0.45f}});
  for (int j = 0; j <= 20; ++j)
    for (int i = 0; i <= 20; ++i) {
      const double u = 0.0125 + i * 0.0485, v = j == 10 ? 0.5 : 0.0125 + j * 0.0485;
      const bool inDiamond = std::fabs(u - 0.5) + std::fabs(v - 0.5) < 0.4;
      const bool inHole = std::fabs(u - 0.5) < 0.05 && std::fabs(v - 0.5) < 0.05;
      const double edge = std::min(std::fabs(std::fabs(u - 0.5) + std::fabs(v - 0.5) - 0.4),
                                   std::fabs(std::max(std::fabs(u - 0.5), std::fabs(v - 0.5)) - 0.05));
      if (edge < 0.001) continue;
      int code = 7;
      TRIM_LOOP_CLASSIFY(data.data(), &u, &v, &code);
      EXPECT_EQ(code, inDiamond && !inHole ? 0 : -20) << u << "," << v;
    }
  // On a vertex, on an edge, and within the band of a crossing.
  const double on[3][2] = {{0.9, 0.5}, {0.7, 0.3}, {0.1 + 0.00001, 0.5}};
  for (const auto& p : on) {
    int code = 7;
    TRIM_LOOP_CLASSIFY(data.data(), &p[0], &p[1], &code);
    EXPECT_EQ(code, -10) << p[0] << "," << p[1];
  }
}

TEST(SgmSurface, TrimmedTestByForm) {
  struct Case {
    int32_t form;
    int trimmed;
  } cases[] = {{1002, 1}, {1010, 1}, {1030, 1}, {1034, 0}, {1035, 0}, {1013, 0}, {1032, 0}};
  for (const Case& c : cases) EXPECT_EQ(SgmBlobIsTrimmed(SrfBlob(c.form).data()), c.trimmed) << c.form;
}

TEST(SgmSurface, ClassificationOfUntrimmedSurfaces) {
  const SrfBlob plane(SGM_SURFACE_FORM_PLANE);
  struct Case {
    double u, v;
    int result;
  } cases[] = {{0.5, 0.5, 0},     {0.00005, 0.5, 1},  {1.0001, 0.5, 1},  {1.00005, 0.5, 1},
               {1.0002, 0.5, -1}, {0.5, -0.0002, -1}, {0.5, 0.99995, 1}, {0.0, 0.0, 1}};
  for (const Case& c : cases) {
    int r = 7;
    SgmClassifyUvOnSurface(plane.data(), c.u, c.v, &r);
    EXPECT_EQ(r, c.result) << c.u << "," << c.v;
  }
}

TEST(SgmSurface, ProjectionOntoPlaneCylinderAndSphere) {
  const float twoPi = static_cast<float>(2 * kSrfTestPi), halfPi = static_cast<float>(kSrfTestPi / 2);
  const SrfBlob plane(SGM_SURFACE_FORM_PLANE, 0, 2, 0, 1);
  const SrfBlob cyl = SrfBlob(SGM_SURFACE_FORM_CYLINDER, 0, static_cast<float>(kSrfTestPi), 0, 2).reals({1});
  SrfBlob sphere = SrfBlob(SGM_SURFACE_FORM_SPHERE, 0, twoPi, -halfPi, halfPi).reals({2});
  sphere.w[22] = 1;
  struct Case {
    const char* what;
    const SrfBlob* blob;
    double point[3];
    double near[3];
    double u, v;
  } cases[] = {
      {"on the plane", &plane, {1.5, 0.25, 0}, {1.5, 0.25, 0}, 0.75, 0.25},
      {"above the plane", &plane, {0.5, 0.5, 3}, {0.5, 0.5, 0}, 0.25, 0.5},
      {"beyond the plane's corner", &plane, {3, -1, 1}, {2, 0, 0}, 1, 0},
      {"outside the cylinder", &cyl, {0, 3, 1}, {0, 1, 1}, 0.5, 0.5},
      {"inside the cylinder",
       &cyl,
       {0.5, 0.1, 0.5},
       {std::cos(std::atan2(0.1, 0.5)), std::sin(std::atan2(0.1, 0.5)), 0.5},
       std::atan2(0.1, 0.5) / kSrfTestPi,
       0.25},
      {"below the half cylinder", &cyl, {0.3, -2, 3}, {1, 0, 2}, 0, 1},
      {"off the sphere",
       &sphere,
       {0, -4, 4 * std::tan(0.3)},
       {0, -2 * std::cos(0.3), 2 * std::sin(0.3)},
       0.75,
       0.5 + 0.3 / kSrfTestPi},
      {"on the sphere across the seam",
       &sphere,
       {2 * std::cos(-0.05), 2 * std::sin(-0.05), 0},
       {2 * std::cos(-0.05), 2 * std::sin(-0.05), 0},
       1 - 0.05 / (2 * kSrfTestPi),
       0.5},
  };
  for (const Case& c : cases) {
    for (int withRecord = 0; withRecord < 2; ++withRecord) {
      double u = -1, v = -1, r[12] = {};
      MemWordIndex handle = 0;
      if (withRecord) {
        int st = -7;
        SgmGenSrfPrp(c.blob->data(), &handle, &st);
        ASSERT_EQ(st, 0) << c.what;
        SgmPointProjectToSurface(c.point, c.blob->data(), handle, &u, &v, r);
        MEM_FREE_REAL(&handle);
      } else {
        EXPECT_EQ(MDPTSF_KERNEL_E10_SHIM(c.point, c.blob->data(), &u, &v, r), 0);
      }
      srfExpectVec(r, c.near, 2e-6, c.what, 0);
      EXPECT_NEAR(u, c.u, 1e-6) << c.what;
      EXPECT_NEAR(v, c.v, 1e-6) << c.what;
      // The evaluation there, with the normal in its own length or made
      // unit (an answer that is not a converged foot point).
      const SrfEval e = srfAt(*c.blob, u, v, 1);
      for (int k : {0, 1, 2, 6, 7, 8, 9, 10, 11}) EXPECT_NEAR(r[k], e.r[k], 1e-12) << c.what << " " << k;
      const double len = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
      const double full = std::sqrt(e.r[3] * e.r[3] + e.r[4] * e.r[4] + e.r[5] * e.r[5]);
      EXPECT_TRUE(std::fabs(len - full) < 1e-9 || std::fabs(len - 1.0) < 1e-9) << c.what;
      for (int k = 3; k < 6; ++k) EXPECT_NEAR(r[k] / len, e.r[k] / full, 1e-9) << c.what << " " << k;
    }
  }
  // A point beyond the half cylinder's edge ends on the edge with a unit
  // normal, as does any point too far from the surface to count as
  // converged; a converged foot point keeps the normal's length.
  const double below[3] = {0.3, -2, 3};
  double u = -1, v = -1, r[12];
  MDPTSF_KERNEL_E10(below, cyl.data(), &u, &v, r);
  EXPECT_NEAR(std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]), 1.0, 1e-12);
  const double outside[3] = {0, 1.00005, 1};
  u = v = -1;
  MDPTSF_KERNEL_E10(outside, cyl.data(), &u, &v, r);
  EXPECT_NEAR(std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]), 2 * kSrfTestPi, 1e-5);
  // A point on the surface at the start parameters comes back at once.
  const double onPlane[3] = {0.3, 0.4, 0};
  u = 0.15, v = 0.4;
  MDPTSF_KERNEL_E10(onPlane, plane.data(), &u, &v, r);
  EXPECT_EQ(u, 0.15);
  EXPECT_EQ(v, 0.4);
  // A start near the seam of a closed surface is moved to the seam's side
  // towards the point: 0.95 goes over to the point just past the seam.
  const double past[3] = {2 * std::cos(0.1), 2 * std::sin(0.1), 0};
  u = 0.95, v = 0.5;
  MDPTSF_KERNEL_E10(past, sphere.data(), &u, &v, r);
  EXPECT_NEAR(u, 0.1 / (2 * kSrfTestPi), 1e-6);
  EXPECT_NEAR(r[1], past[1], 2e-6);
  // A start inside the domain is used as given.
  const double above[3] = {0.5, 0.5, 2.5};
  u = 0.5, v = 0.5;
  MDPTSF_KERNEL_E10(above, plane.data(), &u, &v, r);
  EXPECT_NEAR(r[2], 0.0, 1e-12);
  EXPECT_NEAR(u, 0.25, 1e-9);
}

TEST(SgmSurface, PropertyRecordGrid) {
  const SrfBlob plane(SGM_SURFACE_FORM_PLANE);
  MemWordIndex handle = 0;
  int st = -7;
  SgmGenSrfPrp(plane.data(), &handle, &st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(handle, 0);
  const int32_t* rec = MemElementAddress(handle);
  float f;
  EXPECT_EQ(rec[0], 0);
  ASSERT_EQ(rec[3], 11);
  ASSERT_EQ(rec[4], 11);
  std::memcpy(&f, rec + 5, 4);
  EXPECT_FLOAT_EQ(f, 0.01f);
  std::memcpy(&f, rec + 15, 4);
  EXPECT_FLOAT_EQ(f, 0.99f);
  // Grid point (u index 1, v index 2): P = (0.1, 0.2, 0), dP/du = (1, 0, 0).
  const int32_t* g = rec + 5 + 22 + 9 * (2 * 11 + 1);
  std::memcpy(&f, g + 1, 4);
  EXPECT_FLOAT_EQ(f, 0.2f);
  std::memcpy(&f, g + 3, 4);
  EXPECT_FLOAT_EQ(f, 1.0f);
  EXPECT_EQ(rec[5 + 22 + 9 * 121], 4);
  MEM_FREE_REAL(&handle);
  // A cone whose apex edge (v = 0) collapses: the first v moves to half the
  // second.
  const SrfBlob cone = SrfBlob(SGM_SURFACE_FORM_CONE, 0, static_cast<float>(2 * kSrfTestPi), 0, 1).reals({1});
  SgmGenSrfPrp(cone.data(), &handle, &st);
  ASSERT_EQ(st, 0);
  rec = MemElementAddress(handle);
  EXPECT_EQ(rec[0], 2);
  EXPECT_EQ(rec[1], 1);
  EXPECT_EQ(rec[2], 0);
  std::memcpy(&f, rec + 5 + 11, 4);
  EXPECT_FLOAT_EQ(f, 0.05f);
  MEM_FREE_REAL(&handle);
  // A trimmed surface holds its loops' boxes and its boundary vertices.
  const SrfBlob trimmed = srfTrimmedPlane(0.25f, 0.75f, true);
  SgmGenSrfPrp(trimmed.data(), &handle, &st);
  ASSERT_EQ(st, 0);
  rec = MemElementAddress(handle);
  const int32_t* boxes = rec + 5 + 22 + 9 * 121;
  const float want[8] = {0.25f, 0.75f, 0.25f, 0.75f, 0.45f, 0.55f, 0.45f, 0.55f};
  for (int k = 0; k < 8; ++k) {
    std::memcpy(&f, boxes + k, 4);
    EXPECT_FLOAT_EQ(f, want[k]) << k;
  }
  EXPECT_EQ(boxes[8], 8);
  MEM_FREE_REAL(&handle);
  // A surface that cannot be evaluated gives status 1 and no record.
  SrfBlob bad(SGM_SURFACE_FORM_PLANE);
  bad.w[4] = 9;
  SgmGenSrfPrp(bad.data(), &handle, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(handle, 0);
}

// The property record's parameter lists from the toolkit's break
// parameters (a stand-in giving fixed lists), worked by hand: breaks and the
// surface's sample parameters (0 and 1 for analytic forms), every distinct
// value kept, the collapsing direction's short list made 11 equal steps, the
// ends moved off 0 and 1.
std::vector<float> srfTestBreaks;
int srfTestBreaksNu = 0;
int srfTestBreaksStatus = 0;
float srfTestSplitTol = 0.0f;

TEST(SgmSurface, PropertyRecordListsFromBreaks) {
  const SgmSurfacePropertyHooks saved = SgmGetSurfacePropertyHooks();
  SgmSurfacePropertyHooks hooks = saved;
  hooks.surfaceSplitUv = [](const int32_t*, const float* tol, const int* room, int* nu, int* nv, float* list,
                            int* status) {
    srfTestSplitTol = *tol;
    *status = srfTestBreaksStatus;
    const int n = std::min(static_cast<int>(srfTestBreaks.size()), *room);
    for (int k = 0; k < n; ++k) list[k] = srfTestBreaks[static_cast<size_t>(k)];
    *nu = srfTestBreaksNu, *nv = n - srfTestBreaksNu;
  };
  SgmSetSurfacePropertyHooks(hooks);
  const auto lists = [](const SrfBlob& blob, std::vector<float>* u, std::vector<float>* v, int32_t head[3]) {
    MemWordIndex handle = 0;
    int st = -7;
    SgmGenSrfPrp(blob.data(), &handle, &st);
    ASSERT_EQ(st, 0);
    const int32_t* rec = MemElementAddress(handle);
    head[0] = rec[0], head[1] = rec[1], head[2] = rec[2];
    u->assign(rec[3], 0.0f), v->assign(rec[4], 0.0f);
    std::memcpy(u->data(), rec + 5, 4 * u->size());
    std::memcpy(v->data(), rec + 5 + rec[3], 4 * v->size());
    MEM_FREE_REAL(&handle);
  };
  struct Case {
    const char* what;
    SrfBlob blob;
    std::vector<float> breaks;
    int nu;
    int status;
    std::vector<float> u, v;
    int direction;
  };
  const SrfBlob cone = SrfBlob(SGM_SURFACE_FORM_CONE, 0, static_cast<float>(2 * kSrfTestPi), 0, 1).reals({1});
  std::vector<float> eleven = {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.99f};
  const Case cases[] = {
      {"plane, few breaks",
       SrfBlob(SGM_SURFACE_FORM_PLANE),
       {0, 0.5f, 1, 0, 1},
       3,
       0,
       {0.01f, 0.5f, 0.99f},
       {0.01f, 0.99f},
       0},
      {"plane, ends near 0 and 1",
       SrfBlob(SGM_SURFACE_FORM_PLANE),
       {0, 0.01f, 0.995f, 1, 0, 0.9f, 1},
       4,
       0,
       {0.005f, 0.01f, 0.995f, 0.9975f},
       {0.01f, 0.9f, 0.99f},
       0},
      {"plane, breaks 0.0005 apart both kept",
       SrfBlob(SGM_SURFACE_FORM_PLANE),
       {0, 0.3f, 0.3005f, 1, 0, 1},
       4,
       0,
       {0.01f, 0.3f, 0.3005f, 0.99f},
       {0.01f, 0.99f},
       0},
      {"cone, apex edge v = 0", cone, {0, 1, 0, 1}, 2, 0, {0.01f, 0.99f}, eleven, 2},
      {"failed split",
       SrfBlob(SGM_SURFACE_FORM_PLANE),
       {0, 1, 0, 1},
       2,
       5,
       {0.01f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.99f},
       {0.01f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.99f},
       0},
  };
  for (const Case& c : cases) {
    srfTestBreaks = c.breaks, srfTestBreaksNu = c.nu, srfTestBreaksStatus = c.status;
    std::vector<float> u, v;
    int32_t head[3];
    lists(c.blob, &u, &v, head);
    EXPECT_EQ(head[0], c.direction) << c.what;
    ASSERT_EQ(u.size(), c.u.size()) << c.what;
    ASSERT_EQ(v.size(), c.v.size()) << c.what;
    for (size_t k = 0; k < u.size(); ++k) EXPECT_NEAR(u[k], c.u[k], 1e-6) << c.what << " u " << k;
    for (size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], c.v[k], 1e-6) << c.what << " v " << k;
  }
  // The split tolerance: 5 g + 0.01 sqrt(area), a unit plane (area 1) with
  // the default tolerance 0.005.
  srfTestBreaks = {0, 1, 0, 1}, srfTestBreaksNu = 2, srfTestBreaksStatus = 0;
  std::vector<float> u, v;
  int32_t head[3];
  lists(SrfBlob(SGM_SURFACE_FORM_PLANE), &u, &v, head);
  EXPECT_NEAR(srfTestSplitTol, 5 * 0.005 + 0.01, 1e-6);
  // The grid of the record with few breaks: (u, v) = (0.5, 0.99) on the
  // plane 2 x 1 is the point (1, 0.99, 0).
  srfTestBreaks = {0, 0.5f, 1, 0, 1}, srfTestBreaksNu = 3;
  MemWordIndex handle = 0;
  int st = -7;
  SgmGenSrfPrp(SrfBlob(SGM_SURFACE_FORM_PLANE, 0, 2, 0, 1).data(), &handle, &st);
  ASSERT_EQ(st, 0);
  const int32_t* rec = MemElementAddress(handle);
  float p[3];
  std::memcpy(p, rec + 5 + 5 + 9 * (1 * 3 + 1), sizeof p);
  EXPECT_FLOAT_EQ(p[0], 1.0f);
  EXPECT_FLOAT_EQ(p[1], 0.99f);
  EXPECT_EQ(rec[5 + 5 + 9 * 6], 4);
  MEM_FREE_REAL(&handle);
  SgmSetSurfacePropertyHooks(saved);
}

TEST(SgmSurface, SampledBoxes) {
  float box[6];
  SgmBoxsrf2(SrfBlob(SGM_SURFACE_FORM_PLANE).data(), 5, 5, box);
  const float square[6] = {-0.05f, -0.05f, -0.005f, 1.05f, 1.05f, 0.005f};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(box[k], square[k]) << k;
  const float twoPi = static_cast<float>(2 * kSrfTestPi), halfPi = static_cast<float>(kSrfTestPi / 2);
  const int n = 21;
  SGM_BOXSRF2(SrfBlob(SGM_SURFACE_FORM_SPHERE, 0, twoPi, -halfPi, halfPi).reals({1}).data(), &n, &n, box);
  const float sphere[6] = {-1.1f, -1.1f, -1.1f, 1.1f, 1.1f, 1.1f};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], sphere[k], 1e-5) << k;
  // A trimmed surface samples only its outer loop: grid points outside land
  // on the loop.
  SgmBoxsrf2(srfTrimmedPlane(0.25f, 0.75f, false).data(), 21, 21, box);
  const float trimmedBox[6] = {0.225f, 0.225f, -0.005f, 0.775f, 0.775f, 0.005f};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], trimmedBox[k], 1e-6) << k;
  SrfBlob bad(SGM_SURFACE_FORM_PLANE);
  bad.w[4] = 9;
  SgmBoxsrf2(bad.data(), 3, 3, box);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(box[k], 0.0f);
}

}  // namespace
