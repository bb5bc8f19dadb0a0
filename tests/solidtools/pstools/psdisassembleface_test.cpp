// A CAD face written into the database as an ordinary surface: the stored
// surface lies on the kernel's face; edge curves are written again; blobs
// that are no CAD face are refused.
#include <algorithm>
#include <cstdlib>

#include "sgm/sgmdbread.h"
#include "solidtools/pstools/psdisassemble.h"
#include "tests/solidtools/pstools/psfaceconv.h"

namespace psdisassembleface_test {

using psfaceconv::FaceConversion;

class PsDisassembleFace : public FaceConversion {
 protected:
  void SetUp() override {
    FaceConversion::SetUp();
    setGeoTol(1e-3f);
  }
};

TEST_F(PsDisassembleFace, FaceStoredAsASurfaceOnTheKernelFace) {
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  for (int f : {faces[0], faces.back()}) {
    SCOPED_TRACE(f);
    const std::vector<int32_t> blob = faceBlob(f);
    const int32_t before = geomtest::makeSurface();
    ASSERT_GT(before, 0);
    int ids[8] = {0, 0, 0, 0, 0, 0, 0, 0}, status = -1;
    SgmDbDisassembleParasolidFace(blob.data(), 1e-3f, 1, ids, &status);
    ASSERT_EQ(status, 0);
    const int32_t* stored = nullptr;
    ASSERT_EQ(SgmUGetSurfaceBlobById(before + 1, &stored), 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored[0], 1010);
    EXPECT_NE(stored[0], 1035) << "refitted";
    for (double u : {0.1, 0.5, 0.9})
      for (double v : {0.1, 0.5, 0.9}) {
        double r[21] = {};
        int st = -1;
        SrfevlDbl(stored, u, v, 0, r, &st);
        ASSERT_EQ(st, 0);
        int surf = 0;
        ASSERT_EQ(PK_FACE_ask_surf(f, &surf), 0);
        double uv[2];
        ASSERT_EQ(PK_SURF_parameterise_vector(surf, r, uv), 0);
        double on[3];
        ASSERT_EQ(PK_SURF_eval(surf, uv[0], uv[1], 0, 0, on), 0);
        EXPECT_LT(std::hypot(on[0] - r[0], on[1] - r[1], on[2] - r[2]), 1e-3) << u << " " << v;
      }
  }
}

TEST_F(PsDisassembleFace, EdgeCurvesAreWrittenToo) {
  // Each edge curve of the face is written again: new curves after the
  // surface, each the copy of one edge's kernel curve blob.
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  const std::vector<int32_t> blob = faceBlob(faces[0]);
  const int32_t before = geomtest::makeCurve();
  int ids[8] = {0, 0, 0, 0, 0, 0, 0, 0}, status = -1;
  SgmDbDisassembleParasolidFace(blob.data(), 1e-3f, 0, ids, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(curveIds_.size(), 4u);
  // The new curves: the stored surface's own boundary curves, then the
  // copies of the kernel curves (form 112), one for each edge.
  std::vector<int> copies;
  for (int32_t id = before + 1; id <= before + 64; ++id) {
    const int32_t* c = nullptr;
    if (SgmUGetCurveBlobById(id, &c) == 0 && c && c[0] == 112) copies.push_back(c[21]);
  }
  std::vector<int> want(edgeTags_.begin(), edgeTags_.end());
  std::sort(copies.begin(), copies.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(copies, want);
}

TEST_F(PsDisassembleFace, OtherBlobsAreRefused) {
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  std::vector<int32_t> blob = faceBlob(faces[0]);
  blob[0] = 112;
  int ids[8] = {}, status = -1;
  SgmDbDisassembleParasolidFace(blob.data(), 1e-3f, 1, ids, &status);
  EXPECT_EQ(status, PS_DISASM_NOT_CAD_FACE);
  blob[0] = 1010, blob[27] = 999999;
  SgmDbDisassembleParasolidFace(blob.data(), 1e-3f, 1, ids, &status);
  EXPECT_EQ(status, PS_DISASM_NOT_CAD_FACE) << "no such kernel face";
}

}  // namespace psdisassembleface_test
