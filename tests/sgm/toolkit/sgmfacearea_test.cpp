// The area element of the area integration against closed forms, and the
// areas of the faces of the modeller's cylinder part against the closed
// forms and against Open CASCADE's areas of the same cylinder built anew.
#include "sgm/toolkit/sgmfacearea.h"

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geom/math/blobheader.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmps.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/toolkit/toolkitsolids.h"

namespace sgmfacearea_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(SurfaceAreaIntegrand, AreaElementOfTheDerivatives) {
  struct Case {
    float su[3], sv[3], value;
  } cases[] = {
      {{1, 0, 0}, {0, 2, 0}, 2},
      {{1, 2, 3}, {2, 4, 6}, 0},  // parallel: a degenerate point
      {{0, 0, 0}, {0, 5, 0}, 0},
      {{3, 0, 4}, {0, 2, 0}, 10},  // |(-8, 0, 6)|
  };
  for (const Case& c : cases) {
    float record[12] = {7, 8, 9, 0, 0, 1};
    std::copy(c.su, c.su + 3, record + 6);
    std::copy(c.sv, c.sv + 3, record + 9);
    float value = -1;
    SURFACE_AREA_INTEGRAND(record, &value);
    EXPECT_FLOAT_EQ(value, c.value);
  }
}

TEST(SurfaceAreaIntegrand, IntegratedOverAFlatPatch) {
  std::vector<int32_t> patch = tksolid::flat(3, 2);
  float r[12];
  int st = -1;
  SgmSurfaceEvaluate(patch.data(), 0.5f, 0.5f, 1, r, &st);
  ASSERT_EQ(st, 0);
  ASSERT_NEAR(r[0], 1.5f, 1e-6);
  ASSERT_NEAR(r[1], 1.0f, 1e-6);
  float sum = 0;
  int status = -1;
  SgmIntegrateSurface(patch.data(), SURFACE_AREA_INTEGRAND, 3, 2, 1, &sum, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(sum, 6.0f, 1e-5);
}

class ModellerFaceArea : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SgmPsStartModeller(), 0);
    int n = 0;
    int* parts = nullptr;
    const std::string key = std::string(KRV_TEST_DATA_DIR) + "/sgm/cylinder.xmt_txt";
    ASSERT_EQ(PK_PART_receive(key.c_str(), &n, &parts), 0);
    ASSERT_EQ(n, 1);
    const int body = parts[0];
    PK_MEMORY_free(parts);
    int* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
    faces_.assign(faces, faces + n);
    PK_MEMORY_free(faces);
  }
  void TearDown() override { (void)SgmPsStopModeller(); }

  // A face blob (form 1010) naming the kernel face, area not known.
  static std::vector<int32_t> faceBlob(int face) { return geomtest::surfaceBlob(1010, {face, 0, 0}); }

  std::vector<int> faces_;
};

TEST_F(ModellerFaceArea, FaceAreasEqualOpenCascadesAndTheClosedForms) {
  ASSERT_EQ(faces_.size(), 3u);
  std::vector<double> ours;
  for (int face : faces_) {
    std::vector<int32_t> blob = faceBlob(face);
    int status = -1;
    float area = -1;
    EXPECT_EQ(SgmPsSurfaceAreaF(blob.data(), &status, &area), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(GeomBlobReal(blob.data(), 26), area) << "kept in the area word";
    ours.push_back(area);
  }
  // The same cylinder, radius 5 and height 10, built in Open CASCADE.
  std::vector<double> theirs;
  const TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(5.0, 10.0).Shape();
  for (TopExp_Explorer ex(cyl, TopAbs_FACE); ex.More(); ex.Next()) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(TopoDS::Face(ex.Current()), g);
    theirs.push_back(g.Mass());
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  ASSERT_EQ(theirs.size(), ours.size());
  const double closed[3] = {25 * kPi, 25 * kPi, 100 * kPi};
  for (size_t k = 0; k < ours.size(); ++k) {
    EXPECT_NEAR(ours[k], theirs[k], 1e-5 * theirs[k]) << k;
    EXPECT_NEAR(ours[k], closed[k], 1e-5 * closed[k]) << k;
  }
}

TEST_F(ModellerFaceArea, KnownAreaIsNotAskedAgain) {
  std::vector<int32_t> blob = faceBlob(faces_[0]);
  GeomBlobSetReal(blob.data(), 26, 12.5f);
  int status = 77;
  float area = -3;
  PsFaceAreaCached(blob.data(), &status, &area);
  EXPECT_EQ(status, 77) << "nothing written";
  EXPECT_EQ(area, -3);
  EXPECT_EQ(GeomBlobReal(blob.data(), 26), 12.5f);
}

TEST_F(ModellerFaceArea, WrongFormOrTagIsRefused) {
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
  } cases[] = {
      {"a plane is no modeller face", geomtest::surfaceBlob(1013)},
      {"a tag that names no entity", faceBlob(999999)},
  };
  for (Case& c : cases) {
    int status = 0;
    float area = -3;
    PsFaceAreaCached(c.blob.data(), &status, &area);
    EXPECT_NE(status, 0) << c.what;
    EXPECT_EQ(area, -3) << c.what;
    EXPECT_EQ(GeomBlobReal(c.blob.data(), 26), -1.0f) << c.what;
  }
}

}  // namespace
}  // namespace sgmfacearea_test
