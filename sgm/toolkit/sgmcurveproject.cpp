/*
 * Samples a space curve, moves the samples into a surface's (u, v) square and fits a joined chain
 * of cubic segments through them. Both entry points derive tolerances, fill one PrjSamples and
 * hand it to prjProjectAndFit, which rewrites the same rows as parameter points, then cuts, fits
 * and joins them. One entry point samples span by span between break points, the other over the
 * whole range with its ends pinned to given points. The segment count is zeroed at entry and set
 * only after the last piece, so an early return leaves it 0.
 */
#include "sgm/toolkit/sgmcurveproject.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/build/uvproject.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/paramcondition.h"
#include "geom/math/pwcfit.h"
#include "geom/math/seamcut.h"
#include "geom/math/uvchain.h"
#include "geom/math/uvpwc.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmarclength.h"
#include "sgm/toolkit/sgmbreakpoints.h"
#include "sgm/toolkit/sgmtkreport.h"

namespace {

constexpr int kPrjMax = SGM_PROJECT_MAX_SAMPLES;
constexpr int kPrjSpanRoom = kPrjMax + 1;
// Room for the samples the seam and pole repairs insert.
constexpr int kPrjRoom = kPrjMax + 40;
constexpr int kPrjMaxSegments = kPrjRoom;

// Parallel rows: sample i has its point at pts[3 i], its derivative at ders[3 i] and its flag at
// flags[i], so a step that drops or inserts rows must keep all three in line. The points are in
// space until the projection overwrites them with parameter values.
struct PrjSamples {
  std::vector<float> pts, ders;
  std::vector<int> flags;
  int n = 0;
  PrjSamples() : pts(3 * kPrjRoom, 0.0f), ders(3 * kPrjRoom, 0.0f), flags(kPrjRoom, 0) {}
};

// Point and first derivative at t; the evaluator's status.
int prjEvalAt(const int32_t* curve, float t, float* p, float* d) {
  float r[48] = {};
  int st = 0;
  const int one = 1;
  SGM_CURVE_EVALUATE(curve, &t, &one, r, &st);
  std::copy(r, r + 3, p);
  std::copy(r + 3, r + 6, d);
  return st;
}

// m samples at equal steps, the last exactly at 1 when `lastExact`; false
// when an evaluation fails and `check` is set.
bool prjEqualSteps(const int32_t* curve, int m, bool lastExact, bool check, PrjSamples& s) {
  for (int i = 0; i < m; ++i) {
    // m must be at least 2, since m - 1 divides; 11 samples give steps of 0.1.
    float t = static_cast<float>(i) / static_cast<float>(m - 1);
    if (lastExact && i == m - 1) t = 1.0f;
    if (prjEvalAt(curve, t, &s.pts[3 * i], &s.ders[3 * i]) == 1 && check) return false;
  }
  s.n = m;
  return true;
}

// Stages 2 and 3: projection, seams and poles, the fit and the joining.
void prjProjectAndFit(int32_t* surface, int cu, int cv, int d, const int* poleFlags, float e2, bool endsGiven,
                      PrjSamples& s, int* segmentCount, float* segments) {
  const UvEdgeRecord edges{d, poleFlags[0], poleFlags[1]};
  int& n = s.n;
  if (n < 1) return;
  if (UvSamplesProject(surface, 0, edges, n, s.pts.data(), s.ders.data(), s.flags.data()) != 0) return;
  // Compact: rows equal to the previous kept row go with their tangents.
  {
    int kept = 1;
    for (int i = 1; i < n; ++i) {
      const float* a = &s.pts[3 * (kept - 1)];
      const float* b = &s.pts[3 * i];
      if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
      std::copy(b, b + 3, &s.pts[3 * kept]);
      std::copy(&s.ders[3 * i], &s.ders[3 * i] + 3, &s.ders[3 * kept]);
      s.flags[kept] = s.flags[i];
      ++kept;
    }
    n = kept;
  }
  if (endsGiven) s.flags[0] = s.flags[n - 1] = 0;
  // Each piece takes two entries, its first and last row, counted from 1 and both included; an
  // uncut list of 50 rows is the pair 1, 50.
  std::vector<int> table(4 * UV_SEAM_MAX_PIECES + 4, 0);
  int pieces = 0;
  std::vector<float> tangents(3 * kPrjRoom, 0.0f), work(SplineTangentsWorkWords(kPrjRoom));
  bool cut = false;
  if (d != 0 && n > 2) {
    const float snapTol = 0.001f;
    const int capacity = kPrjRoom;
    SGM_SNAP_CLOSED_PARAMS(&n, &d, poleFlags, &cu, &cv, s.pts.data(), &snapTol, &pieces, table.data(), &capacity);
    if (pieces >= 1 && table[2 * (pieces - 1) + 1] == 0) return;
    cut = pieces >= 2;
  }
  if (!cut) {
    SPLINE_TANGENTS(s.pts.data(), s.ders.data(), tangents.data(), s.flags.data(), &n, work.data());
    const int before = n;
    if (UvSamplesCutAtSeams(cu, cv, &n, s.pts.data(), tangents.data(), e2, table.data(), &pieces) != 0) return;
    // After a changed count the old flags no longer match the rows, so they are all set alike,
    // here to 1 and after the boundary snap to 0.
    if (n != before) std::fill(s.flags.begin(), s.flags.begin() + n, 1);
    std::copy(tangents.begin(), tangents.begin() + 3 * n, s.ders.begin());
    if (d != 0 && pieces <= 1 && n > 2) {
      const int was = n;
      SGM_SNAP_BOUNDARY_PARAMS(&d, poleFlags, &n, s.pts.data(), s.ders.data(), &pieces, table.data());
      if (n != was) std::fill(s.flags.begin(), s.flags.begin() + n, 0);
    }
  }
  if (n <= 0) return;
  if (pieces <= 1) pieces = 1, table[0] = 1, table[1] = n;
  const int noClamp = surface[GEOM_SURFACE_NO_CLAMP] == 1 ? 1 : 0;
  std::vector<int> indices(kPrjRoom + 2);
  std::vector<float> scratch(static_cast<std::size_t>(UV_SEGMENT_WORDS) * kPrjMaxSegments);
  bool reverseAll = false;
  float prevEnd[2] = {0, 0}, firstStart[2] = {0, 0};
  int total = 0;
  const auto sq = [](const float* x, const float* y) {
    return (x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]);
  };
  for (int k = 1; k <= pieces; ++k) {
    const int a = table[2 * (k - 1)], b = table[2 * (k - 1) + 1];
    const int m = b - a + 1;
    if (a < 1 || b > n || m < 1) return;
    float* P = &s.pts[3 * (a - 1)];
    float* T = &tangents[3 * (a - 1)];
    // Separate pieces get tangents from their own rows, so that none is estimated across a cut; a
    // single piece already has its tangents in ders.
    if (pieces > 1 || cut)
      SPLINE_TANGENTS(P, &s.ders[3 * (a - 1)], T, &s.flags[a - 1], &m, work.data());
    else
      std::copy(&s.ders[3 * (a - 1)], &s.ders[3 * (a - 1)] + 3 * m, T);
    int g = 0;
    if (total + m > kPrjMaxSegments) return;
    float* out = segments + UV_SEGMENT_WORDS * total;
    PWC_BUILD_FROM_POINTS(&m, P, T, &e2, &cu, &cv, &noClamp, indices.data(), &g, out);
    if (g <= 0) continue;
    const float start[2] = {out[0], out[4]};
    const float* lastSeg = out + UV_SEGMENT_WORDS * (g - 1);
    const float end[2] = {lastSeg[1], lastSeg[5]};
    if (total == 0) firstStart[0] = start[0], firstStart[1] = start[1];
    if (cu + cv > 0 && total > 0) {
      const float d1 = sq(prevEnd, start), d2 = sq(prevEnd, end);
      bool reverse = false;
      // The distances are squared. A value near 1 is a jump over a seam, say from u = 1 to u = 0,
      // and the piece end across it is the one that joins: with d1 = 1 and d2 = 0.36 the piece
      // stays as it is, with the two exchanged it is turned.
      if (std::max(d1, d2) > 0.9999f) {
        reverse = d2 > d1 && d1 < 0.9999f;
      } else if (k == 2) {
        // The second piece may touch the start of the first, within 0.01 since 1e-4 is a square.
        // With a first piece A to B and a second C to A, the chain is turned to B to A, the piece
        // to A to C, and the reversal after the loop gives C to A to B.
        const float g1 = sq(firstStart, start), g2 = sq(firstStart, end);
        if (g1 <= 1e-4f || g2 <= 1e-4f) {
          PWC_CURVE_REVERSE(segments, scratch.data(), &total);
          std::copy(scratch.begin(), scratch.begin() + UV_SEGMENT_WORDS * total, segments);
          reverseAll = true;
          reverse = g2 <= 1e-4f;
        } else {
          reverse = d2 < d1;
        }
      } else {
        reverse = d2 < d1;
      }
      if (reverse) {
        PWC_CURVE_REVERSE(out, scratch.data(), &g);
        std::copy(scratch.begin(), scratch.begin() + UV_SEGMENT_WORDS * g, out);
      }
    }
    // Read again here because a reversal changes the end that was copied above.
    const float* tail = out + UV_SEGMENT_WORDS * (g - 1);
    prevEnd[0] = tail[1], prevEnd[1] = tail[5];
    total += g;
  }
  if (reverseAll && total > 0) {
    PWC_CURVE_REVERSE(segments, scratch.data(), &total);
    std::copy(scratch.begin(), scratch.begin() + UV_SEGMENT_WORDS * total, segments);
  }
  *segmentCount = total;
}

struct PrjTolerances {
  float tol, e1, e2, e3;
};
// e1 steers the sampling and shrinks for curves shorter than 1, e2 is the fitting tolerance
// divided down by the surface area, and e3 serves the break points. With tol = 0.001, L = 0.5 and
// A = 4 they are 0.0005, 0.000025 and 0.05.
PrjTolerances prjTolerances(int32_t* curve, const int32_t* surface, float tol) {
  const float L = SgmCurveLengthFromBlob(curve);
  PrjTolerances t;
  t.tol = tol;
  t.e1 = std::max(std::min(tol, tol * L), 1e-5f);
  float A = static_cast<float>(SgmBlobSurfaceArea(surface));
  // The negated test also turns a NaN area into 1.
  if (!(A >= 1.0f)) A = 1.0f;
  t.e2 = std::max(0.1f * tol / A, 1e-6f);
  t.e3 = 100.0f * t.e1;
  return t;
}

}  // namespace

void CURVE_PROJECT_ONTO_SURFACE(int32_t* curve, int32_t* surface, const int* closedU, const int* closedV,
                                const int* poleDirection, const int* poleFlags, float*, int* segmentCount,
                                float* segments) {
  *segmentCount = 0;
  const PrjTolerances t = prjTolerances(curve, surface, SgmToolkitGeoTol());
  std::vector<float> breaks = {0.0f, 1.0f};
  if (curve[GEOM_BLOB_FORM] == SGM_CURVE_FORM_POLYLINE) {
    breaks.assign(static_cast<std::size_t>(curve[GEOM_BLOB_LENGTH]) + 2 * kPrjMax, 0.0f);
    const int room = static_cast<int>(breaks.size());
    int nb = 0;
    CURVE_BREAK_POINTS(curve, &t.e3, &room, &nb, breaks.data());
    if (nb > kPrjMax) return;
    breaks.resize(static_cast<std::size_t>(nb));
  }
  PrjSamples s;
  std::vector<float> spanPts(3 * kPrjSpanRoom), spanDers(3 * kPrjSpanRoom);
  // A list of no or one break runs no pass; the samples then come from the equal steps below.
  for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
    int c = 0;
    const int room = kPrjSpanRoom;
    GEOM_SPAN_SUBDIVIDE_E2(&breaks[k], &breaks[k + 1], &t.e1, curve, &room, spanPts.data(), spanDers.data(), &c);
    if (c > kPrjMax) {
      // Equal steps cover the whole curve, so they can only take the place of an empty list; once
      // earlier spans have given samples, an overflowing span ends the projection.
      if (s.n > 0) return;
      // The whole curve at 400 equal steps.
      if (!prjEqualSteps(curve, kPrjMax, false, true, s)) return;
      break;
    }
    if (s.n + c > kPrjMax) return;
    std::copy(spanPts.begin(), spanPts.begin() + 3 * c, s.pts.begin() + 3 * s.n);
    std::copy(spanDers.begin(), spanDers.begin() + 3 * c, s.ders.begin() + 3 * s.n);
    s.n += c;
  }
  PWC_COMPACT_POINT_LISTS(s.pts.data(), s.ders.data(), &s.n);
  // A collapsed boundary asks for the full 400 samples. A list that is too short is replaced from
  // its first row, not topped up: 7 samples without a pole become 11 at steps of 0.1.
  const int minimum = *poleDirection != 0 ? kPrjMax : 11;
  if (s.n < minimum) prjEqualSteps(curve, minimum, true, false, s);
  prjProjectAndFit(surface, *closedU, *closedV, *poleDirection, poleFlags, t.e2, false, s, segmentCount, segments);
}

void CURVE_PROJECT_ONTO_SURFACE_B(int32_t* curve, int32_t* surface, const int* closedU, const int* closedV,
                                  const int* poleDirection, const int* poleFlags, const float* endPoints, float*,
                                  const float* tolerance, int* sampleCount, int* segmentCount, float* segments) {
  *segmentCount = 0;
  PrjTolerances t = prjTolerances(curve, surface, *tolerance);
  PrjSamples s;
  if (*sampleCount > 0) {
    if (*sampleCount < 2 || *sampleCount > kPrjMax) return;
    prjEqualSteps(curve, *sampleCount, true, false, s);
    // A sample count set by the caller goes with a fixed fitting tolerance in place of the one
    // scaled by area.
    t.e2 = 1e-5f;
  } else {
    const float t0 = 0.0f, t1 = 1.0f;
    const int room = kPrjSpanRoom;
    std::vector<float> pts(3 * kPrjSpanRoom), ders(3 * kPrjSpanRoom);
    int c = 0;
    GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &t.e1, curve, &room, pts.data(), ders.data(), &c);
    *sampleCount = c;
    if (c < 2 || c > kPrjMax) return;
    std::copy(pts.begin(), pts.begin() + 3 * c, s.pts.begin());
    std::copy(ders.begin(), ders.begin() + 3 * c, s.ders.begin());
    s.n = c;
  }
  const float* E0 = endPoints;
  const float* E1 = endPoints + 3;
  const auto dist = [](const float* a, const float* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  };
  const float dA = dist(&s.pts[0], E0), dB = dist(&s.pts[0], E1);
  float* first = &s.pts[0];
  float* last = &s.pts[3 * (s.n - 1)];
  // Only the curve's first sample is measured. When it is not nearer E0, the end points go onto
  // the rows in exchanged order, so the result keeps the curve's own direction; the derivatives
  // stay as sampled.
  if (dA < dB) {
    if (dA > t.tol) return;
    std::copy(E0, E0 + 3, first), std::copy(E1, E1 + 3, last);
  } else {
    if (!(dB <= t.tol)) return;
    std::copy(E0, E0 + 3, last), std::copy(E1, E1 + 3, first);
  }
  prjProjectAndFit(surface, *closedU, *closedV, *poleDirection, poleFlags, t.e2, true, s, segmentCount, segments);
}
