/*
 * Reads the numeric fields of beam section cards and turns them into model objects. The reading
 * half takes reals from the cursor over one or more lines into a flat array. The building half
 * makes a property set, fills its words, attaches a Beam built from the dimensions, and names and
 * inserts the set. No state is kept between calls, so the caller carries the set pointer from step
 * to step.
 */
#include "trans/krv7zep/cards/sectioncard.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "trans/gtrac/model/beam.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/zepcard.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const kZepSectPositive = "Positive";
const char* const kZepSectNegative = "Negative";

// The index k runs on across lines, so out needs room for the sum of all counts: {7, 2} fills
// out[0..6], then out[7..8].
void zepSectReadLines(CZepCursor& cursor, float* out, const int* counts, int lines) {
  int k = 0;
  for (int l = 0; l < lines; ++l) {
    if (l == 0)
      zepReadLead(cursor);
    else
      zepNextLine(cursor);
    for (int i = 0; i < counts[l]; ++i) out[k++] = zepReadReal(cursor);
  }
  cursor.setWidth(8);
}

float zepSectReadGeono(CZepCursor& cursor, float* fields, int fieldCount, const int* counts, int lines) {
  // The extra slot holds the GEONO, which counts[0] must include. With fieldCount 8 and counts {7,
  // 2}, the first line gives the GEONO and six values, the second the last two. The counts may not
  // add up to more than 1 + fieldCount.
  std::vector<float> t(static_cast<size_t>(1 + fieldCount), 0.0f);
  zepSectReadLines(cursor, t.data(), counts, lines);
  for (int i = 0; i < fieldCount; ++i) fields[i] = t[static_cast<size_t>(i + 1)];
  return t[0];
}

PropertySet* zepSectNewSet(int geono, int geometricOption) {
  return new CZepPropSet(geono, 1, 20, geometricOption, 37, 1, 1, 15);
}

void zepSectRealWords(PropertySet* set, const int* ids, const float* values, int count) {
  for (int i = 0; i < count; ++i) set->setRealWord(ids[i], 1, values[i]);
}

PropertySet* zepSectNewOrientedSet(int geono, int geometricOption, const int* ids, const float* values,
                                   const char* orientation) {
  PropertySet* set = zepSectNewSet(geono, geometricOption);
  // Exactly six entries are read, so ids and values must each hold at least that many.
  zepSectRealWords(set, ids, values, 6);
  set->setStringWord(7601, 4, orientation ? orientation : kZepSectNegative);
  return set;
}

Beam* zepSectAddBeam(CZepFEM& model, PropertySet* set, int geono, const char* type, const std::string& name, int count,
                     const float* dims) {
  auto* beam = new Beam(geono, type, name.c_str(), count, dims);
  model.beams().insert(beam);
  set->setObjectWord(39, 11, beam);
  return beam;
}

void zepSectInsertSet(CZepFEM& model, PropertySet* set, const std::string& name) {
  set->setName(name.c_str());
  model.propertySets().insert(set);
}

std::string zepSectFormat(int size, const char* format, ...) {
  // A size of 0 or less still gets one character, which leaves room for the terminator and gives
  // an empty string.
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 1), '\0');
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  return std::string(buffer.data());
}

std::string zepSectNameOr(const std::string& name, size_t limit, const std::string& fallback) {
  return name.size() > limit ? fallback : name;
}

std::string zepSectNum(float x) { return compactNumberText(x).data(); }

bool zepSectStoreIorT(CZepFEM& model, PropertySet* set, int geono, float height, float webThickness, float topWidth,
                      float topThickness, float bottomWidth, float bottomThickness, const ZepSectIorTNames& names) {
  const std::string h = zepSectNum(height), w = zepSectNum(topWidth);
  const std::string fallback = zepSectFormat(100, names.fallback, geono);
  // A bottom flange as wide as the web is no flange: 0.5 / 0.5 = 1.0 gives a T, 4 / 0.5 = 8 an I.
  // The margin up to 1.01 absorbs rounding.
  const bool isT = bottomWidth / webThickness < 1.01f;
  std::string section, setName;
  if (isT) {
    const float dims[4] = {topWidth, height, topThickness, webThickness};
    section = zepSectNameOr(zepSectFormat(100, names.tSection, h.c_str(), w.c_str()), 31, fallback);
    setName = zepSectFormat(32, names.tSet, h.c_str(), w.c_str(), geono);
    zepSectAddBeam(model, set, geono, "T", section, 4, dims);
  } else {
    const float dims[6] = {height, bottomWidth, topWidth, webThickness, bottomThickness, topThickness};
    const std::string b = zepSectNum(bottomWidth);
    // Formatting into 100 characters lets the limit of 31 see an overlong name and swap in the
    // fallback. The set name has no fallback and is simply cut to 31.
    section = zepSectNameOr(zepSectFormat(100, names.iSection, h.c_str(), w.c_str(), b.c_str()), 31, fallback);
    setName = zepSectFormat(32, names.iSet, h.c_str(), w.c_str(), geono);
    zepSectAddBeam(model, set, geono, "I", section, 6, dims);
  }
  zepSectInsertSet(model, set, setName);
  return isT;
}
