// Assignment from text and back-quote expansion.
#include "sm/misc/smbltarg.h"
#include "sm/misc/smexpand.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "sm/interface/smexec.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smuneval.h"

namespace {

// Shared by the nested calls: SmExpandDynamic saves and restores it around its own work, and
// SmExpandAddValue appends to whichever expansion is innermost.
SmDynStr smExpandBuffer{};
// Expansions in progress: outside them the built-in has no buffer to add to.
int smExpandDepth = 0;

const char* smSkipBlank(const char* p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

}  // namespace

// Reads decimal with an optional sign, or hexadecimal after 0x. Returning text itself, not the
// position after the blanks, is how all three scanners report that no token was found.
const char* SmScanIntToken(const char* text, int* value) {
  const char* p = smSkipBlank(text);
  // A hex digit must follow the x; otherwise "0x" is read as decimal 0 and the scan ends at the x.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) {
    char* end;
    const unsigned long v = std::strtoul(p + 2, &end, 16);
    *value = static_cast<int>(static_cast<unsigned>(v));
    return end;
  }
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  if (!std::isdigit(static_cast<unsigned char>(*q))) return text;
  char* end;
  const long v = std::strtol(p, &end, 10);
  *value = static_cast<int>(v);
  return end;
}

// Takes the whole run up to the next blank, in either case. Shortened forms count, so "t", "TR"
// and "fal" are accepted, as are 1 and 0, but "truex" is not.
const char* SmScanLogicalToken(const char* text, int* value) {
  const char* p = smSkipBlank(text);
  size_t n = 0;
  while (p[n] && !std::isspace(static_cast<unsigned char>(p[n]))) ++n;
  if (n == 0) return text;
  std::string token(p, n);
  for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n <= 4 && std::string("true").compare(0, n, token) == 0)
    *value = 1;
  else if (n <= 5 && std::string("false").compare(0, n, token) == 0)
    *value = 0;
  else if (token == "1")
    *value = 1;
  else if (token == "0")
    *value = 0;
  else
    return text;
  return p + n;
}

const char* SmScanRealToken(const char* text, float* value) {
  const char* p = smSkipBlank(text);
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  int digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*q))) ++q, ++digits;
  if (*q == '.') {
    ++q;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q, ++digits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, a lone "." does not.
  if (digits == 0) return text;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') ++e;
    // An incomplete exponent refuses the whole token, so "1e" is not read as 1 with the rest left
    // over.
    if (!std::isdigit(static_cast<unsigned char>(*e))) return text;
    while (std::isdigit(static_cast<unsigned char>(*e))) ++e;
    q = e;
  }
  *value = static_cast<float>(std::strtod(std::string(p, static_cast<size_t>(q - p)).c_str(), nullptr));
  return q;
}

// Rebuilds the number character by character for strtod, so only this grammar gets through and not
// the other forms strtod accepts, such as "inf" or hexadecimal.
int LpStringToFloat(const char* text, float* value, int* flag) {
  constexpr int kNotAReal = 7000021;
  *flag = 0;
  if (!text) return kNotAReal;
  const char* p = smSkipBlank(text);
  std::string number;
  if (*p == '+' || *p == '-') number += *p++;
  int digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) number += *p++, ++digits;
  if (*p == '.') {
    number += *p++;
    while (std::isdigit(static_cast<unsigned char>(*p))) number += *p++, ++digits;
  }
  if (digits == 0) return kNotAReal;
  if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
    // strtod does not know the d exponent, so it is rewritten as e: 1.5d3 is converted as 1.5e3,
    // giving 1500.
    number += 'e';
    ++p;
    if (*p == '+' || *p == '-') number += *p++;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return kNotAReal;
    while (std::isdigit(static_cast<unsigned char>(*p))) number += *p++;
  }
  if (*smSkipBlank(p) != '\0') return kNotAReal;
  const double v = std::strtod(number.c_str(), nullptr);
  // The test runs on the double, before narrowing: 1e39 is finite there but too large for a float
  // and is refused.
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return kNotAReal;
  *value = static_cast<float>(v);
  *flag = 1;
  return 0;
}

// A scalar string takes the text as it stands. INTEGER, REAL and LOGICAL targets are filled token
// by token in storage order; other types, and arrays of strings, are refused with the message.
void SmAssignFromText(SmValue* target, const char* text) {
  SmValue* cell = SmSymbFindTarget(target);
  if (!text) text = "";
  if (!cell) {
    SmMsgCodeText(103, 7000006, text);
    return;
  }
  SmUnevalDrop(cell);
  const int type = cell->dataType & SM_TYPE_MASK;
  if (type == SM_TYPE_STRING && !cell->bounds) {
    const size_t n = std::strlen(text);
    if ((cell->flags & SM_FLAG_VIRTUAL_STRING) && n > static_cast<size_t>(cell->maxLen))
      SmVirtStrReallocate(cell, static_cast<int>(n));
    // Fetched only after a possible reallocation, which may move the storage. Text longer than
    // maxLen is then cut to fit, and memmove allows it to overlap the target.
    char* data = static_cast<char*>(SmSymbDataPtr(cell));
    if (!data) return;
    const size_t copy = n < static_cast<size_t>(cell->maxLen) ? n : static_cast<size_t>(cell->maxLen);
    std::memmove(data, text, copy);
    data[copy] = '\0';
    return;
  }
  if (type != SM_TYPE_INTEGER && type != SM_TYPE_REAL && type != SM_TYPE_LOGICAL) {
    SmMsgCodeText(103, 7000006, text);
    return;
  }
  std::string copy = text;
  // Turning commas and brackets into blanks lets the literal form of an array be read back: [[1,
  // 2][3, 4]] becomes four plain tokens.
  for (char& c : copy)
    if (c == ',' || c == '[' || c == ']') c = ' ';
  const char* p = copy.c_str();
  char* data = static_cast<char*>(SmSymbDataPtr(cell));
  int elements = cell->bounds ? SmBltArrayCount(cell) : 1;
  if (elements <= 0 || !data) {
    SmMsgCodeText(103, 7000006, text);
    return;
  }
  int read = 0;
  for (; read < elements; ++read) {
    const char* after;
    std::int32_t word = 0;
    if (type == SM_TYPE_REAL) {
      float r;
      after = SmScanRealToken(p, &r);
      std::memcpy(&word, &r, 4);
    } else if (type == SM_TYPE_LOGICAL) {
      int v;
      after = SmScanLogicalToken(p, &v);
      word = v;
    } else {
      int v;
      after = SmScanIntToken(p, &v);
      word = v;
    }
    // An unchanged position means that no token was found, either at the end of the text or at
    // something that does not fit the type.
    if (after == p) break;
    std::memcpy(data + 4LL * read, &word, 4);
    p = after;
  }
  // Nothing has been stored at this point, so the target keeps its old values.
  if (read == 0) {
    SmMsgCodeText(103, 7000006, text);
    return;
  }
  // Elements without a token become zero: "1 2" into four elements gives 1, 2, 0, 0. Text left
  // over still raises the message, although the values read before it stay stored.
  for (int k = read; k < elements; ++k) std::memset(data + 4LL * k, 0, 4);
  if (*smSkipBlank(p)) SmMsgCodeText(103, 7000006, text);
}

void SmExpandAddValue(SmValue* value) {
  if (smExpandDepth > 0) SmValueToText(value, 1, &smExpandBuffer);
}

// Called by the statement that SmExpandDynamic runs, which is how the value of an expression
// reaches the buffer.
void SmBltExpandDynamicAdd(int argc, SmValue* argv, SmValue*) {
  if (!SmBltCount(argc, 1)) return;
  SmExpandAddValue(&argv[0]);
}

char* SmExpandDynamic(const char* text) {
  if (!text) return nullptr;
  // The executed expression may itself start an expansion, so the outer text is set aside by value
  // and put back at the end, on success and failure alike.
  const SmDynStr saved = smExpandBuffer;
  SmDynStrClear(&smExpandBuffer);
  ++smExpandDepth;
  bool failed = false;
  const char* p = text;
  while (*p && !failed) {
    const char* quote = std::strchr(p, '`');
    if (!quote) {
      SmDynStrAppend(&smExpandBuffer, p);
      break;
    }
    if (quote > p) SmDynStrAppendN(&smExpandBuffer, static_cast<int>(quote - p), p);
    // Two back-quotes in a row stand for one literal back-quote.
    if (quote[1] == '`') {
      SmDynStrAppendN(&smExpandBuffer, 1, "`");
      p = quote + 2;
      continue;
    }
    const char* close = std::strchr(quote + 1, '`');
    if (!close) {
      failed = true;
      break;
    }
    // The expression becomes the argument of the built-in: for "n=`x`" the text "n=" is appended
    // first, then sys_expand_dynamic_add(x) runs and appends the value of x.
    std::string statement = " sys_expand_dynamic_add(";
    statement.append(quote + 1, static_cast<size_t>(close - quote - 1));
    statement += ")";
    // Errors are detected by comparing the message counts before and after the statement, since
    // its own return value is not used.
    const int before = SmGetErrCounts(2) + SmGetErrCounts(1);
    SmExecString(statement.c_str(), nullptr);
    if (SmGetErrCounts(2) + SmGetErrCounts(1) != before || SmMsgExecAbort()) failed = true;
    p = close + 1;
  }
  char* result = nullptr;
  if (!failed && !smExpandBuffer.failed) {
    // Success must return allocated text, so a blank is appended to force an allocation. For empty
    // input it is then cut to an empty string; other input that expands to nothing gives the
    // single blank.
    if (!smExpandBuffer.data) SmDynStrAppendN(&smExpandBuffer, 1, " ");
    if (smExpandBuffer.data && smExpandBuffer.length == 1 && !*text) smExpandBuffer.data[0] = '\0';
    // The storage passes to the caller here, so restoring the saved buffer must not release it
    // first.
    result = smExpandBuffer.data;
  } else {
    SmDynStrRelease(&smExpandBuffer);
  }
  smExpandBuffer = saved;
  --smExpandDepth;
  return result;
}
