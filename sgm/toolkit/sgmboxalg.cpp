/*
 * Tests and combines boxes stored as six reals, the three minima followed by the three maxima. The
 * tests look for one axis that breaks the rule and stop there. The combinations work per component
 * through larger and smaller, and the versions for n boxes share fold, which differs only in the
 * rules passed to it. No state is kept between calls.
 */
#include "sgm/toolkit/sgmboxalg.h"

#include <cfloat>
#include <cmath>

namespace {

// The larger and the smaller of two values; a NaN in either gives b.
float larger(float a, float b) { return a > b ? a : b; }
float smaller(float a, float b) { return a < b ? a : b; }

void setBox(float* box, float lo, float hi) {
  for (int k = 0; k < 3; ++k) box[k] = lo, box[k + 3] = hi;
}

void copyBox(float* result, const float* box) {
  // The local copy keeps the values intact when result overlaps box at an offset.
  float c[6];
  for (int k = 0; k < 6; ++k) c[k] = box[k];
  for (int k = 0; k < 6; ++k) result[k] = c[k];
}

// Folds the n boxes componentwise (minima by minRule, maxima by maxRule),
// writing the result at the end.
template <typename MinRule, typename MaxRule>
void fold(float* result, int n, const float* boxes, MinRule minRule, MaxRule maxRule) {
  // Accumulating locally lets result lie on one of the boxes still to be read. The first box is
  // read unconditionally, so callers must rule out n <= 0.
  float acc[6];
  for (int k = 0; k < 6; ++k) acc[k] = boxes[k];
  for (int i = 1; i < n; ++i) {
    const float* b = boxes + 6 * i;
    for (int k = 0; k < 3; ++k) acc[k] = minRule(acc[k], b[k]), acc[k + 3] = maxRule(acc[k + 3], b[k + 3]);
  }
  for (int k = 0; k < 6; ++k) result[k] = acc[k];
}

}  // namespace

int SgmIsPointInBox(const float* point, const float* box) {
  if (!point || !box) return 0;
  for (int k = 0; k < 3; ++k)
    if (point[k] < box[k] || point[k] > box[k + 3]) return 0;
  return 1;
}

int SgmDoesBoxIntrBox(const float* a, const float* b) {
  if (!a || !b) return 0;
  for (int k = 0; k < 3; ++k) {
    // max(a.min, b.min) <= min(a.max, b.max); an axis with a NaN overlaps.
    if (std::isnan(a[k]) || std::isnan(b[k]) || std::isnan(a[k + 3]) || std::isnan(b[k + 3])) continue;
    // Strict comparisons let touching boxes count: 0..1 and 1..2 share the value 1 and are not
    // rejected.
    if (a[k] > b[k + 3] || b[k] > a[k + 3]) return 0;
  }
  return 1;
}

int SgmIsBoxSubsetBox(const float* a, const float* b) {
  if (!a || !b) return 0;
  for (int k = 0; k < 3; ++k)
    if (b[k] > a[k] || a[k + 3] > b[k + 3]) return 0;
  return 1;
}

int SgmIsBoxNotSupersetBox(const float* a, const float* b) {
  if (!a || !b) return 0;
  // For non-null boxes this is the exact opposite of SgmIsBoxSubsetBox(b, a); for a null both
  // return 0.
  for (int k = 0; k < 3; ++k)
    if (b[k] < a[k] || b[k + 3] > a[k + 3]) return 1;
  return 0;
}

int SgmIsBoxEmpty(const float* box) {
  if (!box) return 1;
  for (int k = 0; k < 3; ++k)
    if (box[k + 3] < box[k]) return 1;
  return 0;
}

void SgmSetBoxBig(float* box) {
  if (box) setBox(box, -FLT_MAX, FLT_MAX);
}

void SgmSetBoxEmpty(float* box) {
  // The inverted limits make this a neutral start for enclosing, since any finite box joined to it
  // comes out unchanged.
  if (box) setBox(box, FLT_MAX, -FLT_MAX);
}

void SgmBoxIntersection(float* result, const float* a, const float* b) {
  if (!result) return;
  if (!a || !b) return SgmSetBoxEmpty(result);
  // Disjoint ranges 0..1 and 2..3 give minimum 2 and maximum 1, which SgmIsBoxEmpty reports as
  // empty.
  for (int k = 0; k < 3; ++k) result[k] = larger(a[k], b[k]), result[k + 3] = smaller(a[k + 3], b[k + 3]);
}

void SgmBoxNIntersection(float* result, int n, const float* boxes) {
  if (!result) return;
  if (n <= 0 || !boxes) return SgmSetBoxEmpty(result);
  fold(result, n, boxes, larger, smaller);
}

void SgmBoxEnclosing(float* result, const float* a, const float* b) {
  if (!result) return;
  if (!a && !b) return SgmSetBoxBig(result);
  if (!a) return copyBox(result, b);
  if (!b) return copyBox(result, a);
  for (int k = 0; k < 3; ++k) result[k] = smaller(a[k], b[k]), result[k + 3] = larger(a[k + 3], b[k + 3]);
}

void SgmBoxNEnclosing(float* result, int n, const float* boxes) {
  if (!result) return;
  if (n <= 0 || !boxes) return SgmSetBoxBig(result);
  fold(result, n, boxes, smaller, larger);
}
