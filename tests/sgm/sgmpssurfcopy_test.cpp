// The by-reference copy of a solid-modeller surface's blob: the modeller
// tools build it, the entry copies it into the caller's buffer when it fits.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <cmath>
#include <vector>

#include "db/util/dbcad.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmps.h"
#include "sgm/sgmrefentries.h"
#include "solidtools/pstools/pskernel.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/solidtools/pstools/psfaceconv.h"

namespace sgmpssurfcopytest {

class SgmPsSurfCopy : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmRegisterSurfaceFormHooks();
    SgmSetPsSurfaceBlobCopyHook(nullptr);
    ASSERT_EQ(SgmPsStartModeller(), 0);
    model_ = geomtest::makeCadModel("part", 101867);
  }
  void TearDown() override {
    SgmSetPsSurfaceBlobCopyHook(nullptr);
    (void)SgmPsStopModeller();
    GeomSession::TearDown();
  }
  // The CAD face blob of the side of a cylinder of radius 2 and height 5,
  // stored as a surface and tied to the face by a model tag.
  std::vector<int32_t> cylinderSide() {
    const int side =
        psfaceconv::faceOfClass(psfaceconv::shapeFaces(BRepPrimAPI_MakeCylinder(2, 5).Shape()), SK_CLASS_CYL);
    return psfaceconv::boxFaceBlob(model_, side);
  }
  int32_t model_ = 0;
};

TEST_F(SgmPsSurfCopy, TheCopiedBlobLiesOnTheModellersSurface) {
  const std::vector<int32_t> face = cylinderSide();
  std::vector<int32_t> buffer(64000, -5);
  const int capacity = static_cast<int>(buffer.size());
  const float tolerance = 0.01f;
  int status = -1;
  // Without the modeller tools there is nothing to build with.
  EXPECT_EQ(SGM_PS_SURFACE_BLOB_COPY(face.data(), &capacity, &tolerance, buffer.data(), &status), 0);
  EXPECT_EQ(status, 38000468);
  EXPECT_EQ(buffer[0], -5);

  PsRegisterEvalHooks();
  EXPECT_EQ(SGM_PS_SURFACE_BLOB_COPY(face.data(), &capacity, &tolerance, buffer.data(), &status), 0);
  ASSERT_EQ(status, 0);
  const int length = buffer[1];
  ASSERT_GT(length, 28);
  ASSERT_LT(length, capacity);
  EXPECT_GE(buffer[0], 1001);
  EXPECT_LE(buffer[0], 1050);
  // Every point of the copy is on the cylinder: radius 2, height 0 to 5.
  for (double u : {0.0, 0.3, 0.77, 1.0})
    for (double v : {0.0, 0.5, 1.0}) {
      double r[21];
      int st = -1;
      SrfevlDbl(buffer.data(), u, v, 0, r, &st);
      ASSERT_NE(st, 1);
      EXPECT_NEAR(std::hypot(r[0], r[1]), 2.0, 0.02) << u << " " << v;
      EXPECT_GT(r[2], -0.02);
      EXPECT_LT(r[2], 5.02);
    }
  // One word short: status 38000001 and the buffer as it was.
  std::vector<int32_t> small(static_cast<std::size_t>(length - 1), -7);
  const int shortCapacity = length - 1;
  EXPECT_EQ(SGM_PS_SURFACE_BLOB_COPY(face.data(), &shortCapacity, &tolerance, small.data(), &status), 0);
  EXPECT_EQ(status, 38000001);
  EXPECT_EQ(small, std::vector<int32_t>(small.size(), -7));
}

}  // namespace sgmpssurfcopytest
