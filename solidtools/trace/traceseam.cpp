/*
 * Handles the two ends of a closed parameter during a march, and solves the small linear systems
 * that pull a point back onto the intersection. Start points are rows of one flat array, numbered
 * from 1, with a parallel visited array; marking and jumping both search those rows for the
 * partner at the opposite end. Marking uses a band of 0.001 and an exactly equal second parameter,
 * while the jump uses the context's pointTol for both. The jump reads the rates in the state, so a
 * direction must be there first. The corrections return parameter changes and leave applying them
 * to the caller.
 */
#include "solidtools/trace/traceseam.h"

#include <cmath>

#include "solidtools/trace/tracecontext.h"
#include "solidtools/trace/tracemath.h"

namespace {

using trace_detail::cross;
using trace_detail::dot;
using trace_detail::kSeam;

// Must stay 1 - kSeam, or the seam band would differ in width at the two ends.
constexpr float kSeamHigh = 0.999f;

// Strict at both ends, so a value equal to either limit counts as on the seam.
bool interior(float x) { return x > kSeam && x < kSeamHigh; }
// The value of the twin across the seam of a parameter at a bound.
float across(float x) { return x <= kSeam ? 1.0f : 0.0f; }

// Triple product a . (b x c), the determinant of the matrix with columns a, b, c.
double det3(const double* a, const double* b, const double* c) {
  double bc[3];
  cross(b, c, bc);
  return dot(a, bc);
}

// One closed parameter of a seam jump: x at position xi of a start (width
// w), its rate d and the other parameter at yi. Returns 0 when the start is
// not leaving through this seam, 1 when it is, with the twin in *twin (0
// when none).
int seamTwin(int nStart, const float* starts, int w, int a, int xi, int yi, float d, float tol, int* twin) {
  const float* sa = starts + static_cast<long>(a - 1) * w;
  const float x = sa[xi];
  bool low = false;
  // Lying at a bound is not enough, the rate must also point out of the square: at x = 0 a rate of
  // -0.5 leaves, while +0.5 runs inward and gives 0.
  if (x <= tol && d < 0.0f) {
    low = true;
  } else if (!(std::fabs(1.0f - x) <= tol && d > 0.0f)) {
    return 0;
  }
  *twin = 0;
  for (int b = 1; b <= nStart; ++b) {
    if (b == a) continue;
    const float* sb = starts + static_cast<long>(b - 1) * w;
    // The twin lies at the opposite end: leaving (0, 0.4) downwards looks for (1, 0.4).
    const bool atOther = low ? std::fabs(1.0f - sb[xi]) <= tol : sb[xi] <= tol;
    if (atOther && std::fabs(sa[yi] - sb[yi]) <= tol) {
      *twin = b;
      break;
    }
  }
  // 1 even without a twin, which lets jump tell a dead end from a start that is not leaving here.
  return 1;
}

// Goes through the closed parameters in table order and acts on the first one the start is leaving
// through; later rows are then not looked at.
void jump(const int* nStart, const float* starts, float* state, int* iStart, int* visited, int* stop,
          const int (*params)[4], int nParams, int width, const int* statePos) {
  const float tol = IntersectTraceContextGet().pointTol;
  const int a = *iStart;
  for (int k = 0; k < nParams; ++k) {
    const int* p = params[k];  // closed flag, start index of x, of y, state index of the rate
    if (!p[0]) continue;
    int b = 0;
    if (!seamTwin(*nStart, starts, width, a, p[1], p[2], state[p[3]], tol, &b)) continue;
    if (b == 0) {
      *stop = 1;
      return;
    }
    if (visited[b - 1]) return;
    const float* sb = starts + static_cast<long>(b - 1) * width;
    // Only positions are replaced, the old start's rates stay in the state. statePos needs one
    // entry per start column.
    for (int i = 0; i < width; ++i) state[statePos[i]] = sb[i];
    // The mark moves with the start, so of the pair only the twin remains visited.
    visited[a - 1] = 0;
    *iStart = b;
    visited[b - 1] = 1;
    return;
  }
}

}  // namespace

// a and b are the values the twin must have in the closed parameter of surface 1 and of surface 2.
// -1 means no target: a parameter between 0 and 1 is at least 1 away from it and cannot pass the
// kSeam test.
void SS_TRACE_MARK_SEAM_TWIN(const int* index, const int* nStart, const float* starts, int* visited) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  const int p = *index;
  const float* sp = starts + static_cast<long>(p - 1) * SS_START_WIDTH;
  float a = -1.0f;
  bool skipV1 = false;
  if (c.closedU1) {
    // An interior u1 rules out surface 1, v1 included, but the search can still succeed on surface
    // 2.
    if (interior(sp[SS_START_U1])) {
      skipV1 = true;
    } else {
      a = across(sp[SS_START_U1]);
    }
  }
  if (!skipV1 && c.closedV1) {
    if (sp[SS_START_V1] <= kSeam) {
      a = 1.0f;
    } else if (sp[SS_START_V1] >= kSeamHigh) {
      a = 0.0f;
    }
  }
  float b = -1.0f;
  if (c.closedU2) {
    if (interior(sp[SS_START_U2])) return;
    b = across(sp[SS_START_U2]);
  }
  if (c.closedV2) {
    if (interior(sp[SS_START_V2])) return;
    b = across(sp[SS_START_V2]);
  }
  if (a < 0.0f && b < 0.0f) return;
  for (int i = 1; i <= *nStart; ++i) {
    if (i == p) continue;
    const float* si = starts + static_cast<long>(i - 1) * SS_START_WIDTH;
    if ((c.closedU1 && si[SS_START_V1] == sp[SS_START_V1] && std::fabs(si[SS_START_U1] - a) < kSeam) ||
        (c.closedV1 && si[SS_START_U1] == sp[SS_START_U1] && std::fabs(si[SS_START_V1] - a) < kSeam) ||
        (c.closedU2 && si[SS_START_V2] == sp[SS_START_V2] && std::fabs(si[SS_START_U2] - b) < kSeam) ||
        (c.closedV2 && si[SS_START_U2] == sp[SS_START_U2] && std::fabs(si[SS_START_V2] - b) < kSeam)) {
      visited[i - 1] = 1;
      return;
    }
  }
}

// When both parameters are closed, u alone is examined.
void SP_TRACE_MARK_SEAM_TWIN(const int* index, const int* nStart, const float* starts, int* visited) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  const int p = *index;
  const float* sp = starts + static_cast<long>(p - 1) * SP_START_WIDTH;
  int x = 0;  // the closed parameter
  if (c.closedU) {
    x = 0;
  } else if (c.closedV) {
    x = 1;
  } else {
    return;
  }
  const int y = 1 - x;
  if (interior(sp[x])) return;
  // From (0, 0.3) the target is 1, so a start at (0.9995, 0.3) is marked.
  const float value = across(sp[x]);
  for (int i = 1; i <= *nStart; ++i) {
    if (i == p) continue;
    const float* si = starts + static_cast<long>(i - 1) * SP_START_WIDTH;
    if (si[y] == sp[y] && std::fabs(si[x] - value) < kSeam) {
      visited[i - 1] = 1;
      return;
    }
  }
}

void SS_TRACE_SEAM_JUMP(const int* nStart, const float* starts, float* state, int* iStart, int* visited,
                        const int* /*direction*/, int* stop) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  const int params[4][4] = {{c.closedU1, SS_START_U1, SS_START_V1, SS_DU1},
                            {c.closedV1, SS_START_V1, SS_START_U1, SS_DV1},
                            {c.closedU2, SS_START_U2, SS_START_V2, SS_DU2},
                            {c.closedV2, SS_START_V2, SS_START_U2, SS_DV2}};
  const int statePos[4] = {SS_U1, SS_V1, SS_U2, SS_V2};
  jump(nStart, starts, state, iStart, visited, stop, params, 4, SS_START_WIDTH, statePos);
}

void SP_TRACE_SEAM_JUMP(const int* nStart, const float* starts, float* state, int* iStart, int* visited,
                        const int* /*direction*/, int* stop) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  // The state holds u, v, du, dv, hence the rates at 2 and 3.
  const int params[2][4] = {{c.closedU, 0, 1, 2}, {c.closedV, 1, 0, 3}};
  const int statePos[2] = {0, 1};
  jump(nStart, starts, state, iStart, visited, stop, params, 2, SP_START_WIDTH, statePos);
}

// Solves Pu1 du1 + Pv1 dv1 - Pu2 du2 - Pv2 dv2 = -e, three equations in four unknowns, by setting
// one unknown to zero and applying Cramer's rule to the rest.
void SS_TRACE_CORRECT(const double* record1, const double* record2, const double* e, float* du1, float* dv1, float* du2,
                      float* dv2, int* fail) {
  const double* pu1 = record1 + 6;
  const double* pv1 = record1 + 9;
  double mpu2[3], mpv2[3], rhs[3];
  for (int i = 0; i < 3; ++i) {
    mpu2[i] = -record2[6 + i];
    mpv2[i] = -record2[9 + i];
    rhs[i] = -e[i];
  }
  // Columns of the unknowns du1, dv1, du2, dv2.
  const double* cols[4] = {pu1, pv1, mpu2, mpv2};
  double n1[3], n2[3];
  cross(pu1, pv1, n1);
  cross(record2 + 6, record2 + 9, n2);
  // Candidate k holds fixed: 1 dv2, 2 du2, 3 dv1, 4 du1.
  const double dets[4] = {-dot(n1, record2 + 6), -dot(n1, record2 + 9), dot(n2, pu1), dot(n2, pv1)};
  // Each determinant comes from a surface normal without forming the system: leaving out dv2 keeps
  // Pu1, Pv1 and -Pu2, whose determinant is -(n1 . Pu2). The entries here are the indices of the
  // unknowns left out.
  const int fixed[4] = {3, 2, 1, 0};
  int pivot = 0;
  for (int k = 1; k < 4; ++k) {
    if (std::fabs(dets[k]) > std::fabs(dets[pivot])) pivot = k;
  }
  if (std::fabs(dets[pivot]) < 1e-6) {
    *fail = 1;
    return;
  }
  *fail = 0;
  // The remaining columns keep their order, so free leads from a column of the reduced system back
  // to its unknown. With dv1 fixed it is 0, 2, 3.
  int free[3], n = 0;
  for (int j = 0; j < 4; ++j) {
    if (j != fixed[pivot]) free[n++] = j;
  }
  const double* a = cols[free[0]];
  const double* b = cols[free[1]];
  const double* c = cols[free[2]];
  // Up to rounding this is the chosen determinant again, so the divisor has passed the 1e-6 test.
  const double det = det3(a, b, c);
  double x[4] = {0.0, 0.0, 0.0, 0.0};
  x[free[0]] = det3(rhs, b, c) / det;
  x[free[1]] = det3(a, rhs, c) / det;
  x[free[2]] = det3(a, b, rhs) / det;
  *du1 = static_cast<float>(x[0]);
  *dv1 = static_cast<float>(x[1]);
  *du2 = static_cast<float>(x[2]);
  *dv2 = static_cast<float>(x[3]);
}

// Writes the tangent part of e as a direction in u and v, measures how fast the plane offset
// changes along it, and takes the step that brings the offset to zero.
void SP_TRACE_CORRECT(const float* plane, const double* record, const double* e, float* du, float* dv, int* fail) {
  const double* p = record;
  const double* nrm = record + 3;
  const double* pu = record + 6;
  const double* pv = record + 9;
  const double np[3] = {plane[0], plane[1], plane[2]};
  double exn[3], w[3];
  cross(e, nrm, exn);
  // n x (e x n) is e without its normal part, times n . n.
  cross(nrm, exn, w);
  const double wl = std::sqrt(dot(w, w));
  const double nn = dot(nrm, nrm);
  if (wl < 1e-9 || nn < 1e-9) {
    *fail = 1;
    return;
  }
  const double t[3] = {w[0] / wl, w[1] / wl, w[2] / wl};
  double tpv[3], put[3];
  cross(t, pv, tpv);
  cross(pu, t, put);
  // A scale factor in nrm affects ru, rv and f alike and cancels in g * ru and g * rv; apart from
  // the thresholds only its direction matters.
  const double ru = dot(tpv, nrm) / nn;
  const double rv = dot(put, nrm) / nn;
  const double f = ru * dot(np, pu) + rv * dot(np, pv);
  if (std::fabs(f) < 1e-9) {
    *fail = 1;
    return;
  }
  // An offset of 0.02 with f = 0.5 gives g = -0.04.
  const double g = -(dot(np, p) - plane[3]) / f;
  *du = static_cast<float>(g * ru);
  *dv = static_cast<float>(g * rv);
  *fail = 0;
}
