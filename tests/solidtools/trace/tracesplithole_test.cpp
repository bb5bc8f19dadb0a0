// A surface split by a closed curve inside it: the plane z = 0 over
// [-2, 2]^2 cut by a circle of radius 0.8 about the origin (in the unit
// square: radius 0.2 about (0.5, 0.5)) and by a square of four lines. The
// pieces are checked against closed forms: which parameters they keep and
// their areas (16 - 0.64 pi and 0.64 pi; 16 - 2.56 and 2.56).
#include "solidtools/trace/tracesplithole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmsurface.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/intersect/ixocct.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace tracesplithole_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class TraceSplitHole : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmRegisterSurfaceFormHooks();
    SgmRegisterGeomServiceHooks();
    // The projection searches nearest points through the geometry services.
    GeomBuildHooks hooks;
    hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex h, float* u, float* v, float* r) {
      SGM_MDPTSFX(p, b, &h, u, v, r);
    };
    GeomBuildSetHooks(hooks);
    plane_ = ixocct::plane(0.0, -2.0, 2.0, -2.0, 2.0).blob;
    work_.assign(static_cast<size_t>(SplitHoleWorkReals(4)), 0.0f);
    result_.assign(200000, 0);
  }
  void TearDown() override {
    GeomBuildSetHooks(GeomBuildHooks());
    GeomSession::TearDown();
  }
  static int classify(const int32_t* blob, double u, double v) {
    int code = 99;
    IN_OUT_ON_DBL(blob, &u, &v, &code);
    return code;
  }
  std::vector<int32_t> plane_;
  std::vector<float> work_;
  std::vector<int32_t> result_;
  const int closed_ = 0, direction_ = 0, flags_[2] = {0, 0};
};

TEST_F(TraceSplitHole, CircleGivesAHoledSurfaceAndADisc) {
  const std::vector<int32_t> circle = tktest::arc(0.8, 0.0, 2 * kPi);
  const float paramTol = 0.001f;
  int status = -1;
  SPLIT_SURFACE_BY_HOLE_BUILD(circle.data(), plane_.data(), &closed_, &closed_, &direction_, flags_, &paramTol,
                              work_.data(), result_.data(), &status);
  ASSERT_EQ(status, 0);
  const int32_t* holed = result_.data();
  ASSERT_EQ(holed[0], SGM_SURFACE_FORM_TRIMMED);
  EXPECT_EQ(holed[holed[5] - 1], 2);  // two loops
  EXPECT_EQ(classify(holed, 0.5, 0.5), -20);
  EXPECT_EQ(classify(holed, 0.1, 0.9), 0);
  EXPECT_NEAR(SgmBlobSurfaceArea(holed), 16 - 0.64 * kPi, 2e-3 * 16);
  const int32_t* disc = holed + holed[1];
  ASSERT_EQ(disc[0], SGM_SURFACE_FORM_TRIMMED);
  EXPECT_EQ(disc[disc[5] - 1], 1);
  EXPECT_EQ(classify(disc, 0.5, 0.5), 0);
  EXPECT_EQ(classify(disc, 0.02, 0.02), -20);  // a corner of the box, off the circle
  EXPECT_NEAR(SgmBlobSurfaceArea(disc), 0.64 * kPi, 2e-3 * 0.64 * kPi);

  // Stored: two surfaces under the labels given back.
  int ids[2] = {0, 0}, args[4] = {0, 0, 0, 0}, count = -1;
  SPLIT_SURFACE_BY_HOLE(ids, args, circle.data(), plane_.data(), &closed_, &closed_, &direction_, flags_, &paramTol,
                        work_.data(), &count, result_.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(count, 2);
  for (int k = 0; k < 2; ++k) {
    int id = 0;
    ASSERT_EQ(DbGetSurfaceIdFromLabel(ids[k], &id), 0) << k;
    const int32_t* stored = nullptr;
    ASSERT_EQ(DbGetSurfaceBlob(id, &stored), 0);
    EXPECT_EQ(classify(stored, 0.5, 0.5), k == 0 ? -20 : 0) << k;
  }
  // An inner loop not wider than the parametric tolerance (a circle of
  // radius 0.6, 0.3 wide in the square): the holed surface alone is stored.
  const std::vector<int32_t> smaller = tktest::arc(0.6, 0.0, 2 * kPi);
  const float wide = 0.5f;
  int more[2] = {0, 0};
  SPLIT_SURFACE_BY_HOLE(more, args, smaller.data(), plane_.data(), &closed_, &closed_, &direction_, flags_, &wide,
                        work_.data(), &count, result_.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, 1);
}

TEST_F(TraceSplitHole, FourMembersGiveAFourSidedInside) {
  const double c = 0.8;
  const std::vector<int32_t> square =
      tktest::composite({tktest::line(-c, -c, 0, c, -c, 0), tktest::line(c, -c, 0, c, c, 0),
                         tktest::line(c, c, 0, -c, c, 0), tktest::line(-c, c, 0, -c, -c, 0)});
  const float paramTol = 0.001f;
  int ids[2] = {0, 0}, args[4] = {0, 0, 0, 0}, count = -1, status = -1;
  SPLIT_SURFACE_BY_HOLE(ids, args, square.data(), plane_.data(), &closed_, &closed_, &direction_, flags_, &paramTol,
                        work_.data(), &count, result_.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(count, 2);
  int id = 0;
  ASSERT_EQ(DbGetSurfaceIdFromLabel(ids[1], &id), 0);
  const int32_t* inside = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(id, &inside), 0);
  EXPECT_NE(inside[0], SGM_SURFACE_FORM_TRIMMED);
  EXPECT_NEAR(SgmBlobSurfaceArea(inside), 4 * c * c, 1e-3);
  // Its corners are the square's, in some order.
  for (double u : {0.0, 1.0})
    for (double v : {0.0, 1.0}) {
      double r[21];
      int st = -1;
      SrfevlDbl(inside, u, v, 0, r, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(std::fabs(r[0]), c, 1e-4) << u << " " << v;
      EXPECT_NEAR(std::fabs(r[1]), c, 1e-4) << u << " " << v;
    }
  // A fifth member outside the composite's used range [0, 4] is skipped:
  // the same four pieces.
  std::vector<int32_t> longer = tktest::composite({tktest::line(-c, -c, 0, c, -c, 0), tktest::line(c, -c, 0, c, c, 0),
                                                   tktest::line(c, c, 0, -c, c, 0), tktest::line(-c, c, 0, -c, -c, 0),
                                                   tktest::line(-c, -c, 0, 1.5, 1.5, 0)});
  longer[19] = geomtest::word(4.0);
  SPLIT_SURFACE_BY_HOLE_BUILD(longer.data(), plane_.data(), &closed_, &closed_, &direction_, flags_, &paramTol,
                              work_.data(), result_.data(), &status);
  ASSERT_EQ(status, 0);
  const int32_t* skipped = result_.data() + result_[1];
  EXPECT_NEAR(SgmBlobSurfaceArea(skipped), 4 * c * c, 1e-3);
  // Built without storing, the inside piece is trimmed.
  SPLIT_SURFACE_BY_HOLE_BUILD(square.data(), plane_.data(), &closed_, &closed_, &direction_, flags_, &paramTol,
                              work_.data(), result_.data(), &status);
  ASSERT_EQ(status, 0);
  const int32_t* built = result_.data() + result_[1];
  EXPECT_EQ(built[0], SGM_SURFACE_FORM_TRIMMED);
  EXPECT_NEAR(SgmBlobSurfaceArea(built), 4 * c * c, 1e-3);
}

}  // namespace
}  // namespace tracesplithole_test
