/*
 * String built-ins of the script language: each checks its argument count, fetches its arguments,
 * and stores one result. A failed check returns at once and leaves the result unset. Positions
 * count from 1, and 0 stands for not found. Searching and abbreviation ignore the case of A to Z
 * through smStrLower, while equality does not. Most work on copies or read-only text;
 * SmBltStrAssign is the exception and writes into the caller's variable.
 */
#include "sm/misc/smbltstr.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltarg.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smuneval.h"
#include "sm/misc/smutil.h"

namespace {

// Letters are compared with their case ignored as the C locale folds them:
// A to Z only.
inline int smStrLower(int c) {
  const unsigned u = static_cast<unsigned char>(c);
  // One unsigned comparison tests both ends of the range: a code below 'A' wraps to a huge number
  // and fails as well.
  return u - 'A' < 26u ? static_cast<int>(u + ('a' - 'A')) : static_cast<int>(u);
}

// The string argument n as a std::string; false after 7000019.
bool smStrArg(SmValue* argv, int n, std::string* out) {
  const char* text = SmBltStringArg(argv, n);
  if (!text) return false;
  *out = text;
  return true;
}

// Case-insensitive membership of a character in a set.
bool smStrInSet(char c, const std::string& set) {
  for (char s : set)
    if (smStrLower(s) == smStrLower(c)) return true;
  return false;
}

// With match set, finds the first character of s that occurs in t; otherwise the first that does
// not. For "abc" and "cB" the answers are 2 and 1. An empty s gives 0.
void smStrFindIn(int argc, SmValue* argv, SmValue* result, bool match) {
  std::string s, t;
  if (!SmBltCount(argc, 2) || !smStrArg(argv, 0, &s) || !smStrArg(argv, 1, &t)) return;
  for (size_t i = 0; i < s.size(); ++i) {
    if (smStrInSet(s[i], t) == match) {
      SmBltResultInt(result, static_cast<std::int32_t>(i + 1));
      return;
    }
  }
  SmBltResultInt(result, 0);
}

// The optional status variable of the number conversions (argument 2).
bool smStrStatusVariable(int argc, SmValue* argv, std::int32_t** status) {
  *status = nullptr;
  // A null status with a true return means the variable was not asked for; false means an argument
  // was given that cannot serve as one.
  if (argc < 2) return true;
  *status = SmBltIntVariable(argv, 1);
  return *status != nullptr;
}

}  // namespace

void SmBltStrLength(int argc, SmValue* argv, SmValue* result) {
  const char* s;
  if (!SmBltCount(argc, 1) || !(s = SmBltStringArg(argv, 0))) return;
  SmBltResultInt(result, static_cast<std::int32_t>(std::strlen(s)));
}

void SmBltStrMaxLength(int argc, SmValue* argv, SmValue* result) {
  if (!SmBltCount(argc, 1) || !SmBltStringArg(argv, 0)) return;
  // The string check above has already accepted the argument. The answer is the capacity of the
  // variable, not the length of its present text.
  SmBltResultInt(result, SmSymbResolve(&argv[0])->maxLen);
}

void SmBltStrToUpper(int argc, SmValue* argv, SmValue* result) {
  std::string s;
  if (!SmBltCount(argc, 1) || !smStrArg(argv, 0, &s)) return;
  // Changes a to z only, whatever the locale, so bytes above 127 pass through unaltered.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  SmBltResultText(result, s.c_str());
}

void SmBltStrToLower(int argc, SmValue* argv, SmValue* result) {
  std::string s;
  if (!SmBltCount(argc, 1) || !smStrArg(argv, 0, &s)) return;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  SmBltResultText(result, s.c_str());
}

void SmBltStrStripLead(int argc, SmValue* argv, SmValue* result) {
  const char* s;
  if (!SmBltCount(argc, 1) || !(s = SmBltStringArg(argv, 0))) return;
  while (*s == ' ') ++s;
  SmBltResultText(result, s);
}

void SmBltStrStripTrail(int argc, SmValue* argv, SmValue* result) {
  const char* s;
  if (!SmBltCount(argc, 1) || !(s = SmBltStringArg(argv, 0))) return;
  int n = static_cast<int>(std::strlen(s));
  while (n > 0 && s[n - 1] == ' ') --n;
  // The length is passed along, so the argument itself need not be cut; a string of blanks gives
  // length 0.
  SmBltResultString(result, s, n);
}

void SmBltStrSubstr(int argc, SmValue* argv, SmValue* result) {
  const char* s;
  std::int32_t n, m;
  if (!SmBltCount(argc, 3) || !(s = SmBltStringArg(argv, 0)) || !SmBltIntArg(argv, 1, &n) || !SmBltIntArg(argv, 2, &m))
    return;
  const std::string_view part = SmStrSubstrPart(s, n, m);
  // An empty view may carry a null pointer, so an empty literal stands in for it.
  SmBltResultString(result, part.empty() ? "" : part.data(), static_cast<int>(part.size()));
}

void SmBltStrAssign(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  std::int32_t n, m;
  std::string t;
  if (!SmBltCount(argc, 4)) return;
  SmValue* target = SmSymbFindTarget(&argv[0]);
  // Dropped before the type test, because that test compares the whole dataType, flags included.
  if (target) SmUnevalDrop(target);
  if (!target || target->dataType != SM_TYPE_STRING || target->bounds) {
    SmMsgCodeInt(103, 7000019, 1);
    return;
  }
  if (!SmBltIntArg(argv, 1, &n) || !SmBltIntArg(argv, 2, &m) || !smStrArg(argv, 3, &t)) return;
  char* s = static_cast<char*>(SmSymbDataPtr(target));
  if (!s) return;
  const long long limit = target->maxLen;
  // A position below 1 counts as 1, and the span is cut to the capacity: with maxLen 10 and
  // position 8, at most 3 characters are written.
  const long long from = n < 1 ? 1 : n;
  long long span = m;
  if (span > limit - from + 1) span = limit - from + 1;
  if (span <= 0) return;
  const long long current = static_cast<long long>(std::strlen(s));
  // If the text ends before the position, the gap is filled with blanks, which also overwrites the
  // old terminator. "ab" with position 5, span 2 and "XY" becomes "ab  XY".
  for (long long i = current; i < from - 1; ++i) s[i] = ' ';
  const long long copied = static_cast<long long>(t.size()) < span ? static_cast<long long>(t.size()) : span;
  // t is a separate copy, so the two areas do not overlap even when argument 4 names the target
  // itself.
  std::memcpy(s + from - 1, t.data(), static_cast<size_t>(copied));
  for (long long i = copied; i < span; ++i) s[from - 1 + i] = ' ';
  // A new terminator is needed only if the old text did not reach past the span; otherwise its
  // tail and terminator remain. "abcdef" with position 2, span 3 and "X" becomes "aX  ef".
  if (current <= from - 1 + span) s[from - 1 + span] = '\0';
}

// Position from 1 of the first match, ignoring case: "LL" in "Hello" gives 3. An empty pattern
// matches at 1, which also keeps pattern[0] from being read when there is none.
std::int32_t SmStrIndexOf(const char* text, std::size_t length, const char* pattern, std::size_t size) {
  if (size == 0) return 1;
  const int first = smStrLower(pattern[0]);
  // Written as a sum because length - size would wrap around for a pattern longer than the text.
  for (std::size_t i = 0; i + size <= length; ++i) {
    if (smStrLower(text[i]) != first) continue;
    std::size_t k = 1;
    while (k < size && smStrLower(text[i + k]) == smStrLower(pattern[k])) ++k;
    if (k == size) return static_cast<std::int32_t>(i + 1);
  }
  return 0;
}

void SmBltStrIndex(int argc, SmValue* argv, SmValue* result) {
  std::string s, t;
  if (!SmBltCount(argc, 2) || !smStrArg(argv, 0, &s) || !smStrArg(argv, 1, &t)) return;
  SmBltResultInt(result, SmStrIndexOf(s.data(), s.size(), t.data(), t.size()));
}

void SmBltStrFindMatch(int argc, SmValue* argv, SmValue* result) { smStrFindIn(argc, argv, result, true); }

void SmBltStrFindNoMatch(int argc, SmValue* argv, SmValue* result) { smStrFindIn(argc, argv, result, false); }

void SmBltStrEqual(int argc, SmValue* argv, SmValue* result) {
  std::string s, t;
  if (!SmBltCount(argc, 2) || !smStrArg(argv, 0, &s) || !smStrArg(argv, 1, &t)) return;
  // An exact comparison: case and trailing blanks count.
  SmBltResultLogical(result, s == t);
}

void SmBltStrToInteger(int argc, SmValue* argv, SmValue* result) {
  std::string s;
  std::int32_t* status;
  if (!SmBltCountRange(argc, 1, 2) || !smStrArg(argv, 0, &s) || !smStrStatusVariable(argc, argv, &status)) return;
  errno = 0;
  // Converts the leading number and ignores what follows: "12abc" gives 12, and text without
  // digits gives 0. strtoll stops at its own limits, so the clamp below also covers longer
  // numbers. The status judges the text separately.
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  const std::int32_t value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
  if (status) *status = SmCheckIntegerText(s.c_str());
  SmBltResultInt(result, value);
}

void SmBltStrToReal(int argc, SmValue* argv, SmValue* result) {
  std::string s;
  std::int32_t* status;
  if (!SmBltCountRange(argc, 1, 2) || !smStrArg(argv, 0, &s) || !smStrStatusVariable(argc, argv, &status)) return;
  double v = std::strtod(s.c_str(), nullptr);
  const double magnitude = std::fabs(v);
  // Keeps the result an ordinary float: NaN and magnitudes below the smallest normal float, such
  // as 1e-40, become 0, and larger ones, infinity included, are held at the largest float with
  // their sign.
  if (v != v)
    v = 0.0;
  else if (magnitude < 1.1754944e-38)
    v = 0.0;
  else if (magnitude > 3.4028235e38)
    v = v < 0 ? -3.4028235e38 : 3.4028235e38;
  if (status) *status = SmCheckRealText(s.c_str());
  SmBltResultReal(result, static_cast<float>(v));
}

void SmBltStrToLogical(int argc, SmValue* argv, SmValue* result) {
  const char* s;
  if (!SmBltCount(argc, 1) || !(s = SmBltStringArg(argv, 0))) return;
  while (*s == ' ') ++s;
  // Only the first character after the blanks decides, so "yes" and "T" are true. The end of the
  // text is tested apart because strchr would also find the terminator.
  SmBltResultLogical(result, *s != '\0' && std::strchr("1TtYy", *s) != nullptr);
}

void SmBltStrFromInteger(int argc, SmValue* argv, SmValue* result) {
  std::int32_t n;
  if (!SmBltCount(argc, 1) || !SmBltIntArg(argv, 0, &n)) return;
  SmBltResultText(result, std::to_string(n).c_str());
}

void SmBltStrFromReal(int argc, SmValue* argv, SmValue* result) {
  if (!SmBltCount(argc, 1)) return;
  SmValue* data = SmSymbResolve(&argv[0]);
  if (data && (data->dataType & SM_TYPE_UNEVALUATED)) data = SmUnevalValue(data);
  const int type = data ? data->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
  if (!data || data->bounds || (type != SM_TYPE_INTEGER && type != SM_TYPE_REAL)) {
    SmMsgCodeInt(103, 7000019, 1);
    return;
  }
  // A temporary copy, so that an integer is written in the real format while the variable stays
  // unchanged.
  SmValue real;
  SmSymbInit(&real);
  real.storageClass = SM_CLASS_TEMPORARY;
  real.dataType = SM_TYPE_REAL;
  std::memcpy(&real.value, SmSymbDataPtr(data), 4);
  // The four bytes copied above are still an integer here; they are read as one and converted.
  if (type == SM_TYPE_INTEGER) real.value.r = static_cast<float>(real.value.i);
  SmDynStr text;
  SmDynStrClear(&text);
  SmValueToText(&real, 1, &text);
  SmBltResultText(result, text.data ? text.data : "");
  SmDynStrRelease(&text);
}

void SmBltStrFromLogical(int argc, SmValue* argv, SmValue* result) {
  std::int32_t b;
  if (!SmBltCount(argc, 1) || !SmBltLogicalArg(argv, 0, &b)) return;
  SmBltResultText(result, b ? "TRUE" : "FALSE");
}

void SmBltStrDatatype(int argc, SmValue* argv, SmValue* result) {
  const char* s;
  if (!SmBltCount(argc, 1) || !(s = SmBltStringArg(argv, 0))) return;
  std::string t = s;
  const size_t first = t.find_first_not_of(' ');
  t = first == std::string::npos ? std::string() : t.substr(first);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // Only the first 100 characters are classified.
  if (t.size() > 100) t.resize(100);
  std::string lower = t;
  for (char& c : lower) c = static_cast<char>(smStrLower(c));
  const char* kind = "STRING";
  size_t i = 0;
  if (lower == "true" || lower == "false") {
    kind = "LOGICAL";
  } else if (!t.empty()) {
    if (t[i] == '+' || t[i] == '-') ++i;
    size_t intDigits = 0, fracDigits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++intDigits;
    bool point = false;
    if (i < t.size() && t[i] == '.') {
      point = true;
      ++i;
      while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++fracDigits;
    }
    // At least one digit is required on either side of the point, so "5." and ".5" pass while "."
    // stays STRING. An exponent needs digits of its own: "1e" is a STRING.
    bool exponent = false, valid = intDigits + fracDigits > 0;
    if (valid && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
      exponent = true;
      ++i;
      if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
      size_t expDigits = 0;
      while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++expDigits;
      valid = expDigits > 0;
    }
    // The number must use up the whole text. A point or an exponent makes it REAL, so "1e5" is
    // REAL and "-12" INTEGER.
    if (valid && i == t.size()) kind = (point || exponent) ? "REAL" : "INTEGER";
  }
  SmBltResultText(result, kind);
}

void SmBltStrToken(int argc, SmValue* argv, SmValue* result) {
  std::string s, t;
  std::int32_t n, collapse = 0;
  if (!SmBltCountRange(argc, 3, 4) || !smStrArg(argv, 0, &s) || !smStrArg(argv, 1, &t) || !SmBltIntArg(argv, 2, &n) ||
      (argc == 4 && !SmBltLogicalArg(argv, 3, &collapse)))
    return;
  const char delimiter = t.empty() ? ' ' : t[0];
  size_t p = 0;
  if (collapse)
    while (p < s.size() && s[p] == delimiter) ++p;
  std::string token;
  bool found = false;
  // A start equal to the length is still valid: it is the empty token after a final delimiter. In
  // "a,,b" token 2 is empty; with collapse, runs of delimiters count as one and token 2 is "b".
  for (std::int32_t k = 1; n >= 1 && p <= s.size(); ++k) {
    size_t end = s.find(delimiter, p);
    if (end == std::string::npos) end = s.size();
    if (k == n) {
      token = s.substr(p, end - p);
      found = true;
      break;
    }
    if (end == s.size()) break;
    p = end + 1;
    if (collapse)
      while (p < s.size() && s[p] == delimiter) ++p;
    // With collapse, a trailing delimiter does not open another token.
    if (collapse && p == s.size()) break;
  }
  // Tokens cut at another delimiter lose their surrounding blanks: "a, b" gives "b".
  if (found && delimiter != ' ') {
    const size_t lead = token.find_first_not_of(' ');
    token = lead == std::string::npos ? std::string() : token.substr(lead);
    while (!token.empty() && token.back() == ' ') token.pop_back();
  }
  SmBltResultText(result, found ? token.c_str() : "");
}

void SmBltStrAbbreviation(int argc, SmValue* argv, SmValue* result) {
  std::string s, t;
  std::int32_t n;
  if (!SmBltCount(argc, 3) || !smStrArg(argv, 0, &s) || !smStrArg(argv, 1, &t) || !SmBltIntArg(argv, 2, &n)) return;
  bool prefix = s.size() <= t.size();
  for (size_t i = 0; prefix && i < s.size(); ++i) prefix = smStrLower(s[i]) == smStrLower(t[i]);
  // True if s is a prefix of t, ignoring case, and has at least n characters: "HE" abbreviates
  // "help" for n = 2 but not for n = 3.
  SmBltResultLogical(result, prefix && static_cast<long long>(s.size()) >= n);
}

void SmBltStrToAscii(int argc, SmValue* argv, SmValue* result) {
  const char* s;
  std::int32_t n = 1;
  if (!SmBltCountRange(argc, 1, 2) || !(s = SmBltStringArg(argv, 0)) || (argc == 2 && !SmBltIntArg(argv, 1, &n)))
    return;
  if (n < 1) n = 1;
  const size_t length = std::strlen(s);
  // A position past the end gives 0. The byte is read as signed, so code 200 comes back as -56.
  SmBltResultInt(result, static_cast<size_t>(n) <= length ? static_cast<signed char>(s[n - 1]) : 0);
}

void SmBltStrFromAscii(int argc, SmValue* argv, SmValue* result) {
  std::int32_t n;
  if (!SmBltCount(argc, 1) || !SmBltIntArg(argv, 0, &n)) return;
  // Only the low byte counts: 321 gives "A", and -56 gives the byte 200, which reverses
  // SmBltStrToAscii. Code 0 gives an empty string.
  const char text[2] = {static_cast<char>(n & 0xff), '\0'};
  SmBltResultText(result, text);
}
