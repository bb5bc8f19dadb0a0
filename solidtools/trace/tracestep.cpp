/*
 * Advances a trace by one point: predict along the rates, correct back to the intersection, then
 * let the bound and start events decide whether the trace stops. Each attempt works on a copy, nw,
 * built afresh from the unchanged state, so a step can be retried with another length without
 * drift. The state is the old end of the step for the crossing and start tests and therefore takes
 * nw only after them. The two-surface step corrects four parameters against the gap between two
 * surface points, the plane step two parameters against the distance to the plane.
 */
#include "solidtools/trace/tracestep.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geom/eval/geosurface.h"
#include "solidtools/trace/tracebounds.h"
#include "solidtools/trace/tracecontext.h"
#include "solidtools/trace/tracemath.h"
#include "solidtools/trace/tracemarch.h"
#include "solidtools/trace/traceseam.h"
#include "solidtools/trace/tracestarts.h"

namespace {

using trace_detail::clamp01;

constexpr int kOrder = 3;
// Halvings of a step whose prediction runs away from the curve.
constexpr int kMaxHalvings = 60;

// Only status 1 counts as a failed evaluation; any other status lets the record be used.
bool evalSingle(const int32_t* surface, float u, float v, float* record) {
  int status = 0;
  SGM_SURFACE_EVALUATE(surface, &u, &v, &kOrder, record, &status);
  return status != 1;
}

bool evalDouble(const int32_t* surface, float u, float v, double* record) {
  const double du = u, dv = v;
  int status = 0;
  SRFEVL_DBL(surface, &du, &dv, &kOrder, record, &status);
  return status != 1;
}

void toSingle(const double* in, float* out) {
  for (int i = 0; i < TRACE_EVAL_RECORD; ++i) out[i] = static_cast<float>(in[i]);
}

// The projection of the record's point onto the plane and the plane normal.
void writeFoot(const float* plane, const float* point, float* foot) {
  // Signed distance to the plane, which needs a unit normal. For the plane (0, 0, 1, 2) and the
  // point (1, 1, 5) it is 3, and the foot is (1, 1, 2).
  const double off = static_cast<double>(plane[0]) * point[0] + static_cast<double>(plane[1]) * point[1] +
                     static_cast<double>(plane[2]) * point[2] - plane[3];
  for (int i = 0; i < 3; ++i) {
    foot[i] = static_cast<float>(point[i] - off * plane[i]);
    foot[3 + i] = plane[i];
  }
}

// Moves the point onto unvisited starts within 0.01 of it, again from the
// first start after each capture, and marks them visited.
void chainedCapture(float* nw, const int* nStart, const float* starts, int* visited) {
  // The search begins again because the moved point may now be near a start that was out of reach
  // before. It ends, as each capture uses up one unvisited start.
  for (bool moved = true; moved;) {
    moved = false;
    for (int i = 1; i <= *nStart; ++i) {
      if (visited[i - 1]) continue;
      const float* s = starts + static_cast<long>(i - 1) * SP_START_WIDTH;
      if (std::hypot(static_cast<double>(nw[0]) - s[0], static_cast<double>(nw[1]) - s[1]) < 0.01) {
        nw[0] = s[0];
        nw[1] = s[1];
        visited[i - 1] = 1;
        moved = true;
        break;
      }
    }
  }
}

}  // namespace

void SS_TRACE_STEP(const int32_t* surface1, const int32_t* surface2, float* state, float* record1, float* record2,
                   const int* nStart, const int* iStart, const float* starts, int* visited, const int* /*spare1*/,
                   const int* /*spare2*/, int* closed, int* stop, int* fail) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  *fail = 0;
  // The step length below is worked out from these records, so they must belong to the current
  // state.
  if (!evalSingle(surface1, state[SS_U1], state[SS_V1], record1) ||
      !evalSingle(surface2, state[SS_U2], state[SS_V2], record2)) {
    *fail = 1;
    return;
  }
  float h = 0.0f;
  SS_TRACE_STEP_LENGTH(state, record1, record2, &h);
  int doublings = 0, halvings = 0;
  double r1[TRACE_EVAL_RECORD] = {}, r2[TRACE_EVAL_RECORD] = {};
  float nw[8];
  auto evalNew = [&]() {
    return evalDouble(surface1, nw[SS_U1], nw[SS_V1], r1) && evalDouble(surface2, nw[SS_U2], nw[SS_V2], r2);
  };
  bool accepted = false;  // the events of an accepted point run
  for (;;) {
    std::copy(state, state + 8, nw);
    // The rate of the parameter at index p is stored at p + 2; the loop relies on that layout.
    for (const int p : {SS_U1, SS_V1, SS_U2, SS_V2}) nw[p] = clamp01(state[p] + static_cast<double>(h) * state[p + 2]);
    SS_TRACE_BOUNDARY_CROSSING(nw, state, nStart, starts, visited, stop);
    if (*stop) {
      // Progress is judged by the parameters of surface 1 alone.
      const bool progress = std::hypot(static_cast<double>(nw[SS_U1]) - state[SS_U1],
                                       static_cast<double>(nw[SS_V1]) - state[SS_V1]) >= 1e-6;
      if (!progress && doublings < 3) {
        h *= 2.0f;
        ++doublings;
        continue;
      }
      if (!progress) *fail = 1;
      if (!evalNew()) {
        *fail = 1;
        return;
      }
      break;
    }
    float best[8];
    std::copy(nw, nw + 8, best);
    // Gaps above 1 restart the step, so this initial value lets any smaller gap become the best so
    // far.
    double bestDist = 1.0;
    bool restart = false, converged = false, crossed = false;
    for (int round = 0; round < 10; ++round) {
      if (!evalNew()) {
        *fail = 1;
        return;
      }
      const double e[3] = {r1[0] - r2[0], r1[1] - r2[1], r1[2] - r2[2]};
      const double dist = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
      // Too far apart for a correction to be trusted: the step is predicted again from the state
      // with half the length.
      if (dist > 1.0) {
        restart = true;
        break;
      }
      if (dist < bestDist) {
        std::copy(nw, nw + 8, best);
        bestDist = dist;
      }
      if (dist <= c.pointTol) {
        converged = true;
        break;
      }
      float d[4];
      int failed = 0;
      SS_TRACE_CORRECT(r1, r2, e, &d[0], &d[1], &d[2], &d[3], &failed);
      const int params[4] = {SS_U1, SS_V1, SS_U2, SS_V2};
      for (int k = 0; k < 4; ++k) {
        const int p = params[k];
        // Without a usable correction the point goes halfway back to the state: from 0.6 with the
        // state at 0.4, delta is -0.1 and the new value 0.5.
        const double delta = failed ? 0.5 * (static_cast<double>(state[p]) - nw[p]) : d[k];
        nw[p] = clamp01(nw[p] + delta);
      }
      // A correction can also carry the point over a bound. The step then ends there, and the
      // events of an accepted point are not run.
      SS_TRACE_BOUNDARY_CROSSING(nw, state, nStart, starts, visited, stop);
      if (*stop) {
        crossed = true;
        break;
      }
    }
    if (restart) {
      if (++halvings > kMaxHalvings) {
        *fail = 1;
        return;
      }
      h *= 0.5f;
      continue;
    }
    if (!crossed) {
      if (!converged) {
        // Even when this sets fail, the code below still runs and moves the state, so the caller
        // has to look at fail before using it.
        if (bestDist > 10.0 * c.pointTol) {
          *fail = 1;
        } else {
          std::copy(best, best + 8, nw);
        }
      }
      accepted = true;
    }
    break;
  }
  if (accepted) {
    // Both calls need the old state, so they come before the copy into it. Starts along the step
    // are looked for only if the bound has not already stopped the trace.
    SS_TRACE_BOUNDARY_STOP(nw, stop, iStart, nStart, starts, visited, closed);
    if (!*stop) SS_TRACE_STARTS_ON_STEP(state, nw, iStart, nStart, starts, visited, closed, stop);
  }
  std::copy(nw, nw + 8, state);
  toSingle(r1, record1);
  toSingle(r2, record2);
}

void SP_TRACE_STEP(const float* plane, const int32_t* surface, float* state, float* record, float* foot,
                   const int* nStart, const int* iStart, const float* starts, int* visited, const int* /*spare*/,
                   int* closed, int* stop, int* fail) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  *fail = 0;
  for (int i = 0; i < 3; ++i) foot[3 + i] = plane[i];
  if (!evalSingle(surface, state[0], state[1], record)) {
    *fail = 1;
    return;
  }
  writeFoot(plane, record, foot);
  float h = 0.0f;
  SP_TRACE_STEP_LENGTH(state, record, foot, &h);
  const double np[3] = {plane[0], plane[1], plane[2]};
  // No real correction equals these values, so the first round cannot pass for one whose change
  // has stopped changing.
  double pu = FLT_MAX, pv = FLT_MAX;
  int halvings = 0;
  float nw[4];
  // The state moves first and is then evaluated again, so that record and foot belong to exactly
  // the stored parameters. If that evaluation fails, the state has already moved.
  auto finish = [&]() {
    std::copy(nw, nw + 4, state);
    if (!evalSingle(surface, state[0], state[1], record)) {
      *fail = 1;
      return;
    }
    writeFoot(plane, record, foot);
  };
  // The pole fallback after repeated failed corrections.
  auto poleFallback = [&]() {
    // Collapse kind 1 tests u, any other nonzero kind v. Within 0.01 of a collapsed side the state
    // jumps to the nearest unvisited start, however far away it is; closed and stop are left as
    // they are. With no collapse, no side near or no start left, the step fails.
    const int kind = c.collapseKind[0];
    if (kind == 0) {
      *fail = 1;
      return;
    }
    const float x = kind == 1 ? state[0] : state[1];
    const bool near = (c.collapseLow[0] && x <= 0.01f) || (c.collapseHigh[0] && x >= 0.99f);
    int k = 0;
    if (near) {
      double best = 1e10;
      for (int i = 1; i <= *nStart; ++i) {
        if (visited[i - 1]) continue;
        const float* s = starts + static_cast<long>(i - 1) * SP_START_WIDTH;
        const double d = std::hypot(static_cast<double>(state[0]) - s[0], static_cast<double>(state[1]) - s[1]);
        if (d < best) {
          best = d;
          k = i;
        }
      }
    }
    if (k == 0) {
      *fail = 1;
      return;
    }
    const float* s = starts + static_cast<long>(k - 1) * SP_START_WIDTH;
    visited[k - 1] = 1;
    state[0] = s[0];
    state[1] = s[1];
    if (!evalSingle(surface, state[0], state[1], record)) {
      *fail = 1;
      return;
    }
    writeFoot(plane, record, foot);
  };
  for (;;) {
    nw[0] = clamp01(state[0] + static_cast<double>(h) * state[2]);
    nw[1] = clamp01(state[1] + static_cast<double>(h) * state[3]);
    nw[2] = state[2];
    nw[3] = state[3];
    if (c.poleOnPlane) {
      // The parameter that runs towards the pole. A prediction of 0.006 is put at exactly 0 and
      // ends the trace there without any correction; the other parameter keeps its predicted
      // value.
      const int x = c.collapseKind[0] == 1 ? 0 : 1;
      float at = -1.0f;
      if (c.poleLowOnPlane && nw[x] <= 0.01f) {
        at = 0.0f;
      } else if (c.poleHighOnPlane && nw[x] > 0.99f) {
        at = 1.0f;
      }
      if (at >= 0.0f) {
        nw[x] = at;
        state[0] = nw[0];
        state[1] = nw[1];
        *stop = 1;
        if (!evalSingle(surface, state[0], state[1], record)) {
          *fail = 1;
          return;
        }
        writeFoot(plane, record, foot);
        return;
      }
    }
    SP_TRACE_BOUNDARY_CROSSING(nw, state, nStart, starts, visited, stop);
    if (*stop) {
      chainedCapture(nw, nStart, starts, visited);
      finish();
      return;
    }
    // Counted anew for each step length, while the halvings add up over the whole call.
    int failures = 0;
    bool restart = false;
    for (int round = 0; round < 100; ++round) {
      double r[TRACE_EVAL_RECORD];
      if (!evalDouble(surface, nw[0], nw[1], r)) {
        *fail = 1;
        return;
      }
      // The error vector is the offset along the normal, so with a unit normal its length is the
      // distance to the plane.
      const double off = np[0] * r[0] + np[1] * r[1] + np[2] * r[2] - plane[3];
      const double e[3] = {off * np[0], off * np[1], off * np[2]};
      const double dist = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
      if (dist > 1.0) {
        restart = true;
        break;
      }
      bool converged = dist <= c.pointTol;
      if (!converged) {
        float du = 0.0f, dv = 0.0f;
        int failed = 0;
        SP_TRACE_CORRECT(plane, r, e, &du, &dv, &failed);
        if (failed) {
          // The first three failures each pull the point halfway back to the state; the fourth
          // gives up on correcting.
          if (++failures > 3) {
            poleFallback();
            return;
          }
          du = static_cast<float>(0.5 * (static_cast<double>(state[0]) - nw[0]));
          dv = static_cast<float>(0.5 * (static_cast<double>(state[1]) - nw[1]));
        }
        // A negligible correction, or one that repeats the previous round's, ends the iteration.
        // It is not applied, and the point is accepted as it stands, even if it is further than
        // pointTol from the plane.
        if ((std::fabs(du) <= c.epsilon && std::fabs(dv) <= c.epsilon) ||
            (std::fabs(du - pu) <= c.epsilon && std::fabs(dv - pv) <= c.epsilon)) {
          converged = true;
        } else {
          pu = du;
          pv = dv;
          nw[0] = clamp01(static_cast<double>(nw[0]) + du);
          nw[1] = clamp01(static_cast<double>(nw[1]) + dv);
          SP_TRACE_BOUNDARY_CROSSING(nw, state, nStart, starts, visited, stop);
          if (*stop) {
            chainedCapture(nw, nStart, starts, visited);
            finish();
            return;
          }
        }
      }
      if (converged) {
        SP_TRACE_BOUNDARY_STOP(nw, stop, iStart, nStart, starts, visited, closed);
        // The state must still hold the old point here, which is why finish comes last. Capturing
        // starts before it lets the final evaluation include the snap.
        if (!*stop) SP_TRACE_STARTS_ON_STEP(state, nw, iStart, nStart, starts, visited, nullptr, closed, stop);
        if (*stop) chainedCapture(nw, nStart, starts, visited);
        finish();
        return;
      }
    }
    // All rounds were used without convergence. Only nw has changed, so the state, record and foot
    // still describe the old point.
    if (!restart) {
      *fail = 1;
      return;
    }
    if (++halvings > kMaxHalvings) {
      *fail = 1;
      return;
    }
    h *= 0.5f;
  }
}
