// Null values and their by-reference entries.
#include "fields/eval/fldnull.h"

#include <cmath>
#include <cstring>

#include "utilities/strings/utltime.h"

namespace {

// True on a big-endian host: a zero 16-bit word whose second byte is set to
// 1 then reads 1.
bool fldNullHostBigEndian() {
  unsigned char probe[2] = {0, 0};
  std::uint16_t word = 0;
  std::memcpy(probe, &word, sizeof probe);
  probe[1] = 1;
  std::memcpy(&word, probe, sizeof word);
  return word == 1;
}

// The two words of the double null in the host's memory order.
void fldNullDoubleWords(std::uint32_t words[2]) {
  if (fldNullHostBigEndian()) {
    words[0] = UTL_NULL_DOUBLE_HIGH;
    words[1] = UTL_NULL_DOUBLE_LOW;
  } else {
    words[0] = UTL_NULL_DOUBLE_LOW;
    words[1] = UTL_NULL_DOUBLE_HIGH;
  }
}

constexpr double fldNullSmallestSingle = 1.1754944e-38;
constexpr float fldNullLargestSingle = 3.4028235e38f;

}  // namespace

void UtlSetNullDouble(double* x) {
  std::uint32_t words[2];
  fldNullDoubleWords(words);
  std::memcpy(x, words, sizeof words);
}

int UtlIsNullDouble(const double* x) {
  std::uint32_t words[2], held[2];
  fldNullDoubleWords(words);
  std::memcpy(held, x, sizeof held);
  return held[0] == words[0] && held[1] == words[1] ? 1 : 0;
}

int UtlIntSumOverflows(int a, int b) {
  // Wrapping subtraction: defined for every a, relied on only for a >= 0.
  const int room = static_cast<int>(2147483647u - static_cast<unsigned>(a));
  return room < b ? 1 : 0;
}

void UtlDoubleToReal(double x, float* y) {
  const double m = std::fabs(x);
  if (m < fldNullSmallestSingle)
    *y = 0.0f;
  else if (m <= static_cast<double>(fldNullLargestSingle))
    *y = static_cast<float>(x);
  else
    *y = x < 0.0 ? -fldNullLargestSingle : fldNullLargestSingle;
}

int UTL_GET_NULL_REAL(float* x) {
  UtlSetNullReal(x);
  return 0;
}

int UTL_IS_NULL_REAL(const float* x) { return UtlIsNullReal(*x); }

int UTL_GET_NULL_DOUBLE(double* x) {
  UtlSetNullDouble(x);
  return 0;
}

int UTL_IS_NULL_DOUBLE(const double* x) { return UtlIsNullDouble(x); }

int UTL_INT_SUM_OVERFLOWS(const int* a, const int* b) { return UtlIntSumOverflows(*a, *b); }

int UTL_DOUBLE_TO_REAL(const double* x, float* y) {
  UtlDoubleToReal(*x, y);
  return 0;
}
