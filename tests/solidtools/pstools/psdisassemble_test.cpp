// Faces of bodies held by the kernel turned into untrimmed surface blobs:
// the form-1035 blob evaluates to the kernel's surface over the face's box,
// a face on a sphere becomes the exact sphere, and the area estimate follows
// its sampling rule on closed-form derivatives.
#include "solidtools/pstools/psdisassemble.h"

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <cmath>
#include <cstring>
#include <vector>

#include "db/util/dbcad.h"
#include "geom/build/buildhooks.h"
#include "geom/build/curveonsurface.h"
#include "geom/build/framed.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmsurface.h"
#include "solidtools/pstools/pskernel.h"
#include "solidtools/pstools/psrefit.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/solidtools/pstools/psfaceconv.h"
#include "utilities/memory/mem.h"

namespace psdisassemble_test {

constexpr double kPi = 3.141592653589793238462643;

// Faces of the kernel's bodies as untrimmed CAD face blobs of the model.
class PsDisassemble : public psfaceconv::FaceConversion {
 protected:
  static std::vector<int> faces(const TopoDS_Shape& shape) { return psfaceconv::shapeFaces(shape); }
  std::vector<int32_t> faceBlob(int face) { return psfaceconv::boxFaceBlob(model_, face); }
  // The blob of the side of a cylinder of radius 2 and height 5, and the side.
  std::vector<int32_t> cylinderSide(int* side) {
    *side = psfaceconv::faceOfClass(faces(BRepPrimAPI_MakeCylinder(2, 5).Shape()), SK_CLASS_CYL);
    return faceBlob(*side);
  }
  // The face blob disassembled at the tolerance, refitted when refit is 1;
  // status 0 asserted.
  static void disassemble(const std::vector<int32_t>& face, float tolerance, int refit, int32_t** out) {
    int status = -1;
    SgmDisassembleParasolidSurf(face.data(), tolerance, refit, out, &status);
    ASSERT_EQ(status, 0);
  }
  static double dist(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  }
};

TEST_F(PsDisassemble, FacesBecomeSurfacesOfTheirBoxes) {
  int cylinders = 0;
  for (int f : faces(psfaceconv::blockMinusCylinder())) {
    SCOPED_TRACE(f);
    const std::vector<int32_t> face = faceBlob(f);
    int32_t* out = nullptr;
    int status = -1;
    SgmDisassembleParasolidSurf(face.data(), 0.0f, 0, &out, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], 1035);
    EXPECT_EQ(out[1], 30);
    EXPECT_EQ(out[2], 52054);
    EXPECT_EQ(out[5], 28);
    EXPECT_EQ(out[27], f);
    for (int w : {18, 19, 20, 21, 25}) EXPECT_EQ(out[w], face[w]) << w;
    int32_t maxId = 0;
    ASSERT_EQ(mDbGetMaxCadModelId(&maxId), 0);
    EXPECT_EQ(out[28], maxId + 1);
    EXPECT_EQ(out[29], 0);
    // The blob over its square is the kernel's surface over the face's box.
    int surf = 0, cls = 0;
    ASSERT_EQ(PK_FACE_ask_surf(f, &surf), 0);
    ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
    double uv[4];
    ASSERT_EQ(PK_FACE_find_uvbox(f, uv), 0);
    const double du = uv[2] - uv[0], dv = uv[3] - uv[1];
    for (double s : {0.1, 0.5, 0.9})
      for (double t : {0.2, 0.7}) {
        double r[21] = {}, k[3];
        int st = -1;
        SrfevlDbl(out, s, t, 0, r, &st);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(PK_SURF_eval(surf, uv[0] + s * du, uv[1] + t * dv, 0, 0, k), 0);
        EXPECT_LT(dist(r, k), 1e-4) << s << " " << t;
      }
    // Planes and cylinders: the estimate is the box's area on the surface.
    const float area = GeomBlobReal(out, 26);
    if (cls == SK_CLASS_PLANE) {
      EXPECT_NEAR(area, du * dv, 1e-3 * du * dv);
      EXPECT_EQ(out[22], 0);
      EXPECT_EQ(out[23], 0);
    } else {
      ASSERT_EQ(cls, SK_CLASS_CYL);
      ++cylinders;
      EXPECT_NEAR(area, 3.0 * du * dv, 1e-3 * 3.0 * du * dv);
      EXPECT_EQ(out[22], du > 2 * kPi - 1e-6 ? 1 : 0) << "closed round the hole";
      EXPECT_EQ(out[23], 0);
    }
    MEM_FREE(MEM_APPL_SGM, out);
  }
  EXPECT_EQ(cylinders, 1);
}

TEST_F(PsDisassemble, SphereFaceBecomesTheWholeSphere) {
  const double c[3] = {1, 2, 3}, radius = 4;
  const std::vector<int> fs = faces(BRepPrimAPI_MakeSphere(gp_Pnt(c[0], c[1], c[2]), radius).Shape());
  ASSERT_EQ(fs.size(), 1u);
  const std::vector<int32_t> face = faceBlob(fs[0]);
  int32_t* out = nullptr;
  int status = -1;
  SgmDisassembleParasolidSurf(face.data(), 0.01f, 0, &out, &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0], 1032);
  EXPECT_EQ(out[1], 28);
  EXPECT_EQ(out[2], 52054);
  EXPECT_FLOAT_EQ(GeomBlobReal(out, 18), 0.0f);
  EXPECT_FLOAT_EQ(GeomBlobReal(out, 19), 6.2831855f);
  EXPECT_FLOAT_EQ(GeomBlobReal(out, 20), -1.5707964f);
  EXPECT_FLOAT_EQ(GeomBlobReal(out, 21), 1.5707964f);
  // The sphere blob runs as the kernel's sphere over the whole box.
  int surf = 0;
  ASSERT_EQ(PK_FACE_ask_surf(fs[0], &surf), 0);
  for (double s : {0.05, 0.3, 0.6, 0.95})
    for (double t : {0.1, 0.5, 0.8}) {
      double r[21] = {}, k[3];
      int st = -1;
      SrfevlDbl(out, s, t, 0, r, &st);
      ASSERT_EQ(st, 0);
      ASSERT_EQ(PK_SURF_eval(surf, 2 * kPi * s, -kPi / 2 + kPi * t, 0, 0, k), 0);
      EXPECT_LT(dist(r, k), 1e-5) << s << " " << t;
      EXPECT_NEAR(dist(r, c), radius, 1e-5);
    }
  // The estimate by its rule on the closed-form derivatives: |Su| = 2 pi R
  // cos(latitude), |Sv| = pi R, at right angles; |Su| about 1.7 |Sv| gives
  // 5 x 3 points, which become 5 x 5 at 0.1, 0.3, ..., 0.9.
  double su = 0.0;
  for (int j = 0; j < 5; ++j) su += 2 * kPi * radius * std::cos(-kPi / 2 + kPi * (0.1 + 0.2 * j));
  const double expected = (su / 5.0) * (kPi * radius);
  EXPECT_NEAR(GeomBlobReal(out, 26), expected, 1e-4 * expected);
  MEM_FREE(MEM_APPL_SGM, out);
}

// The largest distance from the face of the surface blob's points on a grid.
double farthestFromFace(const int32_t* blob, int face) {
  double worst = 0.0;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      double r[21] = {}, d = 0.0, c[3];
      int st = -1;
      SrfevlDbl(blob, i / 8.0, j / 8.0, 0, r, &st);
      EXPECT_EQ(st, 0);
      EXPECT_EQ(PK_TOPOL_range_vector(face, r, &d, c), 0);
      worst = std::max(worst, d);
    }
  return worst;
}

// The plane blob over the unit square of the xy plane.
void unitPlane(int32_t plane[28]) {
  const float upper[2] = {1, 1};
  float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  const float origin[3] = {0, 0, 0};
  psfaceconv::planeBlob(upper, x, y, z, origin, plane);
}

TEST_F(PsDisassemble, RefittedSurfaceStaysOnTheFace) {
  // The hole of the pierced block: the refit replaces the modeller's
  // cylinder by an ordinary surface within 0.2 of the tolerance.
  const int hole = psfaceconv::faceOfClass(faces(psfaceconv::blockMinusCylinder()), SK_CLASS_CYL);
  ASSERT_NE(hole, 0);
  const std::vector<int32_t> face = faceBlob(hole);
  for (const float tolerance : {0.05f, 0.005f}) {
    SCOPED_TRACE(tolerance);
    int32_t* out = nullptr;
    int status = -1;
    SgmDisassembleParasolidSurf(face.data(), tolerance, 1, &out, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out[0], 1035) << "held by the database alone";
    EXPECT_NE(out[0], 1010);
    EXPECT_LT(farthestFromFace(out, hole), 0.2 * tolerance + 1e-6);
    MEM_FREE(MEM_APPL_SGM, out);
  }
}

TEST_F(PsDisassemble, CopyIntoTheCallersBuffer) {
  int side = 0;
  const std::vector<int32_t> face = cylinderSide(&side);
  int32_t* refitted = nullptr;
  ASSERT_NO_FATAL_FAILURE(disassemble(face, 0.01f, 1, &refitted));
  int status = -1;
  const int length = refitted[1];
  std::vector<int32_t> buffer(static_cast<std::size_t>(length), -5);
  SgmDisassembleParasolidSurfCopy(face.data(), length - 1, 0.01f, buffer.data(), &status);
  EXPECT_EQ(status, PS_DISASM_BUFFER_SHORT) << "one word short";
  EXPECT_EQ(buffer, std::vector<int32_t>(static_cast<std::size_t>(length), -5)) << "untouched";
  SgmDisassembleParasolidSurfCopy(face.data(), length, 0.01f, buffer.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(buffer, std::vector<int32_t>(refitted, refitted + length));
  MEM_FREE(MEM_APPL_SGM, refitted);
}

TEST_F(PsDisassemble, RefitOnlyWhatTheModellerHolds) {
  int side = 0;
  const std::vector<int32_t> face = cylinderSide(&side);
  int32_t* cad = nullptr;
  ASSERT_NO_FATAL_FAILURE(disassemble(face, 0.5f, 0, &cad));
  // A plane of its own is its own result, not a copy.
  int32_t plane[28] = {};
  ASSERT_NO_FATAL_FAILURE(unitPlane(plane));
  const int32_t* out = nullptr;
  EXPECT_EQ(SgmPsRefitCadSurface(plane, 0.4, &out), 0);
  EXPECT_EQ(out, plane);
  EXPECT_EQ(SgmPsRefitCadSurface(plane, 0.4, nullptr), PS_DISASM_NO_OUTPUT);
  // The modeller's cylinder is refitted to half the tolerance.
  ASSERT_EQ(SgmPsRefitCadSurface(cad, 0.02, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(out, cad);
  EXPECT_NE(out[0], 1035);
  EXPECT_LT(farthestFromFace(out, side), 0.01 + 1e-6);
  MEM_FREE(MEM_APPL_SGM, const_cast<int32_t*>(out));
  MEM_FREE(MEM_APPL_SGM, cad);
}

// A curve on the modeller's cylinder (radius 2 about z, height 5): the
// straight line (0.1, 0.2) to (0.6, 0.7) of the face's unit square, a helix
// in closed form, is carried over to the refitted cylinder and stays on the
// helix within the tolerance.
TEST_F(PsDisassemble, CurveOnACadSurfaceFollowsTheRefit) {
  int side = 0;
  const std::vector<int32_t> face = cylinderSide(&side);
  int32_t* cad = nullptr;
  ASSERT_NO_FATAL_FAILURE(disassemble(face, 0.5f, 0, &cad));
  double box[4];
  ASSERT_EQ(PK_FACE_find_uvbox(side, box), 0);
  const float segment[8] = {0.1f, 0.6f, 0.5f, 0.5f, 0.2f, 0.7f, 0.5f, 0.5f};
  const auto onSurface = [](const int32_t* surface, const float* seg) {
    const int n = 1, dim = 2, word2 = 52054, noMatrix = 0;
    std::vector<int32_t> blob(static_cast<std::size_t>(CurveFitSegmentsWords(n, surface)));
    int st = -1;
    CURVE_FIT_SEGMENTS_A(&n, &dim, seg, surface, &word2, &noMatrix, nullptr, blob.data(), &st);
    EXPECT_EQ(st, 0);
    return blob;
  };
  const std::vector<int32_t> curve = onSurface(cad, segment);
  // The projection searches nearest points through the geometry services.
  GeomBuildHooks search;
  search.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex h, float* u, float* v, float* r) {
    SGM_MDPTSFX(p, b, &h, u, v, r);
  };
  GeomBuildSetHooks(search);
  const double tol = 0.02;
  const int32_t* out = nullptr;
  ASSERT_EQ(SgmPsRefitCurveOnCadSurface(curve.data(), tol, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0], 110);
  // The helix at s in [0, 1]: angle over the face's u box, height over v.
  const auto helix = [&](double s, double* p) {
    const double a = box[0] + (0.1 + 0.5 * s) * (box[2] - box[0]), z = box[1] + (0.2 + 0.5 * s) * (box[3] - box[1]);
    p[0] = 2 * std::cos(a), p[1] = 2 * std::sin(a), p[2] = z;
  };
  for (int k = 0; k <= 20; ++k) {
    float r[3];
    int st = -1;
    SgmCurveEvaluate(out, static_cast<float>(k) / 20.0f, 0, r, &st);
    ASSERT_EQ(st, 0) << k;
    const double p[3] = {r[0], r[1], r[2]};
    // The helix point of the same height.
    const double s = ((p[2] - box[1]) / (box[3] - box[1]) - 0.2) / 0.5;
    EXPECT_GT(s, -0.01) << k;
    EXPECT_LT(s, 1.01) << k;
    double h[3];
    helix(s, h);
    EXPECT_LT(dist(p, h), tol) << k;
    if (k == 0 || k == 20) {
      double end[3];
      helix(k == 0 ? 0.0 : 1.0, end);
      EXPECT_LT(dist(p, end), tol) << k;
    }
  }
  MEM_FREE(MEM_APPL_SGM, const_cast<int32_t*>(out));
  // A curve on a surface that needs no refit leaves no result; a curve of
  // another form is its own result.
  int32_t plane[28] = {};
  ASSERT_NO_FATAL_FAILURE(unitPlane(plane));
  const std::vector<int32_t> flat = onSurface(plane, segment);
  out = curve.data();
  EXPECT_EQ(SgmPsRefitCurveOnCadSurface(flat.data(), tol, &out), 0);
  EXPECT_EQ(out, nullptr);
  std::vector<int32_t> line(30, 0);
  line[0] = 102, line[1] = 30, line[5] = 22;
  EXPECT_EQ(SgmPsRefitCurveOnCadSurface(line.data(), tol, &out), 0);
  EXPECT_EQ(out, line.data());
  EXPECT_EQ(SgmPsRefitCurveOnCadSurface(curve.data(), tol, nullptr), PS_DISASM_NO_OUTPUT);
  GeomBuildSetHooks(GeomBuildHooks());
  MEM_FREE(MEM_APPL_SGM, cad);
}

TEST_F(PsDisassemble, BadInput) {
  int status = -1;
  std::vector<int32_t> face(31, 0);
  face[0] = 1010, face[5] = 28;
  SgmDisassembleParasolidSurf(face.data(), 0.0f, 0, nullptr, &status);
  EXPECT_EQ(status, PS_DISASM_NO_MEMORY) << "no output pointer";
  int32_t* out = reinterpret_cast<int32_t*>(&status);
  std::vector<int32_t> curve(24, 0);
  curve[0] = 112;
  SgmDisassembleParasolidSurf(curve.data(), 0.0f, 0, &out, &status);
  EXPECT_EQ(status, PS_DISASM_NOT_CAD_FACE);
  EXPECT_EQ(out, nullptr);
  face[28] = 999;  // no model tag entry of that id
  SgmDisassembleParasolidSurf(face.data(), 0.0f, 0, &out, &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(out, nullptr);
}

TEST(PsSurfAreaEstimate, GridFollowsTheLongerDerivative) {
  // Planes built in a frame over [0, a] x [0, b]: |Su| = a, |Sv| = b; the
  // estimate is a b whatever grid is chosen.
  for (const auto& [a, b] : std::vector<std::pair<float, float>>{{2, 2}, {6, 2}, {1, 30}, {0.5f, 0.25f}}) {
    int32_t blob[28] = {};
    const float upper[2] = {a, b};
    float x[3] = {1, 0, 0}, y[3] = {0, 0.6f, 0.8f}, z[3] = {0, -0.8f, 0.6f};
    const float origin[3] = {1, 2, 3};
    ASSERT_NO_FATAL_FAILURE(psfaceconv::planeBlob(upper, x, y, z, origin, blob));
    EXPECT_NEAR(SgmSurfaceAreaEstimate(blob), a * b, 1e-5 * a * b) << a << " x " << b;
    EXPECT_EQ(SgmSurfaceAreaEstimateShim(blob), SgmSurfaceAreaEstimate(blob));
  }
  int32_t curve[24] = {};
  curve[0] = 101;
  EXPECT_EQ(SgmSurfaceAreaEstimate(curve), -1.0);
}

}  // namespace psdisassemble_test
