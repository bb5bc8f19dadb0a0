#include "trans/krv7zep/cards/bntrcoscard.h"

#include <string>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/main/zepstream.h"

const char* const CZepBNTRCOSCard::kKeyword = "BNTRCOS ";

CZepCard* CZepBNTRCOSCard::clone() const { return new CZepBNTRCOSCard(*this); }

int CZepBNTRCOSCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNTRCOSCard::store(CZepFEM&) { return 0; }

RWCString CZepBNTRCOSCard::keyword() const { return kKeyword; }

int CZepBNTRCOSCard::id() const { return fields_.id(); }

int CZepBNTRCOSCard::setFromFrame(const GTraC::CoordFrame* frame) {
  if (!frame) return -1;
  number_ = static_cast<float>(frame->id());
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) matrix_[i][j] = frame->axis(i, j);
  return 0;
}

int CZepBNTRCOSCard::setFromElement(const GTraC::Element* element) {
  if (!element) return -1;
  PropertySet* set = element->propertySet();
  if (!set) return -2;
  if (zepraElementType(element, set) != 18) return -3;
  PropertyWord word;
  if (!set->getWord(21, word) || word.dataType() != 9 || !word.coordFrameRef()) return -1;
  setFromFrame(word.coordFrameRef());
  number_ = static_cast<float>(element->id());
  return 0;
}

int CZepBNTRCOSCard::write(zepstream& stream) const {
  const float values[12] = {number_,       matrix_[0][0], matrix_[1][0], matrix_[2][0],
                            matrix_[0][1], matrix_[1][1], matrix_[2][1], matrix_[0][2],
                            matrix_[1][2], matrix_[2][2], 0.0f,          0.0f};
  std::string text = kKeyword;
  for (int i = 0; i < 12; ++i) {
    if (i == 4 || i == 8) text += "\n        ";
    text += zepstream::formatReal(static_cast<double>(values[i]));
  }
  text += "\n";
  stream << text;
  return 0;
}
