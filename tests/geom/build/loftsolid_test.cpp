// Solids lofted through surfaces: layout, cross parameters, the alignment
// words of copies that keep doubles, and volumes against prismatoids.
#include "geom/build/loftsolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geosolid.h"
#include "geom/math/blobheader.h"

namespace h59_loftsolid_test {

// The square [-a/2, a/2]^2 at height z, or the rectangle [0, a] x [0, b].
std::vector<int32_t> square(float a, float z, float b = -1.0f) {
  // A negative b, the default, selects the centred square; zero or more selects the rectangle with
  // a corner at the origin. One offset serves both x and y because the centred case has equal
  // sides.
  const float centred = b < 0.0f ? -0.5f * a : 0.0f;
  const float M[12] = {1, 0, 0, centred, 0, 1, 0, centred, 0, 0, 1, z};
  std::vector<int32_t> s(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_OWN, 1, M, s.data());
  // Only the upper ends of u and v are set; the lower ends stay 0, so the matrix alone does the
  // centring.
  GeomBlobSetReal(s.data(), 19, a);
  GeomBlobSetReal(s.data(), 21, b < 0.0f ? a : b);
  s[1] = 28;
  return s;
}

std::vector<int32_t> concat(const std::vector<std::vector<int32_t>>& parts) {
  std::vector<int32_t> all;
  // The parts lie back to back and the loft calls below receive no offsets, so the length in word
  // 1 of a part has to be right for the next one to be found.
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The solid's volume: |det J| integrated by 8-point Gauss rules, w split at
// the cross parameters.
double volume(const int32_t* solid, const std::vector<double>& breaks) {
  // Nodes and weights are for [0, 1] and the weights add up to 1, so u and v need no scaling and w
  // only the factor h.
  const double x[8] = {0.019855071751231856, 0.10166676129318664, 0.2372337950418355, 0.4082826787521751,
                       0.5917173212478249,   0.7627662049581645,  0.8983332387068134, 0.9801449282487681};
  const double g[8] = {0.05061426814518813, 0.11119051722668724, 0.15685332293894363, 0.18134189168918100,
                       0.18134189168918100, 0.15685332293894363, 0.11119051722668724, 0.05061426814518813};
  double sum = 0.0;
  // Within a span the loft is smooth, but its w derivative may jump at a middle section, which
  // would spoil a rule laid across it. Fewer than two breaks give volume 0.
  for (size_t span = 0; span + 1 < breaks.size(); ++span) {
    const double w0 = breaks[span], h = breaks[span + 1] - w0;
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k) {
          double r[SGM_SOLID_RESULT_DOUBLES];
          int st = 0;
          SolevlDbl(solid, x[i], x[j], w0 + h * x[k], 1, r, &st);
          // Order 1 puts the point in r[0] to r[2], followed by the derivatives by u, v and w,
          // three doubles apiece.
          const double* a = r + 3;
          const double* b = r + 6;
          const double* c = r + 9;
          const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                             a[2] * (b[0] * c[1] - b[1] * c[0]);
          // The absolute value makes the result independent of the solid's handedness; it also
          // keeps parts of opposite sign from cancelling.
          sum += g[i] * g[j] * g[k] * h * std::fabs(det);
        }
  }
  return sum;
}

TEST(LoftSolidThroughSurfaces, LaysDownCrossParametersAndCopies) {
  struct Row {
    const char* name;
    std::vector<float> heights;
    int byDistance;
    std::vector<float> t;
  } rows[] = {
      {"two, even", {0, 5}, 0, {0, 1}},
      {"three, even", {0, 1, 4}, 0, {0, 0.5f, 1}},
      {"three, by distance 1 and 3", {0, 1, 4}, 1, {0, 0.25f, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::vector<int32_t>> parts;
    for (float z : r.heights) parts.push_back(square(2, z));
    std::vector<int32_t> all = concat(parts);
    const int n = static_cast<int>(r.heights.size()), unused = 0, origin = 40686, flag = 0;
    // The room depends on the number of surfaces and their total words, which must be known before
    // the build.
    std::vector<int32_t> blob(SgmLoftSolidSize(n, static_cast<int>(all.size())), -3);
    int status = -1;
    LOFT_SOLID_THROUGH_SURFACES(&n, all.data(), &r.byDistance, &unused, &origin, &flag, nullptr, blob.data(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(blob[0], 2004);
    // 28 header words, the count, n cross parameters, then n copies of 28 words: 87 words for two
    // surfaces and 116 for three.
    EXPECT_EQ(blob[1], 28 + 1 + n + 28 * n);
    EXPECT_EQ(blob[2], 40686);
    // Word 5 counts from 1: 29 means the body begins at index 28, where the surface count is.
    EXPECT_EQ(blob[5], 29);
    EXPECT_EQ(blob[28], n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(GeomBlobReal(blob.data(), 29 + i), r.t[i], 1e-6);
    for (int i = 0; i < n; ++i)
      for (int w = 0; w < 28; ++w) ASSERT_EQ(blob[29 + n + 28 * i + w], all[28 * i + w]) << i << "," << w;
  }
}

TEST(LoftSolidThroughSurfaces, VolumesOfPrismAndFrustum) {
  const int unused = 0, origin = GEOM_ORIGIN_OWN, flag = 0;
  struct Row {
    const char* name;
    std::vector<std::vector<int32_t>> parts;
    double volume;
  } rows[] = {
      // A 2 x 2 prism from z = 0 to 4 through a middle section at z = 1.
      {"prism through three sections", {square(2, 0), square(2, 1), square(2, 4)}, 16.0},
      // Squares of sides 3 and 1, 6 apart: 6 (9 + 3 + 1) / 3.
      {"frustum of a pyramid", {square(3, 0), square(1, 6)}, 26.0},
      // The second square given u and v exchanged is aligned first.
      {"rectangle prism, second transposed", {square(2, 0, 1), square(1, 3, 2)}, 6.0},
  };
  // The transposed rectangle: (x, y) -> (y, x) at height 3.
  {
    // Replaces the placement made by square(): the 1 x 2 rectangle now covers [0, 2] x [0, 1] like
    // the first section, but with u and v exchanged. Joined without alignment, the sections would
    // cross over halfway and the integral would give 3 instead of 2 * 1 * 3 = 6.
    const float T[12] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 3};
    std::vector<int32_t>& s = rows[2].parts[1];
    GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_OWN, 1, T, s.data());
    GeomBlobSetReal(s.data(), 19, 1.0f);
    GeomBlobSetReal(s.data(), 21, 2.0f);
    s[1] = 28;
  }
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<int32_t> all = concat(r.parts);
    const int n = static_cast<int>(r.parts.size()), byDistance = 1;
    std::vector<int32_t> blob(SgmLoftSolidSize(n, static_cast<int>(all.size())));
    int status = -1;
    LOFT_SOLID_THROUGH_SURFACES(&n, all.data(), &byDistance, &unused, &origin, &flag, nullptr, blob.data(), &status);
    ASSERT_EQ(status, 0);
    std::vector<double> breaks;
    // The breaks are read from the blob itself, so the integration splits where the solid does: 0,
    // 0.25 and 1 for the prism with its section at height 1 of 4.
    for (int i = 0; i < n; ++i) breaks.push_back(GeomBlobReal(blob.data(), 29 + i));
    EXPECT_NEAR(volume(blob.data(), breaks), r.volume, 1e-4 * r.volume);
  }
}

TEST(LoftSolidThroughSurfaces, CopiesThatKeepDoublesStartOnEvenWords) {
  // Two blobs of form 1020 of 29 words each; the alignment skipped and the
  // cross parameters even, so that they are only copied.
  std::vector<int32_t> s(29, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1020, GEOM_ORIGIN_OWN, 0, nullptr, s.data());
  s[1] = 29;
  // A marker in the last word shows below that the copy reaches the end of the surface.
  s[28] = 77;
  std::vector<int32_t> all = concat({s, s});
  const int n = 2, byDistance = 0, unused = 0, origin = GEOM_ORIGIN_OWN, flag = 0, align = 0;
  // Two words get skipped, one before the body and one between the copies, so 91 words are used
  // instead of 28 + 1 + 2 + 58 = 89.
  std::vector<int32_t> blob(SgmLoftSolidSize(n, 58) + 2, -3);
  // The blob starts on an 8-byte boundary: body word 28 + 1 + 2 = 31 is odd.
  ASSERT_EQ(MEM_IS_DOUBLE_ALIGNED(blob.data()), 1);
  int status = -1;
  LOFT_SOLID_THROUGH_SURFACES_OPT(&n, all.data(), &byDistance, &unused, &origin, &flag, nullptr, &align, blob.data(),
                                  &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[5], 30) << "the body starts one word later";
  EXPECT_EQ(blob[29], 2);
  EXPECT_EQ(GeomBlobReal(blob.data(), 31), 1.0f);
  EXPECT_EQ(blob[32], 1020);
  // The first copy fills words 32 to 60, and word 61 is skipped so that the second starts at the
  // even word 62. Length 30 lets a reader stepping by lengths land there.
  EXPECT_EQ(blob[32 + 1], 30) << "the first copy counts the skipped word";
  EXPECT_EQ(blob[32 + 28], 77);
  EXPECT_EQ(blob[62], 1020);
  EXPECT_EQ(blob[62 + 1], 29);
  EXPECT_EQ(blob[1], 62 + 29);
}

TEST(LoftSolidThroughSurfaces, RefusesBadCountsAndCoincidentCentres) {
  std::vector<int32_t> all = concat({square(2, 0), square(2, 0), square(2, 0)});
  const int unused = 0, origin = GEOM_ORIGIN_OWN, flag = 0, byDistance = 1;
  std::vector<int32_t> blob(200, -3);
  // 1 is too few to loft and 26 too many; only three surfaces are supplied, so 26 has to be
  // refused before they are read. With 3 the count is fine, but the centres coincide and the total
  // distance to divide by is 0.
  for (int n : {1, 26, 3}) {
    int status = -1;
    LOFT_SOLID_THROUGH_SURFACES(&n, all.data(), &byDistance, &unused, &origin, &flag, nullptr, blob.data(), &status);
    EXPECT_EQ(status, 1) << n;
    EXPECT_EQ(blob[0], -3) << "nothing written";
  }
}

TEST(SurfaceHasCollapsedEdge, FindsAnEdgeNoLongerThanTheTolerance) {
  // One short pair of edges is enough, however long the other pair is. The last two rows bracket
  // the tolerance: 0.004 counts as collapsed and 0.006 does not.
  struct Row {
    float a, b;
    int result;
  } rows[] = {{2, 1, 0}, {0, 1, 1}, {1, 0.004f, 1}, {1, 0.006f, 0}};
  for (const Row& r : rows) {
    std::vector<int32_t> s = square(r.a, 0, r.b);
    int result = -1;
    const int one = 1;
    SGM_SURFACE_HAS_COLLAPSED_EDGE(&one, s.data(), &result);
    EXPECT_EQ(result, r.result) << r.a << " x " << r.b;
  }
}

}  // namespace h59_loftsolid_test
