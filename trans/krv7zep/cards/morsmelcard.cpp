/*
 * Carries an anisotropic membrane material between its card and the model. Reading keeps all
 * fields in file order in one array, and tables of position and word pairs link that array to the
 * material in both directions. On the writing side fromMaterial must run before write: it also
 * orients the elements of the property set, sends their angles to the MTRMEL collection and keeps
 * the frame and the set that write needs for the axis definition.
 */
#include "trans/krv7zep/cards/morsmelcard.h"

#include <cstdio>
#include <string>

#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/materialaxes.h"
#include "trans/krv7zep/cards/materialcollections.h"
#include "trans/krv7zep/cards/mtrmelcard.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepMORSMELCard::kKeyword = "MORSMEL ";

namespace {

// Field positions of the values that are material words, with their words.
struct MorsmelWord {
  int field, word;
};
// Density, PS1 and PS2 are left out because store adds them itself, the last two only under a
// condition.
constexpr MorsmelWord kMorsmelStiffness[] = {{5, 75},  {6, 76},  {7, 78},  {8, 77}, {9, 79},
                                             {10, 80}, {13, 27}, {15, 24}, {16, 25}};
constexpr MorsmelWord kMorsmelFill[] = {{4, 16},  {5, 75},     {6, 76},     {7, 78},  {8, 77},  {9, 79},
                                        {10, 80}, {11, 90501}, {12, 90502}, {13, 27}, {15, 24}, {16, 25}};
constexpr int kMorsmelReserved = 14;

}  // namespace

CZepCard* CZepMORSMELCard::clone() const { return new CZepMORSMELCard(*this); }

int CZepMORSMELCard::read(CZepCursor& cursor) {
  CZepCardFields fields;
  const int st = fields.read(cursor);
  for (int i = 0; i < kFields; ++i) values_[i] = fields.value(i);
  // Cleared so that text in the reserved place is not handed on by field().
  values_[kMorsmelReserved] = 0.0f;
  if (st == 0 && fields.numValues() < kFields)
    errorStream << "Warning: MORSMEL card " << std::to_string(id()) << " ends after line "
                << std::to_string(fields.numLines()) << " of 5; the missing values are 0" << std::endl;
  return st;
}

int CZepMORSMELCard::store(CZepFEM& model) {
  const int number = id();
  char name[20];
  std::snprintf(name, sizeof name, "morsmel_%d", number);
  auto* material = new GTraC::Material(number, 4, 3, 5, 0, name, "");
  const float ps1 = values_[11], ps2 = values_[12];
  // One value other than 0 is enough: both words are then stored and the model gets 90102 in place
  // of 90101.
  const bool plane = ps1 != 0.0f || ps2 != 0.0f;
  material->addConstModel(GTraC::MatlConstModel(3, plane ? 90102 : 90101, 0, 0, 0, 0));
  material->addWord(MaterialWord(16, 0, values_[4]));
  if (plane) {
    material->addWord(MaterialWord(90501, 0, ps1));
    material->addWord(MaterialWord(90502, 0, ps2));
  }
  for (const MorsmelWord& w : kMorsmelStiffness) material->addWord(MaterialWord(w.word, 0, values_[w.field]));
  // The direction is not a word of the material; the model keeps it under the material number.
  model.addMatAngle(number, Vector(values_[1], values_[2], values_[3]));
  model.materials().insert(material);
  return 0;
}

RWCString CZepMORSMELCard::keyword() const { return kKeyword; }

int CZepMORSMELCard::id() const { return zepInt(values_[0]); }

int CZepMORSMELCard::fromMaterial(const PropertySet* set, const GTraC::Material* material) {
  if (!set) return -1;
  if (!material) return -2;
  values_[0] = static_cast<float>(material->id());
  name_ = material->name();
  // Only the pointer is kept and write uses it, so the set must outlive the card's writing.
  set_ = set;
  CZepMaterialAxes axes;
  // The callback turns an element and its angle into a card of the MTRMEL collection, so this must
  // run before that collection is written.
  zepMaterialOrientation(*set, *material, log(), axes, [](const GTraC::Element& e, float angle) {
    CZepMTRMELCard card;
    card.set(e.id(), angle);
    addMTRMEL(card);
  });
  values_[1] = axes.direction.x();
  values_[2] = axes.direction.y();
  values_[3] = axes.direction.z();
  localVector_ = axes.localVector;
  frame_ = axes.frame;
  for (const MorsmelWord& w : kMorsmelFill) {
    MaterialWord word;
    // A missing word leaves the value as it was, 0 on a new card.
    if (!material->getWord(w.word, word)) continue;
    if (word.field()) {
      errorStream << "Invalid field in material " << material->id() << std::endl;
      // A field cannot be written as one number: the density becomes 1, any other value 0.
      values_[w.field] = w.word == 16 ? 1.0f : 0.0f;
    } else {
      values_[w.field] = word.value();
    }
  }
  return 0;
}

int CZepMORSMELCard::write(zepstream& stream) const {
  const auto r = [](double x) { return zepstream::formatReal(x); };
  // The name is written whole, without a bounding buffer.
  stream << "TEXT    " + r(5.0) + r(static_cast<double>(values_[0])) + r(1.0) + r(72.0) + "\r\n        " +
                name_.data() + "\r\n";
  zepWriteAxisDefinition(stream, values_[0], "Axis definition for material used by element & property set:", set_,
                         frame_, localVector_);
  double v[kFields];
  for (int i = 0; i < kFields; ++i) v[i] = static_cast<double>(values_[i]);
  v[kMorsmelReserved] = 0.0;
  std::string card = "MORSMEL ";
  for (int i = 0; i < kFields; ++i) {
    // A new line starts before positions 4, 8, 12 and 16, so the 17 fields take four full lines
    // and one with a single value.
    if (i > 0 && i % 4 == 0) card += "\n        ";
    card += r(v[i]);
  }
  stream << card + "\n";
  return 0;
}
