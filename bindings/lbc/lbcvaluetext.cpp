/*
 * Reads the text with a cursor that two helpers move forward, one over separators and one over a
 * number. The parser zeroes the output first and rejects anything left over after the value.
 */
#include "bindings/lbc/lbcvaluetext.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLvtNotAVector = 26005001;

const char* lvtSkipSeparators(const char* p, bool commas) {
  while (*p == ' ' || *p == '\t' || (commas && *p == ',')) ++p;
  return p;
}

// A number at p: its value, and p moved past it; false when none is there.
bool lvtNumber(const char*& p, float* value) {
  char* end = nullptr;
  const float v = std::strtof(p, &end);
  if (end == p) return false;
  *value = v;
  p = end;
  return true;
}

}  // namespace

int LbcValueTextToReals(const char* text, float reals[3]) {
  reals[0] = reals[1] = reals[2] = 0.0f;
  if (!text) return kLvtNotAVector;
  const char* p = lvtSkipSeparators(text, false);
  if (*p != '<') {
    float v = 0.0f;
    if (!lvtNumber(p, &v) || *lvtSkipSeparators(p, false) != '\0') return kLvtNotAVector;
    reals[0] = v;
    return 0;
  }
  ++p;
  float parsed[3] = {0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 3; ++k) {
    p = lvtSkipSeparators(p, true);
    // "<1,2>" stops here with z still 0; a fourth number fails the '>' test below.
    if (*p == '>') break;
    if (!lvtNumber(p, &parsed[k])) return kLvtNotAVector;
  }
  p = lvtSkipSeparators(p, true);
  if (*p != '>' || *lvtSkipSeparators(p + 1, false) != '\0') return kLvtNotAVector;
  // Copied last, so "<1 2 x>" leaves reals at 0.
  std::memcpy(reals, parsed, sizeof parsed);
  return 0;
}
