#include "geom/eval/geosolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/sgm/sgmtestblobs.h"

namespace {

using sgmtest::word;

// A solid of the form: identity placement unless one is given, ranges
// [0, 1] unless given, code as given, then the form data.
std::vector<int32_t> solidOf(int32_t form, const std::vector<int32_t>& data, int code = 0,
                             const float ranges[6] = nullptr, const float* placement = nullptr) {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = form;
  b[4] = code;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  const float unit[6] = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 6; ++i) b[18 + i] = word(ranges ? ranges[i] : unit[i]);
  if (placement) {
    b[3] = 1;
    for (int i = 0; i < 12; ++i) b[6 + i] = word(placement[i]);
  }
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The cubic map F(q) = (q1^3 + q2 q3, 2 q2 + q1^2, q3 + q1 q2 q3) as
// monomials (coefficient, powers) per coordinate.
struct SolidMono {
  double c;
  int p[3];
};
const std::vector<SolidMono> kCubicMap[3] = {
    {{1, {3, 0, 0}}, {1, {0, 1, 1}}}, {{2, {0, 1, 0}}, {1, {2, 0, 0}}}, {{1, {0, 0, 1}}, {1, {1, 1, 1}}}};

double cubicMapDerivative(int coord, const double q[3], const int m[3]) {
  double sum = 0.0;
  for (const SolidMono& t : kCubicMap[coord]) {
    double v = t.c;
    for (int d = 0; d < 3; ++d) {
      if (m[d] > t.p[d]) v = 0.0;
      for (int k = 0; k < m[d]; ++k) v *= t.p[d] - k;
      v *= std::pow(q[d], t.p[d] - m[d] < 0 ? 0 : t.p[d] - m[d]);
    }
    sum += v;
  }
  return sum;
}

// Bernstein coefficients of the cubic map: q1 -> i/3, q1^2 -> (0, 0, 1/3,
// 1), q1^3 -> (0, 0, 0, 1).
std::vector<int32_t> cubicMapNet() {
  const double b1[4] = {0, 1.0 / 3, 2.0 / 3, 1}, b2[4] = {0, 0, 1.0 / 3, 1}, b3[4] = {0, 0, 0, 1};
  std::vector<int32_t> net(192);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double xyz[3] = {b3[i] + b1[j] * b1[k], 2 * b1[j] + b2[i], b1[k] + b1[i] * b1[j] * b1[k]};
        for (int c = 0; c < 3; ++c) net[64 * c + 16 * k + 4 * j + i] = word(static_cast<float>(xyz[c]));
      }
  return net;
}

// A gently bent cell, one-to-one over the unit cube: (u + 0.2 v w,
// v + 0.2 u^2, w + 0.2 u v w).
std::vector<int32_t> bentNet() {
  const double b1[4] = {0, 1.0 / 3, 2.0 / 3, 1}, b2[4] = {0, 0, 1.0 / 3, 1};
  std::vector<int32_t> net(192);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double xyz[3] = {b1[i] + 0.2 * b1[j] * b1[k], b1[j] + 0.2 * b2[i], b1[k] + 0.2 * b1[i] * b1[j] * b1[k]};
        for (int c = 0; c < 3; ++c) net[64 * c + 16 * k + 4 * j + i] = word(static_cast<float>(xyz[c]));
      }
  return net;
}

constexpr int kSlot[11][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1},
                              {0, 1, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 1}};

}  // namespace

// Every code and range: each result vector is the chain rule applied to the
// closed-form derivatives of the cubic map at the mapped parameters.
TEST(SgmSolid, BezierCellThroughEveryParametrizationCode) {
  const std::vector<int32_t> net = cubicMapNet();
  const float ranges[6] = {0.25f, 0.75f, 0.0f, 0.5f, 0.2f, 1.0f};
  for (int code : {0, 1, 24, 25}) {
    const std::vector<int32_t> blob = solidOf(SGM_SOLID_FORM_BEZIER_CELL, net, code, ranges);
    const double points[2][3] = {{0.1, 0.7, 0.4}, {0.9, 0.3, 0.85}};
    for (const double* at : points) {
      double r[33];
      int st = -1;
      SolevlDbl(blob.data(), at[0], at[1], at[2], 4, r, &st);
      ASSERT_EQ(st, 0);
      const bool swap = code == 1 || code == 24, back = code == 24 || code == 25;
      const double x[3] = {swap ? at[1] : at[0], swap ? at[0] : at[1], back ? 1 - at[2] : at[2]};
      const double len[3] = {0.5, 0.5, 0.8};
      const double q[3] = {0.25 + x[0] * 0.5, x[1] * 0.5, 0.2 + x[2] * 0.8};
      // d/du acts on q1 (or q2 when swapped), d/dw on q3 with sign.
      const int place[3] = {swap ? 1 : 0, swap ? 0 : 1, 2};
      const double fac[3] = {len[place[0]], len[place[1]], back ? -len[2] : len[2]};
      for (int s = 0; s < 11; ++s) {
        int m[3] = {0, 0, 0};
        double scale = 1.0;
        for (int d = 0; d < 3; ++d) {
          m[place[d]] += kSlot[s][d];
          scale *= std::pow(fac[d], kSlot[s][d]);
        }
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(r[3 * s + c], scale * cubicMapDerivative(c, q, m), 2e-6)
              << "code " << code << " slot " << s << " coord " << c;
      }
    }
  }
}

TEST(SgmSolid, ClampsOrderPlacementAndUnknownForms) {
  const std::vector<int32_t> net = cubicMapNet();
  const std::vector<int32_t> blob = solidOf(SGM_SOLID_FORM_BEZIER_CELL, net);
  double a[33], b[33];
  int st = -1;
  SolevlDbl(blob.data(), -0.2, 0.5, 1.3, 1, a, &st);
  ASSERT_EQ(st, 0);
  SolevlDbl(blob.data(), 0.0, 0.5, 1.0, 1, b, &st);
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(a[i], b[i]);

  // Order 2 writes seven vectors only.
  double r[33];
  for (double& x : r) x = 99.0;
  SolevlDbl(blob.data(), 0.4, 0.5, 0.6, 2, r, &st);
  EXPECT_NE(r[20], 99.0);
  for (int i = 21; i < 33; ++i) EXPECT_EQ(r[i], 99.0);

  // Quarter turn about z and a translation.
  const float place[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30};
  const std::vector<int32_t> placed = solidOf(SGM_SOLID_FORM_BEZIER_CELL, net, 0, nullptr, place);
  SolevlDbl(blob.data(), 0.4, 0.5, 0.6, 4, a, &st);
  SolevlDbl(placed.data(), 0.4, 0.5, 0.6, 4, b, &st);
  ASSERT_EQ(st, 0);
  for (int s = 0; s < 11; ++s) {
    const double shift[3] = {s == 0 ? 10.0 : 0.0, s == 0 ? 20.0 : 0.0, s == 0 ? 30.0 : 0.0};
    EXPECT_NEAR(b[3 * s], -a[3 * s + 1] + shift[0], 1e-9);
    EXPECT_NEAR(b[3 * s + 1], a[3 * s] + shift[1], 1e-9);
    EXPECT_NEAR(b[3 * s + 2], a[3 * s + 2] + shift[2], 1e-9);
  }

  for (int32_t form : {2010, 2019, 2002, 1999, 2021}) {
    const std::vector<int32_t> other = solidOf(form, net);
    SolevlDbl(other.data(), 0.5, 0.5, 0.5, 1, r, &st);
    EXPECT_EQ(st, 1) << form;
  }
  const std::vector<int32_t> badCode = solidOf(SGM_SOLID_FORM_BEZIER_CELL, net, 2);
  SolevlDbl(badCode.data(), 0.5, 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);

  const std::vector<int32_t> primitive = solidOf(SGM_SOLID_FORM_PRIMITIVE, net);
  testing::internal::CaptureStdout();
  SolevlDbl(primitive.data(), 0.5, 0.5, 0.5, 1, r, &st);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_GT(st, 0);
  EXPECT_EQ(out, "!!!SgmEvalPrimitiveSolid stub:  Stub should never be executed!!!\n");
}

// The basis of a direction is reused within 5e-6 of the parameter it was
// computed for, and recomputed when more derivatives are asked for.
TEST(SgmSolid, BezierCellBasisCache) {
  const std::vector<int32_t> net = cubicMapNet();
  double a[33], b[33];
  int st = 0;
  SolevlDblForm2001(net.data(), 0.5, 0.5, 0.3, 0, a, &st);
  SolevlDblForm2001(net.data(), 0.5, 0.5, 0.300004, 0, b, &st);
  EXPECT_EQ(a[2], b[2]);
  SolevlDblForm2001(net.data(), 0.5, 0.5, 0.30001, 0, b, &st);
  EXPECT_NE(a[2], b[2]);
  EXPECT_NEAR(b[2], 0.30001 + 0.25 * 0.30001, 1e-6);

  SolevlDblForm2001(net.data(), 0.6, 0.7, 0.8, 1, a, &st);
  SolevlDblForm2001(net.data(), 0.6, 0.7, 0.8, 3, b, &st);
  EXPECT_NEAR(b[21], 6 * 0.6, 1e-6);  // x_uu
  EXPECT_NEAR(b[22], 2.0, 1e-6);      // y_uu
  EXPECT_NEAR(b[23], 0.0, 1e-6);      // z_uu
}

namespace {

// A plane face carrying (s, t) to origin + s a + t b.
std::vector<int32_t> planeFace(const double o[3], const double a[3], const double b[3]) {
  std::vector<int32_t> f = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  f[3] = 1;
  for (int r = 0; r < 3; ++r) {
    const float row[4] = {static_cast<float>(a[r]), static_cast<float>(b[r]), static_cast<float>(n[r]),
                          static_cast<float>(o[r])};
    for (int c = 0; c < 4; ++c) f[6 + 4 * r + c] = word(row[c]);
  }
  return f;
}

// The parallelepiped origin + u A + v B + w C as six faces and its corners.
std::vector<int32_t> boxFacesData(const double O[3], const double A[3], const double B[3], const double C[3]) {
  auto plus = [](const double* p, const double* q, double* out) {
    for (int c = 0; c < 3; ++c) out[c] = p[c] + q[c];
  };
  double OA[3], OB[3], OC[3];
  plus(O, A, OA), plus(O, B, OB), plus(O, C, OC);
  const std::vector<int32_t> faces[6] = {planeFace(O, B, C),  planeFace(OA, B, C), planeFace(O, C, A),
                                         planeFace(OB, C, A), planeFace(O, A, B),  planeFace(OC, A, B)};
  std::vector<int32_t> data;
  for (const auto& f : faces) data.insert(data.end(), f.begin(), f.end());
  const int corner[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
  for (const auto& k : corner)
    for (int c = 0; c < 3; ++c)
      data.push_back(word(static_cast<float>(O[c] + k[0] * A[c] + k[1] * B[c] + k[2] * C[c])));
  return data;
}

}  // namespace

TEST(SgmSolid, SixFaceSolidReproducesAParallelepiped) {
  const double O[3] = {1, 2, 3}, A[3] = {2, 0, 0.5}, B[3] = {0.25, 3, 0}, C[3] = {0, 0.5, 4};
  const std::vector<int32_t> data = boxFacesData(O, A, B, C);
  const std::vector<int32_t> blob = solidOf(SGM_SOLID_FORM_SIX_FACES, data);
  for (int order : {0, 1, 2, 3, 4}) {
    const double points[2][3] = {{0.2, 0.6, 0.9}, {0, 1, 0.5}};
    for (const double* at : points) {
      double r[33];
      int st = -1;
      SolevlDbl(blob.data(), at[0], at[1], at[2], order, r, &st);
      ASSERT_EQ(st, 0);
      const double* dir[3] = {A, B, C};
      const int nv = order == 0 ? 1 : (order >= 4 ? 11 : 3 * order + 1);
      for (int s = 0; s < nv; ++s)
        for (int c = 0; c < 3; ++c) {
          double want = 0.0;
          if (s == 0) want = O[c] + at[0] * A[c] + at[1] * B[c] + at[2] * C[c];
          if (s >= 1 && s <= 3) want = dir[s - 1][c];
          EXPECT_NEAR(r[3 * s + c], want, 1e-5) << "order " << order << " slot " << s;
        }
    }
  }
  // A face that cannot be evaluated fails the solid.
  std::vector<int32_t> broken = data;
  broken[0] = 999;
  const std::vector<int32_t> bad = solidOf(SGM_SOLID_FORM_SIX_FACES, broken);
  double r[33];
  int st = 0;
  SolevlDbl(bad.data(), 0.5, 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

// Translation sweep of the unit square along a line of height h with end
// scale k: P = ((1 + w (k - 1)) u, (1 + w (k - 1)) v, h w).
TEST(SgmSolid, TranslationSweepOfAScaledSquare) {
  const float a[3] = {0, 0, 0}, b[3] = {0, 0, 5};
  const std::vector<int32_t> path = sgmtest::lineBlob(a, b);
  const std::vector<int32_t> square = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  for (float k : {1.0f, 2.0f}) {
    std::vector<int32_t> data = {1, word(0), word(0), word(0), word(k)};
    data.insert(data.end(), square.begin(), square.end());
    data.insert(data.end(), path.begin(), path.end());
    const std::vector<int32_t> blob = solidOf(SGM_SOLID_FORM_SWEEP, data);
    const double u = 0.3, v = 0.8, w = 0.6, s = 1 + w * (k - 1), ds = k - 1;
    double r[33];
    int st = -1;
    SolevlDbl(blob.data(), u, v, w, 4, r, &st);
    ASSERT_EQ(st, 0);
    const double want[11][3] = {{s * u, s * v, 5 * w},
                                {s, 0, 0},
                                {0, s, 0},
                                {ds * u, ds * v, 5},
                                {0, 0, 0},
                                {ds, 0, 0},
                                {0, ds, 0},
                                {0, 0, 0},
                                {0, 0, 0},
                                {0, 0, 0},
                                {0, 0, 0}};
    for (int sl = 0; sl < 11; ++sl)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[3 * sl + c], want[sl][c], 1e-6) << "k " << k << " slot " << sl;
  }
}

// Points inside a curved cell and a parallelepiped are found again from
// starts inside and outside the unit cube.
TEST(SgmSolid, XyzToUvwFindsNaturalCoordinates) {
  const std::vector<int32_t> cell = solidOf(SGM_SOLID_FORM_BEZIER_CELL, bentNet());
  const double O[3] = {1, 2, 3}, A[3] = {2, 0, 0.5}, B[3] = {0.25, 3, 0}, C[3] = {0, 0.5, 4};
  const std::vector<int32_t> box = solidOf(SGM_SOLID_FORM_SIX_FACES, boxFacesData(O, A, B, C));
  const double params[3][3] = {{0.3, 0.6, 0.8}, {0.9, 0.1, 0.5}, {0.5, 0.5, 0.05}};
  for (const auto* blob : {&cell, &box}) {
    for (const auto& want : params) {
      double r[33];
      int st = 0;
      SolevlDbl(blob->data(), want[0], want[1], want[2], 0, r, &st);
      ASSERT_EQ(st, 0);
      const float pt[3] = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
      for (float start : {-1.0f, 0.5f}) {
        float u = start, v = start, w = start, found[3];
        SOLID_XYZ_TO_UVW_E2(pt, blob->data(), &u, &v, &w, found);
        EXPECT_NEAR(u, want[0], 1e-4);
        EXPECT_NEAR(v, want[1], 1e-4);
        EXPECT_NEAR(w, want[2], 1e-4);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(found[c], pt[c], 1e-4);
      }
    }
  }
  // A point outside the cell gives the nearest point seen, inside the cube.
  const float outside[3] = {0.5f, 0.6f, -3.0f};
  float u = 0.5f, v = 0.5f, w = 0.5f, found[3];
  SOLID_XYZ_TO_UVW_E2(outside, cell.data(), &u, &v, &w, found);
  EXPECT_NEAR(w, 0.0f, 1e-6);
  EXPECT_GE(u, 0.0f);
  EXPECT_LE(v, 1.0f);
}

// A cell whose face w = 0 collapses to a point (a cone-like cell): the
// derivative matrix is singular there and the iso-surface steps still find
// points of the cell.
TEST(SgmSolid, XyzToUvwThroughACollapsedFace) {
  std::vector<int32_t> net(192);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const float w = k / 3.0f;
        const float xyz[3] = {w * i / 3.0f, w * j / 3.0f, w};
        for (int c = 0; c < 3; ++c) net[64 * c + 16 * k + 4 * j + i] = word(xyz[c]);
      }
  const std::vector<int32_t> cone = solidOf(SGM_SOLID_FORM_BEZIER_CELL, net);
  const float pt[3] = {0.1f, 0.2f, 0.4f};  // u = 0.25, v = 0.5, w = 0.4
  float u = 0.5f, v = 0.5f, w = 0.0f, found[3];
  SOLID_XYZ_TO_UVW_E2(pt, cone.data(), &u, &v, &w, found);
  EXPECT_NEAR(u, 0.25f, 1e-3);
  EXPECT_NEAR(v, 0.5f, 1e-3);
  EXPECT_NEAR(w, 0.4f, 1e-3);
}

namespace {

// A bundle of two Hermite curves on [0, 1]: the path from p0 to p1 with
// tangents t0, t1, and the up curve from a0 to a1 with tangents s0, s1.
std::vector<int32_t> pathBundle(const float p0[3], const float p1[3], const float t0[3], const float t1[3],
                                const float a0[3], const float a1[3], const float s0[3], const float s1[3]) {
  std::vector<int32_t> words = {1, 2, word(0.0f), word(1.0f)};
  const float* const members[2][4] = {{p0, p1, t0, t1}, {a0, a1, s0, s1}};
  for (const auto& m : members)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 4; ++k) words.push_back(word(m[k][c]));
  std::vector<int32_t> b(21, 0);
  b[0] = 117;
  b[5] = SGM_CURVE_HEADER_LENGTH;
  b[18] = word(0.0f), b[19] = word(1.0f), b[20] = word(-1.0f);
  b.insert(b.end(), words.begin(), words.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

std::vector<int32_t> frameSweepData(const std::vector<int32_t>& path, float k) {
  // Profile axes: the square's x along the path's normal, its y along the
  // binormal.
  std::vector<int32_t> data = {0, word(0), word(0), word(0)};
  for (float f : {0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) data.push_back(word(f));
  data.push_back(word(k));
  const std::vector<int32_t> square = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  data.insert(data.end(), square.begin(), square.end());
  data.insert(data.end(), path.begin(), path.end());
  return data;
}

}  // namespace

// Moving-frame sweep along a straight path with the up direction z: the
// square (u, v) goes to (6 w, s u, s v).
TEST(SgmSolid, FrameSweepAlongAStraightPath) {
  const float p0[3] = {0, 0, 0}, p1[3] = {6, 0, 0}, t[3] = {6, 0, 0}, up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
  for (const bool upCollapsed : {false, true}) {
    const std::vector<int32_t> path =
        pathBundle(p0, p1, t, t, upCollapsed ? zero : up, upCollapsed ? zero : up, zero, zero);
    const std::vector<int32_t> blob = solidOf(SGM_SOLID_FORM_SWEEP, frameSweepData(path, 3.0f));
    double r[33];
    int st = -1;
    const double u = 0.25, v = 0.5, w = 0.5, s = 1 + 2 * w;
    SolevlDbl(blob.data(), u, v, w, 1, r, &st);
    ASSERT_EQ(st, 0);
    if (!upCollapsed) {
      const double want[4][3] = {{6 * w, s * u, s * v}, {0, s, 0}, {0, 0, s}, {6, 2 * u, 2 * v}};
      for (int sl = 0; sl < 4; ++sl)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[3 * sl + c], want[sl][c], 1e-6) << sl;
    } else {
      // The fixed up vector (0.1234567, 0.9876543, 0.2468975) gives the frame.
      const double A[3] = {0.1234567, 0.9876543, 0.2468975};
      const double len = std::hypot(A[1], A[2]);
      const double N[3] = {0, A[2] / len, -A[1] / len}, B[3] = {0, A[1] / len, A[2] / len};
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[c], (c == 0 ? 6 * w : 0.0) + s * (u * N[c] + v * B[c]), 1e-6) << c;
    }
  }
  // A path of zero tangent has no frame.
  const std::vector<int32_t> still = pathBundle(p0, p0, zero, zero, up, up, zero, zero);
  const std::vector<int32_t> bad = solidOf(SGM_SOLID_FORM_SWEEP, frameSweepData(still, 1.0f));
  double r[33];
  int st = 0;
  SolevlDbl(bad.data(), 0.5, 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

namespace {

// Every derivative vector of the blob at `at` against central differences
// of the vector it derives from.
void expectDerivativesMatchDifferences(const std::vector<int32_t>& blob, const double at[3]) {
  // Slot derived from, and the direction of the difference.
  const int from[11][2] = {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}, {1, 0}, {2, 1}, {3, 2}, {4, 2}};
  const double h = 1e-5;
  double r[33];
  int st = -1;
  SolevlDbl(blob.data(), at[0], at[1], at[2], 4, r, &st);
  ASSERT_EQ(st, 0);
  for (int s = 1; s < 11; ++s) {
    double lo[33], hi[33], a[3] = {at[0], at[1], at[2]}, b[3] = {at[0], at[1], at[2]};
    a[from[s][1]] -= h, b[from[s][1]] += h;
    SolevlDbl(blob.data(), a[0], a[1], a[2], 4, lo, &st);
    SolevlDbl(blob.data(), b[0], b[1], b[2], 4, hi, &st);
    for (int c = 0; c < 3; ++c) {
      const int src = 3 * from[s][0] + c;
      EXPECT_NEAR(r[3 * s + c], (hi[src] - lo[src]) / (2 * h), 1e-4 * (1 + std::fabs(r[3 * s + c]))) << s;
    }
  }
}

}  // namespace

// A moving-frame sweep along a bent path with a turning up curve.
TEST(SgmSolid, FrameSweepDerivativesMatchDifferences) {
  const float p0[3] = {0, 0, 0}, p1[3] = {4, 3, 1}, t0[3] = {5, 0, 0}, t1[3] = {0, 5, 2};
  const float a0[3] = {0, 0, 1}, a1[3] = {1, 0, 1}, s0[3] = {0.5f, 0, 0}, s1[3] = {0, 0.5f, 0};
  const std::vector<int32_t> blob =
      solidOf(SGM_SOLID_FORM_SWEEP, frameSweepData(pathBundle(p0, p1, t0, t1, a0, a1, s0, s1), 1.5f));
  const double at[3] = {0.3, 0.6, 0.45};
  expectDerivativesMatchDifferences(blob, at);
}

// Faces taken from six different parallelepipeds and corners of a seventh:
// the blend is no longer affine and its mixed derivatives come from the
// edge and corner terms.
TEST(SgmSolid, SixFaceBlendDerivativesMatchDifferences) {
  const double A[3] = {2, 0, 0.5}, B[3] = {0.25, 3, 0}, C[3] = {0, 0.5, 4};
  std::vector<int32_t> data;
  for (int f = 0; f < 7; ++f) {
    const double O[3] = {0.1 * f, -0.2 * f * f, 0.05 * f};
    const double Af[3] = {A[0] + 0.1 * f, A[1], A[2]}, Cf[3] = {C[0], C[1] - 0.1 * f, C[2]};
    const std::vector<int32_t> box = boxFacesData(O, Af, B, Cf);
    if (f < 6) {
      // Face f of this box.
      std::size_t at = 0;
      for (int k = 0; k < f; ++k) at += static_cast<std::size_t>(box[at + 1]);
      data.insert(data.end(), box.begin() + static_cast<std::ptrdiff_t>(at),
                  box.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(box[at + 1])));
    } else {
      data.insert(data.end(), box.end() - 24, box.end());
    }
  }
  const std::vector<int32_t> blob = solidOf(SGM_SOLID_FORM_SIX_FACES, data);
  const double at[3] = {0.35, 0.7, 0.2};
  expectDerivativesMatchDifferences(blob, at);
}

namespace {

// Loft data: squares scaled by scale[i] at height z[i], section parameters
// w[i]; a section of form 999 where broken says so.
std::vector<int32_t> loftData(const std::vector<float>& w, const std::vector<float>& z, const std::vector<float>& scale,
                              int broken = -1) {
  std::vector<int32_t> data = {static_cast<int32_t>(w.size())};
  for (float f : w) data.push_back(word(f));
  for (std::size_t i = 0; i < w.size(); ++i) {
    std::vector<int32_t> f = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
    f[3] = 1;
    f[6] = f[11] = word(scale[i]);
    f[17] = word(z[i]);
    if (static_cast<int>(i) == broken) f[0] = 999;
    data.insert(data.end(), f.begin(), f.end());
  }
  return data;
}

}  // namespace

TEST(SgmSolid, LoftThroughSections) {
  // Equal squares at z = 0, 1, 2: the block (u, v, 2 w).
  const std::vector<int32_t> block = solidOf(SGM_SOLID_FORM_LOFT, loftData({0, 0.5f, 1}, {0, 1, 2}, {1, 1, 1}));
  double r[33];
  int st = -1;
  SolevlDbl(block.data(), 0.3, 0.7, 0.65, 4, r, &st);
  ASSERT_EQ(st, 0);
  const double want[11][3] = {{0.3, 0.7, 1.3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {0, 0, 0}, {0, 0, 0},
                              {0, 0, 0},       {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int s = 0; s < 11; ++s)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[3 * s + c], want[s][c], 1e-9) << s;

  // Growing squares: the u and v derivatives blend the bounding sections,
  // their w derivatives are the sections' differences over the span.
  const std::vector<int32_t> grow = solidOf(SGM_SOLID_FORM_LOFT, loftData({0, 0.5f, 1}, {0, 1, 2}, {1, 2, 4}));
  SolevlDbl(grow.data(), 0.5, 0.5, 0.75, 4, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(r[3], 3.0, 1e-9);   // x_u halfway between 2 and 4
  EXPECT_NEAR(r[7], 3.0, 1e-9);   // y_v
  EXPECT_NEAR(r[15], 4.0, 1e-9);  // x_uw = (4 - 2) / 0.5
  EXPECT_NEAR(r[19], 4.0, 1e-9);  // y_vw
  // The w derivative is that of the point along w.
  double lo[33], hi[33];
  SolevlDbl(grow.data(), 0.5, 0.5, 0.75 - 1e-6, 0, lo, &st);
  SolevlDbl(grow.data(), 0.5, 0.5, 0.75 + 1e-6, 0, hi, &st);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[9 + c], (hi[c] - lo[c]) / 2e-6, 1e-5) << c;

  // Order 0 on a section evaluates that section only.
  const std::vector<int32_t> broken = solidOf(SGM_SOLID_FORM_LOFT, loftData({0, 0.5f, 1}, {0, 1, 2}, {1, 1, 1}, 2));
  SolevlDbl(broken.data(), 0.2, 0.4, 0.5, 0, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(r[0], 0.2, 1e-9);
  EXPECT_NEAR(r[2], 1.0, 1e-9);
  SolevlDbl(broken.data(), 0.2, 0.4, 0.25, 0, r, &st);
  EXPECT_EQ(st, 1);
  SolevlDbl(broken.data(), 0.2, 0.4, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);

  // More than 25 sections are refused.
  std::vector<float> w, z, s;
  for (int i = 0; i < 26; ++i) w.push_back(i / 25.0f), z.push_back(static_cast<float>(i)), s.push_back(1);
  const std::vector<int32_t> many = solidOf(SGM_SOLID_FORM_LOFT, loftData(w, z, s));
  SolevlDbl(many.data(), 0.5, 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

TEST(SgmSolid, ScaledBlock) {
  const std::vector<int32_t> blob = solidOf(SGM_SOLID_FORM_BLOCK, {word(2), word(3), word(4)});
  double r[33];
  for (double& x : r) x = 99.0;
  int st = -1;
  SolevlDbl(blob.data(), 0.5, 0.25, 1.0, 4, r, &st);
  ASSERT_EQ(st, 0);
  const double want[12] = {1, 0.75, 4, 2, 0, 0, 0, 3, 0, 0, 0, 4};
  for (int i = 0; i < 33; ++i) EXPECT_EQ(r[i], i < 12 ? want[i] : 0.0) << i;
}

// Two cells along u over the breakpoints 0, 0.5, 2, each the cubic map;
// derivatives are those of the cell at its local parameters over the cell's
// extents.
TEST(SgmSolid, GridOfBezierCells) {
  const std::vector<int32_t> net = cubicMapNet();
  std::vector<int32_t> data = {3, 2, 2};
  for (float f : {0.0f, 0.5f, 2.0f, 0.0f, 1.0f, 0.25f, 0.75f}) data.push_back(word(f));
  std::vector<int32_t> degenerate = data;
  for (int c = 0; c < 2; ++c) data.insert(data.end(), net.begin(), net.end());
  const float ranges[6] = {0, 2, 0, 1, 0, 1};
  const std::vector<int32_t> blob = solidOf(SGM_SOLID_FORM_CELL_GRID, data, 0, ranges);
  struct Case {
    double u, local, du;
  };
  // u = 0.5 lies on the inner breakpoint: the second cell at its start.
  for (const Case& k : {Case{0.25, 0.5, 0.5}, Case{0.5, 0.0, 1.5}, Case{1.25, 0.5, 1.5}, Case{2.0, 1.0, 1.5}}) {
    double r[33];
    int st = -1;
    SolevlDbl(blob.data(), k.u / 2, 0.3, 0.4, 4, r, &st);
    ASSERT_EQ(st, 0);
    const double q[3] = {k.local, 0.3, (0.4 - 0.25) / 0.5};
    const double ext[3] = {k.du, 1.0, 0.5}, range[3] = {2.0, 1.0, 1.0};
    for (int s = 0; s < 11; ++s) {
      double scale = 1.0;
      for (int d = 0; d < 3; ++d) scale *= std::pow(range[d] / ext[d], kSlot[s][d]);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(r[3 * s + c], scale * cubicMapDerivative(c, q, kSlot[s]), 1e-5) << k.u << " " << s;
    }
  }
  // Order 2 leaves the pure second derivatives alone.
  double r[33];
  for (double& x : r) x = 99.0;
  int st = -1;
  SolevlDbl(blob.data(), 0.6, 0.3, 0.4, 2, r, &st);
  ASSERT_EQ(st, 0);
  for (int i = 21; i < 33; ++i) EXPECT_EQ(r[i], 99.0);
  // A last cell of zero length along u.
  degenerate[5] = word(0.5f);
  for (int c = 0; c < 2; ++c) degenerate.insert(degenerate.end(), net.begin(), net.end());
  const std::vector<int32_t> flat = solidOf(SGM_SOLID_FORM_CELL_GRID, degenerate);
  for (double& x : r) x = 99.0;
  SolevlDbl(flat.data(), 1.0, 0.3, 0.4, 1, r, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(r[0], 99.0);
}
