// Coons boundary records from four sides: layout, parameters and corners.
#include "geom/math/coons.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/math/blobheader.h"

namespace h53_coons_test {

// UvCubics of the straight segment from (u0, v0) to (u1, v1).
void line(std::vector<float>& s, float u0, float v0, float u1, float v1) {
  s.insert(s.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0});
}

// The square A (0.1, 0.1), B (0.9, 0.1), C (0.9, 0.8), D (0.1, 0.8); side 2
// split into a short and a long segment.
std::vector<float> square(float gap = 0) {
  std::vector<float> s;
  line(s, 0.1f, 0.1f, 0.9f, 0.1f);        // side 1: A to B
  line(s, 0.9f + gap, 0.1f, 0.9f, 0.3f);  // side 2: B to C
  line(s, 0.9f, 0.3f, 0.9f, 0.8f);
  line(s, 0.1f, 0.8f, 0.9f, 0.8f);  // side 3: D to C
  line(s, 0.1f, 0.1f, 0.1f, 0.8f);  // side 4: A to D
  return s;
}

TEST(CoonsRecordFromSides, LayoutParametersAndCorners) {
  const std::vector<float> s = square();
  const int starts[5] = {7, 2, 4, 5, 6};  // starts(1) is taken as 1
  const float tol = 1e-6f;
  std::vector<int32_t> rec(CoonsRecordWords(5) + 2, -7);
  int status = -1;
  COONS_RECORD_FROM_SIDES(s.data(), starts, &tol, rec.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(rec[0], CoonsRecordWords(5));
  EXPECT_EQ(rec[1], 1);
  EXPECT_EQ(GeomBlobReal(rec.data(), 2), 0.0f);
  EXPECT_EQ(GeomBlobReal(rec.data(), 3), 1.0f);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GeomBlobReal(rec.data(), 4 + i), s[i]);
  // Side 2: two segments, tangent lengths 2 * 0.2 and 2 * 0.5: 0, 2/7, 1.
  EXPECT_EQ(rec[12], 2);
  EXPECT_EQ(GeomBlobReal(rec.data(), 13), 0.0f);
  EXPECT_NEAR(GeomBlobReal(rec.data(), 14), 2.0f / 7, 1e-6);
  EXPECT_EQ(GeomBlobReal(rec.data(), 15), 1.0f);
  const float corners[8] = {0.1f, 0.1f, 0.9f, 0.1f, 0.9f, 0.8f, 0.1f, 0.8f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GeomBlobReal(rec.data(), rec[0] - 8 + i), corners[i]);
  EXPECT_EQ(rec[rec[0]], -7);
  // Uniform and given parameters.
  COONS_RECORD_FROM_SIDES_UNIFORM(s.data(), starts, &tol, rec.data(), &status);
  EXPECT_NEAR(GeomBlobReal(rec.data(), 14), 0.5f, 1e-7);
  const float given[6] = {9, 9, 0.3f, 9, 9, 9};  // element 3: end of segment 2
  COONS_RECORD_FROM_SIDES_PARAMS(given, s.data(), starts, &tol, rec.data(), &status);
  EXPECT_EQ(GeomBlobReal(rec.data(), 13), 0.0f);
  EXPECT_EQ(GeomBlobReal(rec.data(), 14), 0.3f);
  EXPECT_EQ(GeomBlobReal(rec.data(), 15), 1.0f);
  EXPECT_EQ(GeomBlobReal(rec.data(), 3), 1.0f);
}

TEST(CoonsRecordFromSides, ZeroTangentsGapsAndUnreversedSides) {
  std::vector<float> s = square();
  for (int k : {1, 2}) s[8 * k + 2] = s[8 * k + 3] = s[8 * k + 6] = s[8 * k + 7] = 0;
  const int starts[5] = {1, 2, 4, 5, 6};
  const float tol = 1e-6f;
  std::vector<int32_t> rec(CoonsRecordWords(5), -7);
  int status = -1;
  COONS_RECORD_FROM_SIDES(s.data(), starts, &tol, rec.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(GeomBlobReal(rec.data(), 14), 0.0f);
  EXPECT_EQ(GeomBlobReal(rec.data(), 15), 1.0f);
  // A gap of 0.25 between sides 1 and 2: fails above, passes at the gap.
  const std::vector<float> gap = square(0.25f);
  std::vector<int32_t> untouched(CoonsRecordWords(5), -7);
  const float small = 0.2f, exact = 0.25f;
  COONS_RECORD_FROM_SIDES(gap.data(), starts, &small, untouched.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(untouched[0], -7);
  COONS_RECORD_FROM_SIDES(gap.data(), starts, &exact, untouched.data(), &status);
  EXPECT_EQ(status, 0);
  // A loop passed A, B, C, D without reversing sides 3 and 4 fails.
  std::vector<float> loop;
  line(loop, 0.1f, 0.1f, 0.9f, 0.1f);
  line(loop, 0.9f, 0.1f, 0.9f, 0.8f);
  line(loop, 0.9f, 0.8f, 0.1f, 0.8f);
  line(loop, 0.1f, 0.8f, 0.1f, 0.1f);
  const int four[5] = {1, 2, 3, 4, 5};
  float corners[8];
  COONS_CORNERS_CHECK(loop.data(), four, &tol, corners, &status);
  EXPECT_EQ(status, 1);
}

}  // namespace h53_coons_test
