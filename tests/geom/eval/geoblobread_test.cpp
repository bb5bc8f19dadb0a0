// The checked surface header readers on surface blobs and on blobs that are
// not surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geom/eval/geoblobread.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfretry.h"
#include "tests/geom/geomtestblobs.h"

namespace {

using geomtest::word;

// A plane blob with every header word distinct: determinant sign -1,
// orientation 3, a uniform scale by 2 with a translation, ranges, closure
// flags 1 and 0, words 24 and 25, cached area 12.5.
std::vector<int32_t> headerBlob(int32_t form) {
  // surfaceBlob supplies the words not set below: the form in word 0, the total length in word 1
  // and the header length in word 5.
  std::vector<int32_t> b = geomtest::surfaceBlob(form, {0, 0, 0, 0});
  b[3] = -1, b[4] = 3;
  // Three rows of four, so the translation 1, -1, 0.5 sits at indexes 3, 7 and 11.
  const float m[12] = {2, 0, 0, 1, 0, 2, 0, -1, 0, 0, 2, 0.5f};
  // The header is an array of int32 words, so floats go in by their bits; plain assignment would
  // convert 0.5 to 0. The twelve words fill 6 to 17, and the ranges follow at 18.
  std::memcpy(&b[6], m, sizeof m);
  const float ranges[4] = {0.25f, 0.75f, -1.0f, 2.0f};
  std::memcpy(&b[18], ranges, sizeof ranges);
  b[22] = 1, b[23] = 0, b[24] = 7, b[25] = 9;
  b[26] = word(12.5);
  return b;
}

// Many readers have two spellings. The one called here is mostly swapped for the other in
// BlobsThatAreNotSurfacesFail, so keep the pairing when editing either test.
TEST(GeomEvalBlobRead, SurfaceHeaderWordsAreRead) {
  const std::vector<int32_t> b = headerBlob(SGM_SURFACE_FORM_PLANE);
  EXPECT_EQ(SGM_BLOB_IS_SURFACE(b.data()), 1);
  int x = 0, y = 0;
  EXPECT_EQ(SgmBlobGetForm(b.data(), &x), 0);
  EXPECT_EQ(x, SGM_SURFACE_FORM_PLANE);
  EXPECT_EQ(SGM_BLOB_GET_LENGTH(b.data(), &x), 0);
  EXPECT_EQ(x, static_cast<int>(b.size()));
  EXPECT_EQ(SgmBlobGetDetSign(b.data(), &x), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(SGM_BLOB_GET_ORIENTATION(b.data(), &x), 0);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(SgmBlobGetHeaderLength(b.data(), &x), 0);
  EXPECT_EQ(x, SGM_SURFACE_HEADER_LENGTH);
  float m[12], ur[2], vr[2];
  EXPECT_EQ(SGM_BLOB_GET_TRANSFORM(b.data(), m), 0);
  EXPECT_EQ(m[3], 1.0f);
  EXPECT_EQ(m[11], 0.5f);
  EXPECT_EQ(SgmBlobGetTrimRanges(b.data(), ur, vr), 0);
  EXPECT_EQ(ur[0], 0.25f);
  EXPECT_EQ(ur[1], 0.75f);
  EXPECT_EQ(vr[0], -1.0f);
  EXPECT_EQ(vr[1], 2.0f);
  EXPECT_EQ(SGM_BLOB_GET_CLOSURE_FLAGS(b.data(), &x, &y), 0);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(SgmBlobGetWord24(b.data(), &x), 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(SGM_BLOB_GET_WORD25(b.data(), &x), 0);
  EXPECT_EQ(x, 9);
  const int32_t* data = nullptr;
  EXPECT_EQ(SgmBlobGeomDataChecked(b.data(), &data), 0);
  // The header takes words 0 to 26, ending with the cached area, so the data starts at word 27.
  EXPECT_EQ(data, b.data() + 27);
  double scale = 0.0;
  EXPECT_EQ(SGM_BLOB_MEAN_SCALE(b.data(), &scale), 0);
  // The linear part is 2 times the identity, and the translation has no share in the result.
  EXPECT_EQ(scale, 2.0);
  // Without an area service the cached word answers.
  SrfevlSetRetryHooks({});
  float area = 0.0f;
  EXPECT_EQ(SgmBlobSurfaceAreaChecked(b.data(), &area), 0);
  EXPECT_EQ(area, 12.5f);
}

TEST(GeomEvalBlobRead, ExtraHeaderWordsMoveTheGeometryData) {
  std::vector<int32_t> b = headerBlob(SGM_SURFACE_FORM_BSPLINE);
  b.insert(b.begin() + 27, {0, 0, 0});
  // The data position follows this word: 27 + 3 = 30.
  b[5] += 3;
  const int32_t* data = nullptr;
  ASSERT_EQ(SGM_BLOB_GEOM_DATA(b.data(), &data), 0);
  EXPECT_EQ(data, b.data() + 30);
}

TEST(GeomEvalBlobRead, AreaComesFromTheServiceAndFailsWithoutOne) {
  std::vector<int32_t> b = headerBlob(1050);
  // A cached area of -1 does not count as an answer, so the result depends on the service alone.
  b[26] = word(-1.0);
  SrfevlSetRetryHooks({});
  float area = 3.0f;
  EXPECT_EQ(SGM_BLOB_SURFACE_AREA(b.data(), &area), 1);
  SrfevlRetryHooks h;
  h.surfaceArea = [](const int32_t*, float* a) {
    *a = 4.25f;
    return 0;
  };
  SrfevlSetRetryHooks(h);
  EXPECT_EQ(SgmBlobSurfaceAreaChecked(b.data(), &area), 0);
  EXPECT_EQ(area, 4.25f);
  // The hooks outlive the test, so they are cleared again. The checks above are EXPECTs, which let
  // a failing run still get here.
  SrfevlSetRetryHooks({});
}

// Forms 1000 and 1051 (and a curve, form 105) are not surfaces: form and
// length read 0, the other outputs stay as they were, the mean scale is 1.
TEST(GeomEvalBlobRead, BlobsThatAreNotSurfacesFail) {
  // 1000 and 1051 lie just outside the accepted range 1001 to 1050.
  for (int32_t form : {1000, 1051, 105}) {
    std::vector<int32_t> b = headerBlob(SGM_SURFACE_FORM_PLANE);
    // Only the form changes; the rest of the header stays valid, so the form alone causes each
    // refusal.
    b[0] = form;
    EXPECT_EQ(SGM_BLOB_IS_SURFACE(b.data()), 0);
    int x = 42, y = 43;
    EXPECT_EQ(SGM_BLOB_GET_FORM(b.data(), &x), 1);
    EXPECT_EQ(x, 0);
    x = 42;
    EXPECT_EQ(SgmBlobGetLength(b.data(), &x), 1);
    EXPECT_EQ(x, 0);
    // Set once for the six readers that follow: a write by one of them would show in the checks of
    // x and y after the last.
    x = 42;
    EXPECT_EQ(SgmBlobGetOrientation(b.data(), &x), 1);
    EXPECT_EQ(SGM_BLOB_GET_DET_SIGN(b.data(), &x), 1);
    EXPECT_EQ(SGM_BLOB_GET_HEADER_LENGTH(b.data(), &x), 1);
    EXPECT_EQ(SgmBlobGetWord24(b.data(), &x), 1);
    EXPECT_EQ(SgmBlobGetWord25(b.data(), &x), 1);
    EXPECT_EQ(SgmBlobGetClosureFlags(b.data(), &x, &y), 1);
    EXPECT_EQ(x, 42);
    EXPECT_EQ(y, 43);
    float m[12] = {}, ur[2] = {5, 5}, vr[2] = {6, 6}, area = 8.0f;
    EXPECT_EQ(SgmBlobGetTransform(b.data(), m), 1);
    EXPECT_EQ(m[0], 0.0f);
    EXPECT_EQ(SGM_BLOB_GET_TRIM_RANGES(b.data(), ur, vr), 1);
    EXPECT_EQ(ur[0], 5.0f);
    EXPECT_EQ(vr[1], 6.0f);
    // Word 26 still caches 12.5, yet a refused form leaves the output at 8.
    EXPECT_EQ(SgmBlobSurfaceAreaChecked(b.data(), &area), 1);
    EXPECT_EQ(area, 8.0f);
    const int32_t* data = nullptr;
    EXPECT_EQ(SgmBlobGeomDataChecked(b.data(), &data), 1);
    EXPECT_EQ(data, nullptr);
    // Starts at 0 so that the 1 below proves the reader wrote it despite failing.
    double scale = 0.0;
    EXPECT_EQ(SgmBlobMeanScale(b.data(), &scale), 1);
    EXPECT_EQ(scale, 1.0);
  }
  // Both ends of the form range are included.
  std::vector<int32_t> first = headerBlob(1001), last = headerBlob(1050);
  EXPECT_EQ(SGM_BLOB_IS_SURFACE(first.data()), 1);
  EXPECT_EQ(SGM_BLOB_IS_SURFACE(last.data()), 1);
}

TEST(GeomEvalBlobRead, MeanScaleOfTheIdentityIsOne) {
  const std::vector<int32_t> b = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  double scale = 0.0;
  EXPECT_EQ(SgmBlobMeanScale(b.data(), &scale), 0);
  EXPECT_EQ(scale, 1.0);
}

}  // namespace
