// Null double and numeric range utilities.
#include "db/fa/mp/utlnumeric.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {
constexpr std::uint64_t utlNullDoubleBits = 0x7FFFFFFFFFFFFFFFull;
}

double* UtlSetNullDouble(double* x) {
  std::memcpy(x, &utlNullDoubleBits, sizeof *x);
  return x;
}

int UtlIsNullDouble(const double* x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, x, sizeof bits);
  return bits == utlNullDoubleBits ? 1 : 0;
}

int UtlIntAddOverflows(int a, int b) {
  // Widened so that the difference itself cannot overflow.
  return static_cast<long long>(std::numeric_limits<int>::max()) - a < b ? 1 : 0;
}

void UtlDoubleToFloatClamped(double x, float* result) {
  const double largest = std::numeric_limits<float>::max();
  const double smallest = std::numeric_limits<float>::min();
  const double magnitude = std::fabs(x);
  if (magnitude < smallest)
    *result = 0.0f;
  else if (magnitude <= largest)
    *result = static_cast<float>(x);
  else
    *result = static_cast<float>(x < 0.0 ? -largest : largest);
}
