// Surface sampling parameters within a chord tolerance: a plane needs only
// its ends; the circles of a cylinder are cut so that every piece's sagitta
// r (1 - cos(dtheta / 2)) stays within the accepted band of the tolerance
// and the count is near the closed form's; power-grid surfaces give their
// cells. The sorts against std::sort.
#include "solidtools/pstools/pssampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom/build/surfaceforms.h"
#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"

namespace pssampling_test {
namespace {

constexpr double kPi = 3.141592653589793238462643;
using geomtest::word;

std::vector<int32_t> cylinder(double r, double height) {
  auto blob = geomtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, {word(r)});
  blob[18] = word(0.0), blob[19] = word(2 * kPi), blob[20] = word(0.0), blob[21] = word(height);
  return blob;
}

struct List {
  std::vector<float> values;
  int status = -9;
};

List params(const std::vector<int32_t>& blob, int d, float tol, int capacity, bool b = false) {
  List out;
  out.values.assign(static_cast<std::size_t>(std::max(capacity, 1)), -7.0f);
  int count = -1;
  (b ? SURFACE_CHORD_PARAMS_B : SURFACE_CHORD_PARAMS)(blob.data(), &d, &tol, &capacity, out.values.data(), &count,
                                                      &out.status);
  out.values.resize(static_cast<std::size_t>(std::max(count, 0)));
  return out;
}

TEST(SurfaceChordParams, PlaneNeedsOnlyItsEnds) {
  const auto plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  for (int d : {1, 2}) {
    for (bool b : {false, true}) {
      const List l = params(plane, d, 0.01f, 50, b);
      EXPECT_EQ(l.status, 0);
      EXPECT_EQ(l.values, (std::vector<float>{0.0f, 1.0f}));
    }
  }
}

TEST(SurfaceChordParams, CylinderCirclesWithinTheSagittaBand) {
  struct Case {
    double r;
    float tol;
  } cases[] = {{2.0, 0.01f}, {2.0, 0.001f}, {5.0, 0.05f}, {1.0, 0.0005f}};
  for (const Case& c : cases) {
    const auto blob = cylinder(c.r, 3.0);
    const List l = params(blob, 1, c.tol, 500);
    ASSERT_EQ(l.status, 0) << c.r << " " << c.tol;
    ASSERT_GE(l.values.size(), 3u);
    EXPECT_EQ(l.values.front(), 0.0f);
    EXPECT_EQ(l.values.back(), 1.0f);
    double worst = 0.0;
    for (std::size_t i = 1; i < l.values.size(); ++i) {
      const double dtheta = 2 * kPi * (l.values[i] - l.values[i - 1]);
      ASSERT_GT(dtheta, 0.0) << "ascending";
      const double sagitta = c.r * (1 - std::cos(dtheta / 2));
      worst = std::max(worst, sagitta);
      // The normal moves by r (1 - cos dtheta) at most 4.4 tolerances.
      EXPECT_LE(c.r * (1 - std::cos(dtheta)), 4 * 1.1 * c.tol * (1 + 1e-4)) << i;
    }
    EXPECT_LE(worst, 1.1 * c.tol * (1 + 1e-4));
    // The pieces of a full turn at the largest accepted angle, and at the
    // smallest: the count lies between.
    const double big = 2 * std::acos(1 - 1.1 * c.tol / c.r), small = 2 * std::acos(1 - 0.9 * c.tol / c.r);
    const double pieces = static_cast<double>(l.values.size() - 1);
    EXPECT_GE(pieces, std::floor(2 * kPi / big)) << c.r << " " << c.tol;
    EXPECT_LE(pieces, std::ceil(2 * kPi / small) + 2) << c.r << " " << c.tol;
    // The straight lines along v need only their ends.
    EXPECT_EQ(params(blob, 2, c.tol, 500).values, (std::vector<float>{0.0f, 1.0f}));
  }
}

TEST(SurfaceChordParams, CapacityDirectionAndBezierPatch) {
  const auto blob = cylinder(2.0, 3.0);
  List l = params(blob, 1, 0.01f, 1);
  EXPECT_EQ(l.status, -1);
  EXPECT_EQ(l.values, (std::vector<float>{0.0f}));
  l = params(blob, 1, 0.01f, 4);
  EXPECT_EQ(l.status, -1);
  EXPECT_EQ(l.values.size(), 4u);
  EXPECT_TRUE(std::is_sorted(l.values.begin(), l.values.end()));
  EXPECT_LT(l.values.back(), 1.0f);
  for (int d : {0, 3}) EXPECT_EQ(params(blob, d, 0.01f, 10).status, 1) << d;

  // A Bezier patch bent in u: (0, 1) through the first entry, adapted
  // through the second.
  std::vector<int32_t> data;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) geomtest::append(data, {i / 3.0, j / 3.0, (i == 1 || i == 2) ? 1.0 : 0.0});
  const auto patch = geomtest::surfaceBlob(SGM_SURFACE_FORM_BEZIER_PATCH, data);
  l = params(patch, 1, 0.001f, 100);
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.values, (std::vector<float>{0.0f, 1.0f}));
  l = params(patch, 1, 0.001f, 100, true);
  EXPECT_EQ(l.status, 0);
  EXPECT_GT(l.values.size(), 2u);
}

TEST(SurfaceChordParams, EndSpacingEvensCrowdedEnds) {
  std::vector<float> x = {0.0f, 0.1f, 0.55f, 1.0f};
  SurfaceChordEndSpacing(x.data(), 4);
  EXPECT_FLOAT_EQ(x[1], 0.275f);
  EXPECT_FLOAT_EQ(x[2], 0.55f) << "3 (1 - 0.55) > 0.55 - 0.275";
  std::vector<float> y = {0.0f, 0.3f, 0.6f, 0.95f, 1.0f};
  SurfaceChordEndSpacing(y.data(), 5);
  EXPECT_FLOAT_EQ(y[1], 0.3f);
  EXPECT_FLOAT_EQ(y[3], 0.8f);
  std::vector<float> z = {0.0f, 0.01f, 1.0f};
  SurfaceChordEndSpacing(z.data(), 3);
  EXPECT_FLOAT_EQ(z[1], 0.01f) << "three values stay";
}

TEST(SurfaceChordParams, PowerGridGivesItsCells) {
  // A flat 2 x 3 grid of bilinear power patches: x = s, y = t on each.
  const int origin = 0, flag = 0, m = 2, n = 3;
  std::vector<int> sizes(2 * m * n, 2);
  std::vector<double> coeffs;
  for (int k = 0; k < m * n; ++k) coeffs.insert(coeffs.end(), {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
  const float matrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const double area = 1.0;
  std::vector<int32_t> grid(400, 0);
  SGM_BUILD_PATCH_GRID_SURFACE(&origin, &flag, matrix, &m, &n, sizes.data(), coeffs.data(), &area, grid.data());
  // Direction 1 has m = 2 cells, direction 2 n = 3; an exchanging
  // orientation swaps them.
  struct Case {
    int d, orientation;
    bool b;
    std::vector<float> want;
  } cases[] = {
      {1, 0, false, {0.0f, 0.251f, 0.501f, 0.751f, 1.0f}},
      {1, 0, true, {0.0f, 0.375f, 0.625f, 0.875f, 1.0f}},
      {2,
       0,
       false,
       {0.0f, 1 / 6.0f + 0.001f, 2 / 6.0f + 0.001f, 3 / 6.0f + 0.001f, 4 / 6.0f + 0.001f, 5 / 6.0f + 0.001f, 1.0f}},
      {1,
       1,
       false,
       {0.0f, 1 / 6.0f + 0.001f, 2 / 6.0f + 0.001f, 3 / 6.0f + 0.001f, 4 / 6.0f + 0.001f, 5 / 6.0f + 0.001f, 1.0f}},
  };
  for (const Case& c : cases) {
    auto blob = grid;
    blob[4] = c.orientation;
    const List l = params(blob, c.d, 0.01f, 20, c.b);
    EXPECT_EQ(l.status, 0);
    ASSERT_EQ(l.values.size(), c.want.size()) << c.d << " " << c.orientation;
    for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(l.values[i], c.want[i], 1e-6) << i;
  }
  // Too little room for the cells keeps the adaptive list.
  EXPECT_EQ(params(grid, 1, 0.01f, 4).values, (std::vector<float>{0.0f, 1.0f}));
}

// Grids of more cells than the least step spans (1 / (2 m) at most 0.001):
// the lists of both entries rise strictly from 0 to 1 with every value
// inside its own half cell, and grids of fewer cells keep the values just
// past their edges and middles. Cell counts drawn about the turn at 500.
TEST(SurfaceChordParams, PowerGridsOfManyCellsStayInsideTheUnitRange) {
  std::mt19937 g(4211);
  std::uniform_int_distribution<int> near(480, 520), far(521, 1400);
  const float matrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int draw = 0; draw < 6; ++draw) {
    const int origin = 0, flag = 0, m = draw < 3 ? near(g) : far(g), n = 1;
    std::vector<int> sizes(2 * static_cast<size_t>(m), 2);
    std::vector<double> coeffs;
    for (int k = 0; k < m; ++k) coeffs.insert(coeffs.end(), {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    const double area = 1.0;
    std::vector<int32_t> grid(64 + 4 * static_cast<size_t>(m) + 2 * coeffs.size(), 0);
    SGM_BUILD_PATCH_GRID_SURFACE(&origin, &flag, matrix, &m, &n, sizes.data(), coeffs.data(), &area, grid.data());
    for (const bool b : {false, true}) {
      const List l = params(grid, 1, 0.01f, 2 * m + 5, b);
      ASSERT_EQ(l.values.size(), 2 * static_cast<size_t>(m) + 1) << m << " " << b;
      EXPECT_EQ(l.values.front(), 0.0f);
      EXPECT_EQ(l.values.back(), 1.0f);
      for (int k = 1; k < 2 * m; ++k) {
        const double x = l.values[static_cast<size_t>(k)], edge = k / (2.0 * m), next = (k + 1) / (2.0 * m);
        EXPECT_GT(x, edge) << m << " " << b << " " << k;
        EXPECT_LT(x, next) << m << " " << b << " " << k;
        if (!b && 1.0 / (2.0 * m) > 0.001) {
          EXPECT_NEAR(x, edge + 0.001, 1e-6) << m << " " << k;
        }
        EXPECT_GT(l.values[static_cast<size_t>(k + 1)], l.values[static_cast<size_t>(k)]) << m << " " << b << " " << k;
      }
    }
  }
}

// Blobs whose data reach past them, as the geometry-blob fuzz target found them: status 1 and
// no values, with nothing read outside the blob.
TEST(SurfaceChordParams, BlobsThatDoNotFitGiveNoValues) {
  // Three words of no form; a trimmed surface whose header length points two billion words on.
  std::vector<int32_t> trimmed = geomtest::surfaceBlob(SGM_SURFACE_FORM_TRIMMED, {1, 0, 0});
  trimmed[5] = 2000000000;
  const std::vector<int32_t> blobs[] = {{-524184, 3, 51968}, trimmed};
  for (const auto& blob : blobs)
    for (int d : {1, 2, 3})
      for (bool b : {false, true}) {
        const List l = params(blob, d, 0.01f, 20, b);
        EXPECT_EQ(l.status, 1);
        EXPECT_TRUE(l.values.empty());
      }
}

TEST(SortReal, AgainstStdSort) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> val(-100.0f, 100.0f);
  std::uniform_int_distribution<int> small(0, 4);
  for (int n : {0, 1, 2, 3, 16, 17, 18, 100, 1000, 5000}) {
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<float> v(static_cast<std::size_t>(n));
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (kind == 0) v[i] = val(rng);
        if (kind == 1) v[i] = static_cast<float>(small(rng));               // many repeats
        if (kind == 2) v[i] = static_cast<float>(i);                        // sorted
        if (kind == 3) v[i] = static_cast<float>(n - static_cast<int>(i));  // reversed
      }
      std::vector<float> want = v;
      std::sort(want.begin(), want.end());
      std::vector<float> ins = v;
      SORT_REAL(v.data(), &n);
      EXPECT_EQ(v, want) << n << " " << kind;
      if (n <= 1000) {
        SORT_REAL_INSERTION(ins.data(), &n);
        EXPECT_EQ(ins, want) << n << " " << kind;
      }
    }
  }
}

TEST(SortReal, PartitionPutsThePivotInPlace) {
  std::vector<float> v = {5, 9, 1, 7, 3, 8, 2, 6, 4};
  const int lo = 1;
  int hi = 9;
  SORT_REAL_PARTITION(v.data(), &lo, &hi);
  // Median of 5, 3 (the middle value) and 4 is 4.
  ASSERT_EQ(hi, 4);
  EXPECT_EQ(v[3], 4.0f);
  for (int i = 0; i < 3; ++i) EXPECT_LE(v[static_cast<std::size_t>(i)], 4.0f);
  for (int i = 4; i < 9; ++i) EXPECT_GE(v[static_cast<std::size_t>(i)], 4.0f);
}

}  // namespace
}  // namespace pssampling_test
