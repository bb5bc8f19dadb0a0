// Exact conversion of the faces of kernel bodies (a block minus a cylinder,
// a filleted block, a revolved part) into trimmed surfaces: the converted
// surface's boundary runs along the kernel face's edges and encloses the
// kernel's area; faces bounded by rational edges are refused.
#include "solidtools/pstools/psexact.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "geom/eval/geosurface.h"
#include "geom/build/buildhooks.h"
#include "geom/math/blobheader.h"
#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmrefithook.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmwrite.h"
#include "sgm/toolkit/sgmfaceimage.h"
#include "solidtools/pstools/pskernel.h"
#include "solidtools/pstools/psrefit.h"
#include "solidtools/pstools/pstrimseg.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/solidtools/pstools/psfaceconv.h"
#include "utilities/memory/mem.h"

namespace psexact_test {

using namespace psfaceconv;

class PsExact : public FaceConversion {
 protected:
  // The faces y = 0 (20 x 10, four straight edges) and z = 10 (pierced by
  // the hole) of a registered block minus a cylinder.
  static void piercedBlockFaces(int* side, int* top) {
    int b = 0;
    ASSERT_EQ(sk::registerBody(blockMinusCylinder(), &b), 0);
    int nf = 0, *fs = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(b, &nf, &fs), 0);
    for (int i = 0; i < nf; ++i) {
      double box[6];
      int ifail = -1;
      ENBXEN(&fs[i], box, &ifail);
      if (box[1] == 0.0 && box[4] == 0.0) *side = fs[i];
      if (top && box[2] == 10.0 && box[5] == 10.0) *top = fs[i];
    }
    PK_MEMORY_free(fs);
    ASSERT_NE(*side, 0);
    if (top) {
      ASSERT_NE(*top, 0);
    }
  }
  // Converts every face; faces whose boundary has rational edges are
  // refused. Returns the number converted.
  int everyFace(const TopoDS_Shape& shape, int* refused) {
    const std::vector<int> faces = bodyFaces(shape);
    int converted = 0;
    for (int f : faces) {
      SCOPED_TRACE(f);
      const std::vector<int32_t> blob = faceBlob(f);
      PsFaceBoundary bd;
      const int bst = PSFace2TrimSfOtsBoundary(0, blob.data(), &bd);
      int32_t* out = nullptr;
      const int st = PSFace2TrimSfExact(blob.data(), &out);
      EXPECT_EQ(st, bst);
      if (st == PS_EXACT_EDGE_REFUSED) {
        EXPECT_EQ(out, nullptr);
        ++*refused;
        continue;
      }
      EXPECT_EQ(st, 0);
      EXPECT_NE(out, nullptr);
      if (st != 0 || !out) continue;
      EXPECT_EQ(out[0], 1002);
      ++converted;
      // Segments lie in the unit square; loops chain.
      for (std::size_t i = 0; i < bd.segments.size(); i += PS_TRIMSEG_WORDS)
        for (int w : {0, 1, 4, 5}) {
          EXPECT_GE(bd.segments[i + w], -1e-5f);
          EXPECT_LE(bd.segments[i + w], 1.0f + 1e-5f);
        }
      // Along the boundary the converted surface runs on the face's edges,
      // inside it on the face; Green's theorem over the loops gives its area.
      checkConverted(f, out, 1e-4, 1e-4);
      MEM_FREE(MEM_APPL_SGM, out);
    }
    return converted;
  }
};

TEST_F(PsExact, BlockMinusCylinder) {
  int refused = 0;
  EXPECT_EQ(everyFace(blockMinusCylinder(), &refused), 5) << "four sides and the hole";
  EXPECT_EQ(refused, 2) << "top and bottom hold circles";
}

TEST_F(PsExact, FilletedBlock) {
  int refused = 0;
  const int converted = everyFace(filletedBlock(), &refused);
  EXPECT_EQ(converted + refused, 8);
  EXPECT_GE(converted, 4);
}

TEST_F(PsExact, RevolvedPart) {
  int refused = 0;
  EXPECT_EQ(everyFace(revolvedPart(), &refused), 2) << "the two spun sides";
  EXPECT_EQ(refused, 2) << "the annuli hold circles";
}

TEST_F(PsExact, BoundaryBoxAndTrimSummary) {
  // A side face of the pierced block, 20 x 10: one loop of four straight
  // edges, one segment each, the box the face's own.
  int side = 0;
  ASSERT_NO_FATAL_FAILURE(piercedBlockFaces(&side, nullptr));
  const std::vector<int32_t> blob = faceBlob(side);
  PsFaceBoundary bd;
  ASSERT_EQ(PSFace2TrimSfOtsBoundary(0, blob.data(), &bd), 0);
  EXPECT_EQ(bd.nLoops, 1);
  EXPECT_EQ(bd.edgesPerLoop, std::vector<int>{4});
  EXPECT_EQ(bd.segmentsPerLoop, std::vector<int>{4});
  EXPECT_EQ(bd.segmentMatrix, (std::vector<int>{1, 1, 1, 1}));
  double uv[4];
  ASSERT_EQ(PK_FACE_find_uvbox(side, uv), 0);
  EXPECT_NEAR(bd.box[0], uv[0], 1e-9);
  EXPECT_NEAR(bd.box[1], uv[2], 1e-9);
  EXPECT_NEAR(bd.box[2], uv[1], 1e-9);
  EXPECT_NEAR(bd.box[3], uv[3], 1e-9);
  EXPECT_NEAR((bd.box[1] - bd.box[0]) * (bd.box[3] - bd.box[2]), 200.0, 1e-9);
  int32_t* out = nullptr;
  ASSERT_EQ(PSFace2TrimSfExact(blob.data(), &out), 0);
  int loops = 0, loopOffset = 0, parent = 0;
  double box[4];
  ASSERT_EQ(SgmBlobGetTrimInfo(out, &loops, &loopOffset, box, &parent), 0);
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(box[0], 0.0);
  EXPECT_EQ(box[1], 1.0);
  const int32_t* p = out + parent - 1;
  EXPECT_EQ(p[0], 1035) << "the parent is the face's surface";
  EXPECT_NEAR(GeomBlobReal(out, 26), 200.0f, 1e-3f) << "the face's area cached";
  EXPECT_EQ(out[4], blob[4]);
  EXPECT_FLOAT_EQ(GeomBlobReal(p, 18), static_cast<float>(bd.box[0]));
  EXPECT_FLOAT_EQ(GeomBlobReal(p, 21), static_cast<float>(bd.box[3]));
  MEM_FREE(MEM_APPL_SGM, out);
  // Summaries of other forms.
  EXPECT_EQ(SgmBlobGetTrimInfo(blob.data(), &loops, &loopOffset, box, &parent), 0);
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(loopOffset, 27);
  EXPECT_EQ(parent, 1);
  std::vector<int32_t> plain(28, 0);
  plain[0] = 1001;
  EXPECT_EQ(SgmBlobGetTrimInfo(plain.data(), &loops, &loopOffset, box, &parent), 2);
  EXPECT_EQ(parent, 1);
  EXPECT_EQ(loopOffset, 1);
  for (const auto& [form, kind] : std::vector<std::pair<int, int>>{{1010, 1}, {1035, 2}, {1002, 0}, {112, 0}}) {
    plain[0] = form;
    EXPECT_EQ(SgmBlobCadFormKind(plain.data()), kind) << form;
  }
  EXPECT_EQ(SgmBlobCadFormKind(nullptr), 0);
  plain[0] = 101;
  EXPECT_EQ(SgmBlobGetTrimInfo(plain.data(), &loops, &loopOffset, box, &parent), 1);
  EXPECT_EQ(parent, 0);
  EXPECT_EQ(box[1], 1.0);
}

TEST_F(PsExact, PeriodicDirectionsOfTheFaceSurface) {
  // Block minus cylinder: planes are periodic in neither direction, the
  // hole's cylinder in u only; a tag that is neither face nor surface fails
  // with both flags 0.
  int b = 0;
  ASSERT_EQ(sk::registerBody(blockMinusCylinder(), &b), 0);
  int nf = 0, *fs = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(b, &nf, &fs), 0);
  int cylinders = 0;
  for (int i = 0; i < nf; ++i) {
    std::vector<int32_t> blob(31, 0);
    blob[0] = 1010, blob[1] = 31, blob[5] = 28, blob[27] = fs[i];
    int surf = 0, cls = 0, pu = -1, pv = -1;
    ASSERT_EQ(PK_FACE_ask_surf(fs[i], &surf), 0);
    ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
    ASSERT_EQ(SgmPsFaceSurfPeriodic(blob.data(), &pu, &pv), 0);
    EXPECT_EQ(pu, cls == SK_CLASS_CYL ? 1 : 0);
    EXPECT_EQ(pv, 0);
    cylinders += cls == SK_CLASS_CYL;
    blob[27] = surf;  // the surface itself
    ASSERT_EQ(SgmPsFaceSurfPeriodic(blob.data(), &pu, &pv), 0);
    EXPECT_EQ(pu, cls == SK_CLASS_CYL ? 1 : 0);
  }
  PK_MEMORY_free(fs);
  EXPECT_EQ(cylinders, 1);
  std::vector<int32_t> blob(31, 0);
  blob[0] = 1010, blob[5] = 28, blob[27] = b;  // a body
  int pu = -1, pv = -1;
  EXPECT_NE(SgmPsFaceSurfPeriodic(blob.data(), &pu, &pv), 0);
  EXPECT_EQ(pu, 0);
  EXPECT_EQ(pv, 0);
}

TEST_F(PsExact, GeneralSurfaceImageOfAFace) {
  // With the conversions installed the toolkit's image of a side face is
  // its exact trimmed surface, carrying the face's area; the face pierced
  // by the hole, bounded by circles, has no exact conversion and takes the
  // fit: its image bounds the kernel's face.
  PsRegisterFaceImageHooks();
  int side = 0, top = 0;
  ASSERT_NO_FATAL_FAILURE(piercedBlockFaces(&side, &top));
  std::vector<int32_t> blob = faceBlob(side);
  ASSERT_EQ(SgmGenSurfaceBuild(0, blob.data()), 0);
  const int bytes = SgmGenSurfaceSize();
  ASSERT_GT(bytes, 0);
  std::vector<int32_t> image(static_cast<std::size_t>(bytes / 4));
  int status = -1;
  SgmGenSurfaceCopy(bytes, image.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(image[0], 1002);
  EXPECT_NEAR(GeomBlobReal(image.data(), 26), 200.0f, 1e-3f);
  std::vector<int32_t> circled = faceBlob(top);
  ASSERT_EQ(SgmGenSurfaceBuild(0, circled.data()), 0);
  const int circledBytes = SgmGenSurfaceSize();
  ASSERT_GT(circledBytes, 0);
  std::vector<int32_t> fitted(static_cast<std::size_t>(circledBytes / 4));
  SgmGenSurfaceCopy(circledBytes, fitted.data(), &status);
  ASSERT_EQ(status, 0);
  checkConverted(top, fitted.data(), 1e-3, 1e-3);
  SgmFaceImageSetHooks(SgmFaceImageHooks{});
}

TEST_F(PsExact, NotACadFace) {
  std::vector<int32_t> blob(31, 0);
  blob[0] = 1035, blob[5] = 28;
  PsFaceBoundary bd;
  EXPECT_EQ(PSFace2TrimSfOtsBoundary(0, blob.data(), &bd), PS_EXACT_NOT_CAD_FACE);
  int32_t* out = reinterpret_cast<int32_t*>(&blob);
  EXPECT_EQ(PSFace2TrimSfExact(blob.data(), &out), PS_EXACT_NOT_CAD_FACE);
  EXPECT_EQ(out, nullptr);
  blob[0] = 1010;
  blob[27] = 424242;  // no such face
  EXPECT_EQ(PSFace2TrimSfOtsBoundary(0, blob.data(), &bd), PS_EXACT_TRIM_FAILED);
}

TEST_F(PsExact, TrimmedSurfaceOverAFaceSurfaceIsWrittenOverItsRefit) {
  // The exact conversion of the side face y = 0 (20 x 10) of the pierced
  // block trims the face's own surface (form 1035). A writer stores it over
  // a refit within half the tolerance that no longer needs the modeller:
  // the refit's points lie on the kernel's plane, and the stored face keeps
  // the kernel's area.
  int side = 0;
  ASSERT_NO_FATAL_FAILURE(piercedBlockFaces(&side, nullptr));
  std::vector<int32_t> face = faceBlob(side);
  int32_t* exact = nullptr;
  ASSERT_EQ(PSFace2TrimSfExact(face.data(), &exact), 0);
  const float tol = 0.002f;
  // The loops are carried onto the refit through the nearest points that
  // the program's start-up installs.
  GeomBuildHooks hooks;
  hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex m, float* u, float* v, float* r) {
    SGM_MDPTSFX(p, b, &m, u, v, r);
  };
  GeomBuildSetHooks(hooks);

  std::vector<int32_t> held;
  int32_t* toWrite = nullptr;
  ASSERT_EQ(SgmRefitCadFaceSurface(exact, tol, &held, &toWrite), 0);
  ASSERT_EQ(toWrite, held.data());
  int loops = 0, loopOffset = 0, parent = 0;
  double box[4];
  ASSERT_EQ(SgmBlobGetTrimInfo(toWrite, &loops, &loopOffset, box, &parent), 0);
  EXPECT_EQ(toWrite[0], 1002);
  EXPECT_EQ(loops, 1);
  const int32_t* refit = toWrite + parent - 1;
  EXPECT_NE(refit[0], 1035);
  int exactParent = 0;
  ASSERT_EQ(SgmBlobGetTrimInfo(exact, &loops, &loopOffset, box, &exactParent), 0);
  for (double u : {0.0, 0.3, 0.7, 1.0})
    for (double v : {0.0, 0.5, 1.0}) {
      double r[21] = {}, e[21] = {};
      int st = -1, ste = -1;
      SrfevlDbl(refit, u, v, 0, r, &st);
      SrfevlDbl(exact + exactParent - 1, u, v, 0, e, &ste);
      ASSERT_EQ(st, 0);
      ASSERT_EQ(ste, 0);
      EXPECT_LE(std::fabs(r[1]), 0.5 * tol) << "on the plane y = 0 at " << u << ", " << v;
      EXPECT_LE(std::hypot(r[0] - e[0], r[1] - e[1], r[2] - e[2]), 0.5 * tol) << u << ", " << v;
    }
  // A blob without such a sub-blob is written as it stands.
  ASSERT_EQ(SgmRefitCadFaceSurface(face.data(), tol, &held, &toWrite), 0);
  EXPECT_EQ(toWrite, face.data());

  int label = 0, overwriteAll = 0, refuseOverwriteAll = 0, duplicateAll = 0, refuseDuplicateAll = 0, status = -1;
  SgmDbWriteTrimmedSurface(exact, tol, &label, &overwriteAll, &refuseOverwriteAll, &duplicateAll, &refuseDuplicateAll,
                           &status);
  ASSERT_EQ(status, 0);
  int id = 0;
  ASSERT_EQ(DbGetSurfaceIdFromLabel(label, &id), 0);
  const int32_t* stored = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(id, &stored), 0);
  ASSERT_EQ(SgmBlobGetTrimInfo(stored, &loops, &loopOffset, box, &parent), 0);
  EXPECT_NE(stored[parent - 1], 1035);
  EXPECT_NEAR(GeomBlobReal(stored, 26), 200.0f, 200.0f * 1e-3f);

  // Without the refit such a blob is refused, and nothing is written.
  SgmSetCadParentRefitHook(nullptr);
  EXPECT_EQ(SgmRefitCadFaceSurface(exact, tol, &held, &toWrite), SGM_STS_NO_CAD_PARENT_REFIT);
  EXPECT_EQ(toWrite, nullptr);
  int next = 0, before = 0, after = 0;
  ASSERT_EQ(SgmDbGetMaxSurfaceId(&before), 0);
  SgmDbWriteTrimmedSurface(exact, tol, &next, &overwriteAll, &refuseOverwriteAll, &duplicateAll, &refuseDuplicateAll,
                           &status);
  EXPECT_EQ(status, SGM_STS_NO_CAD_PARENT_REFIT);
  ASSERT_EQ(SgmDbGetMaxSurfaceId(&after), 0);
  EXPECT_EQ(after, before);
  SgmSetCadParentRefitHook(PsSurfaceRefitCopy);
  GeomBuildSetHooks(GeomBuildHooks{});
  MEM_FREE(MEM_APPL_SGM, exact);
}

}  // namespace psexact_test
