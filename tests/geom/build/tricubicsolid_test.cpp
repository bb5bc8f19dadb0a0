// Solids rebuilt as grids of tricubic cells: a tricubic source is
// reproduced exactly by any knot grid, so the rebuilt solid must evaluate
// to the source everywhere.
#include "geom/build/tricubicsolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geosolid.h"
#include "geom/math/blobheader.h"

namespace h59_tricubicsolid_test {

// A tricubic Bezier cell (form 2001) with an uneven net, placed by a
// rotation about z by 30 degrees and the translation (10, -5, 2).
std::vector<int32_t> bezierCell(int company) {
  // The placement is not the identity, so a rebuild that dropped or applied it twice would land in
  // the wrong place and fail the comparison with the source.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const float M[12] = {static_cast<float>(c),
                       static_cast<float>(-s),
                       0,
                       10,
                       static_cast<float>(s),
                       static_cast<float>(c),
                       0,
                       -5,
                       0,
                       0,
                       1,
                       2};
  std::vector<int32_t> b(29 + 192, 0);
  GeomBlobHeaderInit(GEOM_SOLID_BODY, 2001, company, 1, M, b.data());
  unsigned seed = 7;
  // A fixed seed and unsigned wrap-around give the same net on every run. The results lie from
  // -0.2 to just under 0.2, small against the spacing of 1 between neighbouring points in u.
  auto jitter = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) % 1000) / 2500.0 - 0.2;
  };
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        // Net points run u first, then v, then w, with 64 reals for each coordinate. For i = 3, j
        // = 0, k = 1 the x is at 28 + 3 + 16 = 47, y at 111 and z at 175.
        const int at = 28 + i + 4 * j + 16 * k;
        GeomBlobSetReal(b.data(), at, static_cast<float>(i + jitter()));
        // The mixed terms i k and i j make y and z depend on more than one parameter, so swapped
        // parameter directions show up as wrong points.
        GeomBlobSetReal(b.data(), at + 64, static_cast<float>(0.8 * j + 0.3 * i * k / 9.0 + jitter()));
        GeomBlobSetReal(b.data(), at + 128, static_cast<float>(1.5 * k + 0.2 * i * j + jitter()));
      }
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The knots of each direction must rise strictly. They are parameters of the source solid and need
// not reach 0 or 1.
struct Grid {
  const char* name;
  std::vector<float> u, v, w;
};

TEST(BuildTricubicSolid, ReproducesATricubicSourceOnEveryGrid) {
  const std::vector<int32_t> source = bezierCell(40686);
  const Grid grids[] = {
      {"one cell", {0, 1}, {0, 1}, {0, 1}},
      {"uneven cells", {0, 0.4f, 1}, {0, 1}, {0, 0.3f, 0.7f, 1}},
      {"inner box", {0.2f, 0.5f, 0.9f}, {0.1f, 0.6f}, {0.25f, 0.75f}},
  };
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.name);
    // The counts are of knots, and each direction has one cell fewer. The uneven grid has 3, 2 and
    // 4 knots, hence 2 * 1 * 3 = 6 cells and 31 + 9 + 6 * 192 = 1192 words.
    const int nu = static_cast<int>(g.u.size()), nv = static_cast<int>(g.v.size()), nw = static_cast<int>(g.w.size());
    const int size = SgmTricubicSolidSize(nu, nv, nw);
    ASSERT_EQ(size, 31 + nu + nv + nw + 192 * (nu - 1) * (nv - 1) * (nw - 1));
    std::vector<int32_t> blob(size + 3, -9);
    int status = -1;
    SGM_BUILD_TRICUBIC_SOLID(&nu, &nv, &nw, g.u.data(), g.v.data(), g.w.data(), source.data(), blob.data(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(blob[0], 2013);
    EXPECT_EQ(blob[1], size);
    EXPECT_EQ(blob[2], 40686);
    // The result carries no placement of its own yet has to match the placed source, so the cell
    // nets must hold coordinates that are already rotated and moved.
    EXPECT_EQ(blob[3], 0) << "identity placement";
    EXPECT_EQ(GeomBlobReal(blob.data(), 6), 1.0f);
    EXPECT_EQ(GeomBlobReal(blob.data(), 9), 0.0f);
    EXPECT_EQ(blob[28], nu);
    EXPECT_EQ(blob[29], nv);
    EXPECT_EQ(blob[30], nw);
    // The knots follow the three counts from word 31 on, u then v then w. The last u and the first
    // w pin down both the order and the offsets.
    EXPECT_EQ(GeomBlobReal(blob.data(), 31 + nu - 1), g.u.back());
    EXPECT_EQ(GeomBlobReal(blob.data(), 31 + nu + nv), g.w.front());
    EXPECT_EQ(blob[size], -9) << "nothing written past the length";
    // Inside the knot box the rebuilt solid is the source, derivatives too.
    for (double a : {0.0, 0.37, 0.5, 1.0})
      for (double b : {0.0, 0.61, 1.0})
        for (double c : {0.0, 0.29, 0.83, 1.0}) {
          // The rebuilt solid keeps the source's parameters instead of stretching the knot box to
          // 0 .. 1, so both are evaluated at the same u, v, w. In the inner box a = 0.5 gives u =
          // 0.55.
          const double u = g.u.front() + a * (g.u.back() - g.u.front());
          const double v = g.v.front() + b * (g.v.back() - g.v.front());
          const double w = g.w.front() + c * (g.w.back() - g.w.front());
          double want[SGM_SOLID_RESULT_DOUBLES], got[SGM_SOLID_RESULT_DOUBLES];
          int s1 = 0, s2 = 0;
          SolevlDbl(source.data(), u, v, w, 1, want, &s1);
          SolevlDbl(blob.data(), u, v, w, 1, got, &s2);
          ASSERT_EQ(s1, 0);
          ASSERT_EQ(s2, 0);
          // Twelve values are the point and its three first derivatives. The bound grows with the
          // value, so 10 is allowed 2.2e-3, because single-precision net points lose more in
          // derivatives over narrow cells.
          for (int x = 0; x < 12; ++x)
            EXPECT_NEAR(got[x], want[x], 2e-4 * (1 + std::fabs(want[x]))) << u << v << w << x;
        }
  }
}

TEST(BuildTricubicSolid, StoresCellsUFirstWithTheirCornersAtTheKnots) {
  const std::vector<int32_t> source = bezierCell(GEOM_ORIGIN_OWN);
  const float u[3] = {0, 0.5f, 1}, v[2] = {0, 1}, w[2] = {0, 1};
  const int nu = 3, nv = 2, nw = 2;
  std::vector<int32_t> blob(SgmTricubicSolidSize(nu, nv, nw));
  int status = -1;
  SGM_BUILD_TRICUBIC_SOLID(&nu, &nv, &nw, u, v, w, source.data(), blob.data(), &status);
  ASSERT_EQ(status, 0);
  // The end points of a Bezier net's edges are the corner points: x of the
  // first cell runs from P(0, 0, 0) to P(0.5, 0, 0), the second from there
  // to P(1, 0, 0).
  const int cells = 31 + 7;
  double p[SGM_SOLID_RESULT_DOUBLES];
  int s = 0;
  const double corners[3] = {0.0, 0.5, 1.0};
  double x[3];
  for (int i = 0; i < 3; ++i) SolevlDbl(source.data(), corners[i], 0, 0, 0, p, &s), x[i] = p[0];
  // Within a cell's x net, entries 0 and 3 are the ends of its first u edge. The next cell starts
  // 192 words later, so the value at the knot 0.5 is stored twice, as the end of one cell and the
  // start of the next.
  EXPECT_NEAR(GeomBlobReal(blob.data(), cells + 0), x[0], 1e-5);
  EXPECT_NEAR(GeomBlobReal(blob.data(), cells + 3), x[1], 1e-5);
  EXPECT_NEAR(GeomBlobReal(blob.data(), cells + 192 + 0), x[1], 1e-5);
  EXPECT_NEAR(GeomBlobReal(blob.data(), cells + 192 + 3), x[2], 1e-5);
}

TEST(BuildTricubicSolid, RefusesRepeatedKnotsShortVectorsAndBadSources) {
  const std::vector<int32_t> source = bezierCell(GEOM_ORIGIN_OWN);
  std::vector<int32_t> bad = source;
  bad[0] = 2099;
  // The source is held by pointer, so the solids above must outlive the rows.
  struct Row {
    const char* name;
    std::vector<float> u;
    const std::vector<int32_t>* solid;
  } rows[] = {
      {"repeated knot", {0, 0.5f, 0.5f, 1}, &source},
      {"one knot", {0.5f}, &source},
      {"source of no solid form", {0, 1}, &bad},
  };
  const float v[2] = {0, 1}, w[2] = {0, 1};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const int nu = static_cast<int>(r.u.size()), nv = 2, nw = 2;
    // Zero filling makes word 1 a sign of whether anything was stored. The size allows for three
    // cells, the count that the four knots of the first row would give.
    std::vector<int32_t> blob(31 + nu + 4 + 192 * 3, 0);
    int status = 0;
    SGM_BUILD_TRICUBIC_SOLID(&nu, &nv, &nw, r.u.data(), v, w, r.solid->data(), blob.data(), &status);
    // Any nonzero status counts as a refusal; the particular code is not fixed here.
    EXPECT_NE(status, 0);
    EXPECT_EQ(blob[1], 0) << "no length: nothing stored";
  }
}

}  // namespace h59_tricubicsolid_test
