// Mass properties against closed forms and against the modelling library's
// integration of the same geometry.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Face.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax3.hxx>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geom/eval/geosurface.h"
#include "sgm/sgmmassprop.h"
#include "sgmocct.h"
#include "sgmtestblobs.h"

namespace {

using sgmocct::word;

float real(const std::vector<int32_t>& b, int w) {
  float f;
  std::memcpy(&f, &b[w], 4);
  return f;
}

// A plane (form 1013) o + S a + T b over the unit square, a x b its normal.
std::vector<int32_t> face(const float o[3], const float a[3], const float b[3]) {
  std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  blob[3] = 1;
  const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  for (int r = 0; r < 3; ++r) {
    blob[6 + 4 * r] = word(a[r]), blob[7 + 4 * r] = word(b[r]), blob[8 + 4 * r] = word(n[r]);
    blob[9 + 4 * r] = word(o[r]);
  }
  return blob;
}

// The six faces of the unit cube back to back with 1-based offsets,
// outward (or inward) oriented.
void unitCube(bool outward, std::vector<int32_t>& words, std::vector<int>& offs) {
  const float o0[3] = {0, 0, 0}, ox[3] = {1, 0, 0}, oy[3] = {0, 1, 0}, oz[3] = {0, 0, 1};
  const float X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
  const float* faces[6][3] = {{o0, Y, X}, {oz, X, Y}, {o0, Z, Y}, {ox, Y, Z}, {o0, X, Z}, {oy, Z, X}};
  words.clear(), offs.clear();
  for (const auto& f : faces) {
    offs.push_back(static_cast<int>(words.size()) + 1);
    const std::vector<int32_t> b = outward ? face(f[0], f[1], f[2]) : face(f[0], f[2], f[1]);
    words.insert(words.end(), b.begin(), b.end());
  }
}

TEST(SgmMassProp, LineLengthIsCachedAndRangesRestored) {
  const float a[3] = {0, 0, 0}, b[3] = {3, 4, 0};
  std::vector<int32_t> line = sgmtest::lineBlob(a, b);
  float length = 0;
  SgmCalcCurveLength(line.data(), &length);
  EXPECT_NEAR(length, 5.0f, 1e-5);
  EXPECT_NEAR(real(line, 20), 5.0f, 1e-5);
  // A cached value is returned as it is.
  line[20] = word(7.0f);
  SgmCalcCurveLength(line.data(), &length);
  EXPECT_EQ(length, 7.0f);
  const std::vector<int32_t> before = line;
  SgmCalcCurveLengthRange(line.data(), 0.25f, 0.75f, &length);
  EXPECT_NEAR(length, 2.5f, 1e-5);
  EXPECT_EQ(line, before);
  // Centroid and inertia of the segment: mid point; Ixx = int (y^2 + z^2).
  float m[3], mass = 0, c[3] = {9, 9, 9}, t[6];
  EXPECT_EQ(SgmCalcCurveCentroid(line.data(), 9, m, &mass, c), 0);
  EXPECT_NEAR(mass, 5.0f, 1e-5);
  EXPECT_NEAR(c[0], 1.5f, 1e-5);
  EXPECT_NEAR(c[1], 2.0f, 1e-5);
  SgmCalcCurveInertia(line.data(), 2.0f, 9, t);
  EXPECT_NEAR(t[0], 2 * 5 * 16.0 / 3, 1e-4);   // rho L b_y^2 / 3
  EXPECT_NEAR(t[1], -2 * 5 * 12.0 / 3, 1e-4);  // -rho L a b / 3
  EXPECT_NEAR(t[5], 2 * 5 * 25.0 / 3, 1e-4);
  // A point curve has no length: result -1, centroid untouched.
  std::vector<int32_t> dot = sgmtest::lineBlob(a, a);
  EXPECT_EQ(SgmCalcCurveCentroid(dot.data(), 9, m, &mass, c), -1);
  EXPECT_NEAR(c[0], 1.5f, 1e-5);
}

TEST(SgmMassProp, ClosingChordIsAddedBeyondItsGap) {
  // An open line whose ends differ by 0.000005 per coordinate (sum 0.000015)
  // and one by 0.000003 (sum 0.000009): only the first gets the chord.
  for (const auto& [d, chord] : {std::pair{0.000005f, true}, std::pair{0.000003f, false}}) {
    const float a[3] = {0, 0, 0}, b[3] = {d, d, d};
    const std::vector<int32_t> line = sgmtest::lineBlob(a, b);
    float sums[1];
    SgmIntegrateCurve(line.data(), CRV_INTEGRAND_LENGTH, 9, 1, 1, 1, sums);
    const float len = std::sqrt(3.0f) * d;
    EXPECT_NEAR(sums[0], chord ? 2 * len : len, 1e-9) << d;
  }
}

TEST(SgmMassProp, UnitSquareAreaCentroidAndInertia) {
  std::vector<int32_t> sq = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  float area = 0;
  SgmCalcSurfaceArea(sq.data(), 9, &area);
  EXPECT_NEAR(area, 1.0f, 1e-6);
  EXPECT_NEAR(real(sq, 26), 1.0f, 1e-6);
  float m[3], mass, c[3], t[6];
  ASSERT_EQ(SgmCalcSurfaceCentroid(sq.data(), 9, m, &mass, c), 0);
  EXPECT_NEAR(c[0], 0.5f, 1e-6);
  EXPECT_NEAR(c[1], 0.5f, 1e-6);
  EXPECT_NEAR(c[2], 0.0f, 1e-6);
  ASSERT_EQ(SgmCalcSurfaceInertia(sq.data(), 1.0f, 9, t), 0);
  const float want[6] = {1.0f / 3, -0.25f, 0, 1.0f / 3, 0, 2.0f / 3};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want[i], 1e-6) << i;
  // A trimmed surface is integrated over its trimmed region: the square
  // [0.25, 0.75]^2 less the hole [0.45, 0.55]^2, cached.
  std::vector<int32_t> trimmed = sgmtest::holedPlane();
  SgmCalcSurfaceArea(trimmed.data(), 9, &area);
  EXPECT_NEAR(area, 0.24f, 1e-6);
  EXPECT_EQ(real(trimmed, 26), area);
  // Faces of the solid modeller are not integrated here: area -1, cache
  // untouched.
  std::vector<int32_t> cad = sgmtest::surfaceBlob(SGM_SURFACE_FORM_CAD_FACE);
  SgmCalcSurfaceArea(cad.data(), 9, &area);
  EXPECT_EQ(area, -1.0f);
  EXPECT_LT(real(cad, 26), 0.0f);
}

TEST(SgmMassProp, BlockVolumeCentroidAndInertia) {
  std::vector<int32_t> solid(24, 0);
  solid[0] = 2003;
  solid[5] = 25;
  solid[6] = solid[11] = solid[16] = word(1.0f);
  solid[19] = solid[21] = solid[23] = word(1.0f);
  for (float x : {2.0f, 3.0f, 5.0f}) solid.push_back(word(x));
  // Word 27, the volume cache, follows the block's data here.
  solid.push_back(word(-1.0f));
  solid[1] = static_cast<int32_t>(solid.size());
  float volume = 0;
  int st = -1;
  std::vector<int32_t> cached = solid;
  cached[27] = word(-2.0f);
  SgmCalcSolidVolume(cached.data(), &volume, &st);
  EXPECT_EQ(volume, -2.0f);
  cached[27] = word(-1.0f);
  SgmCalcSolidVolume(cached.data(), &volume, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(volume, 30.0f, 1e-4);
  EXPECT_NEAR(real(cached, 27), 30.0f, 1e-4);
  float m[3], mass, c[3], t[6];
  ASSERT_EQ(SgmCalcSolidCentroid(solid.data(), 9, m, &mass, c), 0);
  EXPECT_NEAR(c[0], 1.0f, 1e-5);
  EXPECT_NEAR(c[1], 1.5f, 1e-5);
  EXPECT_NEAR(c[2], 2.5f, 1e-5);
  SgmCalcSolidInertia(solid.data(), 1.0f, 9, t);
  const double V = 30, a = 2, b = 3, cc = 5;
  EXPECT_NEAR(t[0], V * (b * b + cc * cc) / 3, 1e-3);
  EXPECT_NEAR(t[1], -V * a * b / 4, 1e-3);
  EXPECT_NEAR(t[4], -V * b * cc / 4, 1e-3);
  EXPECT_NEAR(t[5], V * (a * a + b * b) / 3, 1e-3);
}

TEST(SgmMassProp, ClosedFacesEncloseTheUnitCube) {
  std::vector<int32_t> words;
  std::vector<int> offs;
  unitCube(true, words, offs);
  const int count = 6;
  float volume = 0, m[3], c[3], t[6];
  int st = -1;
  SgmCalcBrepVolume(count, words.data(), offs.data(), &volume, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(volume, 1.0f, 1e-6);
  ASSERT_EQ(SgmCalcBrepCentroid(count, words.data(), offs.data(), 9, m, &volume, c), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], 0.5f, 1e-6);
  ASSERT_EQ(SgmCalcBrepInertia(count, words.data(), offs.data(), 1.0f, 9, t), 0);
  const float want[6] = {2.0f / 3, -0.25f, -0.25f, 2.0f / 3, -0.25f, 2.0f / 3};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want[i], 1e-6) << i;
  // 0-based offsets through the face-set entry.
  std::vector<int> zero(offs);
  for (int& o : zero) --o;
  VolSolW(count, words.data(), zero.data(), &volume, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(volume, 1.0f, 1e-6);
  // Inward faces: the volume turns negative and the centroid is refused.
  unitCube(false, words, offs);
  SgmCalcBrepVolume(count, words.data(), offs.data(), &volume, &st);
  EXPECT_NEAR(volume, -1.0f, 1e-6);
  c[0] = 7;
  EXPECT_EQ(SgmCalcBrepCentroid(count, words.data(), offs.data(), 9, m, &volume, c), -1);
  EXPECT_EQ(c[0], 7.0f);
  // A face that cannot be integrated (of the solid modeller) stops the set
  // with the face status; a trimmed plane through the origin adds nothing.
  std::vector<int32_t> cad = sgmtest::surfaceBlob(SGM_SURFACE_FORM_CAD_FACE);
  const int one[1] = {0};
  VolSolW(1, cad.data(), one, &volume, &st);
  EXPECT_EQ(st, SGM_STS_VOLUME_FACE_FAILED);
  std::vector<int32_t> holed = sgmtest::holedPlane();
  VolSolW(1, holed.data(), one, &volume, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(volume, 0.0f, 1e-7);
}

TEST(SgmMassProp, RevolvedSegmentAndPairs) {
  const float a[3] = {0, 1, 0}, b[3] = {0, 1, 1};
  const std::vector<int32_t> seg = sgmtest::lineBlob(a, b);
  float m[3], mass = 0, c[3], t[6] = {};
  ASSERT_EQ(SgmCalcCurveRevolvedCentroid(seg.data(), 3, 2, 9, m, &mass, c), 0);
  EXPECT_NEAR(c[2], 0.5f, 1e-6);
  EXPECT_NEAR(mass, 1.0f, 1e-6);
  SgmCalcCurveRevolvedInertia(seg.data(), 3, 2, 1.0f, 9, t);
  EXPECT_NEAR(t[5], 2 * M_PI, 1e-5);
  EXPECT_NEAR(t[0], M_PI * (1 + 2.0 / 3), 1e-5);
  EXPECT_NEAR(t[3], M_PI * (1 + 2.0 / 3), 1e-5);
  EXPECT_EQ(t[1], 0.0f);
  // The distance from the axis (j = 0) gives the same for this segment.
  float t0[6] = {};
  SgmCalcCurveRevolvedInertia(seg.data(), 3, 0, 1.0f, 9, t0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t0[i], t[i], 1e-5);
  // k = j is refused and writes nothing.
  c[0] = c[1] = c[2] = 4;
  EXPECT_EQ(SgmCalcCurveRevolvedCentroid(seg.data(), 2, 2, 9, m, &mass, c), 1);
  EXPECT_EQ(c[2], 4.0f);
  float untouched[6] = {1, 2, 3, 4, 5, 6};
  SgmCalcCurveRevolvedInertia(seg.data(), 3, 3, 1.0f, 9, untouched);
  EXPECT_EQ(untouched[5], 6.0f);
  const std::vector<int32_t> sq = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  EXPECT_EQ(SgmCalcSurfaceRevolvedInertia(sq.data(), 1, 1, 1.0f, 9, untouched), 1);
  // The unit square revolved about x (k = 1, j = 2): a cylinder of radius 1
  // and length 1 whose centroid lies at x = 0.5.
  ASSERT_EQ(SgmCalcSurfaceRevolvedCentroid(sq.data(), 1, 2, 9, m, &mass, c), 0);
  EXPECT_NEAR(c[0], 0.5f, 1e-6);
  EXPECT_NEAR(mass, 0.5f, 1e-6);
}

// The library's properties of a face (about the origin).
struct Props {
  double mass, c[3], t[6];
};

Props propsOf(const GProp_GProps& g) {
  Props p{};
  p.mass = g.Mass();
  const gp_Pnt c = g.CentreOfMass();
  p.c[0] = c.X(), p.c[1] = c.Y(), p.c[2] = c.Z();
  const gp_Mat I = g.MatrixOfInertia();
  // Moved from the centre of mass to the origin.
  const double m = p.mass, x = c.X(), y = c.Y(), z = c.Z();
  p.t[0] = I(1, 1) + m * (y * y + z * z);
  p.t[1] = I(1, 2) - m * x * y;
  p.t[2] = I(1, 3) - m * x * z;
  p.t[3] = I(2, 2) + m * (x * x + z * z);
  p.t[4] = I(2, 3) - m * y * z;
  p.t[5] = I(3, 3) + m * (x * x + y * y);
  return p;
}

TEST(SgmMassProp, SurfacesAgreeWithTheLibrary) {
  struct Case {
    std::string name;
    std::vector<int32_t> blob;
    Handle(Geom_Surface) occ;
    double u0, u1, v0, v1;
  };
  std::vector<Case> cases;
  const double q = static_cast<float>(M_PI / 2);
  cases.push_back(
      {"torus",
       sgmtest::surfaceBlob(SGM_SURFACE_FORM_TORUS, 1, 1, {word(3), word(1), word(0), word(q), word(0), word(q)}),
       new Geom_ToroidalSurface(gp_Ax3(gp::XOY()), 3, 1), 0, q, 0, q});
  std::vector<int32_t> sphere = sgmtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, 3, 1, {word(2)});
  sphere[20] = word(-1);
  cases.push_back({"sphere", sphere, new Geom_SphericalSurface(gp_Ax3(gp::XOY()), 2), 0, 3, -1, 1});
  const sgmocct::SplineSurface bs =
      sgmocct::splineSurface(4, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, 4, 3, false);
  cases.push_back({"bspline", sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, bs.data),
                   Handle(Geom_Surface)(bs.occ), 0, 1, 0, 1});
  for (Case& c : cases) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(BRepBuilderAPI_MakeFace(c.occ, c.u0, c.u1, c.v0, c.v1, 1e-7).Face(), g, 1e-10);
    const Props want = propsOf(g);
    float area = 0, m[3], mass, cen[3], t[6];
    SgmCalcSurfaceArea(c.blob.data(), 9, &area);
    const double scale = std::max(1.0, want.mass);
    EXPECT_NEAR(area, want.mass, 2e-6 * scale) << c.name;
    ASSERT_EQ(SgmCalcSurfaceCentroid(c.blob.data(), 9, m, &mass, cen), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(cen[i], want.c[i], 2e-6 * (1 + std::fabs(want.c[i]))) << c.name << i;
    ASSERT_EQ(SgmCalcSurfaceInertia(c.blob.data(), 1.0f, 9, t), 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want.t[i], 5e-6 * (1 + std::fabs(want.t[0]))) << c.name << i;
  }
}

TEST(SgmMassProp, CurvesAgreeWithTheLibrary) {
  // A single-span rational cubic, and the same curve in the library
  // integrated by composite Simpson on its exact derivatives (the library's
  // own linear properties pick too few points for a rational curve).
  const sgmocct::SplineCurve c = sgmocct::splineCurve(
      4, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0.5}, {3, 2, -1}, {4, 0, 1}}, {1, 0.8, 1.3, 1});
  std::vector<int32_t> blob(21, 0);
  blob[0] = 102;
  blob[5] = 22;
  blob[18] = word(0), blob[19] = word(1), blob[20] = word(-1);
  blob.insert(blob.end(), c.data.begin(), c.data.end());
  blob[1] = static_cast<int32_t>(blob.size());
  double L = 0, mom[3] = {}, prod[6] = {};
  const int steps = 20000;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps, w = (i == 0 || i == steps) ? 1 : (i % 2 ? 4 : 2);
    gp_Pnt p;
    gp_Vec d;
    c.occ->D1(t, p, d);
    const double f = w * d.Magnitude() / (3.0 * steps), x = p.X(), y = p.Y(), z = p.Z();
    L += f;
    mom[0] += x * f, mom[1] += y * f, mom[2] += z * f;
    prod[0] += (y * y + z * z) * f, prod[1] -= x * y * f, prod[2] -= x * z * f;
    prod[3] += (x * x + z * z) * f, prod[4] -= y * z * f, prod[5] += (x * x + y * y) * f;
  }
  float length = 0, m[3], mass, cen[3], t[6];
  SgmCalcCurveLength(blob.data(), &length);
  EXPECT_NEAR(length, L, 2e-6 * L);
  ASSERT_EQ(SgmCalcCurveCentroid(blob.data(), 9, m, &mass, cen), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(cen[i], mom[i] / L, 2e-6 * (1 + std::fabs(mom[i] / L))) << i;
  SgmCalcCurveInertia(blob.data(), 1.0f, 9, t);
  // Single-precision sums: relative to the largest entry.
  const double big = std::max({std::fabs(prod[0]), std::fabs(prod[3]), std::fabs(prod[5])});
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], prod[i], 5e-6 * big) << i;
}

}  // namespace
