/*
 * Carries one orientation angle between a card and a membrane element. On input, read takes the
 * element number and the angle, and store looks the element up and hands it the angle. On output,
 * set fills the same two values before write prints them.
 */
#include "trans/krv7zep/cards/mtrmelcard.h"

#include <sstream>
#include <string>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepMTRMELCard::kKeyword = "MTRMEL  ";

CZepCard* CZepMTRMELCard::clone() const { return new CZepMTRMELCard(*this); }

int CZepMTRMELCard::read(CZepCursor& cursor) {
  // Noted before the fields are read, while the cursor still stands at the start of the card.
  noteDeckLine(cursor);
  CZepCardFields fields;
  const int st = fields.read(cursor);
  number_ = fields.value(0);
  angle_ = fields.value(1);
  return st;
}

int CZepMTRMELCard::store(CZepFEM& model) {
  GTraC::Element* element = model.elements().find(id());
  if (!element) {
    std::ostringstream angle;
    angle << angle_;
    warnDeckLine("names element " + std::to_string(id()) + ", which no card defines: its angle " + angle.str() +
                 " is not stored.");
    return 0;
  }
  // An element without a property set still gets its angle; only the mark on the set is left out.
  if (PropertySet* set = element->propertySet()) set->setElementOrientation();
  element->setOrientationAngle(angle_);
  return 0;
}

RWCString CZepMTRMELCard::keyword() const { return kKeyword; }

int CZepMTRMELCard::id() const { return zepInt(number_); }

int CZepMTRMELCard::set(int elementNumber, float angle) {
  number_ = static_cast<float>(elementNumber);
  angle_ = angle;
  return 0;
}

int CZepMTRMELCard::write(zepstream& stream) const {
  stream << kKeyword << static_cast<double>(number_) << static_cast<double>(angle_) << '\n';
  return 0;
}
