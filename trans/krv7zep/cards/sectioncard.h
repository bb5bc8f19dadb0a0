// Shared steps of the beam section cards: reading their lines of fields, and
// building the beam property set and its display section when stored.
#pragma once

#include <string>

#include "platform/rw/rwcstring.h"

class Beam;
class CZepCursor;
class CZepFEM;
class PropertySet;

// Reads the card line (keyword, then counts[0] fields) and counts[1..] fields
// from each continuation line into out, in file order; the width ends at 8.
void zepSectReadLines(CZepCursor& cursor, float* out, const int* counts, int lines);
// zepSectReadLines of a card led by its GEONO: answers the GEONO and puts the
// values after it into fields[0..fieldCount-1], 0 for those not on the card.
float zepSectReadGeono(CZepCursor& cursor, float* fields, int fieldCount, const int* counts, int lines);

// A beam property set with id GEONO and the codes of the section cards:
// dimensionality 1, element type 20, the geometric option, condensation 37,
// formulation 1, lamination 1, dof set 15.
PropertySet* zepSectNewSet(int geono, int geometricOption);
// Real words (type 1) in order: ids[i] = values[i].
void zepSectRealWords(PropertySet* set, const int* ids, const float* values, int count);
// The set of a channel or angle section: zepSectNewSet, six real words
// ids[i] = values[i], and the orientation text (word 7601; negative for none).
PropertySet* zepSectNewOrientedSet(int geono, int geometricOption, const int* ids, const float* values,
                                   const char* orientation);
// The display section: a Beam in the model's beam store, word 39 of the set.
Beam* zepSectAddBeam(CZepFEM& model, PropertySet* set, int geono, const char* type, const std::string& name, int count,
                     const float* dims);
// Names the set and inserts it into the model's property-set store.
void zepSectInsertSet(CZepFEM& model, PropertySet* set, const std::string& name);

// printf into a buffer of `size` characters (the text is cut to size - 1).
std::string zepSectFormat(int size, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The name when it has at most `limit` characters, else the fallback.
std::string zepSectNameOr(const std::string& name, size_t limit, const std::string& fallback);
// compactNumberText as a std::string.
std::string zepSectNum(float x);

// The static orientation texts.
extern const char* const kZepSectPositive;
extern const char* const kZepSectNegative;

// Texts of an I-or-T section card's display section and set.
struct ZepSectIorTNames {
  const char* tSection;  // (height, top flange width)
  const char* iSection;  // (height, top flange width, bottom flange width)
  const char* fallback;  // (GEONO)
  const char* tSet;      // (height, top flange width, GEONO)
  const char* iSet;      // (height, top flange width, GEONO)
};
// Display section and name of an I-or-T set: a "T" when bottom flange width /
// web thickness < 1.01, else an "I". Answers true for the T.
bool zepSectStoreIorT(CZepFEM& model, PropertySet* set, int geono, float height, float webThickness, float topWidth,
                      float topThickness, float bottomWidth, float bottomThickness, const ZepSectIorTNames& names);
