#include "trans/krv7zep/cards/beuvlocard.h"

#include <string>

#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepBEUVLOCard::kKeyword = "BEUVLO  ";

CZepCard* CZepBEUVLOCard::clone() const { return new CZepBEUVLOCard(*this); }

RWCString CZepBEUVLOCard::keyword() const { return kKeyword; }

int CZepBEUVLOCard::read(CZepCursor& cursor) {
  readHeader(cursor);
  if (complete_) third2_ = zepReadReal(cursor);
  readValues(cursor, 5);
  return 0;
}

int CZepBEUVLOCard::store(CZepFEM& model) {
  if (!complete_) return -1;
  const int e = zepInt(entity_);
  if (!definedElement(model, loadCase(), e)) return -1;
  const int d = elementDimension(e);
  if (d < 0) return -1;
  const float v[3] = {value(0), value(1), value(2)};
  // A solid in load case 2 goes to Inertial_lc2_3d with the field Inertial_lc2_3d_lv1. A second
  // card for the same element leaves the stored vector as it is; the vectors are not summed.
  std::string name = "Inertial_lc" + std::to_string(loadCase()) + "_" + std::to_string(d) + "d";
  if (name.size() > 31) name.resize(31);
  GTraC::Lbc* lbc = model.lbcByName(name);
  if (lbc) {
    LoadVariable var;
    if (lbc->getVariable(1, var) && var.field()) var.field()->addFieldPoint(e, v);
  } else {
    lbc = new GTraC::Lbc(newLbcId());
    lbc->setApplicRegion(10, 2, 1, d, 0);
    lbc->setName(name.c_str());
    lbc->setScale(1.0f);
    GTraC::Field* field = newLbcField(124, 3, name + "_lv1");
    field->addFieldPoint(e, v);
    lbc->setVariable(LoadVariable(1, field, nullptr));
    insertLbc(model, lbc, loadCase());
  }
  addEntityOnce(*lbc, 124, e, 0);
  return 0;
}
