// Insertion and partition sorts of doubles.
#include "geom/eval/numerics/sortdouble.h"

#include <utility>

// Equal values keep their order, and NaNs gather at the end because ordinary values are moved in
// front of them.
void SORT_DOUBLE_INSERTION(double* values, const int* n) {
  for (int i = 1; i < *n; ++i) {
    const double v = values[i];
    int j = i - 1;
    // A NaN compares as greater and is shifted.
    while (j >= 0 && (values[j] > v || values[j] != values[j])) {
      values[j + 1] = values[j];
      --j;
    }
    values[j + 1] = v;
  }
}

void SORT_DOUBLE_PARTITION(double* values, const int* lo, int* hi) {
  // 1-based positions.
  auto a = [values](int i) -> double& { return values[i - 1]; };
  const int l = *lo, h = *hi, m = (l + h) / 2;
  double three[3] = {a(l), a(m), a(h)};
  const int n3 = 3;
  SORT_DOUBLE_INSERTION(three, &n3);
  // The median becomes the pivot at l. The largest at h stops the first upward scan, and the pivot
  // itself stops the downward one, so neither needs a bounds test.
  a(l) = three[1], a(m) = three[0], a(h) = three[2];
  const double p = a(l);
  int i = l, j = h;
  for (;;) {
    do ++i;
    while (a(i) < p);
    do --j;
    while (a(j) > p);
    if (i < j)
      std::swap(a(i), a(j));
    else
      break;
  }
  // Position j holds a value not above the pivot, so the swap leaves the pivot in its final place.
  std::swap(a(l), a(j));
  *hi = j;
}

void SORT_DOUBLE(double* values, const int* n) {
  if (*n < 2) return;
  // Going on with the smaller part at least halves the range per push, and 16 values or fewer are
  // not split, so 28 entries suffice for an int count.
  int stack[28][2];
  int top = 0;
  int lo = 1, hi = *n;
  for (;;) {
    while (hi - lo > 15) {
      int j = hi;
      SORT_DOUBLE_PARTITION(values, &lo, &j);
      const int leftSize = j - lo, rightSize = hi - j;
      // Push the larger part (the left one on a tie), go on with the smaller.
      if (leftSize >= rightSize) {
        if (top < 28) stack[top][0] = lo, stack[top][1] = j - 1, ++top;
        lo = j + 1;
      } else {
        if (top < 28) stack[top][0] = j + 1, stack[top][1] = hi, ++top;
        hi = j - 1;
      }
    }
    const int len = hi - lo + 1;
    if (len > 1) SORT_DOUBLE_INSERTION(values + lo - 1, &len);
    if (top == 0) return;
    --top;
    lo = stack[top][0], hi = stack[top][1];
  }
}
