// Knot patterns of Bezier-span nets against hand-worked vectors, and the
// double-precision spline surface blob against the kernel's B-spline
// surface built from the same poles, weights and knots.
#include "geom/eval/numerics/dblspline.h"

#include <gtest/gtest.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace facerefit;

namespace {

// One row of the knot pattern table. k is the order, not the degree, so a solved pattern has as
// many knots as points plus k; rows with a nonzero status leave knots and breaks empty because the
// loop stops before comparing them.
struct DblPatternCase {
  const char* name;
  std::vector<double> points;  // x of each point (y = z = 0)
  int k;
  int status;
  std::vector<double> knots, breaks;
};

std::vector<double> dblLine(const std::vector<double>& xs) {
  std::vector<double> p;
  for (double x : xs) p.insert(p.end(), {x, 0.0, 0.0});
  return p;
}

TEST(DblSplineKnotPattern, BezierSpanWalk) {
  // Spans that share their end poles need a multiple of k - 1 poles plus one: 4, 7 or 10 for order
  // 4, and 5 for two spans of order 3. Six poles of order 4 fit no such count. Eight fit only
  // because the near-coincident pair splits them into 4 + 4, which gives the middle knot k copies
  // and not k - 1.
  const std::vector<DblPatternCase> cases = {
      {"one span", {0, 1, 2, 3}, 4, 0, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 1}},
      {"two spans", {0, 1, 2, 3, 4, 5, 6}, 4, 0, {0, 0, 0, 0, .5, .5, .5, 1, 1, 1, 1}, {0, .5, 1}},
      {"three spans",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       4,
       0,
       {0, 0, 0, 0, 1. / 3, 1. / 3, 1. / 3, 2. / 3, 2. / 3, 2. / 3, 1, 1, 1, 1},
       {0, 1. / 3, 2. / 3, 1}},
      {"break at a coincident pair",
       {0, 1, 2, 3, 3.00001, 4, 5, 6},
       4,
       0,
       {0, 0, 0, 0, .5, .5, .5, .5, 1, 1, 1, 1},
       {0, .5, 1}},
      {"quadratic spans", {0, 1, 2, 3, 4}, 3, 0, {0, 0, 0, .5, .5, 1, 1, 1}, {0, .5, 1}},
      {"count off the pattern", {0, 1, 2, 3, 4, 5}, 4, 3, {}, {}},
      {"fewer points than the order", {0, 1}, 4, 3, {}, {}},
  };
  for (const DblPatternCase& c : cases) {
    const std::vector<double> p = dblLine(c.points);
    const int n = static_cast<int>(c.points.size());
    // Both arrays are longer than needed and filled with -1, which is no valid knot, so a write
    // past the last knot shows up below.
    std::vector<double> knots(n + c.k + 4, -1.0), breaks(n + c.k, -1.0);
    int nb = 0;
    testing::internal::CaptureStdout();
    const int st = KNOT_PATTERN(1, 1, p.data(), n, c.k, knots.data(), 0, breaks.data(), &nb);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The release comes before the assertion, because a failed ASSERT leaves the test at once and
    // would otherwise keep this case's tables alive for later tests.
    KNOT_PATTERN(3, 0, nullptr, 0, 0, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(st, c.status) << c.name;
    if (st != 0) {
      EXPECT_EQ(printed, "ERROR 3 -- CANNOT SOLVE KNOT PATTERN\n") << c.name;
      continue;
    }
    EXPECT_EQ(printed, "") << c.name;
    ASSERT_EQ(static_cast<int>(c.knots.size()), n + c.k) << c.name;
    for (int i = 0; i < n + c.k; ++i) EXPECT_NEAR(knots[i], c.knots[i], 1e-15) << c.name << " knot " << i;
    EXPECT_EQ(knots[n + c.k], -1.0) << c.name << ": nothing written past n + k";
    ASSERT_EQ(nb, static_cast<int>(c.breaks.size())) << c.name;
    for (int i = 0; i < nb; ++i) EXPECT_NEAR(breaks[i], c.breaks[i], 1e-15) << c.name;
  }
}

TEST(DblSplineKnotPattern, GivenKnotsAreScaledAndMerged) {
  // n = 5, k = 3: eight knots; the two knots 1e-6 apart (after scaling)
  // give one break-point.
  std::vector<double> knots = {2, 2, 2, 4, 4.000002, 8, 8, 8}, breaks(8);
  int nb = 0;
  ASSERT_EQ(KNOT_PATTERN(2, 1, nullptr, 5, 3, knots.data(), 8, breaks.data(), &nb), 0);
  // The knots are shifted by 2 and divided by 6, so 4 becomes 1/3 and 4.000002 lands about 3.3e-7
  // above it. Both stay in the knot vector as they are; only the break-point list joins them, and
  // it keeps the lower value.
  const double want[] = {0, 0, 0, 1. / 3, 2.000002 / 6, 1, 1, 1};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(knots[i], want[i], 1e-15);
  ASSERT_EQ(nb, 3);
  EXPECT_DOUBLE_EQ(breaks[0], 0.0);
  EXPECT_NEAR(breaks[1], 1. / 3, 1e-15);
  EXPECT_DOUBLE_EQ(breaks[2], 1.0);
}

TEST(DblSplineKnotPattern, SecondPassMapsGroupsOntoBreakPoints) {
  const std::vector<double> p = dblLine({0, 1, 2, 3, 4, 5, 6});
  std::vector<double> knots(11), breaks(11);
  int nb = 0;
  // This first pass has to run before the second one, which reuses the knot groups found here:
  // four, three and four knots for the seven poles.
  ASSERT_EQ(KNOT_PATTERN(1, 1, p.data(), 7, 4, knots.data(), 0, breaks.data(), &nb), 0);
  // New break-points 0, 3, 4 scale to 0, 0.75, 1.
  std::vector<double> fresh = {0, 3, 4};
  int three = 3;
  ASSERT_EQ(KNOT_PATTERN(1, 2, p.data(), 7, 4, knots.data(), 0, fresh.data(), &three), 0);
  const double want[] = {0, 0, 0, 0, .75, .75, .75, 1, 1, 1, 1};
  for (int i = 0; i < 11; ++i) EXPECT_DOUBLE_EQ(knots[i], want[i]) << i;
  // A count that is not the number of spans plus one, and a second pass
  // after the tables are released, fail with 4 and leave the knots.
  int four = 4;
  std::vector<double> more = {0, 1, 2, 3};
  EXPECT_EQ(KNOT_PATTERN(1, 2, p.data(), 7, 4, knots.data(), 0, more.data(), &four), 4);
  EXPECT_DOUBLE_EQ(knots[4], .75);
  EXPECT_EQ(KNOT_PATTERN(3, 0, nullptr, 0, 0, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(KNOT_PATTERN(1, 2, p.data(), 7, 4, knots.data(), 0, fresh.data(), &three), 4);
}

// ---- the blob against the kernel's surface ----

struct DblNet {
  // A pole net with nu x nv poles of orders ku and kv. Poles are stored as x, y, z with u running
  // fastest, so pole (i, j) starts at 3 * (j * nu + i). An empty w means a polynomial surface;
  // otherwise it holds one weight per pole in the same order.
  int nu, nv, ku, kv;
  std::vector<double> pts, w;
};

// The doubles of the blob's data block.
std::vector<double> dblBlobDoubles(const std::vector<int32_t>& blob) {
  // The doubles start after 28 + 13 words and the padding counted in word 38. With a padding of 1
  // that is word 42, an even word, which puts them on a multiple of 8 bytes from the start of the
  // blob. Word 1 is the used length in 32-bit words, hence the division by 2, and memcpy avoids
  // reading the integers through a double pointer.
  const int first = 28 + 13 + blob[38];
  std::vector<double> d((blob[1] - first) / 2);
  std::memcpy(d.data(), blob.data() + first, sizeof(double) * d.size());
  return d;
}

void dblFlatToOcc(const double* k, int count, Handle(TColStd_HArray1OfReal) & knots,
                  Handle(TColStd_HArray1OfInteger) & mults) {
  std::vector<double> kv;
  std::vector<int> mv;
  for (int i = 0; i < count; ++i) {
    // Only exactly equal neighbours are joined: 0, 0, 0, 0, .5, .5, .5, 1, 1, 1, 1 becomes knots
    // 0, .5, 1 with multiplicities 4, 3, 4. Repeated knots must therefore be bitwise copies, or
    // the multiplicities come out too low.
    if (!kv.empty() && k[i] == kv.back())
      ++mv.back();
    else
      kv.push_back(k[i]), mv.push_back(1);
  }
  knots = new TColStd_HArray1OfReal(1, static_cast<int>(kv.size()));
  mults = new TColStd_HArray1OfInteger(1, static_cast<int>(kv.size()));
  for (size_t i = 0; i < kv.size(); ++i)
    knots->SetValue(static_cast<int>(i) + 1, kv[i]), mults->SetValue(static_cast<int>(i) + 1, mv[i]);
}

Handle(Geom_BSplineSurface) dblOccSurface(const DblNet& net, const double* uk, const double* vk) {
  TColgp_Array2OfPnt poles(1, net.nu, 1, net.nv);
  TColStd_Array2OfReal weights(1, net.nu, 1, net.nv);
  for (int j = 0; j < net.nv; ++j)
    for (int i = 0; i < net.nu; ++i) {
      const double* p = &net.pts[3 * (j * net.nu + i)];
      poles.SetValue(i + 1, j + 1, gp_Pnt(p[0], p[1], p[2]));
      weights.SetValue(i + 1, j + 1, net.w.empty() ? 1.0 : net.w[j * net.nu + i]);
    }
  Handle(TColStd_HArray1OfReal) uks, vks;
  Handle(TColStd_HArray1OfInteger) ums, vms;
  dblFlatToOcc(uk, net.nu + net.ku, uks, ums);
  dblFlatToOcc(vk, net.nv + net.kv, vks, vms);
  // The kernel takes degrees, one less than the orders. Without weights the polynomial constructor
  // is used, and the unit weights filled in above are left out.
  if (net.w.empty()) return new Geom_BSplineSurface(poles, *uks, *vks, *ums, *vms, net.ku - 1, net.kv - 1);
  return new Geom_BSplineSurface(poles, weights, *uks, *vks, *ums, *vms, net.ku - 1, net.kv - 1);
}

// A wavy net over [0, 2 nu] x [0, nv].
DblNet dblWavyNet(int nu, int nv, int k, bool rational) {
  DblNet n{nu, nv, k, k, {}, {}};
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      n.pts.insert(n.pts.end(), {2.0 * i + 0.3 * j, 1.0 * j + 0.1 * i * i, std::sin(0.7 * i) * std::cos(0.5 * j)});
      // The weight is 1 plus 0.4 times a squared sine, so it stays between 1 and 1.4 and the
      // rational denominator cannot vanish.
      if (rational) n.w.push_back(1.0 + 0.4 * std::sin(1.3 * i + 0.7 * j) * std::sin(1.3 * i + 0.7 * j));
    }
  return n;
}

std::vector<int32_t> dblBuild(const DblNet& n, int status = 0) {
  // The buffer has the maximum size for this net, so the blob can be shorter than the vector; word
  // 1 tells how much is used. The build gets no knots, so it has to derive them from the poles.
  std::vector<int32_t> blob(SplineSurfaceDblMaxWords(n.nu, n.nv, n.ku, n.kv, n.w.empty() ? 0 : 1));
  EXPECT_EQ(SPLINE_SURFACE_BUILD_DBL(7, n.nu, n.nv, n.ku, n.kv, n.w.empty() ? 0 : 1, n.w.empty() ? nullptr : n.w.data(),
                                     n.pts.data(), 0, nullptr, 0, nullptr, blob.data()),
            status);
  return blob;
}

void dblExpectMatchesKernel(const std::vector<int32_t>& blob, const Handle(Geom_BSplineSurface) & occ, double tol) {
  for (double u : {0.0, 0.13, 0.5, 0.61, 0.999, 1.0})
    for (double v : {0.0, 0.27, 0.5, 0.8, 1.0}) {
      double out[21];
      int st = -1;
      SPLINE_SURFACE_EVAL_DBL(blob.data(), u, v, 3, out, &st);
      ASSERT_EQ(st, 0);
      gp_Pnt p;
      gp_Vec su, sv, suu, svv, suv;
      occ->D2(u, v, p, su, sv, suu, svv, suv);
      // The 21 doubles are seven vectors in this order: point, normal, first derivatives in u and
      // v, then uu, vv and uv. The normal is the plain cross product and is not scaled to unit
      // length.
      const gp_Vec want[7] = {gp_Vec(p.XYZ()), su.Crossed(sv), su, sv, suu, svv, suv};
      for (int q = 0; q < 7; ++q) {
        // The allowed error grows with the length of the vector, so it is relative for long
        // derivatives and absolute for those near zero.
        const double scale = 1.0 + want[q].Magnitude();
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(out[3 * q + c], want[q].Coord(c + 1), tol * scale) << "vector " << q << " at " << u << ", " << v;
      }
    }
}

TEST(DblSplineSurface, SingleBezierPatchMatchesKernel) {
  for (bool rational : {false, true}) {
    const DblNet net = dblWavyNet(4, 4, 4, rational);
    const std::vector<int32_t> blob = dblBuild(net);
    EXPECT_EQ(blob[0], 1001);
    EXPECT_EQ(blob[2], 7);
    EXPECT_EQ(std::memcmp(&blob[27], "Dbl ", 4), 0);
    EXPECT_EQ(blob[28 + 4], rational ? 1 : 0);
    EXPECT_EQ(blob[38], 1);
    const std::vector<double> d = dblBlobDoubles(blob);
    // Break-points (0, 1) twice, then (0,0,0,0,1,1,1,1) twice: no re-spacing.
    const std::vector<double> bezier = {0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(std::vector<double>(d.begin(), d.begin() + 4), (std::vector<double>{0, 1, 0, 1}));
    EXPECT_EQ(std::vector<double>(d.begin() + 4, d.begin() + 12), bezier);
    EXPECT_EQ(std::vector<double>(d.begin() + 12, d.begin() + 20), bezier);
    EXPECT_EQ(blob[1], 42 + 2 * static_cast<int>(d.size()));
    dblExpectMatchesKernel(blob, dblOccSurface(net, bezier.data(), bezier.data()), 1e-5);
    // Corners are the corner poles; outside parameters clamp.
    const double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // These are the corner poles in the same order as the parameters, by j * 4 + i: (1, 0) is pole
    // 3 and (0, 1) is pole 12.
    const int poles[4] = {0, 3, 12, 15};
    for (int c = 0; c < 4; ++c) {
      double out[21], outside[21];
      int st = 0, st2 = 0;
      SPLINE_SURFACE_EVAL_DBL(blob.data(), corners[c][0], corners[c][1], 0, out, &st);
      // The parameters 0 and 1 become -1 and 2 in u, and -2 and 3 in v. All lie beyond the
      // matching end, so clamping must give exactly the corner's point.
      SPLINE_SURFACE_EVAL_DBL(blob.data(), corners[c][0] * 3 - 1, corners[c][1] * 5 - 2, 0, outside, &st2);
      for (int q = 0; q < 3; ++q) {
        EXPECT_NEAR(out[q], net.pts[3 * poles[c] + q], 1e-12);
        EXPECT_EQ(outside[q], out[q]);
      }
    }
  }
}

// Break-points after re-spacing, from the kernel's surface with the
// uniform pattern: b(i) = b(i-1) + |S'| just after t(i-1) + |S'| just
// before t(i), along the middle iso-line, scaled to [0, 1]. Basis values
// below 1e-6 count as 0 in the blob's evaluation, so the lengths agree to
// about 1e-8 there.
std::vector<double> dblRespaced(const Handle(Geom_BSplineSurface) & occ, const std::vector<double>& t, bool alongU) {
  std::vector<double> b(t.size(), 0.0);
  for (size_t i = 1; i < t.size(); ++i) {
    double len = 0.0;
    // The samples sit 1e-8 inside the span because the derivative may jump at a knot of
    // multiplicity k - 1. If the two speeds are 1 and 1 in one span and 3 and 3 in the next, the
    // sums are 0, 2, 8 and the scaled break-points 0, 0.25, 1.
    for (double at : {t[i - 1] + 1e-8, t[i] - 1e-8}) {
      gp_Pnt p;
      gp_Vec su, sv;
      occ->D1(alongU ? at : 0.5, alongU ? 0.5 : at, p, su, sv);
      len += (alongU ? su : sv).Magnitude();
    }
    b[i] = b[i - 1] + len;
  }
  // The total is read again for each element, which works because the last element is the last to
  // be divided. A curve of zero length would divide by zero here.
  for (double& x : b) x /= b.back();
  return b;
}

TEST(DblSplineSurface, MultiSpanNetIsRespacedByDerivativeLengths) {
  for (bool rational : {false, true}) {
    const DblNet net = dblWavyNet(10, 7, 4, rational);
    const std::vector<int32_t> blob = dblBuild(net);
    const std::vector<double> uniformU = {0, 0, 0, 0, 1. / 3, 1. / 3, 1. / 3, 2. / 3, 2. / 3, 2. / 3, 1, 1, 1, 1};
    const std::vector<double> uniformV = {0, 0, 0, 0, .5, .5, .5, 1, 1, 1, 1};
    const Handle(Geom_BSplineSurface) before = dblOccSurface(net, uniformU.data(), uniformV.data());
    const std::vector<double> bu = dblRespaced(before, {0, 1. / 3, 2. / 3, 1}, true);
    const std::vector<double> bv = dblRespaced(before, {0, .5, 1}, false);
    ASSERT_EQ(blob[28 + 5], 4);
    ASSERT_EQ(blob[28 + 6], 3);
    // Ten poles in u give three spans and seven in v give two, so the doubles hold 4 + 3
    // break-points, then 14 u knots from index 7 and 11 v knots from index 21.
    const std::vector<double> d = dblBlobDoubles(blob);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(d[i], bu[i], 1e-7) << i;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[4 + i], bv[i], 1e-7) << i;
    // The interior break-points are no longer uniform on this net.
    EXPECT_GT(std::fabs(bu[1] - 1. / 3), 1e-3);
    std::vector<double> uk = {0, 0, 0, 0, bu[1], bu[1], bu[1], bu[2], bu[2], bu[2], 1, 1, 1, 1};
    std::vector<double> vk = {0, 0, 0, 0, bv[1], bv[1], bv[1], 1, 1, 1, 1};
    for (int i = 0; i < 14; ++i) EXPECT_NEAR(d[7 + i], uk[i], 1e-7) << i;
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(d[21 + i], vk[i], 1e-7) << i;
    // The reference surface takes the knots from the blob itself, so differences of up to 1e-7 in
    // the break-points do not enter the comparison of points and derivatives.
    dblExpectMatchesKernel(blob, dblOccSurface(net, &d[7], &d[21]), 1e-5);
  }
}

TEST(DblSplineSurface, CoincidentPolesBreakTheSurface) {
  // Two bicubic patches in u whose shared edge is doubled: 8 poles a row;
  // the knot vector has a full group in the middle, and each side is its
  // own Bezier patch.
  DblNet net{8, 4, 4, 4, {}, {}};
  // Poles 3 and 4 of a row share x = 3, and their z is 0 in both halves, so they coincide.
  const double xs[8] = {0, 1, 2, 3, 3, 4.5, 5, 6};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 8; ++i) net.pts.insert(net.pts.end(), {xs[i], 1.0 * j, i < 4 ? 0.0 : 0.5 * (i - 4) * (i - 4)});
  const std::vector<int32_t> blob = dblBuild(net);
  const std::vector<double> d = dblBlobDoubles(blob);
  ASSERT_EQ(blob[28 + 5], 3);
  ASSERT_EQ(blob[28 + 6], 2);
  // The middle break-point depends on the re-spacing, so it is read from the blob and only checked
  // to lie well inside the interval. The u knots start at index 5, after three u and two v
  // break-points.
  const double b = d[1];
  EXPECT_GT(b, 0.1);
  EXPECT_LT(b, 0.9);
  const std::vector<double> uk = {0, 0, 0, 0, b, b, b, b, 1, 1, 1, 1};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(d[5 + i], uk[i], 1e-12) << i;
  DblNet halves[2];
  for (int h = 0; h < 2; ++h) {
    halves[h] = DblNet{4, 4, 4, 4, {}, {}};
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) halves[h].pts.push_back(net.pts[3 * (j * 8 + 4 * h + i) + c]);
  }
  // Each half is built on its own part of [0, 1], so parameters and u derivatives compare directly
  // without rescaling.
  const std::vector<double> leftK = {0, 0, 0, 0, b, b, b, b}, rightK = {b, b, b, b, 1, 1, 1, 1};
  const std::vector<double> vk = {0, 0, 0, 0, 1, 1, 1, 1};
  const Handle(Geom_BSplineSurface) left = dblOccSurface(halves[0], leftK.data(), vk.data());
  const Handle(Geom_BSplineSurface) right = dblOccSurface(halves[1], rightK.data(), vk.data());
  // At u = b the right half is expected, while b - 1e-9 still belongs to the left. The side
  // matters for the derivative: along x it is 3 x (3 - 2) / b on the left and 3 x (4.5 - 3) / (1 -
  // b) on the right.
  for (double u : {0.0, 0.5 * b, b - 1e-9, b, b + 0.3 * (1 - b), 1.0})
    for (double v : {0.0, 0.4, 1.0}) {
      double out[21];
      int st = -1;
      SPLINE_SURFACE_EVAL_DBL(blob.data(), u, v, 1, out, &st);
      ASSERT_EQ(st, 0);
      gp_Pnt p;
      gp_Vec su, sv;
      (u < b ? left : right)->D1(u, v, p, su, sv);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(out[c], p.Coord(c + 1), 1e-5) << u << ", " << v;
        EXPECT_NEAR(out[6 + c], su.Coord(c + 1), 1e-5 * (1 + su.Magnitude())) << u << ", " << v;
      }
    }
}

TEST(DblSplineSurface, DegenerateNormalPlacementAndOrientation) {
  // The v = 0 row collapses to one point: the normal at that edge comes
  // from 1e-4 further inside, the point stays the apex.
  DblNet net = dblWavyNet(4, 4, 4, false);
  // The first four poles are the row j = 0. With all of them equal, the u derivative vanishes
  // along v = 0 and so does its cross product with the v derivative.
  for (int i = 0; i < 4; ++i) net.pts[3 * i] = 1, net.pts[3 * i + 1] = 2, net.pts[3 * i + 2] = 3;
  std::vector<int32_t> blob = dblBuild(net);
  const std::vector<double> bezier = {0, 0, 0, 0, 1, 1, 1, 1};
  const Handle(Geom_BSplineSurface) occ = dblOccSurface(net, bezier.data(), bezier.data());
  const double at[][2] = {{0.0, 0.0}, {0.7, 0.0}, {1.0, 0.0}};
  for (const auto& a : at) {
    double out[21];
    int st = -1;
    SPLINE_SURFACE_EVAL_DBL(blob.data(), a[0], a[1], 1, out, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(out[0], 1, 1e-12);
    EXPECT_NEAR(out[1], 2, 1e-12);
    EXPECT_NEAR(out[2], 3, 1e-12);
    gp_Pnt p;
    gp_Vec su, sv;
    // The step goes towards the inside in both directions: u grows from the left half and shrinks
    // from the right, and v always grows.
    occ->D1(a[0] + (a[0] < 0.5 ? 1e-4 : -1e-4), 1e-4, p, su, sv);
    const gp_Vec n = su.Crossed(sv);
    // The normal this close to the apex is short. The lower bound ensures that at least one
    // component exceeds the tolerance of about 1e-5, so an evaluator returning a zero normal would
    // fail the check below.
    ASSERT_GT(n.Magnitude(), 5e-5);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[3 + c], n.Coord(c + 1), 1e-5 * (1 + n.Magnitude()));
  }
  // Placement (a quarter turn about z and a shift) and a reversed normal.
  const float m[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30};
  // The matrix has three rows of four floats with the shift in the last column, and its bits are
  // copied into words 6 to 17. It sends (x, y, z) to (10 - y, 20 + x, 30 + z). Words 3 and 4 are
  // then set to switch on the placement and the reversed normal.
  std::memcpy(&blob[6], m, sizeof m);
  blob[3] = 1;
  blob[4] = 1;
  double out[21];
  int st = -1;
  SPLINE_SURFACE_EVAL_DBL(blob.data(), 0.4, 0.6, 3, out, &st);
  ASSERT_EQ(st, 0);
  gp_Pnt p;
  gp_Vec su, sv, suu, svv, suv;
  occ->D2(0.4, 0.6, p, su, sv, suu, svv, suv);
  // Derivatives are directions, so they are turned but not shifted. Only the normal changes sign;
  // the first and second derivatives keep theirs.
  auto turn = [](const gp_Vec& x) { return gp_Vec(-x.Y(), x.X(), x.Z()); };
  const gp_Vec want[7] = {gp_Vec(10 - p.Y(), 20 + p.X(), 30 + p.Z()),
                          -turn(su).Crossed(turn(sv)),
                          turn(su),
                          turn(sv),
                          turn(suu),
                          turn(svv),
                          turn(suv)};
  for (int q = 0; q < 7; ++q)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(out[3 * q + c], want[q].Coord(c + 1), 1e-5 * (1 + want[q].Magnitude())) << q;
}

TEST(DblSplineSurface, BadInputIsRefused) {
  // A net collapsed to one point keeps a degenerate normal: status 2.
  DblNet point{4, 4, 4, 4, std::vector<double>(48, 1.5), {}};
  const std::vector<int32_t> blob = dblBuild(point);
  double out[21];
  int st = -1;
  SPLINE_SURFACE_EVAL_DBL(blob.data(), 0.3, 0.3, 1, out, &st);
  EXPECT_EQ(st, 2);
  // The point is still written when the normal fails, so status 2 does not mean that the output is
  // empty.
  EXPECT_NEAR(out[0], 1.5, 1e-12);
  // Not such a blob: wrong tag, wrong form, counts beyond the length.
  std::vector<int32_t> bad = dblBuild(dblWavyNet(4, 4, 4, false));
  bad[27] = 0;
  SPLINE_SURFACE_EVAL_DBL(bad.data(), 0.3, 0.3, 1, out, &st);
  EXPECT_EQ(st, 1);
  // The collapsed net evaluates with status 2, so getting 1 from its altered copy shows that the
  // header is checked before any evaluation.
  bad = blob;
  bad[28] = 400;
  SPLINE_SURFACE_EVAL_DBL(bad.data(), 0.3, 0.3, 1, out, &st);
  EXPECT_EQ(st, 1);
  SPLINE_SURFACE_EVAL_DBL(nullptr, 0.3, 0.3, 1, out, &st);
  EXPECT_EQ(st, 1);
  // Build: too few poles, a missing weight array, a row count off the
  // Bezier pattern (status 3 with its message).
  std::vector<int32_t> room(SplineSurfaceDblMaxWords(6, 4, 4, 4, 1));
  const std::vector<double> pts(6 * 4 * 3, 0.0);
  EXPECT_EQ(SPLINE_SURFACE_BUILD_DBL(1, 1, 4, 4, 4, 0, nullptr, pts.data(), 0, nullptr, 0, nullptr, room.data()), 1);
  EXPECT_EQ(SPLINE_SURFACE_BUILD_DBL(1, 6, 4, 4, 4, 1, nullptr, pts.data(), 0, nullptr, 0, nullptr, room.data()), 1);
  // Six distinct poles of order 4 fall between the valid counts 4 and 7, and the net has no
  // coincident pair that could split the row.
  const DblNet off = dblWavyNet(6, 4, 4, false);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SPLINE_SURFACE_BUILD_DBL(1, 6, 4, 4, 4, 0, nullptr, off.pts.data(), 0, nullptr, 0, nullptr, room.data()),
            3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR 3 -- CANNOT SOLVE KNOT PATTERN\n");
}

}  // namespace
