/*
 * Extracts and joins texts, tidies blanks, parses lists and numbers, formats dates and wraps long
 * lines, building on the str and utltime helpers. Functions that hand back new text through a
 * pointer allocate it with the tracked allocator under one application id, and the caller owns it
 * afterwards. Several entries take lengths as pointers and fill blank-padded fields without a
 * terminator. StrToSymb depends on a shared service table, which StrSetSymbServices must install
 * first.
 */
#include "utilities/strings/strutil.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/str.h"
#include "utilities/strings/utltime.h"
#include "platform/os/os.h"

namespace {

char* strAlloc(size_t n) {
  return static_cast<char*>(MemAlloc(MEM_APPL_APP, static_cast<unsigned>(n), __FILE__, __LINE__));
}
void strFree(void* p) { MemFree(MEM_APPL_APP, p, __FILE__, __LINE__); }

// Fills a by-reference field of `width` with text, blank-padded.
void strFill(char* field, int width, const char* text) {
  // The guard matters because StrCToFort treats a width below 1 as a request to copy the whole
  // text with its terminator.
  if (width >= 1) StrCToFort(width, text, field);
}

}  // namespace

int StrSubStrIndex(const char* string, const char* sub, int caseFlag, int* index) {
  *index = -1;
  if (!string || !sub) return 0;
  if (caseFlag) {
    const char* p = std::strstr(string, sub);
    if (p) *index = static_cast<int>(p - string);
    return 0;
  }
  char* s = strAlloc(std::strlen(string) + 1);
  if (!s) {
    WarnUser(STR_NO_MEMORY, "Unable to allocate memory for c_str_up", "StrSubStrIndex");
    return STR_NO_MEMORY;
  }
  char* u = strAlloc(std::strlen(sub) + 1);
  if (!u) {
    strFree(s);
    WarnUser(STR_NO_MEMORY, "Unable to allocate memory for c_sub_str_up", "StrSubStrIndex");
    return STR_NO_MEMORY;
  }
  // Conversion is byte for byte, so an offset found in the upper-case copy is also the offset in
  // the original string.
  StrCopyUpper(s, string);
  StrCopyUpper(u, sub);
  const char* p = std::strstr(s, u);
  if (p) *index = static_cast<int>(p - s);
  strFree(u);
  strFree(s);
  return 0;
}

// A null or empty string leaves an existing *result as it is and allocates an empty text only when
// *result is null. In the other case the old result is freed before string is read, so string must
// not point into it.
int StrExtract(const char* string, int start, int length, char** result) {
  if (string && *string) {
    strFree(*result);
    *result = nullptr;
    if (start < 0) {
      WarnUser(-1, "( start_index < 0 )", "StrExtract");
      return -1;
    }
    if (length < 0) {
      WarnUser(-1, "( sub_str_len < 0 )", "StrExtract");
      return -1;
    }
    int n = static_cast<int>(std::strlen(string));
    // Comparing length with n - start avoids the overflow that start + length could cause. For
    // "abcdef", start 4 and length 10 take 2 characters; a start at or past the end gives an empty
    // text.
    int take = (start >= n) ? 0 : (length > n - start ? n - start : length);
    char* r = strAlloc(static_cast<size_t>(take) + 1);
    if (!r) {
      WarnUser(STR_NO_MEMORY, "Unable to allocate memory for *pc_sub_str", "StrExtract");
      return STR_NO_MEMORY;
    }
    if (take > 0) std::memcpy(r, string + start, static_cast<size_t>(take));
    r[take] = '\0';
    *result = r;
    return 0;
  }
  if (!*result) {
    char* r = strAlloc(1);
    if (!r) {
      WarnUser(STR_NO_MEMORY, "Unable to allocate 1 char of memory for *pc_sub_str", "StrExtract");
      return STR_NO_MEMORY;
    }
    r[0] = '\0';
    *result = r;
  }
  return 0;
}

int StrRemDoubleChar(char* string, char c) {
  if (!string) return 0;
  char* o = string;
  for (const char* p = string; *p; ++p) {
    // Comparing with the last character written shrinks a run of c to one, so "a---b" becomes
    // "a-b" for '-'. Repeats of other characters stay.
    if (*p == c && o > string && o[-1] == c) continue;
    *o++ = *p;
  }
  *o = '\0';
  return 0;
}

int StrRemExtraBlank(char* string) {
  if (!string) return 0;
  int st = StrRemLeadChar(string, ' ');
  if (st != 0) {
    WarnUser(st, "status!=0 for StrRemLeadChar()", "StrRemExtraBlank");
    return st;
  }
  st = StrRemTrailChar(string, ' ');
  if (st != 0) {
    WarnUser(st, "status!=0 for StrRemTrailChar()", "StrRemExtraBlank");
    return st;
  }
  // The trims touch only the ends, so inner runs are reduced here: "  a   b " ends as "a b".
  st = StrRemDoubleChar(string, ' ');
  if (st != 0) {
    WarnUser(st, "status!=0 for StrRemDoubleChar()", "StrRemExtraBlank");
    return st;
  }
  return 0;
}

// *maxLength leaves out the terminator, so a non-null *receive must point to at least *maxLength +
// 1 bytes. On success *receive is never null, even when give is null or empty; on failure the old
// text and maximum are unchanged.
int StrCatWithMemReAlloc(char** receive, const char* give, int* maxLength, int minIncrement) {
  if (*maxLength < 0) {
    WarnUser(-1, "str_receive_max_length is negative", "StrCatWithMemReAlloc");
    return -1;
  }
  if (minIncrement < 0) {
    WarnUser(-1, "min_str_length_incr is negative", "StrCatWithMemReAlloc");
    return -1;
  }
  if (give && *give) {
    int have = *receive ? static_cast<int>(std::strlen(*receive)) : 0;
    int add = static_cast<int>(std::strlen(give));
    // A null receiving string has no room yet, whatever the maximum says.
    if (have + add > *maxLength || !*receive) {
      // Growing by at least minIncrement makes many short appends reallocate less often. With have
      // 5, add 3, a maximum of 6 and minIncrement 10, the new maximum is 15 and 16 bytes are
      // allocated.
      int newMax = (minIncrement > 0 && add < minIncrement) ? have + minIncrement : have + add;
      if (newMax < have + add) newMax = have + add;
      char* tmp = strAlloc(static_cast<size_t>(newMax) + 1);
      if (!tmp) {
        WarnUser(STR_NO_MEMORY, "Unable to allocate memory for c_tmp", "StrCatWithMemReAlloc");
        return STR_NO_MEMORY;
      }
      if (have) std::memcpy(tmp, *receive, static_cast<size_t>(have));
      std::memcpy(tmp + have, give, static_cast<size_t>(add) + 1);
      // Freed only after both copies, so on this path give may point into the old text.
      strFree(*receive);
      *receive = tmp;
      *maxLength = newMax;
    } else {
      std::memcpy(*receive + have, give, static_cast<size_t>(add) + 1);
    }
  }
  if (!*receive) {
    char* r = strAlloc(1);
    if (!r) {
      WarnUser(STR_NO_MEMORY, "Unable to allocate 1 char of memory for *pc_str_receive", "StrCatWithMemReAlloc");
      return STR_NO_MEMORY;
    }
    r[0] = '\0';
    *receive = r;
  }
  return 0;
}

int StrPathDirPart(const char* path, int size, char* buffer) {
  if (!buffer || size < 1) return 0;
  int end = 0;
  if (path) {
    // The last separator decides the cut. A slash, backslash or colon is dropped, while a closing
    // bracket is kept: "/usr/lib/x" gives "/usr/lib" and "[a.b]f.c" gives "[a.b]". A path without
    // separators gives an empty text.
    for (int i = 0; path[i]; ++i) {
      char c = path[i];
      if (c == '/' || c == ':' || c == '\\')
        end = i;
      else if (c == ']')
        end = i + 1;
    }
  }
  // A directory part too long for the buffer is cut silently, keeping one byte for the terminator.
  if (end > size - 1) end = size - 1;
  if (end > 0) std::memcpy(buffer, path, static_cast<size_t>(end));
  buffer[end] = '\0';
  return 0;
}

void StrListItemF(char result[80], const char* list, const int* listLength, const char* delimiter, const int* item,
                  int* resultLength, int* status) {
  *status = 0;
  *resultLength = 0;
  const char d = *delimiter;
  int len = *listLength;
  while (len > 0 && list[len - 1] == ' ') --len;
  int pos = 0;
  bool ok = *item >= 1;
  // Steps past one delimiter for each earlier item. For item 2 of "A, B,C", pos stops at 2, end
  // becomes 4 and skipping the blank puts b at 3, so the result is "B".
  for (int k = 1; ok && k < *item; ++k) {
    while (pos < len && list[pos] != d) ++pos;
    if (pos >= len)
      ok = false;
    else
      ++pos;
  }
  if (ok && pos >= len) ok = false;
  int end = pos;
  if (ok) {
    while (end < len && list[end] != d) ++end;
    if (end == pos) ok = false;  // empty item
  }
  int b = pos;
  if (ok) {
    while (b < end && list[b] == ' ') ++b;
    if (b == end) ok = false;  // all blanks
  }
  // Missing, empty and all-blank items end alike: 80 blanks, length 0 and status -1.
  if (!ok) {
    std::memset(result, ' ', 80);
    *status = -1;
    return;
  }
  int n = end - b;
  // A longer item is cut without changing the status. The length is trimmed again below because
  // the item or its cut may end in blanks.
  if (n > 80) n = 80;
  std::memcpy(result, list + b, static_cast<size_t>(n));
  std::memset(result + n, ' ', static_cast<size_t>(80 - n));
  while (n > 0 && result[n - 1] == ' ') --n;
  *resultLength = n;
}

// Blanks are ignored anywhere and a minus sign counts at any position, so "1 2-" gives -12. Any
// other character sets status 1 but is skipped, and the digits around it still form the result. A
// field without digits gives 0.
int STRING_TO_INT(const char* string, const int* length, int* status) {
  *status = 0;
  int len = *length;
  while (len > 0 && string[len - 1] == ' ') --len;
  bool negative = false;
  long long v = 0;
  for (int i = 0; i < len; ++i) {
    char c = string[i];
    if (c == ' ') continue;
    if (c == '-') {
      negative = true;
    } else if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      // Tested after each digit, long before v could overflow, and before the sign is applied, so
      // 2147483647 is the largest magnitude for either sign.
      if (v > 2147483647LL) {
        *status = 2;
        return 0;
      }
    } else {
      *status = 1;
    }
  }
  return static_cast<int>(negative ? -v : v);
}

namespace {

void strDateParts(char date[19], char time[9]) {
  static const char* const months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
  // UtlDateDigits fills 14 bytes and adds no terminator. The month starts at offset 4, the day at
  // 6 and the time of day at 8.
  char d[15];
  UtlDateDigits(d);
  d[14] = '\0';
  int month = (d[4] - '0') * 10 + (d[5] - '0');
  if (month < 1 || month > 12) month = 1;
  // Padding the month name to 9 fixes the length at 9 + 1 + 2 + 2 + 4 = 18 characters, which with
  // the terminator fills date exactly.
  std::snprintf(date, 19, "%-9s %.2s, %.4s", months[month - 1], d + 6, d);
  std::snprintf(time, 9, "%.2s:%.2s:%.2s", d + 8, d + 10, d + 12);
}

}  // namespace

void UtlDateStringF(char date[19], char time[9], int* status) {
  strDateParts(date, time);
  *status = 0;
}

// Works through local buffers because the caller's 18-byte and 8-byte fields have no room for the
// terminators that strDateParts writes.
void UTL_DATE_STRING(char date[18], char time[8], int* status) {
  char d[19], t[9];
  strDateParts(d, t);
  strFill(date, 18, d);
  strFill(time, 8, t);
  *status = 0;
}

void UTL_DATE_DIGITS(char* out, const int* length) {
  char d[15];
  UtlDateDigits(d);
  d[14] = '\0';
  // A short field receives the leading digits, so length 8 yields only the date; a length below 1
  // writes nothing.
  strFill(out, *length, d);
}

void UTL_DATE_TEXT(char* out, const int* length) {
  char t[19];
  UtlDateText(t);
  strFill(out, *length, t);
}

void UTL_DATE_YMD(int* year, int* month, int* day) { UtlDate(year, month, day); }

int UTL_CPU_MS() {
  os::CpuTimes t = os::processCpuTimes();
  return static_cast<int>((t.user + t.system) * 1000.0);
}

// A float holds whole numbers up to 16777216 exactly, so no second of the day is rounded.
void UtlSecondsOfDay(float* seconds) {
  int h, m, s;
  UtlTime(&h, &m, &s);
  *seconds = static_cast<float>(s + 60 * m + 3600 * h);
}
void UTL_SECONDS_OF_DAY(float* seconds) { UtlSecondsOfDay(seconds); }
int UTL_TIME_OF_DAY_MS() { return UtlTimeOfDayMs(); }

int64_t UtlTime64(int64_t* t) {
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (t) *t = now;
  return now;
}

// The result lies in the C library's shared buffer, which a later localtime call may overwrite, so
// copy whatever must last.
struct tm* UtlLocalTime64(const int64_t* t) {
  time_t v = static_cast<time_t>(*t);
  return std::localtime(&v);
}

namespace {

// Returning a reference to the static pointer lets the setter and StrToSymb share it. It is null
// until a table is installed.
const StrSymbServices*& strSymbServices() {
  static const StrSymbServices* services = nullptr;
  return services;
}

}  // namespace

void StrSetSymbServices(const StrSymbServices* services) { strSymbServices() = services; }

int StrToSymb(const char* text, SmValue* cell) {
  const StrSymbServices* sm = strSymbServices();
  const int length = text ? static_cast<int>(std::strlen(text)) : 0;
  // An empty text still requests one character. Nothing is copied into it, so it keeps what the
  // service left there.
  const int room = length > 0 ? length : 1;
  if (!sm || !sm->allocate || !sm->storage || sm->allocate(cell, room) != 0) {
    WarnUser(-1, "status!=0 for SmVirtualAllocate()", "StrToSymb");
    return -1;
  }
  int current = 0;
  char* storage = sm->storage(cell, &current);
  // Copying goes ahead only when the storage has exactly the requested size. The text is stored
  // without a terminator.
  if (!storage || current != room) {
    char report[160];
    std::snprintf(
        report, sizeof report,
        "sym_string_out_length=%d, currentSize=%d --> (0<currentSize) && (currentSize!=sym_string_out_length)", room,
        current);
    WarnUser(-1, report, "StrToSymb");
    return -1;
  }
  if (length > 0) std::memcpy(storage, text, static_cast<size_t>(length));
  return 0;
}

void UtlWriteWrapped80(const char* prefix, const char* text, void (*output)(const char* line)) {
  if (!output) return;
  const std::string lead = prefix ? prefix : "";
  const size_t width = 80;
  // A prefix of 80 or more characters still leaves room for one character, so every pass consumes
  // text and the loop ends.
  const size_t room = lead.size() < width ? width - lead.size() : 1;
  const char* p = text ? text : "";
  std::string line;
  for (;;) {
    const char* eol = std::strchr(p, '\n');
    std::string part = eol ? std::string(p, eol) : std::string(p);
    // Runs once even for an empty part, so an empty line in the text is written as the prefix
    // alone.
    do {
      size_t cut = part.size();
      size_t next = cut;
      if (part.size() > room) {
        // The search includes index room, one past the last character that fits, so a word ending
        // at the limit stays whole. With room 5, "abcde fgh" splits into "abcde" and "fgh".
        const size_t blank = part.rfind(' ', room);
        // A blank counts only when something other than blanks precedes it; breaking among leading
        // blanks would write an empty line.
        if (blank != std::string::npos && blank > 0 && part.find_first_not_of(' ') < blank) {
          cut = blank;
          while (cut > 0 && part[cut - 1] == ' ') --cut;
          next = part.find_first_not_of(' ', blank);
          if (next == std::string::npos) next = part.size();
        } else {
          cut = next = room;
        }
      }
      line = lead + part.substr(0, cut);
      // line is reused for the next output, so the callback must copy the text if it needs it
      // after returning.
      output(line.c_str());
      part.erase(0, next);
    } while (!part.empty());
    if (!eol) break;
    p = eol + 1;
  }
}
