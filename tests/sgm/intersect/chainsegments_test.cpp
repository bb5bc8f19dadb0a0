// Point chains to edge segments against hand-worked parameters: a line of
// points across a trimmed plane cut to the face and around its hole, a
// helix of points crossing the seam of a cylinder, points along that seam,
// and coincident points dropped.
#include "sgm/intersect/chainsegments.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "ixfixtures.h"
#include "sgm/intersect/tracestate.h"

namespace {

struct CsOut {
  int n = 0, runs = 0, segs = 0;
  std::vector<int> lengths;
  std::vector<float> segments;
  // (u, v) at the start and end of each run.
  std::vector<std::array<float, 4>> ends;
};

CsOut csChain(std::vector<float> pts, std::vector<int32_t>& face, int closedU, int closedV) {
  CsOut o;
  o.n = static_cast<int>(pts.size() / 3);
  const int room = o.n + TS_CHAIN_EXTRA;
  o.lengths.assign(room, 0);
  o.segments.assign(12 * room, 0.0f);
  const int pole = 0, flags[2] = {0, 0};
  const std::vector<int32_t> before = face;
  TS_POINTS_TO_TRIM_SEGMENTS(&o.n, pts.data(), face.data(), &closedU, &closedV, &pole, flags, &o.runs, &o.segs,
                             o.lengths.data(), o.segments.data());
  EXPECT_EQ(face, before);
  int at = 0;
  for (int r = 0; r < o.runs; ++r) {
    const float* a = &o.segments[12 * at];
    const float* b = &o.segments[12 * (at + o.lengths[r] - 1)];
    o.ends.push_back({a[0], a[4], b[1], b[5]});
    at += o.lengths[r];
  }
  return o;
}

// Largest distance in v of the segments' cubics from the value v, and in u
// from the straight line u = a + b s, over all segments.
double csMaxOff(const CsOut& o, int coord, double value) {
  double worst = 0;
  for (int s = 0; s < o.segs; ++s) {
    const float* r = &o.segments[12 * s + 4 * coord];
    for (int q = 0; q <= 8; ++q) {
      const double t = q / 8.0, t2 = t * t, t3 = t2 * t;
      const double x =
          (2 * t3 - 3 * t2 + 1) * r[0] + (-2 * t3 + 3 * t2) * r[1] + (t3 - 2 * t2 + t) * r[2] + (t3 - t2) * r[3];
      worst = std::max(worst, std::fabs(x - value));
    }
  }
  return worst;
}

}  // namespace

TEST(ChainSegments, LineAcrossATrimmedPlane) {
  // Plane z = 0 over [0, 4]^2 kept on [0.4, 3.6]^2 less the hole [1.6, 2.4]^2.
  std::vector<int32_t> face = ixtest::floorFace();
  struct Case {
    const char* name;
    double y;
    int runs;
    std::vector<float> uEnds;  // start and end u of each run
  };
  const Case cases[] = {
      {"beside the hole", 1.0, 1, {0.1f, 0.9f}},
      {"through the hole", 2.0, 2, {0.1f, 0.4f, 0.6f, 0.9f}},
  };
  for (const Case& c : cases) {
    std::vector<float> pts;
    for (int i = 0; i <= 40; ++i) pts.insert(pts.end(), {static_cast<float>(0.1 + 3.8 * i / 40.0), float(c.y), 0.0f});
    const CsOut o = csChain(pts, face, 0, 0);
    ASSERT_EQ(o.runs, c.runs) << c.name;
    for (int r = 0; r < o.runs; ++r) {
      EXPECT_NEAR(o.ends[r][0], c.uEnds[2 * r], 2e-3) << c.name << " run " << r;
      EXPECT_NEAR(o.ends[r][2], c.uEnds[2 * r + 1], 2e-3) << c.name << " run " << r;
    }
    EXPECT_LT(csMaxOff(o, 1, c.y / 4), 1e-4) << c.name;
  }
}

TEST(ChainSegments, CoincidentPointsAreDropped) {
  std::vector<int32_t> face = ixtest::floorFace();
  std::vector<float> pts;
  for (int i = 0; i <= 10; ++i) {
    const float x = static_cast<float>(0.6 + 0.2 * i);
    pts.insert(pts.end(), {x, 0.8f, 0.0f});
    if (i % 3 == 0) pts.insert(pts.end(), {x, 0.8f, 0.0f});
  }
  const CsOut o = csChain(pts, face, 0, 0);
  EXPECT_EQ(o.n, 11);
  ASSERT_EQ(o.runs, 1);
  EXPECT_NEAR(o.ends[0][0], 0.15, 1e-4);
  EXPECT_NEAR(o.ends[0][2], 0.65, 1e-4);
}

TEST(ChainSegments, SeamOfACylinder) {
  // Cylinder of radius 1 about z, angle u in [0, 2 pi], height v in [0, 2].
  std::vector<int32_t> cyl = ixtest::surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 2, {1.0});
  cyl[22] = 1;
  {
    // A helix from angle pi to 3 pi (crossing the seam at 2 pi), z = 0.5 + 0.25 a / pi.
    std::vector<float> pts;
    for (int i = 0; i <= 30; ++i) {
      const double a = M_PI + 2 * M_PI * i / 30.5;
      pts.insert(pts.end(), {float(std::cos(a)), float(std::sin(a)), float(0.25 + 0.25 * a / M_PI)});
    }
    const CsOut o = csChain(pts, cyl, 1, 0);
    ASSERT_EQ(o.runs, 2);
    EXPECT_NEAR(o.ends[0][0], 0.5, 1e-3);
    EXPECT_NEAR(o.ends[0][2], 1.0, 1e-6);
    EXPECT_NEAR(o.ends[1][0], 0.0, 1e-6);
    EXPECT_NEAR(o.ends[0][3], o.ends[1][1], 1e-3);
    // At the seam a = 2 pi: z = 0.75, v = 0.375.
    EXPECT_NEAR(o.ends[0][3], 0.375, 2e-3);
  }
  {
    // Points along the seam line: one run with u on the seam throughout.
    std::vector<float> pts;
    for (int i = 0; i <= 10; ++i) pts.insert(pts.end(), {1.0f, 0.0f, float(0.2 + 0.16 * i)});
    const CsOut o = csChain(pts, cyl, 1, 0);
    ASSERT_EQ(o.runs, 1);
    const double u = o.ends[0][0];
    EXPECT_TRUE(u == 0.0 || u == 1.0) << u;
    EXPECT_LT(csMaxOff(o, 0, u), 1e-6);
    EXPECT_NEAR(o.ends[0][1], 0.1, 1e-4);
    EXPECT_NEAR(o.ends[0][3], 0.9, 1e-4);
  }
  EXPECT_EQ(SgmTraceState().closedU, 1);
}
