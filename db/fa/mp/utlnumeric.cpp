// Null double and numeric range utilities.
#include "db/fa/mp/utlnumeric.h"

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
