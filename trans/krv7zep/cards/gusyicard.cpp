#include "trans/krv7zep/cards/gusyicard.h"

#include <cstdio>

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/sectioncard.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGUSYICard::kKeyword = "GUSYI   ";

CZepCard* CZepGUSYICard::clone() const { return new CZepGUSYICard(*this); }

int CZepGUSYICard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  // The lines hold 4, 4 and 3 fields, 11 in all: GEONO and the ten kept in v_.
  const int counts[3] = {4, 4, 3};
  geono_ = check.head("GEONO", zepSectReadGeono(cursor, v_, kFieldCount, counts, 3));
  return check.status();
}

int CZepGUSYICard::store(CZepFEM& model) {
  PropertySet* set = zepSectNewSet(id(), 20);
  // Paired with v_ by position: Height goes to word 27, WebThickness to 1042, ShearFactorZ to
  // 2098. A new enum entry in between would shift the pairs after it.
  const int words[10] = {27, 1042, 1039, 7602, 1041, 1038, 7603, 1040, 2097, 2098};
  zepSectRealWords(set, words, v_, 10);
  // The second flange dimensions do not enter the display section.
  const ZepSectIorTNames names = {"UT_h%sh%s", "UI_h%stw%sbw%s", "GUSYI_%d", "GUSYI_T_%sH_%sW.%d", "GUSYI_%sH_%sW.%d"};
  const bool isT = zepSectStoreIorT(model, set, id(), v_[Height], v_[WebThickness], v_[TopFlangeWidth],
                                    v_[TopFlangeThickness], v_[BottomFlangeWidth], v_[BottomFlangeThickness], names);
  // The number in 8 columns, without leaving a pending width on the shared stream.
  char number[16];
  std::snprintf(number, sizeof number, "%8d", id());
  infoStream << "Storing GUSYI entry [" << number
             << (isT ? "] with a symmetric T-section for display purposes."
                     : "] with a symmetric I-section for display purposes.")
             << std::endl;
  return 0;
}

RWCString CZepGUSYICard::keyword() const { return kKeyword; }

int CZepGUSYICard::id() const { return zepInt(geono_); }
