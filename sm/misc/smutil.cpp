// Interpreter utility routines.
#include "sm/misc/smutil.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sm/execute/smexe.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smexpand.h"
#include "sm/misc/smdynstr.h"
#include "utilities/io/filename.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/sys/app.h"

namespace {

constexpr int SM_UTIL_TEMP_NAME_FAILED = 8103004;

struct SmUtilTempState {
  int counter = 2222;
  int known = 0;
  std::string directory;
};

SmUtilTempState& smUtilTemp() {
  static SmUtilTempState state;
  return state;
}

bool smUtilBlank(char c) { return c == ' ' || c == '\t'; }

// Position (1-based) of the first non-blank character from i on, or the
// text length when only blanks remain.
int smUtilOffending(const char* text, int i) {
  const int n = static_cast<int>(std::strlen(text));
  for (int k = i; k < n; ++k)
    if (!smUtilBlank(text[k])) return k + 1;
  return n;
}

}  // namespace

void SmStrToLower(char* buffer, int n) {
  for (int i = 0; buffer && i < n; ++i)
    if (buffer[i] >= 'A' && buffer[i] <= 'Z') buffer[i] = static_cast<char>(buffer[i] - 'A' + 'a');
}

int SmStrPatternMatch(const char* text, const char* pattern, int mode) {
  if (!text || !pattern) return 0;
  if (std::strcmp(pattern, "*") == 0) return 1;
  const char single = mode == 2 ? '%' : '?';
  struct Star {
    const char* pattern;
    const char* text;
  } stars[19];
  int pending = 0;
  const char* p = pattern;
  const char* t = text;
  for (;;) {
    bool mismatch = false;
    if (*p == '*') {
      if (p[1] == '\0') return 1;
      if (pending >= 19) return 0;
      stars[pending++] = {p + 1, t};
      ++p;
      continue;
    }
    if (*p == '\0' && *t == '\0') return 1;
    if (*p == single && *t != '\0') {
      ++p;
      ++t;
      continue;
    }
    if (*p != '\0' && *p != single && *p == *t) {
      ++p;
      ++t;
      continue;
    }
    mismatch = true;
    if (mismatch) {
      for (;;) {
        if (pending == 0) return 0;
        Star& s = stars[pending - 1];
        if (*s.text == '\0' || (mode == 2 && *s.text == '.')) {
          --pending;
          continue;
        }
        ++s.text;
        t = s.text;
        p = s.pattern;
        break;
      }
    }
  }
}

int SmSpanChars(const char* text, const char* set) {
  if (!text || !set) return 0;
  return static_cast<int>(std::strspn(text, set));
}

int SmCheckIntegerText(const char* text) {
  if (!text) return 0;
  int i = 0;
  while (smUtilBlank(text[i])) ++i;
  if (text[i] == '\0') return 0;
  if (text[i] == '+' || text[i] == '-') {
    if (text[i + 1] == '\0' || smUtilBlank(text[i + 1])) return i + 2;
    ++i;
  }
  while (std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (text[i] == '\0') return 0;
  return smUtilOffending(text, i);
}

int SmIsIntegerText(const char* text) { return SmCheckIntegerText(text) == 0 ? 1 : 0; }

int SmCheckRealText(const char* text) {
  if (!text) return 0;
  const int n = static_cast<int>(std::strlen(text));
  int i = 0;
  while (smUtilBlank(text[i])) ++i;
  if (text[i] == '\0') return n;
  if (text[i] == '+' || text[i] == '-') {
    if (text[i + 1] == '\0' || smUtilBlank(text[i + 1])) return i + 2;
    ++i;
  }
  bool digits = false, point = false;
  for (;; ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.') {
      if (point) return i + 1;
      point = true;
    } else {
      break;
    }
  }
  if (text[i] == '\0') return digits ? 0 : n;
  if (!digits) return smUtilOffending(text, i);
  const char c = text[i];
  if (c == 'D' || c == 'E' || c == 'd' || c == 'e') {
    if (text[i + 1] == '\0') return n;
    if (!smUtilBlank(text[i + 1]) && SmCheckIntegerText(text + i + 1) == 0) return 0;
    return i + 2;
  }
  return smUtilOffending(text, i);
}

int SmIsRealText(const char* text) { return SmCheckRealText(text) == 0 ? 1 : 0; }

void SmRealText(const char* format, double value, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(size), format ? format : "%g", value);
  if (!std::strpbrk(buffer, ".Ee")) {
    const size_t n = std::strlen(buffer);
    if (n + 1 < static_cast<size_t>(size)) {
      buffer[n] = '.';
      buffer[n + 1] = '\0';
    }
  }
}

void SmAssignStringExpanded(SmValue* cell, const char* text) {
  char* expanded = text ? SmExpandDynamic(text) : nullptr;
  SmAssignFromText(cell, expanded ? expanded : (text ? text : ""));
  SmDynStrFree(expanded);
}

void SmSymbMakeString(SmValue* cell, int length) {
  if (!cell) return;
  if (length < 0) length = 0;
  char* block = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(length + 1)));
  if (!block) {
    SmMsgCode(203, 7000065);
    cell->storageClass = 0;
    cell->dataType = 0;
    return;
  }
  block[0] = '\0';
  SmExeTempAdd(1, 5, block);
  cell->storageClass = SM_CLASS_TEMPORARY;
  cell->dataType = SM_TYPE_STRING;
  cell->maxLen = length;
  cell->bounds = nullptr;
  cell->value.p = block;
}

void SmTempFileReset(int counter) {
  SmUtilTempState& s = smUtilTemp();
  s.counter = counter;
  s.known = 0;
  s.directory.clear();
}

int SmTempFileName(const char* prefix, const char* extension, const char* letters, int size, char* result) {
  SmUtilTempState& s = smUtilTemp();
  if (!s.known) {
    s.known = 1;
    for (const char* variable : {"KV8_TMP_DIRECTORY", "TMP", "TEMP"}) {
      const char* value = std::getenv(variable);
      if (value && *value) {
        s.directory.assign(value, std::strlen(value) > 1024 ? 1024 : std::strlen(value));
        s.directory += "/";
        break;
      }
    }
  }
  std::string base;
  if (letters && (std::strchr(letters, 'S') || std::strchr(letters, 's'))) base = s.directory;
  if (prefix && std::strlen(prefix) < 20) base += prefix;
  for (int attempt = 0; attempt < 20; ++attempt) {
    char tail[64];
    if (extension && *extension)
      std::snprintf(tail, sizeof tail, "%d%ld.%s", s.counter, static_cast<long>(getpid()), extension);
    else
      std::snprintf(tail, sizeof tail, "%d%ld", s.counter, static_cast<long>(getpid()));
    ++s.counter;
    const std::string name = base + tail;
    if (static_cast<int>(name.size()) < size && !SmFileFound(name.c_str())) {
      std::memcpy(result, name.c_str(), name.size() + 1);
      return 0;
    }
  }
  return SM_UTIL_TEMP_NAME_FAILED;
}

int SmTempFileNameTmp(const char* prefix, const char* letters, int size, char* result) {
  return SmTempFileName(prefix, "tmp", letters, size, result);
}

int SmFileFound(const char* name) {
  if (!name || !*name) return 0;
  char path[512];
  FileExpandHome(name, sizeof path, path);
  return FileExists(path);
}

int SmFileDelete(const char* name) {
  char path[500];
  FileExpandHome(name ? name : "", sizeof path, path);
  if (std::remove(path) != 0) {
    UtlSetError(FILE_DELETE_FAILED, errno, path);
    return FILE_DELETE_FAILED;
  }
  return 0;
}

long long SmFileTimeToMs(long long count) { return count / 10000; }

int SmProcessTimes(long long* user, long long* kernel) {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  // 100-nanosecond counts.
  if (user) *user = (static_cast<long long>(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec) * 10;
  if (kernel) *kernel = (static_cast<long long>(usage.ru_stime.tv_sec) * 1000000 + usage.ru_stime.tv_usec) * 10;
  return 1;
}

int SmProcessCpuMs() {
  long long user = 0, kernel = 0;
  if (!SmProcessTimes(&user, &kernel)) return 0;
  return static_cast<int>(SmFileTimeToMs(user) + SmFileTimeToMs(kernel));
}

int SmKeywordMatchN(const char* text, int n, const char* keyword, int minimum) {
  if (!text || !keyword || n < minimum || n < 1) return 0;
  for (int i = 0; i < n; ++i) {
    if (keyword[i] == '\0') return 0;
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(keyword[i])))
      return 0;
  }
  return 1;
}

int SmKeywordMatch(const char* word, const char* keyword, int minimum) {
  if (!word) return 0;
  return SmKeywordMatchN(word, static_cast<int>(std::strlen(word)), keyword, minimum);
}

const char* SmAppEditionText() { return AppGetProductName(); }
