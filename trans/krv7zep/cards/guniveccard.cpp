/*
 * Reads a numbered vector and gives it to the beam elements that refer to that number. store finds
 * those elements through the association record, then each element's property set through its
 * geometry number. The record and the property sets must therefore be in place before store runs.
 */
#include "trans/krv7zep/cards/guniveccard.h"

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/deckmodel/assoc_records.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepGUNIVECCard::kKeyword = "GUNIVEC ";

namespace {

// The set of the id: the only one when the id is not shared, else the first
// of dimensionality 1.
PropertySet* gunivecLineSet(PropertySetStore& sets, int id) {
  int count = 0;
  int position = 0;
  PropertySet* first = sets.findRun(id, count, position);
  // A single set is returned whatever its dimensionality; the choice below is needed only when
  // several share the id.
  if (!first || count <= 1) return first;
  for (int k = 0; k < count; ++k)
    if (PropertySet* s = sets.at(position + k); s->dimensionality() == 1) return s;
  return nullptr;
}

}  // namespace

CZepCard* CZepGUNIVECCard::clone() const { return new CZepGUNIVECCard(*this); }

int CZepGUNIVECCard::read(CZepCursor& cursor) {
  zepReadFourReals(cursor, number_, x_, y_, z_);
  CZepCardCheck check(cursor, kKeyword);
  check("vector number", number_);
  return check.status();
}

int CZepGUNIVECCard::store(CZepFEM& model) {
  const TRANSNOAssoc* record = transnoAssocStore().find(id());
  // Without a record no element uses the number, and the vector is dropped without an error.
  if (!record) return 0;
  const Vector v(x_, y_, z_);
  for (int i = 0; i < record->numElements(); ++i) {
    auto* element = zepElemOf(record->element(i));
    if (!element) continue;
    auto* set = dynamic_cast<CZepPropSet*>(gunivecLineSet(model.propertySets(), element->geometryNumber()));
    // The vector is filed under the element's id, so elements sharing one property set can have
    // different orientations.
    if (set) set->addOrientationField(element->id(), v);
  }
  return 0;
}

RWCString CZepGUNIVECCard::keyword() const { return kKeyword; }

int CZepGUNIVECCard::id() const { return zepInt(number_); }
