// The face to trimmed surface driver on every face of kernel bodies (a
// block minus a cylinder, a filleted block, a revolved part): exact where
// the kernel's trimming allows, by fitting where circles bound the face;
// the image holds a surface whose boundary runs on the face's edges and
// whose area is the kernel's.
#include "solidtools/pstools/psface2trim.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>

#include <cmath>
#include <cstdlib>
#include <string>

#include "sgm/sgmdbread.h"
#include "sgm/toolkit/sgmfaceimage.h"
#include "utilities/memory/mem.h"
#include "solidtools/pstools/psexact.h"
#include "tests/solidtools/pstools/psfaceconv.h"

namespace psface2trim_test {

using psfaceconv::FaceConversion;

class PsFace2Trim : public FaceConversion {
 protected:
  void SetUp() override {
    FaceConversion::SetUp();
    setGeoTol(2e-4f);
  }
  void TearDown() override {
    PSFace2TrimSf(1, nullptr);
    ::unsetenv("PS2TS");
    FaceConversion::TearDown();
  }
  // The image after a successful conversion, copied out.
  static std::vector<int32_t> takeImage() {
    const int bytes = SgmGenSurfaceSize();
    EXPECT_GT(bytes, 0);
    std::vector<int32_t> image(static_cast<std::size_t>(bytes / 4));
    int status = -1;
    SgmGenSurfaceCopy(bytes, image.data(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SgmGenSurfaceSize(), 0) << "the copy releases the image";
    return image;
  }
  // Converts every face; counts the exact and the fitted conversions from
  // the trace.
  void everyFace(const TopoDS_Shape& shape, int* exact, int* fitted, int* fourSided) {
    *exact = *fitted = *fourSided = 0;
    ::setenv("PS2TS", "1", 1);
    for (int f : bodyFaces(shape)) {
      SCOPED_TRACE(f);
      const std::vector<int32_t> blob = faceBlob(f);
      testing::internal::CaptureStdout();
      const int st = PSFace2TrimSf(0, blob.data());
      const std::string out = testing::internal::GetCapturedStdout();
      ASSERT_EQ(st, 0) << out;
      const std::string tail = "psId=" + std::to_string(f) + "  sfId=";
      EXPECT_NE(out.find(tail), std::string::npos) << out;
      if (out.find("TrimSurfaceOTS \"Exact\" Successful!") != std::string::npos) ++*exact;
      if (out.find("TrimSurface \"Fit\" Successful!") != std::string::npos) ++*fitted;
      const std::vector<int32_t> image = takeImage();
      // One loop of four edges: the four-sided surface over them.
      int nl = 0, *loops = nullptr, nfin = 0;
      ASSERT_EQ(PK_FACE_ask_loops(f, &nl, &loops), 0);
      if (nl == 1) PK_LOOP_ask_fins(loops[0], &nfin, nullptr);
      PK_MEMORY_free(loops);
      if (image[0] == 1002) {
        EXPECT_FALSE(nl == 1 && nfin == 4 && out.find("\"Exact\"") != std::string::npos) << "four-sided";
        checkConverted(f, image.data(), 1.1 * 2e-4, 1e-4);
      } else {
        EXPECT_TRUE(nl == 1 && nfin == 4) << image[0];
        ++*fourSided;
        checkFourSided(f, image.data(), 1e-5, 1e-4);
      }
      // The area of the face blob, the closure of the result.
      double kernelArea = 0.0;
      ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &f, 1e-10, &kernelArea, nullptr, nullptr, nullptr, nullptr), 0);
      EXPECT_NEAR(GeomBlobReal(image.data(), 26), kernelArea, 1e-5 * kernelArea);
      int surf = 0, cls = 0;
      ASSERT_EQ(PK_FACE_ask_surf(f, &surf), 0);
      ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
      double uv[4];
      ASSERT_EQ(PK_FACE_find_uvbox(f, uv), 0);
      // Closed in u: a cylinder or torus face round the whole turn; closed
      // in v: a torus face round the whole tube. A four-sided image may run
      // its u along the face's v: its direction is read off two of its
      // points projected on the face's surface.
      const bool turnU = cls == SK_CLASS_CYL || cls == SK_CLASS_TORUS, turnV = cls == SK_CLASS_TORUS;
      const int closedU = turnU && std::fabs(uv[2] - uv[0] - 2 * M_PI) < 1e-9 ? 1 : 0;
      const int closedV = turnV && std::fabs(uv[3] - uv[1] - 2 * M_PI) < 1e-9 ? 1 : 0;
      double fu[2] = {}, fv[2] = {};
      for (int k = 0; k < 2; ++k) {
        double r[21] = {};
        int es = -1;
        SrfevlDbl(image.data(), 0.5 + 0.02 * k, 0.5, 0, r, &es);
        ASSERT_EQ(es, 0);
        GeomAPI_ProjectPointOnSurf foot(gp_Pnt(r[0], r[1], r[2]), BRep_Tool::Surface(TopoDS::Face(sk::find(f)->shape)));
        ASSERT_TRUE(foot.IsDone() && foot.NbPoints() > 0);
        foot.LowerDistanceParameters(fu[k], fv[k]);
      }
      const bool swapped =
          std::fabs(std::remainder(fv[1] - fv[0], 2 * M_PI)) > std::fabs(std::remainder(fu[1] - fu[0], 2 * M_PI));
      EXPECT_EQ(image[22], swapped ? closedV : closedU);
      EXPECT_EQ(image[23], swapped ? closedU : closedV);
    }
  }
};

TEST_F(PsFace2Trim, BlockMinusCylinder) {
  int exact = 0, fitted = 0, fourSided = 0;
  everyFace(psfaceconv::blockMinusCylinder(), &exact, &fitted, &fourSided);
  EXPECT_EQ(exact, 5) << "four sides and the hole";
  EXPECT_EQ(fourSided, 5) << "each bounded by four edges";
  EXPECT_EQ(fitted, 2) << "top and bottom hold circles";
}

TEST_F(PsFace2Trim, FilletedBlock) {
  int exact = 0, fitted = 0, fourSided = 0;
  everyFace(psfaceconv::filletedBlock(), &exact, &fitted, &fourSided);
  EXPECT_EQ(exact + fitted, 8);
  EXPECT_GE(fitted, 1);
}

TEST_F(PsFace2Trim, RevolvedPart) {
  int exact = 0, fitted = 0, fourSided = 0;
  everyFace(psfaceconv::revolvedPart(), &exact, &fitted, &fourSided);
  EXPECT_EQ(exact, 2) << "the two spun sides";
  EXPECT_EQ(fourSided, 2) << "two circles and the seam twice";
  EXPECT_EQ(fitted, 2) << "the annuli hold circles";
}

// Bodies of other surface kinds: every face converted, exactly or by
// fitting, within the checks of everyFace.
TEST_F(PsFace2Trim, OtherSurfaceKinds) {
  const struct {
    const char* name;
    TopoDS_Shape shape;
    int faces;
  } bodies[] = {{"cylinder cut by a box", psfaceconv::cylinderCutByBox(), 5},
                {"revolved rational profile", psfaceconv::revolvedRationalProfile(), 5},
                {"torus cut by a box", psfaceconv::torusCutByBox(), 3},
                {"bumpy slab with a hole", psfaceconv::bumpySlabWithHole(), 7},
                {"block with a filleted top", psfaceconv::blockWithFilletedTop(), 18}};
  for (const auto& b : bodies) {
    SCOPED_TRACE(b.name);
    int exact = 0, fitted = 0, fourSided = 0;
    everyFace(b.shape, &exact, &fitted, &fourSided);
    EXPECT_EQ(exact + fitted, b.faces);
  }
}

TEST_F(PsFace2Trim, FourSidedFaceIsAWindowOfItsSurface) {
  // The side y = 0 of the pierced block: the plane's window over the face's
  // own box; the general image's exact conversion keeps the trimmed form.
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  int side = 0;
  for (int f : faces) {
    double box[6];
    int ifail = -1;
    ENBXEN(&f, box, &ifail);
    if (box[1] == 0.0 && box[4] == 0.0) side = f;
  }
  ASSERT_NE(side, 0);
  const std::vector<int32_t> blob = faceBlob(side);
  int32_t* out = nullptr;
  ASSERT_EQ(PSFace2TrimSfOtsExact(blob.data(), &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0], 1035);
  double uv[4];
  ASSERT_EQ(PK_FACE_find_uvbox(side, uv), 0);
  EXPECT_FLOAT_EQ(GeomBlobReal(out, 18), static_cast<float>(uv[0]));
  EXPECT_FLOAT_EQ(GeomBlobReal(out, 19), static_cast<float>(uv[2]));
  EXPECT_FLOAT_EQ(GeomBlobReal(out, 20), static_cast<float>(uv[1]));
  EXPECT_FLOAT_EQ(GeomBlobReal(out, 21), static_cast<float>(uv[3]));
  EXPECT_NEAR(GeomBlobReal(out, 26), 200.0f, 1e-3f);
  checkFourSided(side, out, 1e-5, 1e-5);
  MEM_FREE(MEM_APPL_SGM, out);
  ASSERT_EQ(PSFace2TrimSfExact(blob.data(), &out), 0);
  EXPECT_EQ(out[0], 1002);
  MEM_FREE(MEM_APPL_SGM, out);
  std::vector<int32_t> other = blob;
  other[0] = 1035;
  EXPECT_EQ(PSFace2TrimSfOtsExact(other.data(), &out), 1);
  EXPECT_EQ(out, nullptr);
}

TEST_F(PsFace2Trim, AreaComesFromTheFaceBlob) {
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  std::vector<int32_t> blob = faceBlob(faces[0]);
  GeomBlobSetReal(blob.data(), 26, 123.5f);
  ASSERT_EQ(PSFace2TrimSf(0, blob.data()), 0);
  EXPECT_EQ(GeomBlobReal(takeImage().data(), 26), 123.5f);
}

TEST_F(PsFace2Trim, ReleaseAndRefusals) {
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  const std::vector<int32_t> blob = faceBlob(faces[0]);
  ASSERT_EQ(PSFace2TrimSf(0, blob.data()), 0);
  EXPECT_GT(SgmGenSurfaceSize(), 0);
  // The release flag empties the image whatever the blob.
  EXPECT_EQ(PSFace2TrimSf(1, blob.data()), 0);
  EXPECT_EQ(SgmGenSurfaceSize(), 0);
  ASSERT_EQ(PSFace2TrimSf(0, blob.data()), 0);
  std::vector<int32_t> other = blob;
  other[0] = 1035;
  EXPECT_EQ(PSFace2TrimSf(0, other.data()), 1);
  EXPECT_EQ(SgmGenSurfaceSize(), 0);
  EXPECT_EQ(PSFace2TrimSf(0, nullptr), 1);
}

TEST_F(PsFace2Trim, BothConversionsFailing) {
  // The pierced block's top face: its circle refuses the exact conversion;
  // its stored surface without edge uses refuses the fit.
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  int top = 0;
  for (int f : faces) {
    double box[6];
    int ifail = -1;
    ENBXEN(&f, box, &ifail);
    if (std::fabs(box[2] - 10.0) < 1e-9 && std::fabs(box[5] - 10.0) < 1e-9) top = f;
  }
  ASSERT_NE(top, 0);
  std::vector<int32_t> b = faceBlob(top);
  const int32_t surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, b);
  const char* handles[1] = {"bare"};
  const int kernelTags[1] = {top}, kinds[1] = {0}, ids[1] = {surface};
  ASSERT_EQ(SgmDbCCadModelTagEntry(model_, 3, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
  b[28] = SgmDbLastCreatedModelTag();
  ::setenv("PS2TS", "1", 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(PSFace2TrimSf(0, b.data()), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(SgmGenSurfaceSize(), 0);
  const std::string failed = "*** Convert ParaSolidFace to TrimSurface FAILED! -- psId=" + std::to_string(top) +
                             "  sfId=" + std::to_string(surface) + "\n*** Exact_Failure_Code=1   Fit_Failue_Code=1\n";
  EXPECT_NE(out.find(failed), std::string::npos) << out;
  EXPECT_NE(out.find("PSFace2TrimSfFit Error = 1\n"), std::string::npos) << out;
}

TEST_F(PsFace2Trim, GeneralSurfaceImageFallsBackOnTheFit) {
  // With the conversions installed, the toolkit's image of a face bounded
  // by a circle is its fitted trimmed surface.
  PsRegisterFaceImageHooks();
  const std::vector<int> faces = bodyFaces(psfaceconv::revolvedPart());
  for (int f : faces) {
    double box[6];
    int ifail = -1;
    ENBXEN(&f, box, &ifail);
    if (std::fabs(box[2] - box[5]) > 1e-9) continue;  // an annulus
    std::vector<int32_t> blob = faceBlob(f);
    ASSERT_EQ(SgmGenSurfaceBuild(0, blob.data()), 0);
    checkConverted(f, takeImage().data(), 1.1 * 2e-4, 1e-4);
  }
  SgmFaceImageSetHooks(SgmFaceImageHooks{});
}

}  // namespace psface2trim_test
