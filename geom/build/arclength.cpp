/*
 * Measures curve length by integrating speed, and inverts that measure to turn fractions of the
 * length into curve parameters. GeomCurveCumulativeLengths tabulates the length at a row of cut
 * points; SGM_CURVE_CONVERT_S_TO_U looks up the span that holds each target and solves within it.
 * A failed evaluation passes up as false and ends as status 1, with the parameters found before it
 * already written.
 */
#include "geom/build/arclength.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/knotbreaks.h"
#include "geom/eval/geocurve.h"

namespace {

constexpr int kAlSpans = 64;
constexpr double kAlNodes[8] = {0.019855071751231856, 0.10166676129318664, 0.2372337950418355, 0.4082826787521751,
                                0.5917173212478249,   0.7627662049581645,  0.8983332387068134, 0.9801449282487681};
constexpr double kAlWeights[8] = {0.05061426814518813, 0.11119051722668724, 0.15685332293894363, 0.18134189168918100,
                                  0.18134189168918100, 0.15685332293894363, 0.11119051722668724, 0.05061426814518813};

// |C'(t)|; false when the curve cannot be evaluated there.
bool alSpeed(const int32_t* blob, double t, double* out) {
  double r[12];
  int st = 0;
  CrvevlDbl(blob, t, 1, r, &st);
  if (st != 0) return false;
  *out = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  // An infinite or NaN speed counts as a failure, so it cannot spread into the sums.
  return std::isfinite(*out);
}

}  // namespace

// Length of the curve over [a, b] by the 8-point Gauss rule.
bool GeomCurveLengthOver(const int32_t* blob, double a, double b, double* out) {
  double sum = 0.0;
  for (int i = 0; i < 8; ++i) {
    double v = 0.0;
    if (!alSpeed(blob, a + (b - a) * kAlNodes[i], &v)) return false;
    // Nodes and weights are scaled to the interval 0 to 1 and the weights add up to 1, so the
    // width is the sole factor: a steady speed of 2 over 0.25 to 0.75 gives 1.
    sum += kAlWeights[i] * v;
  }
  *out = sum * (b - a);
  return true;
}

bool GeomCurveCumulativeLengths(const int32_t* blob, std::vector<double>* ends, std::vector<double>* cumulative) {
  ends->clear();
  for (int k = 0; k <= kAlSpans; ++k) ends->push_back(static_cast<double>(k) / kAlSpans);
  // The rule needs a smooth integrand, and derivatives may jump at knots, so knots become cut
  // points as well. One at 0.5 repeats 32/64 and is dropped below.
  for (const double t : CurveInteriorKnotParams(blob))
    if (t > 0.0 && t < 1.0) ends->push_back(t);
  std::sort(ends->begin(), ends->end());
  ends->erase(std::unique(ends->begin(), ends->end()), ends->end());
  cumulative->assign(ends->size(), 0.0);
  for (size_t k = 0; k + 1 < ends->size(); ++k) {
    double piece = 0.0;
    if (!GeomCurveLengthOver(blob, (*ends)[k], (*ends)[k + 1], &piece)) return false;
    (*cumulative)[k + 1] = (*cumulative)[k] + piece;
  }
  return true;
}

void SGM_CURVE_CONVERT_S_TO_U(const int32_t* blob, const int* count, const float* fractions, float* parameters,
                              int* status) {
  *status = 1;
  const int n = *count;
  std::vector<double> ends, cumulative;
  if (!GeomCurveCumulativeLengths(blob, &ends, &cumulative)) return;
  const int spans = static_cast<int>(ends.size()) - 1;
  const double total = cumulative[spans];
  *status = 0;
  // Too short a curve has no usable length scale: the fractions go back as they came, not clamped,
  // with status 0.
  if (!(total >= GeomBuildGeometryTolerance())) {
    for (int i = 0; i < n; ++i) parameters[i] = fractions[i];
    return;
  }
  for (int i = 0; i < n; ++i) {
    const double f = std::clamp(static_cast<double>(fractions[i]), 0.0, 1.0);
    if (f <= 0.0 || f >= 1.0) {
      parameters[i] = static_cast<float>(f);
      continue;
    }
    const double target = f * total;
    // Picks the last cut point whose length is not above the target, which steps over spans of no
    // length: with lengths 0, 2, 2, 5 and target 2 it is the third, so the span runs from 2 to 5.
    const int k =
        static_cast<int>(std::upper_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin()) - 1;
    const int span = std::clamp(k, 0, spans - 1);
    const double start = ends[span];
    double lo = start, hi = ends[span + 1];
    const double base = cumulative[span];
    // Newton steps on the length from the span start, kept inside the
    // bracket by bisection.
    double t = lo + (hi - lo) * (target - base) / std::max(cumulative[span + 1] - base, 1e-300);
    for (int iteration = 0; iteration < 30; ++iteration) {
      double length = 0.0, v = 0.0;
      if (!GeomCurveLengthOver(blob, start, t, &length) || !alSpeed(blob, t, &v)) {
        *status = 1;
        return;
      }
      const double error = base + length - target;
      if (std::fabs(error) <= 1e-12 * total) break;
      // Length grows with t, so the sign of the error tells which end of the bracket moves.
      if (error > 0.0)
        hi = t;
      else
        lo = t;
      // Speed is the derivative of length, which makes this the Newton step; where it is zero the
      // bracket is halved.
      double next = v > 0.0 ? t - error / v : 0.5 * (lo + hi);
      // The negated test also sends a NaN step to bisection.
      if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
      if (std::fabs(next - t) < 1e-14) break;
      t = next;
    }
    parameters[i] = static_cast<float>(t);
  }
}
