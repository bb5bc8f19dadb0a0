/*
 * Narrows a double so that the result is zero, a normal float or the largest float with a sign.
 */
#include "geom/math/mathfloat.h"

#include <cmath>
#include <limits>

void UtlDoubleToFloatClamped(double x, float* result) {
  const double largest = std::numeric_limits<float>::max();
  const double smallest = std::numeric_limits<float>::min();
  const double magnitude = std::fabs(x);
  // A NaN fails both comparisons and reaches the last branch.
  if (magnitude < smallest)
    *result = 0.0f;
  else if (magnitude <= largest)
    *result = static_cast<float>(x);
  else
    *result = static_cast<float>(x < 0.0 ? -largest : largest);
}
