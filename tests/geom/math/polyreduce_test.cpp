// Polyline thinning against hand-worked reductions.
#include "geom/math/polyreduce.h"

#include <gtest/gtest.h>

#include <vector>

namespace h53b_polyreduce_test {

std::vector<float> reduce(std::vector<float> pts, float tol) {
  int n = int(pts.size() / 3);
  std::vector<float> copy(pts.size());
  POLYLINE_REDUCE(&n, pts.data(), copy.data(), &tol);
  pts.resize(3 * size_t(n));
  return pts;
}

TEST(PointLineDistance3d, DistanceAndDegenerateLine) {
  const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, p[3] = {5, 3, 4};
  EXPECT_FLOAT_EQ(POINT_LINE_DISTANCE_3D(a, b, p), 5.0f);
  EXPECT_EQ(POINT_LINE_DISTANCE_3D(a, a, p), 0.0f);
}

TEST(PolylineReduce, CollinearPointsCollapseToTheEnds) {
  EXPECT_EQ(reduce({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, 0.001f), (std::vector<float>{0, 0, 0, 3, 0, 0}));
}

TEST(PolylineReduce, PointAtExactlyTheToleranceIsDropped) {
  EXPECT_EQ(reduce({0, 0, 0, 1, 0.5f, 0, 2, 0, 0}, 0.5f), (std::vector<float>{0, 0, 0, 2, 0, 0}));
}

TEST(PolylineReduce, CornerFartherThanTheToleranceStays) {
  EXPECT_EQ(reduce({0, 0, 0, 1, 1, 0, 2, 0, 0}, 0.5f), (std::vector<float>{0, 0, 0, 1, 1, 0, 2, 0, 0}));
}

TEST(PolylineReduce, EachCornerOfAnLIsKept) {
  // Along x, a corner, then along y: the corner (2,0,0) is kept, the
  // collinear points on either side are dropped.
  const std::vector<float> in = {0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 1, 0, 2, 2, 0, 2, 3, 0};
  EXPECT_EQ(reduce(in, 0.01f), (std::vector<float>{0, 0, 0, 2, 0, 0, 2, 3, 0}));
}

TEST(PolylineReduce, CoincidentAnchorAndEndDropThePointsBetween) {
  EXPECT_EQ(reduce({0, 0, 0, 5, 5, 5, 0, 0, 0}, 0.1f), (std::vector<float>{0, 0, 0, 0, 0, 0}));
}

}  // namespace h53b_polyreduce_test
