// The build keeps a double rounded to single precision rounded, also where the compiler could
// handle neighbouring values together: the blobs' words hold single-precision values, and code
// that rounds poles or coordinates in place before comparing them with a stored blob relies on it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Point {
  double x, y, z;
};

__attribute__((noinline)) void roundInPlace(std::vector<Point>& points) {
  for (Point& p : points) {
    const double a = static_cast<float>(p.x), b = static_cast<float>(p.y), c = static_cast<float>(p.z);
    p.x = a, p.y = b, p.z = c;
  }
}

TEST(SingleRounding, NeighbouringCoordinatesRoundedInPlaceStayRounded) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  std::vector<Point> points(257);
  for (Point& p : points) p = {value(gen), value(gen), value(gen)};
  const std::vector<Point> given = points;
  roundInPlace(points);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].x, static_cast<double>(static_cast<float>(given[i].x))) << i;
    EXPECT_EQ(points[i].y, static_cast<double>(static_cast<float>(given[i].y))) << i;
    EXPECT_EQ(points[i].z, static_cast<double>(static_cast<float>(given[i].z))) << i;
  }
}

}  // namespace
