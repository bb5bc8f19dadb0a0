// The general-surface image of stored surfaces: the faces of a body held by
// the kernel (a 40 x 30 x 20 block with a hole of radius 6 through it)
// stored as CAD faces and read back as trimmed surfaces whose integrated
// areas are those of the faces in closed form; other surfaces read back as
// stored.
#include "sgm/toolkit/sgmdbgensurf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmdbread.h"
#include "sgm/toolkit/sgmfaceimage.h"
#include "sgm/toolkit/sgmtkmeasure.h"
#include "tests/sgm/sgmkernelbody.h"

namespace sgmdbgensurf_test {
namespace {

constexpr int kNoImage = 21011004;

class SgmDbGenSurface : public sgmtest::KernelBodySession {
 protected:
  void TearDown() override {
    SgmGenSurfaceBuild(1, nullptr);
    KernelBodySession::TearDown();
  }
};

// Each face's image: its size held for the copy, a buffer one word short
// refused untouched (and the image released), the copy of exactly that many
// words a trimmed surface whose own area is the face's.
TEST_F(SgmDbGenSurface, CadFacesReadAsTrimmedImagesOfTheirAreas) {
  const int body = receive(sgmtest::blockWithHole());
  ASSERT_NE(body, 0);
  std::vector<double> areas;
  for (int face : faces(body)) {
    const int32_t id = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, cadFaceBlob(face));
    ASSERT_NE(id, 0);
    int size = 0;
    ASSERT_EQ(SgmDbGetGenSurfaceSize(id, &size), 0) << face;
    ASSERT_GT(size, 28);
    EXPECT_EQ(SgmGenSurfaceSize(), 4 * size);
    std::vector<int32_t> image(static_cast<size_t>(size) + 1, -7);
    EXPECT_EQ(SgmDbGetGenSurface(id, size - 1, image.data()), SGM_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(image[0], -7);
    EXPECT_EQ(SgmGenSurfaceSize(), 0);
    ASSERT_EQ(SgmDbGetGenSurface(id, size, image.data()), 0);
    EXPECT_EQ(SgmGenSurfaceSize(), 0);
    EXPECT_EQ(image[0], 1002);
    EXPECT_EQ(image[1], size);
    EXPECT_EQ(image[static_cast<size_t>(size)], -7);
    GeomBlobSetReal(image.data(), GEOM_SURFACE_AREA, -1.0f);
    float area = -1;
    SgmGetSurfaceAreaOfBlob(image.data(), &area);
    areas.push_back(area);
  }
  const double pi = std::acos(-1.0);
  std::vector<double> want = {600, 600, 800, 800, 1200 - 36 * pi, 1200 - 36 * pi, 240 * pi};
  ASSERT_EQ(areas.size(), want.size());
  std::sort(areas.begin(), areas.end());
  std::sort(want.begin(), want.end());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(areas[k], want[k], 1e-3 * want[k]) << k;
}

// A surface that is not a CAD face reads as its stored blob; a face of
// form 1035 has no image; a missing surface gives the lookup's status.
TEST_F(SgmDbGenSurface, OtherSurfacesReadAsStored) {
  const std::vector<int32_t> plane = sgmtest::holedPlane();
  const int32_t id = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, plane);
  ASSERT_NE(id, 0);
  int size = 0;
  ASSERT_EQ(SgmDbGetGenSurfaceSize(id, &size), 0);
  EXPECT_EQ(size, plane[1]);
  std::vector<int32_t> copy(static_cast<size_t>(size), -7);
  ASSERT_EQ(SgmDbGetGenSurface(id, size, copy.data()), 0);
  EXPECT_EQ(copy, std::vector<int32_t>(plane.begin(), plane.begin() + size));
  EXPECT_EQ(SgmDbGetGenSurface(id, size - 1, copy.data()), SGM_STS_BUFFER_TOO_SMALL);

  const int32_t parent =
      geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, sgmtest::surfaceBlob(1035, 1, 1, {7}));
  ASSERT_NE(parent, 0);
  size = -3;
  EXPECT_EQ(SgmDbGetGenSurfaceSize(parent, &size), kNoImage);
  EXPECT_EQ(size, -3);
  EXPECT_EQ(SgmDbGetGenSurface(parent, 100, copy.data()), kNoImage);
  EXPECT_NE(SgmDbGetGenSurfaceSize(id + parent + 100, &size), 0);
  EXPECT_EQ(size, -3);
}

}  // namespace
}  // namespace sgmdbgensurf_test
