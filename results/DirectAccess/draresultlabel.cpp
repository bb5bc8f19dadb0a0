#include "results/DirectAccess/draresultlabel.h"

#include <climits>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal digits at *p into *value; false when there are none or
// the number exceeds INT_MAX.
bool readNumber(const char** p, int* value) {
  const char* s = *p;
  if (!isDigit(*s)) return false;
  long long v = 0;
  for (; isDigit(*s); ++s) {
    v = v * 10 + (*s - '0');
    if (v > INT_MAX) return false;
  }
  *value = static_cast<int>(v);
  *p = s;
  return true;
}

// The tags at the start of one text.
struct Tags {
  bool hasFile = false, hasIncrements = false;
  int fileId = 0, first = 0, last = 0;
};

// Whether the text begins with the letter followed by a digit: a tag that
// must then be whole.
bool startsTag(const char* s, char letter) { return s[0] == letter && isDigit(s[1]); }

// "A<n>:" then "I<a>-<b>:", each optional; false for a broken tag.
bool readTags(const char* s, Tags* tags) {
  if (startsTag(s, 'A')) {
    ++s;
    if (!readNumber(&s, &tags->fileId) || *s != ':' || tags->fileId < 1) return false;
    ++s;
    tags->hasFile = true;
  }
  if (startsTag(s, 'I')) {
    ++s;
    if (!readNumber(&s, &tags->first) || *s != '-') return false;
    ++s;
    if (!readNumber(&s, &tags->last) || *s != ':' || tags->first > tags->last) return false;
    tags->hasIncrements = true;
  }
  return true;
}

}  // namespace

int DraParseResultLabel(const char* loadCase, const char* resultCase, DraResultLabel* out) {
  Tags lc, rc;
  if (!resultCase || !readTags(resultCase, &rc) || !rc.hasFile) return DRA_STS_BAD_RESULT_LABEL;
  if (loadCase && !readTags(loadCase, &lc)) return DRA_STS_BAD_RESULT_LABEL;
  if (lc.hasFile && lc.fileId != rc.fileId) return DRA_STS_BAD_RESULT_LABEL;
  if (lc.hasIncrements && rc.hasIncrements && (rc.first < lc.first || rc.last > lc.last))
    return DRA_STS_BAD_RESULT_LABEL;
  if (out) {
    const Tags& inc = rc.hasIncrements ? rc : lc;
    out->fileId = rc.fileId;
    out->firstIncrement = inc.hasIncrements ? inc.first : -1;
    out->lastIncrement = inc.hasIncrements ? inc.last : -1;
  }
  return 0;
}
