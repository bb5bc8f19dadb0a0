// The blob builders' table after the translator's start-up: the nearest
// point of a plane and its surface-property block come from the geometry
// services.
#include <gtest/gtest.h>

#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmmassprop.h"
#include "trans/krv7zep/main/startup.h"
#include "utilities/memory/mempool.h"

namespace {

TEST(ZepStartUpGeomBuild, FillsTheNearestPointAndPropertyEntries) {
  GeomBuildSetHooks(GeomBuildHooks{});
  zepStartUp();
  // The plane (x, y, 0) over [0, 4] x [0, 2].
  std::vector<int32_t> plane(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_OWN, 0, nullptr, plane.data());
  GeomBlobSetReal(plane.data(), 19, 4.0f);
  GeomBlobSetReal(plane.data(), 21, 2.0f);
  plane[1] = 28;
  MemWordIndex handle = 0;
  ASSERT_EQ(GeomBuildSurfaceProperties(plane.data(), &handle), 0);
  ASSERT_NE(handle, 0);
  // No collapsed edge on a plane.
  EXPECT_EQ(MemElementAddress(handle)[0], 0);
  const float p[3] = {1.0f, 1.5f, 0.7f};
  float u = -1.0f, v = -1.0f, r[12] = {};
  ASSERT_EQ(GeomBuildSurfaceNearestPoint(p, plane.data(), handle, &u, &v, r), 0);
  EXPECT_NEAR(u, 0.25, 1e-5);
  EXPECT_NEAR(v, 0.75, 1e-5);
  EXPECT_NEAR(r[0], 1.0, 1e-5);
  EXPECT_NEAR(r[1], 1.5, 1e-5);
  EXPECT_NEAR(r[2], 0.0, 1e-6);
  MEM_FREE_REAL(&handle);
  // The fit through samples finds the joints of surfaces through the
  // geometry services.
  EXPECT_EQ(GeomBuildSurfaceJoints(), &SgmSurfaceKnotBreaks);
}

}  // namespace
