/*
 * Marches one branch of an intersection curve, between two surfaces or a surface and a plane, from
 * a numbered start point into an array of records. After evaluating the start, finding a direction
 * and handling starts on a seam, each function repeats step, turn-back test, direction, boundary
 * test and record until a stop, a full output, a failure or the step limit ends it. State and
 * evaluation records must describe the same point when a record is written, so the surfaces are
 * evaluated again after a contact or boundary move. A count of 0 on entry means a new branch,
 * whose start point is recorded too.
 */
#include "solidtools/trace/tracebranch.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/geotol.h"
#include "geom/eval/geosurface.h"
#include "solidtools/trace/tracebounds.h"
#include "solidtools/trace/tracecontact.h"
#include "solidtools/trace/tracecontext.h"
#include "solidtools/trace/tracemarch.h"
#include "solidtools/trace/traceseam.h"
#include "solidtools/trace/tracestarts.h"
#include "solidtools/trace/tracestep.h"

namespace tracebranch_impl {

constexpr int kOrder = 3;
constexpr float kSeamBand = 0.001f;
// Stands in when the geometry tolerance cannot be read.
constexpr double kDefaultGeoTol = 0.005;

bool evalSingle(const int32_t* surface, float u, float v, float* record) {
  int status = 0;
  SGM_SURFACE_EVALUATE(surface, &u, &v, &kOrder, record, &status);
  // Status 1 alone counts as a failure; other values are accepted.
  return status != 1;
}

// The projection of the record's point onto the plane and the plane normal.
void writeFoot(const float* plane, const float* point, float* foot) {
  // The plane is a normal n and an offset d with n.x = d. For 0, 0, 1, 2 and a point at z = 5, off
  // is 3 and the foot lies at z = 2. This needs a normal of unit length.
  const double off = static_cast<double>(plane[0]) * point[0] + static_cast<double>(plane[1]) * point[1] +
                     static_cast<double>(plane[2]) * point[2] - plane[3];
  for (int i = 0; i < 3; ++i) {
    foot[i] = static_cast<float>(point[i] - off * plane[i]);
    foot[3 + i] = plane[i];
  }
}

void crossF(const float* a, const float* b, double* c) {
  c[0] = static_cast<double>(a[1]) * b[2] - static_cast<double>(a[2]) * b[1];
  c[1] = static_cast<double>(a[2]) * b[0] - static_cast<double>(a[0]) * b[2];
  c[2] = static_cast<double>(a[0]) * b[1] - static_cast<double>(a[1]) * b[0];
}
double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool nearSeam(float x) { return x < kSeamBand || x > 1.0f - kSeamBand; }

// Ends a march that neither stops nor fills the output: capacity 10 allows 1000 steps, capacity
// 100 allows 5000.
int stepLimit(int capacity) { return std::max(1000, 50 * capacity); }

// The end tests of a trace: one point is no curve; two points whose first
// four record values lie within the geometry tolerance are none either.
void endTests(const float* output, int width, int* count, int* closed) {
  if (*count == 1) {
    *count = 0;
    *closed = 0;
  } else if (*count == 2) {
    float tol = 0.0f;
    const double t = SgmGetGeoTol(0, &tol) == 0 ? tol : kDefaultGeoTol;
    // A record may be narrower than four values; without the limit the second record would be read
    // past its end.
    const int n = std::min(width, 4);
    double d2 = 0.0;
    for (int k = 0; k < n; ++k) {
      const double d = static_cast<double>(output[width + k]) - output[k];
      d2 += d * d;
    }
    if (std::sqrt(d2) < t) *count = 0;
  }
}

}  // namespace tracebranch_impl

void SS_TRACE_BRANCH(const int32_t* surface1, const int32_t* surface2, const int* nStart, int* iStart,
                     const float* starts, int* visited, const int* spare1, const int* direction, const int* capacity,
                     const int* mode, const int* width, const int* spare2, float* output, int* count, int* closed) {
  using namespace tracebranch_impl;
  const IntersectTraceContext& c = IntersectTraceContextGet();
  // Has to be read before count is cleared. With a non-zero count on entry the start point is not
  // recorded.
  const bool first = *count == 0;
  *count = 0;
  *closed = 0;
  int stop = 0, full = 0, fail = 0, tangent = 0;
  const bool anyClosed = c.closedU1 || c.closedV1 || c.closedU2 || c.closedV2;
  float rec1[TRACE_EVAL_RECORD] = {}, rec2[TRACE_EVAL_RECORD] = {};
  float state[8] = {};
  const float* s0 = starts + static_cast<long>(*iStart - 1) * SS_START_WIDTH;
  state[SS_U1] = s0[SS_START_U1], state[SS_V1] = s0[SS_START_V1];
  state[SS_U2] = s0[SS_START_U2], state[SS_V2] = s0[SS_START_V2];
  auto evalBoth = [&]() {
    return evalSingle(surface1, state[SS_U1], state[SS_V1], rec1) &&
           evalSingle(surface2, state[SS_U2], state[SS_V2], rec2);
  };
  auto record = [&]() { SS_TRACE_RECORD_POINT(rec1, rec2, state, output, capacity, mode, width, count, &full); };
  auto end = [&]() { endTests(output, *width, count, closed); };
  if (!evalBoth()) return end();
  double t0[3], t[3];
  // Reference for the turn-back test in the loop: the cross product of the vectors at offset 3 of
  // both records. Steps that go on along the curve replace it with their own.
  crossF(rec1 + 3, rec2 + 3, t0);

  SS_TRACE_DIRECTION(state, rec1, rec2, direction, &stop, &tangent);
  if (stop) {
    // Without a closed parameter a stop at the start is final. Otherwise direction 1 tries a seam
    // jump, which is handed iStart, so the start record is looked up afresh below.
    if (!anyClosed) return end();
    if (*direction == 1) SS_TRACE_SEAM_JUMP(nStart, starts, state, iStart, visited, direction, &stop);
  }
  if (anyClosed && *direction == 1) {
    const float* s = starts + static_cast<long>(*iStart - 1) * SS_START_WIDTH;
    // Closed parameter, its value, its rate, the other rate of its surface.
    const struct {
      int closed;
      float value, rate, other;
    } tests[4] = {{c.closedU1, s[SS_START_U1], state[SS_DU1], state[SS_DV1]},
                  {c.closedV1, s[SS_START_V1], state[SS_DV1], state[SS_DU1]},
                  {c.closedU2, s[SS_START_U2], state[SS_DU2], state[SS_DV2]},
                  {c.closedV2, s[SS_START_V2], state[SS_DV2], state[SS_DU2]}};
    // A start at u1 = 0.0005 with rates 0.05 in u1 and 1 in v1 runs along the seam, since 1
    // exceeds 10 times 0.05, and its twin is marked. This happens even if the trace then ends at
    // the stop test.
    for (const auto& q : tests)
      if (q.closed && nearSeam(q.value) && std::fabs(q.other) > 10.0f * std::fabs(q.rate))
        SS_TRACE_MARK_SEAM_TWIN(iStart, nStart, starts, visited);
  }
  if (stop) return end();
  if (first) record();
  if (full) return end();

  for (int steps = 0; steps < stepLimit(*capacity); ++steps) {
    float prev[8];
    std::copy(state, state + 8, prev);
    SS_TRACE_STEP(surface1, surface2, state, rec1, rec2, nStart, iStart, starts, visited, spare1, spare2, closed, &stop,
                  &fail);
    if (fail) break;
    // With one record or none, a stop or closure reported by the step is dropped, so the march can
    // get away from its start.
    if (*count <= 1) stop = 0, *closed = 0;
    crossF(rec1 + 3, rec2 + 3, t);
    // The product is zero or negative once the direction has swung by a right angle or more.
    if (dot3(t, t0) <= 0.0 && *count >= 2) {
      // The curve turned back: the surfaces touch between the last two
      // points; the contact point replaces the last record.
      stop = 1;
      SS_TANGENT_CONTACT_POINT(surface1, surface2, &state[SS_U1], &state[SS_V1], &state[SS_U2], &state[SS_V2]);
      int nearest = 0;
      SS_TRACE_MATCH_START(state, iStart, nStart, starts, visited, &nearest, closed);
      if (!evalBoth()) break;
      // The rates from before the step are kept, as no direction is computed at the contact point.
      state[SS_DU1] = prev[SS_DU1], state[SS_DV1] = prev[SS_DV1];
      state[SS_DU2] = prev[SS_DU2], state[SS_DV2] = prev[SS_DV2];
      // Makes record() write over the last point. Coming after the evaluation, it leaves that
      // point in place when the evaluation fails.
      --*count;
    } else {
      std::copy(t, t + 3, t0);
      if (*closed && *count <= 2) *closed = 0;
      if (stop) {
        // The final state may differ from the point last evaluated, and the direction call works
        // from the records.
        if (!evalBoth()) break;
        SS_TRACE_DIRECTION(state, rec1, rec2, direction, &stop, &tangent);
      } else {
        SS_TRACE_DIRECTION(state, rec1, rec2, direction, &stop, &tangent);
        // Here the contact point is added after the last record instead of replacing it.
        if (stop && tangent) {
          SS_TANGENT_CONTACT_POINT(surface1, surface2, &state[SS_U1], &state[SS_V1], &state[SS_U2], &state[SS_V2]);
          int nearest = 0;
          SS_TRACE_MATCH_START(state, iStart, nStart, starts, visited, &nearest, closed);
          if (*count <= 2) *closed = 0;
          if (!evalBoth()) break;
        } else if (!stop) {
          SS_TRACE_BOUNDARY_STOP(state, &stop, iStart, nStart, starts, visited, closed);
          if (*count <= 2) *closed = 0;
          // A stop means a parameter was put on its bound, so the records have to be brought up to
          // the moved point.
          if (stop && !evalBoth()) break;
        }
      }
    }
    record();
    if (stop || full) break;
  }
  end();
}

void SP_TRACE_BRANCH(const float* plane, const int32_t* surface, const int* nStart, int* iStart, const float* starts,
                     int* visited, const int* spare, const int* direction, const int* capacity, const int* mode,
                     const int* width, float* output, int* count, int* closed) {
  using namespace tracebranch_impl;
  const IntersectTraceContext& c = IntersectTraceContextGet();
  const bool first = *count == 0;
  *count = 0;
  *closed = 0;
  int stop = 0, full = 0, fail = 0, tangent = 0;
  const bool anyClosed = c.closedU || c.closedV;
  float rec[TRACE_EVAL_RECORD] = {}, foot[6] = {};
  float state[4] = {};
  const float* s0 = starts + static_cast<long>(*iStart - 1) * SP_START_WIDTH;
  state[0] = s0[0], state[1] = s0[1];
  auto evalSurface = [&]() {
    if (!evalSingle(surface, state[0], state[1], rec)) return false;
    // The foot depends on the point just evaluated, so the two are refreshed together.
    writeFoot(plane, rec, foot);
    return true;
  };
  auto record = [&]() { SP_TRACE_RECORD_POINT(rec, foot, state, output, capacity, mode, width, count, &full); };
  auto end = [&]() {
    // The end tests apply to a new branch only; a continued one keeps even a single point.
    if (first) endTests(output, *width, count, closed);
  };
  if (!evalSurface()) return end();
  double t0[3], t[3];
  // The first three plane values are its normal, which takes the place of the second surface's
  // vector.
  crossF(rec + 3, plane, t0);

  SP_TRACE_DIRECTION(state, rec, foot, direction, &stop, &tangent);
  if (stop) {
    if (!anyClosed) return end();
    if (*direction == 1) SP_TRACE_SEAM_JUMP(nStart, starts, state, iStart, visited, direction, &stop);
  }
  if (anyClosed && *direction == 1) {
    const float* s = starts + static_cast<long>(*iStart - 1) * SP_START_WIDTH;
    // v is looked at just when u is not closed, so a surface closed both ways is tested on its u
    // seam alone.
    if (c.closedU) {
      if (nearSeam(s[0]) && std::fabs(state[3]) > 10.0f * std::fabs(state[2]))
        SP_TRACE_MARK_SEAM_TWIN(iStart, nStart, starts, visited);
    } else if (c.closedV) {
      if (nearSeam(s[1]) && std::fabs(state[2]) > 10.0f * std::fabs(state[3]))
        SP_TRACE_MARK_SEAM_TWIN(iStart, nStart, starts, visited);
    }
  }
  if (stop) return end();
  if (first) record();
  if (full) return end();

  // Reversals add up over the whole trace. The first is let through and its direction becomes the
  // reference, so directions +, -, - count one reversal and +, -, + count two.
  int reversals = 0;
  for (int steps = 0; steps < stepLimit(*capacity); ++steps) {
    SP_TRACE_STEP(plane, surface, state, rec, foot, nStart, iStart, starts, visited, spare, closed, &stop, &fail);
    if (fail) break;
    if (*count <= 1) stop = 0, *closed = 0;
    crossF(rec + 3, plane, t);
    const bool reversed = dot3(t, t0) <= 0.0;
    if (reversed && ++reversals >= 2) {
      // A point where surface and plane touch: appended after the last
      // record.
      stop = 1;
      SP_TANGENT_CONTACT_POINT(plane, surface, &state[0], &state[1]);
      int nearest = 0;
      SP_TRACE_MATCH_START(state, iStart, nStart, starts, visited, &nearest, closed);
      if (!evalSurface()) break;
      SP_TRACE_DIRECTION(state, rec, foot, direction, &stop, &tangent);
      // Set again because the direction call was handed stop; the contact point has to be the last
      // one recorded.
      stop = 1;
    } else {
      std::copy(t, t + 3, t0);
      if (stop) {
        if (!evalSurface()) break;
        SP_TRACE_DIRECTION(state, rec, foot, direction, &stop, &tangent);
      } else {
        SP_TRACE_DIRECTION(state, rec, foot, direction, &stop, &tangent);
        if (stop && tangent) {
          SP_TANGENT_CONTACT_POINT(plane, surface, &state[0], &state[1]);
          int nearest = 0;
          SP_TRACE_MATCH_START(state, iStart, nStart, starts, visited, &nearest, closed);
          // Two records or fewer cannot make a closed curve, so a match with the start is not
          // taken as closure yet.
          if (*count <= 2) *closed = 0;
          if (!evalSurface()) break;
        } else if (!stop) {
          SP_TRACE_BOUNDARY_STOP(state, &stop, iStart, nStart, starts, visited, closed);
          if (*count <= 2) *closed = 0;
          if (stop && !evalSurface()) break;
        }
      }
    }
    record();
    if (stop || full) break;
  }
  // Also reached by the breaks on a failed step or evaluation, so the points recorded up to then
  // are kept, subject to the end tests.
  end();
}
