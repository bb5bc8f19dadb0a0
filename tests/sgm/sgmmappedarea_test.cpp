// Areas of surfaces mapped onto a plane (form 1008) whose parameter map has
// a side of 1,300 to 1,400 straight segments: the region between a zigzag
// and a straight line, x running with the first parameter on both, so that
// the map does not fold and the area is the trapezoid sum of the zigzag's
// vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmapped.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"
#include "tests/geom/geomtestblobs.h"

namespace {

using geomtest::fl;
using geomtest::word;

// A side of the parameter map through the points (s, t) at the breaks:
// straight Hermite segments (slopes the chords).
void smaSide(std::vector<int32_t>& d, const std::vector<double>& breaks, const std::vector<double>& s,
             const std::vector<double>& t) {
  const int m = static_cast<int>(breaks.size()) - 1;
  d.push_back(m);
  for (double b : breaks) d.push_back(word(b));
  for (int i = 0; i < m; ++i)
    for (const std::vector<double>* c : {&s, &t}) {
      const double a = (*c)[static_cast<size_t>(i)], e = (*c)[static_cast<size_t>(i) + 1];
      for (double x : {a, e, e - a, e - a}) d.push_back(word(x));
    }
}

}  // namespace

// Three seeds: the zigzag's vertices at uneven x from 0.4 to 3.6 (the map's
// first parameter the vertex's share of that width), y swinging 0.05 to
// 0.15 about 2; the top y = 3.6; the base the plane [0, 4]^2. The area is
// the trapezoid sum.
TEST(SgmMappedSurfaceArea, ASideOfMoreThanAThousandSegmentsOverAPlane) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::mt19937 g(seed);
    const int n = std::uniform_int_distribution<int>(1301, 1401)(g);
    std::uniform_real_distribution<double> step(0.5, 1.5), swing(0.05, 0.15);
    std::vector<double> share = {0.0};
    for (int i = 1; i < n; ++i) share.push_back(share.back() + step(g));
    std::vector<double> u, xs, ys;
    for (int i = 0; i < n; ++i) {
      u.push_back(i == n - 1 ? 1.0 : fl(share[static_cast<size_t>(i)] / share.back()));
      xs.push_back(0.4 + 3.2 * u.back());
      ys.push_back(i == 0 || i == n - 1 ? 2.0 : 2.0 + (i % 2 ? 1 : -1) * swing(g));
    }
    // Coordinates of the base's unit square: a quarter of x and y.
    std::vector<double> bs, bt, topT(static_cast<size_t>(n), 0.9);
    for (int i = 0; i < n; ++i) bs.push_back(fl(xs[static_cast<size_t>(i)] / 4)), bt.push_back(fl(ys[i] / 4));
    // The stored values' own trapezoid sum.
    double want = 0.0;
    for (int i = 0; i + 1 < n; ++i) want += 16.0 * (bs[i + 1] - bs[i]) * (0.9 - 0.5 * (bt[i] + bt[i + 1]));
    std::vector<int32_t> d = {0};
    // A (s = 0.1, t from 0.5 up), B (t = 0.9 along the top), C (s = 0.9),
    // D (the zigzag), then the corners M(0, 0), M(0, 1), M(1, 1), M(1, 0).
    smaSide(d, {0.0, 1.0}, {fl(0.1), fl(0.1)}, {0.5, 0.9});
    smaSide(d, u, bs, topT);
    smaSide(d, {0.0, 1.0}, {fl(0.9), fl(0.9)}, {0.5, 0.9});
    smaSide(d, u, bs, bt);
    for (double k : {fl(0.1), 0.5, fl(0.1), 0.9, fl(0.9), 0.9, fl(0.9), 0.5}) d.push_back(word(k));
    d[0] = static_cast<int32_t>(d.size());
    std::vector<int32_t> plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, {}, 4.0, 4.0);
    d.insert(d.end(), plane.begin(), plane.end());
    std::vector<int32_t> blob = geomtest::surfaceBlob(SGM_SURFACE_FORM_MAPPED, d);
    const std::string what = "seed " + std::to_string(seed) + ", " + std::to_string(n) + " vertices";
    // The map's first parameter carries the sides' joints.
    std::vector<double> ju, jv;
    ASSERT_TRUE(SgmSurfaceKnotBreaks(blob.data(), &ju, &jv)) << what;
    EXPECT_GE(ju.size(), static_cast<size_t>(n) - 2) << what;
    EXPECT_NEAR(SgmBlobSurfaceArea(blob.data()), want, 1e-6 * want) << what;
  }
}
