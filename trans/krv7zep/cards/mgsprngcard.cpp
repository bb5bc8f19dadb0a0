#include "trans/krv7zep/cards/mgsprngcard.h"

#include <climits>
#include <cstdint>
#include <string>

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zepfem.h"

const char* const CZepMGSPRNGCard::kKeyword = "MGSPRNG ";

CZepCard* CZepMGSPRNGCard::clone() const { return new CZepMGSPRNGCard(*this); }

int CZepMGSPRNGCard::read(CZepCursor& cursor) { return matrix_.read(cursor, kKeyword); }

int CZepMGSPRNGCard::store(CZepFEM& model) {
  static const int codes[7] = {0, 3, 25, 54, 17, 1, 20};
  // One above the largest id met, 0 in an empty store; counted in 64 bits, as the largest id may
  // be the largest int.
  std::int64_t largest = -1;
  DbObjectStoreIterator<PropertySet> it(model.propertySets());
  while (PropertySet* s = it())
    if (s->id() > largest) largest = s->id();
  // Past the largest int the run ends: the store pass would lose an error of the card's own.
  if (largest + 1 > INT_MAX)
    model.log().fatal("No property set id is left above " + std::to_string(INT_MAX) + " for an MGSPRNG card");
  matrix_.store(model, static_cast<int>(largest + 1), codes, "MGSPRNG");
  return 0;
}

RWCString CZepMGSPRNGCard::keyword() const { return kKeyword; }

int CZepMGSPRNGCard::id() const { return zepInt(matrix_.materialNumber); }
