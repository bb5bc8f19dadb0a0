// Token shapes of the pick-list language.
#include "lp/decoder/lplex.h"

#include <cstring>
#include <initializer_list>

namespace {

bool lpLexDigit(char c) { return c >= '0' && c <= '9'; }

char lpLexUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The keyword (upper case) in any case, followed by a delimiter: its length.
int lpLexKeyword(const char* text, const char* keyword) {
  const int n = static_cast<int>(std::strlen(keyword));
  // A text shorter than the keyword stops the loop at its NUL, so text[n] is read only after n
  // matching characters. "side(" gives 4 for SIDE, "sidex" gives 0.
  for (int i = 0; i < n; ++i)
    if (lpLexUpper(text[i]) != keyword[i]) return 0;
  return LpLexIsDelimiter(text[n]) ? n : 0;
}

}  // namespace

int LpLexSkipBlanks(const char* text) {
  int n = 0;
  while (text[n] == ' ' || text[n] == '\n') ++n;
  return n;
}

int LpLexIsListBreak(char c) { return c == ' ' || c == ',' || c == '/' ? 1 : 0; }

int LpLexIsDelimiter(char c) {
  const auto b = static_cast<unsigned char>(c);
  // NUL, blank and line feed lie below '!', so a scan up to a delimiter also ends at the end of
  // the text, and strchr is not asked for NUL, which it would find.
  if (b < '!' || b > '~') return 1;
  return std::strchr("(),/<>[]{}", c) ? 1 : 0;
}

int LpLexDigitCount(const char* text) {
  int n = 0;
  while (lpLexDigit(text[n])) ++n;
  return n;
}

int LpLexWordLength(const char* text) {
  int n = 0;
  while (!LpLexIsDelimiter(text[n])) ++n;
  return n;
}

int LpLexIntegerLength(const char* text) {
  const int sign = text[0] == '+' || text[0] == '-' ? 1 : 0;
  // A lone sign is no integer: "-12," gives 3, "-" gives 0.
  const int digits = LpLexDigitCount(text + sign);
  return digits ? sign + digits : 0;
}

int LpLexRealLength(const char* text) {
  int n = text[0] == '+' || text[0] == '-' ? 1 : 0;
  const int whole = LpLexDigitCount(text + n);
  n += whole;
  bool real = false;
  int fraction = 0;
  if (text[n] == '.') {
    fraction = LpLexDigitCount(text + n + 1);
    // "1." is refused as a whole, not measured as "1"; ".5" passes with no whole digits and gives
    // 2.
    if (fraction == 0) return 0;
    n += 1 + fraction;
    real = true;
  }
  if (whole + fraction == 0) return 0;
  if (text[n] == 'e' || text[n] == 'E') {
    // An exponent letter without an integer behind it refuses the whole shape: "2e-5" gives 4,
    // "2e" gives 0.
    const int exponent = LpLexIntegerLength(text + n + 1);
    if (exponent == 0) return 0;
    n += 1 + exponent;
    real = true;
  }
  return real ? n : 0;
}

int LpLexIdOrAll(const char* text) { return text[0] == '#' ? 1 : LpLexIntegerLength(text); }

int LpLexSubentityLength(const char* text) {
  int n = 0;
  for (int group = 0; group < 3 && text[n] == '.'; ++group) {
    const int digits = LpLexDigitCount(text + n + 1);
    // A point without digits is left out of the length: ".1." gives 2. A fourth group is not
    // counted either, so ".1.2.3.4" gives 6.
    if (digits == 0) break;
    n += 1 + digits;
  }
  return n;
}

int LpLexByLength(const char* text) {
  if (text[0] != ':' && text[0] != 'B' && text[0] != 'b') return 0;
  const int digits = LpLexIntegerLength(text + 1);
  return digits ? 1 + digits : 0;
}

int LpLexThroughLength(const char* text) {
  if (text[0] != ':' && text[0] != 'T' && text[0] != 't') return 0;
  if (text[1] == '#') return 2 + LpLexByLength(text + 2);
  const int digits = LpLexIntegerLength(text + 1);
  // The by part is looked for only behind the through number. In "T10B2" the separator gives 1,
  // the digits 2 and the by part 2, together 5.
  return digits ? 1 + digits + LpLexByLength(text + 1 + digits) : 0;
}

int LpLexRangeLength(const char* text) {
  int n = LpLexSkipBlanks(text);
  const int id = LpLexIdOrAll(text + n);
  if (id == 0) return 0;
  n += id;
  // The first colon is read as through and the second as by: " 1:10:2.1" adds 1 blank, 1 for the
  // id, 5 for ":10:2" and 2 for ".1", giving 9.
  n += LpLexThroughLength(text + n);
  return n + LpLexSubentityLength(text + n);
}

int LpLexSideKeyword(const char* text) {
  // The delimiter test keeps SI from matching the front of "SIDE".
  if (int n = lpLexKeyword(text, "SIDE")) return n;
  return lpLexKeyword(text, "SI");
}

int LpLexIsU(const char* text) { return lpLexKeyword(text, "U"); }
int LpLexIsV(const char* text) { return lpLexKeyword(text, "V"); }

int LpLexAttributeKeyword(const char* text) {
  if (LpLexIsDelimiter(text[0])) return 1;
  for (const char* keyword : {"U", "V", "SIDE", "SI"})
    if (int n = lpLexKeyword(text, keyword)) return n + 1;
  return 0;
}
