/*
 * Turns beam load cards into element points of one LBC per load case for distributed loads and
 * another for concentrated ones. readHeader() takes the leading fields as far as the card goes and
 * read() adds the values. store() first rejects cards it cannot use, then reduces a concentrated
 * load to a resultant, its position and its width. putPoint() writes each quantity into the field
 * of its variable, so the fields of one LBC run in parallel, keyed by element.
 */
#include "trans/krv7zep/cards/beload1card.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepBELOAD1Card::kKeyword = "BELOAD1 ";

CZepCard* CZepBELOAD1Card::clone() const { return new CZepBELOAD1Card(*this); }

RWCString CZepBELOAD1Card::keyword() const { return kKeyword; }

void CZepBELOAD1Card::readHeader(CZepCursor& cursor) {
  noteLine(cursor);
  zepReadLead(cursor);
  llc_ = zepReadReal(cursor);
  second_ = zepReadReal(cursor);
  complex_ = zepInt(zepReadReal(cursor)) != 0 ? 1 : 0;
  fourth_ = zepReadReal(cursor);
  complete_ = zepNextContinuation(cursor);
  if (complete_) {
    entity_ = zepReadReal(cursor);
    offset1_ = zepReadReal(cursor);
    offset2_ = zepReadReal(cursor);
    count_ = zepReadReal(cursor);
    complete_ = zepNextContinuation(cursor);
  }
  if (complete_) lineThree_ = zepReadReal(cursor);
  // Emptied before read() fetches the values, so that reading into the same object again does not
  // append to the values of the previous card.
  real_.clear();
  imag_.clear();
}

int CZepBELOAD1Card::read(CZepCursor& cursor) {
  readHeader(cursor);
  readValues(cursor, 3);
  return 0;
}

namespace {

// Suffix and component count of the field of each variable, 1 to 6 of a
// distributed load (force 1, force 2, moment 1, moment 2, first length,
// second length) and 1 to 4 of a concentrated one (force, moment,
// position, width).
struct Beload1Field {
  const char* suffix;
  int components;
};
const Beload1Field kBeload1Distributed[6] = {{"_f1", 3}, {"_f2", 3}, {"_m1", 3}, {"_m2", 3}, {"_L1", 1}, {"_L2", 1}};
const Beload1Field kBeload1Concentrated[4] = {{"_force", 3}, {"_mom", 3}, {"_pos", 1}, {"_wid", 1}};

}  // namespace

// Adds the element's point to the field of the variable unless it has one;
// the field is made when the LBC lacks the variable.
void CZepBELOAD1Card::putPoint(GTraC::Lbc& lbc, const std::string& base, bool distributed, int variable,
                               const float* v) const {
  // The tables start at variable 1, hence the subtraction. The variable has to lie in 1 to 6 for a
  // distributed load and in 1 to 4 for a concentrated one.
  const Beload1Field& f = (distributed ? kBeload1Distributed : kBeload1Concentrated)[variable - 1];
  const int e = zepInt(entity_);
  LoadVariable var;
  GTraC::Field* field = lbc.getVariable(variable, var) ? var.field() : nullptr;
  if (!field) {
    field = newLbcField(124, f.components, base + f.suffix);
    lbc.setVariable(LoadVariable(variable, field, nullptr));
  }
  // A one-component field takes v[0] alone, which lets store() pass the address of a single float
  // such as offset1_ or width.
  if (f.components == 3)
    field->addFieldPoint(e, v);
  else
    field->addValue(e, v[0]);
}

int CZepBELOAD1Card::store(CZepFEM& model) {
  if (!complete_) return -1;
  const int e = zepInt(entity_);
  // The sign is dropped, so -2 loads as type 2, while the warning for an unknown type prints the
  // value as the card gave it.
  const int t = std::abs(zepInt(second_));
  if (t < 1 || t > 4) {
    char text[160];
    std::snprintf(text, sizeof text, "BELOAD1 card of load case %d: unknown load type %d - card ignored.", loadCase(),
                  zepInt(second_));
    model.log().warning(text);
    return -1;
  }
  const GTraC::Element* element = definedElement(model, loadCase(), e);
  if (!element) return -1;
  const int d = elementDimension(e);
  if (d < 0) return -1;
  const bool force = t == 1 || t == 2;
  const bool distributed = t == 1 || t == 3;
  float f[3] = {value(0), value(1), value(2)};
  float m[3] = {value(3), value(4), value(5)};
  float position = 0.0f, width = 0.0f;
  if (!distributed) {
    const GTraC::Node* a = element->node(0);
    const GTraC::Node* b = element->numNodes() > 1 ? element->node(1) : nullptr;
    double length = 0.0;
    if (a && b) {
      const double dx = b->x() - a->x(), dy = b->y() - a->y(), dz = b->z() - a->z();
      length = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // With a beam of length 10 and free lengths 2 and 4, the loaded length is 4, its middle lies
    // at 4 / 2 + 2 = 4 from the first node and the width is 40 percent. A load of 5 per unit
    // length then becomes 20. The test on length keeps a beam of zero length from dividing by
    // zero.
    const float loaded = static_cast<float>(length) - (offset1_ + offset2_);
    position = loaded / 2.0f + offset1_;
    width = length > 0.0 ? static_cast<float>(loaded * 100.0 / length) : 0.0f;
    for (int c = 0; c < 3; ++c) {
      f[c] *= loaded;
      m[c] *= loaded;
    }
  }

  std::string name = std::string(distributed ? "Distributed" : "Concentrated") + "_lc" + std::to_string(loadCase());
  if (name.size() > 31) name.resize(31);
  GTraC::Lbc* lbc = model.lbcByName(name);
  const bool first = lbc == nullptr;
  // All returns that reject a card come before this point, so an LBC made here is certain to reach
  // insertLbc() below.
  if (first) {
    lbc = new GTraC::Lbc(newLbcId());
    if (distributed)
      lbc->setApplicRegion(1042, 3, 1, d, 0);
    else
      lbc->setApplicRegion(1041, 2, 1, d, 0);
    lbc->setScale(1.0f);
    lbc->setName(name.c_str());
    // Every field of the load's kind is made, in variable order; those that
    // this card does not fill stay empty for later cards.
    const int variables = distributed ? 6 : 4;
    for (int variable = 1; variable <= variables; ++variable) {
      const Beload1Field& field = (distributed ? kBeload1Distributed : kBeload1Concentrated)[variable - 1];
      lbc->setVariable(LoadVariable(variable, newLbcField(124, field.components, name + field.suffix), nullptr));
    }
  }
  if (distributed) {
    putPoint(*lbc, name, true, force ? 1 : 3, f);
    putPoint(*lbc, name, true, force ? 2 : 4, m);
    putPoint(*lbc, name, true, 5, &offset1_);
    putPoint(*lbc, name, true, 6, &offset2_);
  } else {
    // The first card of the LBC takes its first triple alone, later ones
    // the mean of the two.
    const float mean[3] = {(f[0] + m[0]) / 2.0f, (f[1] + m[1]) / 2.0f, (f[2] + m[2]) / 2.0f};
    putPoint(*lbc, name, false, force ? 1 : 2, first ? f : mean);
    putPoint(*lbc, name, false, 3, &position);
    putPoint(*lbc, name, false, 4, &width);
  }
  if (first) {
    // Variable 7 is written only with a new LBC, so it keeps the fourth field of the card that
    // created it.
    if (distributed) {
      const float extra[3] = {fourth_, 0.0f, 0.0f};
      lbc->setVariable(LoadVariable(7, LoadVariable::REAL_VAL, extra, 0, 0));
    }
    insertLbc(model, lbc, loadCase());
  }
  addEntityOnce(*lbc, 124, e, 0);
  return 0;
}
