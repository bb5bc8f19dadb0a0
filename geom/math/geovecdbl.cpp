/*
 * Small independent routines work directly on memory supplied by the caller: arithmetic on packed
 * 3-vectors and arrays, and searches and edits on character data. The caller must provide enough
 * room, as none of them allocates. Character routines that take a length work within it, while the
 * others run to the terminating zero.
 */
#include "geom/math/geovecdbl.h"

#include <cmath>
#include <cstring>

namespace {

// The product is added to out, so the caller must clear out before the first term.
void crossInto(const double* a, const double* b, double factor, double* out) {
  out[0] += factor * (a[1] * b[2] - a[2] * b[1]);
  out[1] += factor * (a[2] * b[0] - a[0] * b[2]);
  out[2] += factor * (a[0] * b[1] - a[1] * b[0]);
}

}  // namespace

// For k = 2 the sum is a'' x b + 2 a' x b' + a x b''. Higher orders read the lower vectors of a
// and b again, so out must not overlap either input.
int GenCrossPrd(int order, const double* a, const double* b, double* out) {
  if (order < 0 || order > 3) return 1;
  static constexpr double kBinomial[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  for (int k = 0; k <= order; ++k) {
    double sum[3] = {0.0, 0.0, 0.0};
    // Term j: C(k, j) a^(k - j) x b^(j).
    for (int j = 0; j <= k; ++j) crossInto(a + 3 * (k - j), b + 3 * j, kBinomial[k][j], sum);
    std::memcpy(out + 3 * k, sum, sizeof sum);
  }
  return 0;
}

double SgmVecLength(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double SgmVecMagnitude(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

void SgmVecCrossArray(const double* a, const double* b, double* out, int n) {
  for (int i = 0; i < n; ++i) {
    const double* p = a + 3 * i;
    const double* q = b + 3 * i;
    // All three components are computed before the first store, which lets out be the same array
    // as a or b.
    const double x = p[1] * q[2] - p[2] * q[1], y = p[2] * q[0] - p[0] * q[2], z = p[0] * q[1] - p[1] * q[0];
    out[3 * i] = x, out[3 * i + 1] = y, out[3 * i + 2] = z;
  }
}

double SgmVecDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void SgmVecAddArray(const double* a, const double* b, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

void SgmVecSubArray(const double* a, const double* b, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = a[i] - b[i];
}

double SgmVecNormalize(double* v) {
  double s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  // The floor keeps the division below from dividing by zero; (3, 4, 0) is unaffected and returns
  // 5.
  if (std::fabs(s) < 1e-40) s = 1e-40;
  const double len = std::sqrt(s);
  for (int c = 0; c < 3; ++c) v[c] /= len;
  return len;
}

// With rows 0 each mean is 0 / 0, which is NaN.
void SgmArrayColumnMean(const double* m, int rows, int cols, double* out) {
  for (int i = 0; i < cols; ++i) {
    double sum = 0.0;
    for (int r = 0; r < rows; ++r) sum += m[r * cols + i];
    out[i] = sum / rows;
  }
}

double SgmPointDistance(const double* p, const double* q) {
  return SgmVecMagnitude(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

int SgmMemCompare(const char* s1, const char* s2, int n) {
  for (int i = 0; i < n; ++i) {
    // The cast fixes the ordering whatever the platform's sign of plain char: byte 0x80 counts as
    // -128 and sorts before 0.
    const auto a = static_cast<signed char>(s1[i]), b = static_cast<signed char>(s2[i]);
    if (a < b) return -1;
    if (a > b) return 1;
  }
  return 0;
}

int SgmMemFind(const char* data, int dataLen, const char* pattern, int patLen) {
  // The bound keeps each comparison inside data, and a pattern longer than data skips the loop and
  // yields 0.
  for (int i = 0; i <= dataLen - patLen; ++i)
    if (SgmMemCompare(data + i, pattern, patLen) == 0) return i + 1;
  return 0;
}

void SgmStrAssignPadded(char* dst, int n, const char* src, int len, const char* fill) {
  const int copy = n < len ? n : len;
  if (copy > 0) std::memmove(dst, src, static_cast<size_t>(copy));
  // A negative len counts as 0, so the whole field is filled. No terminator is added: n = 5 with
  // "abc" and a blank fill gives "abc" and two blanks.
  if (n > len) std::memset(dst + (len > 0 ? len : 0), *fill, static_cast<size_t>(n - (len > 0 ? len : 0)));
}

int SgmStrLength(const char* s) { return static_cast<int>(std::strlen(s)); }

int SgmStrAppend(char* s, const char* t) {
  std::strcat(s, t);
  return SgmStrLength(s);
}

int SgmStrIndexChar(const char* s, const char* c) {
  // The scan ends at the terminator, so searching for the zero character itself yields 0.
  for (int i = 0; s[i] != '\0'; ++i)
    if (s[i] == *c) return i + 1;
  return 0;
}

int SgmStrLastIndexChar(const char* s, const char* c) {
  int at = 0;
  for (int i = 0; s[i] != '\0'; ++i)
    if (s[i] == *c) at = i + 1;
  return at;
}

int SgmStrFirstOtherChar(const char* s, const char* c) {
  for (int i = 0; s[i] != '\0'; ++i)
    if (s[i] != *c) return i + 1;
  return 0;
}

int SgmStrTrimmedLength(const char* s, const char* c) {
  int n = SgmStrLength(s);
  while (n > 0 && s[n - 1] == *c) --n;
  return n;
}

void SgmStrToLower(char* s) {
  // Only the ASCII letters change, independent of the locale; other bytes stay as they are.
  for (; *s != '\0'; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
}

void SgmStrToUpper(char* s) {
  for (; *s != '\0'; ++s)
    if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

// The write index never passes the read index, so compacting in place loses nothing. For "a b c"
// in a field of 8, len is 5 and kept 3: the field becomes "abc", the terminator and four blanks,
// and the result is s + 4.
char* SgmStrSqueezeBlanks(char* s, int n) {
  int len = 0;
  while (len < n && s[len] != '\0') ++len;
  int kept = 0;
  for (int i = 0; i < len; ++i)
    if (s[i] != ' ') s[kept++] = s[i];
  if (kept == len) return s + len;
  s[kept] = '\0';
  for (int i = kept + 1; i < n; ++i) s[i] = ' ';
  return s + kept + 1;
}
