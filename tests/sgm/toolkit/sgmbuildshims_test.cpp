// The by-value shims of the builders against closed forms and the copy
// rule (a builder writing through a scalar's address changes only the
// shim's copy), and the by-reference entries.
#include "sgm/toolkit/sgmbuildshims.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/sgmcurve.h"
#include "geom/eval/sgmsurface.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmsurface.h"
#include "tests/geom/build/buildfixtures.h"
#include "tests/sgm/toolkit/toolkitcurves.h"
#include "tests/sgm/toolkit/toolkitsolids.h"

namespace sgmbuildshims_test {
namespace {

using tktest::kPi;

TEST(BuildShims, HeaderInitialisers) {
  const float M[12] = {0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7};
  const struct {
    void (*shim)(int, int, int, const float*, int*, int32_t*);
    int header;
  } cases[] = {{SGM_BLOB_HEADER_INIT_22_SHIM, 22}, {SGM_BLOB_HEADER_INIT_SHIM, 28}, {SGM_BLOB_HEADER_INIT_29_SHIM, 29}};
  for (const auto& c : cases) {
    std::vector<int32_t> blob(40, -7);
    int length = 0;
    c.shim(1234, 52054, 1, M, &length, blob.data());
    EXPECT_EQ(length, c.header);
    EXPECT_EQ(blob[0], 1234);
    EXPECT_EQ(blob[2], 52054);
    EXPECT_EQ(blob[5], c.header);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(GeomBlobReal(blob.data(), 6 + k), M[k]) << c.header << " " << k;
  }
}

TEST(BuildShims, ScalarsArePassedAsTheShimsOwnCopies) {
  // A polyline of order 2 through three points; the range ends -0.5 and 2
  // are clamped inside the builder, in the shim's copies.
  const float pts[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  std::vector<float> knots(5, 0.0f);
  std::vector<int32_t> blob(400, 0);
  float start = -0.5f, end = 2.0f;
  int status = -1;
  SGM_BUILD_FORM102_FROM_POINTS_SHIM(3, 2, 0, 1, 0, 3, pts, nullptr, knots.data(), 0, nullptr, start, end, 52054, 0,
                                     blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(start, -0.5f);
  EXPECT_EQ(end, 2.0f);
  EXPECT_EQ(GeomBlobReal(blob.data(), 18), 0.0f);
  EXPECT_EQ(GeomBlobReal(blob.data(), 19), 1.0f);
  // Chord-length knots: the middle point at t = 0.5.
  float r[3];
  int st = -1;
  const float half = 0.5f;
  const int order = 0;
  SGM_CURVE_EVALUATE(blob.data(), &half, &order, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(r[0], 1.0f, 1e-6);
  EXPECT_NEAR(r[1], 0.0f, 1e-6);
}

TEST(BuildShims, FramedBuildersAgainstClosedForms) {
  // An arc of radius 2 about (1, 1, 1) in the x-y frame from 0 to 90 degrees.
  float ax1[3] = {1, 0, 0}, ax2[3] = {0, 1, 0}, origin[3] = {1, 1, 1};
  std::vector<int32_t> arc(200, 0);
  int status = -1;
  SGM_BUILD_ARC_FROM_ANGLES_SHIM(ax1, ax2, origin, 0.0f, static_cast<float>(kPi / 2), 2.0f, 0, nullptr, arc.data(),
                                 &status);
  ASSERT_EQ(status, 0);
  for (float t : {0.0f, 0.3f, 1.0f}) {
    float r[3];
    int st = -1;
    const int order = 0;
    SGM_CURVE_EVALUATE(arc.data(), &t, &order, r, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(std::hypot(r[0] - 1, r[1] - 1), 2.0, 1e-5) << t;
    EXPECT_NEAR(r[2], 1.0, 1e-6);
  }
  // The plane of the frame over [0, 3] x [0, 2].
  float a1[3] = {1, 0, 0}, a2[3] = {0, 1, 0}, a3[3] = {0, 0, 1};
  const float lower[2] = {0, 0}, upper[2] = {3, 2}, at[3] = {0, 0, 4};
  std::vector<int32_t> plane(40, 0);
  SGM_BUILD_FORM1013_BLOB_SHIM(lower, upper, 0, a1, a2, a3, at, 0, nullptr, 0, plane.data(), &status);
  EXPECT_EQ(plane[0], 1013);
  float p[3];
  int st = -1;
  SgmSurfaceEvaluate(plane.data(), 0.5f, 0.5f, 0, p, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(p[0], 1.5f, 1e-5);
  EXPECT_NEAR(p[1], 1.0f, 1e-5);
  EXPECT_NEAR(p[2], 4.0f, 1e-5);
}

TEST(BuildShims, FacesOfASolidAndClosure) {
  const std::vector<int32_t> solid =
      tksolid::cellOf([](double u, double v, double w, double* p) { p[0] = u, p[1] = 2 * v, p[2] = 3 * w; });
  std::vector<int32_t> a(30 + solid.size()), b(30 + solid.size());
  int sa = -1, sb = -1;
  const float one = 1.0f;
  SURFACE_FROM_EVALUATIONS_B_SHIM(solid.data(), 2, &one, a.data(), &sa);
  SURFACE_FROM_EVALUATIONS_BY_KIND_SHIM(solid.data(), 4, b.data(), &sb);
  ASSERT_EQ(sa, 0);
  ASSERT_EQ(sb, 0);
  EXPECT_EQ(a, b) << "face 4 is v = 1";
  float p[3];
  int st = -1;
  SgmSurfaceEvaluate(a.data(), 0.5f, 0.25f, 0, p, &st);
  EXPECT_NEAR(p[1], 2.0f, 1e-5);
  EXPECT_NEAR(p[0], 0.25f, 1e-5) << "(w, u) run along the face of v";
  EXPECT_NEAR(p[2], 1.5f, 1e-5);
  int u = -1, v = -1;
  const std::vector<int32_t> cyl = tktest::cylinder(1, 2);
  SURFACE_CLOSURE_TEST_SHIM(cyl.data(), &u, &v);
  EXPECT_EQ(u, 1);
  EXPECT_EQ(v, 0);
}

TEST(BuildShims, ByReferenceEntriesAndTheRefitFlag) {
  // The entry hands its id on: without a database both give the same
  // not-found status over the same words.
  std::vector<int32_t> ref(40, 0), direct(40, 0);
  const int id = 57;
  EXPECT_EQ(SGM_BLOB_MAKE_REFERENCE_F(&id, ref.data()), SgmBlobMakeReference(id, direct.data()));
  EXPECT_EQ(ref, direct);
  EXPECT_EQ(ref[0], 1031);
  EXPECT_EQ(SGM_CURVE_BLOB_MAKE_REFERENCE_F(&id, ref.data()), SgmBlobMakeCurveReference(id, direct.data()));
  EXPECT_EQ(ref, direct);
  EXPECT_EQ(ref[0], 119);
  EXPECT_EQ(SGM_SOLID_BLOB_MAKE_REFERENCE_F(&id, ref.data()), SgmBlobMakeSolidReference(id, direct.data()));
  EXPECT_EQ(ref, direct);
  EXPECT_EQ(ref[0], 2012);
  const int none = 0;
  EXPECT_NE(SGM_BLOB_MAKE_REFERENCE_F(&none, ref.data()), 0);
  const std::vector<int32_t> plane = geomtest::surfaceBlob(1013);
  double out[48];
  const int k = 1;
  EXPECT_EQ(SGM_COPY_NAME_FIELD_F(&none, plane.data(), &k, out), 1) << "no bicubic grid";
  EXPECT_EQ(SurfaceRefitFlag(), 0);
  SURFACE_REFIT_FLAG_SET();
  EXPECT_EQ(SurfaceRefitFlag(), 1);
}

}  // namespace
TEST(BuildShims, TrimmedSurfaceOfAHoledSquareHasItsArea) {
  const std::vector<int32_t> base = buildfixtures::planeBlob(1.0f, 1.0f);
  std::vector<float> segments;
  buildfixtures::uvRectangle(segments, 0, 1, 0, 1, true);
  buildfixtures::uvRectangle(segments, 0.25f, 0.75f, 0.25f, 0.75f, false);
  const int m[2] = {4, 4}, edges[2] = {1, 1}, E[2] = {4, 4};
  int size = 0;
  SGM_COMPOSITE_BLOB_SIZE_SHIM(base.data(), 2, m, edges, E, &size);
  ASSERT_GT(size, 28);
  for (bool dbl : {false, true}) {
    std::vector<int32_t> blob(static_cast<size_t>(size), 0);
    std::vector<float> s = segments;
    int flags[2] = {-1, -1};
    if (dbl)
      SGM_BUILD_FRAMED_SURFACE_DBL_SHIM(base.data(), 2, m, edges, E, s.data(), 0.0, 1.0, 0.0, 1.0, GEOM_ORIGIN_OWN, 0,
                                        nullptr, -1.0, flags, blob.data());
    else
      SGM_BUILD_FRAMED_SURFACE_SHIM(base.data(), 2, m, edges, E, s.data(), 0.0f, 1.0f, 0.0f, 1.0f, GEOM_ORIGIN_OWN, 0,
                                    nullptr, flags, blob.data());
    EXPECT_EQ(blob[0], 1002);
    EXPECT_LE(blob[1], size);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 0);
    // The unit square less the hole of side 0.5.
    std::vector<int32_t> fresh(blob.begin(), blob.begin() + blob[1]);
    const float unknown = -1.0f;
    std::memcpy(fresh.data() + 26, &unknown, 4);
    EXPECT_NEAR(SgmBlobSurfaceArea(fresh.data()), 0.75, 1e-3) << dbl;
  }
}

TEST(BuildShims, GlideAndSixFaceRefitEntries) {
  // The glide entry answers 0 also when the builder refuses (rails whose
  // starts coincide either way round).
  std::vector<int32_t> rail1 = tktest::arc(4.0, 0.0, 2 * kPi), rail2 = tktest::line(4, 0, 0, 4, 0, 0);
  std::vector<int32_t> glide = tktest::line(0, 0, 0, 1, 0, 0);
  std::vector<int32_t> out(static_cast<size_t>(glide[1] + rail1[1] + rail2[1] + 60), 0);
  const int type = 2;
  int status = -1;
  EXPECT_EQ(SRF_GLIDE_BLD2_F(glide.data(), rail1.data(), rail2.data(), &type, out.data(), &status), 0);
  EXPECT_EQ(status, 1);

  const std::vector<int32_t> cell =
      tksolid::cellOf([](double u, double v, double w, double* p) { p[0] = u, p[1] = 2 * v, p[2] = 3 * w; });
  const float tol = 0.005f;
  float deviation = -1;
  ASSERT_EQ(SIX_FACE_REFIT_B_F(cell.data(), &tol, &deviation), 0);
  const int count = SIX_FACE_REFIT_COUNT_F();
  ASSERT_GT(count, 29);
  std::vector<int32_t> buffer(static_cast<size_t>(count), 0);
  const int small = count - 1;
  EXPECT_EQ(SIX_FACE_REFIT_GET_IDS_F(&small, buffer.data()), 38000001);
  EXPECT_EQ(SIX_FACE_REFIT_GET_IDS_F(&count, buffer.data()), 0);
  EXPECT_EQ(buffer[0], 2013);
  EXPECT_EQ(SIX_FACE_REFIT_COUNT_F(), 0);
  const int limit = 50;
  EXPECT_EQ(SIX_FACE_REFIT_F(cell.data(), &tol, &deviation, &limit), 1);
  EXPECT_EQ(SIX_FACE_REFIT_COUNT_F(), count);
  EXPECT_EQ(SIX_FACE_REFIT_FREE_F(), 0);
  EXPECT_EQ(SIX_FACE_REFIT_COUNT_F(), 0);
}

}  // namespace sgmbuildshims_test
