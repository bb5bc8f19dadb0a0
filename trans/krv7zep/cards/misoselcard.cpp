/*
 * Carries an isotropic linear elastic material between its card and the model. On the reading side
 * the raw fields are kept and store turns them into a material with one constitutive model. On the
 * writing side fromMaterial copies number, name and five values out of a material, and write
 * formats those. The two sides use separate members, so write shows nothing of a card that was
 * only read.
 */
#include "trans/krv7zep/cards/misoselcard.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "trans/gtrac/model/material.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepMISOSELCard::kKeyword = "MISOSEL ";

CZepCard* CZepMISOSELCard::clone() const { return new CZepMISOSELCard(*this); }

int CZepMISOSELCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMISOSELCard::store(CZepFEM& model) {
  // Fields: number, Young's modulus, Poisson's ratio, density; damping, expansion.
  const int number = id();
  // Large enough for any int: eight letters, up to eleven characters for the number and the
  // closing null.
  char name[20];
  std::snprintf(name, sizeof name, "misosel_%d", number);
  auto* material = new GTraC::Material(number, 1, 1, 1, 0, name, "");
  material->addConstModel(GTraC::MatlConstModel(1, 44, 0, 0, 0, 0));
  const struct {
    int word;
    float value;
  } words[] = {{16, fields_.value(3)}, {2, fields_.value(1)}, {5, fields_.value(2)}, {24, fields_.value(5)}};
  for (const auto& w : words) material->addWord(MaterialWord(w.word, 0, w.value));
  model.materials().insert(material);
  return 0;
}

RWCString CZepMISOSELCard::keyword() const { return kKeyword; }

int CZepMISOSELCard::id() const { return fields_.id(); }

void CZepMISOSELCard::fromMaterial(const GTraC::Material& material) {
  number_ = static_cast<float>(material.id());
  name_ = material.name();
  const struct {
    int word;
    // The rows follow the order of values_. The fallback is used when the word holds a field; a
    // word the material lacks gives 0.
    float fallback;
  } words[5] = {{2, 1.0f}, {5, 0.35f}, {16, 1.0f}, {30, 0.0f}, {24, 0.0f}};
  for (int i = 0; i < 5; ++i) {
    values_[i] = 0.0f;
    MaterialWord w;
    if (!material.getWord(words[i].word, w)) continue;
    if (w.field()) {
      std::cout << "Invalid field in material " << material.id() << std::endl;
      values_[i] = words[i].fallback;
    } else {
      values_[i] = w.value();
    }
  }
}

int CZepMISOSELCard::write(zepstream& stream) const {
  const auto r = [](double x) { return zepstream::formatReal(x); };
  // The head ends with the blank first column of the second line, so the name starts in the next
  // column.
  const std::string head = "TEXT    " + r(5.0) + r(static_cast<double>(number_)) + r(1.0) + r(72.0) + "\n        ";
  const std::string card = "\nMISOSEL " + r(static_cast<double>(number_)) + r(static_cast<double>(values_[0])) +
                           r(static_cast<double>(values_[1])) + r(static_cast<double>(values_[2])) + "\n        " +
                           r(static_cast<double>(values_[3])) + r(static_cast<double>(values_[4])) + "\n";
  // The name is copied whole: no fixed buffer bounds it.
  stream << head + name_.data() + card;
  return 0;
}
