// Nearest points on surfaces through the single-precision entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "sgm/sgmsurface.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/memory/mempool.h"

namespace {

int32_t srfnWord(float f) { return sgmtest::word(f); }

// With the default a1 and b1 of 1, a plane's u and v equal the x and y of the point on it, which
// is why the plane tests expect the same numbers for both.
std::vector<int32_t> srfnBlob(int32_t form, float a1 = 1, float b1 = 1, std::vector<int32_t> data = {}) {
  return sgmtest::surfaceBlob(form, a1, b1, std::move(data));
}

std::vector<int32_t> srfnHoledPlane() { return sgmtest::holedPlane(); }

using SrfnPlain = void (*)(const float*, const int32_t*, float*, float*, float*);
using SrfnHandle = void (*)(const float*, const int32_t*, const MemWordIndex*, float*, float*, float*);

// Exactly one of plain and withHandle is set in each row, and srfnRun picks the call by testing
// plain. values is how many floats of the result the tests compare, and trims selects the expected
// answer when the nearest point falls in a hole.
struct SrfnEntry {
  const char* name;
  SrfnPlain plain;
  SrfnHandle withHandle;
  int values;
  bool trims;
};

const SrfnEntry kSrfnEntries[] = {
    {"SGM_NEAREST_POINT_ON_SURFACE", SGM_NEAREST_POINT_ON_SURFACE, nullptr, 12, false},
    {"SGM_MDPTSFX", nullptr, SGM_MDPTSFX, 12, false},
    {"SGM_MDPTSFQ", SGM_MDPTSFQ, nullptr, 12, false},
    {"SGM_MDPTSFQX", nullptr, SGM_MDPTSFQX, 12, false},
    {"SGM_NEAREST_POINT_ON_SURFACE1", SGM_NEAREST_POINT_ON_SURFACE1, nullptr, 12, true},
    {"SGM_MDPTSGX", nullptr, SGM_MDPTSGX, 12, true},
    {"SGM_MDPTSGQ", SGM_MDPTSGQ, nullptr, 12, true},
    {"SGM_MDPTSGQX", nullptr, SGM_MDPTSGQX, 12, true},
    {"SGM_MDPTSF_PT", SGM_MDPTSF_PT, nullptr, 3, false},
    {"SGM_MDPTSFX_PT", nullptr, SGM_MDPTSFX_PT, 3, false},
    {"SGM_MDPTSFQ_PT", SGM_MDPTSFQ_PT, nullptr, 3, false},
    {"SGM_MDPTSFQX_PT", nullptr, SGM_MDPTSFQX_PT, 3, false},
    {"SGM_MDPTSG_PT", SGM_MDPTSG_PT, nullptr, 3, true},
    {"SGM_MDPTSGX_PT", nullptr, SGM_MDPTSGX_PT, 3, true},
    {"SGM_MDPTSGQ_PT", SGM_MDPTSGQ_PT, nullptr, 3, true},
};

// Runs an entry from the start (-1, -1); the record is built for the entries
// that take one and released afterwards.
void srfnRun(const SrfnEntry& e, const std::vector<int32_t>& blob, const float* point, float* u, float* v,
             float* result) {
  *u = *v = -1.0f;
  if (e.plain) {
    e.plain(point, blob.data(), u, v, result);
    return;
  }
  MemWordIndex handle = 0;
  // A start value other than 0, so the check below fails if the build leaves the status unwritten.
  int status = -7;
  SgmGenSrfPrp(blob.data(), &handle, &status);
  // A failed ASSERT returns from this helper only: the calling test goes on, with u and v still at
  // -1.
  ASSERT_EQ(status, 0);
  e.withHandle(point, blob.data(), &handle, u, v, result);
  MEM_FREE_REAL(&handle);
}

TEST(SgmSurfaceNearest, EveryEntryOnAPlane) {
  const std::vector<int32_t> plane = srfnBlob(SGM_SURFACE_FORM_PLANE);
  const float point[3] = {0.3f, 0.6f, 2.0f};
  // The foot of the point on the plane z = 0, then the unit normal (0, 0, 1), then the unit
  // directions along x and y. The three-value entries are held to the foot alone.
  const float want[12] = {0.3f, 0.6f, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0};
  for (const SrfnEntry& e : kSrfnEntries) {
    float u = 0, v = 0, r[12];
    std::fill(r, r + 12, -99.0f);
    srfnRun(e, plane, point, &u, &v, r);
    EXPECT_FLOAT_EQ(u, 0.3f) << e.name;
    EXPECT_FLOAT_EQ(v, 0.6f) << e.name;
    for (int k = 0; k < e.values; ++k) EXPECT_NEAR(r[k], want[k], 1e-6) << e.name << " " << k;
    // The fill value must survive just past the third float, which shows that a point-only entry
    // does not write the fourth.
    if (e.values == 3) {
      EXPECT_EQ(r[3], -99.0f) << e.name;
    }
  }
}

// Blobs that are too short for a surface's header, or whose header length word points far past
// them, as the geometry-blob fuzz target found them: zero results and the start left as it was.
TEST(SgmSurfaceNearest, BlobsThatDoNotFitGiveNoPoint) {
  std::vector<int32_t> far = srfnBlob(SGM_SURFACE_FORM_TRIMMED, 1, 1, {1, 0, 0, 0, 0, 0});
  far[5] = 2000000000;
  const std::vector<int32_t> blobs[] = {
      {886, 10, -256, -1, -1, -1, -1, -1, -1, -1}, {1013, 10, 27734, 8960, 13325824, 0, 0, 13309440, 0, 0}, far};
  const float point[3] = {0.3f, 0.6f, 2.0f};
  for (const auto& blob : blobs)
    for (const SrfnEntry& e : kSrfnEntries) {
      // srfnRun requires the record build to succeed before it calls a handle entry, so only the
      // plain entries can be given these blobs.
      if (!e.plain) continue;
      float u = 0, v = 0, r[12];
      std::fill(r, r + 12, -99.0f);
      srfnRun(e, blob, point, &u, &v, r);
      // The -1 is the start set inside srfnRun, not the 0 given above. The results were filled
      // with -99, so finding zeros shows that the entry wrote them.
      EXPECT_EQ(u, -1.0f) << e.name;
      EXPECT_EQ(v, -1.0f) << e.name;
      for (int k = 0; k < e.values; ++k) EXPECT_EQ(r[k], 0.0f) << e.name << " " << k;
    }
}

TEST(SgmSurfaceNearest, TrimmingStepMovesAnAnswerInAHoleToItsBoundary) {
  const std::vector<int32_t> holed = srfnHoledPlane();
  const float point[3] = {0.5f, 0.52f, 1.0f};
  for (const SrfnEntry& e : kSrfnEntries) {
    float u = 0, v = 0, r[12];
    srfnRun(e, holed, point, &u, &v, r);
    // The foot (0.5, 0.52) lies in the hole. A trimming entry moves it 0.03 along v to the
    // boundary at 0.55 and leaves u alone; the others keep 0.52.
    const float wantV = e.trims ? 0.55f : 0.52f;
    EXPECT_NEAR(u, 0.5f, 1e-6) << e.name;
    EXPECT_NEAR(v, wantV, 1e-6) << e.name;
    EXPECT_NEAR(r[0], 0.5f, 1e-6) << e.name;
    EXPECT_NEAR(r[1], wantV, 1e-6) << e.name;
    EXPECT_NEAR(r[2], 0.0f, 1e-6) << e.name;
  }
  // A point over the face itself is left where the kernel put it.
  const float over[3] = {0.3f, 0.3f, -1.0f};
  // This call bypasses srfnRun, so the start (-1, -1) is set here by hand.
  float u = -1, v = -1, r[12];
  SGM_NEAREST_POINT_ON_SURFACE1(over, holed.data(), &u, &v, r);
  EXPECT_NEAR(u, 0.3f, 1e-6);
  EXPECT_NEAR(v, 0.3f, 1e-6);
}

TEST(SgmSurfaceNearest, AreaAndSizeDependentTolerance) {
  std::vector<int32_t> plane = srfnBlob(SGM_SURFACE_FORM_PLANE, 2, 3);
  EXPECT_NEAR(SgmBlobSurfaceArea(plane.data()), 6.0, 1e-12);
  // A positive area in word 26 wins over the extents: the answer becomes 10 although a1 and b1
  // still give 2 * 3 = 6.
  plane[26] = srfnWord(10.0f);
  EXPECT_EQ(SgmBlobSurfaceArea(plane.data()), 10.0);
  const float twoPi = static_cast<float>(2 * std::acos(-1.0)), halfPi = static_cast<float>(std::acos(-1.0) / 2);
  std::vector<int32_t> sphere = srfnBlob(SGM_SURFACE_FORM_SPHERE, twoPi, halfPi, {srfnWord(1.0f)});
  // With v running from -pi/2 to pi/2 and u over a full turn, the unit sphere is complete and its
  // area is 4 pi, about 12.566.
  sphere[20] = srfnWord(-halfPi);
  EXPECT_NEAR(SgmBlobSurfaceArea(sphere.data()), 4 * std::acos(-1.0), 1e-2);
  std::vector<int32_t> bad = plane;
  bad[4] = 9;
  // The copy still carries the 10 stored above, which has to be replaced by a negative value along
  // with the orientation code of 9 for the answer to be -1.
  bad[26] = srfnWord(-1.0f);
  EXPECT_EQ(SgmBlobSurfaceArea(bad.data()), -1.0);
  // The size-dependent kernel finds the same nearest point.
  const double p[3] = {3, 4, 1};
  double u = -1, v = -1, r[12];
  MDPTSF_KERNEL_E4(p, sphere.data(), &u, &v, r);
  // The sphere is centred on the origin with radius 1, so the nearest point is p divided by its
  // length, sqrt(9 + 16 + 1): about (0.588, 0.784, 0.196).
  const double len = std::sqrt(26.0);
  EXPECT_NEAR(r[0], 3 / len, 1e-6);
  EXPECT_NEAR(r[1], 4 / len, 1e-6);
  EXPECT_NEAR(r[2], 1 / len, 1e-6);
}

}  // namespace
