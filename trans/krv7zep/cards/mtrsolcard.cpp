/*
 * Ties a solid element to a coordinate frame by their two numbers. On input, read takes the pair
 * and store resolves both numbers in the model and links the objects. On output, set fills the
 * pair before write prints it.
 */
#include "trans/krv7zep/cards/mtrsolcard.h"

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepMTRSOLCard::kKeyword = "MTRSOL  ";

CZepCard* CZepMTRSOLCard::clone() const { return new CZepMTRSOLCard(*this); }

int CZepMTRSOLCard::read(CZepCursor& cursor) {
  CZepCardFields fields;
  const int st = fields.read(cursor);
  number_ = fields.value(0);
  frame_ = fields.value(1);
  return st;
}

int CZepMTRSOLCard::store(CZepFEM& model) {
  GTraC::Element* element = model.elements().find(id());
  GTraC::CoordFrame* frame = model.coordFrames().frame(zepInt(frame_));
  // Both must be found before anything changes. Otherwise the model is told of the pair and the
  // answer is still 0.
  if (!element || !frame) {
    model.noteUndefinedOrientation(id(), zepInt(frame_));
    return 0;
  }
  // The mark on the set is optional: an element without a property set gets its frame all the
  // same.
  if (PropertySet* set = element->propertySet()) set->setElementOrientation();
  element->setOrientationFrame(frame);
  return 0;
}

RWCString CZepMTRSOLCard::keyword() const { return kKeyword; }

int CZepMTRSOLCard::id() const { return zepInt(number_); }

int CZepMTRSOLCard::set(int elementNumber, int frameNumber) {
  number_ = static_cast<float>(elementNumber);
  frame_ = static_cast<float>(frameNumber);
  return 0;
}

int CZepMTRSOLCard::write(zepstream& stream) const {
  stream << kKeyword << static_cast<double>(number_) << static_cast<double>(frame_) << '\n';
  return 0;
}
