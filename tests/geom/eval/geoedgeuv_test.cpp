// The parameter-plane point of form-110 edge curves: iso-parameter lines,
// Hermite segments worked by hand and data that do not fit their blob.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geom/eval/geouvcurve.h"

namespace sgmedgeuv_test {
namespace {

int32_t fw(float f) {
  int32_t i;
  std::memcpy(&i, &f, sizeof i);
  return i;
}

// A form-110 blob with header length 22: the kind in word 21, then the
// kind's words.
std::vector<int32_t> edgeCurve(int kind, const std::vector<int32_t>& words) {
  std::vector<int32_t> c(21, 0);
  c[0] = 110;
  c[5] = 22;
  c.push_back(kind);
  c.insert(c.end(), words.begin(), words.end());
  c[1] = static_cast<int32_t>(c.size());
  return c;
}

TEST(EdgeCurveUvAtParameter, IsoLinesAndSegments) {
  double u = -9, v = -9;
  int status = -1;
  const double t = 0.3;
  // Along v at u = 0.75, and along u at v = 0.25.
  const auto alongV = edgeCurve(1, {0, 1, fw(0.75f)});
  EDGE_CURVE_UV_AT_PARAMETER(alongV.data(), &t, &u, &v, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(u, 0.75);
  EXPECT_EQ(v, 0.3);
  const auto alongU = edgeCurve(11, {0, 2, fw(0.25f)});
  EDGE_CURVE_UV_AT_PARAMETER(alongU.data(), &t, &u, &v, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(u, 0.3);
  EXPECT_EQ(v, 0.25);
  // Two segments over breakpoints 0, 0.5, 1: a straight piece from (0, 0)
  // to (1, 0), then u constant 1 and v = s (1 - s) + s = s (2 - s) from 0.
  const auto segs = edgeCurve(2, {0,     2,     fw(0), fw(0.5f), fw(1), fw(0), fw(1), fw(1), fw(1), fw(0), fw(0),
                                  fw(0), fw(0), fw(1), fw(1),    fw(0), fw(0), fw(0), fw(1), fw(2), fw(0)});
  const double ts[3] = {0.25, 0.75, 1.0};
  const double expect[3][2] = {{0.5, 0.0}, {1.0, 0.75}, {1.0, 1.0}};
  for (int k = 0; k < 3; ++k) {
    EDGE_CURVE_UV_AT_PARAMETER(segs.data(), &ts[k], &u, &v, &status);
    ASSERT_EQ(status, 0) << k;
    EXPECT_NEAR(u, expect[k][0], 1e-12) << k;
    EXPECT_NEAR(v, expect[k][1], 1e-12) << k;
  }
  // Segments that run past the blob, another kind, another form.
  auto cut = segs;
  cut[1] -= 3;
  EDGE_CURVE_UV_AT_PARAMETER(cut.data(), &t, &u, &v, &status);
  EXPECT_EQ(status, 1);
  auto other = segs;
  other[21] = 3;
  EDGE_CURVE_UV_AT_PARAMETER(other.data(), &t, &u, &v, &status);
  EXPECT_EQ(status, 1);
  other = segs;
  other[0] = 101;
  EDGE_CURVE_UV_AT_PARAMETER(other.data(), &t, &u, &v, &status);
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace sgmedgeuv_test
