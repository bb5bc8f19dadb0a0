// Six-face refit of solids into tricubic nets: a cell of a map of degree 1
// in each parameter is refitted exactly (checked against the map itself),
// the result is fetched through a buffer of its size only, and a size limit
// below the result's size leaves only the count.
#include "sgm/toolkit/sgmsixrefit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/eval/geosolid.h"
#include "tests/sgm/toolkit/toolkitsolids.h"

namespace sgmsixrefittest {

constexpr float kTol = 0.005f;

// x = 2u + 0.3vw, y = 3v + 0.1uw, z = 4w + 0.2uv: degree 1 in each parameter.
void map(double u, double v, double w, double* p) {
  p[0] = 2 * u + 0.3 * v * w;
  p[1] = 3 * v + 0.1 * u * w;
  p[2] = 4 * w + 0.2 * u * v;
}

class SgmSixRefit : public ::testing::Test {
 protected:
  void TearDown() override { SixFaceRefitFree(); }
  std::vector<int32_t> cell_ = tksolid::cellOf(map);
};

TEST_F(SgmSixRefit, TrilinearCellIsRefittedExactly) {
  float deviation = -1;
  ASSERT_EQ(SixFaceRefit(cell_.data(), kTol, &deviation, 0, 0), 0);
  EXPECT_GE(deviation, 0.0f);
  EXPECT_LT(deviation, 1e-4f);
  const int count = SixFaceRefitCount();
  ASSERT_GT(count, 29);
  std::vector<int32_t> result(static_cast<size_t>(count), 0);
  ASSERT_EQ(SixFaceRefitGetBlob(count, result.data()), 0);
  EXPECT_EQ(SixFaceRefitCount(), 0);
  EXPECT_EQ(result[0], 2013);
  EXPECT_EQ(result[1], count);
  for (double u : {0.0, 0.3, 1.0})
    for (double v : {0.0, 0.55, 1.0})
      for (double w : {0.0, 0.7, 1.0}) {
        double got[33] = {}, want[3];
        int st = -1;
        SolevlDbl(result.data(), u, v, w, 0, got, &st);
        ASSERT_EQ(st, 0);
        map(u, v, w, want);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1e-4) << u << " " << v << " " << w;
      }
}

TEST_F(SgmSixRefit, ResultIsFetchedOnlyIntoABufferOfItsSize) {
  float deviation = -1;
  ASSERT_EQ(SixFaceRefitShimB(cell_.data(), kTol, &deviation), 0);
  const int count = SixFaceRefitCount();
  std::vector<int32_t> buffer(static_cast<size_t>(count), 0);
  EXPECT_EQ(SixFaceRefitGetBlob(count - 1, buffer.data()), 38000001);
  EXPECT_EQ(SixFaceRefitCount(), count);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(SixFaceRefitGetBlob(count, buffer.data()), 0);
  EXPECT_EQ(buffer[0], 2013);
  EXPECT_EQ(SixFaceRefitFree(), 0);
  EXPECT_EQ(SixFaceRefitCount(), 0);
}

TEST_F(SgmSixRefit, SizeLimitBelowTheResultLeavesOnlyTheCount) {
  float deviation = -1;
  ASSERT_EQ(SixFaceRefitShimB(cell_.data(), kTol, &deviation), 0);
  const int full = SixFaceRefitCount();
  ASSERT_EQ(SixFaceRefitShimA(cell_.data(), kTol, &deviation, 100), 1);
  EXPECT_EQ(SixFaceRefitCount(), full);
  std::vector<int32_t> buffer(static_cast<size_t>(full), 0);
  EXPECT_EQ(SixFaceRefitGetBlob(full, buffer.data()), 38000001);
}

TEST_F(SgmSixRefit, BuilderEntryCopiesOnlyWhatFits) {
  float deviation = -1;
  std::vector<int32_t> small(100, 7);
  EXPECT_EQ(SgmSixFaceSolidRefitInto(cell_.data(), kTol, &deviation, small.data(), 100), 1);
  EXPECT_EQ(small[0], 7);
  EXPECT_EQ(SixFaceRefitCount(), 0);
  std::vector<int32_t> room(4000, 0);
  ASSERT_EQ(SgmSixFaceSolidRefitInto(cell_.data(), kTol, &deviation, room.data(), 4000), 0);
  EXPECT_EQ(room[0], 2013);
  EXPECT_LT(deviation, 1e-4f);
}

TEST(SgmSixRefitInput, NoSolidIsRefused) {
  float deviation = -1;
  const std::vector<int32_t> tiny(20, 0);
  EXPECT_EQ(SixFaceRefit(tiny.data(), kTol, &deviation, 0, 0), 38000003);
}

}  // namespace sgmsixrefittest
