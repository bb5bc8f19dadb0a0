// Surfaces closed in one direction split by curves that go round them: a
// cylinder of radius 1 and height 2 cut by circles about its axis, given as
// composites whose pieces run in order, backwards, or jump across the seam,
// and as one arc that crosses it. The faces below and above the circle
// have the areas 2 pi z and 2 pi (2 - z); their sum is the whole within
// 1e-6 relative (by their loops) and their loops close. The chain reorder
// is checked on tables worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/compositecurve.h"
#include "geom/eval/numerics/trimloops.h"
#include "geom/math/blobheader.h"
#include "geom/math/uvchain.h"
#include "ixfixtures.h"
#include "ixsplit.h"
#include "sgm/intersect/surfacesplit.h"
#include "sgm/sgmsurface.h"

namespace {

class SeamSplit : public ixtest::NearestHookTest {};

// A composite of arcs about z at height z, one member per angle range.
std::vector<int32_t> arcs(double z, const std::vector<std::pair<double, double>>& ranges) {
  std::vector<int32_t> words;
  std::vector<int> offsets{1};
  for (const auto& r : ranges) {
    const std::vector<int32_t> a = geomtest::arcAboutZBlob(z, 1.0, r.first, r.second);
    words.insert(words.end(), a.begin(), a.end());
    offsets.push_back(offsets.back() + static_cast<int>(a.size()));
  }
  const int n = static_cast<int>(ranges.size()), flag = 0, origin = GEOM_ORIGIN_OWN;
  std::vector<int32_t> blob(GeomCompositeCurveWords(n, static_cast<int>(words.size())) + 4, 0);
  std::vector<float> breaks(n + 1);
  float total = 0;
  SGM_BUILD_COMPOSITE_CURVE(&n, offsets.data(), words.data(), &flag, nullptr, &origin, breaks.data(), &total,
                            blob.data());
  blob.resize(blob[1]);
  return blob;
}

std::vector<int32_t> cylinder() {
  std::vector<int32_t> c = ixtest::surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 2, {1.0});
  c[22] = 1;
  return c;
}

// The area of a face on the cylinder (4 pi per unit of parameter area) by
// its loops; every loop closes and runs counter-clockwise.
double faceArea(const int32_t* at, const char* what) {
  if (at[0] != 1002) return SgmBlobSurfaceArea(at);
  const ixtest::TrimLoops loops = ixtest::readTrimLoops(at);
  double sum = 0;
  for (size_t k = 0; k < loops.areas.size(); ++k) {
    EXPECT_GT(loops.areas[k], 0.0) << what;
    EXPECT_LT(loops.gaps[k], 1e-4) << what << " loop " << k;
    sum += loops.areas[k];
  }
  return 4 * M_PI * sum;
}

}  // namespace

TEST_F(SeamSplit, CirclesRoundACylinder) {
  const double twoPi = 2 * M_PI;
  struct Case {
    const char* what;
    std::vector<int32_t> curve;
    double z;
  };
  const Case cases[] = {
      {"pieces in order", arcs(0.7, {{0, 2.1}, {2.1, 4.2}, {4.2, twoPi}}), 0.7},
      {"pieces backwards", arcs(1.3, {{twoPi, 4.2}, {4.2, 2.1}, {2.1, 0}}), 1.3},
      {"pieces jumping across the seam", arcs(0.9, {{2.5, twoPi}, {0, 2.5}}), 0.9},
      {"backwards across the seam", arcs(1.1, {{2.5, 0}, {twoPi, 2.5}}), 1.1},
      {"one arc across the seam", geomtest::arcAboutZBlob(1.5, 1.0, 2.5, 2.5 + twoPi), 1.5},
  };
  const std::vector<int32_t> cyl = cylinder();
  const double whole = 4 * M_PI;
  for (const Case& c : cases) {
    std::vector<int32_t> out(SplitSurfaceOutWords(cyl.data()), 0);
    const float tol = 0.005f;
    int status = -1;
    SPLIT_SURFACE_BY_CURVE(cyl.data(), c.curve.data(), &tol, out.data(), &status);
    ASSERT_EQ(status, 0) << c.what;
    const double below = faceArea(out.data(), c.what), above = faceArea(out.data() + out[1], c.what);
    EXPECT_NEAR(below + above, whole, 1e-6 * whole) << c.what;
    EXPECT_NEAR(below, twoPi * c.z, 2e-3) << c.what;
    EXPECT_NEAR(above, twoPi * (2 - c.z), 2e-3) << c.what;
  }
}

namespace {

// A straight segment record from (u0, v0) to (u1, v1).
void seg(std::vector<float>& s, float u0, float v0, float u1, float v1) { ixtest::trimLine(s, u0, v0, u1, v1); }

}  // namespace

TEST(ClosedChainReorder, RunsPutInOrderFromSeamToSeam) {
  const int closedU = 1, closedV = 0;
  struct Case {
    const char* what;
    std::vector<float> segs;
    std::vector<int> runs;
    int status;
    float firstU, lastU;
    std::vector<int> runsOut;
  };
  std::vector<Case> cases;
  {
    // Runs 0.4..1 and 0..0.4: the jump is before the second run.
    std::vector<float> s;
    seg(s, 0.4f, 0.5f, 0.7f, 0.5f), seg(s, 0.7f, 0.5f, 1.0f, 0.5f), seg(s, 0.0f, 0.5f, 0.4f, 0.5f);
    cases.push_back({"rotated at the jump", s, {2, 1}, 0, 0.0f, 1.0f, {1, 2}});
  }
  {
    // From 1 down to 0 in two runs: turned round, run lengths reversed.
    std::vector<float> s;
    seg(s, 1.0f, 0.3f, 0.6f, 0.3f), seg(s, 0.6f, 0.3f, 0.2f, 0.3f), seg(s, 0.2f, 0.3f, 0.0f, 0.3f);
    cases.push_back({"turned round", s, {1, 2}, 0, 0.0f, 1.0f, {2, 1}});
  }
  {
    // Runs that do not meet.
    std::vector<float> s;
    seg(s, 0.0f, 0.5f, 0.4f, 0.5f), seg(s, 0.5f, 0.5f, 1.0f, 0.5f);
    cases.push_back({"gap between runs", s, {1, 1}, 1, 0, 0, {1, 1}});
  }
  {
    // A chain that never reaches the seam.
    std::vector<float> s;
    seg(s, 0.2f, 0.5f, 0.4f, 0.5f), seg(s, 0.4f, 0.5f, 0.6f, 0.5f);
    cases.push_back({"off the seam", s, {1, 1}, 1, 0, 0, {1, 1}});
  }
  for (Case& c : cases) {
    const int nseg = static_cast<int>(c.segs.size() / 12), nruns = static_cast<int>(c.runs.size());
    const std::vector<float> before = c.segs;
    int status = -1;
    CLOSED_CHAIN_REORDER(&nseg, &nruns, &closedU, &closedV, c.segs.data(), c.runs.data(), &status);
    EXPECT_EQ(status, c.status) << c.what;
    if (c.status != 0) {
      EXPECT_EQ(c.segs, before) << c.what;
      continue;
    }
    EXPECT_EQ(c.runs, c.runsOut) << c.what;
    EXPECT_FLOAT_EQ(c.segs[0], c.firstU) << c.what;
    EXPECT_FLOAT_EQ(c.segs[12 * (nseg - 1) + 1], c.lastU) << c.what;
    for (int i = 1; i < nseg; ++i) {
      EXPECT_FLOAT_EQ(c.segs[12 * i], c.segs[12 * (i - 1) + 1]) << c.what << " segment " << i;
      EXPECT_FLOAT_EQ(c.segs[12 * i + 4], c.segs[12 * (i - 1) + 5]) << c.what << " segment " << i;
    }
  }
}
