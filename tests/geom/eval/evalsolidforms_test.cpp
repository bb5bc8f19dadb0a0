// Every solid form through the solid dispatcher against a closed-form point
// function of the same geometry: the point within 1e-9 relative, and the
// ten derivative vectors against central differences of the closed form, at
// a grid of parameters inside the cube. Malformed solid data give status 1
// and nothing non-finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"

namespace evalsolidforms_test {
namespace {

using geomtest::append;
using geomtest::fl;
using geomtest::word;
using Words = std::vector<int32_t>;
void appendBlob(Words& d, const Words& b) { d.insert(d.end(), b.begin(), b.end()); }

struct V3 {
  double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
V3 flv(V3 a) { return {fl(a.x), fl(a.y), fl(a.z)}; }

Words surfaceBlob(int32_t form, const Words& data) {
  Words b(27, 0);
  b[0] = form;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = word(1.0);
  b[19] = word(1.0), b[21] = word(1.0);
  b[26] = word(-1.0);
  appendBlob(b, data);
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

Words curveBlob(int32_t form, const Words& data) {
  Words w(21, 0);
  w[0] = form;
  w[5] = SGM_CURVE_HEADER_LENGTH;
  w[18] = word(0.0), w[19] = word(1.0);
  appendBlob(w, data);
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

Words solidBlob(int32_t form, const Words& data) {
  Words b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = form;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  for (int i : {19, 21, 23}) b[i] = word(1.0);
  appendBlob(b, data);
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The bilinear surface through four corners (p00 at (0, 0), p10 at (1, 0),
// p01, p11) as an order-2 B-spline (form 1001), and its point.
Words bilinear(V3 p00, V3 p10, V3 p01, V3 p11) {
  Words d = {2, 2, 2, 2, 0};
  append(d, {0, 0, 1, 1, 0, 0, 1, 1});
  for (V3 p : {p00, p10, p01, p11}) append(d, {p.x, p.y, p.z});
  return surfaceBlob(SGM_SURFACE_FORM_BSPLINE, d);
}
V3 bilinearAt(V3 p00, V3 p10, V3 p01, V3 p11, double s, double t) {
  p00 = flv(p00), p10 = flv(p10), p01 = flv(p01), p11 = flv(p11);
  return (1 - s) * (1 - t) * p00 + s * (1 - t) * p10 + (1 - s) * t * p01 + s * t * p11;
}

// A multi-affine map of the cube (degree at most 1 in each parameter),
// exact in single precision at u in steps of 1/6 and v, w in steps of 1/3.
V3 trilinear(double u, double v, double w) {
  return {108 * u + 27 * v * w + 13.5 * u * v * w, 108 * v + 27 * u * w, 108 * w + 13.5 * u * v - 27 * u * v * w};
}

// Point function of a case at (u, v, w).
using SolidPoint = std::function<V3(double, double, double)>;

struct SolidCase {
  std::string name;
  Words blob;
  SolidPoint ref;
  double derivTol;  // relative, against the differenced closed form
};

Words bernsteinCellOf(const SolidPoint& f, double u0, double u1) {
  // For a multi-affine map the Bernstein net is its values at the control
  // parameters (i / 3, j / 3, k / 3) of the cell [u0, u1] x [0, 1]^2.
  Words net(192);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const V3 p = f(u0 + (u1 - u0) * i / 3.0, j / 3.0, k / 3.0);
        const double xyz[3] = {p.x, p.y, p.z};
        for (int c = 0; c < 3; ++c) net[64 * c + 16 * k + 4 * j + i] = word(xyz[c]);
      }
  return net;
}

const Words* solidSurfaceById = nullptr;
int solidSurfaceLookup(int id, const int32_t** blob) {
  if (id != 42) return 7;
  *blob = solidSurfaceById->data();
  return 0;
}

std::vector<SolidCase> solidCases() {
  std::vector<SolidCase> cases;
  // The quadrilateral (1, 0, 0), (2, 0, 0.5), (1, 0, 1.5), (2.25, 0, 1) in
  // the xz-plane, the profile of the solids built on one surface.
  const V3 q00{1, 0, 0}, q10{2, 0, 0.5}, q01{1, 0, 1.5}, q11{2.25, 0, 1};
  const Words quad = bilinear(q00, q10, q01, q11);
  auto quadAt = [=](double s, double t) { return bilinearAt(q00, q10, q01, q11, s, t); };
  {
    // The bent cell 27 (u + v w / 4, v + u^2 / 4, w + u v w / 8), its net
    // exact in single precision: u -> i / 3, u^2 -> (0, 0, 1/3, 1).
    const double b1[4] = {0, 1.0 / 3, 2.0 / 3, 1}, b2[4] = {0, 0, 1.0 / 3, 1};
    Words net(192);
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const double xyz[3] = {27 * (b1[i] + 0.25 * b1[j] * b1[k]), 27 * (b1[j] + 0.25 * b2[i]),
                                 27 * (b1[k] + 0.125 * b1[i] * b1[j] * b1[k])};
          for (int c = 0; c < 3; ++c) net[64 * c + 16 * k + 4 * j + i] = word(xyz[c]);
        }
    cases.push_back({"bezier-cell", solidBlob(SGM_SOLID_FORM_BEZIER_CELL, net),
                     [](double u, double v, double w) {
                       return 27 * V3{u + 0.25 * v * w, v + 0.25 * u * u, w + 0.125 * u * v * w};
                     },
                     1e-6});
  }
  {
    Words d;
    append(d, {2, 3, 4});
    cases.push_back({"block", solidBlob(SGM_SOLID_FORM_BLOCK, d),
                     [](double u, double v, double w) {
                       return V3{2 * u, 3 * v, 4 * w};
                     },
                     1e-6});
  }
  {
    // Two cells split at u = 0.5 of the multi-affine map.
    Words d = {3, 2, 2};
    append(d, {0, 0.5, 1, 0, 1, 0, 1});
    appendBlob(d, bernsteinCellOf(trilinear, 0, 0.5));
    appendBlob(d, bernsteinCellOf(trilinear, 0.5, 1));
    cases.push_back({"cell-grid", solidBlob(SGM_SOLID_FORM_CELL_GRID, d), trilinear, 1e-6});
    // With a cell of zero length at u = 0.5 between them (its net never
    // read), split in v at 0.25 too.
    Words z = {4, 3, 2};
    append(z, {0, 0.5, 0.5, 1, 0, 0.25, 1, 0, 1});
    auto cellOf = [](double u0, double u1, double v0, double v1) {
      return bernsteinCellOf([=](double a, double b, double c) { return trilinear(a, v0 + b * (v1 - v0), c); }, u0, u1);
    };
    for (const auto& vr : {std::pair{0.0, 0.25}, std::pair{0.25, 1.0}}) {
      appendBlob(z, cellOf(0, 0.5, vr.first, vr.second));
      z.resize(z.size() + 192, word(1e30));
      appendBlob(z, cellOf(0.5, 1, vr.first, vr.second));
    }
    cases.push_back({"cell-grid-zero-span", solidBlob(SGM_SOLID_FORM_CELL_GRID, z), trilinear, 1e-6});
  }
  {
    // The six faces of the multi-affine map: the transfinite solid gives it
    // back. Faces u = 0, 1 over (v, w); v = 0, 1 over (w, u); w = 0, 1 over
    // (u, v).
    Words d;
    auto face = [&](auto map) { appendBlob(d, bilinear(map(0, 0), map(1, 0), map(0, 1), map(1, 1))); };
    for (int s = 0; s < 2; ++s) face([s](double p, double q) { return trilinear(s, p, q); });
    for (int s = 0; s < 2; ++s) face([s](double p, double q) { return trilinear(q, s, p); });
    for (int s = 0; s < 2; ++s) face([s](double p, double q) { return trilinear(p, q, s); });
    const int corners[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
    for (const auto& c : corners) {
      const V3 p = trilinear(c[0], c[1], c[2]);
      append(d, {p.x, p.y, p.z});
    }
    cases.push_back({"six-faces", solidBlob(SGM_SOLID_FORM_SIX_FACES, d), trilinear, 1e-6});
  }
  {
    // Revolved about the z axis through (0.5, 0, 0) from 0.3 to 2.5 rad.
    Words d;
    append(d, {0.5, 0, 0, 0, 0, 1, 0.3, 2.5});
    appendBlob(d, quad);
    const double a0 = fl(0.3), a1 = fl(2.5);
    cases.push_back({"revolved", solidBlob(SGM_SOLID_FORM_REVOLVED, d),
                     [=](double u, double v, double w) {
                       const V3 p = quadAt(u, v);
                       const double th = a0 + w * (a1 - a0), c = std::cos(th), s = std::sin(th);
                       const double x = p.x - 0.5, y = p.y;
                       return V3{0.5 + c * x - s * y, s * x + c * y, p.z};
                     },
                     1e-6});
    // The same solid naming its surface by id.
    Words byId;
    append(byId, {0, 0, 0});
    byId.push_back(SGM_SOLID_FORM_REVOLVED);
    byId.push_back(42);
    append(byId, {0.5, 0, 0, 0, 0, 1, 0.3, 2.5});
    cases.push_back({"surface-by-id", solidBlob(SGM_SOLID_FORM_SURFACE_BY_ID, byId), cases.back().ref, 1e-6});
  }
  {
    // Screw sweep about the z axis: D = (0, 0, 2), end scale 1.5, 1.2 rad.
    Words d;
    append(d, {0, 0, 0, 0, 0, 2, 1.5, 1.2});
    appendBlob(d, quad);
    const double k = 1.5, phi = fl(1.2);
    cases.push_back({"screw", solidBlob(SGM_SOLID_FORM_SCREW, d),
                     [=](double u, double v, double w) {
                       const V3 p = quadAt(u, v);
                       const double s = 1 + w * (k - 1), c = std::cos(phi * w), sn = std::sin(phi * w);
                       return V3{s * (c * p.x - sn * p.y), s * (sn * p.x + c * p.y), p.z + 2 * w};
                     },
                     1e-6});
  }
  {
    // Thickened along the unit normal of the plane quadrilateral, whose
    // normal Pu x Pv points along -y; corner thicknesses 0.1, 0.2, 0.4,
    // 0.3 at (0, 0), (0, 1), (1, 1), (1, 0).
    Words d;
    append(d, {0.1, 0.2, 0.4, 0.3});
    appendBlob(d, quad);
    cases.push_back({"thickened", solidBlob(SGM_SOLID_FORM_THICKENED, d),
                     [=](double u, double v, double w) {
                       const double t = fl(0.1) * (1 - u) * (1 - v) + fl(0.2) * (1 - u) * v + fl(0.4) * u * v +
                                        fl(0.3) * u * (1 - v);
                       return quadAt(u, v) + (w * t) * V3{0, -1, 0};
                     },
                     1e-6});
  }
  {
    // Sections: three parallel squares at z = 0, 1, 3 for w = 0, 0.4, 1;
    // at w on a section the solid passes through it.
    Words d = {3};
    append(d, {0, 0.4, 1});
    const double z[3] = {0, 1, 3};
    for (double zz : z) appendBlob(d, bilinear({0, 0, zz}, {1, 0, zz}, {0, 1, zz}, {1, 1, zz}));
    cases.push_back({"sections", solidBlob(SGM_SOLID_FORM_LOFT, d), nullptr, 1e-5});
  }
  {
    // Sweep by translation along the line (0, 0, 0) -> (1, 2, 3) with end
    // scale 0.5 about O = (1, 0, 0).
    Words d = {1};
    append(d, {1, 0, 0, 0.5});
    appendBlob(d, quad);
    Words line;
    append(line, {0, 0, 0, 1, 2, 3});
    appendBlob(d, curveBlob(SGM_CURVE_FORM_LINE, line));
    cases.push_back({"sweep-translation", solidBlob(SGM_SOLID_FORM_SWEEP, d),
                     [=](double u, double v, double w) {
                       const double s = 1 + w * (0.5 - 1);
                       return s * (quadAt(u, v) - V3{1, 0, 0}) + w * V3{1, 2, 3};
                     },
                     1e-6});
  }
  {
    // Sweep with a moving frame along the straight path (0, 0, 5 w) with up
    // direction (1, 0, 0): T = z, N = (1, 0, 0) x T = (0, -1, 0), B = T x N
    // = (1, 0, 0); axes E = identity, O = 0, end scale 2.
    Words d = {0};
    append(d, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2});
    appendBlob(d, quad);
    Words bundle = {1, 2};
    append(bundle, {0, 1});
    append(bundle, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5});  // path: x, y, z Hermite values
    append(bundle, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // up: (1, 0, 0)
    appendBlob(d, curveBlob(SGM_CURVE_FORM_BUNDLE, bundle));
    cases.push_back({"sweep-frame", solidBlob(SGM_SOLID_FORM_SWEEP, d),
                     [=](double u, double v, double w) {
                       const V3 p = quadAt(u, v);
                       const double s = 1 + w;
                       // x T + y N + z B with (x, y, z) = p.
                       return V3{0, 0, 5 * w} + s * V3{p.z, -p.y, p.x};
                     },
                     1e-6});
    // The same sweep with an up curve of zero length: the frame takes the
    // fixed up vector A = (a, b, c), so N = A x T / |A x T| = (b, -a, 0) / L
    // and B = T x N = (a, b, 0) / L with L = |(a, b)|.
    Words still = {1, 2};
    append(still, {0, 1});
    append(still, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5});
    append(still, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Words noUp = {0};
    append(noUp, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2});
    appendBlob(noUp, quad);
    appendBlob(noUp, curveBlob(SGM_CURVE_FORM_BUNDLE, still));
    cases.push_back({"sweep-frame-fixed-up", solidBlob(SGM_SOLID_FORM_SWEEP, noUp),
                     [=](double u, double v, double w) {
                       const V3 p = quadAt(u, v);
                       const double a = 0.1234567, b = 0.9876543, l = std::sqrt(a * a + b * b);
                       const V3 n{b / l, -a / l, 0}, bn{a / l, b / l, 0};
                       return V3{0, 0, 5 * w} + (1 + w) * (V3{0, 0, p.x} + p.y * n + p.z * bn);
                     },
                     1e-6});
    // A curved path: derivatives against differences of the solid's own
    // points.
    Words curved = {0};
    append(curved, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1.25});
    appendBlob(curved, quad);
    Words cb = {1, 2};
    append(cb, {0, 1});
    append(cb, {0, 2, 1, 1, 0, 1, 2, -1, 0, 3, 1, 2});
    append(cb, {0, 0.5, 0.2, 0, 1, 1, 0, 0.3, 0.2, 0, 0, 0});
    appendBlob(curved, curveBlob(SGM_CURVE_FORM_BUNDLE, cb));
    cases.push_back({"sweep-frame-curved", solidBlob(SGM_SOLID_FORM_SWEEP, curved), nullptr, 1e-5});
  }
  return cases;
}

// Central differences (fourth order) of a point function: the ten
// derivative vectors of the solid layout at (u, v, w).
void differences(const SolidPoint& f, double u, double v, double w, double* out) {
  const double h = 1e-3;
  const double x0[3] = {u, v, w};
  auto at = [&](int a, double da, int b, double db, int c, double dc) {
    double x[3] = {x0[0], x0[1], x0[2]};
    x[a] += da, x[b] += db, x[c] += dc;
    return f(x[0], x[1], x[2]);
  };
  auto put = [&](int slot, V3 p) { out[3 * slot] = p.x, out[3 * slot + 1] = p.y, out[3 * slot + 2] = p.z; };
  const double c1[4] = {1.0 / 12, -2.0 / 3, 2.0 / 3, -1.0 / 12};
  const double o1[4] = {-2, -1, 1, 2};
  const double c2[5] = {-1.0 / 12, 4.0 / 3, -5.0 / 2, 4.0 / 3, -1.0 / 12};
  for (int d = 0; d < 3; ++d) {
    V3 first{0, 0, 0}, second{0, 0, 0};
    for (int i = 0; i < 4; ++i) first = first + (c1[i] / h) * at(d, o1[i] * h, d, 0, d, 0);
    for (int i = 0; i < 5; ++i) second = second + (c2[i] / (h * h)) * at(d, (i - 2) * h, d, 0, d, 0);
    put(1 + d, first);
    put(7 + d, second);
  }
  const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int p = 0; p < 3; ++p) {
    V3 m{0, 0, 0};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        m = m + (c1[i] * c1[j] / (h * h)) * at(pairs[p][0], o1[i] * h, pairs[p][1], o1[j] * h, 0, 0);
    put(4 + p, m);
  }
  V3 t{0, 0, 0};
  const double hh = 1e-2;
  for (int i : {-1, 1})
    for (int j : {-1, 1})
      for (int k : {-1, 1}) t = t + (i * j * k / (8 * hh * hh * hh)) * at(0, i * hh, 1, j * hh, 2, k * hh);
  put(10, t);
}

double scaleOf(const double* v) { return geomtest::scaleOf(v, 3); }

class GeomEvalSolidForms : public ::testing::Test {
 protected:
  void TearDown() override { GeomEvalSetRefHooks(GeomEvalRefHooks{}); }
};

TEST_F(GeomEvalSolidForms, EveryFormMatchesItsClosedForm) {
  const Words quad = bilinear({1, 0, 0}, {2, 0, 0.5}, {1, 0, 1.5}, {2.25, 0, 1});
  solidSurfaceById = &quad;
  GeomEvalRefHooks hooks;
  hooks.surfaceById = solidSurfaceLookup;
  GeomEvalSetRefHooks(hooks);
  const double grid[3] = {0.2, 0.55, 0.85};
  for (const SolidCase& c : solidCases()) {
    // The solid's own points where no closed form is given.
    const SolidPoint own = [&c](double u, double v, double w) {
      double r[33];
      int st = -1;
      SolevlDbl(c.blob.data(), u, v, w, 0, r, &st);
      return V3{r[0], r[1], r[2]};
    };
    const SolidPoint& ref = c.ref ? c.ref : own;
    for (double u : grid)
      for (double v : grid)
        for (double w : grid) {
          double got[33];
          int st = -1;
          SolevlDbl(c.blob.data(), u, v, w, 4, got, &st);
          ASSERT_EQ(st, 0) << c.name;
          for (double x : got) ASSERT_TRUE(std::isfinite(x)) << c.name;
          const V3 p = ref(u, v, w);
          const double want0[3] = {p.x, p.y, p.z};
          for (int q = 0; q < 3; ++q)
            EXPECT_NEAR(got[q], want0[q], 1e-9 * scaleOf(want0))
                << c.name << " (" << u << ", " << v << ", " << w << ")";
          double want[33];
          differences(ref, u, v, w, want);
          for (int s = 1; s < 11; ++s)
            for (int q = 0; q < 3; ++q)
              EXPECT_NEAR(got[3 * s + q], want[3 * s + q], (s == 10 ? 100 : 1) * c.derivTol * scaleOf(want + 3 * s))
                  << c.name << " (" << u << ", " << v << ", " << w << ") vector " << s << "[" << q << "]";
        }
  }
}

TEST_F(GeomEvalSolidForms, SectionsPassThroughTheirSurfaces) {
  const SolidCase c = solidCases()[9];
  ASSERT_EQ(c.name, "sections");
  const double at[3][2] = {{0, 0}, {0.4, 1}, {1, 3}};
  for (const auto& s : at)
    for (int order : {0, 2}) {
      double r[33];
      int st = -1;
      SolevlDbl(c.blob.data(), 0.25, 0.75, fl(s[0]), order, r, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(r[0], 0.25, 1e-12);
      EXPECT_NEAR(r[1], 0.75, 1e-12);
      EXPECT_NEAR(r[2], s[1], 1e-9);
    }
}

// Malformed or degenerate solid data: status 1 (or the status of a failed
// read by id) and nothing non-finite, at every order.
TEST_F(GeomEvalSolidForms, BadSolidDataGiveTheirStatus) {
  GeomEvalRefHooks hooks;
  hooks.surfaceById = solidSurfaceLookup;
  const Words quad = bilinear({1, 0, 0}, {2, 0, 0.5}, {1, 0, 1.5}, {2.25, 0, 1});
  solidSurfaceById = &quad;
  GeomEvalSetRefHooks(hooks);
  const Words point = bilinear({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});
  struct Bad {
    std::string name;
    Words blob;
    int status;
  };
  std::vector<Bad> bad;
  {
    Words one = {1};
    append(one, {0});
    appendBlob(one, quad);
    bad.push_back({"sections-one", solidBlob(SGM_SOLID_FORM_LOFT, one), 1});
    Words many = {26};
    for (int i = 0; i < 26; ++i) append(many, {i / 25.0});
    for (int i = 0; i < 26; ++i) appendBlob(many, quad);
    bad.push_back({"sections-26", solidBlob(SGM_SOLID_FORM_LOFT, many), 1});
  }
  {
    Words few = {1, 2, 2};
    append(few, {0, 0, 1, 0, 1});
    bad.push_back({"cell-grid-one-break", solidBlob(SGM_SOLID_FORM_CELL_GRID, few), 1});
    Words flat = {2, 2, 2};
    append(flat, {0.5, 0.5, 0, 1, 0, 1});
    flat.resize(flat.size() + 192, word(0));
    bad.push_back({"cell-grid-zero-cell", solidBlob(SGM_SOLID_FORM_CELL_GRID, flat), 1});
  }
  {
    // Screw with no axis; thickened point surface (no normal).
    Words screw;
    append(screw, {0, 0, 0, 0, 0, 0, 1, 1});
    appendBlob(screw, quad);
    bad.push_back({"screw-no-axis", solidBlob(SGM_SOLID_FORM_SCREW, screw), 1});
    Words thick;
    append(thick, {1, 1, 1, 1});
    appendBlob(thick, point);
    bad.push_back({"thickened-no-normal", solidBlob(SGM_SOLID_FORM_THICKENED, thick), 1});
  }
  {
    // Moving-frame sweeps: a path of zero speed; an up direction along the
    // path.
    auto sweep = [&](std::initializer_list<double> path, std::initializer_list<double> up) {
      Words d = {0};
      append(d, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1});
      appendBlob(d, quad);
      Words bundle = {1, 2};
      append(bundle, {0, 1});
      append(bundle, path);
      append(bundle, up);
      appendBlob(d, curveBlob(SGM_CURVE_FORM_BUNDLE, bundle));
      return solidBlob(SGM_SOLID_FORM_SWEEP, d);
    };
    bad.push_back(
        {"sweep-still-path", sweep({1, 1, 0, 0, 2, 2, 0, 0, 3, 3, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 1});
    bad.push_back(
        {"sweep-up-along-path", sweep({0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}), 1});
  }
  {
    // By id: another kind; a surface that is not stored, for both kinds.
    for (int32_t kind : {SGM_SOLID_FORM_SWEEP, SGM_SOLID_FORM_REVOLVED, SGM_SOLID_FORM_SCREW}) {
      Words d;
      append(d, {0, 0, 0});
      d.push_back(kind);
      d.push_back(kind == SGM_SOLID_FORM_SWEEP ? 42 : 43);
      append(d, {0, 0, 0, 0, 0, 1, 0, 1});
      bad.push_back({"by-id-" + std::to_string(kind), solidBlob(SGM_SOLID_FORM_SURFACE_BY_ID, d),
                     kind == SGM_SOLID_FORM_SWEEP ? 1 : 7});
    }
  }
  for (int32_t form : {2000, 2002, 2010, 2011, 2015, 2016, 2017, 2019, 2020, 2021})
    bad.push_back({"form-" + std::to_string(form), solidBlob(form, {0, 0, 0}), 1});
  {
    Words block;
    append(block, {1, 1, 1});
    Words code = solidBlob(SGM_SOLID_FORM_BLOCK, block);
    code[4] = 2;
    bad.push_back({"code-2", code, 1});
    bad.push_back({"unresolved-reference", solidBlob(2012, {0, 9}), 1});
  }
  for (const Bad& b : bad)
    for (int order = 0; order <= 4; ++order) {
      double r[33] = {};
      int st = 0;
      SolevlDbl(b.blob.data(), 0.5, 0.5, 0.5, order, r, &st);
      EXPECT_EQ(st, b.status) << b.name << " order " << order;
      for (double x : r) EXPECT_TRUE(std::isfinite(x)) << b.name << " order " << order;
    }
}

// On an inner breakpoint the cell starting there is evaluated, also past a
// cell of zero length.
TEST_F(GeomEvalSolidForms, CellGridTakesTheCellStartingOnABreakpoint) {
  const SolidCase c = solidCases()[3];
  ASSERT_EQ(c.name, "cell-grid-zero-span");
  for (double u : {0.0, 0.5, 1.0})
    for (double v : {0.25, 0.5}) {
      double r[33];
      int st = -1;
      SolevlDbl(c.blob.data(), u, v, 0.5, 1, r, &st);
      ASSERT_EQ(st, 0) << u << " " << v;
      const V3 p = trilinear(u, v, 0.5);
      EXPECT_NEAR(r[0], p.x, 1e-9 * 108) << u << " " << v;
      EXPECT_NEAR(r[1], p.y, 1e-9 * 108) << u << " " << v;
      // d/du of the map's first coordinate.
      EXPECT_NEAR(r[3], 108 + 13.5 * v * 0.5, 1e-9 * 108) << u << " " << v;
    }
}

}  // namespace
}  // namespace evalsolidforms_test
