/*
 * Turns loops of boundary curves into a surface trimmed by them. Curves become Hermite segments in
 * the unit parameter square, either by sampling and fitting them or by projecting them onto the
 * surface. The segments are kept loop after loop in one array, with a table of segment counts per
 * edge beside it, and each loop must chain head to tail. The outer loop comes first: it gives the
 * parameter box of the result and, where the base is only a plane frame, the size of the plane
 * that later loops are scaled to. One loop of four edges is tried as a four-sided surface before
 * the general trimmed build.
 */
#include "geom/build/boundarysurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/framed.h"
#include "geom/build/loopchain.h"
#include "geom/build/mappedsurface.h"
#include "geom/build/spansample.h"
#include "geom/build/surfclosure.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/pwcfit.h"
#include "geom/math/uvboxchain.h"
#include "geom/math/uvchain.h"
#include "geom/math/uvpwc.h"

namespace {

constexpr int kSegmentForm = 114;
constexpr int kPatchGrid = 1020;
constexpr int kMaxSamples = 1000;

// First derivative of member i (1-based) of a form-114 body at its start
// (atEnd false, s = 0) or its end (s = 1), in the member's own parameter.
bool memberDerivative(const int32_t* body, int i, bool atEnd, double* d) {
  // Member i is described by a pair of words: the position of its coefficients, counted from 1 in
  // doubles from the start of the body, and their number k per coordinate.
  const int pos = body[2 * i], k = body[2 * i + 1];
  if (pos < 1 || k < 1) return false;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(body) + 8 * static_cast<size_t>(pos - 1);
  for (int c = 0; c < 3; ++c) {
    double v = 0.0;
    // The coefficients are in rising powers of s. At s = 1 the derivative is the sum of j a_j, at
    // s = 0 it is a_1: coefficients 1, 2, 3, 4 give 2 + 6 + 12 = 20 at the end and 2 at the start.
    for (int j = 1; j < k; ++j) {
      double a;
      // Copied bytewise because a double inside an array of 32-bit words need not be aligned for a
      // direct read.
      std::memcpy(&a, bytes + 8 * static_cast<size_t>(c * k + j), sizeof a);
      if (atEnd)
        v += j * a;
      else if (j == 1)
        v = a;
    }
    d[c] = v;
  }
  return true;
}

// Both boxes are ordered u low, u high, v low, v high.
void widen(float* box, const float* b) {
  box[0] = std::min(box[0], b[0]), box[1] = std::max(box[1], b[1]);
  box[2] = std::min(box[2], b[2]), box[3] = std::max(box[3], b[3]);
}

// Chains a loop's segments (row of the edge table with leading dimension
// ld); the chaining's status.
int chainLoop(int ld, int row, int m, int edges, int* E, int cu, int cv, float* segments) {
  // row counts from 1 here, while the loops of the callers count from 0 and pass k + 1.
  std::vector<float> ends(4 * std::max(edges, 1)), work(UvBoxChainWorkWords(m, edges) + 1);
  int st = 0;
  BOX_OF_SEGMENTS(&ld, &row, &m, &edges, E, &cu, &cv, segments, ends.data(), work.data(), &st);
  return st;
}

struct BoundaryWork {
  std::vector<int> E;       // edge table, leading dimension n
  std::vector<int> m;       // segments per loop
  std::vector<float> segs;  // UvSegment records, loop after loop
  int used = 0;             // reals of segs in use
  // Edges one loop may hold, which is the second dimension of E.
  int columns = 0;
};

}  // namespace

// Points are shifted and scaled, tangents only scaled, since a shift does not change a derivative.
// The third coordinate stays as it is. The box must have width in both directions because both
// widths are divisors.
void UV_POINTS_TO_UNIT_BOX(const float* box, const int* count, float* points, float* tangents) {
  const float du = box[1] - box[0], dv = box[3] - box[2];
  for (int i = 0; i < *count; ++i) {
    points[3 * i] = (points[3 * i] - box[0]) / du;
    points[3 * i + 1] = (points[3 * i + 1] - box[2]) / dv;
    tangents[3 * i] /= du;
    tangents[3 * i + 1] /= dv;
  }
}

void UV_SEGMENTS_TO_UNIT_BOX(const int* count, float* segments, const float* box) {
  const float du = box[1] - box[0], dv = box[3] - box[2];
  for (int i = 0; i < *count; ++i) {
    float* s = segments + UV_SEGMENT_WORDS * i;
    // Words 0, 1 and 4, 5 are the end values in u and v, words 8 to 11 the box of the segment;
    // these shift and scale. Words 2, 3 and 6, 7 are tangents and only scale.
    for (int w : {0, 1, 8, 9}) s[w] = (s[w] - box[0]) / du;
    for (int w : {2, 3}) s[w] /= du;
    for (int w : {4, 5, 10, 11}) s[w] = (s[w] - box[2]) / dv;
    for (int w : {6, 7}) s[w] /= dv;
  }
}

// Lists where a composite curve has to be cut: 0, the joints inside the range at which the
// direction turns sharply, and 1. Cutting there keeps the later tangent fit from smoothing a
// corner away.
void COMPOSITE_CURVE_CORNER_PARAMS(const int32_t* body, const float* range, int* count, float* params,
                                   int* sampleBase) {
  const int M = body[0];
  const float p0 = range[0], p1 = range[1];
  const auto member = [M](float p) {
    // Number of the member holding p, from 1 to M: with M = 4, p = 0.5 gives 3, and p = 1 would
    // give 5 but is held to 4.
    return std::min(std::max(static_cast<int>(std::trunc(p * static_cast<float>(M))) + 1, 1), std::max(M, 1));
  };
  const int e = member(p0), h = member(p1);
  int n = 0;
  params[n++] = 0.0f;
  // A range within one member contains no joint, and an empty range would divide by zero below.
  if (e != h && M >= 2 && p1 != p0) {
    for (int i = e; i < h; ++i) {
      double t1[3], t2[3];
      if (!memberDerivative(body, i, true, t1) || !memberDerivative(body, i + 1, false, t2)) continue;
      const double l1 = std::sqrt(t1[0] * t1[0] + t1[1] * t1[1] + t1[2] * t1[2]);
      const double l2 = std::sqrt(t2[0] * t2[0] + t2[1] * t2[1] + t2[2] * t2[2]);
      // A zero derivative has no direction to compare, so such a joint is not taken as a corner.
      if (l1 == 0.0 || l2 == 0.0) continue;
      const double cx = t1[1] * t2[2] - t1[2] * t2[1], cy = t1[2] * t2[0] - t1[0] * t2[2],
                   cz = t1[0] * t2[1] - t1[1] * t2[0];
      // The sine comes from the cross product of the two tangents. It is held to 1 because
      // rounding could push it just above, where asin gives NaN.
      const double angle = std::asin(std::min(1.0, std::sqrt(cx * cx + cy * cy + cz * cz) / (l1 * l2)));
      // Joint i lies at i / M of the curve and is restated as a fraction of the range: M = 4 and a
      // range from 0.2 to 0.8 put joint 2 at (0.5 - 0.2) / 0.6 = 0.5.
      if (angle >= 0.15) params[n++] = (static_cast<float>(i) / static_cast<float>(M) - p0) / (p1 - p0);
    }
  }
  params[n++] = 1.0f;
  if (n > 2) GeomBuildSampleTolerance(params, &n);
  *count = n;
  *sampleBase = M + 1;
}

// Works loop by loop: chain the curves, cut them at corners, sample and fit each span, then check
// that the loop closes. Several arguments change on the way: positions gets a closing entry, r
// ends up holding edge counts instead of curve counts, and a plane base is overwritten by the
// plane built from it.
void SGM_BUILD_SURFACE_FROM_BOUNDARY(const float* tolerance, int32_t* base, int32_t* curves, int* positions,
                                     const int* n, int* r, const double* area, int* capacity, int32_t* blob,
                                     int* fourSided, int* status) {
  *status = GEOM_BOUNDARY_OK;
  *fourSided = 0;
  const int nl = *n;
  int total = 0;
  for (int k = 0; k < nl; ++k) total += std::max(r[k], 0);
  if (nl < 1 || total < 1 || std::any_of(r, r + nl, [](int x) { return x < 1; })) {
    *status = GEOM_BOUNDARY_OPEN_AFTER_POLES;
    return;
  }
  const bool surfaceBase = base[GEOM_BLOB_FORM] == kPatchGrid;
  float origin[3] = {}, A[3] = {}, B[3] = {}, N[3] = {};
  if (!surfaceBase) {
    // The nine reals are the origin and the two axes of the plane. They are copied out now because
    // the finished plane is later written over them.
    float rec[9];
    std::memcpy(rec, base, sizeof rec);
    std::copy(rec, rec + 3, origin), std::copy(rec + 3, rec + 6, A), std::copy(rec + 6, rec + 9, B);
    N[0] = A[1] * B[2] - A[2] * B[1], N[1] = A[2] * B[0] - A[0] * B[2], N[2] = A[0] * B[1] - A[1] * B[0];
  }
  // The entry after the last curve marks where its words end, so positions needs room for total +
  // 1 values. The chaining step below uses it to measure the last loop.
  positions[total] = positions[total - 1] + curves[positions[total - 1] - 1 + GEOM_BLOB_LENGTH];
  int T = 0, Lc = 0;
  for (int i = 0; i < total; ++i) {
    const int32_t* c = curves + positions[i] - 1;
    // A composite curve of M members has at most M - 1 inner joints and so at most M spans, each
    // of which becomes an edge.
    T += c[GEOM_BLOB_FORM] == kSegmentForm ? std::max(c[c[GEOM_BLOB_BODY_START] - 1], 1) : 1;
    Lc += c[GEOM_BLOB_LENGTH];
  }
  BoundaryWork w;
  try {
    w.columns = T + 8;
    w.E.assign(static_cast<size_t>(nl) * w.columns, 0);
    w.m.assign(nl, 0);
    w.segs.assign(static_cast<size_t>(Lc) + 25000 + (surfaceBase ? base[GEOM_BLOB_LENGTH] : 9), 0.0f);
  } catch (const std::bad_alloc&) {
    *status = GEOM_BOUNDARY_NO_MEMORY;
    return;
  }
  const int segRoom = static_cast<int>(w.segs.size()) - 2 * UV_SEGMENT_WORDS;  // room for two pole segments
  const auto E = [&](int k, int e) -> int& { return w.E[k + static_cast<size_t>(e) * nl]; };
  // Starts inside out, so the first box merged into it replaces the limits.
  float result[4] = {10000.0f, -10000.0f, 10000.0f, -10000.0f};
  // Fitting tolerance and the parameter box the curves are drawn in.
  float paramBox[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  float e = 0.0f, L = 0.0f;
  if (surfaceBase) {
    const int32_t* body = base + base[GEOM_BLOB_BODY_START] - 1;
    // Curves on a surface base are given in its patch units, u from 0 to the first body word and v
    // from 0 to the second.
    const float nu = static_cast<float>(body[0]), nv = static_cast<float>(body[1]);
    paramBox[1] = nu, paramBox[3] = nv;
    const float Ab = static_cast<float>(GeomBuildSurfaceArea(base));
    e = *tolerance;
    // Restates the tolerance in parameter units: 4 x 4 patches over an area of 1600 give sqrt(16 /
    // 1600) = 0.1, so 0.01 becomes 0.001. The minimum keeps it from growing on a small surface.
    if (Ab > 0.0f) e = std::min(e, *tolerance * std::sqrt(nu * nv / Ab));
    e = std::max(e, 0.00001f);
    L = Ab;
  } else {
    // Three lows, then three highs, starting inside out. The larger of the x and y extents of the
    // outer loop is the length the tolerance is measured against.
    float box[6] = {1e10f, 1e10f, 1e10f, -1e10f, -1e10f, -1e10f};
    for (int i = 0; i < r[0]; ++i) GeomBuildCurveBox(curves + positions[i] - 1, box);
    L = std::max(box[3] - box[0], box[4] - box[1]);
    e = std::max(*tolerance, 0.00001f);
  }
  // The fit runs in the unit square, so the tolerance is divided by the size: e = 0.1 with L = 50
  // gives 0.1 / 100 = 0.001. The negated test below also replaces a NaN by the floor.
  float tuv = e / std::max(L, 100.0f);
  if (!(tuv > 0.00005f)) tuv = 0.00005f;
  int cu = 0, cv = 0, pole = 0, flags[2] = {0, 0};
  if (surfaceBase) {
    SGM_SURFACE_IS_CLOSED_UV(base, &cu, &cv);
    int st = 0;
    GeomBuildSurfaceUvBoxScan(base, &pole, &flags[0], &flags[1], &st);
    if (st != 0) {
      *status = GEOM_BOUNDARY_EDGE_SCAN;
      return;
    }
    if (pole != 0) {
      std::vector<int> saved(total + 4);
      std::vector<float> starts(3 * r[0]), ends(3 * r[0]);
      SGM_CLOSE_OUTER_LOOP_AT_POLES(paramBox, &pole, flags, &nl, r, positions, curves, saved.data(), starts.data(),
                                    ends.data());
      // The curve counts are summed again because closing the loop at a pole can change them.
      total = 0;
      for (int k = 0; k < nl; ++k) total += r[k];
    }
  }
  int noClamp = surfaceBase ? 0 : 1;
  std::vector<float> pts(3 * kMaxSamples), ders(3 * kMaxSamples), tans(3 * kMaxSamples),
      tanWork(SplineTangentsWorkWords(kMaxSamples));
  std::vector<int> tanFlags(kMaxSamples), indices(kMaxSamples + 2);
  int first = 0;  // index into positions of the loop's first curve
  for (int k = 0; k < nl; ++k) {
    const int curvesOfLoop = r[k];
    // Chain the loop's curves head to tail.
    {
      // Taken as the distance between two positions, so the records of a loop must lie one after
      // another.
      const int words = positions[first + curvesOfLoop] - positions[first];
      std::vector<int> used(curvesOfLoop), savedPos(curvesOfLoop + 1);
      std::vector<float> starts(3 * curvesOfLoop), ends(3 * curvesOfLoop), tg(6 * curvesOfLoop);
      std::vector<int32_t> saved(std::max(words, 1));
      SGM_CHAIN_LOOP_CURVES(&curvesOfLoop, positions + first, curves, used.data(), starts.data(), ends.data(),
                            tg.data(), saved.data(), savedPos.data());
    }
    // Kept so that the whole loop can be rescaled, chained and scanned once its last span is in.
    const int loopStart = w.used;
    int edges = 0;
    float firstPoint[3] = {}, prevLast[3] = {};
    bool fitsDone = false;
    for (int j = 0; j < curvesOfLoop; ++j) {
      const int32_t* cur = curves + positions[first + j] - 1;
      std::vector<float> b;
      // A simple curve is one span from 0 to 1 with 20 samples. A composite of M members takes 10
      // (M + 1) samples on each span, up to the cap: M = 4 gives 50.
      int c = 2, s = 2;
      if (cur[GEOM_BLOB_FORM] == kSegmentForm) {
        const int32_t* body = cur + cur[GEOM_BLOB_BODY_START] - 1;
        b.assign(std::max(body[0], 1) + 2, 0.0f);
        float range[2];
        GeomBlobGetReals(cur, GEOM_BLOB_RANGE, range, 2);
        COMPOSITE_CURVE_CORNER_PARAMS(body, range, &c, b.data(), &s);
        if (cur[GEOM_BLOB_DIRECTION] == 1) {
          // A curve run backwards meets its corners in reverse order at mirrored parameters: 0,
          // 0.25, 1 becomes 0, 0.75, 1, rising again.
          std::reverse(b.begin(), b.begin() + c);
          for (int i = 0; i < c; ++i) b[i] = 1.0f - b[i];
        }
      } else {
        b = {0.0f, 1.0f};
      }
      const int Ns = std::min(10 * s, kMaxSamples);
      for (int span = 0; span < c - 1; ++span) {
        // At an inner corner the samples stop just short on either side, so that the derivative
        // there belongs to the member being sampled and not to its neighbour.
        const float a = b[span] + (span > 0 ? 0.00001f : 0.0f);
        const float z = b[span + 1] - (span < c - 2 ? 0.00001f : 0.0f);
        for (int i = 0; i < Ns; ++i) {
          const float t = a + static_cast<float>(i) * (z - a) / static_cast<float>(Ns - 1);
          float res[12] = {};
          int st = 0;
          SgmCurveEvaluate(cur, t, 1, res, &st);
          std::copy(res, res + 3, &pts[3 * i]);
          std::copy(res + 3, res + 6, &ders[3 * i]);
          tanFlags[i] = (i == 0 || i == Ns - 1) ? 0 : 1;
        }
        SPLINE_TANGENTS(pts.data(), ders.data(), tans.data(), tanFlags.data(), &Ns, tanWork.data());
        const bool loopFirst = j == 0 && span == 0, loopLast = j == curvesOfLoop - 1 && span == c - 2;
        // Joints are made exact: a span starts at the stored last point of the span before, and
        // the final point of the loop is the first one. This removes the small gaps left at
        // corners and between curves.
        if (loopFirst)
          std::copy(&pts[0], &pts[3], firstPoint);
        else
          std::copy(prevLast, prevLast + 3, &pts[0]);
        if (loopLast) std::copy(firstPoint, firstPoint + 3, &pts[3 * (Ns - 1)]);
        // Stored before the scaling to the unit square, because the next span copies it in and
        // scales it again with its own points.
        std::copy(&pts[3 * (Ns - 1)], &pts[3 * Ns], prevLast);
        // The outer loop on a plane stays in plane units for now, since its box is not known until
        // the last of its spans is fitted.
        if (surfaceBase || k > 0) UV_POINTS_TO_UNIT_BOX(paramBox, &Ns, pts.data(), tans.data());
        // Limits the fit to the room left in segs.
        const int maxSegments = (segRoom - w.used) / UV_SEGMENT_WORDS;
        int count = 0;
        if (maxSegments > 0)
          PWC_BUILD_FROM_POINTS_MAX(&Ns, pts.data(), tans.data(), &tuv, &cu, &cv, &noClamp, indices.data(),
                                    &maxSegments, &count, &w.segs[w.used]);
        if (count == 0) break;
        if (!surfaceBase && !fitsDone) noClamp = 0;
        fitsDone = true;
        if (edges >= w.columns - 2) break;
        // Each fitted span is one edge of the loop, and the table holds its number of segments.
        E(k, edges) = count;
        ++edges;
        float nb[4];
        SEGMENT_TABLE_SCAN(&count, &w.segs[w.used], nb);
        // Inner loops do not widen the box of the result.
        if (k == 0) widen(result, nb);
        w.m[k] += count;
        w.used += UV_SEGMENT_WORDS * count;
        if (w.used >= segRoom - 1) {
          *status = GEOM_BOUNDARY_SEGMENTS_FULL;
          return;
        }
      }
    }
    // Curve counts give way to edge counts here, which is why curvesOfLoop was copied at the start
    // of the pass.
    r[k] = edges;
    if (!surfaceBase && k == 0) {
      // The plane reaches 5 percent beyond the outer loop on each side: a loop from 0 to 100 gets
      // a plane from -5 to 105. A loop without width in one direction bounds no area and is
      // refused.
      const float du = 0.05f * (result[1] - result[0]), dv = 0.05f * (result[3] - result[2]);
      if (!(du > 0.0f) || !(dv > 0.0f)) {
        *status = GEOM_BOUNDARY_FLAT_OUTER;
        return;
      }
      const float lower[2] = {result[0] - du, result[2] - dv}, upper[2] = {result[1] + du, result[3] + dv};
      const int one = 1, none = 0;
      int st = 0;
      SGM_BUILD_PLANE_BLOB(lower, upper, &one, A, B, N, origin, &none, nullptr, &noClamp, base, &st);
      if (st != 0) {
        *status = GEOM_BOUNDARY_PLANE;
        return;
      }
      GeomBlobSetReal(base, GEOM_SURFACE_AREA, std::fabs((upper[0] - lower[0]) * (upper[1] - lower[1])));
      paramBox[0] = lower[0], paramBox[1] = upper[0], paramBox[2] = lower[1], paramBox[3] = upper[1];
      // Brings the outer loop into the unit square of the new plane, as later loops are when
      // sampled: 0 on a side from -5 to 105 becomes 5 / 110. The box of the result is then taken
      // again in the new units.
      UV_SEGMENTS_TO_UNIT_BOX(&w.m[0], &w.segs[loopStart], paramBox);
      if (w.m[0] > 0) SEGMENT_TABLE_SCAN(&w.m[0], &w.segs[loopStart], result);
    }
    // The loop must close; along a degenerate edge a pole segment may close it.
    if (w.m[k] > 0 && edges > 0) {
      if (chainLoop(nl, k + 1, w.m[k], edges, w.E.data(), cu, cv, &w.segs[loopStart]) != 0 && pole != 0) {
        // The counts of one loop lie nl apart in E. They are copied into a plain row, with two
        // spare places for pole segments.
        std::vector<int> row(edges + 2);
        for (int q = 0; q < edges; ++q) row[q] = E(k, q);
        float loopBox[4];
        SEGMENT_TABLE_SCAN(&w.m[k], &w.segs[loopStart], loopBox);
        int grown = edges, mk = w.m[k];
        UV_LOOP_ADD_POLE_SEGMENTS(&grown, row.data(), &pole, flags, &mk, &w.segs[loopStart], loopBox);
        if (grown == edges || grown >= w.columns) {
          *status = GEOM_BOUNDARY_OPEN_NO_POLE;
          return;
        }
        for (int q = 0; q < grown; ++q) E(k, q) = row[q];
        // The new segments go in place at the end of segs. That works because this loop is still
        // the last one stored.
        w.used += UV_SEGMENT_WORDS * (mk - w.m[k]);
        w.m[k] = mk, r[k] = edges = grown;
        if (chainLoop(nl, k + 1, w.m[k], edges, w.E.data(), cu, cv, &w.segs[loopStart]) != 0) {
          *status = GEOM_BOUNDARY_OPEN_AFTER_POLES;
          return;
        }
      }
    }
    // Steps by the curves that were read; r[k] already holds the number of edges.
    first += curvesOfLoop;
  }
  // A direction that is not closed keeps the box within the unit square.
  if (cu != 1) {
    if (result[0] < 0.0f || result[0] > 1.0f) result[0] = 0.0f;
    if (result[1] < 0.0f || result[1] > 1.0f) result[1] = 1.0f;
  }
  if (cv != 1) {
    if (result[2] < 0.0f || result[2] > 1.0f) result[2] = 0.0f;
    if (result[3] < 0.0f || result[3] > 1.0f) result[3] = 1.0f;
  }
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(base, &nl, w.m.data(), r, w.E.data(), &size);
  // Checked before blob is written, and capacity returns the size needed. A repeat call needs its
  // inputs restored, because r and positions have changed and a plane frame has been replaced by
  // its surface.
  if (size > *capacity) {
    *capacity = size;
    *status = GEOM_BOUNDARY_TOO_SMALL;
    return;
  }
  const int origin40686 = GEOM_ORIGIN_BOUNDARY_SURFACE, none = 0;
  // If the four-sided build fails, fourSided is cleared again and the general trimmed build below
  // is used.
  if (nl == 1 && r[0] == 4) {
    *fourSided = 1;
    const int sides = 4;
    const float a = static_cast<float>(*area);
    int st = 0;
    SGM_BUILD_SURFACE_BLOB_AREA(&sides, base, w.E.data(), w.segs.data(), &origin40686, &none, nullptr, &a, blob, &st);
    if (st == 0) return;
    *fourSided = 0;
  }
  const double u0 = result[0], u1 = result[1], v0 = result[2], v1 = result[3];
  std::vector<int> reversed(nl);
  SGM_BUILD_TRIMMED_SURFACE_DBL(base, &nl, w.m.data(), r, w.E.data(), w.segs.data(), &u0, &u1, &v0, &v1, &origin40686,
                                &none, nullptr, area, reversed.data(), blob);
}

void UV_UNIT_BOX(const int32_t*, float* box) { box[0] = 0.0f, box[1] = 1.0f, box[2] = 0.0f, box[3] = 1.0f; }

// Trims an existing surface by an outer loop and n inner ones. c holds the curves per loop on
// entry and the edges kept on return. records holds a pair per curve, its position counted from 1
// and its kind, running on through the loops.
void SGM_BUILD_TRIMMED_FROM_CURVES(const int32_t* surface, const int* n, int* c, const int* records, int32_t* curves,
                                   int* fourSided, int* capacity, int32_t* blob, int* status) {
  *status = 0;
  *fourSided = 0;
  const int loops = *n + 1;
  int f = 0;
  for (int k = 0; k < loops; ++k) f = std::max(f, c[k]);
  std::vector<int32_t> work(surface, surface + surface[GEOM_BLOB_LENGTH]);  // projections touch word 24
  float box[4];
  UV_UNIT_BOX(surface, box);
  // For the unit square the diagonal is sqrt(2), so the tolerance is about 0.0007.
  const float t = 0.0005f * std::hypot(box[1] - box[0], box[3] - box[2]);
  float result[4] = {10000.0f, -10000.0f, 10000.0f, -10000.0f};
  int cu = surface[GEOM_SURFACE_CLOSED_U], cv = surface[GEOM_SURFACE_CLOSED_V];
  int pole = 0, flags[2] = {0, 0}, st = 0;
  GeomBuildSurfaceUvBoxScan(surface, &pole, &flags[0], &flags[1], &st);
  if (st != 0) {
    *status = st;
    return;
  }
  // At least four columns, since an empty outer loop is replaced by the four sides of the square.
  const int columns = std::max(f, 4);
  std::vector<int> E(static_cast<size_t>(loops) * columns, 0), m(loops, 0);
  std::vector<float> segs;
  std::vector<float> pts(3 * 400), tans(3 * 400), piece(UV_SEGMENT_WORDS * GEOM_PROJECT_SEGMENT_ROOM);
  std::vector<int> indices(402);
  const int room = 400, noClamp = 0;
  int rec = 0;
  for (int k = 0; k < loops; ++k) {
    // An index and not a pointer, because inserting segments may move the array.
    const size_t loopStart = segs.size();
    int kept = 0;
    // No outer curves means the whole surface. The sides run along v = 0, u = 1, v = 1 and u = 0
    // in one turn, and rec stays put because no record was used.
    if (k == 0 && c[0] == 0) {
      static constexpr float square[4][UV_SEGMENT_WORDS] = {{0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0},
                                                            {1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1},
                                                            {1, 0, -1, -1, 1, 1, 0, 0, 0, 1, 1, 1},
                                                            {0, 0, 0, 0, 1, 0, -1, -1, 0, 0, 0, 1}};
      for (int q = 0; q < 4; ++q) {
        segs.insert(segs.end(), square[q], square[q] + UV_SEGMENT_WORDS);
        E[k + static_cast<size_t>(q) * loops] = 1;
      }
      kept = 4, m[0] = 4;
      result[0] = 0.0f, result[1] = 1.0f, result[2] = 0.0f, result[3] = 1.0f;
    } else {
      for (int j = 0; j < c[k]; ++j, ++rec) {
        int32_t* cur = curves + records[2 * rec] - 1;
        int count = 0;
        // Kind 2 is a curve already in the parameter plane, which is sampled and fitted directly.
        // Other kinds are projected onto the surface.
        if (records[2 * rec + 1] == 2) {
          const float t0 = 0.0f, t1 = 1.0f;
          int samples = 0;
          GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &t, cur, &room, pts.data(), tans.data(), &samples);
          // With fewer than two samples there is nothing to fit; count stays 0 and the curve is
          // passed over below.
          if (samples >= 2) {
            UV_POINTS_TO_UNIT_BOX(box, &samples, pts.data(), tans.data());
            PWC_BUILD_FROM_POINTS(&samples, pts.data(), tans.data(), &t, &cu, &cv, &noClamp, indices.data(), &count,
                                  piece.data());
          }
        } else {
          GeomBuildCurveProjectOntoSurface(cur, work.data(), &cu, &cv, &pole, flags, &count, piece.data());
        }
        // A curve that yields no segments takes no column, so the edges in E stay without gaps.
        if (count <= 0) continue;
        E[k + static_cast<size_t>(kept) * loops] = count;
        ++kept;
        m[k] += count;
        segs.insert(segs.end(), piece.begin(), piece.begin() + UV_SEGMENT_WORDS * count);
        if (k == 0) {
          float nb[4];
          SEGMENT_TABLE_SCAN(&count, &segs[segs.size() - UV_SEGMENT_WORDS * count], nb);
          widen(result, nb);
        }
      }
    }
    c[k] = kept;
    // A loop left without edges or one that does not chain ends the call before blob is touched.
    if (kept == 0 || chainLoop(loops, k + 1, m[k], kept, E.data(), cu, cv, &segs[loopStart]) != 0) {
      *status = 1;
      return;
    }
  }
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(surface, &loops, m.data(), c, E.data(), &size);
  if (size > *capacity) {
    *capacity = size;
    *status = 1;
    return;
  }
  const int origin = GEOM_ORIGIN_TRIMMED_FROM_CURVES, none = 0;
  // The full square of an empty outer loop also has four edges and takes this path when there are
  // no inner loops.
  if (*n == 0 && c[0] == 4) {
    *fourSided = 1;
    const int sides = 4;
    int bst = 0;
    SGM_BUILD_SURFACE_BLOB(&sides, surface, E.data(), segs.data(), &origin, &none, nullptr, blob, &bst);
    if (bst == 0) return;
    *fourSided = 0;
  }
  std::vector<int> reversed(loops);
  SGM_BUILD_TRIMMED_SURFACE(surface, &loops, m.data(), c, E.data(), segs.data(), &result[0], &result[1], &result[2],
                            &result[3], &origin, &none, nullptr, reversed.data(), blob);
}
