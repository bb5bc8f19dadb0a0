/*
 * Turns the dimensions of an I-shaped section into a beam property set for a geometry number.
 * Reading fills v_, and storing writes those values as numbered words of the set, then hands the
 * same dimensions and a group of name patterns to the section helper shared with GIORHR.
 */
#include "trans/krv7zep/cards/giorhcard.h"

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/sectioncard.h"

const char* const CZepGIORHCard::kKeyword = "GIORH   ";

CZepCard* CZepGIORHCard::clone() const { return new CZepGIORHCard(*this); }

int CZepGIORHCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  const int counts[3] = {4, 4, 1};
  geono_ = check.head("GEONO", zepSectReadGeono(cursor, v_, kFieldCount, counts, 3));
  return check.status();
}

int CZepGIORHCard::store(CZepFEM& model) {
  PropertySet* set = zepSectNewSet(id(), 20);
  // Words and values pair by position: word 27 takes the height and word 1040 the bottom flange
  // thickness. A new word needs an entry at the same place in both arrays and a higher count in
  // the call below.
  const int words[8] = {27, 1042, 1039, 1041, 1038, 1040, 2097, 2098};
  const float values[8] = {v_[Height],
                           v_[WebThickness],
                           v_[TopFlangeWidth],
                           v_[TopFlangeThickness],
                           v_[BottomFlangeWidth],
                           v_[BottomFlangeThickness],
                           v_[ShearFactorY],
                           v_[ShearFactorZ]};
  zepSectRealWords(set, words, values, 8);
  // The patterns are filled by position, so each must keep the number and kind of its
  // placeholders.
  const ZepSectIorTNames names = {"T_h%sh%s", "I_h%stw%sbw%s", "GIORHR_%d", "GIORH_T_%sH_%sW.%d", "GIORH_%sH_%sW.%d"};
  zepSectStoreIorT(model, set, id(), v_[Height], v_[WebThickness], v_[TopFlangeWidth], v_[TopFlangeThickness],
                   v_[BottomFlangeWidth], v_[BottomFlangeThickness], names);
  return 0;
}

RWCString CZepGIORHCard::keyword() const { return kKeyword; }

int CZepGIORHCard::id() const { return zepInt(geono_); }
