// Chains traced where a plane cuts a trimmed face, cut to the runs inside
// its loops: the floor z = 0 over [0, 4]^2 kept on [0.4, 3.6]^2 less the
// hole [1.6, 2.4]^2. Each run begins and ends on the boundary.
#include "sgm/intersect/planeclip.h"

#include <gtest/gtest.h>

#include <vector>

#include "ixfixtures.h"
#include "sgm/intersect/clip.h"
#include "sgm/intersect/tracestate.h"

namespace {

struct PcChain {
  int count = 0, total = 0, nruns = 0;
  std::vector<float> points, tangents;
  std::vector<int> runs;
};

// Points (x0 + k dx, y0 + k dy, 0), k = 0 .. n - 1, clipped to the floor face.
PcChain pcClip(const float* plane, float x0, float y0, float dx, float dy, int n) {
  PcChain c;
  c.count = c.total = n;
  c.points.assign(3 * (n + TRACE_CLIP_MAX_INSERTS), 0.0f);
  c.tangents = c.points;
  for (int k = 0; k < n; ++k) {
    c.points[3 * k] = x0 + k * dx, c.points[3 * k + 1] = y0 + k * dy;
    c.tangents[3 * k] = dx, c.tangents[3 * k + 1] = dy;
  }
  c.runs.assign(2 * (n + TRACE_CLIP_MAX_INSERTS), 0);
  SgmTraceState() = TraceState{};
  const std::vector<int32_t> face = ixtest::floorFace();
  const int mode = 1;
  PLANE_TRACE_CLIP_TO_TRIM(plane, face.data(), &c.count, &c.total, c.points.data(), c.tangents.data(), &mode, &c.nruns,
                           c.runs.data());
  return c;
}

}  // namespace

TEST(PlaneTraceClip, RunsOfChainsOnAFloorWithAHole) {
  struct Case {
    const char* what;
    float plane[4];
    float x0, y0, dx, dy;
    int n;
    std::vector<float> ends;  // y (or x) at each run's first and last point
    bool alongY;
  };
  const Case cases[] = {
      {"across the hole", {1, 0, 0, 2}, 2.0f, 0.05f, 0.0f, 0.1f, 40, {0.4f, 1.6f, 2.4f, 3.6f}, true},
      {"beside the hole", {0, 1, 0, 1}, 0.05f, 1.0f, 0.1f, 0.0f, 40, {0.4f, 3.6f}, false},
      {"wholly inside", {1, 0, 0, 1}, 1.0f, 0.5f, 0.0f, 0.1f, 8, {0.5f, 1.2f}, true},
      {"two points across the hole", {1, 0, 0, 2}, 2.0f, 0.05f, 0.0f, 3.9f, 2, {0.4f, 1.6f, 2.4f, 3.6f}, true},
      // Steps of 0.08 put chain points exactly on the loop at y = 0.4 and 3.6.
      {"points on the loop", {1, 0, 0, 2}, 2.0f, 0.0f, 0.0f, 0.08f, 51, {0.4f, 1.6f, 2.4f, 3.6f}, true},
      {"wholly outside", {0, 1, 0, 0.2f}, 0.05f, 0.2f, 0.1f, 0.0f, 40, {}, false},
  };
  for (const Case& c : cases) {
    const PcChain r = pcClip(c.plane, c.x0, c.y0, c.dx, c.dy, c.n);
    ASSERT_EQ(r.nruns * 2, static_cast<int>(c.ends.size())) << c.what;
    EXPECT_EQ(r.total, r.count) << c.what;
    for (int k = 0; k < 2 * r.nruns; ++k) {
      const int p = r.runs[k] - 1;
      ASSERT_GE(p, 0);
      ASSERT_LT(p, r.count);
      EXPECT_NEAR(r.points[3 * p + (c.alongY ? 1 : 0)], c.ends[k], 2e-3) << c.what << " end " << k;
      EXPECT_NEAR(r.points[3 * p + 2], 0.0f, 1e-5) << c.what;
    }
  }
}
