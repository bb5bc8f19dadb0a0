// Re-trimming a whole sphere with a hole onto the same sphere turned about
// its axis: the old seam edges, one meridian run up and down between the
// poles, land on one meridian of the new surface that is not its seam, and
// the two runs go a whole turn apart, so the outer loop encloses the whole
// sphere. The area against the closed form, the hole's centre outside the
// result and the point opposite it inside, over seeded turns and holes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "solidtools/pstools/psretrim.h"
#include "tests/geom/trimarea.h"
#include "tests/sgm/intersect/ixocct.h"

namespace psretrimsphere_test {
namespace {

class PsRetrimSphere : public ::testing::Test {
 protected:
  void SetUp() override {
    GeomBuildHooks hooks;
    hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex m, float* u, float* v, float* r) {
      SGM_MDPTSFX(p, b, &m, u, v, r);
    };
    GeomBuildSetHooks(hooks);
  }
  void TearDown() override { GeomBuildSetHooks(GeomBuildHooks{}); }
};

constexpr double kR = 4.0;

// The sphere of radius kR about the origin, its seam at the angle.
std::vector<int32_t> sphereAt(double angle) {
  const std::vector<double> m =
      ixocct::frameRows(gp_Ax3(gp::Origin(), gp::DZ(), gp_Dir(std::cos(angle), std::sin(angle), 0)));
  std::vector<int32_t> blob =
      ixtest::surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {kR}, m.data());
  blob[22] = 1;
  return blob;
}

// The classification of the point of longitude `lon` and latitude `lat`
// against the result: its parameters on the new sphere (seam at `turn`), a
// whole turn into the trimming box, then into the result's own square.
int classify(const int32_t* result, double turn, double lon, double lat) {
  const int32_t* d = result + result[5] - 1;
  float box[4];
  GeomBlobGetReals(d, 2, box, 4);
  double u = (lon - turn) / (2 * M_PI);
  u += std::ceil(box[0] - u);
  const double v = lat / M_PI + 0.5;
  double fu = (u - box[0]) / (box[1] - box[0]), fv = (v - box[2]) / (box[3] - box[2]);
  if (fu < 0.0 || fu > 1.0 || fv < 0.0 || fv > 1.0) return -20;
  int code = 1;
  IN_OUT_ON_DBL(result, &fu, &fv, &code);
  return code;
}

TEST_F(PsRetrimSphere, SeamEdgesOffTheNewSeamGoAWholeTurnApart) {
  const std::vector<int32_t> old = sphereAt(0.0);
  for (unsigned seed : {4u, 17u, 30u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double turn = 2 * M_PI * (0.1 + 0.8 * unit(gen));
    // A hole of the parameter square, clear of the old seam and the poles.
    const float u0 = static_cast<float>(0.15 + 0.5 * unit(gen)), u1 = u0 + static_cast<float>(0.08 + 0.1 * unit(gen));
    const float v0 = static_cast<float>(0.25 + 0.3 * unit(gen)), v1 = v0 + static_cast<float>(0.1 + 0.1 * unit(gen));
    // The outer loop's sides as edges: the south pole, the seam, the north
    // pole and the seam again.
    const std::vector<int32_t> trimmed = ixtest::trimmed(old, {{0.0f, 1.0f, 0.0f, 1.0f}, {u0, u1, v0, v1}}, true);
    const std::vector<int32_t> fresh = sphereAt(turn);
    std::vector<int32_t> work = fresh;
    std::vector<int32_t> result(400000, 0);
    ASSERT_EQ(SgmTrimSurfaceRetrim(trimmed.data(), work.data(), fresh.data(), 1e-4, 1.0, result.data(),
                                   static_cast<long long>(result.size())),
              0);
    ASSERT_EQ(result[0], SGM_SURFACE_FORM_TRIMMED);
    const double lat0 = M_PI * (v0 - 0.5), lat1 = M_PI * (v1 - 0.5);
    const double hole = kR * kR * 2 * M_PI * (u1 - u0) * (std::sin(lat1) - std::sin(lat0));
    EXPECT_NEAR(trimarea::GreenArea(result.data()).trimmed() / (4 * M_PI * kR * kR - hole), 1.0, 1e-5);
    const double lon = M_PI * (u0 + u1), lat = 0.5 * (lat0 + lat1);
    EXPECT_LT(classify(result.data(), turn, lon, lat), -10) << "the hole's centre";
    EXPECT_EQ(classify(result.data(), turn, lon + M_PI, -lat), 0) << "the point opposite";
  }
}

}  // namespace
}  // namespace psretrimsphere_test
