// Form-110 blobs from parameter-plane segments, evaluated against the plane
// they lie on, and the refit of a chain that strays from its curve.
#include "geom/build/pwcrefit.h"
#include "tests/geom/build/buildfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/curveonsurface.h"
#include "geom/build/samplefit.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/pwcfit.h"
#include "geom/math/uvchain.h"

namespace {

// The plane (x, y, 0) over [0, 4] x [0, 2].
std::vector<int32_t> plane() { return buildfixtures::planeBlob(4.0f, 2.0f); }

// Installs the plane's nearest-point search in the global build hooks for as long as the object
// lives. A test that refits declares one first, before its refit call.
struct RefitHooks {
  RefitHooks() {
    GeomBuildHooks h;
    h.surfaceNearestPoint = buildfixtures::planeNearest;
    GeomBuildSetHooks(h);
  }
  // Puts default hooks back, so the plane's search doesn't leak into tests that run later in the
  // same process.
  ~RefitHooks() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

// Builds the 3-D reference curve by running the point fitter on just the two ends. Blob and
// scratch sizes follow from n, so they grow with it if points are added.
std::vector<int32_t> line(const float* a, const float* b) {
  const float pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  const int n = 2, mode = 4, origin = GEOM_ORIGIN_OWN;
  std::vector<int32_t> blob(PwcFitBlobWords(n) + 8, 0);
  std::vector<float> scratch(PwcFitScratchWords(n) + 8);
  int st = -1, flags[2] = {0, 0};
  float given[6] = {};
  const float tol = 0.005f;
  PWC_FIT_POINTS(pts, &n, &mode, blob.data(), scratch.data(), reinterpret_cast<int*>(scratch.data()), &st, &tol, flags,
                 given, &origin);
  EXPECT_EQ(st, 0);
  return blob;
}

// Each coordinate takes four floats: start, end, start tangent, end tangent. With both tangents
// equal to the difference, the Hermite cubic reduces to an evenly run straight line: from 0.1 to
// 0.3 with tangents 0.2, the tangent terms cancel at t = 0.5 and leave 0.2.
std::vector<float> uvLine(float u0, float v0, float u1, float v1) {
  return {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0};
}

TEST(CurveFitSegments, BlobEvaluatesOnItsSurface) {
  const auto surf = plane();
  // Two segments: (0.1, 0.1) -> (0.3, 0.1) -> (0.3, 0.6); tangent lengths
  // 0.2 + 0.2 and 0.5 + 0.5 give the break value 0.4 / 1.4.
  std::vector<float> segs = uvLine(0.1f, 0.1f, 0.3f, 0.1f);
  const auto second = uvLine(0.3f, 0.1f, 0.3f, 0.6f);
  segs.insert(segs.end(), second.begin(), second.end());
  const int n = 2, dim = 3, origin = GEOM_ORIGIN_OWN, noMatrix = 0;
  std::vector<int32_t> blob(CurveFitSegmentsWords(n, surf.data()) + 2, 0);
  int status = -1;
  CURVE_FIT_SEGMENTS_A(&n, &dim, segs.data(), surf.data(), &origin, &noMatrix, nullptr, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[0], 110);
  EXPECT_EQ(blob[1], CurveFitSegmentsWords(n, surf.data()));
  EXPECT_EQ(blob[21], 2);
  EXPECT_NEAR(GeomBlobReal(blob.data(), 25), 0.4 / 1.4, 1e-6);
  EXPECT_FLOAT_EQ(GeomBlobReal(blob.data(), 26), 1.0f);
  const double brk = 0.4 / 1.4;
  // Expected points are (4u, 2v) on the plane. Halfway through the second break interval the local
  // parameter is 0.5, so (0.3, 0.35) maps to (1.2, 0.7).
  struct At {
    double t, x, y;
  } at[] = {{0.0, 0.4, 0.2}, {brk / 2, 0.8, 0.2}, {brk, 1.2, 0.2}, {brk + (1 - brk) / 2, 1.2, 0.7}, {1.0, 1.2, 1.2}};
  for (const At& a : at) {
    double r[12] = {};
    int st = -1;
    CrvevlDbl(blob.data(), a.t, 0, r, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(r[0], a.x, 1e-5);
    EXPECT_NEAR(r[1], a.y, 1e-5);
    EXPECT_NEAR(r[2], 0.0, 1e-6);
  }
  // Zero segments are refused. Status still holds 0 from the first call, so the 1 must come from
  // this one.
  const int none = 0;
  CURVE_FIT_SEGMENTS_A(&none, &dim, segs.data(), surf.data(), &origin, &noMatrix, nullptr, blob.data(), &status);
  EXPECT_EQ(status, 1);
}

TEST(PwcRefit, WithinToleranceLeavesTheSegments) {
  RefitHooks hooks;
  auto surf = plane();
  const float a[3] = {0.4f, 0.2f, 0}, b[3] = {2.0f, 1.0f, 0};
  const auto ref = line(a, b);
  std::vector<float> segs = uvLine(0.1f, 0.1f, 0.5f, 0.5f);
  // The array has room for the maximum chain, and the filler 7 makes a write past the first
  // segment show up in the comparison with the copy.
  segs.resize(static_cast<size_t>(UV_SEGMENT_WORDS) * GEOM_SAMPLE_FIT_MAX_SEGMENTS, 7.0f);
  const std::vector<float> before = segs;
  int count = 1;
  const int passes = 5;
  float dev = -2;
  const MemWordIndex handle = 0;
  EXPECT_EQ(PWC_REFIT_TO_TOLERANCE(ref.data(), surf.data(), &handle, &count, segs.data(), &passes, &dev), 0);
  EXPECT_EQ(count, 1);
  EXPECT_LT(dev, 0.005f);
  EXPECT_EQ(segs, before);
}

TEST(PwcRefit, StrayChainIsRefitToTheCurve) {
  RefitHooks hooks;
  auto surf = plane();
  const float a[3] = {0.4f, 0.2f, 0}, b[3] = {2.0f, 1.0f, 0};
  const auto ref = line(a, b);
  // Bowed off the line by 0.1 in v (0.2 in y) at its middle.
  std::vector<float> segs = {0.1f, 0.5f, 0.4f, 0.4f, 0.1f, 0.5f, 0.8f, 0.0f, 0.1f, 0.5f, 0.1f, 0.6f};
  segs.resize(static_cast<size_t>(UV_SEGMENT_WORDS) * GEOM_SAMPLE_FIT_MAX_SEGMENTS, 0.0f);
  int count = 1;
  const int passes = 5;
  float dev = -2;
  const MemWordIndex handle = 0;
  EXPECT_EQ(PWC_REFIT_TO_TOLERANCE(ref.data(), surf.data(), &handle, &count, segs.data(), &passes, &dev), 0);
  EXPECT_LT(dev, 0.005f);
  // Stops here on an empty chain, since the last segment's address below would fall before the
  // array.
  ASSERT_GE(count, 1);
  // The refit chain runs along u = v from (0.1, 0.1) to (0.5, 0.5).
  EXPECT_NEAR(segs[0], 0.1f, 2e-3);
  EXPECT_NEAR(segs[4], 0.1f, 2e-3);
  const float* last = segs.data() + UV_SEGMENT_WORDS * (count - 1);
  EXPECT_NEAR(last[1], 0.5f, 2e-3);
  EXPECT_NEAR(last[5], 0.5f, 2e-3);
  // The reference line has y = x / 2, and x = 4u, y = 2v, hence u = v. The Hermite basis is
  // written out here, so the check doesn't depend on the library's evaluator, and the interior
  // parameters catch a bow that the end checks miss.
  for (int i = 0; i < count; ++i) {
    const float* s = segs.data() + UV_SEGMENT_WORDS * i;
    for (double t : {0.25, 0.5, 0.75}) {
      const double u = (2 * t * t * t - 3 * t * t + 1) * s[0] + (-2 * t * t * t + 3 * t * t) * s[1] +
                       (t * t * t - 2 * t * t + t) * s[2] + (t * t * t - t * t) * s[3];
      const double v = (2 * t * t * t - 3 * t * t + 1) * s[4] + (-2 * t * t * t + 3 * t * t) * s[5] +
                       (t * t * t - 2 * t * t + t) * s[6] + (t * t * t - t * t) * s[7];
      EXPECT_NEAR(u, v, 5e-3);
    }
  }
}

}  // namespace
