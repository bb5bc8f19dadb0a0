/*
 * Works like the GIORH card but carries two fillet radii as well. Reading asks for two more fields
 * on the third line, and storing writes ten words instead of eight before the shared helper
 * receives the set, the six plate dimensions and the names.
 */
#include "trans/krv7zep/cards/giorhrcard.h"

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/sectioncard.h"

const char* const CZepGIORHRCard::kKeyword = "GIORHR  ";

CZepCard* CZepGIORHRCard::clone() const { return new CZepGIORHRCard(*this); }

int CZepGIORHRCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  const int counts[3] = {4, 4, 3};
  geono_ = check.head("GEONO", zepSectReadGeono(cursor, v_, kFieldCount, counts, 3));
  return check.status();
}

int CZepGIORHRCard::store(CZepFEM& model) {
  PropertySet* set = zepSectNewSet(id(), 20);
  // The last two words, 7608 and 7609, take the two radii; as elsewhere in this list, position
  // alone links a word to its value.
  const int words[10] = {27, 1042, 1039, 1041, 1038, 1040, 2097, 2098, 7608, 7609};
  const float values[10] = {v_[Height],
                            v_[WebThickness],
                            v_[TopFlangeWidth],
                            v_[TopFlangeThickness],
                            v_[BottomFlangeWidth],
                            v_[BottomFlangeThickness],
                            v_[ShearFactorY],
                            v_[ShearFactorZ],
                            v_[FilletRadius1],
                            v_[FilletRadius2]};
  zepSectRealWords(set, words, values, 10);
  const ZepSectIorTNames names = {"T_h%sw%s", "I_h%stw%sbw%s", "GIORHR_%d", "GIORHR_T_%sH_%sW.%d", "GIORHR_%sH_%sW.%d"};
  // The radii are not passed here, so they reach the model only through the words set above, and
  // two sections differing only in radii offer the same dimensions for naming.
  zepSectStoreIorT(model, set, id(), v_[Height], v_[WebThickness], v_[TopFlangeWidth], v_[TopFlangeThickness],
                   v_[BottomFlangeWidth], v_[BottomFlangeThickness], names);
  return 0;
}

RWCString CZepGIORHRCard::keyword() const { return kKeyword; }

int CZepGIORHRCard::id() const { return zepInt(geono_); }
