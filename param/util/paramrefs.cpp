// Parameter and spatial-variable references in function-field texts.
#include "param/util/paramrefs.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "param/eval/paramexpand.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int paramRefsAppl = MEM_APPL_TRANS;

// The apostrophe is part of each name because the tokenizer keeps it in the token: 'X matches, a
// bare X does not. The length must agree with the count that ParamCheckFieldRefs passes for mode
// 1.
const char* const paramSpatialNames[18] = {"'X",  "'Y",  "'Z",  "'x", "'y", "'z", "'C1", "'C2", "'C3",
                                           "'c1", "'c2", "'c3", "'R", "'T", "'r", "'t",  "'P",  "'p"};

void paramRefsError(int line, const char* what) { std::printf("ERROR : %s [%d] -> %s\n", "paramrefs.cpp", line, what); }

bool paramRefsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool paramRefsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Three function texts of a field in tracked buffers.
struct ParamFieldTexts {
  char* text[3] = {nullptr, nullptr, nullptr};
  // Runs whenever a scope holding the texts is left, so the early exits in the functions below
  // need no release of their own. The pointers start as null because allocate may stop partway.
  ~ParamFieldTexts() {
    for (char*& t : text) MEM_FREE(paramRefsAppl, t);
  }
  bool allocate(const int sizes[3]) {
    for (int i = 0; i < 3; ++i) {
      // Leaves one byte for the terminator and treats sizes below 1 as 1, so that even an empty
      // text has a buffer that can be read as a string.
      const int n = (sizes[i] < 1 ? 1 : sizes[i]) + 1;
      text[i] = static_cast<char*>(MEM_ALLOC(paramRefsAppl, static_cast<unsigned>(n)));
      if (!text[i]) return false;
      text[i][0] = '\0';
    }
    return true;
  }
};

// text is the reader's own copy and at points into it; at is null when no scan is running.
struct ParamTokenReader {
  char* text = nullptr;
  const char* at = nullptr;
};

// There is one reader for the whole program, so only one text can be scanned at a time; starting
// another drops the first.
ParamTokenReader& paramReader() {
  static ParamTokenReader r;
  return r;
}

}  // namespace

// Counts references by running the real substitution and discarding its text, so the count follows
// the same token rules as an expansion. Totals add up over the three texts of each function field
// and over the fields, and after a failure they hold what was counted until then.
int ParamCheckRefsFields(int count, char* const* names, int nFields, const int* fieldIds, int* tokens,
                         int* replacements) {
  if (tokens) *tokens = 0;
  if (replacements) *replacements = 0;
  if (count <= 0) {
    std::printf("No parameters defined.\n");
    return 0;
  }
  float* values = static_cast<float*>(MEM_ALLOC(paramRefsAppl, static_cast<unsigned>(count) * sizeof(float)));
  if (!values) {
    std::printf("Cannot allocate memory.\n");
    return -1;
  }
  // The values only end up in the discarded text; zeros are enough for counting.
  for (int i = 0; i < count; ++i) values[i] = 0.0f;
  int status = 0;
  for (int f = 0; f < nFields && fieldIds; ++f) {
    int defn = 0, sizes[3] = {0, 0, 0};
    if (DbFGetField(fieldIds[f], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &defn, nullptr,
                    nullptr, nullptr, nullptr, &sizes[0], &sizes[1], &sizes[2], nullptr, nullptr, nullptr,
                    nullptr) != 0) {
      std::printf("Cannot get field.\n");
      status = -1;
      break;
    }
    if (defn != DB_FIELD_DEFN_FUNCTION) continue;
    ParamFieldTexts texts;
    if (!texts.allocate(sizes)) {
      paramRefsError(__LINE__, "** Out Of Memory **");
      break;
    }
    if (DbFGetFieldFunction(fieldIds[f], sizes[0] < 0 ? 0 : sizes[0], sizes[1] < 0 ? 0 : sizes[1],
                            sizes[2] < 0 ? 0 : sizes[2], texts.text[0], texts.text[1], texts.text[2]) != 0) {
      std::printf("Cannot get field functions.\n");
      status = -1;
      break;
    }
    for (char* t : texts.text) {
      if (!t[0]) continue;
      // A longer result is cut here, which does no harm: the counts cover the full text, and the
      // status is ignored for that reason.
      char work[256];
      int nt = 0, nr = 0;
      (void)ParamSubstitute(t, count, names, values, work, sizeof work, &nt, &nr);
      if (tokens) *tokens += nt;
      if (replacements) *replacements += nr;
    }
  }
  MEM_FREE(paramRefsAppl, values);
  return status;
}

// Counts occurrences, not distinct names: "'X*'X" gives 2 in mode 1. Mode 2 reloads the parameter
// list, which invalidates name and value pointers obtained earlier from ParamCurrentGet.
int ParamCheckFieldRefs(int mode, int fieldId, int* refCount) {
  if (refCount) *refCount = 0;
  int count = 0;
  char* const* names = nullptr;
  if (mode == 1) {
    count = 18;
    names = const_cast<char* const*>(paramSpatialNames);
  } else if (mode == 2) {
    char** current = nullptr;
    float* values = nullptr;
    if (int st = ParamCurrentGet(&count, &current, &values)) return st;
    if (count <= 0) return 0;
    names = current;
  } else {
    return -1;
  }
  int tokens = 0, replaced = 0;
  const int st = ParamCheckRefsFields(count, names, 1, &fieldId, &tokens, &replaced);
  if (refCount) *refCount = replaced;
  return st;
}

int ParamCheckRefs(int fieldId, int mode, int* result) { return ParamCheckFieldRefs(mode, fieldId, result); }

// The order of the text decides, not that of the parameter list: with parameters a and b, "2*b+a"
// gives b. Returns 0 whether or not a name is found, so a caller must preset name to tell the two
// apart.
int GetFirstFieldParam(int fieldId, char* name) {
  int count = 0;
  char** names = nullptr;
  float* values = nullptr;
  if (int st = ParamCurrentGet(&count, &names, &values)) {
    paramRefsError(__LINE__, "ParamCurrentGet");
    return st;
  }
  if (count <= 0) return 0;
  int defn = 0, sizes[3] = {0, 0, 0};
  if (int st =
          DbFGetField(fieldId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &defn, nullptr,
                      nullptr, nullptr, nullptr, &sizes[0], &sizes[1], &sizes[2], nullptr, nullptr, nullptr, nullptr)) {
    paramRefsError(__LINE__, "DbFGetField");
    return st;
  }
  if (defn != DB_FIELD_DEFN_FUNCTION) return 0;
  ParamFieldTexts texts;
  if (!texts.allocate(sizes)) {
    paramRefsError(__LINE__, "** Out Of Memory **");
    return -1;
  }
  if (int st = DbFGetFieldFunction(fieldId, sizes[0] < 0 ? 0 : sizes[0], sizes[1] < 0 ? 0 : sizes[1],
                                   sizes[2] < 0 ? 0 : sizes[2], texts.text[0], texts.text[1], texts.text[2])) {
    paramRefsError(__LINE__, "DbFGetFieldFunction");
    return st;
  }
  if (int st = ParamGetFromFieldStart(texts.text[0])) return st;
  char token[PARAM_NAME_MAX + 1];
  while (ParamGetFromFieldNext(token) == 0) {
    for (int i = 0; i < count; ++i) {
      if (std::strcmp(token, names[i]) == 0) {
        // Copy before draining, since the loop below reuses token. Draining matters because the
        // reader frees its copy only on reaching the end or at the next start.
        std::memcpy(name, token, std::strlen(token) + 1);
        // Let go of the rest of the text.
        while (ParamGetFromFieldNext(token) == 0) {
        }
        return 0;
      }
    }
  }
  return 0;
}

// Works on a copy, so the caller may release its text straight away. An unfinished scan is dropped
// first, even when the new text turns out to be empty.
int ParamGetFromFieldStart(const char* text) {
  ParamTokenReader& r = paramReader();
  MEM_FREE(paramRefsAppl, r.text);
  r.text = nullptr;
  r.at = nullptr;
  if (!text || !*text) {
    paramRefsError(__LINE__, "KVS Function is Blank");
    return -1;
  }
  const size_t n = std::strlen(text);
  r.text = static_cast<char*>(MEM_ALLOC(paramRefsAppl, static_cast<unsigned>(n + 1)));
  if (!r.text) {
    paramRefsError(__LINE__, "** Out Of Memory **");
    return -1;
  }
  std::memcpy(r.text, text, n + 1);
  r.at = r.text;
  return 0;
}

// Splits text by the same rules as ParamSubstitute. At the end it frees the copy and clears at, so
// further calls return -1 until a new start.
int ParamGetFromFieldNext(char* token) {
  ParamTokenReader& r = paramReader();
  if (!r.at) return -1;
  const char* p = r.at;
  while (*p && !(paramRefsAlpha(*p) || paramRefsDigit(*p) || (*p == '\'' && paramRefsAlpha(p[1])))) ++p;
  if (!*p) {
    MEM_FREE(paramRefsAppl, r.text);
    r.text = nullptr;
    r.at = nullptr;
    return -1;
  }
  int n = 0;
  // Taken without a test because it may be the apostrophe, which the loop below would not accept.
  token[n++] = *p++;
  while (paramRefsAlpha(*p) || paramRefsDigit(*p) || *p == '.' || *p == '_') {
    // Characters past the 31st are consumed but not stored; otherwise the tail of a long token
    // would come back as a token of its own.
    if (n < PARAM_NAME_MAX) token[n++] = *p;
    ++p;
  }
  token[n] = '\0';
  r.at = p;
  return 0;
}
