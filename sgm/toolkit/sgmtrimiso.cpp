/*
 * Samples a line of constant u or v on a trimmed surface only where it runs inside the trimming
 * loops. tiTrimIso maps the line into the parent's parameter range, intersects it with the cubic
 * segments of each loop, makes the number of crossings even, and pairs neighbours into intervals
 * that are sampled one after another into the caller's arrays. tiPasses, helped by tiDerivative,
 * decides whether a hit at a segment joint is a real crossing. The two exported entries differ
 * only in whether tangents are produced.
 */
#include "sgm/toolkit/sgmtrimiso.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/geocubicseg.h"
#include "geom/math/blobheader.h"
#include "geom/math/cubicroots.h"
#include "sgm/sgmblob.h"
#include "sgm/toolkit/sgmbreakpoints.h"
#include "sgm/toolkit/sgmisoline.h"

namespace {

// The 101st crossing within one loop drops that loop and ends the scan; loops gathered before it
// are kept.
constexpr int kTiLoopCrossings = 100;
// A loop that would push the total past this limit is left out, and so are the loops after it.
constexpr int kTiAllCrossings = 1008;

// Derivative of coordinate d (1: u, 2: v) of a segment at t.
float tiDerivative(const float* seg, float t, int d) {
  float out[6];
  const int one = 1;
  CURVE_PARAM_CLAMP_EVAL(seg, &t, &one, out);
  // The derivative follows the three position values, so d = 1 reads out[3] and d = 2 reads
  // out[4].
  return out[3 + d - 1];
}

// Whether the line passes through the joint from `before` into `after`
// (tangents of coordinate d at the joint: before's end, after's start).
bool tiPasses(const float* before, const float* after, int d, bool atStart) {
  // Words 2 and 3 of a segment are its u tangents at start and end, words 6 and 7 the same for v.
  const int a0 = d == 1 ? 2 : 6, a1 = d == 1 ? 3 : 7;
  const float mine = atStart ? after[a0] : before[a1];
  const float theirs = atStart ? before[a1] : after[a0];
  // Equal signs mean the loop carries on across the line; opposite signs mean it touches and turns
  // back. Tangents 0.5 and -0.3 give -0.15, so there is no crossing.
  double P = static_cast<double>(mine) * theirs;
  if (P <= -1e-6) return false;
  if (P > 1e-6) return true;
  // A product near 0 means a tangent vanishes at the joint. The derivative a tenth of the way into
  // that segment then stands in for it, and a product that is still near 0 counts as passing.
  if (std::fabs(mine) > 1e-6f) {
    P = mine * (atStart ? tiDerivative(before, 0.9f, d) : tiDerivative(after, 0.1f, d));
  } else {
    const float D = atStart ? tiDerivative(after, 0.1f, d) : tiDerivative(before, 0.9f, d);
    const float other = atStart ? before[a1] : after[a0];
    P = std::fabs(other) > 1e-6f ? D * other
                                 : D * (atStart ? tiDerivative(before, 0.9f, d) : tiDerivative(after, 0.1f, d));
  }
  return P > -1e-6;
}

// Early returns leave count and pieces at 0 and starts unwritten, so starts may be read only when
// pieces is above 0.
void tiTrimIso(bool tangentsWanted, const int32_t* surface, int dir, float value, float tol, int room, float* points,
               float* tangents, int* count, int* pieces, int* starts) {
  *count = 0;
  *pieces = 0;
  int offset = 0;
  const int32_t* o = surface;
  SgmBlobGetParentOffset(surface, &offset, &o);
  if (offset < 2) return;
  if (!o) o = surface;
  const int code = surface[GEOM_BLOB_DIRECTION];
  // These codes exchange u and v, and the switch below reverses the value where needed. With code
  // 3, dir 1 and value 0.2, d becomes 2 and p becomes 0.8: the parent's v is held at 0.8 of its
  // range.
  const bool swap = code == 1 || code == 3 || code == 5 || code == 6;
  const int d = swap ? 3 - dir : dir;
  float p = value;
  switch (code) {
    case 2:
    case 3:
      p = d == 1 ? value : 1 - value;
      break;
    case 4:
    case 5:
      p = 1 - value;
      break;
    case 6:
    case 7:
      p = d == 1 ? 1 - value : value;
      break;
    default:
      break;
  }
  // offset counts from 1, so the loop count is at o[F - 1]; the four range limits follow at F + 1
  // to F + 4 and the first loop at F + 5.
  const int F = offset;
  const int loops = o[F - 1];
  const float umin = GeomBlobReal(o, F + 1), umax = GeomBlobReal(o, F + 2);
  const float vmin = GeomBlobReal(o, F + 3), vmax = GeomBlobReal(o, F + 4);
  const float du = umax - umin, dv = vmax - vmin;
  // The widths are divisors further down, so an empty range has to stop here.
  if (du <= 1e-20f || dv <= 1e-20f || loops <= 0) return;
  const float c = d == 1 ? umin + p * du : vmin + p * dv;
  const float e = 1e-4f * std::min(du, dv);
  std::vector<float> all;
  long long w = F + 5;
  const long long end = o[GEOM_BLOB_LENGTH];
  bool stop = false;
  for (int loop = 0; loop < loops && !stop; ++loop) {
    if (w >= end) break;
    const int m = o[w++];
    // Each segment takes 12 words; the 64-bit product keeps a huge count from wrapping past the
    // check against the blob's length.
    if (m < 0 || w + 12LL * m > end) break;
    std::vector<float> seg(12 * static_cast<std::size_t>(m));
    GeomBlobGetReals(o, static_cast<int>(w), seg.data(), 12 * m);
    w += 12LL * m;
    std::vector<float> mine;
    bool abandon = false;
    for (int s = 0; s < m && !abandon; ++s) {
      const float* g = &seg[12 * s];
      const float lo = d == 1 ? g[8] : g[10], hi = d == 1 ? g[9] : g[11];
      const float a0 = d == 1 ? g[2] : g[6], a1 = d == 1 ? g[3] : g[7];
      if (c < lo - e || c > hi + e) continue;
      if ((c < lo && a0 > 0) || (c > hi && a1 > 0)) continue;
      int n = 0;
      float others[3], ts[3];
      PWC_SOLVE_FOR_COORDINATE(g, &d, &c, &n, others, ts, nullptr);
      // A negative count skips just this segment in the first loop, but discards every crossing of
      // a later loop.
      if (n < 0) {
        if (loop == 0) continue;
        abandon = true;
        break;
      }
      // The loop is closed, so neighbours wrap around: with 4 segments, segment 0 follows segment
      // 3.
      const float* prev = &seg[12 * ((s + m - 1) % m)];
      const float* next = &seg[12 * ((s + 1) % m)];
      for (int k = 0; k < n && k < 3; ++k) {
        bool crossing = true;
        if (ts[k] <= 1e-4f)
          crossing = tiPasses(prev, g, d, true);
        else if (std::fabs(1 - ts[k]) <= 1e-4f)
          crossing = tiPasses(g, next, d, false);
        if (!crossing) continue;
        if (static_cast<int>(mine.size()) >= kTiLoopCrossings) {
          stop = true;
          abandon = true;
          break;
        }
        mine.push_back(others[k]);
      }
    }
    if (abandon) continue;
    if (all.size() + mine.size() > kTiAllCrossings) break;
    all.insert(all.end(), mine.begin(), mine.end());
  }
  int N = static_cast<int>(all.size());
  if (N == 0) return;
  GEOM_SAMPLE_TOLERANCE(all.data(), &N);
  if (N < 2) return;
  // Pairing needs an even count, so two neighbours are merged into their midpoint: the first pair
  // within 10 e, else the closest pair. With e = 0.0001, the crossings 0.2, 0.5, 0.5004 become
  // 0.2, 0.5002.
  if (N % 2 == 1) {
    int best = -1;
    float gap = 10000.0f;
    for (int k = 0; k + 1 < N; ++k) {
      const float g = std::fabs(all[k + 1] - all[k]);
      if (g <= 10 * e) {
        best = k;
        break;
      }
      if (g <= gap) gap = g, best = k;
    }
    all[best] = 0.5f * (all[best] + all[best + 1]);
    all.erase(all.begin() + best + 1);
    --N;
  }
  // Crossings and the held coordinate go back to fractions of the range: on a range from 2 to 6, a
  // crossing at 3 becomes 0.25.
  const float loO = d == 1 ? vmin : umin, wO = d == 1 ? dv : du;
  const float loD = d == 1 ? umin : vmin, wD = d == 1 ? du : dv;
  const float fixed = (c - loD) / wD;
  // Shared by all intervals: once loosened for one, it stays loosened for those that follow.
  float t = tol;
  *pieces = N / 2;
  starts[0] = 1;
  // Crossings 0, 0.4, 0.6, 1 of an outer loop and a hole give the intervals 0 to 0.4 and 0.6 to 1,
  // leaving out the hole.
  for (int i = 0; i < *pieces; ++i) {
    const float s0 = (all[2 * i] - loO) / wO, s1 = (all[2 * i + 1] - loO) / wO;
    const int left = room - *count;
    int n = 0;
    while (true) {
      if (left < 2) {
        n = 0;
        break;
      }
      if (tangentsWanted)
        SURFACE_GRID_EVAL_E2(&dir, &fixed, &s0, &s1, &t, surface, &left, points + 3 * *count, tangents + 3 * *count,
                             &n);
      else
        POINT_DBL_FORWARD(&dir, &fixed, &s0, &s1, &t, surface, &left, points + 3 * *count, &n);
      // A completely filled remainder is taken as too little room, so the interval is sampled
      // again, over the same rows, with five times the tolerance: 0.01, 0.05, 0.25 and so on,
      // until it fits or passes 1e6.
      if (n != left || t > 1e6f) break;
      t *= 5.0f;
    }
    *count += n;
    // Rows count from 1: intervals of 5 and 7 points give starts 1, 6, 13.
    starts[i + 1] = starts[i] + n;
  }
}

}  // namespace

void TRIM_ISOLINE_SAMPLE_E1(const int32_t* surface, const int* dir, const float* value, const float* tol,
                            const int* room, float* points, int* count, int* pieces, int* starts) {
  tiTrimIso(false, surface, *dir, *value, *tol, *room, points, nullptr, count, pieces, starts);
}

void TRIM_ISOLINE_SAMPLE_E2(const int32_t* surface, const int* dir, const float* value, const float* tol,
                            const int* room, float* points, float* tangents, int* count, int* pieces, int* starts) {
  tiTrimIso(true, surface, *dir, *value, *tol, *room, points, tangents, count, pieces, starts);
}
