#include "trans/krv7zep/cards/misoselcard.h"

#include <cstdio>

#include "trans/gtrac/model/material.h"
#include "trans/krv7zep/reader/zepfem.h"

const char* const CZepMISOSELCard::kKeyword = "MISOSEL ";

CZepCard* CZepMISOSELCard::clone() const { return new CZepMISOSELCard(*this); }

int CZepMISOSELCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMISOSELCard::store(CZepFEM& model) {
  // Fields: number, Young's modulus, Poisson's ratio, density; damping, expansion.
  const int number = id();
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
