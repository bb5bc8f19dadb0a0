/*
 * Formats integers, reals and text into fixed-width fields in the manner of Fortran edit
 * descriptors. The edit functions fill w characters of the caller's buffer without a terminator,
 * and a number that does not fit becomes stars. Record gives each of them the next free stretch of
 * one blanked buffer, while ListWriter formats numbers into local buffers of preset width and
 * appends those. editG chooses between editF and editE by the size of the rounded value.
 */
#include "platform/ifort/ifort.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ifort {

namespace {

void editStars(char* out, int w) {
  if (w > 0) std::memset(out, '*', static_cast<size_t>(w));
}

// Right-justifies text in w columns, or stars when it does not fit.
void editPlace(char* out, int w, const std::string& text) {
  if (w <= 0) return;
  size_t uw = static_cast<size_t>(w);
  if (text.size() > uw) {
    editStars(out, w);
    return;
  }
  std::memset(out, ' ', uw - text.size());
  std::memcpy(out + (uw - text.size()), text.data(), text.size());
}

std::string editPrintf(const char* fmt, int prec, double v) {
  // The first call only measures, because the length depends on the value: 1e300 under %f has 301
  // digits before the point. The extra byte below takes the terminator.
  int n = std::snprintf(nullptr, 0, fmt, prec, v);
  if (n < 0) return std::string();
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), fmt, prec, v);
  return std::string(buf.data(), static_cast<size_t>(n));
}

// NaN and infinities; true when value was one of them.
bool editSpecial(char* out, int w, double value) {
  if (std::isnan(value)) {
    editPlace(out, w, "NaN");
    return true;
  }
  if (std::isinf(value)) {
    bool neg = value < 0;
    // Lengths of "-Infinity" and "Infinity"; a narrower field gets the short form, and "-Inf" in 3
    // columns still ends as stars.
    int full = neg ? 9 : 8;
    std::string t = w >= full ? "Infinity" : "Inf";
    editPlace(out, w, (neg ? "-" : "") + t);
    return true;
  }
  return false;
}

// Significant digits of |v| rounded to sig digits, and the decimal exponent p
// with |v| ~ d.ddd x 10**p. v must be finite and not zero; sig >= 1.
void editDigits(double v, int sig, std::string& digits, int& p) {
  // printf does the rounding, so a carry is already in the exponent: 9.996 with sig 3 prints
  // 1.00e+01, giving digits "100" and p 1.
  std::string t = editPrintf("%.*e", sig - 1, std::fabs(v));
  size_t epos = t.find('e');
  digits.clear();
  for (size_t i = 0; i < epos; ++i)
    if (t[i] != '.') digits.push_back(t[i]);
  p = std::atoi(t.c_str() + epos + 1);
}

}  // namespace

void editI(char* out, int w, long long value, int m) {
  if (w <= 0) return;
  // Negated as unsigned, because the smallest long long has no positive counterpart.
  unsigned long long mag =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(mag);
  // m is the least number of digits, sign not counted: -5 with m 3 gives "-005". Zero with m 0
  // leaves the field blank.
  if (m == 0 && value == 0)
    digits.clear();
  else if (m > 0 && digits.size() < static_cast<size_t>(m))
    digits.insert(0, static_cast<size_t>(m) - digits.size(), '0');
  editPlace(out, w, (value < 0 ? "-" : "") + digits);
}

void editF(char* out, int w, int d, double value) {
  if (w <= 0 || editSpecial(out, w, value)) return;
  if (d < 0) d = 0;
  bool neg = value < 0;  // -0.0 is written without its sign
  std::string body = editPrintf("%.*f", d, std::fabs(value));
  // printf writes no point when d is 0. The size test below keeps the zero of "0.", which would
  // otherwise shrink to a bare point.
  if (d == 0) body.push_back('.');
  std::string sign = neg ? "-" : "";
  // The zero before the point is optional.
  if (sign.size() + body.size() > static_cast<size_t>(w) && body.size() > 2 && body[0] == '0' && body[1] == '.')
    body.erase(0, 1);
  editPlace(out, w, sign + body);
}

void editE(char* out, int w, int d, double value, int e, int k) {
  if (w <= 0 || editSpecial(out, w, value)) return;
  // Scale factors outside -d < k < d + 2 cannot be edited.
  if (d < 0 || (k <= 0 && d + k < 1) || (k > 0 && k >= d + 2)) {
    editStars(out, w);
    return;
  }
  // With k > 0, k digits stand before the point and d + 1 are significant; otherwise -k zeros
  // follow the point and use up part of d. For 1234 and d 4, k 1 gives 1.2340E+03 and k 0 gives
  // 0.1234E+04.
  int sig = k > 0 ? d + 1 : d + k;
  std::string digits;
  int exp = 0;
  if (value == 0) {
    digits.assign(static_cast<size_t>(sig), '0');
  } else {
    int p = 0;
    editDigits(value, sig, digits, p);
    // Makes up for the moved point, so the scale factor leaves the value unchanged. Zero skips
    // this and keeps exponent 0.
    exp = p + 1 - k;
  }
  std::string mant;
  bool optionalZero = false;
  if (k > 0) {
    mant = digits.substr(0, static_cast<size_t>(k)) + "." + digits.substr(static_cast<size_t>(k));
  } else {
    mant = "0." + std::string(static_cast<size_t>(-k), '0') + digits;
    optionalZero = true;
  }
  std::string ex = std::to_string(exp < 0 ? -exp : exp);
  std::string esign = exp < 0 ? "-" : "+";
  // A positive e fixes the number of exponent digits, and a longer exponent turns the field into
  // stars. Without it two digits are written, or three without the letter, as in +100.
  if (e > 0 && ex.size() <= static_cast<size_t>(e)) {
    ex = "E" + esign + std::string(static_cast<size_t>(e) - ex.size(), '0') + ex;
  } else if (e <= 0 && ex.size() <= 2) {
    ex = "E" + esign + std::string(2 - ex.size(), '0') + ex;
  } else if (e <= 0 && ex.size() == 3) {
    ex = esign + ex;  // the letter gives way to the third digit
  } else {
    editStars(out, w);
    return;
  }
  std::string sign = value < 0 ? "-" : "";
  std::string text = sign + mant + ex;
  if (text.size() > static_cast<size_t>(w) && optionalZero) text = sign + mant.substr(1) + ex;
  editPlace(out, w, text);
}

void editG(char* out, int w, int d, double value, int e, int k) {
  if (w <= 0 || editSpecial(out, w, value)) return;
  // Columns an exponent would take; F editing leaves them blank, so the digits line up with
  // E-edited values.
  int n = e > 0 ? e + 2 : 4;
  int fw = w - n;
  int kk = -1;  // digits before the point under F editing; -1: use E editing
  if (d > 0) {
    if (value == 0) {
      kk = 1;
    } else {
      std::string digits;
      int p = 0;
      // Rounding comes before the choice: 9.9999 with d 3 rounds to 10.0, so kk is 2 and one
      // decimal remains. The unrounded size would give 10.00, a digit too many.
      editDigits(value, d, digits, p);
      if (p + 1 >= 0 && p + 1 <= d) kk = p + 1;
    }
  }
  if (kk < 0) {
    editE(out, w, d, value, e, k);
    return;
  }
  if (fw < 1) {
    editStars(out, w);
    return;
  }
  editF(out, fw, d - kk, value);
  // editF starred only the first fw columns; the stars must cover all w.
  if (out[0] == '*') {
    editStars(out, w);
    return;
  }
  std::memset(out + fw, ' ', static_cast<size_t>(n));
}

// Text wider than the field keeps its leftmost w characters; shorter text is right-justified, so
// "abc" in 5 columns gets two leading blanks.
void editA(char* out, int w, const char* s, size_t len) {
  if (w <= 0) return;
  size_t uw = static_cast<size_t>(w);
  if (len >= uw) {
    std::memcpy(out, s, uw);
    return;
  }
  std::memset(out, ' ', uw - len);
  std::memcpy(out + (uw - len), s, len);
}

Record::Record(char* buf, size_t len) : buf_(buf), len_(len) {
  if (len_ > 0) std::memset(buf_, ' ', len_);
}

// Reserves the next w characters, or returns null and sets overflow_ without moving, so a later,
// narrower field can still be placed. Comparing with the space left avoids a sum that could wrap.
char* Record::room(size_t w) {
  if (w > len_ - pos_) {
    overflow_ = true;
    return nullptr;
  }
  char* p = buf_ + pos_;
  pos_ += w;
  return p;
}

// A width of zero or less writes nothing and is not an overflow; f, e, g and the a with a width do
// the same.
Record& Record::i(int w, long long value, int m) {
  if (char* p = w > 0 ? room(static_cast<size_t>(w)) : nullptr) editI(p, w, value, m);
  return *this;
}

Record& Record::f(int w, int d, double value) {
  if (char* p = w > 0 ? room(static_cast<size_t>(w)) : nullptr) editF(p, w, d, value);
  return *this;
}

Record& Record::e(int w, int d, double value, int e, int k) {
  if (char* p = w > 0 ? room(static_cast<size_t>(w)) : nullptr) editE(p, w, d, value, e, k);
  return *this;
}

Record& Record::g(int w, int d, double value, int e, int k) {
  if (char* p = w > 0 ? room(static_cast<size_t>(w)) : nullptr) editG(p, w, d, value, e, k);
  return *this;
}

Record& Record::a(int w, const char* s, size_t len) {
  if (char* p = w > 0 ? room(static_cast<size_t>(w)) : nullptr) editA(p, w, s, len);
  return *this;
}

Record& Record::a(const char* s, size_t len) {
  if (char* p = room(len)) std::memcpy(p, s, len);
  return *this;
}

Record& Record::a(const char* s) { return a(s, std::strlen(s)); }

Record& Record::x(int n) {
  if (n > 0) room(static_cast<size_t>(n));  // already blank
  return *this;
}

ListWriter& ListWriter::operator<<(int v) {
  // The smallest int takes 11 characters, so a blank always separates it from the item before.
  char buf[12];
  editI(buf, 12, v);
  rec_.append(buf, 12);
  return *this;
}

ListWriter& ListWriter::operator<<(long long v) {
  char buf[22];
  editI(buf, 22, v);
  rec_.append(buf, 22);
  return *this;
}

ListWriter& ListWriter::operator<<(float v) {
  char buf[15];
  // Zero goes to editE to appear as 0.0000000E+00; editG would choose F editing for it.
  if (v == 0)
    editE(buf, 15, 7, v, 2, 1);
  else
    editG(buf, 15, 7, v, 2, 1);
  rec_.append(buf, 15);
  return *this;
}

ListWriter& ListWriter::operator<<(double v) {
  // The longest form, a sign, 16 digits, the point and a five-character exponent, takes 23 columns
  // and leaves one blank in front.
  char buf[24];
  if (v == 0)
    editE(buf, 24, 15, v, 3, 1);
  else
    editG(buf, 24, 15, v, 3, 1);
  rec_.append(buf, 24);
  return *this;
}

ListWriter& ListWriter::operator<<(const char* s) {
  // A null pointer adds nothing to the record.
  if (s) rec_.append(s);
  return *this;
}

ListWriter& ListWriter::operator<<(const std::string& s) {
  rec_.append(s);
  return *this;
}

}  // namespace ifort
