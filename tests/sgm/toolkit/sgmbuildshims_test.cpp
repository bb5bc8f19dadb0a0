// The by-value shims of the builders against closed forms and the copy
// rule (a builder writing through a scalar's address changes only the
// shim's copy), and the by-reference entries.
#include "sgm/toolkit/sgmbuildshims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geom/build/arcreparam.h"
#include "geom/build/boundarysurface.h"
#include "geom/build/compositecurve.h"
#include "geom/build/buildhooks.h"
#include "geom/build/framed.h"
#include "geom/build/planarsurface.h"
#include "geom/build/sixfacesolid.h"
#include "geom/build/trimboundary.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/coons.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmboxcrv.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmlsqplane.h"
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
  // The flag stays set for the life of the process: a process of its own reads 0 before setting it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int before = SurfaceRefitFlag();
        SURFACE_REFIT_FLAG_SET();
        std::exit(before == 0 && SurfaceRefitFlag() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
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

// ---- shims of the loop and surface builders ---------------------------------

namespace {

using buildfixtures::lineBlob;
using buildfixtures::planeBlob;

void bsExpectAt(const int32_t* blob, float u, float v, double x, double y, double z, double tol = 2e-4) {
  float p[3] = {};
  int st = -1;
  SgmSurfaceEvaluate(blob, u, v, 0, p, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(p[0], x, tol) << u << " " << v;
  EXPECT_NEAR(p[1], y, tol) << u << " " << v;
  EXPECT_NEAR(p[2], z, tol) << u << " " << v;
}

// Straight UvCubics (8 reals) from (u0, v0) to (u1, v1).
void bsUvLine(std::vector<float>& s, float u0, float v0, float u1, float v1) {
  s.insert(s.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0});
}

TEST(BuildShims, ParameterSquareRecordsAndCorners) {
  // u over [2, 4], v over [0, 10]: the cubic from (3, 5) to (4, 0) over the
  // curve parameters 0 .. 0.5 becomes (0.5, 0.5) to (1, 0) with tangents
  // scaled by the half span and the ranges.
  std::vector<int32_t> surface(40, 0);
  const float ranges[4] = {2, 4, 0, 10};
  GeomBlobSetReals(surface.data(), GEOM_BLOB_RANGE, ranges, 4);
  float breaks[2] = {0, 0.5f}, rec[12], box[4];
  const float cubic[8] = {3, 4, 2, 2, 5, 0, -10, -10};
  int status = -1;
  SEGMENT_TABLE_NORMALIZE_UV_SHIM(1, breaks, cubic, surface.data(), rec, box, &status);
  ASSERT_EQ(status, 0);
  const float want[12] = {0.5f, 1, 0.5f, 0.5f, 0.5f, 0, -0.5f, -0.5f, 0.5f, 1, 0, 0.5f};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(rec[i], want[i]) << i;

  // The four sides of [0.1, 0.9] x [0.1, 0.8], side 3 from D to C: one
  // segment each, so 17 + 9 * 4 words and the corners A, B, C, D.
  std::vector<float> sides;
  bsUvLine(sides, 0.1f, 0.1f, 0.9f, 0.1f);
  bsUvLine(sides, 0.9f, 0.1f, 0.9f, 0.8f);
  bsUvLine(sides, 0.1f, 0.8f, 0.9f, 0.8f);
  bsUvLine(sides, 0.1f, 0.1f, 0.1f, 0.8f);
  const int starts[5] = {1, 2, 3, 4, 5};
  const float tol = 1e-6f;
  const float corners[8] = {0.1f, 0.1f, 0.9f, 0.1f, 0.9f, 0.8f, 0.1f, 0.8f};
  const float given[5] = {0, 1, 1, 1, 1};
  for (int entry = 0; entry < 2; ++entry) {
    std::vector<int32_t> record(CoonsRecordWords(4) + 1, -7);
    status = -1;
    if (entry == 0)
      LOOP_COUNT_TABLE_BUILD_E2_SHIM(sides.data(), starts, tol, record.data(), &status);
    else
      LOOP_COUNT_TABLE_BUILD_SHIM(given, sides.data(), starts, &tol, record.data(), &status);
    ASSERT_EQ(status, 0) << entry;
    EXPECT_EQ(record[0], 53);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(GeomBlobReal(record.data(), 53 - 8 + i), corners[i]) << entry;
    EXPECT_EQ(record[53], -7);
  }
  // A gap at B larger than the tolerance: no record.
  sides[8] += 0.01f;
  std::vector<int32_t> record(CoonsRecordWords(4) + 1, -7);
  LOOP_COUNT_TABLE_BUILD_E2_SHIM(sides.data(), starts, 0.001f, record.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(record[0], -7);

  // A chain turning by a right angle after its first segment: two pieces
  // of one and two segments.
  std::vector<float> chain = {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1,
                              1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 2, 1, 1, 0, 0, 0, 0};
  const int counts[1] = {3};
  int pieces[1] = {}, table[4] = {-1, -1, -1, -1};
  TURN_ANGLE_SCAN_SHIM(1, counts, chain.data(), pieces, table);
  EXPECT_EQ(pieces[0], 2);
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[1], 2);
}

TEST(BuildShims, SurfacesFromLoopsOfCurvesAndFaces) {
  // The whole plane (x, y, 0) over [0, 4] x [0, 2]: an outer loop given
  // without curves keeps the surface.
  const std::vector<int32_t> plane = planeBlob(4.0f, 2.0f);
  int c[1] = {0}, four = -1, status = -1, capacity = 2000;
  std::vector<int32_t> blob(2000, 0), none(1, 0);
  SGM_BUILD_GENERAL_SURFACE_B_SHIM(plane.data(), 0, c, nullptr, none.data(), &four, &capacity, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(c[0], 4);
  bsExpectAt(blob.data(), 1, 1, 4, 2, 0);
  bsExpectAt(blob.data(), 0.25f, 0.75f, 1, 1.5, 0);

  // The rectangle [0, 10] x [0, 4] drawn in the plane of origin (1, 2, 3)
  // and axes y, z: the surface is the rectangle at that place.
  std::vector<int32_t> base(28, 0);
  const float rec[9] = {1, 2, 3, 0, 1, 0, 0, 0, 1};
  std::memcpy(base.data(), rec, sizeof rec);
  std::vector<int> starts;
  std::vector<int32_t> curves = buildfixtures::concat({lineBlob(0, 0, 0, 10, 0, 0), lineBlob(10, 0, 0, 10, 4, 0),
                                                       lineBlob(10, 4, 0, 0, 4, 0), lineBlob(0, 4, 0, 0, 0, 0)},
                                                      &starts);
  curves.resize(curves.size() + GEOM_BOUNDARY_CURVE_SPARE, 0);
  std::vector<int> positions;
  for (int s : starts) positions.push_back(s + 1);
  positions.resize(positions.size() + 3, 0);
  int r[1] = {4};
  capacity = 4000;
  std::vector<int32_t> surface(4000, 0);
  SGM_BUILD_GENERAL_SURFACE_SHIM(0.001f, base.data(), curves.data(), positions.data(), 1, r, 40.0, &capacity,
                                 surface.data(), &four, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(GeomBlobReal(surface.data(), GEOM_SURFACE_AREA), 40.0, 1e-5);
  bsExpectAt(surface.data(), 0, 0, 1, 2, 3, 2e-3);
  bsExpectAt(surface.data(), 1, 1, 1, 12, 7, 2e-3);

  // A plane already runs by arc length along its edges: the form-1037
  // image has the same points; a second pass is refused.
  std::vector<int32_t> arc(GeomArcLengthSurfaceWords(plane.data()), 0);
  SURFACE_REBUILD_AS_FORM1008_SHIM(plane.data(), arc.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(arc[0], 1037);
  bsExpectAt(arc.data(), 0.3f, 0.6f, 1.2, 1.2, 0);
  std::vector<int32_t> again(GeomArcLengthSurfaceWords(arc.data()), -5);
  SURFACE_REBUILD_AS_FORM1008_SHIM(arc.data(), again.data(), &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(again[0], -5);

  // Positions 1 and 2 to corners 1 and 4: the ids become 1, 4, 3, 2 and the
  // copy's corner (0, 1) is the face's corner 4, (4, 0, 0).
  std::vector<int32_t> turned(GeomSurfaceReorientWords(plane.data()), 0);
  int32_t ids[4] = {1, 2, 3, 4};
  const int m = 1, n = 2;
  FACE_CORNER_MATCH_SHIM(plane.data(), &m, &n, turned.data(), ids, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ids[1], 4);
  EXPECT_EQ(ids[3], 2);
  bsExpectAt(turned.data(), 0, 1, 4, 0, 0, 1e-5);
}

struct BsToolkitHooks {
  BsToolkitHooks() {
    GeomBuildHooks h;
    h.leastSquaresPlane = LEAST_SQUARES_PLANE;
    h.curveBox = SGM_BOXCRV;
    h.curveProjectOntoSurface = buildfixtures::lineOntoPlane;
    GeomBuildSetHooks(h);
  }
  ~BsToolkitHooks() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

TEST(BuildShims, PlanesThroughCurvesAndProjectedLoops) {
  BsToolkitHooks hooks;
  // A circle of radius 2 about (1, 1, 1) in the x-y plane: the plane through
  // it is centred at the centre and lies at z = 1.
  float ax1[3] = {1, 0, 0}, ax2[3] = {0, 1, 0}, origin[3] = {1, 1, 1};
  std::vector<int32_t> circle(200, 0);
  int status = -1;
  SGM_BUILD_ARC_FROM_ANGLES_SHIM(ax1, ax2, origin, 0.0f, static_cast<float>(2 * kPi), 2.0f, 0, nullptr, circle.data(),
                                 &status);
  ASSERT_EQ(status, 0);
  std::vector<int32_t> plane(200, 0);
  PLANE_SURFACE_OF_CURVE_SHIM(circle.data(), plane.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(plane[0], 1013);
  bsExpectAt(plane.data(), 0.5f, 0.5f, 1, 1, 1, 1e-3);
  float corner[3];
  SgmSurfaceEvaluate(plane.data(), 0.0f, 0.0f, 0, corner, &status);
  EXPECT_NEAR(corner[2], 1.0, 1e-3);

  // The square [0, 2] x [0, 2] at z = 1 from four lines, two reversed and
  // out of order: a trimmed plane.
  const int N = 4, stride = 40;
  std::vector<int32_t> curves(N * stride + 600, 0);
  const std::vector<int32_t> sides[4] = {lineBlob(0, 0, 1, 2, 0, 1), lineBlob(0, 2, 1, 2, 2, 1),
                                         lineBlob(0, 0, 1, 0, 2, 1), lineBlob(2, 0, 1, 2, 2, 1)};
  for (int i = 0; i < N; ++i) std::copy(sides[i].begin(), sides[i].end(), curves.begin() + i * stride);
  std::vector<int32_t> trimmed(4000, 0);
  ASSERT_EQ(SGM_BUILD_SURFACE_FROM_CURVE_CHAIN_SHIM(N, stride, curves.data(), trimmed.data()), GEOM_PLANAR_OK);
  EXPECT_EQ(trimmed[0], 1002);
  // More than twenty curves are refused with the builder's result.
  EXPECT_EQ(SGM_BUILD_SURFACE_FROM_CURVE_CHAIN_SHIM(21, stride, curves.data(), trimmed.data()), GEOM_PLANAR_TOO_MANY);
}

TEST(BuildShims, LoopsProjectedIntoTheParameterSquare) {
  GeomBuildHooks h;
  h.curveProjectOntoSurface = buildfixtures::lineOntoPlane;
  h.surfaceNearestPoint = buildfixtures::planeNearest;
  GeomBuildSetHooks(h);
  // One loop, the composite of the rectangle [0.4, 3.6] x [0.2, 1.8] on the
  // plane over [0, 4] x [0, 2]: four records round [0.1, 0.9] x [0.1, 0.9].
  std::vector<int32_t> base = planeBlob(4.0f, 2.0f);
  const float xy[4][2] = {{0.4f, 0.2f}, {3.6f, 0.2f}, {3.6f, 1.8f}, {0.4f, 1.8f}};
  std::vector<int32_t> members;
  std::vector<int> offsets;
  for (int i = 0; i < 4; ++i) {
    const auto l = lineBlob(xy[i][0], xy[i][1], 0, xy[(i + 1) % 4][0], xy[(i + 1) % 4][1], 0);
    offsets.push_back(static_cast<int>(members.size()) + 1);
    members.insert(members.end(), l.begin(), l.end());
  }
  offsets.push_back(static_cast<int>(members.size()) + 1);
  std::vector<int32_t> loop(GeomCompositeCurveWords(4, static_cast<int>(members.size())) + 400, 0);
  float breaks[5], total = 0;
  SGM_CURVE_INTERSECT_SETUP_SHIM(4, offsets.data(), members.data(), 0, nullptr, GEOM_ORIGIN_OWN, breaks, &total,
                                 loop.data());
  int positions[2] = {1, 0}, flags[2] = {0, 0}, status = -1;
  int count = 0, pieces[2] = {}, table[16] = {};
  float box[4] = {};
  SGM_BUILD_SURFACE_FROM_PROJECTION_SHIM(1, positions, static_cast<int>(loop.size()), loop.data(), base.data(), 0, 0, 0,
                                         flags, 0, 0, nullptr, &count, box, pieces, table, &status);
  GeomBuildSetHooks(GeomBuildHooks{});
  ASSERT_EQ(status, TRIM_UV_OK);
  EXPECT_EQ(count, 4);
  EXPECT_NEAR(box[0], 0.1, 1e-5);
  EXPECT_NEAR(box[1], 0.9, 1e-5);
  EXPECT_NEAR(box[2], 0.1, 1e-5);
  EXPECT_NEAR(box[3], 0.9, 1e-5);
}

}  // namespace

}  // namespace sgmbuildshims_test
