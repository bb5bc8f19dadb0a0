/*
 * Decides which listed start points a trace has run into, at its end or along one accepted step,
 * and records them in the caller's visited array. Starts are numbered from 1, so the mark of start
 * i is visited[i - 1]. The match functions take the nearest start and may move the state onto it;
 * the step functions project the candidates onto the straight parameter segment from the old to
 * the new point. Both then mark seam twins, using the closure flags of the trace context. The
 * closed and stop flags are only ever set here, so the caller has to clear them first.
 */
#include "solidtools/trace/tracestarts.h"

#include <cmath>

#include "solidtools/trace/tracecontext.h"
#include "solidtools/trace/tracemath.h"
#include "solidtools/trace/traceseam.h"

namespace {

using trace_detail::runsAlongSeam;

constexpr double kReach = 0.005;
// Slack at the segment ends, so that a foot which rounding puts at -5e-7 or 1.0000005 still counts
// as inside.
constexpr double kFracLow = -1e-6;
constexpr double kFracHigh = 1.000001;

// The position is read in the layout of a start record and the rates in that of a state, so the
// two pointers cannot be exchanged. Each surface is tested by itself, because the curve may follow
// a seam on just one of them.
void markTwinsSs(int k, const float* at, const float* rates, const int* nStart, const float* starts, int* visited) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  if (runsAlongSeam(c.closedU1, c.closedV1, at[SS_START_U1], at[SS_START_V1], rates[SS_DU1], rates[SS_DV1])) {
    SS_TRACE_MARK_SEAM_TWIN(&k, nStart, starts, visited);
  }
  if (runsAlongSeam(c.closedU2, c.closedV2, at[SS_START_U2], at[SS_START_V2], rates[SS_DU2], rates[SS_DV2])) {
    SS_TRACE_MARK_SEAM_TWIN(&k, nStart, starts, visited);
  }
}

void markTwinSp(int k, const float* at, const float* rates, const int* nStart, const float* starts, int* visited) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  if (runsAlongSeam(c.closedU, c.closedV, at[0], at[1], rates[2], rates[3])) {
    SP_TRACE_MARK_SEAM_TWIN(&k, nStart, starts, visited);
  }
}

double sq(double x) { return x * x; }

// Whether s lies within kReach of the segment from a along d (squared
// length dd), its foot falling inside the segment.
bool onSegment(const float* a, const double* d, double dd, const float* s) {
  if (dd <= 1e-30) return false;
  const double w0 = static_cast<double>(s[0]) - a[0];
  const double w1 = static_cast<double>(s[1]) - a[1];
  // The foot as a fraction of the step: from (0.2, 0.5) along (0.1, 0), the start (0.25, 0.503)
  // has t = 0.5 and lies 0.003 off the segment, so it is reached.
  const double t = (d[0] * w0 + d[1] * w1) / dd;
  if (t < kFracLow || t > kFracHigh) return false;
  return std::hypot(w0 - t * d[0], w1 - t * d[1]) <= kReach;
}

bool within(const float* a, const float* b, double tol) {
  return std::hypot(static_cast<double>(a[0]) - b[0], static_cast<double>(a[1]) - b[1]) <= tol;
}

}  // namespace

void SS_TRACE_MATCH_START(float* state, const int* iStart, const int* nStart, const float* starts, int* visited,
                          int* nearest, int* closed) {
  // Parameters between 0 and 1 give a squared distance of at most 4, so k stays 0 only when the
  // list is empty.
  double best = 10000.0;
  int k = 0;
  for (int i = 1; i <= *nStart; ++i) {
    const float* s = starts + static_cast<long>(i - 1) * SS_START_WIDTH;
    const double d = sq(state[SS_U1] - s[SS_START_U1]) + sq(state[SS_V1] - s[SS_START_V1]) +
                     sq(state[SS_U2] - s[SS_START_U2]) + sq(state[SS_V2] - s[SS_START_V2]);
    if (d <= best) {
      best = d;
      k = i;
    }
  }
  *nearest = k;
  if (k == 0) return;
  // This has to come before the mark set below; otherwise a first arrival at the own start would
  // already look like a closed loop.
  if (k == *iStart && visited[k - 1]) *closed = 1;
  // The limit applies to the squared distance, so the snap reaches about 0.07, much further than
  // kReach.
  if (best > 0.005) return;
  const float* s = starts + static_cast<long>(k - 1) * SS_START_WIDTH;
  visited[k - 1] = 1;
  state[SS_U1] = s[SS_START_U1];
  state[SS_V1] = s[SS_START_V1];
  state[SS_U2] = s[SS_START_U2];
  state[SS_V2] = s[SS_START_V2];
  markTwinsSs(k, s, state, nStart, starts, visited);
}

void SS_TRACE_STARTS_ON_STEP(const float* old, const float* nw, const int* iStart, const int* nStart,
                             const float* starts, int* visited, int* closed, int* stop) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  const float old1[2] = {old[SS_U1], old[SS_V1]};
  const float old2[2] = {old[SS_U2], old[SS_V2]};
  const double d1[2] = {static_cast<double>(nw[SS_U1]) - old[SS_U1], static_cast<double>(nw[SS_V1]) - old[SS_V1]};
  const double d2[2] = {static_cast<double>(nw[SS_U2]) - old[SS_U2], static_cast<double>(nw[SS_V2]) - old[SS_V2]};
  const double dd1 = d1[0] * d1[0] + d1[1] * d1[1];
  const double dd2 = d2[0] * d2[0] + d2[1] * d2[1];
  const double len1 = std::sqrt(dd1), len2 = std::sqrt(dd2);
  for (int i = 1; i <= *nStart; ++i) {
    // The own start is tested even when visited, since that is how a loop is found to close.
    if (visited[i - 1] && i != *iStart) continue;
    const float* s = starts + static_cast<long>(i - 1) * SS_START_WIDTH;
    const float* s1 = s + SS_START_U1;
    const float* s2 = s + SS_START_U2;
    // The step leaves from this start. Marking it without calling it reached keeps the first step
    // of a trace from closing on its own start.
    if (within(s1, old1, 1e-6) && within(s2, old2, 1e-6)) {
      visited[i - 1] = 1;
      continue;
    }
    bool reached = false;
    bool decided = false;
    // The surface with the longer parameter step is preferred. Once the foot falls inside the
    // segment on surface 1, its answer is final, even if the start lies too far off; surface 2 is
    // asked only otherwise.
    if (dd1 >= dd2 && dd1 > 1e-30) {
      const double t = (d1[0] * (s1[0] - old1[0]) + d1[1] * (s1[1] - old1[1])) / dd1;
      if (t >= kFracLow && t <= kFracHigh) {
        decided = true;
        reached = onSegment(old1, d1, dd1, s1);
      }
    }
    // A step without movement on surface 2 reaches nothing there.
    if (!decided) reached = onSegment(old2, d2, dd2, s2);
    if (!reached) continue;
    // Closure is reported before the seam guards below, so it holds even when they leave the start
    // unmarked.
    if (i == *iStart) {
      *closed = 1;
      *stop = 1;
    }
    // With a step of length 0.02 ending at u = 0.99, a start at u = 0 is 0.99 away and is skipped.
    // Where both parameters are closed, only u is compared.
    if (c.closedU1 ? std::fabs(nw[SS_U1] - s[SS_START_U1]) > len1
                   : (c.closedV1 && std::fabs(nw[SS_V1] - s[SS_START_V1]) > len1)) {
      continue;
    }
    if (c.closedU2 ? std::fabs(nw[SS_U2] - s[SS_START_U2]) > len2
                   : (c.closedV2 && std::fabs(nw[SS_V2] - s[SS_START_V2]) > len2)) {
      continue;
    }
    visited[i - 1] = 1;
    markTwinsSs(i, s, nw, nStart, starts, visited);
  }
}

void SP_TRACE_MATCH_START(float* state, const int* iStart, const int* nStart, const float* starts, int* visited,
                          int* nearest, int* closed) {
  double best = 10000.0;
  int k = 0;
  for (int i = 1; i <= *nStart; ++i) {
    const float* s = starts + static_cast<long>(i - 1) * SP_START_WIDTH;
    const double d = sq(state[0] - s[0]) + sq(state[1] - s[1]);
    if (d <= best) {
      best = d;
      k = i;
    }
  }
  *nearest = k;
  if (k == 0) return;
  if (k == *iStart && visited[k - 1]) *closed = 1;
  if (best > 0.001) return;
  const float* s = starts + static_cast<long>(k - 1) * SP_START_WIDTH;
  visited[k - 1] = 1;
  state[0] = s[0];
  state[1] = s[1];
  markTwinSp(k, s, state, nStart, starts, visited);
}

void SP_TRACE_STARTS_ON_STEP(const float* old, const float* nw, const int* iStart, const int* nStart,
                             const float* starts, int* visited, const int* /*spare*/, int* closed, int* stop) {
  const double d[2] = {static_cast<double>(nw[0]) - old[0], static_cast<double>(nw[1]) - old[1]};
  const double dd = d[0] * d[0] + d[1] * d[1];
  // The squared length is compared, so steps up to 1e-10 long stop the trace before any start is
  // looked at.
  if (dd <= 1e-20) {
    *stop = 1;
    return;
  }
  for (int i = 1; i <= *nStart; ++i) {
    if (visited[i - 1] && i != *iStart) continue;
    const float* s = starts + static_cast<long>(i - 1) * SP_START_WIDTH;
    if (within(s, old, 1e-6)) {
      visited[i - 1] = 1;
      continue;
    }
    if (!onSegment(old, d, dd, s)) continue;
    if (i == *iStart) {
      *closed = 1;
      *stop = 1;
    }
    visited[i - 1] = 1;
    markTwinSp(i, s, nw, nStart, starts, visited);
  }
}
