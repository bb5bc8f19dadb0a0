/*
 * Helpers that hold no model data: they format errors and warnings, compare reals, do
 * single-precision vector algebra, build and parse object names, and sort through an index. Two
 * pieces of state live here as function statics shared by all callers: the indentation count,
 * which newlineIndent reads and indentBy changes, and the set of written ids. Vectors are plain
 * values whose unit flag lets unit() skip the division; unitAxis sets the flag and set clears it.
 */
#include <algorithm>
#include "trans/gtrac/model/model_util.h"

#include "platform/rw/rwerr.h"

#include <cassert>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <utility>

// Text past 255 characters is cut. va_end has to come before the throw, since nothing after the
// throw runs.
void raiseError(const char* format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  throw RWxmsg(text);
}

int printWarning(const char* format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  return std::printf("**WARNING** %s\n", text);
}

namespace {

// The difference is measured against the size of the mean: 100 and 101 give 1 / 100.5, about
// 0.00995, so they are equal at tolerance 0.01 and differ at 0.005. Two NaNs count as equal, a
// single NaN as a difference.
int mutilRealsDiffer(float a, float b, float t, bool zeroMeanDiffers) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na && nb) return 0;
  if (na || nb) return 1;
  // Two zeros must leave here: below they would count as a zero mean or reach 0 / 0.
  if (a == b) return 0;
  const float diff = std::fabs(a - b);
  const float mean = std::fabs((a + b) / 2.0f);
  if (zeroMeanDiffers && mean == 0.0f) return 1;
  // A zero mean gives an infinite quotient: the reals differ.
  return t < diff / mean ? 1 : 0;
}

}  // namespace

int realsDiffer(float a, float b, float tolerance) { return mutilRealsDiffer(a, b, tolerance, false); }

int realsDifferZeroMean(float a, float b, float tolerance) { return mutilRealsDiffer(a, b, tolerance, true); }

// Each component is compared by itself, relative to the larger of its two magnitudes. The vector's
// length plays no part: (100, 0, 0) and (100, 1e-6, 0) differ at tolerance 0.001, because 1e-6
// exceeds 0.001 * 1e-6.
int vectorsDiffer(const float p[3], const float q[3], float tolerance) {
  for (int i = 0; i < 3; ++i) {
    const bool np = std::isnan(p[i]), nq = std::isnan(q[i]);
    if (np && nq) continue;
    if (!np && !nq) {
      if (p[i] == q[i]) continue;
      const float big = std::fmax(std::fabs(p[i]), std::fabs(q[i]));
      if (!(std::fabs(p[i] - q[i]) > tolerance * big)) continue;
    }
    return 1;
  }
  return 0;
}

int vectorsDiffer6(float x1, float y1, float z1, float x2, float y2, float z2, float tolerance) {
  const float p[3] = {x1, y1, z1};
  const float q[3] = {x2, y2, z2};
  return vectorsDiffer(p, q, tolerance);
}

// The marker is a NaN, which compares unequal even to itself, so the bits are compared instead.
bool isUnsetReal(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits == 0x7FFFFFFFu;
}

// ---- Vector ----

Vector Vector::unitAxis(int k) {
  Vector v;
  switch (k) {
    case 1:
      v.x_ = 1.0f;
      break;
    case 2:
      v.y_ = 1.0f;
      break;
    case 3:
      v.z_ = 1.0f;
      break;
    // Any other k gives the zero vector with the flag clear.
    default:
      return v;
  }
  v.unit_ = 1;
  return v;
}

float Vector::operator[](int index) const {
  assert((index >= 0) && (index < 3));
  return index == 0 ? x_ : index == 1 ? y_ : z_;
}

void Vector::set(float x, float y, float z) {
  x_ = x;
  y_ = y;
  z_ = z;
  unit_ = 0;
}

bool Vector::differs(float x, float y, float z) const { return x_ != x || y_ != y || z_ != z; }

float Vector::dot(const Vector& o) const { return static_cast<float>(x_ * o.x_ + y_ * o.y_ + z_ * o.z_); }

float Vector::length() const {
  // Squares are summed in double: a component of 1e20 squares to 1e40, beyond float's range but
  // not double's.
  const double s = static_cast<double>(x_) * x_ + static_cast<double>(y_) * y_ + static_cast<double>(z_) * z_;
  return static_cast<float>(std::sqrt(s));
}

Vector Vector::cross(const Vector& o) const {
  return Vector(y_ * o.z_ - z_ * o.y_, z_ * o.x_ - x_ * o.z_, x_ * o.y_ - y_ * o.x_);
}

Vector Vector::operator-(const Vector& o) const { return Vector(x_ - o.x_, y_ - o.y_, z_ - o.z_); }

Vector& Vector::operator+=(const Vector& o) {
  set(x_ + o.x_, y_ + o.y_, z_ + o.z_);
  return *this;
}

Vector Vector::operator/(float s) const { return Vector(x_ / s, y_ / s, z_ / s); }

Vector& Vector::operator/=(float s) {
  set(x_ / s, y_ / s, z_ / s);
  return *this;
}

Vector Vector::unit() const {
  if (unit_) return *this;
  const float len = length();
  // A zero vector has no direction: it is returned unchanged.
  if (len == 0.0f) return Vector(x_, y_, z_);
  return *this / len;
}

// With u for this vector's direction, computes uv x (u x uv) = u - (u . uv) uv, the part of u at
// right angles to v, and makes it unit. (1, 1, 0) with v = (1, 0, 0) gives (0, 1, 0). When w is
// exactly zero, as for a zero vector, the result is zero.
Vector Vector::perpendicularPart(const Vector& v) const {
  const Vector uv = v.unit();
  const Vector w = unit().cross(uv);
  return uv.cross(w).unit();
}

Matrix::Matrix(const Vector& row1, const Vector& row2, const Vector& row3, const Vector& fourth) : fourth_(fourth) {
  rows_[0] = row1.unit();
  rows_[1] = row2.unit();
  rows_[2] = row3.unit();
}

Matrix Matrix::fromFrameDefinition(const double rows[3][3]) {
  Vector r[3];
  for (int i = 0; i < 3; ++i)
    r[i] = Vector(static_cast<float>(rows[i][0]), static_cast<float>(rows[i][1]), static_cast<float>(rows[i][2]));
  return Matrix(r[0], r[1], r[2], Vector(0.0f, 0.0f, 0.0f));
}

Vector Matrix::times(const Vector& v) const { return Vector(v.dot(rows_[0]), v.dot(rows_[1]), v.dot(rows_[2])); }

// The constructor makes each row unit again, so this is the plain transpose when the rows are
// mutually perpendicular unit vectors; its times then undoes this matrix's times.
Matrix Matrix::transposed() const {
  Vector r[3];
  for (int i = 0; i < 3; ++i) r[i] = Vector(rows_[0][i], rows_[1][i], rows_[2][i]);
  return Matrix(r[0], r[1], r[2], fourth_);
}

std::string renamedForDuplicate(const std::string& name, int id, int attempt, const std::string& longNamePrefix) {
  constexpr std::size_t kMaxName = 31;
  const std::string idText = "." + std::to_string(id);
  const std::string attemptText = attempt > 0 ? "_" + std::to_string(attempt) : std::string();
  const std::size_t suffix = idText.size() + attemptText.size();
  const std::string& base = name.size() + suffix <= kMaxName || longNamePrefix.empty() ? name : longNamePrefix;
  // The suffix stays whole and the base gives way: a 30-character name with id 12 and no prefix
  // keeps 28 characters before ".12". The min stops the unsigned subtraction from wrapping.
  return base.substr(0, kMaxName - std::min(kMaxName, suffix)) + attemptText + idText;
}

std::string nameNumberText(const char* name) {
  const char* dot = std::strchr(name, '.');
  if (!dot) return std::string();
  const char* p = dot;
  while (*p == '.') ++p;
  std::string text;
  while (*p && *p != ' ' && *p != '\t' && *p != '\n') text += *p++;
  return text;
}

long nameNumber(const char* name) {
  const std::string text = nameNumberText(name);
  // Nine digits at most keep the value within a 32-bit long.
  if (text.empty() || text.size() > 9) return 0;
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  return std::atol(text.c_str());
}

int nonBlankSum(const char* text) {
  int sum = 0;
  for (const char* p = text; p && *p; ++p)
    if (*p != ' ' && *p != '\t') sum += static_cast<signed char>(*p);
  return sum;
}

namespace {

// The pivot is the range's first entry. j moves first and stops on a value not above the pivot, so
// where i and j meet the entry may go to lo, and the pivot lands at its final place.
int indexPartition(const int* values, int* index, int lo, int hi) {
  const int pivot = values[index[lo]];
  int i = lo, j = hi;
  while (i < j) {
    while (values[index[j]] > pivot) --j;
    while (i < j && values[index[i]] <= pivot) ++i;
    if (i < j) std::swap(index[i], index[j]);
  }
  std::swap(index[lo], index[j]);
  return j;
}

void indexQuickSort(const int* values, int* index, int lo, int hi) {
  while (lo < hi) {
    const int p = indexPartition(values, index, lo, hi);
    // Recurse into the smaller side, loop on the larger: the depth stays logarithmic.
    if (p - lo < hi - p) {
      indexQuickSort(values, index, lo, p - 1);
      lo = p + 1;
    } else {
      indexQuickSort(values, index, p + 1, hi);
      hi = p - 1;
    }
  }
}

int& indentCount() {
  static int count = 0;
  return count;
}

}  // namespace

void indexSort(int n, const int* values, int* index) {
  bool ordered = true;
  for (int i = 0; i < n; ++i) {
    index[i] = i;
    if (i > 0 && values[i] < values[i - 1]) ordered = false;
  }
  // Values already in order would be the slowest case for a first-entry pivot, so they skip the
  // sort. {30, 10, 20} gives the index {1, 2, 0}.
  if (!ordered) indexQuickSort(values, index, 0, n - 1);
}

std::ostream& newlineIndent(std::ostream& os) {
  os << '\n';
  for (int i = 0; i < indentCount(); ++i) os << ' ';
  return os << std::flush;
}

// The count is shared by all streams, so an indent needs a matching negative call.
void indentBy(int n) { indentCount() += n; }

bool WrittenIdSet::insertIfAbsent(int id) {
  if (ids_.contains(id)) return true;
  ids_.insert(id);
  // setMax may have moved max_ away from the ids held, so an id raises it only when above its
  // present value.
  if (id > max_) max_ = id;
  return false;
}

int WrittenIdSet::setMax(int value) {
  const int previous = max_;
  max_ = value;
  return previous;
}

void WrittenIdSet::clear() {
  ids_.clear();
  max_ = 0;
}

WrittenIdSet& writtenIdSet() {
  static WrittenIdSet set;
  return set;
}
