/*
 * Reads a channel section from three lines and stores it as an oriented property set with a CHAN
 * display section. The orientation is settled in read, so store must come after it.
 */
#include "trans/krv7zep/cards/gchancard.h"

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/sectioncard.h"

const char* const CZepGCHANCard::kKeyword = "GCHAN   ";

CZepCard* CZepGCHANCard::clone() const { return new CZepGCHANCard(*this); }

int CZepGCHANCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  const int counts[3] = {4, 3, 1};
  geono_ = check.head("GEONO", zepSectReadGeono(cursor, v_, kFieldCount, counts, 3));
  // Only a flag of 1 means positive; 0 or another value falls to negative.
  orientation_ = zepInt(v_[OrientationFlag]) == 1 ? kZepSectPositive : kZepSectNegative;
  return check.status();
}

int CZepGCHANCard::store(CZepFEM& model) {
  const int words[6] = {27, 1042, 1049, 1051, 2097, 2098};
  PropertySet* set = zepSectNewOrientedSet(id(), 33, words, v_, orientation_);
  const std::string h = zepSectNum(v_[Height]), w = zepSectNum(v_[FlangeWidth]);
  // Display order, with the flange width ahead of the height and the web thickness ahead of the
  // flange thickness; it differs from the order of the words above.
  const float dims[4] = {v_[FlangeWidth], v_[Height], v_[WebThickness], v_[FlangeThickness]};
  const std::string section =
      zepSectNameOr(zepSectFormat(100, "chan_h%sw%s", h.c_str(), w.c_str()), 31, zepSectFormat(100, "GCHAN_%d", id()));
  zepSectAddBeam(model, set, id(), "CHAN", section, 4, dims);
  zepSectInsertSet(model, set, zepSectFormat(32, "GCHAN_%sH_%sW.%d", h.c_str(), w.c_str(), id()));
  return 0;
}

RWCString CZepGCHANCard::keyword() const { return kKeyword; }

int CZepGCHANCard::id() const { return zepInt(geono_); }
