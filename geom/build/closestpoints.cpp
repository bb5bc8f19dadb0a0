/*
 * Finds the nearest entry in a table of points, and separately refines a parameter pair on two
 * curves towards their closest approach. The refinement evaluates both curves, records the pair if
 * it beats the best so far, then takes a Newton step shortened to stay inside [0, 1]. The two
 * routines share no state.
 */
#include "geom/build/closestpoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/eval/geocurve.h"
#include "geom/math/matrixinvert.h"

namespace {

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void FIND_CLOSEST_CANDIDATE_POINT(const int* n, const float* point, const int32_t* candidates, const float* tolerance,
                                  int32_t* id1, int32_t* id2, float* distance, int* far) {
  *distance = 1e10f;
  for (int i = 0; i < *n; ++i) {
    const int32_t* rec = candidates + 5 * i;
    float q[3];
    // The record is typed as integers but its first three words hold float bits, so they are
    // copied bitwise rather than converted.
    std::memcpy(q, rec, sizeof q);
    const float dx = point[0] - q[0], dy = point[1] - q[1], dz = point[2] - q[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < *distance) {
      *distance = d;
      *id1 = rec[3];
      *id2 = rec[4];
    }
  }
  *far = *tolerance < *distance ? 1 : 0;
}

void CURVE_CURVE_CLOSEST_NEWTON(const int32_t* a, const int32_t* b, float* best, float* tAio, float* tBio,
                                float* pointA, float* pointB, const int* limit) {
  float tA = *tAio, tB = *tBio;
  float g1Prev = 0, g2Prev = 0;
  const float tiny = 1e-8f;
  for (int i = 1; i <= *limit; ++i) {
    float ra[12] = {}, rb[12] = {};
    int st = 0;
    SgmCurveEvaluate(a, tA, 2, ra, &st);
    SgmCurveEvaluate(b, tB, 2, rb, &st);
    const float D[3] = {ra[0] - rb[0], ra[1] - rb[1], ra[2] - rb[2]};
    const float s = dot3(D, D);
    // The caller's value in *best is the bar to beat: if no pair is nearer, the parameters and
    // points stay as passed in.
    if (s < *best) {
      *best = s;
      *tAio = tA, *tBio = tB;
      std::copy(ra, ra + 3, pointA);
      std::copy(rb, rb + 3, pointB);
    }
    const float *dA = ra + 3, *ddA = ra + 6, *dB = rb + 3, *ddB = rb + 6;
    // Half the derivatives of the squared distance by tA and, with its sign reversed, by tB; both
    // vanish at a closest pair.
    const float g1 = dot3(dA, D), g2 = dot3(dB, D);
    if (i > 1 && std::fabs(g1 - g1Prev) <= tiny && std::fabs(g2 - g2Prev) <= tiny) break;
    g1Prev = g1, g2Prev = g2;
    const float ab = dot3(dA, dB);
    // The Jacobian of (g1, g2), column by column.
    float J[4] = {dot3(ddA, D) + dot3(dA, dA), ab, -ab, dot3(ddB, D) - dot3(dB, dB)};
    const int two = 2;
    int inv = 0;
    MATRIX_INVERT(J, &two, nullptr, &inv);
    const float stepA = -(J[0] * g1 + J[2] * g2), stepB = -(J[1] * g1 + J[3] * g2);
    const float L = std::sqrt(stepA * stepA + stepB * stepB);
    // Written as a negated test so that a NaN step also ends the loop.
    if (!(L > tiny)) break;
    const float eA = stepA / L, eB = stepB / L;
    float P = L;
    // Cuts the step at the edge of the unit range: tA = 0.9 with eA = 0.8 allows at most 0.125. At
    // an end with the step pointing outwards P becomes 0, which stops the iteration.
    if (std::fabs(eA) >= 1e-20f) P = std::min(P, std::max(-tA / eA, (1 - tA) / eA));
    if (std::fabs(eB) >= 1e-20f) P = std::min(P, std::max(-tB / eB, (1 - tB) / eB));
    const float sA = P * eA, sB = P * eB;
    if (std::fabs(sA) <= tiny && std::fabs(sB) <= tiny) break;
    const float nA = std::clamp(tA + sA, 0.0f, 1.0f), nB = std::clamp(tB + sB, 0.0f, 1.0f);
    const bool still = std::fabs(nA - tA) <= tiny && std::fabs(nB - tB) <= tiny;
    tA = nA, tB = nB;
    if (still) break;
  }
}
