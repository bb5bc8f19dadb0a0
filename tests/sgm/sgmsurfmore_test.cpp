// Surface forms reached past the dispatcher's own switch: the surface on a
// surface with its Coons parameter map (1008, 1037), the surface in
// cylindrical coordinates (1019) and the faces held by the solid modeller
// (1010), each against closed forms at a grid of parameters.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmore.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadface.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmps.h"
#include "sgmtestblobs.h"
#include "sgmtestkernel.h"

namespace {

using sgmtest::surfaceBlob;
using sgmtest::word;
using V3 = std::array<double, 3>;
using PointFn = std::function<V3(double, double)>;

// Point and derivatives of a closed-form surface: fourth-order central
// differences of the exact point (steps h in u and v).
struct Reference {
  // These follow the order of the record's vectors, except that the record holds the normal
  // between p and pu; expectRecord forms that normal from pu and pv.
  V3 p, pu, pv, puu, pvv, puv;
};

// The stencils sample f up to 2h beyond (u, v), so f must also be defined a little outside [0, 1]:
// at u = 0 with the default step it is called at u = -0.002. The truncation error goes with h^4,
// about 1e-12, while rounding in the second derivatives is divided by h^2 = 1e-6, so h cannot
// simply be made smaller.
Reference referenceOf(const PointFn& f, double u, double v, double h = 1e-3) {
  Reference r;
  r.p = f(u, v);
  auto at = [&](double du, double dv) { return f(u + du, v + dv); };
  for (int c = 0; c < 3; ++c) {
    auto d1 = [&](double a, double b) {  // derivative along (a, b)
      return (-at(2 * h * a, 2 * h * b)[c] + 8 * at(h * a, h * b)[c] - 8 * at(-h * a, -h * b)[c] +
              at(-2 * h * a, -2 * h * b)[c]) /
             (12 * h);
    };
    // The direction (a, b) is not normalised: d2(1, 1) is puu + 2 puv + pvv and d2(1, -1) is puu -
    // 2 puv + pvv, so their difference is 4 puv.
    auto d2 = [&](double a, double b) {
      return (-at(2 * h * a, 2 * h * b)[c] + 16 * at(h * a, h * b)[c] - 30 * r.p[c] + 16 * at(-h * a, -h * b)[c] -
              at(-2 * h * a, -2 * h * b)[c]) /
             (12 * h * h);
    };
    r.pu[c] = d1(1, 0), r.pv[c] = d1(0, 1);
    r.puu[c] = d2(1, 0), r.pvv[c] = d2(0, 1);
    // Mixed: a quarter of the difference of the second derivatives along the
    // two diagonals.
    r.puv[c] = (d2(1, 1) - d2(1, -1)) / 4.0;
  }
  return r;
}

// The tolerance scales with the largest component of want but never falls below tol itself. For
// want (0, 0, 4) and tol 1e-6 each component, the zeros included, may be off by 4e-6.
void expectNear3(const double* got, const V3& want, double tol, const char* what, double u, double v) {
  double scale = 1.0;
  for (double w : want) scale = std::max(scale, std::fabs(w));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tol * scale) << what << " at (" << u << ", " << v << ")";
}

// The dispatcher's record at order 3 against the reference: the point to
// pointTol, derivatives to derivTol (relative), the normal as Pu x Pv.
void expectRecord(const int32_t* blob, const PointFn& f, double u, double v, double pointTol, double derivTol) {
  // Seven vectors of three doubles: P at 0, N at 3, Pu at 6, Pv at 9, Puu at 12, Pvv at 15 and Puv
  // at 18. The status starts at -1 so that an evaluator that leaves it unwritten fails the check
  // for 0.
  double r[21] = {};
  int st = -1;
  SrfevlDbl(blob, u, v, 3, r, &st);
  // A fatal failure returns from this helper only; the calling test goes on with its next
  // parameter pair.
  ASSERT_EQ(st, 0) << "at (" << u << ", " << v << ")";
  const Reference ref = referenceOf(f, u, v);
  expectNear3(r, ref.p, pointTol, "P", u, v);
  expectNear3(r + 6, ref.pu, derivTol, "Pu", u, v);
  expectNear3(r + 9, ref.pv, derivTol, "Pv", u, v);
  expectNear3(r + 12, ref.puu, derivTol, "Puu", u, v);
  expectNear3(r + 15, ref.pvv, derivTol, "Pvv", u, v);
  expectNear3(r + 18, ref.puv, derivTol, "Puv", u, v);
  // The cross product is left at its own length, so the record's normal is checked for magnitude
  // as well as direction.
  const V3 n = {ref.pu[1] * ref.pv[2] - ref.pu[2] * ref.pv[1], ref.pu[2] * ref.pv[0] - ref.pu[0] * ref.pv[2],
                ref.pu[0] * ref.pv[1] - ref.pu[1] * ref.pv[0]};
  expectNear3(r + 3, n, derivTol, "N", u, v);
  // Order 0 gives the same point and nothing else.
  double p0[21] = {};
  // The status still holds 0 from the first call here, and p0 starts as zeros, so a non-zero slot
  // from 3 on can only have been written by this order-0 call.
  SrfevlDbl(blob, u, v, 0, p0, &st);
  EXPECT_EQ(st, 0);
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(p0[k], r[k]);
  for (int k = 3; k < 21; ++k) EXPECT_EQ(p0[k], 0.0);
}

// A bicubic power patch (form 1003, kind 3, one knot rectangle [0, 1]^2)
// from per-coordinate coefficients c[a][b] of u^a v^b.
using Poly = std::array<std::array<double, 4>, 4>;
// The seven leading words are followed by one block of 16 floats for each coordinate, in the order
// of coords.
std::vector<int32_t> powerPatch(const std::array<Poly, 3>& coords) {
  std::vector<int32_t> d = {3, 2, 2, word(0), word(1), word(0), word(1)};
  for (int c = 0; c < 3; ++c) {
    std::array<float, 16> block{};
    // Each block runs from the highest powers down: u^3 v^3 is at index 0 and the constant at 15.
    // The u v coefficient, a = b = 1, lands at 4 * 2 + 2 = 10.
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) block[4 * (3 - b) + (3 - a)] = static_cast<float>(coords[c][a][b]);
    for (float x : block) d.push_back(word(x));
  }
  return d;
}

// The coefficients pass through float because the blob stores them so. With 0.3 kept as a double
// the two sides would differ by about 1e-8, far above the 1e-12 allowed for the point.
double poly(const Poly& p, double u, double v) {
  double s = 0;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) s += static_cast<float>(p[a][b]) * std::pow(u, a) * std::pow(v, b);
  return s;
}

TEST(SgmSurfaceMoreForms, CylindricalCoordinatesFollowTheirPatch) {
  // rho = 2 + 0.5 v + 0.3 u v, theta = 1.5 u + 0.2 v^2, z = 3 v + 0.1 u^2.
  Poly rho{}, th{}, z{};
  rho[0][0] = 2, rho[0][1] = 0.5, rho[1][1] = 0.3;
  th[1][0] = 1.5, th[0][2] = 0.2;
  z[0][1] = 3, z[2][0] = 0.1;
  // The patch's three coordinates are read as rho, theta and z instead of x, y and z.
  const std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_CYLINDRICAL, 1, 1, powerPatch({rho, th, z}));
  const PointFn f = [&](double u, double v) {
    const double r = poly(rho, u, v), a = poly(th, u, v);
    return V3{r * std::cos(a), r * std::sin(a), poly(z, u, v)};
  };
  for (double u : {0.1, 0.35, 0.6, 0.9}) {
    for (double v : {0.05, 0.4, 0.75}) expectRecord(blob.data(), f, u, v, 1e-12, 1e-8);
  }
}

TEST(SgmSurfaceMoreForms, CylindricalCoordinatesOnTheAxisAreDegenerate) {
  // rho = 0 everywhere: the normal cannot be formed.
  Poly rho{}, th{}, z{};
  th[1][0] = 1.0, z[0][1] = 1.0;
  const std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_CYLINDRICAL, 1, 1, powerPatch({rho, th, z}));
  double r[21] = {};
  int st = 0;
  SrfevlDbl(blob.data(), 0.5, 0.5, 2, r, &st);
  // With rho zero, x and y vanish for every (u, v), so Pu is zero and Pu x Pv has no direction.
  // Status 2 reports this, yet the point is still delivered: z = v = 0.5.
  EXPECT_EQ(st, 2);
  EXPECT_DOUBLE_EQ(r[2], 0.5);
}

// A Hermite boundary curve of one segment in parameter space: f(x) =
// (u(x), v(x)) cubic, from values and slopes at 0 and 1.
void boundary(std::vector<int32_t>& d, const std::function<std::array<double, 2>(double)>& f) {
  // The slopes are central differences, so f is also called at -h and 1 + h and must accept
  // arguments just outside [0, 1].
  const double h = 1e-6;
  auto slope = [&](double x, int c) { return (f(x + h)[c] - f(x - h)[c]) / (2 * h); };
  d.push_back(1);
  d.push_back(word(0)), d.push_back(word(1));
  // Each coordinate gives value at 0, value at 1, slope at 0, slope at 1, which fix a cubic
  // completely. For the side coonsMap(0, x) the first coordinate 0.2 + 0.0625 x^3 gives 0.2,
  // 0.2625, 0 and 0.1875.
  for (int c = 0; c < 2; ++c)
    for (double x : {f(0)[c], f(1)[c], slope(0, c), slope(1, c)}) d.push_back(word(static_cast<float>(x)));
}

// The map (s, t) = M(u, v): univariate cubics plus a u v term, which the
// Coons blend of its four sides reproduces exactly.
std::array<double, 2> coonsMap(double u, double v) {
  // Each side of this map is a cubic in the running parameter, so one Hermite segment per side
  // holds it up to float rounding. A term such as u^2 v^2 would break the closed form, because the
  // blend of the sides could not reproduce it.
  return {0.2 + 0.5 * u + 0.125 * u * u + 0.0625 * v * v * v + 0.125 * u * v,
          0.125 + 0.5 * v + 0.125 * u * u * u - 0.0625 * v * v + 0.0625 * u * v};
}

// Form-1008 data over a base surface blob.
std::vector<int32_t> onSurface(const std::vector<int32_t>& base) {
  // Word 0 is a placeholder until the length is known. The sides follow in the order u = 0, v = 1,
  // u = 1, v = 0, and the corners in the order (0, 0), (0, 1), (1, 1), (1, 0); both orders are
  // part of the layout.
  std::vector<int32_t> d = {0};
  boundary(d, [](double x) { return coonsMap(0, x); });
  boundary(d, [](double x) { return coonsMap(x, 1); });
  boundary(d, [](double x) { return coonsMap(1, x); });
  boundary(d, [](double x) { return coonsMap(x, 0); });
  for (auto k : {coonsMap(0, 0), coonsMap(0, 1), coonsMap(1, 1), coonsMap(1, 0)})
    d.push_back(word(static_cast<float>(k[0]))), d.push_back(word(static_cast<float>(k[1])));
  // The base blob's index, which must be taken after the corners and before the base is appended.
  // Each side takes 11 words, so it is 1 + 4 * 11 + 8 = 53.
  d[0] = static_cast<int32_t>(d.size());
  d.insert(d.end(), base.begin(), base.end());
  return d;
}

TEST(SgmSurfaceMoreForms, CoonsMapReproducesItsBlendAndCorners) {
  const std::vector<int32_t> d = onSurface(surfaceBlob(SGM_SURFACE_FORM_PLANE));
  for (double u : {0.0, 0.3, 0.8, 1.0})
    for (double v : {0.0, 0.45, 1.0}) {
      double out[12] = {};
      int st = -1;
      const int n = 2;
      COONS_UV_MAP_EVAL_DBL(d.data(), &u, &v, &n, out, &st);
      EXPECT_EQ(st, 0);
      const auto m = coonsMap(u, v);
      EXPECT_NEAR(out[0], m[0], 1e-6);
      EXPECT_NEAR(out[1], m[1], 1e-6);
      // M_u, M_v, M_uv, M_uu, M_vv of the closed form.
      EXPECT_NEAR(out[4], 0.5 + 0.25 * u + 0.125 * v, 1e-6);
      EXPECT_NEAR(out[5], 0.375 * u * u + 0.0625 * v, 1e-6);
      EXPECT_NEAR(out[6], 0.1875 * v * v + 0.125 * u, 1e-6);
      EXPECT_NEAR(out[7], 0.5 - 0.125 * v + 0.0625 * u, 1e-6);
      // The mixed derivative sits in slots 2 and 3, directly after the point and ahead of the
      // first derivatives; the pure second derivatives come last.
      EXPECT_NEAR(out[2], 0.125, 1e-6);
      EXPECT_NEAR(out[3], 0.0625, 1e-6);
      // Second derivatives get a wider tolerance because the second derivatives of the Hermite
      // value weights reach 6 at the segment ends and enlarge the float rounding of the stored
      // sides.
      EXPECT_NEAR(out[8], 0.25, 1e-5);
      EXPECT_NEAR(out[9], 0.75 * u, 1e-5);
      EXPECT_NEAR(out[10], 0.375 * v, 1e-5);
      EXPECT_NEAR(out[11], -0.125, 1e-5);
    }
}

TEST(SgmSurfaceMoreForms, SurfaceOnASphereComposesTheMap) {
  // Base: a sphere of radius 2 over [0, 2 pi] x [-pi/2, pi/2].
  std::vector<int32_t> sphere = surfaceBlob(SGM_SURFACE_FORM_SPHERE, 1, 1, {word(2.0f)});
  // The limits are kept as floats and reused in the closed form below, so both sides work from the
  // same rounded range as the blob.
  const float a1 = static_cast<float>(2 * M_PI), b0 = static_cast<float>(-M_PI / 2), b1 = static_cast<float>(M_PI / 2);
  sphere[19] = word(a1), sphere[20] = word(b0), sphere[21] = word(b1);
  // Both forms take the same data and must give the same surface.
  for (int32_t form : {SGM_SURFACE_FORM_MAPPED, SGM_SURFACE_FORM_OVER_PARAMETRISED}) {
    const std::vector<int32_t> blob = surfaceBlob(form, 1, 1, onSurface(sphere));
    const PointFn f = [&](double u, double v) {
      const auto m = coonsMap(u, v);
      // The map yields parameters of the base on a 0 to 1 scale, which are then stretched over the
      // base's angle ranges: m[1] = 0.5 gives the equator, T = 0.
      const double S = a1 * m[0], T = b0 + m[1] * (static_cast<double>(b1) - b0);
      return V3{2 * std::cos(T) * std::cos(S), 2 * std::cos(T) * std::sin(S), 2 * std::sin(T)};
    };
    for (double u : {0.05, 0.3, 0.55, 0.9}) {
      for (double v : {0.1, 0.5, 0.85}) expectRecord(blob.data(), f, u, v, 2e-6, 1e-5);
    }
  }
}

TEST(SgmSurfaceMoreForms, SurfaceOnAClosedBaseWrapsBeyondItsTolerance) {
  // Constant maps s = 1.00004 and s = 1.00006 (all sides and corners alike)
  // over a sphere closed in its first parameter.
  auto constantMap = [](double s) {
    // With equal sides, zero slopes and equal corners the blend collapses to the constant, so
    // every (u, v) maps to (s, 0.5).
    std::vector<int32_t> d = {0};
    for (int side = 0; side < 4; ++side) boundary(d, [s](double) { return std::array<double, 2>{s, 0.5}; });
    for (int k = 0; k < 4; ++k) d.push_back(word(static_cast<float>(s))), d.push_back(word(0.5f));
    return d;
  };
  std::vector<int32_t> sphere = surfaceBlob(SGM_SURFACE_FORM_SPHERE, 1, 1, {word(1.0f)});
  sphere[19] = word(static_cast<float>(2 * M_PI));
  sphere[22] = 1;
  for (const auto& [s, want] : {std::pair{1.00004, 1.00004}, std::pair{1.00006, 0.00006}}) {
    std::vector<int32_t> d = constantMap(s);
    d[0] = static_cast<int32_t>(d.size());
    d.insert(d.end(), sphere.begin(), sphere.end());
    const std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_MAPPED, 1, 1, d);
    double r[21] = {};
    int st = -1;
    SrfevlDbl(blob.data(), 0.5, 0.5, 0, r, &st);
    ASSERT_EQ(st, 0);
    const double angle = static_cast<float>(2 * M_PI) * want;
    // The second parameter 0.5 is the latitude in radians.
    EXPECT_NEAR(r[0], std::cos(0.5) * std::cos(angle), 1e-6) << s;
    EXPECT_NEAR(r[1], std::cos(0.5) * std::sin(angle), 1e-6) << s;
  }
}

TEST(SgmSurfaceMoreForms, FormsWithoutAnEvaluatorFail) {
  for (int32_t form : {SGM_SURFACE_FORM_MDC_SCULPTURED, 1043, 1050}) {
    const std::vector<int32_t> blob = surfaceBlob(form, 1, 1, {0, 0, 0});
    double r[21];
    // The filler value shows that a failed call leaves the start of the record alone, and the
    // status starts at 0 so that the failure has to be written.
    std::fill(r, r + 21, 7.0);
    int st = 0;
    SrfevlDbl(blob.data(), 0.5, 0.5, 1, r, &st);
    EXPECT_EQ(st, 1) << form;
    EXPECT_EQ(r[0], 7.0) << form;
  }
  // A modeller face whose evaluator is missing or whose tag is dead.
  std::vector<int32_t> face = surfaceBlob(SGM_SURFACE_FORM_CAD_FACE, 1, 1, {987654, 0, 0});
  double r[21] = {};
  int st = 0;
  SrfevlDbl(face.data(), 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

// A line curve blob from a to b.
std::vector<int32_t> line(V3 a, V3 b) {
  const float fa[3] = {float(a[0]), float(a[1]), float(a[2])}, fb[3] = {float(b[0]), float(b[1]), float(b[2])};
  return sgmtest::lineBlob(fa, fb);
}

V3 lerp(V3 a, V3 b, double t) { return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])}; }

TEST(SgmSurfaceMoreForms, FilletTurnsTheRadiusAboutItsAxis) {
  // A(t) = (0, 0, 4t), B(t) = (1 + t, 0, 4t), D(t) = (0, 0.5t, 1).
  const V3 a0{0, 0, 0}, a1{0, 0, 4}, b0{1, 0, 0}, b1{2, 0, 4}, d0{0, 0, 1}, d1{0, 0.5, 1};
  // The three curve blobs stand back to back in the order axis A, radius end B, direction D.
  std::vector<int32_t> data = line(a0, a1);
  for (const auto& c : {line(b0, b1), line(d0, d1)}) data.insert(data.end(), c.begin(), c.end());
  const std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_FILLET, 1, 1, data);
  const PointFn f = [&](double S, double T) {
    const V3 A = lerp(a0, a1, T), B = lerp(b0, b1, T), D = lerp(d0, d1, T);
    const V3 R = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    // X is D x R, with D not normalised. At T = 0, R = (1, 0, 0) and X = (0, 1, 0), a unit circle;
    // at T = 1, R = (2, 0, 0) and X = (0, 2, -1), which is longer than R, so the section there is
    // an ellipse. S is the turning angle in radians.
    const V3 X = {D[1] * R[2] - D[2] * R[1], D[2] * R[0] - D[0] * R[2], D[0] * R[1] - D[1] * R[0]};
    V3 p;
    for (int c = 0; c < 3; ++c) p[c] = A[c] + std::cos(S) * R[c] + std::sin(S) * X[c];
    return p;
  };
  for (double u : {0.1, 0.5, 0.9}) {
    for (double v : {0.2, 0.6, 0.95}) expectRecord(blob.data(), f, u, v, 1e-6, 1e-6);
  }
  // B = A: a zero radius away from the T edges.
  std::vector<int32_t> flat = line(a0, a1);
  for (const auto& c : {line(a0, a1), line(d0, d1)}) flat.insert(flat.end(), c.begin(), c.end());
  const std::vector<int32_t> zero = surfaceBlob(SGM_SURFACE_FORM_FILLET, 1, 1, flat);
  double r[21] = {};
  int st = 0;
  SrfevlDbl(zero.data(), 0.5, 0.5, 1, r, &st);
  // R is zero, so the whole section shrinks to the point A and Pu vanishes. That is status 2, a
  // point without a normal, and not the outright failure of status 1.
  EXPECT_EQ(st, 2);
}

TEST(SgmSurfaceMoreForms, ExtrusionScalesAndTwistsItsProfile) {
  // Profile (2, 0, 0) -> (3, 1, 0.5); axis through the origin along
  // (0, 0, 3); end scale 0.5; twist 1.2.
  const V3 c0{2, 0, 0}, c1{3, 1, 0.5};
  // Axis origin, axis vector, end scale and twist take eight words; the profile's curve blob
  // follows them.
  std::vector<int32_t> data = {word(0), word(0), word(0), word(0), word(0), word(3), word(0.5f), word(1.2f)};
  const auto profile = line(c0, c1);
  data.insert(data.end(), profile.begin(), profile.end());
  const std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_EXTRUDED, 1, 1, data);
  const double twist = 1.2f;
  const PointFn f = [&](double S, double T) {
    const V3 C = lerp(c0, c1, S);
    // The scale runs from 1 at T = 0 to 0.5 at T = 1 and acts on x and y only, while z just gains
    // 3T. At S = 0, T = 1 the profile point (2, 0, 0) becomes (cos 1.2, sin 1.2, 3).
    const double q = 1 - 0.5 * T, phi = twist * T;
    return V3{q * (C[0] * std::cos(phi) - C[1] * std::sin(phi)), q * (C[0] * std::sin(phi) + C[1] * std::cos(phi)),
              C[2] + 3 * T};
  };
  for (double u : {0.0, 0.4, 1.0}) {
    for (double v : {0.1, 0.5, 0.9}) expectRecord(blob.data(), f, u, v, 1e-6, 1e-6);
  }
  // A zero axis fails.
  std::vector<int32_t> bad = data;
  // Word 5 is the only non-zero component of the axis vector, so clearing it leaves the extrusion
  // no direction.
  bad[5] = word(0);
  const std::vector<int32_t> badBlob = surfaceBlob(SGM_SURFACE_FORM_EXTRUDED, 1, 1, bad);
  double r[21] = {};
  int st = 0;
  SrfevlDbl(badBlob.data(), 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

// A torus (form 1016) with R = 3, r = 1 over its own full angle ranges.
std::vector<int32_t> torusBlob() {
  return surfaceBlob(
      SGM_SURFACE_FORM_TORUS, 1, 1,
      {word(3), word(1), word(0), word(static_cast<float>(2 * M_PI)), word(0), word(static_cast<float>(2 * M_PI))});
}

// The tube radius is a parameter because moving a distance w along the outward normal of the unit
// tube gives the same point as a tube of radius 1 + w.
V3 torusPoint(double th, double ph, double r) {
  return {(r * std::cos(ph) + 3) * std::cos(th), (r * std::cos(ph) + 3) * std::sin(th), r * std::sin(ph)};
}

TEST(SgmSurfaceMoreForms, FenceFollowsASideOfItsBaseAlongTheNormal) {
  const double tau = static_cast<float>(2 * M_PI);
  const std::vector<int32_t> torus = torusBlob();
  // Widths 0.25 and 0.75.
  struct Side {
    int kind;
    std::function<std::array<double, 2>(double)> c;
  };
  // The kinds 1 to 4 go round the base's parameter square: first parameter 0, second 1, first 1,
  // second 0. S runs along the side in increasing parameter each time.
  const Side sides[] = {{1,
                         [](double S) {
                           return std::array<double, 2>{0, S};
                         }},
                        {2,
                         [](double S) {
                           return std::array<double, 2>{S, 1};
                         }},
                        {3,
                         [](double S) {
                           return std::array<double, 2>{1, S};
                         }},
                        {4, [](double S) {
                           return std::array<double, 2>{S, 0};
                         }}};
  for (const Side& side : sides) {
    std::vector<int32_t> data = {side.kind, word(0.25f), word(0.75f)};
    data.insert(data.end(), torus.begin(), torus.end());
    const std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_FENCE, 1, 1, data);
    const PointFn f = [&](double S, double T) {
      const auto c = side.c(S);
      // T moves linearly from the first width to the second: 1.25 at T = 0, 1.5 at T = 0.5 and
      // 1.75 at T = 1 as tube radius.
      return torusPoint(tau * c[0], tau * c[1], 1 + 0.25 + 0.5 * T);
    };
    // The side itself without the offset, used only as the reference for Puu. Since expectRecord
    // would compare Puu with the offset surface f, the vectors are checked one by one here.
    const PointFn base = [&](double S, double) {
      const auto c = side.c(S);
      return torusPoint(tau * c[0], tau * c[1], 1);
    };
    for (double u : {0.15, 0.5, 0.8}) {
      for (double v : {0.0, 0.5, 1.0}) {
        double r[21] = {};
        int st = -1;
        SrfevlDbl(blob.data(), u, v, 3, r, &st);
        ASSERT_EQ(st, 0);
        const Reference ref = referenceOf(f, u, v);
        expectNear3(r, ref.p, 1e-6, "P", u, v);
        expectNear3(r + 6, ref.pu, 1e-6, "Pu", u, v);
        expectNear3(r + 9, ref.pv, 1e-6, "Pv", u, v);
        expectNear3(r + 18, ref.puv, 1e-6, "Puv", u, v);
        // The second derivative along the side is the base's.
        expectNear3(r + 12, referenceOf(base, u, v).puu, 1e-6, "Puu", u, v);
        // The fence is straight across its width, so Pvv is zero exactly and no tolerance is
        // needed.
        for (int k = 15; k < 18; ++k) EXPECT_EQ(r[k], 0.0);
      }
    }
  }
  // Sub-type 5: one cubic segment in the base's parameters, (0.2, 0.3) to
  // (0.7, 0.6) with slopes (0.5, 0.1) and (0.3, 0.5).
  std::vector<int32_t> data = {5, word(0.0f), word(0.5f), 0, 1, word(0), word(1)};
  // Three groups of value at 0, value at 1, slope at 0, slope at 1: the base's first parameter,
  // its second parameter, and a third coordinate of zeros.
  for (float x : {0.2f, 0.7f, 0.5f, 0.3f, 0.3f, 0.6f, 0.1f, 0.5f, 0.f, 0.f, 0.f, 0.f}) data.push_back(word(x));
  // This position counts from 1, unlike word 0 of the form-1008 data: 7 + 12 = 19 words come
  // before the base, so it holds 20.
  data[3] = static_cast<int32_t>(data.size()) + 1;
  data.insert(data.end(), torus.begin(), torus.end());
  const std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_FENCE, 1, 1, data);
  // h0 weighs the start value and 1 - h0 the end value; h2 and h3 weigh the slopes. At s = 0.5 the
  // weights are 0.5, 0.5, 0.125 and -0.125, so the first parameter is 0.1 + 0.35 + 0.0625 - 0.0375
  // = 0.475.
  auto herm = [](double a, double b, double ta, double tb, double s) {
    const double h0 = 2 * s * s * s - 3 * s * s + 1, h2 = s * (s - 1) * (s - 1), h3 = s * s * (s - 1);
    return h0 * a + (1 - h0) * b + h2 * ta + h3 * tb;
  };
  const PointFn f = [&](double S, double T) {
    return torusPoint(tau * herm(0.2f, 0.7f, 0.5f, 0.3f, S), tau * herm(0.3f, 0.6f, 0.1f, 0.5f, S), 1 + 0.5 * T);
  };
  for (double u : {0.1, 0.45, 0.9}) {
    double r[21] = {};
    int st = -1;
    SrfevlDbl(blob.data(), u, 0.5, 1, r, &st);
    ASSERT_EQ(st, 0);
    const Reference ref = referenceOf(f, u, 0.5);
    expectNear3(r, ref.p, 1e-6, "P", u, 0.5);
    expectNear3(r + 6, ref.pu, 1e-6, "Pu", u, 0.5);
    expectNear3(r + 9, ref.pv, 1e-6, "Pv", u, 0.5);
  }
  // A sub-type outside 1 to 5 must be refused, even with a valid base behind it.
  std::vector<int32_t> bad = {6, word(0.0f), word(0.5f)};
  bad.insert(bad.end(), torus.begin(), torus.end());
  const std::vector<int32_t> badBlob = surfaceBlob(SGM_SURFACE_FORM_FENCE, 1, 1, bad);
  double r[21] = {};
  int st = 0;
  SrfevlDbl(badBlob.data(), 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

TEST(SgmSurfaceMoreForms, SurfaceOnASolidFixesOneParameter) {
  // A block 2 x 3 x 5 (form 2003): (2u, 3v, 5w).
  std::vector<int32_t> solid(24, 0);
  solid[0] = 2003;
  // A position counted from 1: the block's sizes are appended after the 24 header words and so
  // start at index 24.
  solid[5] = 25;
  // The diagonal of a row-major 3 x 4 placement in words 6 to 17, that is, the identity.
  solid[6] = solid[11] = solid[16] = word(1.0f);
  // Upper ends of the three parameter ranges; the lower ends in words 18, 20 and 22 stay 0.
  solid[19] = solid[21] = solid[23] = word(1.0f);
  for (float x : {2.0f, 3.0f, 5.0f}) solid.push_back(word(x));
  // The total length, 27 words, can only be set once the sizes have been appended.
  solid[1] = static_cast<int32_t>(solid.size());
  for (int fixed : {1, 2, 3}) {
    // The third word is the solid's position counted from 1, directly behind these three words.
    std::vector<int32_t> data = {fixed, word(0.3f), 4};
    data.insert(data.end(), solid.begin(), solid.end());
    const std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_ON_SOLID, 1, 1, data);
    const PointFn f = [&](double S, double T) {
      std::array<double, 3> uvw{};
      const double fx = 0.3f;
      // The free parameters follow cyclically: v, w for a fixed u, then w, u, then u, v. This
      // keeps Pu x Pv along the positive fixed axis: for fixed = 2 it is (0, 0, 5) x (2, 0, 0) =
      // (0, 10, 0).
      if (fixed == 1) uvw = {fx, S, T};
      if (fixed == 2) uvw = {T, fx, S};
      if (fixed == 3) uvw = {S, T, fx};
      return V3{2 * uvw[0], 3 * uvw[1], 5 * uvw[2]};
    };
    for (double u : {0.1, 0.7}) {
      for (double v : {0.2, 0.9}) expectRecord(blob.data(), f, u, v, 1e-6, 1e-6);
    }
  }
  for (int bad : {4, 21}) {
    std::vector<int32_t> data = {bad, word(0.3f), 4};
    data.insert(data.end(), solid.begin(), solid.end());
    const std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_ON_SOLID, 1, 1, data);
    double r[21] = {};
    int st = 0;
    SrfevlDbl(blob.data(), 0.5, 0.5, 1, r, &st);
    EXPECT_EQ(st, 1) << bad;
  }
}

// The kernel's cylinder part: radius 5 about the z axis from z = 0 to 10.
class SgmCadFaceEvaluation : public ::testing::Test {
 protected:
  // The modeller must be running before the part is received, and TearDown stops it, so body_ and
  // lateral_ hold tags for a single test and are fetched anew each time.
  void SetUp() override {
    if (!SgmPsKernelStarted()) {
      ASSERT_EQ(SgmPsStartModeller(), 0);
    }
    SgmRegisterSurfaceFormHooks();
    body_ = sgmtest::receiveCylinder();
    ASSERT_NE(body_, 0);
    // lateralFace reports through fatal assertions, which leave only that helper; this wrapper
    // makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(sgmtest::lateralFace(body_, &lateral_));
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed, possibly before the modeller came up, hence the check.
    if (SgmPsKernelStarted()) (void)SgmPsStopModeller();
  }
  // A form-1010 blob of the face over its parameter box.
  static std::vector<int32_t> faceBlob(int face) { return sgmtest::cadFaceBlob(face); }
  int body_ = 0, lateral_ = 0;
};

TEST_F(SgmCadFaceEvaluation, CylinderFaceMatchesItsClosedForm) {
  const std::vector<int32_t> blob = faceBlob(lateral_);
  float r0[4];
  // Words 18 to 21 hold float bit patterns of the face's parameter box, lower and upper u and then
  // lower and upper v; copying the bytes avoids converting the integers.
  std::memcpy(r0, blob.data() + 18, sizeof r0);
  const double a0 = r0[0], a1 = r0[1], b0 = r0[2], b1 = r0[3];
  // A full turn is about 6.28 and the height is 10, so these bounds catch a wrong face or an empty
  // box before the closed form is used.
  ASSERT_GT(a1 - a0, 6.0);
  ASSERT_GT(b1 - b0, 9.0);
  // The evaluator takes u and v from 0 to 1, so by the chain rule each derivative in u gains a
  // factor su and each in v a factor sv; Puu gains su squared.
  const double su = a1 - a0, sv = b1 - b0;
  for (double u : {0.0, 0.2, 0.45, 0.7, 1.0})
    for (double v : {0.0, 0.3, 0.8, 1.0}) {
      const double S = a0 + u * su, T = b0 + v * sv;
      double r[21] = {};
      int st = -1;
      SrfevlDbl(blob.data(), u, v, 3, r, &st);
      ASSERT_EQ(st, 0);
      const double c = std::cos(S), s = std::sin(S);
      // The normal here has length su sv, without the radius 5 that Pu x Pv would bring in, so
      // expectRecord does not fit this form.
      const double want[7][3] = {{5 * c, 5 * s, T},
                                 {c * su * sv, s * su * sv, 0},  // unit normal times su sv
                                 {-5 * s * su, 5 * c * su, 0},
                                 {0, 0, sv},
                                 {-5 * c * su * su, -5 * s * su * su, 0},
                                 {0, 0, 0},
                                 {0, 0, 0}};
      for (int k = 0; k < 7; ++k)
        for (int q = 0; q < 3; ++q)
          EXPECT_NEAR(r[3 * k + q], want[k][q], 1e-9 * (1 + std::fabs(want[k][q])))
              << "vector " << k << " at (" << u << ", " << v << ")";
    }
}

TEST_F(SgmCadFaceEvaluation, OrdersFillTheirVectorsAndPlacementApplies) {
  std::vector<int32_t> blob = faceBlob(lateral_);
  double r[21];
  for (int order : {0, 1, 2}) {
    std::fill(r, r + 21, 0.0);
    int st = -1;
    SrfevlDbl(blob.data(), 0.25, 0.5, order, r, &st);
    ASSERT_EQ(st, 0);
    // Order 0 fills P; order 1 adds N, Pu and Pv; order 2 adds Puu and Pvv. Puv comes only with
    // order 3. For order 1 the slots from 3 * 4 = 12 on must stay zero.
    const int filled = order == 0 ? 1 : (order == 1 ? 4 : 6);
    for (int k = 3 * filled; k < 21; ++k) EXPECT_EQ(r[k], 0.0) << "order " << order << " slot " << k;
  }
  // A quarter turn about z and a shift: (x, y, z) -> (-y, x, z) + (1, 2, 3).
  blob[3] = 1;
  // Row-major 3 x 4, with the shift in the fourth column.
  const float m[12] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
  for (int k = 0; k < 12; ++k) blob[6 + k] = word(m[k]);
  double plain[21] = {};
  std::vector<int32_t> unplaced = faceBlob(lateral_);
  int st = -1;
  SrfevlDbl(unplaced.data(), 0.3, 0.6, 1, plain, &st);
  ASSERT_EQ(st, 0);
  SrfevlDbl(blob.data(), 0.3, 0.6, 1, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(r[0], -plain[1] + 1, 1e-9);
  EXPECT_NEAR(r[1], plain[0] + 2, 1e-9);
  EXPECT_NEAR(r[2], plain[2] + 3, 1e-9);
  // The normal is a direction: it takes the quarter turn but not the shift.
  EXPECT_NEAR(r[3], -plain[4], 1e-9);
  EXPECT_NEAR(r[4], plain[3], 1e-9);
}

TEST_F(SgmCadFaceEvaluation, DifferencesAndPeriodicity) {
  const std::vector<int32_t> blob = faceBlob(lateral_);
  float rw[4];
  std::memcpy(rw, blob.data() + 18, sizeof rw);
  // Central in the middle of the range, one-sided near its top end.
  for (double S : {1.0, static_cast<double>(rw[1]) - 2e-4}) {
    double d[9] = {};
    // S and T are the face's own parameters, angle and height, not fractions of the box. The
    // result holds the first, second and third derivative along the chosen direction, three
    // doubles each.
    ASSERT_EQ(SgmCadFaceDiffDerivs('u', 1e-3, blob.data(), S, 4.0, 3, d), 0);
    const double c = std::cos(S), s = std::sin(S);
    EXPECT_NEAR(d[0], -5 * s, 1e-5);
    EXPECT_NEAR(d[1], 5 * c, 1e-5);
    EXPECT_NEAR(d[3], -5 * c, 1e-3);
    EXPECT_NEAR(d[4], -5 * s, 1e-3);
    // Each higher order divides by one more factor of the step 1e-3, which magnifies errors in the
    // points; the tolerances widen accordingly.
    EXPECT_NEAR(d[6], 5 * s, 5e-2);
    EXPECT_NEAR(d[7], -5 * c, 5e-2);
  }
  double d[3];
  // The direction letter works in lower case above and in upper case below; any letter other than
  // U or V is expected to give 1, as W does here.
  EXPECT_EQ(SgmCadFaceDiffDerivs('W', 1e-3, blob.data(), 1.0, 4.0, 1, d), 1);
  ASSERT_EQ(SgmCadFaceDiffDerivs('V', 1e-3, blob.data(), 1.0, 4.0, 1, d), 0);
  EXPECT_NEAR(d[2], 1.0, 1e-9);
  int uf = -1, vf = -1;
  ASSERT_EQ(SgmPsSurfacePeriodicity(blob.data(), &uf, &vf), 0);
  EXPECT_EQ(uf, 1);
  EXPECT_EQ(vf, 0);
  int surf = 0;
  ASSERT_EQ(PK_FACE_ask_surf(lateral_, &surf), 0);
  int n = 0;
  int* faces = nullptr;
  // The face list is allocated for the caller, who has to release it with PK_MEMORY_free.
  ASSERT_EQ(SgmPsSurfFaces(surf, &n, &faces), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(faces[0], lateral_);
  PK_MEMORY_free(faces);
  // An invalid surface tag returns -1 and resets the count, so the 1 left from the previous call
  // does not survive.
  EXPECT_EQ(SgmPsSurfFaces(0, &n, &faces), -1);
  EXPECT_EQ(n, 0);
  double mass = 0;
  EXPECT_EQ(SgmPsEntityMassValue(body_, &mass), 0);
  // The value equals the cylinder's volume, pi * 25 * 10 or about 785.4, within one part in a
  // thousand.
  EXPECT_NEAR(mass, M_PI * 25 * 10, 1e-3 * M_PI * 250);
}

}  // namespace
