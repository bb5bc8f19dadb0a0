// The face area entry's hand-over to the modeller tools, and the surface
// area of a solid-modeller face through it.
#include "sgm/sgmpsfacearea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geom/math/blobheader.h"
#include "sgm/sgmsurface.h"
#include "tests/geom/geomtestblobs.h"

namespace sgmpsfacearea_test {
namespace {

// The face area entry hands its arguments to the modeller tools' routine.
int32_t* gSeenBlob = nullptr;
void recordingFaceArea(int32_t* blob, int* status, float* area) {
  gSeenBlob = blob;
  *status = 0;
  *area = 42.5f;
}

TEST(SgmPsSurfaceArea, PassesItsArgumentsToTheModellerToolsOrRefuses) {
  std::vector<int32_t> blob = geomtest::surfaceBlob(1010, {7, 0, 0});
  int status = -1;
  float area = -3;
  SgmSetFaceAreaCachedHook(nullptr);
  EXPECT_EQ(SgmPsSurfaceAreaF(blob.data(), &status, &area), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(area, -3);
  SgmSetFaceAreaCachedHook(recordingFaceArea);
  EXPECT_EQ(SgmPsSurfaceAreaF(blob.data(), &status, &area), 0);
  EXPECT_EQ(gSeenBlob, blob.data());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(area, 42.5f);
  SgmSetFaceAreaCachedHook(nullptr);
}

// The modeller tools' routine caches the area in the blob it is given.
int gCalls = 0;
void cachingFaceArea(int32_t* blob, int* status, float* area) {
  ++gCalls;
  *area = 7.25f;
  std::memcpy(blob + 26, area, sizeof *area);
  *status = 0;
}
void failingFaceArea(int32_t*, int* status, float*) {
  ++gCalls;
  *status = 3;
}

TEST(SgmBlobSurfaceArea, ModellerFacesAskTheModellerTools) {
  std::vector<int32_t> blob = geomtest::surfaceBlob(1010, {7, 0, 0});
  GeomBlobSetReal(blob.data(), 26, -1.0f);
  const std::vector<int32_t> before = blob;
  SgmSetFaceAreaCachedHook(cachingFaceArea);
  gCalls = 0;
  EXPECT_EQ(SgmBlobSurfaceArea(blob.data()), 7.25);
  EXPECT_EQ(gCalls, 1);
  // The caller's blob is not written.
  EXPECT_EQ(blob, before);
  // A cached area is answered without the modeller.
  GeomBlobSetReal(blob.data(), 26, 12.5f);
  EXPECT_EQ(SgmBlobSurfaceArea(blob.data()), 12.5);
  EXPECT_EQ(gCalls, 1);
  // A refusal falls back to the integration, which cannot evaluate the face
  // without the modeller: -1.
  GeomBlobSetReal(blob.data(), 26, -1.0f);
  SgmSetFaceAreaCachedHook(failingFaceArea);
  EXPECT_EQ(SgmBlobSurfaceArea(blob.data()), -1.0);
  EXPECT_EQ(gCalls, 2);
  SgmSetFaceAreaCachedHook(nullptr);
}

}  // namespace
}  // namespace sgmpsfacearea_test
