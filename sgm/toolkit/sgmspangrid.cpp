/*
 * Samples the cubic boundary segments stored in a surface blob and appends them to one output
 * array, as parameter pairs or as points. sgSpanGrid does all the work; the four entries choose
 * the kind of output and whether one loop or all are taken. It locates the trimming record, walks
 * the loops in storage order, samples each segment into work and copies the rows to out in running
 * order. A composite surface has two header words zeroed during the call, so its blob must be
 * writable and not used elsewhere meanwhile.
 */
#include "sgm/toolkit/sgmspangrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/polyreduce.h"
#include "sgm/sgmblob.h"
#include "sgm/toolkit/sgmisoline.h"

namespace {

// Cubic Hermite value at t in [0, 1]; h holds the start value, end value, start derivative and end
// derivative. At t = 0.5 this is 0.5 h[0] + 0.5 h[1] + 0.125 h[2] - 0.125 h[3].
float sgHermite(const float* h, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * h[0] + (-2 * t3 + 3 * t2) * h[1] + (t3 - 2 * t2 + t) * h[2] + (t3 - t2) * h[3];
}

// A parameter brought back into [0, 1]: across the seam when closed, else
// held there unless the surface may be evaluated outside.
float sgWrap(float x, bool closed, bool ext) {
  // One period at most is added or removed: -0.25 becomes 0.75, but 2.5 becomes 1.5. Exactly 0 and
  // 1 stay as they are, so both sides of a seam remain distinct.
  if (x < 0.0f) return closed ? x + 1.0f : (ext ? x : 0.0f);
  if (x > 1.0f) return closed ? x - 1.0f : (ext ? x : 1.0f);
  return x;
}

void sgSpanGrid(bool points, int32_t* surface, float tol, int windowFlag, int only, int room, float* work, float* out,
                int* count, int* loopsOut, int* loopStarts) {
  *count = 0;
  const bool composite = surface[GEOM_BLOB_FORM] == SGM_SURFACE_FORM_COMPOSITE_TRIM;
  const int32_t saved3 = surface[3], saved4 = surface[4];
  const bool swap = surface[GEOM_BLOB_FORM] == SGM_SURFACE_FORM_TRIMMED && surface[4] == 1;
  int offset = 0;
  const int32_t* o = surface;
  // This return must come before the header words are zeroed below; from there on the loops leave
  // by break so that the restore at the end is reached.
  if (SgmBlobGetParentOffset(surface, &offset, &o) != 0 || offset < 2) return;
  if (!o) o = surface;
  if (composite) surface[3] = 0, surface[4] = 0;
  // F - 1 holds the loop count, F the distance to the parent surface counted from 1, and F + 1 to
  // F + 4 the window as umin, umax, vmin, vmax. The loops follow from F + 5, each a segment count
  // and then 12 words per segment.
  const int F = offset;
  const int loops = o[F - 1];
  if (loopsOut) *loopsOut = loops;
  const int32_t* parent = o + F + o[F] - 2;
  const int32_t* sampled = composite ? surface : parent;
  const int cu = parent[22] == 1, cv = parent[23] == 1, ext = parent[24] == 1;
  const float umin = GeomBlobReal(o, F + 1), vmin = GeomBlobReal(o, F + 3);
  const float du = GeomBlobReal(o, F + 2) - umin, dv = GeomBlobReal(o, F + 4) - vmin;
  long long w = F + 5;
  const long long end = o[GEOM_BLOB_LENGTH];
  for (int loop = 1; loop <= loops; ++loop) {
    if (w >= end) break;
    const int m = o[w++];
    if (m < 0 || w + 12LL * m > end) break;
    // Row numbers count from 1; a loop without segments gets the same start as the loop after it.
    if (loopStarts) loopStarts[loop - 1] = *count + 1;
    const bool wanted = only == 0 || only == loop;
    for (int k = 0; k < m && wanted; ++k) {
      float g[12];
      GeomBlobGetReals(o, static_cast<int>(w + 12LL * k), g, 12);
      const float U1 = g[0], U2 = g[1], U1d = g[2], U2d = g[3], V1 = g[4], V2 = g[5], V1d = g[6], V2d = g[7];
      // Iso-line test: the end values must agree within 0.001 and the other parameter's derivative
      // must be over 1000 times larger at both ends. The comparison is strict, so a segment with a
      // zero end derivative in both parameters goes to the general sampler.
      const bool isoU = std::fabs(U1 - U2) <= 0.001f && std::fabs(V1d) > 1000 * std::fabs(U1d) &&
                        std::fabs(V2d) > 1000 * std::fabs(U2d);
      const bool isoV = !isoU && std::fabs(U1 - U2) > 0.001f && std::fabs(V1 - V2) <= 0.001f &&
                        std::fabs(U1d) > 1000 * std::fabs(V1d) && std::fabs(U2d) > 1000 * std::fabs(V2d);
      const int left = room - *count;
      if (left <= 0) break;
      int n = 0;
      bool reversed = false;
      float fixed = 0.0f;
      if (isoU || isoV) {
        const int dir = isoU ? 1 : 2;
        const bool closedFixed = isoU ? cu : cv, closedRun = isoU ? cv : cu;
        fixed = isoU ? 0.5f * (U1 + U2) : 0.5f * (V1 + V2);
        fixed = sgWrap(fixed, closedFixed, ext);
        const float r1 = isoU ? V1 : U1, r2 = isoU ? V2 : U2;
        // The iso-line samplers get an ascending interval; the original direction is kept in
        // reversed and put back when the rows are copied.
        float a = std::min(r1, r2), b = std::max(r1, r2);
        reversed = r2 < r1;
        // On a closed surface the run is cut where it crosses the seam: -0.2 to 0.3 becomes 0.8 to
        // 1 and 0 to 0.3, and 0.7 to 1.2 becomes 0.7 to 1 and 0 to 0.2.
        std::vector<std::pair<float, float>> parts;
        if (!closedRun) {
          if (!ext) a = std::clamp(a, 0.0f, 1.0f), b = std::clamp(b, 0.0f, 1.0f);
          parts.push_back({a, b});
        } else if (a < 0 && b <= 0) {
          parts.push_back({a + 1, b + 1});
        } else if (a < 0 && b > 0) {
          parts.push_back({a + 1, 1}), parts.push_back({0, b});
        } else if (a >= 0 && a < 1 && b > 1) {
          parts.push_back({a, 1}), parts.push_back({0, b - 1});
        } else if (a >= 1) {
          parts.push_back({a - 1, b - 1});
        } else {
          parts.push_back({a, b});
        }
        // Each part is offered the whole remaining room and is written behind the one before,
        // which is why work must hold twice the room. The total is cut back to the room
        // afterwards.
        for (const auto& part : parts) {
          int c = 0;
          const int r = left;
          if (points)
            POINT_DBL_FORWARD(&dir, &fixed, &part.first, &part.second, &tol, sampled, &r, work + 3 * n, &c);
          else
            SURFACE_GRID_EVAL_E3(&dir, &fixed, &part.first, &part.second, &tol, sampled, &r, work + n, &c);
          n += c;
        }
      } else {
        const float t0 = 0.0f, t1 = 1.0f;
        const float* seg = g;
        if (points) {
          GEOM_SPAN_SUBDIVIDE_E8(&t0, &t1, &tol, seg, sampled, &cu, &cv, &ext, &left, work, &n);
          if (n > 2) POLYLINE_REDUCE(&n, work, work + 3 * n, &tol);
        } else {
          // Here work receives values of the segment's own parameter t, which sgHermite turns into
          // u and v in the copy loop.
          GEOM_SPAN_SUBDIVIDE_E7(&t0, &t1, &tol, seg, sampled, &cu, &cv, &ext, &left, work, &n);
        }
      }
      n = std::min(n, left);
      for (int j = (k == 0 ? 0 : 1); j < n; ++j) {
        // With reversed set, j = 0 is the last sample, so skipping it still drops the joint with
        // the previous segment: for n = 4 the rows taken are 2, 1, 0.
        const int src = reversed ? n - 1 - j : j;
        if (*count >= room) break;
        if (points) {
          std::copy(work + 3 * src, work + 3 * src + 3, out + 3 * *count);
          ++*count;
          continue;
        }
        float u, v;
        if (isoU || isoV) {
          const float run = work[src];
          u = isoU ? fixed : run, v = isoU ? run : fixed;
        } else {
          u = sgHermite(g, work[src]), v = sgHermite(g + 4, work[src]);
        }
        u = sgWrap(u, cu, ext), v = sgWrap(v, cv, ext);
        // A window may run over the seam, so a value below its start is moved up one period first.
        // With umin 0.8 and umax 1.3, u = 0.1 becomes 1.1 and then 0.3 / 0.5 = 0.6. This must
        // precede the exchange below, because the window is stored in unexchanged order.
        if (windowFlag == 1) {
          if (u < umin) u += 1.0f;
          if (v < vmin) v += 1.0f;
          u = (u - umin) / du, v = (v - vmin) / dv;
        }
        const float a = swap ? v : u, b = swap ? u : v;
        if (*count > 0) {
          // Pairs closer than 1e-5 to the last delivered one are dropped, measured in the
          // delivered units, so in window fractions when windowFlag is 1. Points are not filtered
          // this way.
          const float* last = out + 2 * (*count - 1);
          if (std::hypot(a - last[0], b - last[1]) <= 1e-5f) continue;
        }
        out[2 * *count] = a, out[2 * *count + 1] = b;
        ++*count;
      }
    }
    // Loops that are not wanted are stepped over as well, since a loop's position is known just
    // from the counts before it.
    w += 12LL * m;
    if (only != 0 && loop == only) break;
  }
  if (composite) surface[3] = saved3, surface[4] = saved4;
}

}  // namespace

void SPAN_GRID_BUILD_E1(int32_t* surface, const float* tol, const int* windowFlag, const int* room, float* work,
                        float* uv, int* count, int* loops, int* loopStarts) {
  sgSpanGrid(false, surface, *tol, *windowFlag, 0, *room, work, uv, count, loops, loopStarts);
}
void SPAN_GRID_BUILD_E2(int32_t* surface, const float* tol, const int* windowFlag, const int* room, float* work,
                        float* points, int* count, int* loops, int* loopStarts) {
  sgSpanGrid(true, surface, *tol, *windowFlag, 0, *room, work, points, count, loops, loopStarts);
}
void SPAN_GRID_BUILD_E3(int32_t* surface, const float* tol, const int* windowFlag, const int* loop, const int* room,
                        float* work, float* uv, int* count) {
  *count = 0;
  // sgSpanGrid takes loop 0 as all loops, so numbers below 1 have to be stopped here.
  if (*loop < 1) return;
  sgSpanGrid(false, surface, *tol, *windowFlag, *loop, *room, work, uv, count, nullptr, nullptr);
}
void SPAN_GRID_BUILD_E4(int32_t* surface, const float* tol, const int* windowFlag, const int* loop, const int* room,
                        float* work, float* points, int* count) {
  *count = 0;
  if (*loop < 1) return;
  sgSpanGrid(true, surface, *tol, *windowFlag, *loop, *room, work, points, count, nullptr, nullptr);
}
