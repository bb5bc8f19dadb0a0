// Nearest points of curves met again and again, also after the curve's
// words changed in place: answers against the closed form of a line and of
// an arc-free polyline of one segment.
#include "sgm/sgmcurvedist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/geom/geomtestblobs.h"

namespace sgmcurvedist_test {
namespace {

// Parameter and foot of p on the segment a-b.
double lineFoot(const float* a, const float* b, const float* p, float* foot) {
  double ab[3], ap = 0, aa = 0;
  for (int c = 0; c < 3; ++c) ab[c] = b[c] - a[c], ap += (p[c] - a[c]) * ab[c], aa += ab[c] * ab[c];
  const double t = std::clamp(ap / aa, 0.0, 1.0);
  for (int c = 0; c < 3; ++c) foot[c] = static_cast<float>(a[c] + t * ab[c]);
  return t;
}

void expectFoot(const std::vector<int32_t>& blob, const float* a, const float* b, const float* p) {
  float u = -1, near[3], foot[3];
  SGM_NEAREST_POINT_ON_CURVE(p, blob.data(), &u, near);
  const double t = lineFoot(a, b, p, foot);
  EXPECT_NEAR(u, t, 2e-5) << p[0] << "," << p[1] << "," << p[2];
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(near[c], foot[c], 2e-5);
}

TEST(CurveNearest, CurvesQueriedInTurnAndChangedInPlace) {
  // Six lines (more than are remembered) queried round-robin.
  std::vector<std::vector<float>> ends;
  std::vector<std::vector<int32_t>> blobs;
  for (int k = 0; k < 6; ++k) {
    const std::vector<float> e = {0.1f * k, -1.0f, 0.5f, 2.0f + k, 1.0f + 0.3f * k, -0.5f};
    ends.push_back(e);
    blobs.push_back(geomtest::lineBlob(e.data(), e.data() + 3));
  }
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < 6; ++k) {
      const float p[3] = {0.37f * (round + 1) + 0.2f * k, 0.11f * k - 0.3f, 0.9f - 0.2f * round};
      expectFoot(blobs[static_cast<size_t>(k)], ends[static_cast<size_t>(k)].data(),
                 ends[static_cast<size_t>(k)].data() + 3, p);
    }
  // The same buffer with a moved end: the new line answers.
  std::vector<int32_t>& blob = blobs[0];
  const float p[3] = {1.5f, 0.2f, 0.0f};
  expectFoot(blob, ends[0].data(), ends[0].data() + 3, p);
  const size_t data = static_cast<size_t>(SGM_CURVE_HEADER_LENGTH - 1);
  const float moved[3] = {0.0f, 3.0f, 0.0f};
  for (int c = 0; c < 3; ++c) blob[data + 3 + static_cast<size_t>(c)] = geomtest::word(moved[c]);
  expectFoot(blob, ends[0].data(), moved, p);
  // Reversed direction flag: the parameter runs from the far end.
  blob[4] = 1;
  float u = -1, near[3], foot[3];
  SGM_NEAREST_POINT_ON_CURVE(p, blob.data(), &u, near);
  const double t = lineFoot(ends[0].data(), moved, p, foot);
  EXPECT_NEAR(u, 1.0 - t, 2e-5);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(near[c], foot[c], 2e-5);
}

// A polyline of 6001 vertices 0.001 apart along x with one spike of height
// 1 at x = 4.321: a point above the spike's tip is nearest the tip, the
// rest of the line lying farther. The line has more pieces than the span
// search's break room (4000): it is searched as one span, which must still
// reach the spike.
TEST(CurveNearest, ASpikeAmongThousandsOfPolylinePiecesIsFound) {
  const int n = 6001, spike = 4321;
  std::vector<int32_t> words = {4, n};
  // The spike's two sides span 0.01 of the parameter each (1.7e-6 of the
  // range): samples equal in the parameter pass over them.
  for (int i = 0; i < n; ++i)
    words.push_back(geomtest::word(i == spike - 1 ? spike - 0.01 : (i == spike + 1 ? spike + 0.01 : i)));
  for (int i = 0; i < n; ++i)
    for (double c : {0.001 * i, i == spike ? 1.0 : 0.0, 0.0, 1.0}) words.push_back(geomtest::word(c));
  std::vector<int32_t> blob = geomtest::curveBlob(SGM_CURVE_FORM_POLYLINE, words, 0.0, n - 1.0);
  for (const float dx : {0.0f, 0.0004f, -0.0007f}) {
    const float p[3] = {static_cast<float>(0.001 * spike) + dx, 1.3f, 0.2f};
    float u = -1, near[3];
    SGM_NEAREST_POINT_ON_CURVE(p, blob.data(), &u, near);
    EXPECT_NEAR(u, static_cast<double>(spike) / (n - 1), 2e-6) << dx;
    EXPECT_NEAR(near[0], 0.001 * spike, 1e-4);
    EXPECT_NEAR(near[1], 1.0, 1e-4);
  }
}

}  // namespace
}  // namespace sgmcurvedist_test
