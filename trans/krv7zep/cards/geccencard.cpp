/*
 * Gives one eccentricity vector to the beams that name its number. The link runs through three
 * association stores, for start, middle and end, which the GELREF1 card fills with element numbers
 * when it is stored. Those cards must therefore be stored first: they also set the geometry number
 * by which store gets from an element to its property set.
 */
#include "trans/krv7zep/cards/geccencard.h"

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/deckmodel/assoc_records.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepGECCENCard::kKeyword = "GECCEN  ";

CZepCard* CZepGECCENCard::clone() const { return new CZepGECCENCard(*this); }

int CZepGECCENCard::read(CZepCursor& cursor) {
  zepReadFourReals(cursor, number_, x_, y_, z_);
  CZepCardCheck check(cursor, kKeyword);
  check("eccentricity number", number_);
  return check.status();
}

int CZepGECCENCard::store(CZepFEM& model) {
  struct {
    GECCENAssocStore* store;
    int end;
  } const ends[3] = {{&geccenStartStore(), CZepPropSet::FirstNode},
                     {&geccenMidStore(), CZepPropSet::MiddleNode},
                     {&geccenEndStore(), CZepPropSet::LastNode}};
  const Vector v(x_, y_, z_);
  for (const auto& e : ends) {
    const GECCENAssoc* record = e.store->find(id());
    if (!record) continue;
    for (int i = 0; i < record->numElements(); ++i) {
      const int elementId = record->elementId(i);
      auto* element = zepElemOf(model.elements().find(elementId));
      // An element or set that is not found is passed over, and the remaining elements still get
      // the vector.
      if (!element) continue;
      auto* set = dynamic_cast<CZepPropSet*>(model.propertySets().find(element->geometryNumber()));
      if (set) set->addEccentricityField(elementId, e.end, v);
    }
  }
  return 0;
}

RWCString CZepGECCENCard::keyword() const { return kKeyword; }

int CZepGECCENCard::id() const { return zepInt(number_); }
