/*
 * Keeps a marched intersection point inside the unit parameter square. The crossing functions take
 * a step from old to nw, find the smallest fraction at which a parameter leaves through 0 or 1,
 * and either put nw on a pole or cut the step back and look for the nearest start point. The stop
 * functions act on a point already at a bound and hand it to start matching. Both share the
 * visited marks with the trace; start numbers count from 1, while visited is indexed from 0.
 */
#include "solidtools/trace/tracebounds.h"

#include <algorithm>
#include <cmath>

#include "solidtools/trace/tracecontext.h"
#include "solidtools/trace/tracemath.h"
#include "solidtools/trace/traceseam.h"
#include "solidtools/trace/tracestarts.h"

namespace {

using trace_detail::atSeam;
using trace_detail::runsAlongSeam;

// State positions of the parameters and their rates.
constexpr int kSsParam[4] = {SS_U1, SS_V1, SS_U2, SS_V2};
// Entry k of both tables belongs to the same parameter, and start records are read in that same
// order by the distance loop.
constexpr int kSsRate[4] = {SS_DU1, SS_DV1, SS_DU2, SS_DV2};

// The fraction of the step from x0 to x at which x reaches a bound it moves
// out through (rate d), or 1000.
double boundFraction(double x, double x0, double d) {
  // From x0 = 0.1 to x = -0.1 the fraction is -0.1 / -0.2 = 0.5. The movement test keeps the
  // divisor away from zero; the rate test ignores a parameter that is not heading out.
  if (x < 1e-6 && std::fabs(x - x0) > 1e-6 && d < -1e-6) return -x0 / (x - x0);
  if (x > 0.999999 && std::fabs(x - x0) > 1e-6 && d > 1e-6) return (1.0 - x0) / (x - x0);
  return 1000.0;
}

// The pole rule of one surface on a crossing (limit 0.001 for two surfaces,
// 0.01 for a surface and a plane): 1 when the parameter was put on the pole.
int snapToPole(int surface, float* u, float* v, double limit, bool highNeedsFlag) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  float* x = nullptr;
  if (c.collapseKind[surface] == 1) {
    x = u;
  } else if (c.collapseKind[surface] == 2) {
    x = v;
  } else {
    return 0;
  }
  // Without highNeedsFlag, a surface collapsed at its low end is not tested at the high end, and
  // any other collapsed one is tested there without asking collapseHigh. With it, each end is
  // tested by its own flag.
  if (c.collapseLow[surface] == 1) {
    if (*x < limit) {
      *x = 0.0f;
      return 1;
    }
    if (!highNeedsFlag) return 0;
  }
  if ((!highNeedsFlag || c.collapseHigh[surface] == 1) && *x > 1.0 - limit) {
    *x = 1.0f;
    return 1;
  }
  return 0;
}

// Whether s lies on the segment from a along d (length len), within a squared
// distance of 1e-6 of its line.
bool onStep(const float* a, const double* d, double len, const float* s) {
  const double w0 = static_cast<double>(a[0]) - s[0];
  const double w1 = static_cast<double>(a[1]) - s[1];
  // ew is the projection of a - s on the step, so the squared offset from the line is |w|^2 -
  // ew^2. For a = (0, 0), d = (1, 0) and s = (0.5, 0.0005), t is 0.5 and that offset 2.5e-7, which
  // passes. len must not be zero.
  const double ew = (d[0] * w0 + d[1] * w1) / len;
  const double t = -ew / len;
  return t >= 0.0 && t <= 1.0 && w0 * w0 + w1 * w1 - ew * ew <= 1e-6;
}

}  // namespace

void SS_TRACE_BOUNDARY_CROSSING(float* nw, const float* old, const int* nStart, const float* starts, int* visited,
                                int* stop) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  double len = 0.0;
  for (const int p : kSsParam) len += (static_cast<double>(nw[p]) - old[p]) * (nw[p] - old[p]);
  len = std::sqrt(len);
  double m = 1000.0;
  for (int k = 0; k < 4; ++k) m = std::min(m, boundFraction(nw[kSsParam[k]], old[kSsParam[k]], old[kSsRate[k]]));
  if (m > 999.0) return;
  // Tested on the point before it is cut back: the collapsed parameter goes to its bound, the
  // others stay as stepped, and no start is marked.
  if (snapToPole(0, &nw[SS_U1], &nw[SS_V1], 0.001, false) || snapToPole(1, &nw[SS_U2], &nw[SS_V2], 0.001, false)) {
    *stop = 1;
    return;
  }
  // One fraction for all four parameters keeps the cut point on the straight step in both
  // surfaces.
  for (const int p : kSsParam) nw[p] = static_cast<float>(old[p] + m * (static_cast<double>(nw[p]) - old[p]));
  double best = 1000.0;
  int k = 0;
  for (int i = 1; i <= *nStart; ++i) {
    const float* s = starts + static_cast<long>(i - 1) * SS_START_WIDTH;
    double d = 0.0;
    for (int j = 0; j < 4; ++j) d += (static_cast<double>(nw[kSsParam[j]]) - s[j]) * (nw[kSsParam[j]] - s[j]);
    d = std::sqrt(d);
    if (d <= best) {
      best = d;
      k = i;
    }
  }
  // A step of parameter length 0.1 snaps to a start closer than 0.005. Without a snap, stop is
  // left alone and the trace can go on from the bound.
  if (k > 0 && best < 0.05 * len) {
    const float* s = starts + static_cast<long>(k - 1) * SS_START_WIDTH;
    for (int j = 0; j < 4; ++j) nw[kSsParam[j]] = s[j];
    *stop = 1;
    visited[k - 1] = 1;
    if (runsAlongSeam(c.closedU1, c.closedV1, nw[SS_U1], nw[SS_V1], nw[SS_DU1], nw[SS_DV1])) {
      SS_TRACE_MARK_SEAM_TWIN(&k, nStart, starts, visited);
    }
    if (runsAlongSeam(c.closedU2, c.closedV2, nw[SS_U2], nw[SS_V2], nw[SS_DU2], nw[SS_DV2])) {
      SS_TRACE_MARK_SEAM_TWIN(&k, nStart, starts, visited);
    }
  }
  // best is still the distance from before the snap, so a cut point exactly on a start skips this
  // pass.
  if (best > 0.0) SS_TRACE_MARK_PASSED_STARTS(old, nw, nStart, starts, visited);
}

void SS_TRACE_MARK_PASSED_STARTS(const float* old, const float* nw, const int* nStart, const float* starts,
                                 int* visited) {
  const float o1[2] = {old[SS_U1], old[SS_V1]}, o2[2] = {old[SS_U2], old[SS_V2]};
  const double d1[2] = {static_cast<double>(nw[SS_U1]) - old[SS_U1], static_cast<double>(nw[SS_V1]) - old[SS_V1]};
  const double d2[2] = {static_cast<double>(nw[SS_U2]) - old[SS_U2], static_cast<double>(nw[SS_V2]) - old[SS_V2]};
  const double l1 = std::hypot(d1[0], d1[1]), l2 = std::hypot(d2[0], d2[1]);
  // onStep divides by these lengths, so a step that stands still on either surface marks nothing.
  if (l1 == 0.0 || l2 == 0.0) return;
  for (int i = 1; i <= *nStart; ++i) {
    if (visited[i - 1]) continue;
    const float* s = starts + static_cast<long>(i - 1) * SS_START_WIDTH;
    if (onStep(o1, d1, l1, s + SS_START_U1) && onStep(o2, d2, l2, s + SS_START_U2)) visited[i - 1] = 1;
  }
}

void SS_TRACE_BOUNDARY_STOP(float* state, int* stop, const int* iStart, const int* nStart, const float* starts,
                            int* visited, int* closed) {
  for (int k = 0; k < 4; ++k) {
    float& x = state[kSsParam[k]];
    const float d = state[kSsRate[k]];
    float bound = -1.0f;
    if (std::fabs(x) <= 0.0001f && d < -0.0001f) {
      bound = 0.0f;
    } else if (std::fabs(x - 1.0f) <= 0.0001f && d > 0.0001f) {
      bound = 1.0f;
    } else {
      continue;
    }
    // The first parameter that qualifies, in the order u1, v1, u2, v2, ends the loop; a second one
    // at a corner is not put on its bound here.
    x = bound;
    *closed = 0;
    *stop = 1;
    int nearest = 0;
    SS_TRACE_MATCH_START(state, iStart, nStart, starts, visited, &nearest, closed);
    return;
  }
}

void SP_TRACE_BOUNDARY_CROSSING(float* nw, const float* old, const int* nStart, const float* starts, int* visited,
                                int* stop) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  const double len = std::hypot(static_cast<double>(nw[0]) - old[0], static_cast<double>(nw[1]) - old[1]);
  double m = 1000.0;
  for (int k = 0; k < 2; ++k) {
    // With rates 0.01 in u and 1 in v, u is skipped because 0.01 does not exceed 0.05. This ratio
    // uses the rates of nw, the outward test those of old.
    if (std::fabs(nw[2 + k]) > 0.05f * std::fabs(nw[3 - k])) m = std::min(m, boundFraction(nw[k], old[k], old[2 + k]));
  }
  if (m > 999.0) return;
  if (snapToPole(0, &nw[0], &nw[1], 0.01, true)) {
    *stop = 1;
    return;
  }
  for (int k = 0; k < 2; ++k) {
    // The clamp catches rounding and a parameter skipped above, which may lie outside the square.
    nw[k] = std::clamp(static_cast<float>(old[k] + m * (static_cast<double>(nw[k]) - old[k])), 0.0f, 1.0f);
  }
  *stop = 1;
  double best = 1000.0;
  int k = 0;
  for (int i = 1; i <= *nStart; ++i) {
    const float* s = starts + static_cast<long>(i - 1) * SP_START_WIDTH;
    const double d = std::hypot(static_cast<double>(nw[0]) - s[0], static_cast<double>(nw[1]) - s[1]);
    if (d <= best) {
      best = d;
      k = i;
    }
  }
  if (k > 0) {
    const float* s = starts + static_cast<long>(k - 1) * SP_START_WIDTH;
    // The nearest start is marked visited at any distance, but nw moves onto it just when it is
    // closer than the uncut step was long.
    if (best < len) {
      nw[0] = s[0];
      nw[1] = s[1];
    }
    visited[k - 1] = 1;
    if (c.closedU && atSeam(nw[0]) && std::fabs(nw[3]) > 10.0f * std::fabs(nw[2])) {
      SP_TRACE_MARK_SEAM_TWIN(&k, nStart, starts, visited);
    }
    if (c.closedV && atSeam(nw[1]) && std::fabs(nw[2]) > 10.0f * std::fabs(nw[3])) {
      SP_TRACE_MARK_SEAM_TWIN(&k, nStart, starts, visited);
    }
  }
  SP_TRACE_MARK_PASSED_STARTS(old, nw, nStart, starts, visited);
}

void SP_TRACE_MARK_PASSED_STARTS(const float* old, const float* nw, const int* nStart, const float* starts,
                                 int* visited) {
  const double d[2] = {static_cast<double>(nw[0]) - old[0], static_cast<double>(nw[1]) - old[1]};
  const double len = std::hypot(d[0], d[1]);
  if (len == 0.0) return;
  for (int i = 1; i <= *nStart; ++i) {
    if (visited[i - 1]) continue;
    if (onStep(old, d, len, starts + static_cast<long>(i - 1) * SP_START_WIDTH)) visited[i - 1] = 1;
  }
}

void SP_TRACE_BOUNDARY_STOP(float* state, int* stop, const int* iStart, const int* nStart, const float* starts,
                            int* visited, int* closed) {
  for (int k = 0; k < 2; ++k) {
    float& x = state[k];
    const float d = state[2 + k];
    if (std::fabs(x) <= 0.0001f && d < -0.0001f) {
      x = 0.0f;
    } else if (std::fabs(x - 1.0f) <= 0.0001f && d > 0.0001f) {
      x = 1.0f;
    } else {
      continue;
    }
    // By now x has been put on the bound, and it stays there even when a negligible rate lets the
    // trace go on.
    if (std::fabs(d) < 0.05f * std::fabs(state[3 - k])) return;
    *closed = 0;
    *stop = 1;
    int nearest = 0;
    SP_TRACE_MATCH_START(state, iStart, nStart, starts, visited, &nearest, closed);
    return;
  }
}
