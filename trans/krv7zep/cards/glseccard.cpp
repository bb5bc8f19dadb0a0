/*
 * Turns an L-shaped section into an oriented property set, a beam section and a set name. Reading
 * derives the orientation from a flag field, and storing relies on that result, so the two must
 * stay in step.
 */
#include "trans/krv7zep/cards/glseccard.h"

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/sectioncard.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepGLSECCard::kKeyword = "GLSEC   ";

CZepCard* CZepGLSECCard::clone() const { return new CZepGLSECCard(*this); }

int CZepGLSECCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  const int counts[2] = {4, 4};
  // Extra1 is passed as the field limit because it and Extra2 come from the optional line handled
  // below.
  geono_ = check.head("GEONO", zepSectReadGeono(cursor, v_, Extra1, counts, 2));
  // An optional third line; a line led by a keyword is the deck's next card.
  cursor.nextCard();
  if (cursor.good()) {
    const RWCString lead = zepReadLead(cursor);
    // Text in the lead means the line belongs to another card, so it is pushed back for the next
    // read and the extras keep their earlier values.
    if (zepIsNotBlank(lead)) {
      cursor.pushBack();
    } else {
      v_[Extra1] = zepReadReal(cursor);
      v_[Extra2] = zepReadReal(cursor);
    }
  }
  cursor.setWidth(8);
  // Only a flag of exactly 1 gives the positive orientation; 0 or any other value gives the
  // negative one.
  orientation_ = v_[OrientationFlag] == 1.0f ? kZepSectPositive : kZepSectNegative;
  return check.status();
}

int CZepGLSECCard::store(CZepFEM& model) {
  const int words[6] = {1050, 1052, 1049, 1051, 2097, 2098};
  PropertySet* set = zepSectNewOrientedSet(id(), 23, words, v_, orientation_);
  const std::string h = zepSectNum(v_[Height]), w = zepSectNum(v_[FlangeWidth]);
  // The "L" shape takes width before height and flange thickness before web thickness.
  const float dims[4] = {v_[FlangeWidth], v_[Height], v_[FlangeThickness], v_[WebThickness]};
  const std::string section =
      zepSectNameOr(zepSectFormat(100, "L_h%sw%s", h.c_str(), w.c_str()), 31, zepSectFormat(100, "GLSEC_%d", id()));
  zepSectAddBeam(model, set, id(), "L", section, 4, dims);
  zepSectInsertSet(model, set, zepSectFormat(32, "GLSEC_%sV_%sH.%d", h.c_str(), w.c_str(), id()));
  return 0;
}

RWCString CZepGLSECCard::keyword() const { return kKeyword; }

int CZepGLSECCard::id() const { return zepInt(geono_); }
