// The area element of the area integration against closed forms.
#include "sgm/toolkit/sgmfacearea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geom/math/blobheader.h"
#include "sgm/sgmmassprop.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/toolkit/toolkitsolids.h"

namespace sgmfacearea_test {
namespace {

// The expected value is the length of the cross product of the two derivatives: (1,0,0) and
// (0,2,0) give (0,0,2), so 2.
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
    // The first six entries stay the same in every case, so the result has to come from the
    // derivatives at 6 to 8 and 9 to 11.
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
  // The element is 3 times 2 at every point of the flat patch, so the integral over the unit
  // parameter square is 6.
  EXPECT_NEAR(sum, 6.0f, 1e-5);
}

}  // namespace
}  // namespace sgmfacearea_test
