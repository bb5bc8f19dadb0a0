// Fit conversion of CAD faces: the loops fitted in space from the kernel's
// edge points, carried into the surface's parameter square, and the
// trimmed surface built on them checked against the kernel's face.
#include "solidtools/pstools/psfit.h"

#include "geom/eval/geocurve.h"
#include "sgm/sgmdbread.h"
#include "tests/solidtools/pstools/psfaceconv.h"
#include "utilities/memory/mem.h"

namespace psfit_test {

using psfaceconv::FaceConversion;

TEST(PsFitScale, MeanRowLengthOfThePlacement) {
  struct Case {
    int32_t form;
    float m[12];
    double want;
  } cases[] = {
      {1010, {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7}, 1.0},
      {1002, {2, 0, 0, 0, 0, 0, -2, 0, 0, 2, 0, 0}, 2.0},    // rotated, scaled by 2
      {104, {3, 4, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, 7.0 / 3},  // rows 5, 2, 0
      {2002, {9, 0, 0, 0, 0, 9, 0, 0, 0, 0, 9, 0}, 1.0},     // a solid: 1
      {99, {9, 0, 0, 0, 0, 9, 0, 0, 0, 0, 9, 0}, 1.0},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> blob(28, 0);
    blob[0] = c.form;
    for (int i = 0; i < 12; ++i) GeomBlobSetReal(blob.data(), 6 + i, c.m[i]);
    EXPECT_NEAR(SgmBlobMatrixScale(blob.data()), c.want, 1e-6) << c.form;
  }
  EXPECT_EQ(SgmBlobMatrixScale(nullptr), 1.0);
}

class PsFit : public FaceConversion {
 protected:
  void SetUp() override {
    FaceConversion::SetUp();
    setGeoTol(2e-4f);
  }
  static float geoTol() {
    float t = 0.001f;
    if (SgmGetGeoTol(&t) != 0) t = 0.001f;
    return t;
  }
  // The face of the pierced block at z = 10 (a square with a circular hole).
  static int topFace(const std::vector<int>& faces) {
    for (int f : faces) {
      double box[6];
      int ifail = -1;
      ENBXEN(&f, box, &ifail);
      if (ifail == 0 && std::fabs(box[2] - 10.0) < 1e-9 && std::fabs(box[5] - 10.0) < 1e-9) return f;
    }
    return 0;
  }
  // Every face of the shape converted by fitting.
  void everyFace(const TopoDS_Shape& shape, int expected) {
    const std::vector<int> faces = bodyFaces(shape);
    EXPECT_EQ(static_cast<int>(faces.size()), expected);
    for (int f : faces) {
      SCOPED_TRACE(f);
      const std::vector<int32_t> blob = faceBlob(f);
      int32_t* out = nullptr;
      ASSERT_EQ(PSFace2TrimSfFit(0, blob.data(), &out), 0);
      ASSERT_NE(out, nullptr);
      checkConverted(f, out, 1.1 * geoTol(), 1e-4);
      MEM_FREE(MEM_APPL_SGM, out);
    }
  }
};

TEST_F(PsFit, LoopCurvesRunRoundTheFaceInTheFinsDirection) {
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  const int top = topFace(faces);
  ASSERT_NE(top, 0);
  const std::vector<int32_t> blob = faceBlob(top);
  std::vector<std::vector<int32_t>> loops;
  ASSERT_EQ(PSFace2TrimSfFitLoops(blob.data(), &loops), 0);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0][0], 105) << "four edges chained";
  EXPECT_NE(loops[1][0], 105) << "the hole's one edge handed out as it was fitted";
  const double tol = geoTol();
  for (std::size_t l = 0; l < 2; ++l) {
    double start[12] = {}, end[12] = {}, prev[12] = {};
    int st = 0;
    CrvevlDbl(loops[l].data(), 0.0, 0, start, &st);
    CrvevlDbl(loops[l].data(), 1.0, 0, end, &st);
    EXPECT_LT(std::hypot(start[0] - end[0], start[1] - end[1], start[2] - end[2]), tol) << "closed";
    // Points on the edges; the turn of the loop about +z (the face's outward
    // normal) is positive for the outer loop and negative for the hole.
    double turn = 0.0;
    std::copy(start, start + 3, prev);
    for (int i = 1; i <= 200; ++i) {
      double p[12] = {};
      CrvevlDbl(loops[l].data(), i / 200.0, 0, p, &st);
      ASSERT_EQ(st, 0);
      EXPECT_LT(edgeDistance(top, p), tol);
      EXPECT_NEAR(p[2], 10.0, 1e-6);
      turn += (prev[0] - 10.0) * (p[1] - 10.0) - (prev[1] - 10.0) * (p[0] - 10.0);
      std::copy(p, p + 3, prev);
    }
    if (l == 0)
      EXPECT_NEAR(0.5 * turn, 400.0, 0.5) << "the square, anticlockwise";
    else
      EXPECT_NEAR(0.5 * turn, -9.0 * M_PI, 0.05) << "the hole, clockwise";
  }
}

TEST_F(PsFit, PlacedFaceIsSampledInItsPlace) {
  // A uniform scale of 2 and a shift: the loop's points move with the
  // placement and the chordal tolerance shrinks with the scale.
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  const int top = topFace(faces);
  const float m[12] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3};
  const std::vector<int32_t> blob = faceBlob(top, m);
  std::vector<std::vector<int32_t>> loops;
  ASSERT_EQ(PSFace2TrimSfFitLoops(blob.data(), &loops), 0);
  ASSERT_EQ(loops.size(), 2u);
  for (int i = 0; i <= 50; ++i) {
    double p[12] = {};
    int st = 0;
    CrvevlDbl(loops[1].data(), i / 50.0, 0, p, &st);
    ASSERT_EQ(st, 0);
    // The hole's circle, centre (10, 10, 10) and radius 3, placed.
    EXPECT_NEAR(std::hypot(p[0] - 21.0, p[1] - 22.0), 6.0, 2.0 * geoTol());
    EXPECT_NEAR(p[2], 23.0, 1e-5);
  }
}

TEST_F(PsFit, RefusedFaces) {
  std::vector<std::vector<int32_t>> loops(3);
  std::vector<int32_t> notFace(31, 0);
  notFace[0] = 1035, notFace[1] = 31, notFace[5] = 28;
  EXPECT_EQ(PSFace2TrimSfFitLoops(notFace.data(), &loops), PS_FIT_NOT_CAD_FACE);
  EXPECT_TRUE(loops.empty());
  int32_t* out = reinterpret_cast<int32_t*>(&loops);
  EXPECT_EQ(PSFace2TrimSfFit(0, notFace.data(), &out), PS_FITCONV_NO_TAG);
  EXPECT_EQ(out, nullptr);
  // A face whose stored surface has no edge uses: no loop in the database.
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  std::vector<int32_t> blob = faceBlob(faces[0]);
  const std::vector<int32_t> bare = [&] {
    std::vector<int32_t> b = blob;
    const int32_t surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, b);
    const char* handles[1] = {"g"};
    const int kernelTags[1] = {faces[0]}, kinds[1] = {0}, ids[1] = {surface};
    EXPECT_EQ(SgmDbCCadModelTagEntry(model_, 3, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
    b[28] = SgmDbLastCreatedModelTag();
    return b;
  }();
  EXPECT_EQ(PSFace2TrimSfFitLoops(bare.data(), &loops), PS_FIT_NO_LOOP);
  EXPECT_EQ(PSFace2TrimSfFit(0, bare.data(), &out), PS_FITCONV_NO_DB_LOOP);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(PSFace2TrimSfTryFit(0, bare.data(), &out), 1);
}

TEST_F(PsFit, BlockMinusCylinder) { everyFace(psfaceconv::blockMinusCylinder(), 7); }

TEST_F(PsFit, FilletedBlock) { everyFace(psfaceconv::filletedBlock(), 8); }

TEST_F(PsFit, RevolvedPart) { everyFace(psfaceconv::revolvedPart(), 4); }

TEST_F(PsFit, CylinderCutByABox) { everyFace(psfaceconv::cylinderCutByBox(), 5); }

TEST_F(PsFit, RevolvedRationalProfile) { everyFace(psfaceconv::revolvedRationalProfile(), 5); }

TEST_F(PsFit, TorusCutByABox) { everyFace(psfaceconv::torusCutByBox(), 3); }

TEST_F(PsFit, BumpySlabWithAHole) { everyFace(psfaceconv::bumpySlabWithHole(), 7); }

TEST_F(PsFit, BlockWithFilletedTop) { everyFace(psfaceconv::blockWithFilletedTop(), 18); }

// Six planes, twelve edge blends and eight spherical corners; a corner's
// pole is an edge with no curve, laid along the collapsed edge of the
// sphere's parameter square. Every face converts; its boundary runs on
// the kernel face's edges, its inside on the face, and its area is the
// kernel's to 1e-4.
TEST_F(PsFit, BlockWithAllEdgesFilleted) {
  const std::vector<int> faces = bodyFaces(psfaceconv::blockAllEdgesFilleted());
  EXPECT_EQ(faces.size(), 26u);
  int collapsed = 0;
  for (int f : faces) {
    SCOPED_TRACE(f);
    const std::vector<int32_t> blob = faceBlob(f);
    int32_t* out = nullptr;
    ASSERT_EQ(PSFace2TrimSfFit(0, blob.data(), &out), 0);
    ASSERT_NE(out, nullptr);
    checkConverted(f, out, 1.1 * geoTol(), 1e-4);
    // A corner's loop has a segment of no length in space: the pole.
    // Its segments lie in the parent's parameters, taken into the result's
    // own square through the trimming box.
    const int n = out[27];
    float box[4];
    GeomBlobGetReals(out, 29, box, 4);
    for (int k = 0, w = 33; k < n; ++k) {
      const int m = out[w++];
      for (int s = 0; s < m; ++s, w += 12) {
        float g[12];
        GeomBlobGetReals(out, w, g, 12);
        for (int e = 0; e < 2; ++e) {
          g[e] = (g[e] - box[0]) / (box[1] - box[0]);
          g[e + 4] = (g[e + 4] - box[2]) / (box[3] - box[2]);
        }
        double a[21] = {}, b[21] = {};
        int sa = -1, sb = -1;
        SrfevlDbl(out, g[0], g[4], 0, a, &sa);
        SrfevlDbl(out, g[1], g[5], 0, b, &sb);
        if (sa == 0 && sb == 0 && std::hypot(g[1] - g[0], g[5] - g[4]) > 0.5 &&
            std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) < 1e-6)
          ++collapsed;
      }
    }
    MEM_FREE(MEM_APPL_SGM, out);
  }
  EXPECT_EQ(collapsed, 8) << "one pole piece per spherical corner";
}

}  // namespace psfit_test
