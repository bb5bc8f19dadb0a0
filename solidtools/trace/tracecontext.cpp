/*
 * Holds the tracing context and turns marched points into output records. Both append routines
 * screen a point against the previous record and the distance tolerance, then check the room left,
 * and only then raise count and write. A dropped point leaves count and full as they were. Neither
 * routine clears full, so the caller has to do that before a trace.
 */
#include "solidtools/trace/tracecontext.h"

#include <cmath>

namespace {

IntersectTraceContext g_context;

constexpr double kRepeatTol = 1e-6;
// A tangent no longer than this is not normalised; writeTangent then falls back on the previous
// direction.
constexpr double kShortTangent = 1e-6;

double dist(const float* a, const float* b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    s += d * d;
  }
  return std::sqrt(s);
}

// Writes the unit tangent t into dst, or the tangent of the record before it
// (prev, null for the trace's first record), or (1, 0, 0).
void writeTangent(const double* t, const float* prev, float* dst) {
  const double len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  if (len > kShortTangent) {
    for (int i = 0; i < 3; ++i) dst[i] = static_cast<float>(t[i] / len);
  } else if (prev != nullptr) {
    for (int i = 0; i < 3; ++i) dst[i] = prev[i];
  } else {
    dst[0] = 1.0f;
    dst[1] = 0.0f;
    dst[2] = 0.0f;
  }
}

// The unit vector of v, or v itself when it has no length.
void writeUnit(const float* v, float* dst) {
  const double len =
      std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] + static_cast<double>(v[2]) * v[2]);
  for (int i = 0; i < 3; ++i) dst[i] = len > 0.0 ? static_cast<float>(v[i] / len) : v[i];
}

}  // namespace

IntersectTraceContext& IntersectTraceContextGet() { return g_context; }

int SsTraceRecordWidth(int mode) {
  switch (mode) {
    case 1:
      return 4;
    case 2:
      return 6;
    case 3:
      return 12;
    default:
      return 0;
  }
}

int SpTraceRecordWidth(int mode) {
  switch (mode) {
    case 1:
      return 2;
    case 2:
      return 6;
    case 3:
      return 9;
    case 4:
      return 6;
    default:
      return 0;
  }
}

void SS_TRACE_RECORD_POINT(const float* record1, const float* record2, const float* state, float* output,
                           const int* capacity, const int* mode, const int* width, int* count, int* full) {
  const float* p1 = record1;
  const float* p2 = record2;
  // With pointTol 0.001, surface points more than 0.01 apart are dropped. This comes before the
  // room check, so a dropped point cannot set full.
  if (dist(p1, p2, 3) > 10.0 * g_context.pointTol) return;
  const int n = *count;
  const float* last = n > 0 ? output + static_cast<long>(n - 1) * *width : nullptr;
  if (last != nullptr) {
    double a = 0.0, b = 0.0;
    // The comparison follows what the record stores: parameter pairs in mode 1, otherwise the
    // mid-point, against which both surface points are measured. Both distances must be small for
    // a repeat, so movement on one surface alone keeps the point.
    if (*mode == 1) {
      const float uv1[2] = {state[SS_U1], state[SS_V1]};
      const float uv2[2] = {state[SS_U2], state[SS_V2]};
      a = dist(last, uv1, 2);
      b = dist(last + 2, uv2, 2);
    } else {
      a = dist(last, p1, 3);
      b = dist(last, p2, 3);
    }
    if (a <= kRepeatTol && b <= kRepeatTol) return;
  }
  if (n + 1 > *capacity) {
    *full = 1;
    *count = *capacity;
    return;
  }
  float* r = output + static_cast<long>(n) * *width;
  *count = n + 1;
  if (*mode == 1) {
    r[0] = state[SS_U1];
    r[1] = state[SS_V1];
    r[2] = state[SS_U2];
    r[3] = state[SS_V2];
    return;
  }
  for (int i = 0; i < 3; ++i) r[i] = 0.5f * (p1[i] + p2[i]);
  double t[3];
  for (int i = 0; i < 3; ++i) {
    // Each surface gives its own curve velocity Pu du + Pv dv, with Pu at 6 and Pv at 9 of the
    // record; the tangent is taken from their mean.
    t[i] = 0.5 *
           (static_cast<double>(record1[6 + i]) * state[SS_DU1] + static_cast<double>(record1[9 + i]) * state[SS_DV1] +
            static_cast<double>(record2[6 + i]) * state[SS_DU2] + static_cast<double>(record2[9 + i]) * state[SS_DV2]);
  }
  // Outside mode 1 a record starts with position and tangent, so last + 3 is the previous tangent.
  writeTangent(t, last != nullptr ? last + 3 : nullptr, r + 3);
  if (*mode == 3) {
    writeUnit(record1 + 3, r + 6);
    writeUnit(record2 + 3, r + 9);
  }
}

void SP_TRACE_RECORD_POINT(const float* record, const float* foot, const float* state, float* output,
                           const int* capacity, const int* mode, const int* width, int* count, int* full) {
  const float* p = record;
  const int n = *count;
  const float* last = n > 0 ? output + static_cast<long>(n - 1) * *width : nullptr;
  if (last != nullptr) {
    // Modes 1 and 4 both start with u, v and are compared in parameters; the others are compared
    // by position.
    const double a = (*mode == 1 || *mode == 4) ? dist(last, state, 2) : dist(last, p, 3);
    if (a <= kRepeatTol) return;
  }
  // The distance test applies only once two records exist, so the first two points are kept even
  // when they lie off the plane.
  if (dist(p, foot, 3) > 10.0 * g_context.pointTol && n > 1) return;
  if (n + 1 > *capacity) {
    *full = 1;
    return;
  }
  float* r = output + static_cast<long>(n) * *width;
  *count = n + 1;
  switch (*mode) {
    case 1:
      r[0] = state[0];
      r[1] = state[1];
      return;
    case 4:
      r[0] = state[0];
      r[1] = state[1];
      // The zeros pad (u, v) and (du, dv) to three components, giving the position and direction
      // layout of a six-wide record.
      r[2] = 0.0f;
      r[3] = state[2];
      r[4] = state[3];
      r[5] = 0.0f;
      return;
    default:
      break;
  }
  for (int i = 0; i < 3; ++i) r[i] = 0.5f * (p[i] + foot[i]);
  double t[3];
  for (int i = 0; i < 3; ++i) {
    // Only the surface has parameter rates here, so its velocity alone gives the tangent, without
    // averaging.
    t[i] = static_cast<double>(record[6 + i]) * state[2] + static_cast<double>(record[9 + i]) * state[3];
  }
  writeTangent(t, last != nullptr ? last + 3 : nullptr, r + 3);
  if (*mode == 3) writeUnit(record + 3, r + 6);
}
