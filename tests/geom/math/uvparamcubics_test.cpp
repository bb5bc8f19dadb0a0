// Parameter-unit cubics mapped into the unit square against hand-worked
// values.
#include "geom/math/uvparamcubics.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "geom/math/blobheader.h"

namespace h53b_uvparamcubics_test {

// Builds a blob that is zero except for its range, stored as u start, u end, v start, v end, so
// the expected values below depend on these four numbers alone.
std::vector<int32_t> surface(float ua, float ub, float va, float vb) {
  std::vector<int32_t> s(40, 0);
  const float r[4] = {ua, ub, va, vb};
  GeomBlobSetReals(s.data(), GEOM_BLOB_RANGE, r, 4);
  return s;
}

TEST(UvSegmentsFromParamCubics, RangesScaleValuesAndTangents) {
  // u on [2, 4], v on [0, 10]; one straight segment from (3, 5) to (4, 0)
  // over the curve parameters 0 .. 0.5.
  const auto s = surface(2, 4, 0, 10);
  std::vector<float> breaks = {0, 0.5f};
  // Eight values per segment: u start, u end, the two u tangents, then the same for v. Tangents
  // are per unit of curve parameter: slope 2 over a span of 0.5 covers the u step from 3 to 4.
  const float seg[8] = {3, 4, 2, 2, 5, 0, -10, -10};
  float rec[12], box[4];
  int n = 1, status = -1;
  UV_SEGMENTS_FROM_PARAM_CUBICS(&n, breaks.data(), seg, s.data(), rec, box, &status);
  ASSERT_EQ(status, 0);
  // Positions lose the range start and are divided by its width: u (3 - 2) / 2 = 0.5, v 5 / 10 =
  // 0.5. Tangents are multiplied by the break span and divided by the width: 2 * 0.5 / 2 = 0.5 and
  // -10 * 0.5 / 10 = -0.5.
  const float want[8] = {0.5f, 1, 0.5f, 0.5f, 0.5f, 0, -0.5f, -0.5f};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(rec[i], want[i]) << i;
  // Box of the straight segment: u 0.5 .. 1, v 0 .. 0.5.
  EXPECT_FLOAT_EQ(rec[8], 0.5f);
  EXPECT_FLOAT_EQ(rec[9], 1.0f);
  EXPECT_FLOAT_EQ(rec[10], 0.0f);
  EXPECT_FLOAT_EQ(rec[11], 0.5f);
  EXPECT_FLOAT_EQ(box[0], 0.5f);
  EXPECT_FLOAT_EQ(box[3], 0.5f);
}

TEST(UvSegmentsFromParamCubics, WrappingBreakIsLoweredInPlace) {
  const auto s = surface(0, 1, 0, 1);
  std::vector<float> breaks = {0.75f, 0.25f};
  const float seg[8] = {0, 1, 1, 1, 0, 0, 0, 0};
  float rec[12], box[4];
  int n = 1, status = -1;
  UV_SEGMENTS_FROM_PARAM_CUBICS(&n, breaks.data(), seg, s.data(), rec, box, &status);
  ASSERT_EQ(status, 0);
  // The start break 0.75 lies above the end 0.25, so it drops by one period to -0.25. The span is
  // then 0.5 rather than -0.5, which keeps the scaled u tangents at +0.5.
  EXPECT_FLOAT_EQ(breaks[0], -0.25f);
  EXPECT_FLOAT_EQ(rec[2], 0.5f);
  EXPECT_FLOAT_EQ(rec[3], 0.5f);
}

TEST(UvSegmentsFromParamCubics, NoSegmentsOrEmptyRangeWriteNothing) {
  const float seg[8] = {0, 1, 1, 1, 0, 0, 0, 0};
  // The first case has a count of zero with a good range, the second one segment with a v range of
  // zero width, which cannot be divided by.
  for (auto [n, s] : {std::pair{0, surface(0, 1, 0, 1)}, std::pair{1, surface(0, 1, 2, 2)}}) {
    std::vector<float> breaks = {0, 1};
    // The fill of -3 makes a write to either output show up in the comparisons below.
    std::vector<float> rec(12, -3), box(4, -3);
    int status = -1;
    UV_SEGMENTS_FROM_PARAM_CUBICS(&n, breaks.data(), seg, s.data(), rec.data(), box.data(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(rec, std::vector<float>(12, -3));
    EXPECT_EQ(box, std::vector<float>(4, -3));
    EXPECT_EQ(breaks, (std::vector<float>{0, 1}));
  }
}

}  // namespace h53b_uvparamcubics_test
