#include "trans/krv7zep/cards/mgsprngcard.h"

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zepfem.h"

const char* const CZepMGSPRNGCard::kKeyword = "MGSPRNG ";

CZepCard* CZepMGSPRNGCard::clone() const { return new CZepMGSPRNGCard(*this); }

int CZepMGSPRNGCard::read(CZepCursor& cursor) { return matrix_.read(cursor, kKeyword); }

int CZepMGSPRNGCard::store(CZepFEM& model) {
  static const int codes[7] = {0, 3, 25, 54, 17, 1, 20};
  // One above the largest id met, 0 in an empty store.
  int largest = -1;
  DbObjectStoreIterator<PropertySet> it(model.propertySets());
  while (PropertySet* s = it())
    if (s->id() > largest) largest = s->id();
  matrix_.store(model, largest + 1, codes, "MGSPRNG");
  return 0;
}

RWCString CZepMGSPRNGCard::keyword() const { return kKeyword; }

int CZepMGSPRNGCard::id() const { return zepInt(matrix_.materialNumber); }
