#include "geom/build/samplefit.h"
#include "geom/math/mathvec.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/curvebreaks.h"
#include "geom/build/curvejoints.h"
#include "geom/build/knotbreaks.h"
#include "geom/build/spansample.h"
#include "geom/build/uvproject.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"
#include "geom/math/hermite.h"
#include "geom/math/blobheader.h"
#include "geom/math/paramcondition.h"
#include "geom/math/pwcfit.h"
#include "geom/math/seamcut.h"
#include "geom/math/uvchain.h"
#include "geom/math/uvpwc.h"

namespace {

enum class FitEntry { Main, Tolerance, Ends };

constexpr int kMax = GEOM_SAMPLE_FIT_MAX_SAMPLES;
// Room for the samples the seam and edge repairs insert.
constexpr int kRoom = kMax + 12;

bool tessellated(const int32_t* surface) { return surface[GEOM_BLOB_FORM] == 1036 || surface[GEOM_BLOB_FORM] == 1042; }

// Point and first derivative of the curve at t into p and d.
int sampleEvalAt(const int32_t* curve, float t, float* p, float* d) {
  float r[12];
  int st = 0;
  const int order = 1;
  SGM_CURVE_EVALUATE(curve, &t, &order, r, &st);
  if (st == 1) return 1;
  for (int c = 0; c < 3; ++c) p[c] = r[c], d[c] = r[3 + c];
  return st;
}

// Drops consecutive coincident points with their derivatives, flags and
// parameters.
void compact(std::vector<float>& pts, std::vector<float>& ders, std::vector<int>& flags, std::vector<float>& params,
             int* n) {
  if (*n <= 2) return;
  int kept = 1;
  for (int k = 1; k < *n; ++k) {
    const float* a = &pts[3 * (kept - 1)];
    const float* b = &pts[3 * k];
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    if (dx * dx + dy * dy + dz * dz > 0.0f) {
      for (int c = 0; c < 3; ++c) pts[3 * kept + c] = pts[3 * k + c], ders[3 * kept + c] = ders[3 * k + c];
      flags[kept] = flags[k];
      params[kept] = params[k];
      ++kept;
    }
  }
  *n = kept;
}

// A C0 joint of the curve: its parameter and its derivatives on the two
// sides (the left one stands as the sample's own).
struct Joint {
  float t;
  double left[3], right[3];
  float uv[2] = {0, 0};
  float rightUv[3] = {0, 0, 0};
  bool found = false;
};

// The corners of the curve strictly inside (0, 1) at its exact joints
// (knots, segment and vertex bounds, members, and where a curve on a
// surface crosses the surface's joints), ascending.
std::vector<Joint> curveJoints(const int32_t* curve) {
  std::vector<Joint> out;
  for (const GeomCurveCorner& c : GeomCurveCorners(curve, 0.0, 1.0, GeomBuildSurfaceJoints())) {
    Joint j;
    j.t = static_cast<float>(c.t);
    // A joint whose single-precision parameter leaves the open range or
    // repeats the last one stands with that one.
    if (!(j.t > 0.0f && j.t < 1.0f) || (!out.empty() && out.back().t == j.t)) continue;
    std::copy(c.left, c.left + 3, j.left);
    std::copy(c.right, c.right + 3, j.right);
    out.push_back(j);
  }
  return out;
}

// The parameter tangent (du, dv) of the 3-D direction d at (u, v) of the
// surface: d carried into the tangent plane, made unit and resolved on the
// surface's derivatives; false where the surface gives none.
bool uvTangent(const int32_t* surface, float u, float v, const double* d, float* out) {
  double r[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  SrfevlDbl(surface, u, v, 1, r, &st);
  if (st == 1) return false;
  const double* su = r + 6;
  const double* sv = r + 9;
  double n[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2], su[0] * sv[1] - su[1] * sv[0]};
  const double k = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  if (!(k > 1e-20)) return false;
  const double dn = (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) / k;
  double D[3] = {d[0] - dn * n[0], d[1] - dn * n[1], d[2] - dn * n[2]};
  const double dl = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  if (!(dl > 0.0)) return false;
  for (double& x : D) x /= dl;
  // D = du su + dv sv: (D x sv) . n = du k, (su x D) . n = dv k.
  const double w1[3] = {D[1] * sv[2] - D[2] * sv[1], D[2] * sv[0] - D[0] * sv[2], D[0] * sv[1] - D[1] * sv[0]};
  const double w2[3] = {su[1] * D[2] - su[2] * D[1], su[2] * D[0] - su[0] * D[2], su[0] * D[1] - su[1] * D[0]};
  double du = (w1[0] * n[0] + w1[1] * n[1] + w1[2] * n[2]) / k, dv = (w2[0] * n[0] + w2[1] * n[1] + w2[2] * n[2]) / k;
  const double m = std::max(std::fabs(du), std::fabs(dv));
  if (!(m > 1e-6) || !std::isfinite(m)) return false;
  if (std::fabs(du) < 0.0001 * m) du = 0.0;
  if (std::fabs(dv) < 0.0001 * m) dv = 0.0;
  out[0] = static_cast<float>(du), out[1] = static_cast<float>(dv), out[2] = 0.0f;
  return true;
}

void fitBody(FitEntry entry, const int32_t* curve, int32_t* surface, MemWordIndex handle, const float* ends,
             float tolIn, int* samples, int* count, float* segments) {
  *count = 0;
  // 1. Tolerances.
  const float t = entry == FitEntry::Main ? GeomBuildGeometryTolerance() : tolIn;
  const float L = static_cast<float>(GeomBuildCurveLength(curve));
  const float s = std::max(0.03f * std::min(t, L * t), 1e-5f);
  const float A = static_cast<float>(GeomBuildSurfaceArea(surface));
  float p = std::max(s / std::max(A, 1.0f), 1e-6f);
  if (entry == FitEntry::Ends && *samples > 0) p = 1e-5f;
  UvEdgeRecord edges;
  if (handle != 0) {
    const int* rec = MemElementAddress(handle);
    edges.direction = rec[0], edges.flagAt0 = rec[1], edges.flagAt1 = rec[2];
  }
  const int e = edges.direction;
  const int cu = surface[GEOM_SURFACE_CLOSED_U], cv = surface[GEOM_SURFACE_CLOSED_V];
  // 2, 3. Break parameters and the knot test. Polylines give their stored
  // breaks; every other curve is one span.
  std::vector<float> breaks = {0.0f, 1.0f};
  if (curve[GEOM_BLOB_FORM] == SGM_CURVE_FORM_POLYLINE) {
    // A polyline whose breakpoints reach past its blob is not fitted.
    if (!SgmCurveFormDataFits(curve)) return;
    const int stored = curve[curve[GEOM_BLOB_BODY_START]];
    if (stored > kMax - 1) return;
    breaks.assign(static_cast<size_t>(std::max(stored, 2)) + 2, 0.0f);
    const float breakTol = 100.0f * s;
    const int room = static_cast<int>(breaks.size());
    int nb = 0;
    CURVE_BREAK_POINTS(curve, &breakTol, &room, &nb, breaks.data());
    if (nb < 2) return;
    breaks.resize(static_cast<size_t>(nb));
  }
  std::vector<float> knots(static_cast<size_t>(CURVE_KNOT_BREAKPOINTS_ROOM(curve)));
  int nk = 0;
  CURVE_KNOT_BREAKPOINTS(curve, &nk, knots.data());
  const bool knotted = nk > 2;
  // 4. Sampling.
  const bool adaptiveEnds = entry == FitEntry::Ends && *samples <= 0;
  bool noJoints = false;
  std::vector<float> params(kRoom, 0.0f), pts(3 * kRoom, 0.0f), ders(3 * kRoom, 0.0f);
  std::vector<int> flags(kRoom, 0);
  std::vector<Joint> joints;
  int n = 0;
  if (entry == FitEntry::Ends && *samples > 0) {
    const int m = std::min(*samples, kMax);
    for (int i = 0; i < m; ++i) {
      params[i] = i == m - 1 ? 1.0f : static_cast<float>(i) / static_cast<float>(std::max(m - 1, 1));
      sampleEvalAt(curve, params[i], &pts[3 * i], &ders[3 * i]);
    }
    n = m;
  } else if (entry == FitEntry::Ends) {
    const float t0 = 0.0f, t1 = 1.0f;
    const int room = kMax;
    GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &s, curve, &room, pts.data(), ders.data(), &n);
    *samples = n;
    if (n < 2) return;
    // The samples' parameters (the same subdivision's parameter entry),
    // which place the curve's joints among them.
    std::vector<float> again(3 * kRoom, 0.0f);
    int m = 0;
    GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &s, curve, &room, again.data(), params.data(), &m);
    if (m != n) {
      // A subdivision that does not repeat itself gives its samples even
      // parameters; the joints are then not placed.
      for (int i = 0; i < n; ++i) params[i] = static_cast<float>(i) / static_cast<float>(n - 1);
      params[n - 1] = 1.0f;
      noJoints = true;
    }
    if (n == 2 && MathPointDistance(&pts[0], &pts[3]) < 0.1f * t) return;
  } else {
    // Span by span between the breaks; a span asking for more than 400
    // samples, or a tessellated surface, takes 400 even ones over the whole
    // curve, which only the first span may ask for.
    std::vector<float> span(kMax + 1);
    const int room = kMax;
    for (size_t k = 0; k + 1 < breaks.size(); ++k) {
      int c = 0;
      GEOM_SPAN_SUBDIVIDE_E4(&breaks[k], &breaks[k + 1], &s, curve, &room, span.data(), &c);
      if (c < 2) return;
      if (c > kMax - 1 || tessellated(surface)) {
        if (n > 0) return;
        n = kMax - 1;
        for (int i = 0; i < n; ++i) params[i] = static_cast<float>(i) / static_cast<float>(kMax - 2);
        for (int i = 0; i < n; ++i) sampleEvalAt(curve, params[i], &pts[3 * i], &ders[3 * i]);
        if (tessellated(surface)) {
          params[n - 1] = 1.0f;
          for (int i = 0; i < n; ++i)
            if (sampleEvalAt(curve, params[i], &pts[3 * i], &ders[3 * i]) == 1) return;
        }
        break;
      }
      // The store holds kMax samples; spans that together ask for more fail.
      if (n + c - (n > 0 ? 1 : 0) > kMax) return;
      for (int i = 0; i < c; ++i) {
        params[n + i] = span[i];
        sampleEvalAt(curve, params[n + i], &pts[3 * (n + i)], &ders[3 * (n + i)]);
      }
      if (c == 2 && MathPointDistance(&pts[3 * n], &pts[3 * (n + 1)]) < 0.1f * t) return;
      // A span starts where the one before ended: that sample is kept once.
      const int shared = n > 0 && params[n - 1] == params[n] ? 1 : 0;
      for (int i = shared; i < c; ++i) {
        params[n + i - shared] = params[n + i];
        for (int d = 0; d < 3; ++d)
          pts[3 * (n + i - shared) + d] = pts[3 * (n + i) + d], ders[3 * (n + i - shared) + d] = ders[3 * (n + i) + d];
      }
      n += c - shared;
    }
  }
  // 4e. The end points given.
  if (entry == FitEntry::Ends) {
    const float* a = ends;
    const float* b = ends + 3;
    const float dA = MathPointDistance(&pts[0], a), dB = MathPointDistance(&pts[0], b);
    const float* first = dA < dB ? a : b;
    const float* last = dA < dB ? b : a;
    if (std::min(dA, dB) > t) return;
    std::copy(first, first + 3, &pts[0]);
    std::copy(last, last + 3, &pts[3 * (n - 1)]);
  }
  // A C0 joint of the curve is a sample of its own (the span after it takes
  // its own tangent at the fit), for every entry.
  if (!noJoints) {
    joints = curveJoints(curve);
    std::vector<char> moved(kRoom, 0);
    for (const Joint& j : joints) {
      int at = 0;
      while (at < n && params[at] < j.t) ++at;
      if (at < n && params[at] == j.t) {
        moved[at] = 1;
        continue;
      }
      if (n < kMax) {
        for (int i = n; i > at; --i) {
          params[i] = params[i - 1], moved[i] = moved[i - 1];
          for (int c = 0; c < 3; ++c) pts[3 * i + c] = pts[3 * (i - 1) + c], ders[3 * i + c] = ders[3 * (i - 1) + c];
        }
        ++n;
      } else {
        // A full list moves the joint's nearer interior neighbour onto it,
        // unless that one is a joint already.
        if (at == 0 || at >= n) continue;
        if (at > 1 && (at + 1 >= n || j.t - params[at - 1] < params[at] - j.t)) --at;
        if (at == 0 || at >= n - 1 || moved[at]) continue;
      }
      params[at] = j.t, moved[at] = 1;
      sampleEvalAt(curve, j.t, &pts[3 * at], &ders[3 * at]);
    }
    // The adaptive end-point entry reports the samples it took.
    if (adaptiveEnds && !joints.empty()) *samples = n;
  }
  // 5. The fewest samples a fit takes.
  if (entry != FitEntry::Ends) {
    const int minimum = (knotted || e != 0) ? kMax : (cu + cv > 0 ? 51 : 21);
    if (n < minimum) {
      int out = n;
      PARAM_LIST_BISECT(&n, params.data(), &kMax, &minimum, &out);
      if (out != n) {
        n = out;
        for (int i = 0; i < n; ++i) sampleEvalAt(curve, params[i], &pts[3 * i], &ders[3 * i]);
      }
    }
    // 6. Coincident samples go.
    compact(pts, ders, flags, params, &n);
  }
  // The joints carry the derivatives of the spans before them.
  for (const Joint& jt : joints) {
    int at = 0;
    while (at < n && params[at] != jt.t) ++at;
    if (at > 0 && at + 1 < n)
      for (int c = 0; c < 3; ++c) ders[3 * at + c] = static_cast<float>(jt.left[c]);
  }
  // The adaptive end-point entry's subdivision gives unit tangents: the
  // joints' derivatives and those of the samples put on them are made unit
  // too.
  if (adaptiveEnds && !joints.empty())
    for (int i = 0; i < n; ++i) {
      float* d = &ders[3 * i];
      const double l = std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] +
                                 static_cast<double>(d[2]) * d[2]);
      if (l > 0.0 && std::isfinite(l))
        for (int c = 0; c < 3; ++c) d[c] = static_cast<float>(d[c] / l);
    }
  // 7. Projection.
  if (UvSamplesProject(surface, handle, edges, n, pts.data(), ders.data(), flags.data()) != 0) return;
  compact(pts, ders, flags, params, &n);
  // The joints' places in the parameter plane and the tangents there of
  // the spans after them.
  for (Joint& j : joints) {
    int at = 0;
    while (at < n && params[at] != j.t) ++at;
    if (at == 0 || at >= n - 1 || flags[at] != 1) continue;
    j.uv[0] = pts[3 * at], j.uv[1] = pts[3 * at + 1];
    j.found = uvTangent(surface, j.uv[0], j.uv[1], j.right, j.rightUv);
  }
  // 8. End points carry no given tangent.
  if (entry == FitEntry::Ends) flags[0] = flags[n - 1] = 0;
  std::vector<int> table(2 * 2 * UV_SEAM_MAX_PIECES + 4, 0);
  int pieces = 0;
  std::vector<float> tangents(3 * kRoom, 0.0f), work(SplineTangentsWorkWords(kRoom));
  bool cut = false;
  // 9. Degenerate edges.
  if (e != 0 && n > 2) {
    const int edgeFlags[2] = {edges.flagAt0, edges.flagAt1};
    const float snapTol = 0.001f;
    const int capacity = kRoom;
    SGM_SNAP_CLOSED_PARAMS(&n, &e, edgeFlags, &cu, &cv, pts.data(), &snapTol, &pieces, table.data(), &capacity);
    if (pieces >= 1 && table[2 * (pieces - 1) + 1] == 0) return;
    cut = pieces >= 2;
  }
  if (!cut) {
    // 10. Tangents where none is given.
    SPLINE_TANGENTS(pts.data(), ders.data(), tangents.data(), flags.data(), &n, work.data());
    // An end without a given tangent next to a joint takes its direction
    // from the samples on its own side of the joint only.
    if (entry == FitEntry::Ends) {
      std::vector<int> at;
      for (const Joint& j : joints)
        for (int i = 1; i + 1 < n; ++i)
          if (j.found && pts[3 * i] == j.uv[0] && pts[3 * i + 1] == j.uv[1]) at.push_back(i);
      std::sort(at.begin(), at.end());
      for (int end = 0; end < 2 && !at.empty(); ++end) {
        const int e = end == 0 ? 0 : n - 1, k = end == 0 ? at.front() : at.back(), step = end == 0 ? 1 : -1;
        if (flags[e] != 0) continue;
        const float* P0 = &pts[3 * e];
        const float* P1 = &pts[3 * (e + step)];
        double d[2] = {P1[0] - P0[0], P1[1] - P0[1]};
        if (std::abs(k - e) >= 2) {
          // The parabola through the end's first three samples.
          const float* P2 = &pts[3 * (e + 2 * step)];
          const double h1 = std::hypot(P1[0] - P0[0], P1[1] - P0[1]), h2 = std::hypot(P2[0] - P1[0], P2[1] - P1[1]);
          if (h1 > 0.0 && h2 > 0.0)
            for (int c = 0; c < 2; ++c)
              d[c] = ((P1[c] - P0[c]) / h1 * (2 * h1 + h2) / (h1 + h2) - (P2[c] - P1[c]) / h2 * h1 / (h1 + h2)) * h1;
        }
        const double dl = std::hypot(d[0], d[1]);
        float* T = &tangents[3 * e];
        double tl = std::hypot(T[0], T[1]);
        if (!(tl > 0.0)) tl = dl;
        if (!(dl > 0.0)) continue;
        // Either end's tangent points along the chain.
        for (int c = 0; c < 2; ++c) T[c] = static_cast<float>(step * d[c] / dl * tl);
      }
    }
    // 11. Seams, then the first degenerate-edge event.
    const int before = n;
    if (UvSamplesCutAtSeams(cu, cv, &n, pts.data(), tangents.data(), p, table.data(), &pieces) != 0) return;
    // Samples the seam cut inserted carry tangents of their own: every
    // tangent of the list then stands as given.
    if (n != before) std::fill(flags.begin(), flags.begin() + n, 1);
    std::copy(tangents.begin(), tangents.begin() + 3 * n, ders.begin());
    if (e != 0 && pieces == 1 && n > 2) {
      const int edgeFlags[2] = {edges.flagAt0, edges.flagAt1};
      const int was = n;
      SGM_SNAP_BOUNDARY_PARAMS(&e, edgeFlags, &n, pts.data(), ders.data(), &pieces, table.data());
      if (n != was) std::fill(flags.begin(), flags.begin() + n, 0);
    }
  }
  // 12. Output.
  if (n == 0) return;
  if (pieces <= 1) pieces = 1, table[0] = 1, table[1] = n;
  if (n == 2 && std::hypot(pts[3] - pts[0], pts[4] - pts[1]) < 1e-6f) return;
  const int noClamp = surface[GEOM_SURFACE_NO_CLAMP] == 1 ? 1 : 0;
  std::vector<int> indices(kRoom + 2);
  std::vector<float> scratch(static_cast<size_t>(UV_SEGMENT_WORDS) * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
  bool reverseAll = false;
  float prevEnd[2] = {0, 0}, firstStart[2] = {0, 0};
  int total = 0;
  for (int k = 1; k <= pieces; ++k) {
    const int a = table[2 * (k - 1)], b = table[2 * (k - 1) + 1];
    const int m = b - a + 1;
    if (a < 1 || b > n || m < 1) {
      *count = 0;
      return;
    }
    float* P = &pts[3 * (a - 1)];
    float* T = &tangents[3 * (a - 1)];
    if (pieces > 1 || cut) {
      SPLINE_TANGENTS(P, &ders[3 * (a - 1)], T, &flags[a - 1], &m, work.data());
    } else {
      std::copy(&ders[3 * (a - 1)], &ders[3 * (a - 1)] + 3 * m, T);
    }
    int g = 0;
    float* out = segments + UV_SEGMENT_WORDS * total;
    // The piece is fitted joint to joint, each side of a joint with its own
    // tangent.
    std::vector<int> cuts = {0};
    std::vector<const Joint*> at = {nullptr};
    for (int i = 1; i + 1 < m; ++i)
      for (const Joint& j : joints)
        if (j.found && P[3 * i] == j.uv[0] && P[3 * i + 1] == j.uv[1]) {
          cuts.push_back(i), at.push_back(&j);
          break;
        }
    cuts.push_back(m - 1);
    if (cuts.size() == 2) {
      PWC_BUILD_FROM_POINTS(&m, P, T, &p, &cu, &cv, &noClamp, indices.data(), &g, out);
    } else {
      for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        const int s0 = cuts[c], ms = cuts[c + 1] - s0 + 1;
        std::vector<float> side(T + 3 * s0, T + 3 * (s0 + ms));
        if (at[c]) std::copy(at[c]->rightUv, at[c]->rightUv + 3, side.begin());
        int gs = 0;
        PWC_BUILD_FROM_POINTS(&ms, P + 3 * s0, side.data(), &p, &cu, &cv, &noClamp, indices.data(), &gs,
                              out + UV_SEGMENT_WORDS * g);
        if (gs <= 0) {
          g = 0;
          break;
        }
        g += gs;
      }
    }
    if (g <= 0) continue;
    const float start[2] = {out[0], out[4]};
    const float* lastSeg = out + UV_SEGMENT_WORDS * (g - 1);
    const float end[2] = {lastSeg[1], lastSeg[5]};
    if (total == 0) firstStart[0] = start[0], firstStart[1] = start[1];
    // Joining on a closed surface.
    if ((cu == 1 || cv == 1) && total > 0) {
      const auto sq = [](const float* x, const float* y) {
        return (x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]);
      };
      const float f1 = sq(prevEnd, start), f4 = sq(prevEnd, end);
      bool reverse = false;
      if (std::max(f1, f4) <= 0.9999f) {
        const float d1 = sq(firstStart, start), d2 = sq(firstStart, end);
        if (k == 2 && (d1 <= 1e-4f || d2 <= 1e-4f)) {
          PWC_CURVE_REVERSE(segments, scratch.data(), &total);
          std::copy(scratch.begin(), scratch.begin() + UV_SEGMENT_WORDS * total, segments);
          reverseAll = true;
          reverse = d2 <= 1e-4f;
        } else {
          reverse = f4 < f1;
        }
      } else {
        reverse = f1 < f4 && f1 < 0.9999f;
      }
      if (reverse) {
        PWC_CURVE_REVERSE(out, scratch.data(), &g);
        std::copy(scratch.begin(), scratch.begin() + UV_SEGMENT_WORDS * g, out);
      }
    }
    const float* tail = out + UV_SEGMENT_WORDS * (g - 1);
    prevEnd[0] = tail[1], prevEnd[1] = tail[5];
    total += g;
  }
  if (reverseAll && total > 0) {
    PWC_CURVE_REVERSE(segments, scratch.data(), &total);
    std::copy(scratch.begin(), scratch.begin() + UV_SEGMENT_WORDS * total, segments);
  }
  *count = total;
}

}  // namespace

void SGM_FIT_PWC_THROUGH_SAMPLES(const int32_t* curve, int32_t* surface, const MemWordIndex* handle, int* count,
                                 float* segments) {
  int none = 0;
  fitBody(FitEntry::Main, curve, surface, *handle, nullptr, 0.0f, &none, count, segments);
}

void SGM_FIT_PWC_THROUGH_SAMPLES_E3(const int32_t* curve, int32_t* surface, const MemWordIndex* handle, int* count,
                                    const float* tolerance, float* segments) {
  int none = 0;
  fitBody(FitEntry::Tolerance, curve, surface, *handle, nullptr, *tolerance, &none, count, segments);
}

void SGM_FIT_PWC_THROUGH_SAMPLES_E2(const int32_t* curve, int32_t* surface, const MemWordIndex* handle,
                                    const float* ends, const float* tolerance, int* samples, int* count,
                                    float* segments) {
  fitBody(FitEntry::Ends, curve, surface, *handle, ends, *tolerance, samples, count, segments);
}

namespace {

// Largest distance from points of the segments, mapped onto the surface,
// to the curve.
float chainDeviation(const int32_t* curve, const int32_t* surface, int count, const float* segments) {
  double worst = 0.0;
  for (int i = 0; i < count; ++i) {
    const float* sg = segments + UV_SEGMENT_WORDS * i;
    for (int k = 0; k <= 4; ++k) {
      const double t = k / 4.0;
      const float u = static_cast<float>(HermiteValue(sg, t)), v = static_cast<float>(HermiteValue(sg + 4, t));
      double p[SGM_SURFACE_RESULT_DOUBLES];
      int st = 0;
      SrfevlDbl(surface, u, v, 0, p, &st);
      if (st == 1) return 1e30f;
      const float pf[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
      float at = 0.0f, near[3];
      GeomBuildCurveNearestPoint(pf, curve, &at, near);
      worst = std::max(worst, std::hypot(p[0] - near[0], p[1] - near[1], p[2] - near[2]));
    }
  }
  return static_cast<float>(worst);
}

}  // namespace

int UV_FIT_REFINE(const int32_t* curve, int32_t* surface, const MemWordIndex* handle, int* count, float* segments,
                  const int* rounds, float* deviation) {
  const float t = GeomBuildGeometryTolerance();
  *deviation = chainDeviation(curve, surface, *count, segments);
  std::vector<float> trial(static_cast<size_t>(UV_SEGMENT_WORDS) * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
  for (int round = 0; round<*rounds&& * deviation >= t&& * count> 0; ++round) {
    const float tighter = std::max(t / (10.0f * (*deviation / t)), 1e-6f);
    int g = 0;
    SGM_FIT_PWC_THROUGH_SAMPLES_E3(curve, surface, handle, &g, &tighter, trial.data());
    if (g <= 0) break;
    const float d = chainDeviation(curve, surface, g, trial.data());
    std::copy(trial.begin(), trial.begin() + UV_SEGMENT_WORDS * g, segments);
    *count = g;
    *deviation = d;
  }
  return 0;
}
