// Boundary-mapped surfaces and surfaces in four-sided loops over a
// cylinder: values and derivatives against the closed form of the cylinder
// composed with a closed-form parameter map that the Coons patch of its
// sides reproduces exactly.
#include "geom/build/mappedsurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmapped.h"
#include "geom/math/blobheader.h"
#include "geom/math/coons.h"
#include "geom/math/uvchain.h"

namespace h53_mappedsurface_test {

const double kPi = 3.14159265358979323846;
constexpr double kR = 2.0, kH = 3.0;

// A cylinder of radius 2 about z, angle over [0, span], height [0, 3].
std::vector<int32_t> cylinder(double span = 2 * kPi) {
  std::vector<int32_t> b(29, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1014, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  GeomBlobSetReal(b.data(), 18, 0.0f);
  GeomBlobSetReal(b.data(), 19, static_cast<float>(span));
  GeomBlobSetReal(b.data(), 20, 0.0f);
  GeomBlobSetReal(b.data(), 21, static_cast<float>(kH));
  GeomBlobSetReal(b.data(), 27, static_cast<float>(kR));
  b[1] = 28;
  return b;
}

// The cylinder's point and derivatives at (u, v) of its unit square:
// vectors P, Pu, Pv, Puu, Pvv, Puv.
void cylinderAt(double u, double v, double out[6][3]) {
  const double a = 2 * kPi * u, w = 2 * kPi, c = std::cos(a), s = std::sin(a);
  const double r[6][3] = {{kR * c, kR * s, kH * v},
                          {-kR * w * s, kR * w * c, 0},
                          {0, 0, kH},
                          {-kR * w * w * c, -kR * w * w * s, 0},
                          {0, 0, 0},
                          {0, 0, 0}};
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k) out[i][k] = r[i][k];
}

// The map (u, v)(s, t) = (0.1 + 0.6 s + 0.1 s t + 0.1 t^2,
// 0.2 + 0.5 t + 0.1 s^2 + 0.05 s^2 t): linear in s or in t term by term,
// so its Coons patch is the map itself. Returns value and first and second
// derivatives: m[0] (u, v), m[1] by s, m[2] by t, m[3] ss, m[4] tt, m[5] st.
void mapAt(double s, double t, double m[6][2]) {
  m[0][0] = 0.1 + 0.6 * s + 0.1 * s * t + 0.1 * t * t;
  m[0][1] = 0.2 + 0.5 * t + 0.1 * s * s + 0.05 * s * s * t;
  m[1][0] = 0.6 + 0.1 * t, m[1][1] = 0.2 * s + 0.1 * s * t;
  m[2][0] = 0.1 * s + 0.2 * t, m[2][1] = 0.5 + 0.05 * s * s;
  m[3][0] = 0.0, m[3][1] = 0.2 + 0.1 * t;
  m[4][0] = 0.2, m[4][1] = 0.0;
  m[5][0] = 0.1, m[5][1] = 0.1 * s;
}

// One UvCubics (8 reals) of the map along a side: s = s0 + ds x, t = t0 + dt x.
void sideCubics(double s0, double ds, double t0, double dt, float* o) {
  double a[6][2], b[6][2];
  mapAt(s0, t0, a);
  mapAt(s0 + ds, t0 + dt, b);
  for (int c = 0; c < 2; ++c) {
    o[4 * c + 0] = static_cast<float>(a[0][c]);
    o[4 * c + 1] = static_cast<float>(b[0][c]);
    o[4 * c + 2] = static_cast<float>(a[1][c] * ds + a[2][c] * dt);
    o[4 * c + 3] = static_cast<float>(b[1][c] * ds + b[2][c] * dt);
  }
}

// The Coons record of the map: side 1 s = 0, side 2 t = 1, side 3 s = 1,
// side 4 t = 0, sides running with the free parameter.
std::vector<int32_t> mapRecord(bool transposed = false) {
  std::vector<float> sides(32);
  if (!transposed) {
    sideCubics(0, 0, 0, 1, &sides[0]);
    sideCubics(0, 1, 1, 0, &sides[8]);
    sideCubics(1, 0, 0, 1, &sides[16]);
    sideCubics(0, 1, 0, 0, &sides[24]);
  } else {
    // The same region with s and t exchanged: the normal turns over.
    sideCubics(0, 1, 0, 0, &sides[0]);
    sideCubics(1, 0, 0, 1, &sides[8]);
    sideCubics(0, 1, 1, 0, &sides[16]);
    sideCubics(0, 0, 0, 1, &sides[24]);
  }
  const int starts[5] = {1, 2, 3, 4, 5};
  const float tol = 0.01f;
  std::vector<int32_t> rec(CoonsRecordWords(4));
  int st = -1;
  COONS_RECORD_FROM_SIDES_UNIFORM(sides.data(), starts, &tol, rec.data(), &st);
  EXPECT_EQ(st, 0);
  return rec;
}

// Evaluation at (s, t), order 3: P, N, PS, PT, PSS, PTT, PST.
std::vector<double> evalAt(const std::vector<int32_t>& blob, double s, double t, int* status) {
  std::vector<double> r(SGM_SURFACE_RESULT_DOUBLES, 0.0);
  SrfevlDbl(blob.data(), s, t, 3, r.data(), status);
  return r;
}

// The composed closed form: cylinder at the map, by the chain rule.
void expectedAt(double s, double t, double e[7][3]) {
  double m[6][2], c[6][3];
  mapAt(s, t, m);
  cylinderAt(m[0][0], m[0][1], c);
  const double *B = c[0], *Bu = c[1], *Bv = c[2], *Buu = c[3], *Bvv = c[4], *Buv = c[5];
  const double uS = m[1][0], vS = m[1][1], uT = m[2][0], vT = m[2][1];
  for (int k = 0; k < 3; ++k) {
    e[0][k] = B[k];
    e[2][k] = uS * Bu[k] + vS * Bv[k];
    e[3][k] = uT * Bu[k] + vT * Bv[k];
    e[4][k] = uS * uS * Buu[k] + 2 * uS * vS * Buv[k] + vS * vS * Bvv[k] + m[3][0] * Bu[k] + m[3][1] * Bv[k];
    e[5][k] = uT * uT * Buu[k] + 2 * uT * vT * Buv[k] + vT * vT * Bvv[k] + m[4][0] * Bu[k] + m[4][1] * Bv[k];
    e[6][k] = uS * uT * Buu[k] + (uS * vT + uT * vS) * Buv[k] + vS * vT * Bvv[k] + m[5][0] * Bu[k] + m[5][1] * Bv[k];
  }
  e[1][0] = e[2][1] * e[3][2] - e[2][2] * e[3][1];
  e[1][1] = e[2][2] * e[3][0] - e[2][0] * e[3][2];
  e[1][2] = e[2][0] * e[3][1] - e[2][1] * e[3][0];
}

void expectMatchesClosedForm(const std::vector<int32_t>& blob) {
  for (double s : {0.0, 0.13, 0.5, 0.87, 1.0})
    for (double t : {0.0, 0.31, 0.5, 0.77, 1.0}) {
      int st = -1;
      const std::vector<double> r = evalAt(blob, s, t, &st);
      ASSERT_EQ(st, 0) << s << " " << t;
      double e[7][3];
      expectedAt(s, t, e);
      for (int v = 0; v < 7; ++v)
        for (int k = 0; k < 3; ++k) {
          const double scale = 1.0 + std::fabs(e[v][k]) + (v >= 4 ? 50.0 : 5.0);
          EXPECT_NEAR(r[3 * v + k], e[v][k], 2e-6 * scale) << "vector " << v << " at " << s << " " << t;
        }
    }
}

TEST(MappedSurface, EvaluatesAsTheBaseThroughTheMap) {
  const std::vector<int32_t> base = cylinder();
  const std::vector<int32_t> rec = mapRecord();
  std::vector<int32_t> blob(GeomMappedSurfaceWords(rec.data(), base.data()) + 4, -7);
  const int origin = GEOM_ORIGIN_OWN, tf = 0;
  int st = -1;
  SGM_BUILD_MAPPED_SURFACE(&origin, base.data(), rec.data(), &tf, nullptr, blob.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(blob[0], 1008);
  EXPECT_EQ(blob[4], 0);
  EXPECT_EQ(blob[1], 27 + rec[0] + base[1]);
  EXPECT_FLOAT_EQ(GeomBlobReal(blob.data(), GEOM_SURFACE_AREA), -1.0f);
  // The region spans part of the cylinder: open both ways.
  EXPECT_EQ(blob[GEOM_SURFACE_CLOSED_U], 0);
  EXPECT_EQ(blob[GEOM_SURFACE_CLOSED_V], 0);
  expectMatchesClosedForm(blob);
  // The parameter map alone against the closed form.
  for (double s : {0.2, 0.6})
    for (double t : {0.1, 0.9}) {
      double m[12], e[6][2];
      int n = 2;
      COONS_UV_MAP_EVAL_DBL(rec.data(), &s, &t, &n, m, &st);
      mapAt(s, t, e);
      const int slot[6] = {0, 4, 6, 8, 10, 2};
      for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 2; ++c) EXPECT_NEAR(m[slot[i] + c], e[i][c], 1e-6) << i;
    }
}

TEST(MappedSurface, EntriesForTrimmedBasesAreasAndOrientation) {
  const std::vector<int32_t> base = cylinder();
  const int origin = GEOM_ORIGIN_OWN, tf = 0;
  const float area = 12.5f;
  // The plain entry refuses a trimmed base and writes nothing: the
  // cylinder trimmed by the square u, v in [0.1, 0.9].
  std::vector<float> loop(48);
  const float corners[5][2] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}, {0.1f, 0.1f}};
  for (int k = 0; k < 4; ++k) {
    const float u0 = corners[k][0], v0 = corners[k][1], u1 = corners[k + 1][0], v1 = corners[k + 1][1];
    const float seg[12] = {u0,
                           u1,
                           u1 - u0,
                           u1 - u0,
                           v0,
                           v1,
                           v1 - v0,
                           v1 - v0,
                           std::min(u0, u1),
                           std::max(u0, u1),
                           std::min(v0, v1),
                           std::max(v0, v1)};
    std::copy(seg, seg + 12, &loop[12 * k]);
  }
  const int one = 1, four = 4, edgeCount = 1, edgeSegs = 4;
  const float lo = 0.1f, hi = 0.9f;
  int size = 0, flags = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &one, &four, &edgeCount, &edgeSegs, &size);
  std::vector<int32_t> trimmed(size + 4, 0);
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &one, &four, &edgeCount, &edgeSegs, loop.data(), &lo, &hi, &lo, &hi, &origin,
                            &tf, nullptr, &flags, trimmed.data());
  ASSERT_EQ(trimmed[0], 1002);
  const std::vector<int32_t> rec = mapRecord();
  std::vector<int32_t> out(400, -7);
  int st = -1;
  SGM_BUILD_MAPPED_SURFACE(&origin, trimmed.data(), rec.data(), &tf, nullptr, out.data(), &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(out[0], -7);
  // The area entry keeps the area; the orientation is compared.
  const std::vector<int32_t> flipped = mapRecord(true);
  SGM_BUILD_MAPPED_SURFACE_AREA(&origin, base.data(), flipped.data(), &tf, nullptr, &area, out.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(GeomBlobReal(out.data(), GEOM_SURFACE_AREA), area);
  EXPECT_EQ(out[4], 1);
  // With the exchange the new normal at the centre agrees with the base's.
  {
    int s1 = 0, s2 = 0;
    double m[12];
    const double h = 0.5;
    const int n = 0;
    COONS_UV_MAP_EVAL_DBL(flipped.data(), &h, &h, &n, m, &s1);
    std::vector<double> nb(SGM_SURFACE_RESULT_DOUBLES), nn(SGM_SURFACE_RESULT_DOUBLES);
    SrfevlDbl(base.data(), m[0], m[1], 1, nb.data(), &s1);
    SrfevlDbl(out.data(), 0.5, 0.5, 1, nn.data(), &s2);
    EXPECT_GT(nb[3] * nn[3] + nb[4] * nn[4] + nb[5] * nn[5], 0.0);
  }
  // Without the comparison the word stays 0.
  SGM_BUILD_MAPPED_SURFACE_NO_FLIP(&origin, base.data(), flipped.data(), &tf, nullptr, &area, out.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out[4], 0);
  // The unflipped record keeps 0 through every comparing entry.
  SGM_BUILD_MAPPED_SURFACE_ANY(&origin, trimmed.data(), rec.data(), &tf, nullptr, out.data(), &st);
  EXPECT_EQ(out[0], 1008);
  EXPECT_FLOAT_EQ(GeomBlobReal(out.data(), GEOM_SURFACE_AREA), -1.0f);
}

TEST(MappedSurface, AlignedBasesGetTheirWordAfterTheRecord) {
  // A base of form 1020 must start on an 8-byte boundary.
  std::vector<int32_t> grid(40, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1020, GEOM_ORIGIN_OWN, 0, nullptr, grid.data());
  grid[1] = 40;
  const std::vector<int32_t> rec = mapRecord();
  const int origin = GEOM_ORIGIN_OWN, tf = 0;
  const float area = 1.0f;
  for (int shift = 0; shift < 2; ++shift) {
    std::vector<int64_t> storage(200, 0);
    int32_t* out = reinterpret_cast<int32_t*>(storage.data()) + shift;
    int st = -1;
    SGM_BUILD_MAPPED_SURFACE_NO_FLIP(&origin, grid.data(), rec.data(), &tf, nullptr, &area, out, &st);
    const int L = rec[0];
    const bool needs = ((27 + L + shift) % 2) != 0;
    EXPECT_EQ(out[27], needs ? L + 1 : L) << shift;
    EXPECT_EQ(out[27 + out[27]], 1020) << shift;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out + 27 + out[27]) % 8, 0u) << shift;
    EXPECT_EQ(out[1], 27 + out[27] + 40) << shift;
  }
}

// A UvSegment (12 reals) from 8 UvCubics reals, box from its ends.
void segmentFrom(const float* c, float* seg) {
  std::copy(c, c + 8, seg);
  seg[8] = std::min(c[0], c[1]), seg[9] = std::max(c[0], c[1]);
  seg[10] = std::min(c[4], c[5]), seg[11] = std::max(c[4], c[5]);
}
// A straight segment from (u0, v0) to (u1, v1).
void lineSegment(float u0, float v0, float u1, float v1, float* seg) {
  const float c[8] = {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0};
  segmentFrom(c, seg);
}

TEST(SurfaceInFourSidedLoop, RectangleGivesTheBaseWithANarrowerWindow) {
  const std::vector<int32_t> base = cylinder();
  // u = 0.2 .. 0.8, v = 0.3 .. 0.9 as a loop of four sides.
  std::vector<float> segs(48);
  lineSegment(0.2f, 0.3f, 0.2f, 0.9f, &segs[0]);
  lineSegment(0.2f, 0.9f, 0.8f, 0.9f, &segs[12]);
  lineSegment(0.8f, 0.9f, 0.8f, 0.3f, &segs[24]);
  lineSegment(0.8f, 0.3f, 0.2f, 0.3f, &segs[36]);
  const int counts[4] = {1, 1, 1, 1}, four = 4, origin = 7, tf = 0;
  std::vector<int32_t> out(600, 0);
  int st = -1;
  SGM_BUILD_SURFACE_BLOB(&four, base.data(), counts, segs.data(), &origin, &tf, nullptr, out.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(out[0], 1014);
  EXPECT_EQ(out[2], GEOM_ORIGIN_OWN);
  EXPECT_NEAR(GeomBlobReal(out.data(), 18), 0.2 * 2 * kPi, 1e-5);
  EXPECT_NEAR(GeomBlobReal(out.data(), 19), 0.8 * 2 * kPi, 1e-5);
  EXPECT_NEAR(GeomBlobReal(out.data(), 20), 0.3 * kH, 1e-6);
  EXPECT_NEAR(GeomBlobReal(out.data(), 21), 0.9 * kH, 1e-6);
  EXPECT_FLOAT_EQ(GeomBlobReal(out.data(), GEOM_SURFACE_AREA), -1.0f);
  EXPECT_EQ(out[GEOM_SURFACE_CLOSED_U], 0);
  const float area = 4.5f;
  SGM_BUILD_SURFACE_BLOB_AREA(&four, base.data(), counts, segs.data(), &origin, &tf, nullptr, &area, out.data(), &st);
  EXPECT_FLOAT_EQ(GeomBlobReal(out.data(), GEOM_SURFACE_AREA), 4.5f);
  float u0, u1, v0, v1;
  int rect = -1;
  SGM_LOOP_IS_PARAM_RECTANGLE(base.data(), counts, segs.data(), &u0, &u1, &v0, &v1, &rect);
  EXPECT_EQ(rect, 1);
  // An oriented base gets a boundary-mapped surface over the same region.
  std::vector<int32_t> oriented = base;
  oriented[4] = 1;
  SGM_BUILD_SURFACE_BLOB(&four, oriented.data(), counts, segs.data(), &origin, &tf, nullptr, out.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out[0], 1008);
  EXPECT_EQ(out[2], 7);
  // A rectangle that reaches u = 1.02 is no window of the base.
  lineSegment(0.8f, 0.9f, 0.8f, 0.3f, &segs[24]);
  std::vector<float> wide = segs;
  lineSegment(0.2f, 0.3f, 0.2f, 0.9f, &wide[0]);
  lineSegment(0.2f, 0.9f, 1.02f, 0.9f, &wide[12]);
  lineSegment(1.02f, 0.9f, 1.02f, 0.3f, &wide[24]);
  lineSegment(1.02f, 0.3f, 0.2f, 0.3f, &wide[36]);
  SGM_LOOP_IS_PARAM_RECTANGLE(base.data(), counts, wide.data(), &u0, &u1, &v0, &v1, &rect);
  EXPECT_EQ(rect, 0);
  SGM_BUILD_SURFACE_BLOB(&four, base.data(), counts, wide.data(), &origin, &tf, nullptr, out.data(), &st);
  EXPECT_EQ(out[0], 1008);
  // Three sides: nothing written.
  std::vector<int32_t> untouched(600, -3);
  const int three = 3;
  SGM_BUILD_SURFACE_BLOB(&three, base.data(), counts, segs.data(), &origin, &tf, nullptr, untouched.data(), &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(untouched[0], -3);
}

TEST(SurfaceInFourSidedLoop, CurvedLoopEvaluatesAsTheBaseThroughItsCoonsPatch) {
  const std::vector<int32_t> base = cylinder();
  // The loop A B C D round the mapped region: s = 0 upwards, t = 1 along,
  // then s = 1 downwards and t = 0 back (sides 3 and 4 run against the
  // Coons sides).
  std::vector<float> segs(48), c(8);
  sideCubics(0, 0, 0, 1, c.data()), segmentFrom(c.data(), &segs[0]);
  sideCubics(0, 1, 1, 0, c.data()), segmentFrom(c.data(), &segs[12]);
  sideCubics(1, 0, 1, -1, c.data()), segmentFrom(c.data(), &segs[24]);
  sideCubics(1, -1, 0, 0, c.data()), segmentFrom(c.data(), &segs[36]);
  const int counts[4] = {1, 1, 1, 1}, four = 4, origin = GEOM_ORIGIN_OWN, tf = 0;
  std::vector<int32_t> out(600, 0);
  int st = -1;
  SGM_BUILD_SURFACE_BLOB(&four, base.data(), counts, segs.data(), &origin, &tf, nullptr, out.data(), &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(out[0], 1008);
  // The map keeps the sense of the base's normal: no exchange.
  EXPECT_EQ(out[4], 0);
  expectMatchesClosedForm(out);
}

TEST(SurfaceEdgeNormalCheck, VanishingAndTurningNormals) {
  const float h = 0.25f;
  int st = -1;
  float u = -1, v = -1;
  // A cylinder's normal turns by 7.2 degrees between samples: it passes.
  const std::vector<int32_t> cyl = cylinder();
  SGM_SURFACE_EDGE_NORMAL_CHECK_UV(cyl.data(), &h, &u, &v, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(v, 0.0f);
  // Fifteen turns: 108 degrees between the first two samples of v = 0.
  const std::vector<int32_t> wound = cylinder(30 * kPi);
  SGM_SURFACE_EDGE_NORMAL_CHECK_UV(wound.data(), &h, &u, &v, &st);
  EXPECT_EQ(st, 1);
  EXPECT_FLOAT_EQ(u, 0.02f);
  EXPECT_FLOAT_EQ(v, 0.0f);
  // A loop whose side 2 overshoots u = 0.8 and comes back: along that edge
  // dP/ds reverses and the normal turns over. The cylinder passes, so the
  // build fails (the base is oriented, so the loop takes the Coons path).
  std::vector<float> segs(48);
  lineSegment(0.2f, 0.3f, 0.2f, 0.9f, &segs[0]);
  const float over[8] = {0.2f, 0.8f, 3.0f, -3.0f, 0.9f, 0.9f, 0.0f, 0.0f};
  segmentFrom(over, &segs[12]);
  lineSegment(0.8f, 0.9f, 0.8f, 0.3f, &segs[24]);
  lineSegment(0.8f, 0.3f, 0.2f, 0.3f, &segs[36]);
  const int counts[4] = {1, 1, 1, 1}, four = 4, origin = GEOM_ORIGIN_OWN, tf = 0;
  std::vector<int32_t> oriented = cyl;
  oriented[4] = 1;
  std::vector<int32_t> folded(600, 0);
  SGM_BUILD_SURFACE_BLOB(&four, oriented.data(), counts, segs.data(), &origin, &tf, nullptr, folded.data(), &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(folded[0], 1008);  // complete and left in place
  SGM_SURFACE_EDGE_NORMAL_CHECK(oriented.data(), &h, &st);
  EXPECT_EQ(st, 0);
  // Over a base that fails the check itself, the new surface is accepted.
  std::vector<int32_t> woundOriented = wound;
  woundOriented[4] = 1;
  SGM_BUILD_SURFACE_BLOB(&four, woundOriented.data(), counts, segs.data(), &origin, &tf, nullptr, folded.data(), &st);
  EXPECT_EQ(folded[0], 1008);
  EXPECT_EQ(st, 0);
}

// A trimmed surface is checked along the edges of its outer loop, on its
// base: the square [0.1, 0.9]^2 as four edges of one straight segment each.
TEST(SurfaceEdgeNormalCheck, TrimmedSurfacesAlongTheirOuterLoop) {
  const float corners[5][2] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}, {0.1f, 0.1f}};
  std::vector<float> loop(48);
  for (int k = 0; k < 4; ++k)
    lineSegment(corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1], &loop[12 * k]);
  const int one = 1, four = 4, edges = 4, edgeSegs[4] = {1, 1, 1, 1}, origin = GEOM_ORIGIN_OWN, tf = 0;
  const float lo = 0.1f, hi = 0.9f, h = 0.25f;
  auto trimmedOver = [&](const std::vector<int32_t>& base) {
    int size = 0, flags = 0;
    SGM_TRIMMED_SURFACE_SIZE(base.data(), &one, &four, &edges, edgeSegs, &size);
    std::vector<int32_t> t(size + 4, 0);
    std::vector<float> segs = loop;
    SGM_BUILD_TRIMMED_SURFACE(base.data(), &one, &four, &edges, edgeSegs, segs.data(), &lo, &hi, &lo, &hi, &origin, &tf,
                              nullptr, &flags, t.data());
    EXPECT_EQ(t[0], 1002);
    EXPECT_EQ(flags, 0);
    return t;
  };
  float u = -1, v = -1;
  int st = -1;
  // Once round: 0.8 x 360 / 50 = 5.76 degrees between samples of an edge
  // along u; the normal is constant along the edges of constant u.
  const std::vector<int32_t> plain = trimmedOver(cylinder());
  SGM_SURFACE_EDGE_NORMAL_CHECK_UV(plain.data(), &h, &u, &v, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(v, 0.0f);
  // Fifteen turns: 86.4 degrees between the first two samples of edge 1
  // (cos 0.063 <= 0.25), at the base's (0.1 + 0.8 x 0.02, 0.1).
  const std::vector<int32_t> wound = trimmedOver(cylinder(30 * kPi));
  SGM_SURFACE_EDGE_NORMAL_CHECK_UV(wound.data(), &h, &u, &v, &st);
  EXPECT_EQ(st, 1);
  EXPECT_NEAR(u, 0.116f, 1e-6f);
  EXPECT_NEAR(v, 0.1f, 1e-6f);
  // With a loop-edge count but no edge curves, the edges are walked along
  // the loop's segments: the same turn is found, not a pass on no work.
  {
    GeomBuildHooks hooks;
    hooks.trimLoopEdgeCount = [](const int32_t*, int) { return 4; };
    GeomBuildSetHooks(hooks);
    u = v = -1, st = -1;
    SGM_SURFACE_EDGE_NORMAL_CHECK_UV(wound.data(), &h, &u, &v, &st);
    GeomBuildSetHooks(GeomBuildHooks{});
    EXPECT_EQ(st, 1);
    EXPECT_NEAR(u, 0.116f, 1e-6f);
    EXPECT_NEAR(v, 0.1f, 1e-6f);
  }
  // An edge whose segment count reaches past the loop's segments is not
  // checked, and says so (status 2), on a loop that would pass as on one
  // that would fail.
  for (const std::vector<int32_t>* t : {&plain, &wound}) {
    std::vector<int32_t> bad = *t;
    const int body = GEOM_SURFACE_BODY - 1;
    const int32_t* copy = bad.data() + body + bad[static_cast<size_t>(body + 1)] - 1;
    const size_t edgesAt = static_cast<size_t>(copy - bad.data()) + static_cast<size_t>(copy[GEOM_BLOB_LENGTH]);
    ASSERT_LT(edgesAt + 1, bad.size());
    ASSERT_EQ(bad[edgesAt], 4);
    bad[edgesAt + 1] = 1000;
    st = -1;
    SGM_SURFACE_EDGE_NORMAL_CHECK_UV(bad.data(), &h, &u, &v, &st);
    EXPECT_EQ(st, 2);
  }
}

}  // namespace h53_mappedsurface_test
