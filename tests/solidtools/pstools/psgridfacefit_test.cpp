// The by-reference entry of the grid face fit: its integers are read
// through their addresses, the fit's limits come back as its result.
#include "solidtools/pstools/psgridfacefit.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/eval/geosurface.h"
#include "solidtools/pstools/psgridbicubic.h"

namespace psgridfacefit_test {
namespace {

TEST(GridFaceFitEntry, FitsAPlanarGridAndRefusesOversizedOnes) {
  // The plane z = 2 x + 3 y over a 3 x 2 grid of the unit square.
  const int constraints = 0, frame = 52054, nu = 3, nv = 2;
  std::vector<double> pts, tans(6 * nu * nv, 0.0);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const double x = 0.5 * i, y = j;
      pts.insert(pts.end(), {x, y, 2 * x + 3 * y});
    }
  std::vector<int16_t> flags(2 * nu * nv, PS_GRID_FREE);
  std::vector<int32_t> blob(static_cast<size_t>(SgmGridSurfaceWords(nu, nv)), 0);
  EXPECT_EQ(SGM_GRID_FACE_FIT_F(&constraints, &frame, &nu, &nv, pts.data(), blob.data(), tans.data(), flags.data()), 0);
  EXPECT_EQ(blob[0], 1003);
  EXPECT_EQ(blob[2], frame);
  EXPECT_EQ(blob[1], SgmGridSurfaceWords(nu, nv));
  for (float u : {0.0f, 0.3f, 0.75f})
    for (float v : {0.0f, 0.4f, 1.0f}) {
      float r[3];
      int st = -1;
      const int order = 0;
      SGM_SURFACE_EVALUATE(blob.data(), &u, &v, &order, r, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(r[2], 2 * r[0] + 3 * r[1], 1e-5) << u << " " << v;
    }

  // 102 x 52 grid lines make 5151 patches: refused before anything is read.
  const int bigU = 102, bigV = 52;
  std::vector<int32_t> untouched(4, -7);
  EXPECT_EQ(SGM_GRID_FACE_FIT_F(&constraints, &frame, &bigU, &bigV, nullptr, untouched.data(), nullptr, nullptr), 1);
  EXPECT_EQ(untouched[0], -7);
}

}  // namespace
}  // namespace psgridfacefit_test
