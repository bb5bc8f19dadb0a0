// Shared services of the neutral model: raised errors, warnings, real
// comparisons, the unset-real marker and the three-component Vector.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/rw/rwsortvec.h"

// Formats like printf (at most 255 characters) and throws the text as RWxmsg.
[[noreturn]] void raiseError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "**WARNING** <text>\n" to standard output; returns what printf returns.
int printWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 1 when the reals differ by more than the relative tolerance, else 0.
int realsDiffer(float a, float b, float tolerance);
int realsDifferZeroMean(float a, float b, float tolerance);
int vectorsDiffer(const float p[3], const float q[3], float tolerance);
int vectorsDiffer6(float x1, float y1, float z1, float x2, float y2, float z2, float tolerance);

// True only for the exact bit pattern 0x7FFFFFFF.
bool isUnsetReal(float x);

// The name an object takes when its own is taken in the database: "<name>.<id>" on the first
// attempt, "<name>_<attempt>.<id>" on later ones, at most 31 characters, so that the number after
// the last "." stays the id. A name too long for the suffix gives way to `longNamePrefix`, or is
// cut when that is empty.
std::string renamedForDuplicate(const std::string& name, int id, int attempt, const std::string& longNamePrefix = "");
// Attempts renamedForDuplicate makes before a duplicate name is an error.
constexpr int kRenameAttempts = 1000;

// The text after the first "." of an object name up to the first blank, tab or
// line end, without leading dots; empty when the name has no ".".
std::string nameNumberText(const char* name);
// The number nameNumberText gives when it is 1 to 9 decimal digits and not 0;
// else 0.
long nameNumber(const char* name);

// The sum of the (signed 8-bit) codes of every character that is neither a
// blank nor a tab: 0 for a field of blanks.
int nonBlankSum(const char* text);

// index[0..n-1] becomes a permutation that lists values in ascending order
// (not stable); values already in order give the identity.
void indexSort(int n, const int* values, int* index);

// Printer layout: a line end, then as many blanks as the indentation count,
// then a flush.
std::ostream& newlineIndent(std::ostream& os);
// Adds n to the global indentation count.
void indentBy(int n);

// Ids written once: a sorted set with its largest id (0 when empty).
class WrittenIdSet {
 public:
  // True when id is held already; otherwise inserts it and raises the
  // largest id.
  bool insertIfAbsent(int id);
  // Sets the largest id; returns the previous one.
  int setMax(int value);
  int max() const { return max_; }
  int entries() const { return static_cast<int>(ids_.entries()); }
  void clear();

 private:
  RWTValSortedVector<int> ids_{64};
  int max_ = 0;
};

// The run's written-id set.
WrittenIdSet& writtenIdSet();

class Vector {
 public:
  Vector() = default;
  Vector(float x, float y, float z) : x_(x), y_(y), z_(z) {}
  explicit Vector(const float xyz[3]) : x_(xyz[0]), y_(xyz[1]), z_(xyz[2]) {}
  template <class P>
  static Vector from(const P& p) {
    return Vector(p.x(), p.y(), p.z());
  }

  // (1,0,0), (0,1,0), (0,0,1) for k = 1, 2, 3 with the unit flag set.
  static Vector unitAxis(int k);

  float x() const { return x_; }
  float y() const { return y_; }
  float z() const { return z_; }
  bool isUnit() const { return unit_ != 0; }
  float operator[](int index) const;

  void set(float x, float y, float z);
  void clear() { set(0.0f, 0.0f, 0.0f); }
  bool differs(float x, float y, float z) const;

  float dot(const Vector& o) const;
  float length() const;
  Vector cross(const Vector& o) const;
  Vector operator-(const Vector& o) const;
  Vector& operator+=(const Vector& o);
  Vector operator/(float s) const;
  Vector& operator/=(float s);
  Vector unit() const;
  Vector perpendicularPart(const Vector& v) const;

 private:
  float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;
  std::uint8_t unit_ = 0;
};

// Three unit row vectors and a fourth vector that travels with them.
class Matrix {
 public:
  Matrix() = default;
  // Each row is stored as its unit vector; the fourth as given.
  Matrix(const Vector& row1, const Vector& row2, const Vector& row3, const Vector& fourth);
  // Frame axes kept in double precision, rounded and made unit; fourth 0.
  static Matrix fromFrameDefinition(const double rows[3][3]);

  const Vector& row(int i) const { return rows_[i]; }
  const Vector& fourth() const { return fourth_; }
  // (v . row 0, v . row 1, v . row 2).
  Vector times(const Vector& v) const;
  Matrix transposed() const;

 private:
  Vector rows_[3];
  Vector fourth_;
};
