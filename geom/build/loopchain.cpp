/*
 * Orders the boundary curves of a loop, joins neighbours that miss each other and closes the outer
 * loop along degenerate edges, editing the caller's arrays in place. Chaining copies from a saved
 * image of the blobs, because the slots it fills may still hold curves not yet placed; where a gap
 * is too wide it hands both neighbours to the Newton join, which moves their range words and
 * leaves the shape data alone. Closing at a pole opens a gap in the packed arrays, so positions,
 * counts and data must change together. Word positions are one-based, hence the - 1 when one
 * becomes a pointer.
 */
#include "geom/build/loopchain.h"
#include "geom/math/mathvec.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/curvechain.h"
#include "geom/build/curveforms.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/uvchain.h"

namespace {

// Order 0 is used for the point in out[0..2], order 1 for the tangent in out[3..5] as well.
// Returns the evaluator's status, 0 on success.
int evalAt(const int32_t* blob, double t, int order, double* out) {
  int st = 0;
  CrvevlDbl(blob, t, order, out, &st);
  return st;
}

// The range word a normalised parameter end stands for, and the value.
int rangeWord(const int32_t* blob, bool atEnd) {
  // A turned curve starts at its upper range word: with direction 1 the start gives word 19 and
  // the end word 18.
  const bool reversed = blob[GEOM_BLOB_DIRECTION] != 0;
  return (atEnd != reversed) ? 19 : 18;
}
// Inverse of the normalisation, also outside 0 to 1. With range 2 to 6, t = 1.1 gives 6.4 on a
// forward curve and 1.6 on a turned one.
float ownParameter(const int32_t* blob, double t) {
  const double r0 = GeomBlobReal(blob, 18), r1 = GeomBlobReal(blob, 19);
  return static_cast<float>(blob[GEOM_BLOB_DIRECTION] == 0 ? r0 + t * (r1 - r0) : r1 + t * (r0 - r1));
}

}  // namespace

void CURVE_JOIN_2D(const int* index, int32_t* first, int32_t* second, const float* tolerance, int* status) {
  // Turned before anything is evaluated, so that t = 0 below is the end facing the first curve.
  // The turn stays when the join fails; the chaining relies on that, as it goes on from the
  // curve's other end either way.
  if (*index < 0) second[GEOM_BLOB_DIRECTION] = 1 - second[GEOM_BLOB_DIRECTION];
  double a[12] = {}, b[12] = {};
  evalAt(first, 1.0, 1, a);
  evalAt(second, 0.0, 1, b);
  const double la = std::hypot(a[3], a[4]), lb = std::hypot(b[3], b[4]);
  // A cosine above 0.95 means the tangents are within about 18 degrees of parallel, where a
  // crossing would lie far off or be badly determined. A zero tangent has no direction and skips
  // the test.
  if (la > 0.0 && lb > 0.0 && std::fabs((a[3] * b[3] + a[4] * b[4]) / (la * lb)) > 0.95) {
    *status = 2;
    return;
  }
  double s = 1.0, t = 0.0;
  bool met = false;
  for (int it = 0; it < 25; ++it) {
    evalAt(first, s, 1, a);
    evalAt(second, t, 1, b);
    const double fx = a[0] - b[0], fy = a[1] - b[1];
    if (std::hypot(fx, fy) <= *tolerance) {
      met = true;
      break;
    }
    // [a' -b'] (ds, dt) = -(f)
    const double j11 = a[3], j12 = -b[3], j21 = a[4], j22 = -b[4];
    // Cramer's rule for the step. Lines (0,0)-(10,0) and (12,1)-(12,11) start with f = (-2,-1) and
    // det = -100, so ds = 0.2 and dt = -0.1: both then stand at (12,0), and the next pass sees
    // them meet.
    const double det = j11 * j22 - j12 * j21;
    if (std::fabs(det) < 1e-30) break;
    s += (-fx * j22 + fy * j12) / det;
    t += (-fy * j11 + fx * j21) / det;
    // Tested before the next evaluation, so no curve is evaluated further than 0.3 beyond its
    // joined end.
    if (s < 0.7 || s > 1.3 || t < -0.3 || t > 0.3) break;
  }
  if (!met) {
    *status = 1;
    return;
  }
  // The lengths must be taken before the range words move, as they are the yardstick for the
  // doubling test below.
  const double before1 = GeomBuildCurveLength(first), before2 = GeomBuildCurveLength(second);
  const int w1 = rangeWord(first, true), w2 = rangeWord(second, false);
  const float old1 = GeomBlobReal(first, w1), old2 = GeomBlobReal(second, w2);
  const float len1 = GeomBlobReal(first, GEOM_CURVE_LENGTH), len2 = GeomBlobReal(second, GEOM_CURVE_LENGTH);
  const float new1 = ownParameter(first, s), new2 = ownParameter(second, t);
  GeomBlobSetReal(first, w1, new1);
  GeomBlobSetReal(second, w2, new2);
  // The cached lengths belong to the old ranges; left in place they could hide the growth that the
  // next test looks for.
  GeomBlobSetReal(first, GEOM_CURVE_LENGTH, -1.0f);
  GeomBlobSetReal(second, GEOM_CURVE_LENGTH, -1.0f);
  // Near a bend in the extension the steps can meet at a point that stretches a curve out of
  // proportion. Ranges and cached lengths go back together, so that they still match.
  if (GeomBuildCurveLength(first) > 2.0 * before1 || GeomBuildCurveLength(second) > 2.0 * before2) {
    GeomBlobSetReal(first, w1, old1);
    GeomBlobSetReal(second, w2, old2);
    GeomBlobSetReal(first, GEOM_CURVE_LENGTH, len1);
    GeomBlobSetReal(second, GEOM_CURVE_LENGTH, len2);
    *status = 2;
    return;
  }
  *status = 0;
}

void SGM_CHAIN_LOOP_CURVES(const int* n, int* positions, int32_t* curves, int* used, float* starts, float* ends,
                           float* tangents, int32_t* saved, int* savedPositions) {
  const int N = *n;
  if (N < 1) return;
  float shortest = 1e30f;
  for (int i = 0; i < N; ++i) {
    const int32_t* c = curves + positions[i] - 1;
    double r0[12] = {}, r1[12] = {};
    // Nothing has been moved yet, so a curve that cannot be evaluated leaves positions and curves
    // as they came.
    if (evalAt(c, 0.0, 1, r0) != 0 || evalAt(c, 1.0, 1, r1) != 0) return;
    for (int k = 0; k < 3; ++k) {
      starts[3 * i + k] = static_cast<float>(r0[k]), ends[3 * i + k] = static_cast<float>(r1[k]);
      tangents[6 * i + k] = static_cast<float>(r0[3 + k]), tangents[6 * i + 3 + k] = static_cast<float>(r1[3 + k]);
    }
    shortest = std::min(shortest, static_cast<float>(GeomBuildCurveLength(c)));
  }
  // Held to half the shortest curve so that the two ends of a tiny curve are less likely to both
  // count as touching the same point.
  const float tol = std::min(0.5f * shortest, GeomBuildGeometryTolerance());
  int k = 1;
  SGM_CHAIN_START_MEMBER(&N, &tol, starts, ends, tangents, &k);
  --k;
  for (int i = 0; i < N; ++i) used[i] = 0;
  used[k] = 1;
  const int words = positions[N] - positions[0];
  // The image is taken before the first slot is overwritten. From here on offsets and lengths come
  // from savedPositions, since positions is rewritten as the curves are placed.
  const int32_t* base = curves + positions[0] - 1;
  std::copy(base, base + words, saved);
  std::copy(positions, positions + N + 1, savedPositions);
  const auto savedAt = [&](int i) { return saved + savedPositions[i] - savedPositions[0]; };
  const auto lengthOf = [&](int i) { return savedPositions[i + 1] - savedPositions[i]; };
  float P[3] = {ends[3 * k], ends[3 * k + 1], ends[3 * k + 2]};
  if (k != 0) {
    std::copy(savedAt(k), savedAt(k) + lengthOf(k), curves + positions[0] - 1);
    positions[1] = positions[0] + lengthOf(k);
  }
  int placed = 1, last = 0;  // output slot of the last curve appended
  while (placed < N) {
    float best = 1e36f;
    int cand = 0;
    // Takes the curves alternately from both ends of the list, for N = 5 in the order 0, 4, 1, 3,
    // 2. The comparison is strict, so of equally near ends the first one visited wins.
    for (int step = 0; step < N; ++step) {
      const int i = step % 2 == 0 ? step / 2 : N - 1 - step / 2;
      if (used[i]) continue;
      float d = MathPointDistance(P, starts + 3 * i);
      if (d < best) best = d, cand = i + 1;
      d = MathPointDistance(P, ends + 3 * i);
      // The sign carries which end is nearest, and the + 1 lets curve 0 have a sign too.
      if (d < best) best = d, cand = -(i + 1);
    }
    const int i = std::abs(cand) - 1;
    int32_t* at = curves + positions[placed] - 1;
    std::copy(savedAt(i), savedAt(i) + lengthOf(i), at);
    // Within tolerance the curve is only turned; otherwise CURVE_JOIN_2D does the turning from the
    // sign of cand, so it must not be done here as well.
    if (best <= tol) {
      if (cand < 0) at[GEOM_BLOB_DIRECTION] = 1 - at[GEOM_BLOB_DIRECTION];
    } else {
      int st = 0;
      const float jtol = GeomBuildGeometryTolerance();
      CURVE_JOIN_2D(&cand, curves + positions[last] - 1, at, &jtol, &st);
    }
    used[i] = 1;
    // The far end becomes the new chain end. The value measured at the beginning still holds after
    // a join, which moves only the facing ends.
    const float* np = cand > 0 ? ends + 3 * i : starts + 3 * i;
    std::copy(np, np + 3, P);
    positions[placed + 1] = positions[placed] + lengthOf(i);
    last = placed;
    ++placed;
  }
}

void SGM_CLOSE_OUTER_LOOP_AT_POLES(const float* box, const int* kind, const int* flags, const int* loops,
                                   int* curvesPerLoop, int* positions, int32_t* curves, int* savedPositions,
                                   float* starts, float* ends) {
  if (*kind != 1 && *kind != 2) return;
  const int a = *kind == 1 ? 0 : 1, b = 1 - a;  // across the edge, along it
  const float lo = box[2 * a], hi = box[2 * a + 1];
  // Counts the curves of all loops, because those behind the outer loop have to move too when a
  // curve goes in at the front.
  int total = 0;
  for (int l = 0; l < *loops; ++l) total += curvesPerLoop[l];
  const int m = curvesPerLoop[0];
  std::copy(positions, positions + total + 1, savedPositions);
  float lb[4] = {10000.0f, -10000.0f, 10000.0f, -10000.0f};
  for (int i = 0; i < m; ++i) {
    double r[12] = {};
    const int32_t* c = curves + positions[i] - 1;
    evalAt(c, 0.0, 0, r);
    for (int k = 0; k < 3; ++k) starts[3 * i + k] = static_cast<float>(r[k]);
    evalAt(c, 1.0, 0, r);
    for (int k = 0; k < 3; ++k) ends[3 * i + k] = static_cast<float>(r[k]);
    const float sa = starts[3 * i + a], fa = ends[3 * i + a];
    if ((flags[0] != 0 && sa <= 0.01f && fa <= 0.01f) || (flags[1] != 0 && sa >= hi - 0.01f && fa >= hi - 0.01f))
      return;
    for (const float* p : {starts + 3 * i, ends + 3 * i}) {
      lb[0] = std::min(lb[0], p[0]), lb[1] = std::max(lb[1], p[0]);
      lb[2] = std::min(lb[2], p[1]), lb[3] = std::max(lb[3], p[1]);
    }
  }
  for (int side = 0; side < 2; ++side) {
    const float edge = side == 0 ? lo : hi;
    // lb holds the extent of the outer loop's end points; a loop that stays more than 0.01 short
    // of this edge has no gap there.
    if (flags[side] == 0 || std::fabs(edge - lb[2 * a + side]) > 0.01f) continue;
    float values[2];
    int found = 0;
    // Each curve gives at most one contact, its start before its end. If one curve ends at (0,
    // 0.2) and the next starts at (0, 0.7) on the low u edge, the line runs from 0.2 to 0.7.
    for (int i = 0; i < m && found < 2; ++i) {
      if (std::fabs(edge - starts[3 * i + a]) <= 0.01f)
        values[found++] = starts[3 * i + b];
      else if (std::fabs(edge - ends[3 * i + a]) <= 0.01f)
        values[found++] = ends[3 * i + b];
    }
    if (found < 2 || std::fabs(values[0] - values[1]) <= 0.01f) continue;
    float p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    p[a] = edge, p[b] = values[0];
    q[a] = edge, q[b] = values[1];
    int32_t line[GEOM_POLE_CURVE_WORDS] = {};
    const int tf = 0, origin = 0;
    SGM_BUILD_FORM106_BLOB(p, q, &tf, nullptr, &origin, line);
    const int words = positions[total] - positions[0];
    int32_t* front = curves + positions[0] - 1;
    // Source and target overlap, so the words are moved from the back.
    std::copy_backward(front, front + words, front + words + GEOM_POLE_CURVE_WORDS);
    std::copy(line, line + GEOM_POLE_CURVE_WORDS, front);
    // Runs downwards so that each entry is read before it is overwritten: 1, 41, 91 becomes 1, 29,
    // 69, 119.
    for (int i = total; i >= 0; --i) positions[i + 1] = positions[i] + GEOM_POLE_CURVE_WORDS;
    for (int i = 0; i <= total; ++i) savedPositions[i] += GEOM_POLE_CURVE_WORDS;
    ++curvesPerLoop[0];
    // m, starts and ends keep describing the loop as it came in, so the high edge is still judged
    // by the original curves.
    ++total;
  }
}

void UV_LOOP_ADD_POLE_SEGMENTS(int* edges, int* edgeCounts, const int* kind, const int* flags, int* segmentCount,
                               float* segments, const float* box) {
  if (*kind != 1 && *kind != 2) return;
  // A segment holds four u words, four v words, then its box; each block is value at 0, value at 1
  // and the two end derivatives.
  const int a = *kind == 1 ? 0 : 4, b = 4 - a;  // value words across and along the edge
  for (int side = 0; side < 2; ++side) {
    if (flags[side] == 0) continue;
    const bool low = side == 0;
    const float boxEdge = *kind == 1 ? (low ? box[0] : box[1]) : (low ? box[2] : box[3]);
    if (low ? !(boxEdge <= 0.001f) : !(boxEdge >= 0.999f)) continue;
    const auto touches = [low](float x) { return low ? x <= 0.001f : x >= 0.999f; };
    float values[2];
    int edgeOf[2] = {0, 0}, found = 0;
    bool firstIsEnd = false;
    int at = 0;
    for (int e = 0; e < *edges && found < 2; ++e) {
      const float* firstSeg = segments + UV_SEGMENT_WORDS * at;
      const float* lastSeg = segments + UV_SEGMENT_WORDS * (at + edgeCounts[e] - 1);
      // Only an edge's first point and last point are looked at, and an edge counts once even when
      // both touch.
      if (touches(firstSeg[a])) {
        values[found] = firstSeg[b], edgeOf[found] = e + 1;
        if (found == 0) firstIsEnd = false;
        ++found;
      } else if (touches(lastSeg[a + 1])) {
        values[found] = lastSeg[b + 1], edgeOf[found] = e + 1;
        if (found == 0) firstIsEnd = true;
        ++found;
      }
      at += edgeCounts[e];
    }
    if (found < 2 || !(std::fabs(values[0] - values[1]) > 0.001f)) continue;
    const float c = low ? 0.0f : 1.0f, v0 = values[0], v1 = values[1];
    float seg[UV_SEGMENT_WORDS];
    // Constant across the edge and linear along it: from 0.2 to 0.7 both end derivatives are 0.5,
    // which makes the Hermite cubic a straight line at even speed.
    seg[a] = c, seg[a + 1] = c, seg[a + 2] = 0.0f, seg[a + 3] = 0.0f;
    seg[b] = v0, seg[b + 1] = v1, seg[b + 2] = v1 - v0, seg[b + 3] = v1 - v0;
    const int boxA = *kind == 1 ? 8 : 10, boxB = *kind == 1 ? 10 : 8;
    seg[boxA] = c, seg[boxA + 1] = c, seg[boxB] = std::min(v0, v1), seg[boxB + 1] = std::max(v0, v1);
    // After edge J1 for an end contact, else after J1 - 1 (the last edge
    // when J1 is 1).
    int after = firstIsEnd ? edgeOf[0] : edgeOf[0] - 1;
    if (after == 0 && !firstIsEnd) after = *edges;
    int segAt = 0;
    // Turns the edge index into a segment index, as the segments of all edges lie packed one after
    // another.
    for (int e = 0; e < after; ++e) segAt += edgeCounts[e];
    std::copy_backward(segments + UV_SEGMENT_WORDS * segAt, segments + UV_SEGMENT_WORDS * *segmentCount,
                       segments + UV_SEGMENT_WORDS * (*segmentCount + 1));
    std::copy(seg, seg + UV_SEGMENT_WORDS, segments + UV_SEGMENT_WORDS * segAt);
    // The counts shift in step with the segments; otherwise later edges would be read from the
    // wrong records.
    std::copy_backward(edgeCounts + after, edgeCounts + *edges, edgeCounts + *edges + 1);
    edgeCounts[after] = 1;
    ++*edges;
    ++*segmentCount;
  }
}
