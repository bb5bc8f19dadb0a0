// Blocks of points transformed by a 4 x 4 matrix.
#include "geom/math/matrix4.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A translation by (tx, ty, tz) after a quarter turn about z, by columns.
std::vector<float> matrix4TestMatrix(float tx, float ty, float tz) {
  return {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1};
}

TEST(Matrix4Solve, WeightedRowsAreMovedAndTheOthersTurnedOnly) {
  const std::vector<float> m = matrix4TestMatrix(10, 20, 30);
  // Order 2: four rows, rows 1 and 2 are points, rows 3 and 4 directions.
  std::vector<float> block = {1, 2, 3, 4,   // x
                              5, 6, 7, 8,   // y
                              9, 9, 9, 9};  // z
  const int nb = 1, order = 2;
  MATRIX4_SOLVE(block.data(), &nb, &order, m.data());
  // (x, y, z) -> (-y, x, z) + w (10, 20, 30)
  const std::vector<float> expected = {-5 + 10, -6 + 10, -7, -8,  //
                                       1 + 20,  2 + 20,  3,  4,   //
                                       9 + 30,  9 + 30,  9,  9};
  EXPECT_EQ(block, expected);
}

TEST(Matrix4Solve, EveryBlockOfOrderThreeUsesTheRowList) {
  const std::vector<float> m = matrix4TestMatrix(1, 0, 0);
  const int n = 16, nb = 2, order = 3;
  std::vector<float> points(static_cast<size_t>(3 * n * nb), 0.0f);
  MATRIX4_SOLVE(points.data(), &nb, &order, m.data());
  for (int b = 0; b < nb; ++b)
    for (int row = 1; row <= n; ++row) {
      const bool weighted = row == 1 || row == 2 || row == 5 || row == 6;
      EXPECT_EQ(points[static_cast<size_t>(b * 3 * n + row - 1)], weighted ? 1.0f : 0.0f) << b << " " << row;
    }
}

TEST(Matrix4Solve, NothingChangesOutsideItsRange) {
  const std::vector<float> m = matrix4TestMatrix(1, 1, 1);
  const std::vector<float> start = {1, 2, 3};
  struct Case {
    int nb, order;
  };
  for (const Case c : {Case{0, 1}, Case{-1, 1}, Case{1, 0}, Case{1, 5}}) {
    std::vector<float> p = start;
    MATRIX4_SOLVE(p.data(), &c.nb, &c.order, m.data());
    EXPECT_EQ(p, start) << c.nb << " " << c.order;
  }
  // Order 1: one point, moved.
  std::vector<float> p = start;
  const int nb = 1, order = 1;
  MATRIX4_SOLVE(p.data(), &nb, &order, m.data());
  EXPECT_EQ(p, (std::vector<float>{-2 + 1, 1 + 1, 3 + 1}));
}

}  // namespace
