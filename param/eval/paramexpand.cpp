// Current parameter list and the replacement of parameter names in texts.
#include "param/eval/paramexpand.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "db/param/dbparam.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int paramAppl = MEM_APPL_TRANS;  // application id 17

// Owner of the arrays that ParamCurrentGet hands out. count is the number of entries in names that
// paramRelease may read, and valid becomes 1 only after a complete load.
struct ParamList {
  int count = 0;
  char** names = nullptr;
  int* ids = nullptr;
  float* values = nullptr;
  int valid = 0;
};

ParamList& paramList() {
  static ParamList list;
  return list;
}

// Also cleans up after a partial allocation: ids and values are released whether or not names
// exists, and the fields are reset so that a second release finds an empty list.
void paramRelease(ParamList& l) {
  l.valid = 0;
  if (l.names) {
    for (int i = 0; i < l.count; ++i) MEM_FREE(paramAppl, l.names[i]);
    MEM_FREE(paramAppl, l.names);
  }
  MEM_FREE(paramAppl, l.ids);
  MEM_FREE(paramAppl, l.values);
  l.names = nullptr;
  l.ids = nullptr;
  l.values = nullptr;
  l.count = 0;
}

// The cast matters because isalpha and isdigit are undefined for negative char values other than
// EOF.
bool paramIsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool paramIsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// The old list goes first, so pointers from an earlier call are dead even when this one fails. The
// outputs are cleared up front and set only after the last parameter is read; a database error
// midway therefore reports an empty list, and the partly filled arrays wait for the next call to
// release them.
int ParamCurrentGet(int* count, char*** names, float** values) {
  ParamList& l = paramList();
  paramRelease(l);
  if (count) *count = 0;
  if (names) *names = nullptr;
  if (values) *values = nullptr;
  int n = 0;
  if (int st = DbGetNumParams(&n)) return st;
  if (n <= 0) return 0;
  const unsigned un = static_cast<unsigned>(n);
  l.names = static_cast<char**>(MEM_ALLOC(paramAppl, un * sizeof(char*)));
  l.ids = static_cast<int*>(MEM_ALLOC(paramAppl, un * sizeof(int)));
  l.values = static_cast<float*>(MEM_ALLOC(paramAppl, un * sizeof(float)));
  bool ok = l.names && l.ids && l.values;
  if (l.names) {
    // Entries are nulled before count is set, so that a release after a failed name allocation
    // never reads an uninitialised pointer.
    for (int i = 0; i < n; ++i) l.names[i] = nullptr;
    l.count = n;
  }
  for (int i = 0; ok && i < n; ++i) {
    l.names[i] = static_cast<char*>(MEM_ALLOC(paramAppl, PARAM_NAME_MAX + 1));
    ok = l.names[i] != nullptr;
  }
  if (!ok) {
    paramRelease(l);
    return PARAM_STS_NO_MEMORY;
  }
  for (int i = 0; i < n; ++i) {
    l.ids[i] = 0;
    l.values[i] = 0.0f;
    l.names[i][0] = '\0';
  }
  if (int st = DbGetParamIds(n, l.ids)) return st;
  char label[DB_PARAM_TEXT_SIZE];
  for (int i = 0; i < n; ++i) {
    label[0] = '\0';
    if (int st = DbGetParam(l.ids[i], label, nullptr, nullptr, nullptr, &l.values[i], nullptr, nullptr, nullptr))
      return st;
    // Cuts the label to 31 characters so that it fits the 32 bytes allocated for each name.
    label[PARAM_NAME_MAX] = '\0';
    std::memcpy(l.names[i], label, std::strlen(label) + 1);
  }
  l.valid = 1;
  if (count) *count = l.count;
  if (names) *names = l.names;
  if (values) *values = l.values;
  return 0;
}

// Copies text piece by piece into a separate string, looking up whole tokens only. With len = 2.5,
// "2*'X+len" has the tokens 2, 'X and len and becomes "2*'X+2.5": three tokens, one replacement.
// In "2len" nothing is replaced, since the digit starts a token that takes in the letters.
// Inserted values are not scanned again.
int ParamSubstitute(const char* text, int count, char* const* names, const float* values, char* out, int outSize,
                    int* tokens, int* replacements) {
  int nTokens = 0, nReplaced = 0;
  std::string result;
  const char* p = text ? text : "";
  while (*p) {
    // An apostrophe belongs to a token only when a letter follows; otherwise it is copied like an
    // operator.
    const bool starts = paramIsAlpha(*p) || paramIsDigit(*p) || (*p == '\'' && paramIsAlpha(p[1]));
    if (!starts) {
      result += *p++;
      continue;
    }
    const char* begin = p++;
    while (paramIsAlpha(*p) || paramIsDigit(*p) || *p == '.' || *p == '_') ++p;
    const std::string token(begin, p);
    ++nTokens;
    bool replaced = false;
    if (token.size() <= static_cast<size_t>(PARAM_NAME_MAX)) {
      for (int i = 0; i < count && names; ++i) {
        // The first equal name wins, so a later duplicate in the list has no effect.
        if (names[i] && token == names[i]) {
          char number[48];
          // "%G" keeps six significant digits: 1234567 is written as 1.23457E+06.
          std::snprintf(number, sizeof number, "%G", static_cast<double>(values ? values[i] : 0.0f));
          result += number;
          ++nReplaced;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) result += token;
  }
  // The counts are stored before the output size is looked at, so they cover the whole text even
  // when the result is cut. ParamCheckRefsFields relies on this.
  if (tokens) *tokens = nTokens;
  if (replacements) *replacements = nReplaced;
  if (!out || outSize < 1) return result.empty() ? 0 : PARAM_STS_TOO_LONG;
  const size_t room = static_cast<size_t>(outSize - 1);
  const size_t n = result.size() < room ? result.size() : room;
  std::memcpy(out, result.data(), n);
  out[n] = '\0';
  return result.size() > room ? PARAM_STS_TOO_LONG : 0;
}

int ParamExpandString(const char* text, char* out, int outSize) {
  int count = 0;
  char** names = nullptr;
  float* values = nullptr;
  if (int st = ParamCurrentGet(&count, &names, &values)) return st;
  if (count > 0) {
    int tokens = 0, replaced = 0;
    return ParamSubstitute(text, count, names, values, out, outSize, &tokens, &replaced);
  }
  const char* t = text ? text : "";
  if (!out || outSize < 1) return *t ? PARAM_STS_TOO_LONG : 0;
  const size_t len = std::strlen(t);
  const size_t room = static_cast<size_t>(outSize - 1);
  const size_t n = len < room ? len : room;
  // memmove allows text and out to overlap; the substitution branch allows it too, because it
  // builds its result outside out.
  std::memmove(out, t, n);
  out[n] = '\0';
  return len > room ? PARAM_STS_TOO_LONG : 0;
}

int PARAM_EXPAND_STRING(const char* text, char* out, int textLength, int outLength) {
  // Only the first 256 characters of the text are expanded.
  constexpr int kExpandedMax = 256;
  if (outLength < 0) outLength = 0;
  if (textLength > kExpandedMax) textLength = kExpandedMax;
  std::string in(text ? text : "", text && textLength > 0 ? static_cast<size_t>(textLength) : 0);
  const size_t end = in.find_last_not_of(' ');
  // A text of blanks only gives npos and is erased completely.
  in.erase(end == std::string::npos ? 0 : end + 1);
  std::string buffer(static_cast<size_t>(outLength) + 1, '\0');
  const int st = ParamExpandString(in.c_str(), buffer.data(), outLength + 1);
  // The buffer starts as zeros, so if the database read fails the length is 0 and out is filled
  // with blanks.
  const size_t n = std::strlen(buffer.c_str());
  if (out) {
    std::memcpy(out, buffer.data(), n);
    if (static_cast<size_t>(outLength) > n) std::memset(out + n, ' ', static_cast<size_t>(outLength) - n);
  }
  return st;
}
