// Helpers of the split tests: the builders' nearest-point hook (the surface
// services' trimming-aware search, set for a test and cleared after it), and
// the loops of a trimmed surface with their areas and gaps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/numerics/trimloops.h"
#include "geom/math/uvchain.h"
#include "sgm/sgmsurface.h"
#include "tests/geom/trimarea.h"

namespace ixtest {

// The loops of a trimmed-surface blob: segments of 12 words, loop k starting
// at segment first[k]; its signed area in the unit parameter square and the
// largest gap between a segment's end and the next one's start.
struct TrimLoops {
  std::vector<int> segCounts, first;
  std::vector<float> segs;
  std::vector<double> areas, gaps;
};

inline TrimLoops readTrimLoops(const int32_t* blob) {
  TrimLoops l;
  const int h = blob[5];
  int nl = blob[h - 1];
  l.segCounts.assign(static_cast<size_t>(nl), 0);
  std::vector<int> mem(static_cast<size_t>(nl)), matrix(200 * static_cast<size_t>(nl));
  l.segs.assign(2 * static_cast<size_t>(blob[1]), 0.0f);
  float box[4], placement[12];
  int word2 = 0, tr = 0, base = 0;
  TS_LOOP_TABLES_READ_200(blob, &nl, l.segCounts.data(), mem.data(), matrix.data(), l.segs.data(), &box[0], &box[1],
                          &box[2], &box[3], &word2, &tr, placement, &base);
  int first = 0;
  for (int k = 0; k < nl; ++k) {
    const int n = l.segCounts[static_cast<size_t>(k)];
    l.first.push_back(first);
    l.areas.push_back(UvLoopSignedArea(n, l.segs.data() + 12 * first));
    double gap = 0;
    for (int s = 0; s < n; ++s) {
      const float* r = &l.segs[12 * static_cast<size_t>(first + s)];
      const float* q = &l.segs[12 * static_cast<size_t>(first + (s + 1) % n)];
      gap = std::max(gap, static_cast<double>(std::hypot(r[1] - q[0], r[5] - q[4])));
    }
    l.gaps.push_back(gap);
    first += n;
  }
  return l;
}

inline void setNearestPointHook() {
  GeomBuildHooks hooks;
  hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex h, float* u, float* v, float* r) {
    SGM_MDPTSFX(p, b, &h, u, v, r);
  };
  GeomBuildSetHooks(hooks);
}
inline void clearBuildHooks() { GeomBuildSetHooks(GeomBuildHooks{}); }

// The area of a piece of a split: a trimmed piece over its loops, any
// other over its own square.
inline double ownArea(const int32_t* piece) {
  return piece[0] == SGM_SURFACE_FORM_TRIMMED ? trimarea::GreenArea(piece).trimmed()
                                              : trimarea::GreenArea(piece).whole();
}

class NearestHookTest : public ::testing::Test {
 protected:
  void SetUp() override { setNearestPointHook(); }
  void TearDown() override { clearBuildHooks(); }
};

}  // namespace ixtest
