#include "sgm/toolkit/sgmintegcurve.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/eval/geocurve.h"
#include "sgm/toolkit/sgmbreakpoints.h"

namespace {

// Break-point words: at least 5000, more when the curve's form needs them.
constexpr int kIntegCurveBreakWords = 5000;
constexpr float kIntegCurveBreakTol = 0.01f;
constexpr float kIntegCurveChordGap = 0.00001f;

}  // namespace

int INTEG_CURVE(const int32_t* curve, SgmCurveIntegrand fn, const int* n, const int* k, const int* close, const int* m,
                const int* field, const float* matrix, float* sums) {
  const int nv = std::max(*m, 0);
  int capacity = 0;
  CURVE_BREAK_CAPACITY(curve, &capacity);
  std::vector<float> breaks, piece, total;
  try {
    breaks.assign(static_cast<std::size_t>(std::max(capacity, kIntegCurveBreakWords)), 0.0f);
    piece.assign(static_cast<std::size_t>(nv), 0.0f);
    total.assign(static_cast<std::size_t>(nv), 0.0f);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  const int room = static_cast<int>(breaks.size());
  int count = 0;
  // Every span, however narrow: a span merged into its neighbour would be
  // integrated across its corner.
  CURVE_SPAN_BREAK_POINTS(curve, &kIntegCurveBreakTol, &room, &count, breaks.data());
  count = std::min(count, static_cast<int>(breaks.size()));
  const int pieces = *k;
  for (int i = 0; pieces > 0 && i + 1 < count; ++i) {
    const float length = (breaks[i + 1] - breaks[i]) / static_cast<float>(pieces);
    for (int j = 0; j < pieces; ++j) {
      // The last piece ends on the next break itself, so that no sliver of
      // a narrow span is left out between the pieces' rounded ends.
      const float a = breaks[i] + static_cast<float>(j) * length;
      const float b = j + 1 == pieces ? breaks[i + 1] : breaks[i] + static_cast<float>(j + 1) * length;
      if (INTEG_CURVE_SPAN_FIELD(curve, fn, n, m, &a, &b, field, matrix, piece.data()) != 0) return 1;
      for (int v = 0; v < nv; ++v) total[v] += piece[v];
    }
  }
  if (*close == 0) {
    std::copy(total.begin(), total.end(), sums);
    return 0;
  }
  float start[6], end[6];
  const float t0 = 0.0f, t1 = 1.0f;
  const int order = 1;
  int st0 = 0, st1 = 0;
  SGM_CURVE_EVALUATE(curve, &t0, &order, start, &st0);
  SGM_CURVE_EVALUATE(curve, &t1, &order, end, &st1);
  if (st0 != 0 || st1 != 0) return 1;
  std::copy(total.begin(), total.end(), sums);
  if (std::fabs(end[0] - start[0]) + std::fabs(end[1] - start[1]) + std::fabs(end[2] - start[2]) > kIntegCurveChordGap)
    INTEG_ACCUMULATE(end, start, fn, m, sums);
  return 0;
}
