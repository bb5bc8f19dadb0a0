/*
 * Carries a 6 by 6 anisotropic solid material between its eight-line card and the model. On input,
 * read fills values_, store turns a complete card into a material plus an angle frame entry, and
 * postProcess then checks that the coordinate system named on the card exists. On output,
 * fromMaterial fills the same array and must run before write, which prints the name, the axis
 * definition and the fields. Both directions share one layout: the number in values_[0], the
 * material words in 1 to 28 and the system number in 29.
 */
#include "trans/krv7zep/cards/morssolcard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/cards/materialaxes.h"
#include "trans/krv7zep/cards/materialcollections.h"
#include "trans/krv7zep/cards/mtrsolcard.h"
#include "trans/krv7zep/cards/nodeframes.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepMORSSOLCard::kKeyword = "MORSSOL ";

namespace {

constexpr int kMorssolLines = 8;
constexpr int kMorssolSystemField = 29;
// A word of the property set, not of the material: fromMaterial looks up the set's orientation
// system under it.
constexpr int kMorssolSystemWord = 21;
// Material words of fields 1 to 28: RHO, the 21 D terms, the six ALPH terms.
constexpr int kMorssolWords[28] = {16, 54, 55, 57, 56, 58, 59, 66, 69, 72, 60, 67, 70, 73,
                                   61, 63, 68, 71, 74, 62, 64, 65, 27, 28, 29, 24, 25, 26};

}  // namespace

CZepCard* CZepMORSSOLCard::clone() const { return new CZepMORSSOLCard(*this); }

int CZepMORSSOLCard::read(CZepCursor& cursor) {
  const int firstLine = cursor.lineNumber();
  int field = 0;
  for (int line = 0; line < kMorssolLines; ++line) {
    if (line > 0) {
      cursor.nextCard();
      const RWCString lead = cursor.good() ? zepReadLead(cursor) : RWCString();
      if (!cursor.good() || lead != "        ") {
        // A continuation line must open with exactly 8 blanks: the read of the deck ends here.
        cursor.setWidth(8);
        // From here on store and postProcess do nothing, so a partly filled values_ never becomes
        // a material.
        complete_ = false;
        if (!cursor.good()) {
          errorStream << "Read error: MORSSOL card at line " << firstLine << ": the deck ends before continuation line "
                      << line + 1 << std::endl;
          return -1;
        }
        errorStream << "Read error: MORSSOL card at line " << firstLine << ": continuation line " << line + 1
                    << " (line " << cursor.lineNumber() << ") does not open with 8 blanks" << std::endl;
        return -1;
      }
    } else {
      zepReadLead(cursor);
    }
    // Seven lines of four values and a last one of two give 7 * 4 + 2 = 30, so field ends at
    // kFields and stays inside values_.
    const int onLine = line + 1 < kMorssolLines ? 4 : 2;
    for (int i = 0; i < onLine; ++i) values_[field++] = zepReadReal(cursor);
  }
  cursor.setWidth(8);
  return 0;
}

int CZepMORSSOLCard::store(CZepFEM& model) {
  if (!complete_) return 0;
  const int number = id();
  char name[20];
  // The 20 characters just hold the longest case: 8 for the prefix, 11 for a negative ten-digit
  // int and the closing zero.
  std::snprintf(name, sizeof name, "morssol_%d", number);
  auto* material = new GTraC::Material(number, 3, 3, 3, 0, name, "");
  material->addConstModel(GTraC::MatlConstModel(3, 30, 0, 0, 0, 0));
  // The table index runs one behind the field index: i = 0 puts RHO, values_[1], into word 16, and
  // i = 22 puts ALPH12, values_[23], into word 27. fromMaterial uses the same pairs in reverse.
  for (int i = 0; i < 28; ++i) material->addWord(MaterialWord(kMorssolWords[i], 0, values_[1 + i]));
  model.materials().insert(material);
  // The frame number is passed on without a look whether the frame exists; postProcess makes that
  // check.
  model.addMatAngleFrame(number, zepInt(values_[kMorssolSystemField]));
  return 0;
}

int CZepMORSSOLCard::postProcess(CZepFEM& model) {
  if (!complete_) return 0;
  const int frameId = zepInt(values_[kMorssolSystemField]);
  // Number 0 asks for no system, so there is nothing to find. A missing frame gives a warning
  // only, and the result stays 0.
  if (frameId == 0 || model.coordFrames().find(frameId)) return 0;
  char text[128];
  std::snprintf(text, sizeof text,
                "BNTRCOS Card missing for coordinate frame id %d. MORSSOL material %d has no orientation.", frameId,
                id());
  model.log().warning(text);
  return 0;
}

RWCString CZepMORSSOLCard::keyword() const { return kKeyword; }

int CZepMORSSOLCard::id() const { return zepInt(values_[0]); }

// Both pointers are checked before a member changes, so a negative answer leaves the card as it
// was.
int CZepMORSSOLCard::fromMaterial(const PropertySet* set, const GTraC::Material* material) {
  if (!set) return -1;
  if (!material) return -2;
  values_[0] = static_cast<float>(material->id());
  name_ = material->name();
  set_ = set;
  for (int i = 0; i < 28; ++i) {
    MaterialWord word;
    // A word the material lacks leaves its field untouched, which is 0 in a new card.
    if (!material->getWord(kMorssolWords[i], word)) continue;
    if (word.field()) {
      std::cout << "Invalid field in material " << material->id() << std::endl;
      // A density given by a field falls back to 1; the other terms keep the value they had.
      if (i == 0) values_[1] = 1.0f;
    } else {
      values_[1 + i] = word.value();
    }
  }

  CoordFrameStore& frames = coordFrameStore();
  // The list serves both the numbering and the frames below. For an empty set with 12 frames
  // stored, the number asked for is 101 + 12 + 100000 = 100113, or the next free one above it.
  const std::vector<GTraC::Element*> elements = zepSetElements(*set);
  // The number of the set's orientation card, which the material writer writes after this card;
  // taken before the element frames below are made. A set without elements reserves its number
  // above the frames' count as well, so that no frame or other card holds it.
  values_[kMorssolSystemField] = static_cast<float>(
      elements.empty() ? propertyOrientationNumber(set->id(), 101 + static_cast<int>(frames.entries()) + 100000)
                       : CZepBNTRCOSCard::orientationNumber(*set));

  PropertyWord system;
  if (!set->getWord(kMorssolSystemWord, system)) return 0;
  log().info("ID_PROP_ORIENTATION_SYS has type [ " + std::to_string(system.dataType()) + "] ");
  const GTraC::CoordFrame* frame = system.coordFrameRef();
  // Only a curved system needs a frame per element, as a Cartesian one has the same axes
  // everywhere. In that case frame_ is not set here.
  if (!frame || frame->type() <= 1) return 0;
  frame_ = frame;
  int nextId = frames.maxId();
  for (const GTraC::Element* e : elements) {
    // Each search starts after the number given last and skips reserved ones: with a largest frame
    // of 10 and 11 reserved, the elements get 12, 13 and so on.
    nextId = nextFreeFrameNumber(nextId);
    // The curved axes turn from place to place, so they are evaluated at the element's centroid
    // and fixed in a Cartesian frame of their own.
    auto* local = new GTraC::CoordFrame(nextId, 1, frame->localAxesAt(e->centroid()), Vector(0.0f, 0.0f, 0.0f));
    frames.insert(local);
    CZepBNTRCOSCard transformation;
    transformation.setFromFrame(local);
    addBNTRCOS(transformation);
    CZepMTRSOLCard orientation;
    // The element and its frame are tied by number alone, so this must be the number the
    // transformation card above carries.
    orientation.set(e->id(), local->id());
    addMTRSOL(orientation);
  }
  return 0;
}

int CZepMORSSOLCard::write(zepstream& stream) const {
  // A value the material does not hold is written as 0, and the error file says so.
  const auto unset = std::count_if(std::begin(values_), std::end(values_), [](float v) { return std::isnan(v); });
  if (unset > 0)
    errorStream << "WARNING - The MORSSOL card of material " + std::to_string(zepInt(values_[0])) + " (" + name_.std() +
                       ") holds " + std::to_string(unset) + (unset == 1 ? " value" : " values") +
                       " that the material does not give: written as 0."
                << std::endl;
  zepWriteMaterialName(stream, values_[0], name_.data());
  zepWriteAxisDefinition(stream, values_[0], "Axis definition for material used by elem & property set:", set_, frame_,
                         Vector(0.0f, 0.0f, 0.0f));
  stream << kKeyword;
  for (int i = 0; i < kFields; ++i) {
    // Breaks fall before fields 4, 8 and so on up to 28, which makes eight lines; the 8 blanks are
    // the lead that read demands of a continuation line.
    if (i > 0 && i % 4 == 0) stream << '\n' << "        ";
    stream << static_cast<double>(values_[i]);
  }
  stream << '\n';
  return 0;
}
