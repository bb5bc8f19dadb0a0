/*
 * Reads a channel section with a radius from three lines and stores it as an oriented property
 * set. The orientation is chosen in read, so store relies on read having run.
 */
#include "trans/krv7zep/cards/gchanrcard.h"

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/sectioncard.h"

const char* const CZepGCHANRCard::kKeyword = "GCHANR  ";

CZepCard* CZepGCHANRCard::clone() const { return new CZepGCHANRCard(*this); }

int CZepGCHANRCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  // Nine fields: GEONO and the eight of Field, with the flag and the radius on the last line.
  const int counts[3] = {4, 3, 2};
  geono_ = check.head("GEONO", zepSectReadGeono(cursor, v_, kFieldCount, counts, 3));
  orientation_ = zepInt(v_[OrientationFlag]) == 1 ? kZepSectPositive : kZepSectNegative;
  return check.status();
}

// No display section: the set carries the dimensions alone.
int CZepGCHANRCard::store(CZepFEM& model) {
  const int words[6] = {27, 1042, 1049, 1051, 2097, 2098};
  PropertySet* set = zepSectNewOrientedSet(id(), 33, words, v_, orientation_);
  // Set on its own because the six words above have no place for the radius.
  set->setRealWord(7607, 1, v_[Radius]);
  // Dimensions are rounded to whole numbers in the name: 200.4 by 90.6 with GEONO 7 gives
  // GCHANR200X91.7, and the number at the end tells apart sections that round alike.
  zepSectInsertSet(model, set,
                   zepSectFormat(32, "GCHANR%.0fX%.0f.%d", static_cast<double>(v_[Height]),
                                 static_cast<double>(v_[FlangeWidth]), id()));
  return 0;
}

RWCString CZepGCHANRCard::keyword() const { return kKeyword; }

int CZepGCHANRCard::id() const { return zepInt(geono_); }
