// The general-surface image of a modeller face through conversions that
// the test supplies: the order in which the conversions are tried, the
// words the build sets, and the life of the one image (size, copy, release,
// the keep flag).
#include "sgm/toolkit/sgmfaceimage.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/math/blobheader.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmfaceimage_test {
namespace {

// What the conversions do and what they were asked.
struct Script {
  int exactStatus = 0, fitStatus = 1, refitStatus = 0;
  int exactCalls = 0, fitCalls = 0, refitCalls = 0;
  double refitTolerance = 0;
};
Script gScript;

// The exact conversion: the holed plane (form 1002); the fit: a plane of
// another size marked as fitted; the refit: the trimmed surface's parent.
int exact(const int32_t*, std::vector<int32_t>* out) {
  ++gScript.exactCalls;
  if (gScript.exactStatus == 0) *out = sgmtest::holedPlane();
  return gScript.exactStatus;
}
int fit(int, const int32_t*, std::vector<int32_t>* out) {
  ++gScript.fitCalls;
  if (gScript.fitStatus != 0) return gScript.fitStatus;
  *out = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3, {0, 0, 0});
  SgmGenSurfaceDescriptor()->fitted = 1;
  return 0;
}
int refit(const int32_t* trimmed, double tolerance, std::vector<int32_t>* out) {
  ++gScript.refitCalls;
  gScript.refitTolerance = tolerance;
  EXPECT_EQ(trimmed[0], 1002);
  if (gScript.refitStatus == 0) *out = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 5, 5, {0, 0, 0, 0, 0});
  return gScript.refitStatus;
}

class SgmFaceImage : public ::testing::Test {
 protected:
  void SetUp() override {
    gScript = Script();
    SgmFaceImageHooks h;
    h.exact = exact, h.fit = fit, h.refit = refit;
    SgmFaceImageSetHooks(h);
    face_ = sgmtest::surfaceBlob(1010, 1, 1, {7, 0, 0});
    GeomBlobSetReal(face_.data(), 26, 42.5f);  // the face's known area
  }
  void TearDown() override {
    SgmGenSurfaceBuild(1, nullptr);
    SgmFaceImageSetHooks(SgmFaceImageHooks());
  }
  std::vector<int32_t> face_;
};

TEST_F(SgmFaceImage, BuildSizeCopy) {
  ASSERT_EQ(SgmGenSurfaceBuild(0, face_.data()), 0);
  const std::vector<int32_t> expect = sgmtest::holedPlane();
  const int size = SgmGenSurfaceSize();
  EXPECT_EQ(size, 4 * expect[1]);
  EXPECT_EQ(SgmGenSurfaceDescriptor()->kind, 1);
  EXPECT_EQ(gScript.exactCalls, 1);
  EXPECT_EQ(gScript.fitCalls, 0);
  std::vector<int32_t> copy(expect.size() + 1, -7);
  int status = -1;
  SgmGenSurfaceCopy(size, copy.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(copy[expect.size()], -7);
  for (size_t k = 0; k < expect.size(); ++k) {
    if (k == 22 || k == 23 || k == 26) continue;
    EXPECT_EQ(copy[k], expect[k]) << k;
  }
  EXPECT_EQ(GeomBlobReal(copy.data(), 26), 42.5f) << "the face's area";
  EXPECT_EQ(copy[22], 0);
  EXPECT_EQ(copy[23], 0);
  EXPECT_EQ(SgmGenSurfaceSize(), 0) << "the copy releases the image";
}

TEST_F(SgmFaceImage, TooSmallACopyStillReleases) {
  ASSERT_EQ(SgmGenSurfaceBuild(0, face_.data()), 0);
  const int size = SgmGenSurfaceSize();
  ASSERT_GT(size, 0);
  std::vector<int32_t> copy(size / 4, -7);
  int status = -1;
  SgmGenSurfaceCopy(size - 1, copy.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(copy[0], -7);
  EXPECT_EQ(SgmGenSurfaceSize(), 0);
}

TEST_F(SgmFaceImage, RefusalsAndReleases) {
  // Not a modeller face.
  std::vector<int32_t> trimmed = sgmtest::holedPlane();
  EXPECT_EQ(SgmGenSurfaceBuild(0, trimmed.data()), SGM_STS_GEN_SURFACE_FAILED);
  EXPECT_EQ(SgmGenSurfaceSize(), 0);
  // Memory exhausted in the exact conversion: at once, nothing else tried.
  gScript.exactStatus = SGM_STS_GEN_SURFACE_NO_MEMORY;
  EXPECT_EQ(SgmGenSurfaceBuild(0, face_.data()), SGM_STS_GEN_SURFACE_NO_MEMORY);
  EXPECT_EQ(gScript.fitCalls, 0);
  // Every conversion failing.
  gScript = Script();
  gScript.exactStatus = 5;
  EXPECT_EQ(SgmGenSurfaceBuild(0, face_.data()), SGM_STS_GEN_SURFACE_FAILED);
  EXPECT_EQ(gScript.fitCalls, 1);
  EXPECT_EQ(SgmGenSurfaceSize(), 0);
  // Only a release.
  EXPECT_EQ(SgmGenSurfaceBuild(1, nullptr), 0);
  EXPECT_EQ(SgmGenSurfaceSize(), 0);
  // A second build releases the first image; the size is the second's.
  gScript = Script();
  ASSERT_EQ(SgmGenSurfaceBuild(0, face_.data()), 0);
  const int first = SgmGenSurfaceSize();
  gScript.exactStatus = 3, gScript.fitStatus = 0;
  ASSERT_EQ(SgmGenSurfaceBuild(0, face_.data()), 0);
  EXPECT_NE(SgmGenSurfaceSize(), first);
  EXPECT_EQ(SgmGenSurfaceSize(), 4 * sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3, {0, 0, 0})[1]);
  EXPECT_EQ(SgmGenSurfaceDescriptor()->fitted, 1);
  // No conversions at all.
  SgmFaceImageSetHooks(SgmFaceImageHooks());
  EXPECT_EQ(SgmGenSurfaceBuild(0, face_.data()), SGM_STS_GEN_SURFACE_FAILED);
  EXPECT_EQ(SgmGenSurfaceSize(), 0);
}

TEST_F(SgmFaceImage, KeepModeFitsFirstThenRefitsTheExactConversion) {
  // Mode 2: the fit is tried first; when it fails, the exact conversion is
  // refitted within the geometry tolerance.
  GeomEvalRefHooks saved = GeomEvalGetRefHooks(), refs = saved;
  refs.geoTolerance = [](float* t) {
    *t = 0.002f;
    return 0;
  };
  GeomEvalSetRefHooks(refs);
  const int mode = 2;
  EXPECT_EQ(SgmGenSurfaceBuildF(&mode, face_.data()), 0);
  GeomEvalSetRefHooks(saved);
  EXPECT_EQ(gScript.fitCalls, 1);
  EXPECT_EQ(gScript.exactCalls, 1);
  EXPECT_EQ(gScript.refitCalls, 1);
  EXPECT_NEAR(gScript.refitTolerance, 0.002, 1e-9);
  EXPECT_EQ(SgmGenSurfaceKeepFlag(), 1);
  EXPECT_EQ(SgmGenSurfaceSizeF(), 4 * sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 5, 5, {0, 0, 0, 0, 0})[1]);
  std::vector<int32_t> copy(200);
  const int capacity = 800;
  int status = -1;
  SgmGenSurfaceCopyF(&capacity, copy.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(copy[0], SGM_SURFACE_FORM_PLANE);
  EXPECT_EQ(SgmGenSurfaceKeepFlag(), 0) << "the copy clears the keep flag";
  // A refit that fails leaves no image.
  gScript = Script();
  gScript.refitStatus = 4;
  EXPECT_EQ(SgmGenSurfaceBuild(2, face_.data()), SGM_STS_GEN_SURFACE_FAILED);
  EXPECT_EQ(SgmGenSurfaceSize(), 0);
  EXPECT_EQ(SgmGenSurfaceKeepFlag(), 1);
  EXPECT_EQ(SgmGenSurfaceBuild(0, nullptr), SGM_STS_GEN_SURFACE_FAILED);
  EXPECT_EQ(SgmGenSurfaceKeepFlag(), 0);
}

}  // namespace
}  // namespace sgmfaceimage_test
